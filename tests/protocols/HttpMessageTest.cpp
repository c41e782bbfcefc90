#include <gtest/gtest.h>

#include "protocols/HttpMessage.h"
#include "protocols/JudgeUrl.h"

namespace qv {
namespace {

TEST(HttpMessage, RequestsAndBasicCredentials)
{
    const std::string url = "http://judge.test:8080/env?x=1";
    EXPECT_EQ(HttpMessage::proxyRequest(url, Credentials { "Aladdin", "open sesame" }),
        "GET " + url + " HTTP/1.0\r\nProxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n\r\n");
    EXPECT_EQ(HttpMessage::originRequest(*JudgeUrl::parse("https://judge.test/a?b")), "GET /a?b HTTP/1.0\r\nHost: judge.test\r\n\r\n");

    const std::pair<std::string, std::string> rows[] = {
        { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foob", "Zm9vYg==" }, { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" }, { std::string("\0\xff\xfe", 3), "AP/+" },
    };
    for (const auto& [plain, encoded] : rows)
        EXPECT_EQ(base64(plain), encoded) << plain;
}

TEST(HttpMessage, StatusLine)
{
    const std::pair<std::string, std::optional<int>> rows[] = {
        { "HTTP/1.1 407 Proxy Authentication Required\r\n", 407 }, { "HTTP/1.0 200", 200 }, { "HTTP/1.0 20", std::nullopt },
        { "HTTP/2.0 2x0 OK", std::nullopt }, { "http/1.1 200 OK", std::nullopt }, { "HTTP/1.1  200 OK", std::nullopt },
        { "<html>HTTP/1.1 407", std::nullopt }, { "", std::nullopt },
    };
    for (const auto& [head, status] : rows)
        EXPECT_EQ(HttpMessage::statusCode(head), status) << head;
}

TEST(JudgeUrl, TakesApartHttpAndHttpsUrls)
{
    // URL, then whether it is https, the host, port, request target and Host header it gives.
    const std::tuple<std::string, bool, std::string, std::uint16_t, std::string, std::string> rows[] = {
        { "http://judge.test/azenv.php", false, "judge.test", 80, "/azenv.php", "judge.test" },
        { "HTTPS://Judge.Test", true, "Judge.Test", 443, "/", "Judge.Test" },
        { "https://judge.test:8443/?q=1#frag", true, "judge.test", 8443, "/?q=1", "judge.test:8443" },
        { "http://judge.test?q", false, "judge.test", 80, "/?q", "judge.test" },
        { "http://127.0.0.1:80/", false, "127.0.0.1", 80, "/", "127.0.0.1" },
        { "https://[::1]:4443/p", true, "::1", 4443, "/p", "[::1]:4443" },
        { "https://[::1]/p", true, "::1", 443, "/p", "[::1]" },
    };
    for (const auto& [text, secure, host, port, target, hostHeader] : rows) {
        const std::optional<JudgeUrl> url = JudgeUrl::parse(text);
        ASSERT_TRUE(url) << text;
        EXPECT_EQ(std::tuple(url->secure, url->destination.host, url->destination.port, url->target,
                      url->hostHeader()),
            std::tuple(secure, host, port, target, hostHeader))
            << text;
    }
    for (const char* bad : { "ftp://judge.test/", "judge.test/", "http://", "http://:80/",
             "http://user:pw@judge.test/", "http://judge.test:0/", "http://judge.test:65536/",
             "http://judge.test:8x/", "http://[judge]/", "http://[::1/", "http://[::1]x/", "http://ju dge/" })
        EXPECT_FALSE(JudgeUrl::parse(bad)) << bad;
}

} // namespace
} // namespace qv
