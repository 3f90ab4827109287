// The whole start-up, headless, on a small resource folder: the first run,
// a later run, the listeners it leaves and the first scene behind the curtain.
#include "runtime/startup/Startup.h"

#include <cstdio>

#include "DisplaySupport.h"
#include "engine/audio/Audio.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "app/GameStartup.h"
#include "frontend/Language.h"
#include "app/DriverRuntime.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/VHDB.h"

using namespace vhtest;

namespace {

// Each test runs vh::startup() on a resource folder the fixture fills, then checks the game
// globals, the files in the documents folder and the log of the scenes. A test changes options,
// steps or files before it calls start(), because the start-up works with what stands at that
// moment. After start() the scene change is moved on with stepTo(), so a test can look at the
// state before, during and after the curtain. Tests that need a second run reset rt and call
// start() again on the same folders.
class CoreStartupTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // Both objects begin in state 0 and no rule rows are given. Object 10411 is the one the
        // driver commands write, while 10001 tells the shipped file from a player's copy.
        makeDb(res + "/Corvellan.sqlite",
               "INSERT INTO tab_frame VALUES (10000, 'FR_01', NULL, 0, '', 1, 0, '');"
               "INSERT INTO tab_oggetti VALUES (10001, 0, 10000);"
               "INSERT INTO tab_oggetti VALUES (10411, 0, 10400);");
        writeFile(res + "/testi.json", makeTesti(60, kAllLangs).dump());
        writePng(res + "/Default_1280.png", 16, 10, {{0, 0, 16, 10, 200, 200, 200}});
        for (auto c : {"it", "en", "fr", "ja", "de", "es"}) writePng(res + std::string("/Grafica/flag_") + c + ".png", 15, 10, {{0, 0, 15, 10, 9, 9, 9}});
        // Logging scenes stand in for the game's own, so that a test can ask when one was created
        // or entered. The step must be set before start(), which asks for the first scene.
        steps.registerScenes = [this] {
            for (auto n : {"intro", "options", "menu"}) registerLogging(n);
        };
        // With no settings file this becomes the game's language; a saved language wins over it.
        options.deviceLang = "it";
    }
    void TearDown() override {
        // The runtime goes before the base tear-down, which destroys the loop the runtime was
        // started on. After a test that has reset it already, this does nothing.
        rt.reset();
        DisplayTest::TearDown();
    }
    // The new runtime is built before the assignment destroys an old one, so a test that starts
    // twice must reset rt first.
    void start() { rt = vh::startup(options, steps); }

    vh::StartupOptions options;
    vh::StartupSteps steps;
    std::unique_ptr<vh::Runtime> rt;
};

TEST_F(CoreStartupTest, FirstRunAsksForIntroThroughTheCurtain) {
    start();
    EXPECT_TRUE(vh::firstRun);
    // The settings file is read before any stepTo(): the start-up itself has to write it, not the
    // first scene.
    auto s = readJson(docs + "/settings.json");
    EXPECT_EQ(s["versione"], "1.8.1");
    EXPECT_EQ(s["lang"], "it");
    EXPECT_EQ(s["lastUpdate"], 0);
    // The shipped database is open; the player has no copy yet.
    EXPECT_TRUE(vh::vhdb().isOpen());
    EXPECT_FALSE(vh::vhdb().onPlayerCopy());
    EXPECT_EQ(vh::vhdb().getOggettoStato(10001), 0);
    EXPECT_FALSE(fs::exists(docs + "/Corvellan.sqlite"));
    // The counts are those of the fixture's text table: 60 records in the twelve languages of
    // kAllLangs.
    EXPECT_EQ(vh::testiJSON.size(), 60u);
    EXPECT_EQ(vh::lingueDB.size(), 12u);
    EXPECT_EQ(vh::versionCode, "25");
    EXPECT_EQ(vh::appVersion, "1.8.1");
    EXPECT_TRUE(engine::device().statusBarHidden());
    EXPECT_FALSE(engine::device().idleTimer());
    // The curtain closes first; intro comes 350 ms later.
    EXPECT_TRUE(vh::isChangingScene());
    EXPECT_EQ(vh::gameUI().group->alpha, 0);
    // 340 ms is just short of the 350 ms pause, so the scene must not exist yet. 2000 ms leaves
    // room for the whole change, including the curtain opening again.
    stepTo(340);
    EXPECT_FALSE(log.time("intro", "create"));
    stepTo(2000);
    ASSERT_TRUE(log.time("intro", "create"));
    // Only a lower bound is checked, as the scene is created at a step of the loop and not at an
    // exact millisecond.
    EXPECT_GE(*log.time("intro", "create"), 350);
    EXPECT_EQ(vh::currentSceneName(), "intro");
    EXPECT_FALSE(vh::isChangingScene());
    EXPECT_EQ(vh::gameUI().fadeRect->alpha, 0);
}

