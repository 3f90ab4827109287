// The opening cinematic on the hand-driven clock: its timeline at its key
// moments, the skip rules, the end and exit steps, and the crash-log upload
// against a real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include "FrontendFixture.h"
#include "runtime/core/SceneChange.h"
#include "engine/device/Device.h"
#include "engine/files/Files.h"
#include "engine/net/TestHttpServer.h"
#include "runtime/core/BuildSettings.h"
#include "runtime/core/Settings.h"
#include "runtime/online/OnlineServices.h"
#include "runtime/online/VersionNotice.h"
#include "support/LifetimeCheck.h"

namespace {

using fetest::FrontendTest;
namespace fs = std::filesystem;
using vh::IntroScene;

// The channel playing one of the cinematic's sounds, or nothing.
std::optional<int> channelOf(const std::string& name) {
    auto& sounds = vh::introModule().sounds;
    auto it = sounds.find(name);
    if (it == sounds.end()) return std::nullopt;
    auto& audio = engine::audio();
    for (int c = 1; c <= engine::Audio::kChannels; ++c)
        if (audio.isChannelActive(c) && audio.soundOn(c) == it->second) return c;
    return std::nullopt;
}

class IntroTest : public FrontendTest {};

// What holds at each key moment of the timeline (ms from step A).
struct Moment {
    engine::Ms t;
    const char* what;
    std::function<void(IntroScene&)> check;
};

TEST_F(IntroTest, TimelineAtItsKeyMoments) {
    start();
    beginIntro();
    const std::vector<Moment> moments = {
        {1200, "logo and moon half way",
         [](IntroScene& s) {
             EXPECT_GT(s.logo->alpha, 0);
             EXPECT_LT(s.logo->alpha, 1);
             EXPECT_NEAR(s.moon->alpha, 0.5, 1e-6);
         }},
        {2400, "logo gone, moon shown",
         [](IntroScene& s) {
             EXPECT_TRUE(s.logo->removed());
             EXPECT_EQ(s.moon->alpha, 1);
         }},
        {2500, "the descent has begun", [](IntroScene& s) { EXPECT_GT(s.carLayer->alpha, 0); }},
        {20400, "moon at the top, fading",
         [](IntroScene& s) {
             EXPECT_EQ(s.moon->y, 0);
             EXPECT_NEAR(s.moon->alpha, 0.5, 1e-6);
         }},
        {21600, "sky gone, mountains risen",
         [](IntroScene& s) {
             EXPECT_TRUE(s.moon->removed());
             EXPECT_TRUE(s.clouds->removed());
             EXPECT_EQ(s.mountains->y, -120);
             EXPECT_EQ(s.mountains->alpha, 1);
         }},
        {28200, "mountains fading", [](IntroScene& s) { EXPECT_NEAR(s.mountains->alpha, 0.5, 1e-6); }},
        {31200, "mountains gone", [](IntroScene& s) { EXPECT_TRUE(s.mountains->removed()); }},
        {45608, "no howl yet", [](IntroScene&) { EXPECT_FALSE(channelOf("rnd_00_ululato1")); }},
        {45612, "the howl", [](IntroScene&) { EXPECT_TRUE(channelOf("rnd_00_ululato1")); }},
        {50412, "down on the road",
         [](IntroScene& s) {
             EXPECT_EQ(s.forestLayer->y, 0);
             EXPECT_EQ(s.roadLayer->y, 0);
             EXPECT_EQ(s.litTreeLayer->y, 0);
             EXPECT_EQ(s.smallTreeLayer->y, -4500);
             EXPECT_EQ(s.largeTreeLayer->y, -5000);
             EXPECT_FALSE(engine::particles().hasEmitter(IntroScene::kRainEmitter));
         }},
        {50532, "the rain",
         [](IntroScene&) { EXPECT_TRUE(engine::particles().isRunning(IntroScene::kRainEmitter)); }},
        {51612, "the descent layers gone, the engine",
         [](IntroScene& s) {
             EXPECT_TRUE(s.trees.empty());
             EXPECT_TRUE(s.forestLayer->removed());
             EXPECT_TRUE(channelOf("trg_00_macchina_costante"));
         }},
        {55812, "the road's start done",
         [](IntroScene& s) {
             EXPECT_EQ(s.roadLayer->x, 2000);
             EXPECT_EQ(s.litTreeLayer->x, 2000);
         }},
        {63308, "brake light off", [](IntroScene& s) { EXPECT_EQ(s.brake->alpha, 0); }},
        {63324, "brake light on", [](IntroScene& s) { EXPECT_EQ(s.brake->alpha, 1); }},
        {65412, "horn and rain loop",
         [](IntroScene& s) {
             EXPECT_TRUE(s.rainChannel);
             EXPECT_TRUE(channelOf("trg_00_horn"));
         }},
        // The stop comes from a timer, which runs before the tweens of its
        // frame: the road keeps the place of the frame before (one 4 ms
        // frame of the scroll is under 4 units).
        {68172, "the road stops", [](IntroScene& s) { EXPECT_NEAR(s.roadLayer->x, 14058.5, 4); }},
        {69072, "the car at rest",
         [](IntroScene& s) {
             EXPECT_EQ(s.carLayer->rotation, -20);
             EXPECT_EQ(s.roadTreeLayer->x, s.roadLayer->x);
             EXPECT_NEAR(s.roadTreeLayer->x, 14058.5, 4);
         }},
        {69732, "first hazard tick: lit",
         [](IntroScene& s) {
             EXPECT_EQ(s.hazard->alpha, 1);
             EXPECT_EQ(s.shadow->alpha, 0.75);
         }},
        {70392, "second tick: dark",
         [](IntroScene& s) {
             EXPECT_EQ(s.hazard->alpha, 0);
             EXPECT_EQ(s.shadow->alpha, 1);
         }},
        {75672, "ten ticks, the title",
         [](IntroScene& s) {
             EXPECT_EQ(s.hazardTicks, 10);
             EXPECT_EQ(s.hazard->alpha, 0);
             ASSERT_TRUE(s.title);
             EXPECT_EQ(s.title->xScale, 0.8);
         }},
        {76672, "title shown", [](IntroScene& s) { EXPECT_EQ(s.title->alpha, 1); }},
        {80668, "still the cinematic", [](IntroScene& s) { EXPECT_FALSE(s.ended); }},
        {80672, "the end step", [](IntroScene& s) { EXPECT_TRUE(s.ended); }},
    };
    for (const Moment& m : moments) {
        introAt(m.t);
        ASSERT_TRUE(intro()) << m.what;
        SCOPED_TRACE(std::string(m.what) + " at " + std::to_string(m.t));
        m.check(*intro());
    }
    introAt(80672 + 600);
    EXPECT_EQ(scene(), "menu");
}

TEST_F(IntroTest, CreditLinesFadeInAndGo) {
    start();
    beginIntro();
    auto shown = [this](const std::string& text) -> std::shared_ptr<engine::Text> {
        for (auto& t : intro()->creditLines)
            if (t->text() == text) return t;
        return nullptr;
    };
    introAt(4000);
    auto heading = shown("a game concept by");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->alpha, 0);
    introAt(4100);
    EXPECT_EQ(heading->alpha, 1);
    introAt(4500);
    auto names = shown("Quillane games");
    ASSERT_TRUE(names);
    EXPECT_EQ(names->size(), 80);
    EXPECT_EQ(names->y, 600);
    introAt(6350);
    EXPECT_NEAR(heading->alpha, 0.5, 1e-6);
    introAt(6500);
    EXPECT_TRUE(heading->removed());
    EXPECT_FALSE(shown("a game concept by"));
}

