// The driver in-process, on the demo scenes: options, scripts, the command
// registry, the clock, event delivery, messages and exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/Driver.h"
#include "app/Options.h"
#include "app/Script.h"
#include "demo/DemoScenes.h"
#include "engine/device/Device.h"
#include "engine/display/Display.h"
#include "engine/files/Files.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"

namespace {

using namespace vh::app;

// ---------------------------------------------------------------------------
// Options

TEST(DriverOptions, ParsesEveryOption) {
    // Mixes both spellings, "--documents=/d" and "--temp /t", to show that a value may follow an
    // equals sign or stand as the next argument.
    auto r = parseOptions(std::vector<std::string>{
        "--headless", "--resources", "/r", "--documents=/d", "--temp", "/t", "--seed", "42", "--dev", "--profile",
        "apple", "--script", "s.vhs", "--screenshot-dir", "/shots", "--setting", "productServer=a=b", "--setting",
        "x=", "--server", "http://127.0.0.1:1", "--frames", "0", "--demo"});
    ASSERT_TRUE(r.options) << r.error;
    const Options& o = *r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.resourcesDir, "/r");
    EXPECT_EQ(o.documentsDir, "/d");
    EXPECT_EQ(o.tempDir, "/t");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_TRUE(o.dev);
    EXPECT_EQ(o.profile, Profile::Apple);
    EXPECT_EQ(o.scriptPath, "s.vhs");
    EXPECT_EQ(o.screenshotDir, "/shots");
    EXPECT_EQ(o.settings.at("productServer"), "a=b");  // only the first "=" splits
    EXPECT_EQ(o.settings.at("x"), "");
    EXPECT_EQ(o.serverUrl, "http://127.0.0.1:1");
    EXPECT_EQ(o.frames, 0u);
    EXPECT_EQ(o.startup, "demo");
}

TEST(DriverOptions, DefaultsAreTheGameOnTheDesktop) {
    auto r = parseOptions(std::vector<std::string>{});
    ASSERT_TRUE(r.options);
    EXPECT_FALSE(r.options->headless);
    EXPECT_FALSE(r.options->seed);
    EXPECT_EQ(r.options->profile, Profile::Desktop);
    EXPECT_EQ(r.options->startup, "game");
}

TEST(DriverOptions, RejectsBadCommandLines) {
    // Each row breaks one rule: an unknown option, a word without an option, a missing value, a
    // negative number, trailing letters, an empty number, an unknown profile, a setting without a
    // key, a setting without "=", and a value given to a plain switch.
    const std::vector<std::vector<std::string>> bad = {
        {"--fly"},          {"stray"},           {"--seed"},          {"--seed", "-3"},     {"--seed", "12x"},
        {"--frames", ""},   {"--profile", "tv"}, {"--setting", "=1"}, {"--setting", "k"},   {"--headless=yes"},
    };
    for (auto& args : bad) {
        auto r = parseOptions(args);
        EXPECT_FALSE(r.options) << args[0];
        // A refusal must also carry a message, since that is all the user gets to see.
        EXPECT_FALSE(r.error.empty());
    }
}

// ---------------------------------------------------------------------------
// Scripts

TEST(DriverScript, SplitsWordsQuotesAndComments) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    // The pairs fix the splitting rules: runs of blanks and tabs count as one gap, quotes hold
    // blanks and "#" together, a backslash escapes a quote or itself, and "" gives an empty word
    // rather than no word.
    const Case cases[] = {
        {"tap 10 20", {"tap", "10", "20"}},
        {"  wait\t100  ", {"wait", "100"}},
        {"expect text \"two words\" # why", {"expect", "text", "two words"}},
        {"say \"a \\\"b\\\" \\\\ c\"", {"say", "a \"b\" \\ c"}},
        {"say \"\"", {"say", ""}},
        {"say \"# kept\"", {"say", "# kept"}},
        {"# only a comment", {}},
        {"", {}},
    };
    for (auto& c : cases) {
        auto w = splitWords(c.line);
        ASSERT_TRUE(w) << c.line;
        EXPECT_EQ(*w, c.words) << c.line;
    }
    std::string why;
    EXPECT_FALSE(splitWords("say \"open", &why));
    EXPECT_EQ(why, "unclosed quote");
}