TEST_F(CoreStartupTest, LaterRunKeepsTheSettings) {
    // The saved language differs from the device's "it", and the two volumes differ from each
    // other, so a default or a swapped value would show.
    writeFile(docs + "/settings.json",
              R"({"versione": "1.8.1", "lang": "fr", "volumeMusic": 0.25, "volumeSfx": 0.75, "easy": true})");
    // State 3 here against state 0 in the shipped file tells which database was opened.
    makeDb(docs + "/Corvellan.sqlite", "INSERT INTO tab_oggetti VALUES (10001, 3, 10000);");
    start();
    EXPECT_FALSE(vh::firstRun);
    EXPECT_EQ(vh::settings.lang, "fr");
    EXPECT_TRUE(vh::settings.easy);
    EXPECT_TRUE(vh::vhdb().onPlayerCopy());
    EXPECT_EQ(vh::vhdb().getOggettoStato(10001), 3);
    auto& audio = engine::audio();
    // Numbers 1 and 2 follow the music volume, 3 and 32 the effects volume.
    EXPECT_DOUBLE_EQ(audio.getVolume(1), 0.25);
    EXPECT_DOUBLE_EQ(audio.getVolume(2), 0.25);
    EXPECT_DOUBLE_EQ(audio.getVolume(3), 0.75);
    EXPECT_DOUBLE_EQ(audio.getVolume(32), 0.75);
}

TEST_F(CoreStartupTest, ReleaseBuildSilencesTheConsoleAndInstallsTheCrashHandler) {
    int crashHandlers = 0;
    // The step only counts its calls, so the test process keeps its own crash handling and a
    // second installation would be noticed.
    steps.installCrashHandler = [&] { ++crashHandlers; };
    start();
    EXPECT_TRUE(loop->consoleSilenced());
    EXPECT_EQ(crashHandlers, 1);
    EXPECT_FALSE(vh::statsLabel);
}

TEST_F(CoreStartupTest, DeveloperBuildKeepsTheConsoleAndShowsTheReadOut) {
    int crashHandlers = 0;
    steps.installCrashHandler = [&] { ++crashHandlers; };
    // This one option turns round all three results of the release test: console, crash handler
    // and read-out.
    options.devMode = true;
    start();
    EXPECT_FALSE(loop->consoleSilenced());
    EXPECT_EQ(crashHandlers, 0);
    ASSERT_TRUE(vh::statsLabel);
    EXPECT_EQ(vh::statsLabel->text(), "Loading ...");
    EXPECT_EQ(vh::statsLabel->x, 640);
    // The texture read-out is the display's count of the textures it holds
    // (the label's own text at least), not a fixed 0.
    const uint64_t bytes = engine::Display::current().textureBytes();
    // With a count of zero a read-out fixed at 0 would pass the comparison below.
    ASSERT_GT(bytes, 0u);
    char mb[64];
    // The text must match the read-out digit for digit, so the same factor and format are needed:
    // 2500000 bytes give "2.5".
    std::snprintf(mb, sizeof mb, "%.14g", static_cast<double>(bytes) * 0.000001);
    const std::string expected = std::string("Texture Memory Used: ") + mb + " Mb";
    vh::memoryDump();
    EXPECT_NE(vh::statsLabel->text().find("System Memory Used: "), std::string::npos);
    EXPECT_NE(vh::statsLabel->text().find(expected), std::string::npos) << vh::statsLabel->text();
    EXPECT_TRUE(console(expected));
}