// Trees are planted at random: two seeds give two forests.
TEST_F(IntroTest, TreesDifferFromRunToRun) {
    loop->random().seed(11);
    start();
    ASSERT_TRUE(untilIntroStarts());
    ASSERT_EQ(intro()->trees.size(), 30u);
    std::vector<double> first;
    for (auto& t : intro()->trees) first.push_back(t->x + t->y);
    loop->random().seed(12);
    intro()->trees.clear();
    vh::IntroScene other;
    other.view = engine::Group::create();
    other.create({});
    std::vector<double> second;
    for (auto& t : other.trees) second.push_back(t->x + t->y);
    EXPECT_NE(first, second);
    for (auto& t : other.trees) {
        EXPECT_GE(t->x, 0);
        EXPECT_LT(t->x, 930);
    }
}

// The skip button: only the very first run on an Apple device in a release
// build goes without it.
struct SkipCase {
    const char* name;
    const char* profile;
    bool firstRun, dev, offered;
};
// Test listings name a case by its name, not by its bytes.
inline void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class IntroSkip : public FrontendTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(IntroSkip, OfferedByTheRules) {
    const SkipCase& c = GetParam();
    engine::device().setProfile(c.profile);
    if (!c.firstRun) notFirstRun();
    vh::StartupOptions o;
    o.devMode = c.dev;
    start(o);
    beginIntro();
    EXPECT_EQ(vh::firstRun, c.firstRun);
    EXPECT_EQ(intro()->skipButton != nullptr, c.offered);
    introAt(5000);
    tap(640, 400);
    introAt(6000);
    EXPECT_EQ(scene(), c.offered ? "menu" : "intro");
}

