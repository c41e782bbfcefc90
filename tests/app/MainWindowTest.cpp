#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QContextMenuEvent>
#include <QMenu>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <gtest/gtest.h>

#include "app/AppFonts.h"
#include "app/ListWiring.h"
#include "app/MainWindow.h"
#include "app/ScanWiring.h"
#include "controls/button/ButtonStoredSettings.h"
#include "lists/JudgeListEditor.h"
#include "lists/ListFiles.h"
#include "platform/FileRegistryStore.h"
#include "support/FakeClipboard.h"
#include "support/FakeFileDialog.h"
#include "support/FakeMessageBox.h"
#include "support/TestFiles.h"

using namespace Qt::StringLiterals;

namespace qv {
namespace {

// A shown, active window on a judge list beside the test program, with fake services, its list
// wiring on a store of its own, and a log of the commands its keys reach ("Start", "menu:export", ...).
struct KeyboardWindow
{
    QTemporaryDir dir;
    const std::string store = dir.filePath(u"registry.reg"_s).toStdString();
    FakeClipboard* clipboard = new FakeClipboard;
    FakeMessageBox* messages = new FakeMessageBox;
    std::unique_ptr<MainWindow> w;
    ListWiring* wiring = nullptr;
    std::string log;

    explicit KeyboardWindow(const char* judges = "http://judge.test/azenv.php\r\n")
    {
        EXPECT_TRUE(test::writeFile(ListFiles::JudgeScriptsPath(), judges));
        w = std::make_unique<MainWindow>(
            MainWindow::Services { nullptr, std::unique_ptr<Clipboard>(clipboard),
                std::unique_ptr<MessageBox>(messages), std::make_unique<FakeFileDialog>() });
        wiring = new ListWiring(
            *w, std::make_unique<FileRegistryStore>(store), {}, ListFiles::JudgeScriptsPath());
        const auto add
            = [this](const QString& entry) { log += (log.empty() ? "" : " ") + entry.toStdString(); };
        QObject::connect(w.get(), &MainWindow::toolbarButtonClicked, add);
        QObject::connect(
            w.get(), &MainWindow::toolbarMenuClicked, [add](const QString& key) { add(u"menu:"_s + key); });
        w->show();
        QApplication::setActiveWindow(w.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    void key(int key, Qt::KeyboardModifiers mods = {}) const
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
    }
    QString focusName() const
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
};

// Mouse and menu events reach the list operations, system proxy and judge editor; closing ends all once.
TEST(MainWindow, EventsReachTheOperations)
{
    KeyboardWindow k("http://a/azenv.php\r\nhttp://b/prxjdg.cgi\r\n");
    MainWindow* w = k.w.get();
    EXPECT_EQ(w->Combo1()->currentText(), u"http://a/azenv.php"_s) << "the judge list, first entry chosen";
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "the user cannot resize it";

    for (const std::string ip : { "10.0.0.2", "10.0.0.1", "10.0.0.2" }) {
        w->listView1().addRow({}, { ip, "8080", "3", "http" });
        w->List2().addItem(ip + ":8080");
    }
    w->listView1().addRow("socks5://u:p%40@10.0.0.0:1080", { "10.0.0.0", "1080", "3", "socks5" });
    w->List1().addItem("1.1.1.1:80");
    // Edit's stored bold caption is drawn bold: more ink than the same button in the regular weight.
    auto* regular = new StyleButton(w->Frame3());
    ButtonStoredSettings::apply(*regular, ButtonStoredSettings::resourcePath(u"CmdEdit"_s));
    regular->setFont(AppFonts::tahoma(false));
    regular->setGeometry(w->CmdEdit()->geometry().translated(0, 30));
    regular->show();
    const auto ink = [](const QImage& image) {
        long total = 0;
        for (int y = 2; y < image.height() - 2; ++y)
            for (int x = 2; x < image.width() - 2; ++x)
                total += 255 - qGray(image.pixel(x, y));
        return total;
    };
    EXPECT_GT(ink(w->CmdEdit()->image()), ink(regular->image()) * 6 / 5);

    // The socket count beside the slider follows it, moved by key or set.
    ScanWiring scan(*w);
    QTest::keyClick(w->Slider1(), Qt::Key_Right);
    EXPECT_EQ(w->Label3()->text(), u"Sockets [ 21 ]"_s);
    w->Slider1()->setValue(0);
    EXPECT_EQ(w->Label3()->text(), u"Sockets [ 0 ]"_s);

    // A right press on any cell selects the row first and opens the menu.
    QTreeView* view = w->ListView1();
    const QPoint second = view->visualRect(view->model()->index(1, 2)).center();
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, second);
    EXPECT_TRUE(w->listView1().selectedRow() == 1 && w->mnuFile()->isVisible());
    w->mnuFile()->hide();
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, second);
    w->mnuCopy()->trigger();
    EXPECT_EQ(k.clipboard->text(), "10.0.0.1:8080");
    w->mnClearP()->trigger();
    EXPECT_EQ(FileRegistryStore(k.store).value(SystemProxyCommands::kKeyPath, "ProxyServer")->text, "");
    w->List2().setSelectedIndex(0);
    Q_EMIT w->foundListClicked();
    EXPECT_EQ(k.clipboard->text(), "10.0.0.2:8080");