TEST(DriverScript, KeepsLineNumbersAndSkipsBlankLines) {
    ScriptError err;
    // The comment and the empty line are dropped but still counted, so the two commands keep
    // numbers 3 and 4. The carriage return and the leading blanks are gone from the stored text.
    auto s = parseScript("s.vhs", "# head\n\nwait 1\r\n  tap 1 2\n", &err);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->lines.size(), 2u);
    EXPECT_EQ(s->lines[0].number, 3);
    EXPECT_EQ(s->lines[0].text, "wait 1");
    EXPECT_EQ(s->lines[1].number, 4);
    EXPECT_EQ(s->lines[1].text, "tap 1 2");

    // The unclosed quote is on the second line, and the error must name that line and quote it as
    // written.
    EXPECT_FALSE(parseScript("s.vhs", "wait 1\nsay \"x\n", &err));
    EXPECT_EQ(err.line, 2);
    EXPECT_EQ(err.text, "say \"x");
}

// ---------------------------------------------------------------------------
// Registry

TEST(DriverRegistry, MatchesTheLongestRegisteredPrefix) {
    CommandRegistry reg;
    // The handler only has to exist; these checks look at which name is matched and never run it.
    auto h = [](const Args&, DriverContext&) { return CommandResult::pass(); };
    ASSERT_TRUE(reg.registerCommand("expect", h));
    ASSERT_TRUE(reg.registerCommand("expect scene", h));
    ASSERT_TRUE(reg.registerCommand("set  state", h));  // blanks are normalised
    // A name already taken and an empty name are both refused, and the first registration stays in
    // force.
    EXPECT_FALSE(reg.registerCommand("expect scene", h));
    EXPECT_FALSE(reg.registerCommand("", h));

    auto name = [&](std::vector<std::string> words) {
        // "-" stands for no match, so that every case can be compared as a string.
        const Command* c = reg.match(words);
        return c ? c->name : std::string("-");
    };
    EXPECT_EQ(name({"expect", "scene", "menu"}), "expect scene");
    // Matching goes by whole words: "scenery" is not "scene", so only the shorter "expect" fits.
    EXPECT_EQ(name({"expect", "scenery"}), "expect");
    EXPECT_EQ(name({"set", "state", "1", "2"}), "set state");
    // "set" alone was never registered, so a wrong second word leaves nothing to fall back on.
    EXPECT_EQ(name({"set", "stat"}), "-");
    EXPECT_EQ(name({"scene"}), "-");
}

TEST(DriverRegistry, LinkedCommandSetsAreInstalled) {
    CommandRegistry reg;
    installCommandSets(reg);
    // A sample of names from the linked sets; one that is missing here would make every script
    // using it stop as an unknown command.
    for (const char* n : {"wait", "tap", "touch", "drag", "key", "screenshot", "expect scene", "quit", "alert",
                          "push-token", "expect achievement", "crash", "expect console"})
        EXPECT_NE(reg.find(n), nullptr) << n;
}

// ---------------------------------------------------------------------------
// The driver on the demo scenes