INSTANTIATE_TEST_SUITE_P(Cases, IntroSkip,
                         ::testing::Values(SkipCase{"AppleFirstRunRelease", "apple", true, false, false},
                                           SkipCase{"AppleLaterRun", "apple", false, false, true},
                                           SkipCase{"AppleFirstRunDeveloper", "apple", true, true, true},
                                           SkipCase{"AndroidFirstRun", "google", true, false, true}),
                         [](const auto& i) { return std::string(i.param.name); });

// A skip before the rain: nothing to stop, no sound faded, and the title is
// never shown.
TEST_F(IntroTest, EarlySkipLeavesNoRainAndNoTitle) {
    start();
    beginIntro();
    introAt(30000);
    tap(640, 400);
    EXPECT_TRUE(intro()->ended);
    EXPECT_FALSE(intro()->title);
    EXPECT_FALSE(engine::particles().hasEmitter(IntroScene::kRainEmitter));
    // A second tap while the menu is being reached changes nothing.
    tap(640, 400);
    stepFor(1000);
    EXPECT_EQ(scene(), "menu");
    EXPECT_EQ(countConsole("Cambio scena già in corso"), 0);
}

// A skip on the road before the rain loop: the rain emitter stops, and the
// engine sound already playing plays out at its volume under the menu.
TEST_F(IntroTest, SkipBeforeTheRainLoopLetsTheEngineSoundPlayOut) {
    start();
    beginIntro();
    introAt(60000);
    ASSERT_TRUE(engine::particles().isRunning(IntroScene::kRainEmitter));
    EXPECT_FALSE(intro()->rainChannel);
    const auto engineSound = channelOf("trg_00_macchina_costante");
    ASSERT_TRUE(engineSound);
    const double volume = engine::audio().getVolume(*engineSound);
    EXPECT_NEAR(volume, vh::settings.volumeMusic, 1e-6);
    tap(640, 400);
    EXPECT_TRUE(intro()->ended);
    EXPECT_FALSE(engine::particles().isRunning(IntroScene::kRainEmitter));
    stepFor(1000);
    EXPECT_EQ(scene(), "menu");
    EXPECT_EQ(channelOf("trg_00_macchina_costante"), engineSound);
    EXPECT_NEAR(engine::audio().getVolume(*engineSound), volume, 1e-6);
}