TEST_F(CoreStartupTest, StepsOfOtherModulesRunInOrder) {
    std::vector<std::string> order;
    auto& h = steps;
    h.loadParticles = [&] { order.push_back("particles"); };
    // The entry records whether the database is open at the moment of the call, so the order is
    // checked against the start-up's own work too. The hud step does the same for the game's
    // interface.
    h.analyticsTrack = [&] {
        order.push_back(vh::vhdb().isOpen() ? "analytics after db" : "analytics");
    };
    h.loadAchievements = [&] { order.push_back("achievements"); };
    h.loadPush = [&] { order.push_back("push"); };
    h.loadHud = [&] { order.push_back(vh::hasGameUI() ? "hud" : "hud without gameUI"); };
    h.loadSoundDirector = [&] { order.push_back("sr"); };
    start();
    // No "push" appears here, since isApple is not set for this first run.
    EXPECT_EQ(order, (std::vector<std::string>{"particles", "analytics after db", "achievements", "hud", "sr"}));
    // The list is emptied because the steps keep appending to it in the second run.
    order.clear();
    rt.reset();
    options.isApple = true;
    start();
    // Only the presence of the push step is checked, not its place among the others.
    EXPECT_NE(std::find(order.begin(), order.end(), "push"), order.end());
}

TEST_F(CoreStartupTest, SystemEvents) {
    std::vector<std::string> calls;
    steps.versionRequest = [&] { calls.push_back("version"); };
    steps.gnInit = [&] { calls.push_back("gn"); };
    options.isAndroid = true;
    start();
    // The count is taken after start() and compared as a difference, so calls made by the start-up
    // itself do not matter.
    int immersive = engine::device().immersiveCalls();
    loop->dispatchSystemEvent("applicationStart");
    EXPECT_EQ(calls, (std::vector<std::string>{"version", "gn"}));
    loop->dispatchSystemEvent("applicationSuspend");
    loop->dispatchSystemEvent("applicationResume");
    loop->dispatchSystemEvent("applicationResume");
    // Each resume asks for the version again, but gnInit belongs to applicationStart alone.
    EXPECT_EQ(calls, (std::vector<std::string>{"version", "gn", "version", "version"}));
    EXPECT_EQ(engine::device().immersiveCalls(), immersive + 2);
    // The connection closes on the event, while the runtime is still alive.
    loop->dispatchSystemEvent("applicationExit");
    EXPECT_FALSE(vh::vhdb().isOpen());
}

TEST_F(CoreStartupTest, SyncDBShowsTheLaunchPictureThenGoesToIntro) {
    options.firstScene = "syncDB";
    start();
    // The time has to cover two scene changes, the one into syncDB and the one from it to intro.
    stepTo(4000);
    EXPECT_EQ(vh::currentSceneName(), "intro");
    EXPECT_EQ(log.count("intro", "enter"), 1);
    EXPECT_FALSE(vh::isChangingScene());
}

TEST_F(CoreStartupTest, LanguageSceneStoresTheChosenLanguage) {
    // The capture copies the earlier step before the assignment replaces it. A reference to
    // steps.registerScenes would make the new step call itself without end.
    steps.registerScenes = [logging = steps.registerScenes] {
        logging();
        engine::scenes().registerScene("language", [] { return std::make_unique<vh::LanguageScene>(); });
    };
    options.firstScene = "language";
    start();
    stepTo(2000);
    // The touches below mean something only on this scene, so the test stops here if another one
    // is showing.
    ASSERT_EQ(vh::currentSceneName(), "language");
    // The third flag is French: x = 50 + 2 * 170 = 390, 150 x 96 from y 350.
    engine::input().injectTouch("began", 390 + 75, 350 + 48);
    // Both touches fall at (465, 398), the middle of the flag. The choice is stored as the touch
    // ends, before any further step; only the change of scene needs time.
    engine::input().injectTouch("ended", 390 + 75, 350 + 48);
    EXPECT_EQ(vh::settings.lang, "fr");
    EXPECT_EQ(readJson(docs + "/settings.json")["lang"], "fr");
    stepTo(4000);
    EXPECT_EQ(vh::currentSceneName(), "options");
}

