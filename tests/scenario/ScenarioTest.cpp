// The executables run on scripts, as ctest and the tools run them: exit
// statuses, messages, screenshots and a golden picture.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/net/TestHttpServer.h"
#include "scenario/RunDriver.h"
#include "support/Golden.h"

namespace {

using scenario::RunResult;
using scenario::TempDir;

const std::string kScripts = std::string(VH_SOURCE_DIR) + "/tests/data/scenario";

// Runs the test driver headless on the demo scenes, in its own folders.
RunResult runDemo(const TempDir& dir, std::vector<std::string> extra) {
    std::vector<std::string> args = {"--demo", "--headless", "--documents", dir.sub("documents"),
                                     "--temp", dir.sub("temp"), "--screenshot-dir", dir.sub("shots")};
    args.insert(args.end(), extra.begin(), extra.end());
    return scenario::runProgram(VH_DEMO_DRIVER, args, dir.path());
}

std::string writeScript(const TempDir& dir, const std::string& name, const std::string& text) {
    std::string path = dir.path() + "/" + name;
    scenario::writeWhole(path, text);
    return path;
}

long fileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// A screenshot of a run against its golden under tests/data/scenario/golden/.
::testing::AssertionResult matchesGolden(const std::string& actualPath, const std::string& goldenName) {
    SDL_Surface* loaded = IMG_Load(actualPath.c_str());
    if (!loaded) return ::testing::AssertionFailure() << "cannot load " << actualPath;
    vhtest::GoldenCheck check;
    check.goldenPath = kScripts + "/golden/" + goldenName + ".png";
    check.name = goldenName;
    check.tolerance = {24, 0.005};
    ::testing::AssertionResult result = vhtest::matchesGolden(loaded, check);
    SDL_FreeSurface(loaded);
    return result;
}

TEST(Scenario, DemoWalkPassesAndWritesScreenshots) {
    TempDir dir;
    auto r = runDemo(dir, {"--script", kScripts + "/demo_walk.vhs"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const char* shot : {"demo_start", "demo_tapped", "demo_sheet"})
        EXPECT_GT(fileSize(dir.path() + "/shots/" + shot + ".png"), 1000) << shot;
    EXPECT_TRUE(matchesGolden(dir.path() + "/shots/demo_tapped.png", "demo_tapped"));
    EXPECT_TRUE(matchesGolden(dir.path() + "/shots/demo_sheet.png", "demo_sheet"));
}

// The same script and seed give the same pictures.
TEST(Scenario, RunsAreRepeatable) {
    TempDir one, two;
    const std::string script = "wait 300\ntap 400 400\nscreenshot s\n";
    auto r1 = runDemo(one, {"--seed", "7", "--script", writeScript(one, "s.vhs", script)});
    auto r2 = runDemo(two, {"--seed", "7", "--script", writeScript(two, "s.vhs", script)});
    ASSERT_EQ(r1.status, 0) << r1.err;
    ASSERT_EQ(r2.status, 0) << r2.err;
    EXPECT_EQ(scenario::readWhole(one.path() + "/shots/s.png"), scenario::readWhole(two.path() + "/shots/s.png"));
}

struct BadScript {
    const char* name;
    const char* script;
    int status;
    std::vector<std::string> inErr;  // each must appear in stderr
};
// Test listings name a case, not its bytes.
void PrintTo(const BadScript& c, std::ostream* os) { *os << c.name; }

class ScenarioBadScript : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScenarioBadScript, ExitsWithStatusAndSaysWhere) {
    const BadScript& c = GetParam();
    TempDir dir;
    std::string path = writeScript(dir, "case.vhs", c.script);
    auto r = runDemo(dir, {"--script", path});
    EXPECT_EQ(r.status, c.status) << r.err;
    for (auto& s : c.inErr) {
        std::string want = s;
        if (auto p = want.find("FILE"); p != std::string::npos) want.replace(p, 4, path);
        EXPECT_NE(r.err.find(want), std::string::npos) << "missing \"" << want << "\" in:\n" << r.err;
    }
    // Nothing after the bad line ran.
    EXPECT_EQ(fileSize(dir.path() + "/shots/after.png"), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScenarioBadScript,
    ::testing::Values(
        BadScript{"FailedSceneExpectation", "wait 500\ntap 400 400\nexpect scene demoB\nscreenshot after\n", 1,
                  {"FILE:3: expectation failed: expect scene demoB", "actual scene \"demoA\""}},
        BadScript{"FailedTextExpectation", "# taps\nwait 200\n\ntap 400 400\nexpect named target-label text \"Taps: 5\"\nscreenshot after\n",
                  1, {"FILE:5: expectation failed: expect named target-label text \"Taps: 5\"", "actual text \"Taps: 1\""}},
        BadScript{"GameError", "wait 100\ncrash \"boom in a handler\"\nscreenshot after\n", 1,
                  {"FILE:2: the game stopped with status 1 at: crash", "boom in a handler"}},
        BadScript{"MalformedWait", "wait 100\nwait soon\nscreenshot after\n", 2,
                  {"FILE:2: malformed line: wait soon"}},
        BadScript{"MalformedTap", "tap 10\nscreenshot after\n", 2, {"FILE:1: malformed line: tap 10", "tap X Y"}},
        BadScript{"UnknownCommandFoundBeforeRunning", "screenshot after\nwait 100\nfly 3 4\n", 2,
                  {"FILE:3: unknown command: fly 3 4"}},
        BadScript{"UnclosedQuote", "wait 100\nexpect named title text \"Scene A\n", 2,
                  {"FILE:2: malformed line: expect named title text \"Scene A", "unclosed quote"}},
        BadScript{"ScreenshotNameLeavingItsFolder", "screenshot ../after\n", 2, {"FILE:1: malformed line"}},
        // Numbers out of bounds, and names that cannot mean anything.
        BadScript{"EndlessWait", "wait 1e10\nscreenshot after\n", 2, {"FILE:1: malformed line: wait 1e10"}},
        BadScript{"WaitPastAnHour", "wait 3600001\nscreenshot after\n", 2, {"FILE:1: malformed line"}},
        BadScript{"HugeDragDuration", "drag 0 0 1 1 1e300\nscreenshot after\n", 2,
                  {"FILE:1: malformed line: drag 0 0 1 1 1e300"}},
        BadScript{"HugeDragCoordinate", "drag 1e300 0 1 1 100\nscreenshot after\n", 2, {"FILE:1: malformed line"}},
        BadScript{"HugeTapCoordinate", "tap 400 -1e300\nscreenshot after\n", 2, {"FILE:1: malformed line"}},
        BadScript{"HugeTouchCoordinate", "touch began 1e20 5\nscreenshot after\n", 2, {"FILE:1: malformed line"}},
        BadScript{"TapNamedNothing", "tap-named \"\"\nscreenshot after\n", 2, {"FILE:1: malformed line"}},
        BadScript{"TouchNamedNothing", "touch-named began \"\"\nscreenshot after\n", 2, {"FILE:1: malformed line"}},
        BadScript{"TouchNamedOfNoPhase", "touch-named sideways target\nscreenshot after\n", 2,
                  {"FILE:1: malformed line: touch-named sideways target", "usage: touch-named"}},
        BadScript{"TouchNamedOfABadId", "touch-named began target -1\nscreenshot after\n", 2, {"FILE:1: malformed line"}},
        BadScript{"TouchNamedMissingObject", "wait 100\ntouch-named began nowhere\nscreenshot after\n", 1,
                  {"FILE:2: command failed: touch-named began nowhere", "no display object named \"nowhere\""}},
        BadScript{"UnknownKey", "key nosuchkey\nscreenshot after\n", 2, {"FILE:1: malformed line: key nosuchkey"}},
        BadScript{"EmptyKey", "key \"\"\nscreenshot after\n", 2, {"FILE:1: malformed line"}},
        BadScript{"EmptyKeyWithPhase", "key \"\" down\nscreenshot after\n", 2, {"FILE:1: malformed line"}},
        BadScript{"ConsoleOfNothing", "expect console \"\"\nscreenshot after\n", 2, {"FILE:1: malformed line"}},
        BadScript{"ConsoleTextFound",
                  "wait 100\ntap 1000 400\ntap 1000 400\nexpect console \"change under way\" absent\nscreenshot after\n", 1,
                  {"FILE:4: expectation failed", "a console line of the run contains it: \"demo: change under way\""}}),
    [](const ::testing::TestParamInfo<BadScript>& i) { return std::string(i.param.name); });

// A touch begun and ended on a named object lands on it, wherever it is.
TEST(Scenario, TouchNamedLandsOnTheObject) {
    TempDir dir;
    auto r = runDemo(dir, {"--script", writeScript(dir, "t.vhs",
                                                   "wait 200\ntouch-named began target\ntouch-named moved target\n"
                                                   "touch-named ended target\nexpect named target-label text \"Taps: 1\"\n"
                                                   "touch-named began target 2\ntouch-named ended target 2\n"
                                                   "expect named target-label text \"Taps: 2\"\n")});
    EXPECT_EQ(r.status, 0) << r.err;
}

// The keys the game can be sent pass, in both forms.
TEST(Scenario, KnownKeysPass) {
    TempDir dir;
    auto r = runDemo(dir, {"--script", writeScript(dir, "k.vhs", "key back\nkey menu down\nkey menu up\nkey x\nkey return\nkey a\n")});
    EXPECT_EQ(r.status, 0) << r.err;
}

// A byte order mark before the first line is not part of its command.
TEST(Scenario, ByteOrderMarkIsSkipped) {
    TempDir dir;
    auto r = runDemo(dir, {"--script", writeScript(dir, "bom.vhs", "\xEF\xBB\xBFwait 10\nscreenshot bom\n")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(fileSize(dir.path() + "/shots/bom.png"), 1000);
}

// A screenshot name that already ends in ".png" is the file's name.
TEST(Scenario, ScreenshotNameWithItsExtensionIsUsedAsGiven) {
    TempDir dir;
    auto r = runDemo(dir, {"--script", writeScript(dir, "s.vhs", "screenshot first.png\nscreenshot second\n")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(fileSize(dir.path() + "/shots/first.png"), 1000);
    EXPECT_EQ(fileSize(dir.path() + "/shots/first.png.png"), -1);
    EXPECT_GT(fileSize(dir.path() + "/shots/second.png"), 1000);
}

// Command lines the driver refuses, each with status 2 and why.
struct BadCommandLine {
    const char* name;
    std::vector<std::string> args;  // "DIR" stands for the test's folder
    const char* inErr;
};
void PrintTo(const BadCommandLine& c, std::ostream* os) { *os << c.name; }

class ScenarioBadCommandLine : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(ScenarioBadCommandLine, IsRefusedWithStatus2) {
    const BadCommandLine& c = GetParam();
    TempDir dir;
    // A plain file, for the cases that name a file where a folder is meant.
    scenario::writeWhole(dir.path() + "/plain.txt", "not a folder\n");
    std::vector<std::string> args = {"--demo", "--headless"};
    for (std::string a : c.args) {
        if (auto p = a.find("DIR"); p != std::string::npos) a.replace(p, 3, dir.path());
        args.push_back(a);
    }
    auto r = scenario::runProgram(VH_DEMO_DRIVER, args, dir.path());
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.inErr), std::string::npos) << "missing \"" << c.inErr << "\" in:\n" << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScenarioBadCommandLine,
    ::testing::Values(BadCommandLine{"ScriptOfADevice", {"--script", "/dev/zero"}, "is not a file"},
                      BadCommandLine{"ScriptOfAFolder", {"--script", "DIR"}, "is not a file"},
                      BadCommandLine{"EmptyScript", {"--script", ""}, "--script takes a path"},
                      BadCommandLine{"EmptyDocuments", {"--documents", ""}, "--documents takes a path"},
                      BadCommandLine{"EmptyDocumentsInline", {"--documents="}, "--documents takes a path"},
                      BadCommandLine{"EmptyResources", {"--resources", ""}, "--resources takes a path"},
                      BadCommandLine{"DocumentsOfAFile", {"--documents", "DIR/plain.txt"}, "is not a folder"},
                      BadCommandLine{"DocumentsOfADevice", {"--documents", "/dev/null"}, "is not a folder"},
                      BadCommandLine{"DocumentsUnderAFile", {"--documents", "DIR/plain.txt/docs"}, "is not a folder"},
                      BadCommandLine{"TempOfAFile", {"--temp", "DIR/plain.txt"}, "is not a folder"},
                      BadCommandLine{"FtpServer", {"--server", "ftp://x"}, "--server takes an http:// or https://"},
                      BadCommandLine{"ServerWithoutHost", {"--server", "http://"}, "--server takes"},
                      BadCommandLine{"ServerWithBlank", {"--server", "http://a b"}, "--server takes"}),
    [](const ::testing::TestParamInfo<BadCommandLine>& i) { return std::string(i.param.name); });

// A script larger than the driver reads is refused before anything runs.
TEST(Scenario, OversizedScriptIsRefused) {
    TempDir dir;
    std::string big(9u << 20, '#');
    auto r = runDemo(dir, {"--script", writeScript(dir, "big.vhs", big)});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("is larger than"), std::string::npos) << r.err;
}

// Includes that multiply: five files of 60 lines, each line of the first
// four including the next (60^5 lines in all). The driver stops expanding at
// its bound and refuses the script, in a moment and a few megabytes.
TEST(Scenario, IncludeBombIsRefused) {
    TempDir dir;
    for (int level = 0; level < 5; ++level) {
        std::string text;
        for (int i = 0; i < 60; ++i)
            text += level < 4 ? "include bomb" + std::to_string(level + 1) + ".vhs\n" : std::string("wait 1\n");
        writeScript(dir, "bomb" + std::to_string(level) + ".vhs", text);
    }
    auto r = runDemo(dir, {"--script", dir.path() + "/bomb0.vhs"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the script with its includes is longer than"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("malformed line"), std::string::npos) << r.err;
}

// Few lines, but each included part large: the expanded text is bounded too.
TEST(Scenario, IncludesPastTheByteBoundAreRefused) {
    TempDir dir;
    std::string part;
    const std::string comment(1000, 'x');
    while (part.size() < (5u << 20)) part += "wait 1 #" + comment + "\n";
    writeScript(dir, "part.vhs", part);
    auto r = runDemo(dir, {"--script", writeScript(dir, "two.vhs", "include part.vhs\ninclude part.vhs\n")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the script with its includes is larger than"), std::string::npos) << r.err;
}

TEST(Scenario, MissingScriptIsMalformed) {
    TempDir dir;
    auto r = runDemo(dir, {"--script", dir.path() + "/nowhere.vhs"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("nowhere.vhs"), std::string::npos) << r.err;
}

TEST(Scenario, BadCommandLinePrintsUsage) {
    TempDir dir;
    for (std::vector<std::string> args : {std::vector<std::string>{"--fly"}, {"--seed", "x"}, {"--profile", "tv"},
                                          {"--setting", "novalue"}, {"--script"}}) {
        auto r = scenario::runProgram(VH_DEMO_DRIVER, args, dir.path());
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
    }
}

// Headless without a script runs a number of frames and ends.
TEST(Scenario, HeadlessRunsFramesAndEnds) {
    TempDir dir;
    auto r = runDemo(dir, {"--frames", "30"});
    EXPECT_EQ(r.status, 0) << r.err;
}

// The game itself, headless, on the resource folder the build made.
struct GameCase {
    const char* name;
    const char* script;
    int status;
    const char* inErr;
};
void PrintTo(const GameCase& c, std::ostream* os) { *os << c.name; }

class ScenarioGame : public ::testing::TestWithParam<GameCase> {};

TEST_P(ScenarioGame, RunsTheScript) {
    const std::string resources = std::string(VH_BUILD_DIR) + "/resources";
    struct stat st {};
    if (::access(VH_GAME_EXE, X_OK) != 0 || ::stat(resources.c_str(), &st) != 0)
        GTEST_SKIP() << "the game or its resources are not built";
    const GameCase& c = GetParam();
    TempDir dir;
    // "file:NAME" plays the script NAME of the scenario folder.
    const std::string script = c.script;
    std::string path = script == "include-every-control" ? kScripts + "/every_control.vhs"
                       : script.rfind("file:", 0) == 0  ? kScripts + "/" + script.substr(5)
                                                        : writeScript(dir, "game.vhs", c.script);
    auto r = scenario::runProgram(VH_GAME_EXE,
                                  {"--headless", "--resources", resources, "--documents", dir.sub("documents"),
                                   "--temp", dir.sub("temp"), "--script", path},
                                  dir.path());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.inErr), std::string::npos) << "missing \"" << c.inErr << "\" in:\n" << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScenarioGame,
    ::testing::Values(
        GameCase{"FirstRunWritesTheSettings",
                 "wait 500\nexpect file settings.json exists\nexpect setting versione 1.8.1\n"
                 "expect setting lastUpdate 0\nexpect setting easy false\nquit\n",
                 0, ""},
        GameCase{"WrongSettingSaysTheActualValue", "wait 500\nexpect setting easy true\n", 1,
                 "game.vhs:2: expectation failed: expect setting easy true\n  setting easy is false"},
        GameCase{"EveryControlLeavesTheGameAnswering", "include-every-control", 0, ""},
        GameCase{"MenuIntoEachScreenAndBack", "file:front_end_screens.vhs", 0, ""},
        GameCase{"StateOfNoNumberIsMalformed", "set state ten 1\n", 2, "game.vhs:1: malformed line: set state ten 1"}),
    [](const ::testing::TestParamInfo<GameCase>& i) { return std::string(i.param.name); });

// The demo scenes are not part of the game executable.
TEST(Scenario, GameExecutableHasNoDemo) {
    if (::access(VH_GAME_EXE, X_OK) != 0) GTEST_SKIP() << "the game executable is not built";
    TempDir dir;
    auto r = scenario::runProgram(VH_GAME_EXE, {"--demo", "--headless", "--frames", "1"}, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no start-up \"demo\""), std::string::npos) << r.err;
}

// ---- the game on a real network and on the game clock -----------------------------

class ScenarioGameRun : public ::testing::Test {
protected:
    void SetUp() override {
        struct stat st {};
        if (::access(VH_GAME_EXE, X_OK) != 0 || ::stat(resources.c_str(), &st) != 0)
            GTEST_SKIP() << "the game or its resources are not built";
    }
    RunResult run(const std::string& script) {
        return scenario::runProgram(VH_GAME_EXE,
                                    {"--headless", "--resources", resources, "--documents", dir.sub("documents"),
                                     "--temp", dir.sub("temp"), "--setting", "productCode=ZO2RIDE", "--script",
                                     writeScript(dir, "game.vhs", script)},
                                    dir.path());
    }
    const std::string resources = std::string(VH_BUILD_DIR) + "/resources";
    TempDir dir;
};

// The crash log's upload is answered at once by the server: however fast
// the script's clock runs, the answer comes within the wait and the log is
// gone.
TEST_F(ScenarioGameRun, CrashLogUploadAnsweredWithinTheWait) {
    testnet::Server server([](const testnet::Request&) { return testnet::reply(200, "{}"); });
    auto r = run("server " + server.url("") +
                 "\nwait 500\ncrash \"boom\"\nexpect file crashReport.log exists\nwait 2000\n"
                 "expect file crashReport.log absent\nexpect console \"Upload complete!\"\nquit\n");
    EXPECT_EQ(r.status, 0) << r.err;
    int uploads = 0;
    for (auto& q : server.requests()) uploads += q.target == "/product/ZO2RIDE/crashReport.php";
    EXPECT_EQ(uploads, 1);
}

// A server that never answers: the upload times out on the game clock, the
// run goes on to its end, and the log stays for the next start.
TEST_F(ScenarioGameRun, CrashLogUploadToASilentServerTimesOut) {
    testnet::Server server([](const testnet::Request&) { return testnet::reply(200, "{}", 600000); });
    auto r = run("server " + server.url("") +
                 "\nwait 500\ncrash \"boom\"\nwait 31000\nexpect console \"Network error!\"\n"
                 "expect file crashReport.log exists\nquit\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

// Ten minutes of game time: the cinematic, the menu, a new game and room 1
// with a sound at every visit. Every sound ends on the game clock, so at the
// end only the soundtrack and the room's rain are busy, and no sound ever
// lacked a channel.
TEST_F(ScenarioGameRun, TenMinutesEndWithTheEffectChannelsFree) {
    std::string script = "wait 600\nexpect scene intro\nwait 81500\nexpect scene menu\n"
                         "tap 850 400\npopup left\nwait 1500\nexpect scene 10000\n";
    for (int i = 0; i < 110; ++i)
        script += "set state 10201 0\ngoto 10200\nwait 1500\ntap-object 10201\nwait 3000\n";
    script += "goto 10000\nwait 18000\nexpect scene 10000\n"
              "expect console \"ERROR NO FREE CHANNELS\" absent\n"
              "expect console \"no free channel\" absent\n"
              "expect channels stk_esterno amb_pioggia_interior\nquit\n";
    auto r = run(script);
    EXPECT_EQ(r.status, 0) << r.err;
}

// The example script of the README, exactly as the README shows it (the
// code block between its example-script markers): it skips the intro,
// answers the difficulty question and reaches the first frame.
std::string readmeExampleScript() {
    const std::string readme = scenario::readWhole(std::string(VH_SOURCE_DIR) + "/README.md");
    const std::string begin = "<!-- example-script:begin -->", end = "<!-- example-script:end -->";
    const size_t from = readme.find(begin), to = readme.find(end);
    if (from == std::string::npos || to == std::string::npos || to < from) return "";
    std::string block = readme.substr(from + begin.size(), to - from - begin.size());
    const size_t open = block.find("```"), close = block.rfind("```");
    if (open == std::string::npos || close == open) return "";
    const size_t firstLine = block.find('\n', open);
    return block.substr(firstLine + 1, close - firstLine - 1);
}

TEST_F(ScenarioGameRun, TheReadmeExampleScriptRunsAsWritten) {
    const std::string script = readmeExampleScript();
    ASSERT_NE(script.find("expect scene 10000"), std::string::npos) << "no example script in the README:\n" << script;
    auto r = scenario::runProgram(VH_GAME_EXE,
                                  {"--headless", "--resources", resources, "--documents", dir.sub("documents"),
                                   "--temp", dir.sub("temp"), "--screenshot-dir", dir.sub("shots"), "--script",
                                   writeScript(dir, "readme.vhs", script)},
                                  dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(fileSize(dir.path() + "/shots/first_frame.png"), 1000);
}

}  // namespace

// A windowed run where no display shows anything (SDL's dummy video driver)
// says so and fails, instead of running unseen.
TEST(Scenario, WindowedRunWithoutADisplayFails) {
    if (::access(VH_GAME_EXE, X_OK) != 0) GTEST_SKIP() << "the game executable is not built";
    TempDir dir;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto r = scenario::runProgram(VH_GAME_EXE, {"--documents", dir.sub("documents"), "--temp", dir.sub("temp")},
                                  dir.path());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("no display to open a window on"), std::string::npos) << r.err;
}