// A tap while the cinematic's own curtain still opens is not a skip: the
// change to the menu would be dropped, leaving an emptied cinematic.
TEST_F(IntroTest, TapBeforeTheCurtainHasOpenedIsNoSkip) {
    notFirstRun();
    start();
    ASSERT_TRUE(untilIntroStarts());
    ASSERT_TRUE(vh::isChangingScene());
    tap(640, 400);
    EXPECT_FALSE(intro()->ended);
    EXPECT_FALSE(intro()->logo->removed());
    stepFor(1000);
    EXPECT_EQ(scene(), "intro");
    tap(640, 400);
    stepFor(1000);
    EXPECT_EQ(scene(), "menu");
}

// A skip once the rain loop plays: it fades out over 10 s under the menu.
TEST_F(IntroTest, LateSkipFadesTheRainLoop) {
    start();
    beginIntro();
    introAt(72000);
    auto channel = intro()->rainChannel;
    ASSERT_TRUE(channel);
    EXPECT_NEAR(engine::audio().getVolume(*channel), 1, 1e-6);
    tap(640, 400);
    const engine::Ms skipped = loop->now();
    // The drops already born live on, the emitter is stopped.
    EXPECT_FALSE(engine::particles().isRunning(IntroScene::kRainEmitter));
    stepTo(skipped + 5000);
    EXPECT_EQ(scene(), "menu");
    EXPECT_NEAR(engine::audio().getVolume(*channel), 0.5, 0.01);
    stepTo(skipped + 10100);
    EXPECT_FALSE(engine::audio().isChannelActive(*channel));
}

// The exit step: the particle system cleared, the visible area read again
// and the HUD's controls built, which exist only from then on.
TEST_F(IntroTest, ExitBuildsTheHudControls) {
    start();
    beginIntro();
    introAt(55000);
    EXPECT_FALSE(rt->ui().drawn());
    vh::_viewW = 1;
    vh::_viewH = 1;
    tap(640, 400);
    stepFor(1000);
    ASSERT_EQ(scene(), "menu");
    EXPECT_TRUE(rt->ui().drawn());
    EXPECT_TRUE(rt->ui().msgPopupGrp);
    EXPECT_EQ(vh::_viewW, display->viewW());
    EXPECT_EQ(vh::_viewH, display->viewH());
    EXPECT_FALSE(engine::particles().hasEmitter(IntroScene::kRainEmitter));
    EXPECT_FALSE(engine::particles().hasType(IntroScene::kDropType));
}

// Left by any other way than its end step, half way down the road with the
// light flicker, the rain and the road's scroll running, the cinematic
// leaves nothing of its timeline behind (its sounds play out meanwhile).
TEST_F(IntroTest, LeftHalfWayLeavesNothingRunning) {
    toMenu();
    vhtest::LifetimeCheck check(*loop);
    EXPECT_EQ(check.visit("intro", 56000, 30000), "");
}

// The bare title card: the title, then the menu 5 s after it was entered.
TEST_F(IntroTest, TitleCardLeadsToTheMenu) {
    vh::StartupOptions o;
    o.firstScene = "titolo";
    start(o);
    stepFor(600);
    ASSERT_EQ(scene(), "titolo");
    auto* card = dynamic_cast<vh::TitoloScene*>(engine::scenes().currentScene());
    ASSERT_TRUE(card && card->title);
    EXPECT_EQ(card->title->xScale, 0.8);
    EXPECT_EQ(card->title->width(), 1280);
    stepFor(4800);
    EXPECT_EQ(scene(), "titolo");
    stepFor(1000);
    EXPECT_EQ(scene(), "menu");
}

// ---- the crash-log upload ------------------------------------------------------------

class IntroUpload : public FrontendTest {
protected:
    void writeLog(const std::string& text) { vhtest::writeFile(docs + "/crashReport.log", text); }
    bool logThere() { return fs::exists(docs + "/crashReport.log"); }
    std::string log() { return vhtest::readFile(docs + "/crashReport.log"); }
};

const std::string kRecords = R"({"date":"x","error":"one"}{"date":"y","error":"two"})";

struct UploadCase {
    const char* name;
    int status;
    bool deleted;
};
// Test listings name a case by its name, not by its bytes.
inline void PrintTo(const UploadCase& c, std::ostream* os) { *os << c.name; }