class DriverDemo : public ::testing::Test {
protected:
    // The order matters: demo::start needs a live loop and display, and the driver takes
    // references to both, so it comes last.
    void SetUp() override {
        std::string tmpl = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/vh-driver-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable buffer with a closing
        // zero instead of the string's constant text.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir_ = buf.data();
        options_.headless = true;
        options_.screenshotDir = dir_;
        loop_ = std::make_unique<engine::Loop>();
        loop_->setConsoleEcho(false);
        auto& files = loop_->service<engine::Files>();
        files.setDocumentsDir(dir_ + "/documents");
        files.setTempDir(dir_ + "/temp");
        engine::DisplayOptions d;
        d.headless = true;
        display_ = std::make_unique<engine::Display>(d);
        demo::start();
        driver_ = std::make_unique<Driver>(*loop_, *display_, options_);
        driver_->setMessageStream(messages_);
        loop_->addSystemListener([this](const std::string& type) { systemEvents_.push_back(type); });
    }
    void TearDown() override {
        // Torn down in reverse order, so the driver goes before the display and loop it refers to.
        // The folder is removed once nothing in the fixture can write to it.
        driver_.reset();
        display_.reset();
        loop_.reset();
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    // Runs a script given as text under the name t.vhs, which is the name the expected messages
    // contain. A text that does not parse fails the test and yields -1 in place of an exit status.
    int run(const std::string& text) {
        ScriptError err;
        auto s = parseScript("t.vhs", text, &err);
        EXPECT_TRUE(s) << err.message;
        return s ? driver_->run(*s) : -1;
    }
    std::string scene() { return engine::scenes().currentName(); }
    double curtainAlpha() { return loop_->service<demo::DemoState>().curtain->alpha; }

    std::string dir_;
    Options options_;
    std::unique_ptr<engine::Loop> loop_;
    std::unique_ptr<engine::Display> display_;
    std::unique_ptr<Driver> driver_;
    std::ostringstream messages_;
    std::vector<std::string> systemEvents_;
};

TEST_F(DriverDemo, WaitAdvancesTheClockExactlyInFramesOfASixtieth) {
    // At 60 frames per second 100 ms is exactly 6 frames. The 10 ms wait is one shortened frame
    // instead of a full one, and a wait of 0 runs none, which gives 110 ms and 7 frames.
    EXPECT_EQ(run("wait 100\nwait 10\nwait 0\n"), 0) << messages_.str();
    EXPECT_NEAR(loop_->now(), 110, 1e-9);
    EXPECT_EQ(loop_->frameCount(), 7u);  // 6 frames for 100 ms, 1 for 10 ms
}

TEST_F(DriverDemo, SystemEventsOfARunArriveOnceEach) {
    EXPECT_EQ(run("wait 50\nquit\nwait 1000\n"), 0) << messages_.str();
    // The exit event must come once, although the run ends through quit with another line still
    // behind it.
    EXPECT_EQ(systemEvents_, (std::vector<std::string>{"applicationStart", "applicationExit"}));
    EXPECT_NEAR(loop_->now(), 50, 1e-9);  // nothing ran after quit
    EXPECT_TRUE(loop_->quitting());
}

TEST_F(DriverDemo, ScriptEndClosesTheGame) {
    EXPECT_EQ(run("wait 20\n"), 0);
    EXPECT_EQ(systemEvents_, (std::vector<std::string>{"applicationStart", "applicationExit"}));
}

// The curtain handshake of the demo, sampled on the driven clock.
TEST_F(DriverDemo, SceneChangesBehindTheCurtain) {
    auto& ctx = driver_->context();
    // The test steps the clock by hand instead of running a script, so it has to begin the run
    // itself.
    driver_->begin();
    ctx.advance(200);
    ASSERT_EQ(scene(), "demoA");
    ctx.touch(TouchPhase::Began, demo::Layout::buttonX, demo::Layout::buttonY);
    ctx.touch(TouchPhase::Ended, demo::Layout::buttonX, demo::Layout::buttonY);
    ctx.advance(demo::kCurtainCloseMs);
    EXPECT_DOUBLE_EQ(curtainAlpha(), 1);
    // Stops 20 ms short of the end of the hold: the curtain is already closed, but the old room
    // must still be current.
    ctx.advance(demo::kCurtainHoldMs - 20);
    EXPECT_EQ(scene(), "demoA");
    ctx.advance(200);
    EXPECT_EQ(scene(), "demoB");
    // Enough time for the cross-fade and the opening tween together, after which the curtain is
    // clear again.
    ctx.advance(demo::kEffectMs + demo::kCurtainOpenMs);
    EXPECT_DOUBLE_EQ(curtainAlpha(), 0);
}

TEST_F(DriverDemo, TapsReachTheTargetAndExpectationsReadTheTree) {
    // The target is 300 x 200 around 400, 400, so it covers x 250 to 550 and y 300 to 500. The
    // first two taps fall inside and the third misses both target and button, which leaves the
    // count at 2 and the fill at the green of 0.8.
    EXPECT_EQ(run("wait 200\n"
                  "tap 400 400\n"
                  "tap 300 350\n"
                  "tap 900 100\n"  // outside: no tap
                  "expect named target-label text \"Taps: 2\"\n"
                  "expect named target green 0.8 0.001\n"
                  "expect named target x 400\n"
                  "expect named nothing exists no\n"),
              0)
        << messages_.str();
}

TEST_F(DriverDemo, ATapTakesTwoFrames) {
    EXPECT_EQ(run("tap 1 1\n"), 0);
    // One frame for the touch going down and one for it lifting, even where nothing listens.
    EXPECT_NEAR(loop_->now(), 2 * DriverContext::kFrameMs, 1e-9);
}

TEST_F(DriverDemo, FailedExpectationSaysFileLineTextAndActualValue) {
    EXPECT_EQ(run("wait 200\n\nexpect scene demoB\nwait 500\n"), kExitFailed);
    EXPECT_EQ(messages_.str(), "t.vhs:3: expectation failed: expect scene demoB\n  actual scene \"demoA\"\n");
    EXPECT_NEAR(loop_->now(), 200, 1e-9);  // stopped at the failure
}

// An included script's lines take the include's place, and a failure in
// one is reported at its own file and line.
TEST_F(DriverDemo, IncludedLinesRunInPlaceAndReportTheirOwnFile) {
    auto write = [&](const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk before a script loads it.
        std::ofstream(dir_ + "/" + name) << text;
        return dir_ + "/" + name;
    };
    write("part.vhs", "wait 100\n\nexpect scene demoB\n");
    const std::string main = write("main.vhs", "wait 100\ninclude part.vhs\nwait 500\n");
    ScriptError err;
    auto s = loadScript(main, &err);
    ASSERT_TRUE(s) << err.message;
    // Three lines become four: the include line is replaced by the two commands of part.vhs, with
    // main.vhs's own lines before and after them.
    ASSERT_EQ(s->lines.size(), 4u);
    EXPECT_EQ(s->lines[1].file, dir_ + "/part.vhs");
    EXPECT_EQ(s->lines[3].file, main);
    EXPECT_EQ(driver_->run(*s), kExitFailed);
    EXPECT_EQ(messages_.str(), dir_ + "/part.vhs:3: expectation failed: expect scene demoB\n  actual scene \"demoA\"\n");
    // Both 100 ms waits ran, one from each file; the failed expectation kept the 500 ms one from
    // starting.
    EXPECT_NEAR(loop_->now(), 200, 1e-9);
}

TEST(DriverScriptInclude, RefusesPathsMissingFilesAndEndlessNesting) {
    std::string tmpl = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/vh-include-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    const std::string dir = buf.data();
    // A script that includes itself would never finish loading, so only the nesting limit can end
    // it.
    std::ofstream(dir + "/self.vhs") << "wait 1\ninclude self.vhs\n";
    struct Case {
        std::string text, message;
        int line;
    };
    const std::vector<Case> cases{
        {"include ../x.vhs\n", "an included script is named by its file name beside the script", 1},
        {"wait 1\ninclude /etc/passwd\n", "an included script is named by its file name beside the script", 2},
        {"include a b\n", "usage: include NAME", 1},
        {"include missing.vhs\n", "cannot read the script " + dir + "/missing.vhs", 0},
        {"include self.vhs\n", "includes nest deeper than 4", 2},
    };
    for (const Case& c : cases) {
        // Each case overwrites main.vhs, so the cases share one folder and one self.vhs.
        std::ofstream(dir + "/main.vhs") << c.text;
        ScriptError err;
        EXPECT_FALSE(loadScript(dir + "/main.vhs", &err)) << c.text;
        EXPECT_EQ(err.message, c.message) << c.text;
        EXPECT_EQ(err.line, c.line) << c.text;
    }
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST_F(DriverDemo, NumbersCompareWithTheirTolerance) {
    // The target's y is 400, and the difference of 1 from 401 is larger than the tolerance of 0.5.
    EXPECT_EQ(run("wait 200\nexpect named target y 401 0.5\n"), kExitFailed);
    EXPECT_NE(messages_.str().find("actual y 400"), std::string::npos) << messages_.str();
}

TEST_F(DriverDemo, UnknownCommandStopsBeforeAnythingRuns) {
    // The valid wait on the first line must not run either: names are looked up for the whole
    // script first, so the frame count stays at 0.
    EXPECT_EQ(run("wait 100\nexpect sceen demoA\n"), kExitMalformed);
    EXPECT_EQ(messages_.str(), "t.vhs:2: unknown command: expect sceen demoA\n");
    EXPECT_EQ(loop_->frameCount(), 0u);
}

TEST_F(DriverDemo, MalformedArgumentsAreExitTwoWithTheUsage) {
    // Every line begins with a known command and fails on its arguments: a negative time, missing
    // or non-numeric values, an unknown phase or state, an extra word, a path or hidden name for a
    // screenshot, or channel 0.
    const char* cases[] = {"wait -1", "wait", "tap 1", "tap a b", "touch pressed 1 2", "touch began 1 2 -1",
                           "drag 1 2 3 4", "key back sideways", "expect scene", "quit now", "alert 3",
                           "screenshot a/b", "screenshot .hidden", "expect named target x ten",
                           "expect channel 0 free", "expect channel 3 loud", "expect sound"};
    for (const char* line : cases) {
        // A fresh driver and stream for each line keep one case's message out of the next, while
        // the loop and display are shared.
        Driver d(*loop_, *display_, options_);
        std::ostringstream out;
        d.setMessageStream(out);
        ScriptError err;
        auto s = parseScript("m.vhs", line, &err);
        // The line must split into words without error, so that the failure below comes from the
        // command's arguments.
        ASSERT_TRUE(s);
        EXPECT_EQ(d.run(*s), kExitMalformed) << line;
        EXPECT_NE(out.str().find(std::string("m.vhs:1: malformed line: ") + line), std::string::npos) << out.str();
    }
}

TEST_F(DriverDemo, DragMovesOnceAFrameThenLifts) {
    struct Seen {
        std::string phase;
        double x, y;
    };
    // Collects the events as listeners receive them, so the checks cover delivery through the
    // input system and not just the driver's sums.
    std::vector<Seen> seen;
    engine::input().addTouchListener([&](const engine::TouchEvent& e) {
        seen.push_back({engine::touchPhaseName(e.phase), e.x, e.y});
        return true;
    });
    // From an empty part of the room, so that only the global listener hears it.
    EXPECT_EQ(run("wait 100\ndrag 700 700 1000 760 100\n"), 0) << messages_.str();
    ASSERT_EQ(seen.size(), 8u);  // began, 6 moves (100 ms), ended
    EXPECT_EQ(seen.front().phase, "began");
    EXPECT_DOUBLE_EQ(seen.front().x, 700);
    EXPECT_EQ(seen[1].phase, "moved");
    // The 100 ms drag is 6 moves, so each covers 300 / 6 = 50 in x and 60 / 6 = 10 in y. The first
    // therefore lands on 750, 710 and the sixth on the end point.
    EXPECT_DOUBLE_EQ(seen[1].x, 750);
    EXPECT_DOUBLE_EQ(seen[1].y, 710);
    EXPECT_EQ(seen[6].phase, "moved");
    EXPECT_DOUBLE_EQ(seen[6].x, 1000);
    EXPECT_EQ(seen.back().phase, "ended");
    EXPECT_DOUBLE_EQ(seen.back().y, 760);
    // The wait takes 100 ms and the moves another 100; the touch down and the lift add one frame
    // each.
    EXPECT_NEAR(loop_->now(), 100 + 100 + 2 * DriverContext::kFrameMs, 1e-9);
}

TEST_F(DriverDemo, KeysGoDownAndUp) {
    std::vector<std::string> seen;
    engine::input().addKeyListener([&](const engine::KeyEvent& e) {
        seen.push_back(e.keyName + " " + e.phase);
        return true;
    });
    // Without a phase the key goes down and up; with one, only that phase is sent.
    EXPECT_EQ(run("key back\nkey menu up\n"), 0) << messages_.str();
    EXPECT_EQ(seen, (std::vector<std::string>{"back down", "back up", "menu up"}));
}

TEST_F(DriverDemo, DroppedRequestShowsOnTheConsole) {
    EXPECT_EQ(run("wait 100\ntap 1000 400\ntap 1000 400\nexpect console \"demo: change under way\"\n"
                  "wait 1000\nexpect scene demoB\nexpect console \"never printed\"\n"),
              kExitFailed);
    EXPECT_NE(messages_.str().find("t.vhs:7: expectation failed"), std::string::npos) << messages_.str();
}

TEST_F(DriverDemo, ScreenshotIsWrittenInTheScreenshotFolder) {
    EXPECT_EQ(run("wait 100\nscreenshot first\n"), 0) << messages_.str();
    struct stat st {};
    ASSERT_EQ(::stat((dir_ + "/first.png").c_str(), &st), 0);
    // The size check rules out a file that was created but holds no real picture.
    EXPECT_GT(st.st_size, 1000);
}

TEST_F(DriverDemo, AScreenshotFolderThatDoesNotExistYetIsMade) {
    options_.screenshotDir = dir_ + "/shots";
    // Makes sure the folder is really absent, or the test would prove nothing.
    ASSERT_NE(::access(options_.screenshotDir.c_str(), F_OK), 0);
    // The fixture's driver was built with the old folder, so a new one takes its place and has to
    // be given the message stream again.
    driver_ = std::make_unique<Driver>(*loop_, *display_, options_);
    driver_->setMessageStream(messages_);
    EXPECT_EQ(run("wait 100\nscreenshot first\n"), 0) << messages_.str();
    struct stat st {};
    ASSERT_EQ(::stat((dir_ + "/shots/first.png").c_str(), &st), 0) << messages_.str();
    EXPECT_GT(st.st_size, 1000);
}

TEST_F(DriverDemo, AlertsAreAnsweredByTheScript) {
    // Starts at a value no button can have, so a handler that was never called shows up in the
    // final check.
    int answered = -1;
    // Adds a command to this driver alone, which lets the script itself open the alert it then
    // answers.
    driver_->commands().registerCommand("ask", [&](const Args&, DriverContext& ctx) {
        ctx.loop.service<engine::Device>().showAlert("Quit?", "Really", {"No", "Yes"},
                                                     [&](const engine::AlertEvent& e) { answered = e.index; });
        return CommandResult::pass();
    });
    EXPECT_EQ(run("ask\nexpect alert Really\nalert 2\nexpect alert none\n"), 0) << messages_.str();
    // Buttons count from 1, so "alert 2" chooses "Yes".
    EXPECT_EQ(answered, 2);
}

TEST_F(DriverDemo, AnsweringWithNoAlertFails) {
    // The line is well formed, so it counts as a failed step and not as a malformed script.
    EXPECT_EQ(run("alert 1\n"), kExitFailed);
    EXPECT_NE(messages_.str().find("no alert is open"), std::string::npos);
}

TEST_F(DriverDemo, SilentChannelsAreFree) {
    // Nothing in the demo rooms plays a sound, so channels and names can be checked against
    // silence.
    EXPECT_EQ(run("expect channel 3 free\nexpect channel 32 free\nexpect sound rain absent\n"), 0) << messages_.str();
}

TEST_F(DriverDemo, ExpectingASoundThatDoesNotPlaySaysWhatPlays) {
    EXPECT_EQ(run("expect sound rain\n"), kExitFailed);
    // The message describes what was found, so a script's writer can tell silence from a different
    // sound.
    EXPECT_NE(messages_.str().find("no channel is busy"), std::string::npos) << messages_.str();
}

TEST_F(DriverDemo, ExpectingABusyChannelSaysItIsFree) {
    EXPECT_EQ(run("expect channel 4 playing\n"), kExitFailed);
    EXPECT_NE(messages_.str().find("channel 4 is free"), std::string::npos) << messages_.str();
}

TEST_F(DriverDemo, GameThatQuitsWithLinesLeftFails) {
    driver_->commands().registerCommand("exit-game", [](const Args&, DriverContext& ctx) {
        // The exit request is followed by a frame within the same command, so the driver finds the
        // game already quitting when the command returns.
        ctx.loop.service<engine::Device>().exitApplication(0);
        ctx.frame();
        return CommandResult::pass();
    });
    // The command itself passes, yet the run fails, because a wait and an expectation were left
    // over that could no longer be carried out. The message names the line that ended the game and
    // counts those two.
    EXPECT_EQ(run("exit-game\nwait 100\nexpect scene demoA\n"), kExitFailed);
    EXPECT_NE(messages_.str().find("t.vhs:1: the game quit at: exit-game\n  2 later line(s) not run"),
              std::string::npos)
        << messages_.str();
}

TEST_F(DriverDemo, GameThatQuitsBeforeAFinalQuitPasses) {
    driver_->commands().registerCommand("exit-game", [](const Args&, DriverContext& ctx) {
        ctx.loop.service<engine::Device>().exitApplication(0);
        ctx.frame();
        return CommandResult::pass();
    });
    // Here the only line left is quit, which asks for what has already happened, so the run counts
    // as passed.
    EXPECT_EQ(run("exit-game\nquit\n"), 0) << messages_.str();
}

TEST_F(DriverDemo, ErrorInTheGameStopsTheRun) {
    // The error's own text must follow the script line in the message, and the run stops before
    // the second wait.
    EXPECT_EQ(run("wait 50\ncrash \"broken handler\"\nwait 50\n"), kExitFailed);
    EXPECT_NE(messages_.str().find("t.vhs:2: the game stopped with status 1 at: crash \"broken handler\"\n"
                                   "  broken handler"),
              std::string::npos)
        << messages_.str();
}

TEST_F(DriverDemo, AHandledErrorLetsTheRunGoOn) {
    // With the error marked as handled, the same command no longer ends the game, and the lines
    // after it still run and pass.
    loop_->addUnhandledErrorListener([](engine::UnhandledError& e) { e.handled = true; });
    EXPECT_EQ(run("crash\nwait 100\nexpect scene demoA\n"), 0) << messages_.str();
}

}  // namespace
