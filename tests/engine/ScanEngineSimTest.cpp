// Whole scans on the fake event loop: every socket, timer and proxy is scripted and the clock is
// virtual, so times are exact and every run is the same.
#include <gtest/gtest.h>

#include "engine/FakeScanView.h"
#include "engine/ListBoxQueue.h"
#include "support/FakeEventLoop.h"

namespace qv {
namespace {

using test::PeerScript;
using Kind = test::PeerStep::Kind;
using Strings = std::vector<std::string>;

std::string page(const std::string& level)
{
    return "HTTP/1.0 200 OK\r\n\r\n<html>Comment: <p style=\"color:blue\">" + level + "</p></html>";
}
PeerScript ok(const std::string& level, std::int64_t afterMs = 5)
{
    return PeerScript::answering(page(level), afterMs);
}
PeerScript steps(std::vector<test::PeerStep> reply, PeerScript::Connect how = PeerScript::Connect::Accept, std::int64_t delayMs = 1)
{
    return { how, delayMs, std::move(reply) };
}
const PeerScript silent {}; // accepts, never answers
const PeerScript never = steps({}, PeerScript::Connect::Never);

struct Sim : test::ScanRig<test::FakeEventLoop> {
    void add(const Strings& entries)
    {
        for (const std::string& e : entries)
            list1.addItem(e);
    }
    // Peers by "host:port", each also added to the pending list.
    void serve(const std::vector<std::pair<std::string, PeerScript>>& peers, bool addThem = true)
    {
        for (const auto& [at, script] : peers) {
            const std::size_t colon = at.find(':');
            loop.setPeer(at.substr(0, colon), std::stoi(at.substr(colon + 1)), script);
            if (addThem)
                list1.addItem(at);
        }
    }
    bool allClosed() const
    {
        return std::ranges::all_of(loop.sockets(), [](auto* s) { return s->state() == TcpSocket::State::Closed; });
    }
};

struct Scenario {
    const char* name;
    int slider;
    std::string timeout;
    std::vector<std::pair<std::string, PeerScript>> peers;
    Strings entries {}; // when set, the pending list instead of the peers
    Strings found {}; // ip:port/level, in the order found
    std::vector<std::int64_t> connectsAt {}; // checked when set
    std::int64_t endMs = -1; // the clock when the scan has ended, checked when set
    bool endedByError = false;
    std::size_t lastReply = 0; // the size of socket 1's last answer, checked when set
};

const std::string kCap = std::string(300000, 'A') + "Comment";

const Scenario kScenarios[] = {
    { "EachEntryInOrder", 1, "8000", { { "10.0.0.1:80", ok("1") }, { "10.0.0.2:81", ok("2") }, { "10.0.0.3:82", ok("3") } },
        {}, { "10.0.0.1:80/1", "10.0.0.2:81/2", "10.0.0.3:82/3" }, { 0, 6, 12 }, 18 },
    { "EndsAfterTheSlowestCheck", 3, "8000",
        { { "10.0.0.1:1", ok("a", 100) }, { "10.0.0.2:1", ok("b", 5000) }, { "10.0.0.3:1", ok("c", 10) },
            { "10.0.0.4:1", ok("d", 10) } },
        {}, { "10.0.0.3:1/c", "10.0.0.4:1/d", "10.0.0.1:1/a", "10.0.0.2:1/b" }, { 0, 0, 0, 11 }, 5001 },
    // A connect and a send each get one full interval.
    { "FullIntervals", 1, "1000",
        { { "10.0.0.1:1", never }, { "10.0.0.2:1", ok("2", 900) }, { "10.0.0.3:1", never }, { "10.0.0.4:1", silent } },
        {}, { "10.0.0.2:1/2" }, { 0, 1000, 1901, 2901 }, 3902 },
    { "RefusedLastEndsWithAnError", 2, "8000",
        { { "10.0.0.1:1", ok("x") }, { "10.0.0.2:1", steps({}, PeerScript::Connect::Refuse, 50) } }, {},
        { "10.0.0.1:1/x" }, { 0, 0 }, 50, true },
    { "AnswerInPiecesUntilClose", 1, "8000",
        { { "10.0.0.1:1",
              steps({ { 10, Kind::Data, "HTTP/1.0 200 OK\r\n\r\nComm", 1 }, { 400, Kind::Data, "ent <font color=\"blue\">", 1 },
                  { 900, Kind::Data, "2</font>", 1 }, { 1500, Kind::Close, {}, 1 } }) },
            { "10.0.0.2:1", steps({ { 10, Kind::Data, "HTTP/1.0 200 OK\r\n\r\n", 1 }, { 20, Kind::Data, page("4"), 1 } }) } },
        {}, { "10.0.0.1:1/2", "10.0.0.2:1/4" }, { 0, 1501 }, 1502 + 8000, false, 19 + page("4").size() },
    { "EndlessStreamsEndAtTheCap", 1, "8000",
        { { "10.0.0.1:1", steps({ { 1, Kind::Data, page("7"), 1 }, { 2, Kind::Stream, std::string(4096, 'x'), 1 } }) },
            { "10.0.0.2:1", steps({ { 1, Kind::Stream, std::string(70000, '\0'), 1 } }) } },
        {}, { "10.0.0.1:1/7" }, { 0, 67 }, 73, false, ScanEngine::kAnswerCap },
    { "SlowDripEndsOneIntervalAfterTheSend", 1, "3000",
        { { "10.0.0.1:1", steps({ { 1, Kind::Stream, "Comment-ish ", 100 } }) },
            { "10.0.0.2:1", steps({ { 1, Kind::Stream, "x", 10 } }) } },
        {}, { "10.0.0.1:1/" }, { 0, 3001 }, 6002 },
    // An error after part of the answer fails the check; one before any byte ends the scan.
    { "PartThenReset", 1, "8000",
        { { "10.0.0.1:1", steps({ { 5, Kind::Data, page("3").substr(0, 25), 1 }, { 9, Kind::Reset, {}, 1 } }) } }, {},
        {}, {}, 10 },
    { "ResetBeforeAnyByte", 1, "8000", { { "10.0.0.1:1", steps({ { 5, Kind::Reset, {}, 1 } }) } }, {}, {}, {}, 6, true },
    { "UnusableEntriesFailAtOnce", 2, "8000",
        { { "10.0.0.1:80", ok("1") }, { "10.0.0.3:81", ok("3") }, { "10.0.0.4:82", ok("4") } },
        { "10.0.0.1:80", "", "nocolon", "10.0.0.2:0", ":80", "10.0.0.3:\t081 ", "10.0.0.4:82:x" },
        { "10.0.0.1:80/1", "10.0.0.3:81/3", "10.0.0.4:82/4" }, { 0, 0, 6 } },
    { "OnlyUnusableEntries", 1, "8000", {}, { "", "junk" }, {}, {}, 0 },
    // The third answer has no marker: its level is empty although the socket's last one had one. A find
    // with a password keeps it in its row's own text, for Copy Proxy.
    { "LevelsAndDuplicates", 1, "8000",
        { { "10.0.0.1:1", ok("3") }, { "10.0.0.2:1", PeerScript::answering("Comment without any marker") } },
        { "10.0.0.1:1", "HTTP://u:p%40@10.0.0.1:1", "10.0.0.2:1", "10.0.0.1:1" },
        { "10.0.0.1:1/3", "http://u:p%40@10.0.0.1:1 10.0.0.1:1/3", "10.0.0.2:1/", "10.0.0.1:1/3" } },
    { "FailingAnswersLeaveNoTrace", 2, "8000",
        { { "10.0.0.1:1", PeerScript::answering("HTTP/1.0 403 Forbidden\r\n\r\ncomment") },
            { "10.0.0.2:1", PeerScript::answering("") }, { "10.0.0.3:1", PeerScript::answering(kCap) } } },
    { "FirstBadTimeoutTextIsEightSeconds", 1, "-5", { { "10.0.0.1:1", silent } }, {}, {}, {}, 8001 },
};

TEST(ScanSim, Scenarios)
{
    for (const Scenario& row : kScenarios) {
        SCOPED_TRACE(row.name);
        Sim sim;
        sim.view.slider = row.slider;
        sim.view.timeout = row.timeout;
        sim.view.judge = "http://j.test/x.php";
        sim.list2.addItem("1.1.1.1:1"); // an earlier find: the end counts the view's rows
        sim.serve(row.peers, row.entries.empty());
        sim.add(row.entries);
        const int entries = sim.list1.count();
        sim.presenter.start();
        sim.loop.runUntilIdle();
        sim.found.removeRow(sim.found.rowCount()); // one past the last row is refused
        EXPECT_EQ(sim.foundRows(), row.found);
        if (!row.connectsAt.empty()) {
            EXPECT_EQ(sim.loop.connects(), row.connectsAt);
        }
        if (row.endMs >= 0) {
            EXPECT_EQ(sim.loop.nowMs(), row.endMs);
        }
        if (row.lastReply) {
            EXPECT_EQ(sim.engine.answer(1).size(), row.lastReply);
        }
        EXPECT_EQ(sim.checksEnded, entries);
        EXPECT_EQ(sim.scanEnds, 1);
        EXPECT_EQ(sim.inFlightAtEnd, 0);
        EXPECT_EQ(sim.view.panel(1), row.endedByError ? "Status: Checking Completed." : "Status: Scan Complete!");
        // A normal end counts the found list, an end on a socket error the view's rows.
        const std::string n = std::to_string(row.found.size());
        EXPECT_EQ(sim.view.panel(2), "Good: " + std::to_string(row.found.size() + !row.endedByError));
        EXPECT_EQ(sim.view.countOf(2, "Found: " + n), row.found.empty() ? 0 : 1);
        EXPECT_EQ(sim.view.panel(3), "Loaded: 0");
        EXPECT_EQ(sim.list2.count(), static_cast<int>(row.found.size()) + 1);
        if (!row.found.empty()) {
            const std::string& last = row.found.back();
            EXPECT_EQ(sim.list2.item(sim.list2.count() - 1), last.substr(0, last.find('/')));
        }
        EXPECT_TRUE(sim.view.idle());
        EXPECT_TRUE(sim.view.isButtonEnabled(ScanView::kFoundButton));
        EXPECT_TRUE(sim.allClosed());
        EXPECT_EQ(sim.loop.pendingEvents(), 0u);
    }
}

TEST(ScanSim, PanelsWhileRunningAndABadTimeoutTextKeepsTheLastValidInterval)
{
    Sim sim;
    sim.view.slider = 1;
    sim.view.timeout = "abc";
    sim.serve({ { "10.0.0.1:1", silent }, { "10.0.0.2:1", silent }, { "10.0.0.3:1", silent } });
    sim.presenter.start();
    EXPECT_TRUE(sim.view.running());
    EXPECT_EQ(sim.view.panel(1) + sim.view.panel(3), "Status: Initiating..Loaded: 2");
    sim.view.timeout = "500"; // read again at the send
    sim.loop.runUntil(1);
    EXPECT_EQ(sim.view.panel(1), "Status: Checking 10.0.0.1:1");
    sim.loop.runUntil(501);
    ASSERT_EQ(sim.loop.connects().size(), 2u);
    EXPECT_EQ(sim.loop.connects()[1], 501);
    sim.view.timeout = "0";
    sim.loop.runUntil(1002);
    EXPECT_EQ(sim.loop.connects().size(), 3u);
    sim.view.timeout = " ";
    sim.loop.runUntilIdle();
    EXPECT_EQ(sim.loop.nowMs(), 1503);
}

// Stop, Start and Clear in the middle of a scan: n proxies answering after 100 ms,
// interrupted at 50 ms.
TEST(ScanSim, ActionsDuringAScan)
{
    const auto midway = [](Sim& sim, int sockets, int n) {
        sim.view.slider = sockets;
        for (int i = 1; i <= n; ++i)
            sim.serve({ { "10.0.0." + std::to_string(i) + ":1", ok("1", 100) } });
        sim.presenter.start();
        sim.loop.runUntil(50);
    };
    { // Stop after the slider was lowered closes every socket; the checks cut short go back first.
        Sim sim;
        midway(sim, 5, 8);
        sim.view.slider = 1;
        sim.presenter.sliderScroll();
        EXPECT_EQ(sim.view.socketsCaption, "Sockets [ 1 ]");
        sim.presenter.stop();
        EXPECT_EQ(sim.view.log.back(), std::make_pair(1, std::string("Status: Stopping..")));
        EXPECT_EQ(sim.view.countOf(1, "Status: Stopping."), 1);
        EXPECT_TRUE(sim.view.idle());
        const std::size_t writes = sim.view.log.size();
        sim.loop.runUntilIdle();
        EXPECT_TRUE(sim.loop.connects().size() == 5u && sim.found.rowCount() == 0 && sim.view.log.size() == writes);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(sim.list1.item(i), "10.0.0." + std::to_string(i + 1) + ":1");
        EXPECT_EQ(sim.view.panel(3), "Loaded: 8");
        EXPECT_TRUE(sim.allClosed());
        sim.view.slider = 8;
        sim.presenter.start();
        sim.loop.runUntilIdle();
        EXPECT_TRUE(sim.found.rowCount() == 8 && sim.scanEnds == 1);
    }
    { // Start while running abandons nothing; clearing the pending list ends the scan after the
      // checks in flight.
        Sim sim;
        midway(sim, 2, 6);
        sim.presenter.start();
        EXPECT_EQ(sim.loop.connects().size(), 2u);
        sim.list1.clear();
        sim.loop.runUntilIdle();
        EXPECT_TRUE(sim.found.rowCount() == 2 && sim.scanEnds == 1);
        EXPECT_EQ(sim.view.panel(3), "Loaded: 0");
    }
}

TEST(ScanSim, StartAndStopWithoutAScan)
{
    Sim sim;
    sim.presenter.start();
    EXPECT_EQ(sim.view.panel(1), "Status: Please load some proxies!");
    EXPECT_TRUE(sim.view.buttons.empty());
    sim.presenter.stop();
    EXPECT_EQ(sim.view.panel(1), "Status: Stopping..");
    EXPECT_TRUE(sim.view.idle());

    sim.view.slider = 0; // no sockets: running until Stop
    sim.add({ "10.0.0.1:1" });
    sim.presenter.start();
    EXPECT_TRUE(sim.view.running());
    EXPECT_EQ(sim.loop.runUntilIdle(), 0);
    EXPECT_EQ(sim.list1.count(), 1);
    sim.presenter.stop();
    EXPECT_TRUE(sim.view.idle());
    EXPECT_EQ(sim.scanEnds, 0);
}

// A found list at its cap: a find that does not fit goes neither to the view nor to the export list;
// the status names it and one message per scan says so, and the scan goes on.
TEST(ScanSim, AFullFoundListDropsNothingSilently)
{
    Sim sim;
    sim.view.slider = 1;
    for (int i = 1; i < ListBox::kMaxEntries; ++i)
        sim.list2.addItem("earlier:" + std::to_string(i));
    sim.serve({ { "10.0.0.1:1", ok("1") }, { "10.0.0.2:1", ok("2") }, { "10.0.0.3:1", ok("3") } });
    sim.presenter.start();
    sim.loop.runUntilIdle();
    EXPECT_EQ(sim.foundRows(), (Strings { "10.0.0.1:1/1" }));
    EXPECT_EQ(sim.list2.count(), ListBox::kMaxEntries);
    EXPECT_EQ(sim.list2.item(ListBox::kMaxEntries - 1), "10.0.0.1:1");
    EXPECT_EQ(sim.view.countOf(1, "Status: Found list full: 10.0.0.2:1"), 1);
    EXPECT_EQ(sim.view.countOf(1, "Status: Found list full: 10.0.0.3:1"), 1);
    ASSERT_EQ(sim.view.messages.size(), 1u);
    EXPECT_NE(sim.view.messages[0].find("found list is full (32767"), std::string::npos) << sim.view.messages[0];
    EXPECT_EQ(sim.view.panel(1), "Status: Scan Complete!");
    EXPECT_EQ(sim.checksEnded, 3);
    sim.serve({ { "10.0.0.4:1", ok("4") } });
    sim.presenter.start();
    sim.loop.runUntilIdle();
    EXPECT_EQ(sim.view.messages.size(), 2u) << "once per scan";
}

// Stop gives the checks it cuts short back to the pending list as far as it has room, and names
// those it could not.
TEST(ScanSim, StopSaysWhatDidNotFitBack)
{
    Sim sim;
    sim.view.slider = 3;
    sim.serve({ { "10.0.0.1:1", silent }, { "10.0.0.2:1", silent }, { "10.0.0.3:1", silent } });
    sim.presenter.start();
    sim.loop.runUntil(50);
    while (sim.list1.count() < ListBox::kMaxEntries - 1)
        sim.list1.addItem("later:1");
    sim.presenter.stop();
    EXPECT_EQ(sim.list1.count(), ListBox::kMaxEntries);
    EXPECT_EQ(sim.list1.item(0), "10.0.0.1:1");
    EXPECT_EQ(sim.view.panel(3), "Loaded: 32767");
    EXPECT_EQ(sim.view.log.back(), std::make_pair(1, std::string("Status: Stopping..")));
    ASSERT_EQ(sim.view.messages.size(), 1u);
    EXPECT_TRUE(sim.view.messages[0].ends_with("could not go back to it:\n10.0.0.2:1\n10.0.0.3:1")) << sim.view.messages[0];
}

// The engine's own events, without the window: what a front end is told, when, and that the
// timeout and the judge are read afresh at every step.
struct Trace final : ScanObserver, LiveScanSettings {
    explicit Trace(test::FakeEventLoop& loop)
        : loop(loop)
    {
    }
    void add(const std::string& line) { log.push_back(std::to_string(loop.nowMs()) + " " + line); }
    void entryTaken(std::size_t pending) override { add("taken, " + std::to_string(pending) + " left"); }
    void checkConnected(std::string_view ip, std::string_view port) override { add("connected " + std::string(ip) + ":" + std::string(port)); }
    void checkEnded(const CheckEnd& end) override
    {
        add(std::string(end.entry) + " " + checkResultName(end.result) + " [" + std::string(end.level) + "] ["
            + std::string(end.reason) + "] " + std::to_string(end.ms) + " ms");
    }
    void scanStarted() override { add("started"); }
    void scanEnded(const ScanEnd& end) override { add(end.lastEndedOnError ? "ended on an error" : "ended"); }
    int timeoutMs() override { return timeout; }
    const std::string& judge() override { return judgeUrl; }