// The game's composition fills the step of every module and registers the
// front end, the frames' resolver and the launch picture before the first
// scene.
TEST_F(CoreStartupTest, TheGameStepsWireEveryModule) {
    // This replaces the fixture's steps as a whole, the logging scenes included.
    steps = vh::gameStartupSteps();
    const std::pair<const char*, const std::function<void()>*> filled[] = {
        {"installCrashHandler", &steps.installCrashHandler}, {"loadParticles", &steps.loadParticles},
        {"analyticsTrack", &steps.analyticsTrack},           {"loadAchievements", &steps.loadAchievements},
        {"loadPush", &steps.loadPush},                       {"versionRequest", &steps.versionRequest},
        {"gnInit", &steps.gnInit},                           {"loadSoundDirector", &steps.loadSoundDirector},
        {"registerScenes", &steps.registerScenes}};
    // An empty std::function converts to false, so a step left unfilled fails under its own name.
    for (const auto& [name, step] : filled) EXPECT_TRUE(*step) << name;
    std::vector<std::string> known;
    // The game's step is copied and run first, then asked for its scenes. The extra "start" scene
    // lets the run begin without playing a real scene of the game.
    steps.registerScenes = [this, &known, game = steps.registerScenes] {
        game();
        for (auto n : {"intro", "titolo", "menu", "language", "syncDB", "10000", "240400"})
            if (engine::scenes().hasScene(n)) known.push_back(n);
        registerLogging("start");
    };
    options.firstScene = "start";
    // In developer mode the start-up does not call installCrashHandler, so the game's real handler
    // stays out of the test process.
    options.devMode = true;
    start();
    EXPECT_EQ(known, (std::vector<std::string>{"intro", "titolo", "menu", "language", "syncDB", "10000", "240400"}));
    // The fixture's own steps leave no such file, as DriverCommands checks, so one of the game's
    // steps has made it.
    EXPECT_TRUE(fs::exists(docs + "/ach.json"));
    stepTo(2000);
    EXPECT_EQ(vh::currentSceneName(), "start");
}

TEST_F(CoreStartupTest, BuildSettingsComeFromTheFilesAndTheCommandLine) {
    writeFile(res + "/build_settings.json", R"({"productCode": "", "probeHost": "", "productServer": "a.example"})");
    writeFile(docs + "/build_settings.json", R"({"productServer": "b.example", "pushAppId": "p"})");
    // The command line is the last of three layers. productServer goes from a.example to b.example
    // through the documents file, and pushAppId goes from p to q here.
    options.settings = {{"productCode", "CODE"}, {"pushAppId", "q"}};
    start();
    EXPECT_EQ(vh::appName, "CODE");
    EXPECT_EQ(vh::buildSetting("productServer"), "b.example");
    EXPECT_EQ(vh::buildSetting("pushAppId"), "q");
    EXPECT_EQ(vh::buildSetting("analyticsHost"), "");
    // No probe host configured: no connection is tried.
    std::optional<bool> online;
    // The answer arrives before the call returns. The empty optional keeps "never called" apart
    // from "called with false".
    vh::checkInternetConnection([&](bool ok) { online = ok; });
    EXPECT_EQ(online, std::optional<bool>(false));
    EXPECT_TRUE(console("testResult : Internet access is not available"));
}

TEST_F(CoreStartupTest, ShippedBuildSettingsCarryTheProductCode) {
    // The file of the source tree is used instead of a fixture, so a change to the shipped
    // settings shows up here.
    fs::copy_file(std::string(VH_SOURCE_DIR) + "/runtime/core/build_settings.json", res + "/build_settings.json");
    start();
    EXPECT_EQ(vh::appName, "ZO2RIDE");
    EXPECT_EQ(vh::appVersion, "1.8.1");
    // No server is reached until a build names its hosts.
    EXPECT_EQ(vh::buildSetting("productServer"), "");
    EXPECT_EQ(vh::buildSetting("probeHost"), "");
}

TEST_F(CoreStartupTest, UnconfiguredBuildHasNoSettings) {
    start();
    EXPECT_EQ(vh::appName, "");
    // Without a file or a command line the table itself is empty, not filled with empty values.
    EXPECT_TRUE(vh::buildSettings().all().empty());
}

