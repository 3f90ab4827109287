// Screen-view hits on a real HTTP server: the exact query per platform, none
// in developer builds, and what an unset host or a failing server print.
#include <ctime>

#include "OnlineFixture.h"
#include "runtime/online/Ganalytics.h"
#include "runtime/online/ServiceAddress.h"

namespace onlinetest {
namespace {

// Checks analytics by reading the requests a loopback server receives, and the address rules by
// calling serviceBase and queryValue directly. The fixture leaves analyticsHost unset, so a test
// that wants traffic first creates a server and then stores its URL. A hit only starts inside
// track or trackEvent; settle() steps the loop until nothing is pending, so sent hits are examined
// after it.
class AnalyticsTest : public OnlineTest {
protected:
    void SetUp() override {
        // The base call loads the build settings, so these overrides come after it.
        OnlineTest::SetUp();
        set("analyticsTidApple", "UA-APPLE-1");
        set("analyticsTidGoogle", "UA-GOOGLE-2");
        set("analyticsAppName", "VesperHall2");
        set("analyticsAppId", "com.example.vh2");
    }
};

struct HitCase {
    const char* profile;
    const char* screen;
    const char* tid;
};

TEST_F(AnalyticsTest, HitCarriesTheExactQueryInOrder) {
    const HitCase cases[] = {
        {"google", "10000", "UA-GOOGLE-2"},
        {"apple", "options", "UA-APPLE-1"},
        {"other", "menu", ""},
    };
    testnet::Server server(always(200, "ok"));
    set("analyticsHost", server.url(""));
    // The expected cid is read from the same device object for all three cases, since the platform
    // switch changes flags and not the device.
    const std::string cid = engine::device().deviceId();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        // "other" leaves the Apple and Google flags false: the hit is still sent, with an empty
        // tid between "&tid=" and "&cid=".
        setPlatform(c.profile);
        // The clock is read on both sides of the hit because z is a time in whole seconds: the
        // test can bound it but not predict it.
        const long long before = static_cast<long long>(std::time(nullptr));
        ASSERT_TRUE(vh::Ganalytics().trackEvent(c.screen));
        ASSERT_TRUE(settle());
        const long long after = static_cast<long long>(std::time(nullptr));
        auto reqs = server.requests();
        ASSERT_FALSE(reqs.empty());
        // settle() has let the earlier hits finish, so the last request belongs to this pass.
        const auto& r = reqs.back();
        EXPECT_EQ(r.method, "GET");
        // The av value joins appVersion "1.8.1" and versionCode "25" from OnlineTest with an
        // underscore. For the second case the text ends in "&cd=options&z=".
        const std::string expected = std::string("/collect?v=1&tid=") + c.tid + "&cid=" + cid +
                                     "&t=screenview&an=VesperHall2&av=1.8.1_25&aid=com.example.vh2&cd=" + c.screen +
                                     "&z=";
        // This has to be an ASSERT: the next line cuts the target at expected.size() and parses
        // the rest, which could throw on a target that is shorter or different.
        ASSERT_EQ(r.target.substr(0, expected.size()), expected);
        const long long z = std::stoll(r.target.substr(expected.size()));
        EXPECT_GE(z, before);
        EXPECT_LE(z, after);
    }
    // Three cases give three requests, so no call sent a hit twice.
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_TRUE(console("Ganalytics: status 200"));
}

TEST_F(AnalyticsTest, AppOpenHitIsScreenOpen) {
    testnet::Server server(always(200));
    set("analyticsHost", server.url(""));
    ASSERT_TRUE(vh::Ganalytics().track());
    ASSERT_TRUE(settle());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_NE(server.requests()[0].target.find("&cd=Open&z="), std::string::npos);
}

TEST_F(AnalyticsTest, DeveloperBuildSendsNothingAndReportsSuccess) {
    testnet::Server server(always(200));
    set("analyticsHost", server.url(""));
    vh::devMode = true;
    EXPECT_TRUE(vh::Ganalytics().track());
    EXPECT_TRUE(vh::Ganalytics().trackEvent("10000"));
    // Checked before the loop is stepped, so a request already started would show here; the 500 ms
    // step then gives a delayed one time to appear.
    EXPECT_EQ(engine::net().pending(), 0);
    loop->step(500);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AnalyticsTest, FailuresArePrintedAndPlayGoesOn) {
    // No host set: nothing is sent.
    EXPECT_FALSE(vh::Ganalytics().trackEvent("menu"));
    EXPECT_EQ(countConsole("Couldn't track your application."), 1);
    // A server that refuses connections.
    int port = 0;
    // The descriptor stays open until the request has failed, which keeps the port from being
    // taken by another process meanwhile.
    int fd = testnet::bindLoopback(port, false);
    set("analyticsHost", "http://127.0.0.1:" + std::to_string(port));
    // True here means that the hit was started. The refused connection shows only later, as a
    // second console line, while the unset host above returned false at once.
    EXPECT_TRUE(vh::Ganalytics().trackEvent("menu"));
    ASSERT_TRUE(settle());
    ::close(fd);
    EXPECT_EQ(countConsole("Couldn't track your application."), 2);
}

TEST(ServiceAddress, HostSettingsTakeTheServiceScheme) {
    engine::Loop loop;
    loop.setConsoleEcho(false);
    struct Case {
        const char* value;
        vh::Transport transport;
        std::optional<std::string> base;
    };
    // A bare host gets the scheme of its transport, a trailing slash is dropped, and an explicit
    // scheme is kept if the transport allows it. Plain http passes as Secure only for the loopback
    // names; an unknown scheme or an empty value gives no base.
    const Case cases[] = {
        {"example.com", vh::Transport::Secure, "https://example.com"},
        {"example.com", vh::Transport::Web, "http://example.com"},
        {"example.com:8443/", vh::Transport::Secure, "https://example.com:8443"},
        {"https://example.com/api", vh::Transport::Secure, "https://example.com/api"},
        {"http://example.com", vh::Transport::Secure, std::nullopt},   // the device id goes over HTTPS only
        {"http://example.com", vh::Transport::Web, "http://example.com"},
        {"http://127.0.0.1:4000", vh::Transport::Secure, "http://127.0.0.1:4000"},
        {"http://localhost:4000/", vh::Transport::Secure, "http://localhost:4000"},
        {"ftp://example.com", vh::Transport::Web, std::nullopt},
        {"", vh::Transport::Web, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        vh::buildSettings().set("someHost", c.value);
        EXPECT_EQ(vh::serviceBase("someHost", c.transport), c.base);
    }
    // This test does not use the fixture, so it reloads the shared build settings itself.
    vh::buildSettings().load();
}

// '=' and '&' pass unchanged, so a value holding them would read as further parameters. Space,
// '#', newline and non-ASCII are escaped byte by byte: the three bytes of the last case become
// three %XX groups.
TEST(ServiceAddress, QueryValuesGoOutAsTheyStandUnlessTheyCannotTravel) {
    EXPECT_EQ(vh::queryValue("1.8.1_25"), "1.8.1_25");
    EXPECT_EQ(vh::queryValue("a=b&c"), "a=b&c");
    EXPECT_EQ(vh::queryValue("Vesper Hall#2"), "Vesper%20Hall%232");
    EXPECT_EQ(vh::queryValue("\xc3\xa8\n"), "%C3%A8%0A");
}

}  // namespace
}  // namespace onlinetest
