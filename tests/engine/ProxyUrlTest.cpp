#include <gtest/gtest.h>

#include "engine/ProxyUrl.h"

namespace qv {
namespace {

TEST(ProxyUrl, ReadsSchemesCredentialsAndBracketsAndWritesFindsBack)
{
    struct Row {
        std::string line;
        Protocol protocol;
        std::string host;
        int port;
        std::optional<Credentials> credentials;
        std::string written; // "" for an unusable entry
    };
    const Row rows[] = {
        // Without a scheme, today's rule, written back as host:port.
        { "1.2.3.4:8080", Protocol::Http, "1.2.3.4", 8080, {}, "1.2.3.4:8080" },
        { "1.2.3.4: 080:x", Protocol::Http, "1.2.3.4", 80, {}, "1.2.3.4:80" },
        { "proxy.test:3128:socks5://x", Protocol::Http, "proxy.test", 3128, {}, "proxy.test:3128" },
        { "[2001:db8::1]:8080", Protocol::Http, "2001:db8::1", 8080, {}, "[2001:db8::1]:8080" },
        { "[1.2.3.4:80", Protocol::Http, "[1.2.3.4", 80, {}, "[1.2.3.4:80" },
        { "[2001:db8::1]", Protocol::Http, "2001:db8::1", 0, {}, "" },
        { "[nonsense]:80", Protocol::Http, "[nonsense]", 80, {}, "[nonsense]:80" },
        { "[::1]:0", Protocol::Http, "::1", 0, {}, "" },
        // With a scheme.
        { "socks5://1.2.3.4:1080", Protocol::Socks5, "1.2.3.4", 1080, {}, "socks5://1.2.3.4:1080" },
        { "SOCKS4A://Proxy.Test:1080/", Protocol::Socks4a, "Proxy.Test", 1080, {}, "socks4a://Proxy.Test:1080" },
        { "socks5h://[::1]:1080", Protocol::Socks5h, "::1", 1080, {}, "socks5h://[::1]:1080" },
        { "https://1.2.3.4:65535", Protocol::Https, "1.2.3.4", 65535, {}, "https://1.2.3.4:65535" },
        { "http://1.2.3.4:80", Protocol::Http, "1.2.3.4", 80, {}, "1.2.3.4:80" },
        { "http://us%3Aer:p%40ss:w@1.2.3.4:80", Protocol::Http, "1.2.3.4", 80, Credentials { "us:er", "p@ss:w" },
            "http://us%3Aer:p%40ss%3Aw@1.2.3.4:80" },
        { "socks5://user@1.2.3.4:1080", Protocol::Socks5, "1.2.3.4", 1080, Credentials { "user", "" }, "socks5://user:@1.2.3.4:1080" },
        { "socks4://:@1.2.3.4:1080", Protocol::Socks4, "1.2.3.4", 1080, {}, "socks4://1.2.3.4:1080" },
        { "socks5://a%zz%4:b%20c%0a@1.2.3.4:1080", Protocol::Socks5, "1.2.3.4", 1080, Credentials { "a%zz%4", "b c\n" },
            "socks5://a%25zz%254:b%20c%0A@1.2.3.4:1080" },
        // Unusable.
        { "ftp://1.2.3.4:21", Protocol::Http, "", 0, {}, "" },
        { "socks5://1.2.3.4", Protocol::Socks5, "1.2.3.4", 0, {}, "" },
        { "socks5://1.2.3.4:0", Protocol::Socks5, "1.2.3.4", 0, {}, "" },
        { "socks5://1.2.3.4:1080:9", Protocol::Socks5, "1.2.3.4", 0, {}, "" },
        { "socks5://:1080", Protocol::Socks5, "", 0, {}, "" },
        { "socks5://pro xy:1080", Protocol::Socks5, "pro xy", 0, {}, "" },
        { "socks5://[::1:1080", Protocol::Socks5, "", 0, {}, "" },
        { "socks5://[proxy.test]:1080", Protocol::Socks5, "proxy.test", 0, {}, "" },
        { std::string("socks5://[::\0x]:1080", 20), Protocol::Socks5, std::string("::\0x", 4), 0, {}, "" },
    };
    for (const Row& row : rows) {
        const ProxyUrl url = ProxyUrl::parse(row.line);
        EXPECT_EQ(url.protocol, row.protocol) << row.line;
        EXPECT_EQ(url.host, row.host) << row.line;
        EXPECT_EQ(url.port, row.port) << row.line;
        EXPECT_EQ(url.credentials, row.credentials) << row.line;
        if (!url.usable())
            continue;
        EXPECT_EQ(url.write(), row.written) << row.line;
        EXPECT_EQ(ProxyUrl::parse(url.write()), url) << row.line;
    }
}

} // namespace
} // namespace qv