TEST_F(CoreStartupTest, DriverCommands) {
    start();
    // The shipped database is never written.
    auto refused = vh::driverSetState("010411", "1");
    // A driver command returns its error text, or nothing on success; EXPECT_FALSE therefore means
    // that the command went through.
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("new game"), std::string::npos);
    ASSERT_TRUE(vh::vhdb().createUserDataIfNeeded());
    EXPECT_FALSE(vh::driverSetState("010411", "1"));
    EXPECT_FALSE(vh::driverExpectState("10411", "1"));
    // The id may be given with or without its leading zero. A wrong expectation is answered with
    // the state the object is really in.
    EXPECT_EQ(vh::driverExpectState("10411", "0"), "object 10411 is in state 1");
    EXPECT_TRUE(vh::driverSetState("55555", "1"));
    EXPECT_TRUE(vh::driverSetState("x", "1"));
    // The expected value is JSON text, so a string needs its own quotes. Text that does not parse,
    // such as "{", is an error and not a mismatch to be ignored.
    EXPECT_FALSE(vh::driverExpectSetting("lang", "\"it\""));
    EXPECT_FALSE(vh::driverExpectSetting("volumeSfx", "1.0"));
    EXPECT_FALSE(vh::driverExpectSetting("gameFinished", "null"));
    EXPECT_TRUE(vh::driverExpectSetting("easy", "true"));
    EXPECT_TRUE(vh::driverExpectSetting("easy", "{"));
    // The second argument says whether the file should exist, so ach.json passes with false
    // because it is absent.
    EXPECT_FALSE(vh::driverExpectFile("settings.json", true));
    EXPECT_FALSE(vh::driverExpectFile("Corvellan.sqlite", true));
    EXPECT_FALSE(vh::driverExpectFile("ach.json", false));
    EXPECT_TRUE(vh::driverExpectFile("settings.json", false));
    EXPECT_TRUE(vh::driverExpectFile("../settings.json", true));
    // The first scene is let in before the driver asks for another.
    stepTo(2000);
    vh::driverGoto("menu");
    stepTo(4000);
    EXPECT_EQ(vh::currentSceneName(), "menu");
}

// A write killed half way in an earlier run left its temporary file: the
// start-up removes it, and nothing else.
TEST_F(CoreStartupTest, StaleTemporaryFilesAreRemovedAtStart) {
    writeFile(docs + "/.settings.json.tmp-Ab12Cd", "{\"versione\": \"1.8");
    // This name shares the ".tmp-" ending but not the leading dot, so the ending alone must not be
    // enough to delete a file.
    writeFile(docs + "/keep.tmp-Ab12Cd", "mine");
    start();
    EXPECT_FALSE(fs::exists(docs + "/.settings.json.tmp-Ab12Cd"));
    EXPECT_TRUE(fs::exists(docs + "/keep.tmp-Ab12Cd"));
}

// A player's database that is not a game database is set aside at start:
// the menu offers a new game, which plays.
TEST_F(CoreStartupTest, ADamagedPlayersDatabaseIsSetAsideAtStart) {
    writeFile(docs + "/settings.json", R"({"versione": "1.8.1", "lang": "it"})");
    // SQLite opens a file of zero bytes as a valid database without tables, so opening it is not
    // proof enough that it holds a game.
    writeFile(docs + "/Corvellan.sqlite", "");
    start();
    EXPECT_FALSE(vh::vhdb().onPlayerCopy());
    EXPECT_EQ(vh::vhdb().getLastFrame(), 0);
    EXPECT_EQ(readFile(docs + "/Corvellan.sqlite.damaged-1"), "");
    // With the damaged file moved away its name is free, and a new copy can be made from the
    // shipped database.
    ASSERT_TRUE(vh::vhdb().createUserDataIfNeeded());
    EXPECT_FALSE(vh::driverSetState("010411", "1"));
    EXPECT_FALSE(vh::driverExpectState("10411", "1"));
}

TEST_F(CoreStartupTest, AFreshStartPerRun) {
    start();
    vh::settings.easy = true;
    vh::saveSettings();
    // The end of the first run must take the game's interface with it. What the second run knows
    // comes from settings.json, which is why it is no longer a first run.
    rt.reset();
    EXPECT_FALSE(vh::hasGameUI());
    start();
    EXPECT_FALSE(vh::firstRun);
    EXPECT_TRUE(vh::settings.easy);
    EXPECT_TRUE(vh::hasGameUI());
}

}  // namespace