class IntroUploadStatus : public IntroUpload, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(IntroUploadStatus, DeletesTheLogOnlyWhenAccepted) {
    const UploadCase& c = GetParam();
    testnet::Server server([&](const testnet::Request&) { return testnet::reply(c.status, "ok"); });
    writeLog(kRecords);
    start();
    ASSERT_TRUE(vh::pointOnlineServicesAt(server.url("")));
    ASSERT_TRUE(untilIntroStarts());
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1 && engine::net().pending() == 0; }));
    auto r = server.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/product/DI2/crashReport.php");
    EXPECT_EQ(r.header("content-type"), "text/plain");
    EXPECT_EQ(r.body, kRecords);
    EXPECT_EQ(!logThere(), c.deleted);
    EXPECT_EQ(countConsole("Upload complete!"), c.deleted ? 1 : 0);
    if (!c.deleted) {
        EXPECT_EQ(log(), kRecords);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, IntroUploadStatus,
                         ::testing::Values(UploadCase{"Ok", 200, true}, UploadCase{"NoContent", 204, false},
                                           UploadCase{"ServerError", 500, false},
                                           UploadCase{"NotFound", 404, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(IntroUpload, NetworkErrorKeepsTheLog) {
    int port = 0;
    int fd = testnet::bindLoopback(port, false);
    ASSERT_GE(fd, 0);
    writeLog(kRecords);
    start();
    vh::buildSettings().set("productServer", "http://127.0.0.1:" + std::to_string(port));
    vh::popup().probe = [] { return true; };
    ASSERT_TRUE(untilIntroStarts());
    EXPECT_TRUE(waitFor([&] { return countConsole("Network error!") == 1; }));
    EXPECT_EQ(log(), kRecords);
    ::close(fd);
}

// Records that the crash handler appends while the upload runs are not the
// upload's: they stay for the next one.
TEST_F(IntroUpload, RecordsAppendedMeanwhileStay) {
    testnet::Server server([](const testnet::Request&) { return testnet::reply(200, "ok", 300); });
    writeLog(kRecords);
    start();
    ASSERT_TRUE(vh::pointOnlineServicesAt(server.url("")));
    ASSERT_TRUE(untilIntroStarts());
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }));
    ASSERT_TRUE(engine::files().append(engine::Folder::Documents, "crashReport.log", R"({"error":"three"})"));
    ASSERT_TRUE(waitFor([&] { return engine::net().pending() == 0; }));
    EXPECT_EQ(log(), R"({"error":"three"})");
}

struct NoUploadCase {
    const char* name;
    bool probeOk;
    bool firstScene;
    bool logThere;
};
// Test listings name a case by its name, not by its bytes.
inline void PrintTo(const NoUploadCase& c, std::ostream* os) { *os << c.name; }

class IntroNoUpload : public IntroUpload, public ::testing::WithParamInterface<NoUploadCase> {};

TEST_P(IntroNoUpload, SendsNothing) {
    const NoUploadCase& c = GetParam();
    testnet::Server server([](const testnet::Request&) { return testnet::reply(200, "ok"); });
    if (c.logThere) writeLog(kRecords);
    vh::StartupOptions o;
    // Through the launch picture: the cinematic is not the run's first scene.
    if (!c.firstScene) o.firstScene = "syncDB";
    start(o);
    vh::buildSettings().set("productServer", server.url(""));
    vh::popup().probe = [ok = c.probeOk] { return ok; };
    ASSERT_TRUE(untilIntroStarts());
    stepFor(500);
    loop->step(0);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(logThere(), c.logThere);
}

INSTANTIATE_TEST_SUITE_P(Cases, IntroNoUpload,
                         ::testing::Values(NoUploadCase{"NoConnection", false, true, true},
                                           NoUploadCase{"NotTheFirstScene", true, false, true},
                                           NoUploadCase{"NoLog", true, true, false}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