    // A click on the header sorts by that column (the window counts columns from 1).
    QHeaderView* header = view->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    EXPECT_EQ(w->listView1().sortKey(), 1);
    EXPECT_EQ(w->listView1().subItem(0, 1), "10.0.0.0");
    // So does Type; the row's own text, the whole entry, is neither shown nor read out, but copied.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(4) + 5, header->height() / 2));
    QAccessibleTableInterface* cells = QAccessible::queryAccessibleInterface(view)->tableInterface();
    std::string read;
    for (int row = 0; row < 4; ++row)
        for (int column : { 0, 4 })
            read += cells->cellAt(row, column)->text(QAccessible::Name).toStdString() + (column ? " " : "");
    EXPECT_EQ(read, "http http http socks5 ");
    w->listView1().setSelectedRow(3);
    w->mnuCopy()->trigger();
    EXPECT_EQ(k.clipboard->text(), "socks5://u:p%40@10.0.0.0:1080");
    w->buttonMenu(4)->actions().at(0)->trigger();
    EXPECT_TRUE(w->List1().count() == 0 && w->StatusBar1()->PanelCaption(3) == u"Loaded: 0"_s);
    w->buttonMenu(6)->actions().at(2)->trigger();
    EXPECT_EQ(w->List2().count(), 2) << "Kill Duplicates";