    test::FakeEventLoop& loop;
    Strings log;
    int timeout = 100;
    std::string judgeUrl = "http://a/";
};

TEST(ScanEvents, EveryStepInOrderWithSettingsReadAtEachStep)
{
    test::FakeEventLoop loop;
    MemoryListBox pending;
    ListBoxQueue queue { pending };
    Trace trace { loop };
    ScanEngine engine { loop, queue, trace };
    loop.setPeer("10.0.0.1", 1, silent);
    loop.setPeer("10.0.0.2", 1, ok("5"));
    EXPECT_FALSE(engine.start({ 1, 999, "http://unused/" }, &trace)) << "nothing to check";
    for (const char* entry : { "10.0.0.1:1", "bad", "10.0.0.2:1" })
        pending.addItem(entry);
    ASSERT_TRUE(engine.start({ 1, 999, "http://unused/" }, &trace));
    EXPECT_FALSE(engine.start({ 1, 999, "http://unused/" }, &trace)) << "a running scan goes on as it is";
    loop.runUntil(50);
    trace.timeout = 300; // the check in flight keeps its deadline; the next connect and request get 300
    trace.judgeUrl = "http://b/";
    loop.runUntilIdle();
    EXPECT_EQ(trace.log,
        (Strings { "0 taken, 2 left", "0 started", "1 connected 10.0.0.1:1", "101 10.0.0.1:1 timed out [] [] 101 ms",
            "101 taken, 1 left", "101 bad unusable entry [] [] 0 ms", "101 taken, 0 left", "102 connected 10.0.0.2:1",
            "107 10.0.0.2:1 found [5] [] 6 ms", "107 ended" }));
    EXPECT_EQ(loop.sent(), (Strings { "GET http://a/ HTTP/1.0\r\n\r\n\r\n", "GET http://b/ HTTP/1.0\r\n\r\n\r\n" }));
    EXPECT_EQ(engine.counters().checked, 3u);
    EXPECT_EQ(engine.counters().found, 1u);
}

} // namespace
} // namespace qv
