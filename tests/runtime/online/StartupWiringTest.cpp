// The online services in the real start-up: the app-open hit, "ach.json",
// the crash handler of release builds, the checks at start and resume, the
// game-network sign-in and the push listener of Apple builds.
#include "runtime/online/gn.h"
#include "OnlineFixture.h"
#include "engine/scene/Scene.h"
#include "runtime/core/Settings.h"
#include "runtime/online/OnlineServices.h"
#include "runtime/online/VersionNotice.h"

namespace onlinetest {
namespace {

// Runs the real start-up with the online steps added and judges it by the paths that reach one
// server, the files in the documents folder and the state of the loop. start() builds the runtime
// and steps the first frames; tests then dispatch system events or post errors, call settle() and
// compare targets(). The server belongs to the fixture, so its request list grows across repeated
// starts within a test.
class StartupWiringTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        makeDisplay();
        writeFile(res + "/testi.json", vhtest::makeTesti(5, vhtest::kAllLangs).dump());
        vhtest::makeDb(res + "/Corvellan.sqlite", "");
        engine::scenes().registerScene("start", [] { return std::make_unique<engine::Scene>(); });
    }
    void TearDown() override {
        // The runtime is destroyed first, while the display and the base fixture's state still
        // exist.
        rt.reset();
        OnlineTest::TearDown();
    }
    void start(const std::string& profile, bool dev = false) {
        vh::StartupOptions o;
        o.firstScene = "start";
        o.devMode = dev;
        o.isApple = profile == "apple";
        o.isGoogle = profile == "google";
        o.isAndroid = profile == "google";
        o.is_iPad = false;
        o.deviceLang = "en";
        // All three hosts name the same server, so one list shows the requests of every service in
        // order of arrival.
        o.settings = {{"productServer", server.url("")}, {"analyticsHost", server.url("")},
                      {"pushHost", server.url("")},      {"productCode", "ZO2RIDE"},
                      {"gn.google.sette", "CgkI_sette"}};
        vh::StartupSteps steps;
        // The steps must be filled in before startup() receives them.
        vh::addOnlineStartupSteps(steps);
        rt = vh::startup(o, steps);
        vh::popup().probe = [] { return true; };
        loop->step(100);
    }
    std::vector<std::string> targets() {
        std::vector<std::string> t;
        // Keeps the path only: "/collect?v=1" becomes "/collect". Without a '?' find gives npos
        // and substr returns the whole target.
        for (auto& r : server.requests()) t.push_back(r.target.substr(0, r.target.find('?')));
        return t;
    }

    testnet::Server server{always(200, "{}")};
    std::unique_ptr<vh::Runtime> rt;
};

TEST_F(StartupWiringTest, ReleaseStartSendsTheOpenHitAndSignsInAtApplicationStart) {
    start("google");
    ASSERT_TRUE(settle());
    // The exact list also shows that the version check has not run yet; it waits for
    // applicationStart.
    ASSERT_EQ(targets(), std::vector<std::string>{"/collect"});
    EXPECT_NE(server.requests()[0].target.find("&cd=Open&"), std::string::npos);
    EXPECT_TRUE(fs::exists(docs + "/ach.json"));
    // SetUp cleared this hook, so a value here was put in by the start-up.
    ASSERT_TRUE(vh::VHScene::trackEvent);

    loop->dispatchSystemEvent("applicationStart");
    ASSERT_TRUE(settle());
    EXPECT_EQ(targets(), (std::vector<std::string>{"/collect", "/product/checkver.php"}));
    EXPECT_TRUE(vh::gn().userIsLogged);

    loop->dispatchSystemEvent("applicationResume");
    ASSERT_TRUE(settle());
    // Resuming adds exactly one request to the two before it.
    EXPECT_EQ(targets().size(), 3u);

    // The crash handler is installed: the error is recorded and play goes on.
    loop->post([] { throw engine::Error("late error"); });
    loop->step(0);
    EXPECT_FALSE(loop->quitting());
    // An accepted upload removes the log, so either the file is still there or the upload has
    // already finished, depending on how fast the server answered.
    EXPECT_TRUE(fs::exists(docs + "/crashReport.log") || console("Upload complete!"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(targets().back(), "/product/ZO2RIDE/crashReport.php");
}

TEST_F(StartupWiringTest, DeveloperBuildHasNoCrashHandlerAndSendsNoHit) {
    start("google", true);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(server.requests().empty());
    loop->post([] { throw engine::Error("developer error"); });
    loop->step(0);
    // With no handler installed the escaped error ends the loop, where a release build plays on.
    EXPECT_TRUE(loop->quitting());
    EXPECT_FALSE(fs::exists(docs + "/crashReport.log"));
}

TEST_F(StartupWiringTest, PushRegistrationOnAppleOnly) {
    // The order matters: the server keeps requests from both passes, so an Apple registration made
    // first would still be found in the Google pass.
    for (const char* profile : {"google", "apple"}) {
        SCOPED_TRACE(profile);
        start(profile);
        engine::device().injectPushToken("beef");
        loop->step(50);
        ASSERT_TRUE(settle());
        auto t = targets();
        const bool registered = std::find(t.begin(), t.end(), "/1/installations") != t.end();
        EXPECT_EQ(registered, std::string(profile) == "apple");
        // Ends this runtime before the next pass starts another on the same loop.
        rt.reset();
    }
}

}  // namespace
}  // namespace onlinetest