    // Edit opens the editor on the given list; closing the window closes it.
    QTest::mouseClick(w->CmdEdit(), Qt::LeftButton);
    ASSERT_NE(k.wiring->judgeEditor().form(), nullptr);
    EXPECT_EQ(k.wiring->judgeEditor().form()->Text1()->toPlainText(),
        u"http://a/azenv.php\nhttp://b/prxjdg.cgi\n"_s);
    QWidget other;
    other.show();
    QSignalSpy unload(w, &MainWindow::unloading);
    EXPECT_TRUE(
        w->close() && w->isUnloading() && !k.wiring->judgeEditor().form() && !w->Timer1()[0]->isEnabled());
    EXPECT_FALSE(other.isVisible()) << "other windows close with the main window";
    w->close();
    EXPECT_EQ(unload.count(), 1);
}

// Every command key reaches its command from wherever the focus is, and only while its button is
// enabled (Esc only while a scan runs: Start disabled, Stop enabled); the button's tool tip names the key.
// On a focused toolbar button (no key text) the drop-downs open with Alt+Down and the Menu key, and
// Return and Space press it. Tab runs through the toolbar first.
TEST(MainWindowKeys, CommandKeysToolbarKeysAndTabOrder)
{
    // The key, as the button's tool tip names it, with the buttons disabled, and the command it reaches.
    const std::tuple<int, Qt::KeyboardModifiers, QString, int, const char*, const char*> rows[] = {
        { Qt::Key_F5, {}, u"F5"_s, 1, "2", "Start" }, { Qt::Key_F5, {}, u"F5"_s, 1, "1", "" },
        { Qt::Key_F5, Qt::ShiftModifier, u"Shift+F5"_s, 2, "1", "Stop" },
        { Qt::Key_Escape, {}, u"Esc"_s, 2, "1", "Stop" }, { Qt::Key_Escape, {}, u"Esc"_s, 2, "2", "" },
        { Qt::Key_Escape, {}, u"Esc"_s, 2, "", "" },
        { Qt::Key_O, Qt::ControlModifier, u"Ctrl+O"_s, 4, "", "Load Proxies" },
        { Qt::Key_S, Qt::ControlModifier, u"Ctrl+S"_s, 6, "", "menu:export" },
        { Qt::Key_S, Qt::ControlModifier, u"Ctrl+S"_s, 6, "6", "" },
        { Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier, u"Ctrl+Shift+D"_s, 6, "", "menu:killdupes" },
        { Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier, u"Ctrl+Shift+L"_s, 6, "", "menu:clear1" },
        { Qt::Key_Down, Qt::AltModifier, {}, 4, "2", "menu 4" }, { Qt::Key_Menu, {}, {}, 6, "2", "menu 6" },
        { Qt::Key_F10, Qt::ShiftModifier, {}, 6, "2", "menu 6" }, { Qt::Key_Return, {}, {}, 1, "2", "Start" },
        { Qt::Key_Space, {}, {}, 4, "2", "Load Proxies" }, { Qt::Key_Down, {}, {}, 4, "2", "" }
    };
    KeyboardWindow k;
    QWidget* focus[] = { k.w->TxtTimeout(), k.w->ListView1(), k.w->Combo1(), k.w->CmdEdit() };
    int n = 0;
    for (const auto& [key, mods, keyText, button, disabled, command] : rows) {
        const std::string at = std::to_string(key) + " with disabled " + disabled;
        for (int b : { 1, 2, 4, 6 })
            k.w->setButtonEnabled(b, !std::strchr(disabled, '0' + b));
        (keyText.isEmpty() ? k.w->toolbarButton(button) : focus[n++ % std::size(focus)])
            ->setFocus(Qt::TabFocusReason);
        k.log.clear();
        k.key(key, mods);
        for (int menu : { 4, 6 }) {
            if (k.w->buttonMenu(menu)->isVisible()) {
                k.log += "menu " + std::to_string(menu);
                EXPECT_EQ(k.w->buttonMenu(menu)->pos(),
                    k.w->toolbarButton(menu)->mapToGlobal(QPoint(0, k.w->toolbarButton(menu)->height())));
                k.w->buttonMenu(menu)->hide();
            }
        }
        EXPECT_EQ(k.log, command) << at;
        EXPECT_TRUE(k.w->toolbarButton(button)->toolTip().contains(keyText)) << at;
    }

    // Tab runs through the toolbar first, skipping Stop, which the last rows disabled; focus shows.
    k.w->toolbarButton(1)->setFocus(Qt::TabFocusReason);
    QStringList order { k.focusName() };
    for (int i = 0; i < 8; ++i) {
        k.key(Qt::Key_Tab);
        order << k.focusName();
    }
    EXPECT_EQ(order.join(u' '),
        u"Toolbar1Button1 Toolbar1Button4 Toolbar1Button6 Combo1 CmdEdit Slider1 TxtTimeout ListView1 Toolbar1Button1"_s);
    // Focus shows, on a toolbar button and on the empty list alike.
    const QImage startFocused = k.w->toolbarButton(1)->grab().toImage();
    k.key(Qt::Key_Backtab);
    EXPECT_EQ(k.focusName(), u"ListView1"_s);
    EXPECT_NE(k.w->toolbarButton(1)->grab().toImage(), startFocused);
    const QImage listFocused = k.w->ListView1()->grab().toImage();
    k.key(Qt::Key_Backtab);
    EXPECT_NE(k.w->ListView1()->grab().toImage(), listFocused);
}

// The found list by keyboard: focus shows on a row, Ctrl+C copies the selected proxies one a line,
// Shift+F10 and the Menu key open the popup at the selected row, whose entries have their own keys.
TEST(MainWindowKeys, FoundListCopiesAndOpensThePopupByKeyboard)
{
    KeyboardWindow k;
    QTreeView* view = k.w->ListView1();
    for (const auto& [ip, port] :
        { std::pair { "10.0.0.1", "8080" }, { "10.0.0.2", "80" }, { "10.0.0.3", "3128" } })
        k.w->listView1().addRow({}, { ip, port, "1" });
    view->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(view->currentIndex().row() == 0 && view->selectionModel()->selectedRows().isEmpty())
        << "tabbed in, the first row has the focus frame but is not selected";
    k.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(k.clipboard->clearCount(), 0) << "nothing selected, nothing copied";
    k.key(Qt::Key_Menu);
    EXPECT_FALSE(k.w->mnuFile()->isVisible());

    const std::tuple<int, Qt::KeyboardModifiers, const char*> copies[]
        = { { Qt::Key_Down, {}, "10.0.0.2:80" },
              { Qt::Key_Down, Qt::ShiftModifier, "10.0.0.2:80\n10.0.0.3:3128" },
              { Qt::Key_Home, Qt::ShiftModifier, "10.0.0.1:8080\n10.0.0.2:80" } };
    for (const auto& [key, mods, text] : copies) {
        k.key(key, mods);
        k.key(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(k.clipboard->text(), text);
    }

    for (const auto& [key, mods] :
        { std::pair { Qt::Key_F10, Qt::ShiftModifier }, { Qt::Key_Menu, Qt::NoModifier } }) {
        k.key(Qt::Key_End);
        k.key(key, mods);
        QMenu* menu = k.w->mnuFile();
        ASSERT_TRUE(menu->isVisible()) << key;
        const QRect row = view->visualRect(view->model()->index(2, 1));
        EXPECT_EQ(menu->pos(), view->viewport()->mapToGlobal(row.bottomLeft()))
            << "at the row, not the pointer";
        k.clipboard->clear();
        QTest::keyClick(menu, Qt::Key_C);
        EXPECT_FALSE(menu->isVisible());
        EXPECT_EQ(k.clipboard->text(), "10.0.0.3:3128") << "C is Copy Proxy's alone";
    }
    // A menu key the platform turns into a context-menu request opens it too.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QCoreApplication::sendEvent(view, &request);
    EXPECT_TRUE(k.w->mnuFile()->isVisible());
    k.w->mnuFile()->hide();
}

// Hosts reserved for examples, as in the shipped judge list, are placeholders; others are not.
TEST(MainWindowJudge, StartRefusesAPlaceholderJudge)
{
    const std::pair<const char*, bool> urls[] = { { "http://judge.example.com/azenv.php", true },
        { "HTTP://Example.ORG./", true }, { "judge.example.com/azenv.php", true },
        { "http://judge.invalid:8080/", true }, { "http://notexample.com/azenv.php", false },
        { "http://example.com.judge.test/", false }, { "http://127.0.0.1:8080/example.com", false } };
    for (const auto& [url, placeholder] : urls)
        EXPECT_EQ(MainWindow::isPlaceholderJudge(QString::fromLatin1(url)), placeholder) << url;

    KeyboardWindow k("http://judge.example.com/azenv.php\r\nhttp://judge.test/azenv.php\r\n");
    k.key(Qt::Key_F5);
    k.w->toolbarButton(1)->click();
    EXPECT_EQ(k.log, "") << "no scan";
    ASSERT_EQ(k.messages->count(), 2);
    EXPECT_EQ(k.messages->lastTitle(), "Start");
    for (const char* part : { "http://judge.example.com/azenv.php", "placeholder", "Edit", "quorvane-judge" })
        EXPECT_NE(k.messages->lastPrompt().find(part), std::string::npos) << part;
    k.w->combo1().setSelectedIndex(1);
    k.key(Qt::Key_F5);
    EXPECT_EQ(k.log, "Start");
    EXPECT_EQ(k.messages->count(), 2);
}

} // namespace
} // namespace qv
