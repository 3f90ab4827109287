// The push registration on a real HTTP server: the exact body and headers.
#include "OnlineFixture.h"
#include "runtime/online/Push.h"

namespace onlinetest {
namespace {

// Drives the push module by injecting a device token and reading what it posts to a loopback
// server. The module must be loaded before the token arrives, because its listener is what turns
// the token into a request.
class PushTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        setPlatform("apple");
        set("pushAppId", std::string(40, 'A'));
        set("pushRestKey", std::string(40, 'k'));
    }
};

TEST_F(PushTest, RegistrationSendsTheTokenWithTheKeys) {
    testnet::Server server(always(201, "{\"objectId\":\"x\"}"));
    set("pushHost", server.url(""));
    vh::push().load();
    vh::push().load();   // loading twice registers one listener
    engine::device().injectPushToken("0a1b2c3d");
    // Waits for the request itself first: settle() alone would return at once if nothing were
    // pending yet.
    ASSERT_TRUE(waitFor([&] { return !server.requests().empty(); }));
    ASSERT_TRUE(settle());
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    const auto& r = reqs[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/1/installations");
    const std::string body = R"({"deviceType": "ios","deviceToken": "0a1b2c3d","channels": [""]})";
    EXPECT_EQ(r.body, body);
    EXPECT_EQ(r.header("x-parse-application-id"), std::string(40, 'A'));
    EXPECT_EQ(r.header("x-parse-rest-api-key"), std::string(40, 'k'));
    // Exactly one length header may go out, and its value must match the body's byte count.
    EXPECT_EQ(r.count("content-length"), 1);
    EXPECT_EQ(r.header("content-length"), std::to_string(body.size()));
    EXPECT_EQ(r.header("content-type"), "application/json");
    EXPECT_TRUE(console("push: registration answer 201 {\"objectId\":\"x\"}"));
}

TEST_F(PushTest, TokenIsWrittenAsJsonText) {
    // The quote in a"b is written as \" so that it cannot end the JSON string early.
    EXPECT_EQ(vh::PushModule::registrationBody("a\"b"),
              R"({"deviceType": "ios","deviceToken": "a\"b","channels": [""]})");
}

TEST_F(PushTest, NotificationsAndAnUnloadedModuleSendNothing) {
    testnet::Server server(always(200));
    set("pushHost", server.url(""));
    engine::device().injectPushToken("0a1b");   // not loaded: no listener
    loop->step(100);
    // Loading now must not replay the token injected earlier; the final checks cover that as well
    // as the notification.
    vh::push().load();
    // Calls the handler directly, so the event's kind alone decides that nothing is sent.
    vh::push().onPushEvent(engine::PushEvent{"notification", ""});
    loop->step(300);
    EXPECT_EQ(engine::net().pending(), 0);
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace onlinetest
