// The game executable, headless, on the front end's scenarios: a new player
// runs the opening cinematic, reaches the menu, starts a new game with its
// difficulty choice and arrives in frame 10000 with the HUD; quit and started
// again on the same documents folder, play continues at the frame entered
// last.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "scenario/RunDriver.h"

namespace {

const std::string kGame = std::string(VH_BUILD_DIR) + "/app/vesperhall";
const std::string kResources = std::string(VH_BUILD_DIR) + "/resources";
const std::string kScripts = std::string(VH_SOURCE_DIR) + "/tests/data/frontend";

scenario::RunResult playFile(const scenario::TempDir& dir, const std::string& path) {
    return scenario::runProgram(kGame,
                                {"--headless", "--resources", kResources, "--documents", dir.path() + "/documents",
                                 "--temp", dir.path() + "/temp", "--screenshot-dir", dir.path(), "--script", path},
                                dir.path());
}
scenario::RunResult play(const scenario::TempDir& dir, const std::string& script) {
    return playFile(dir, kScripts + "/" + script);
}

// The number of the first line of a script that holds `text`; 0 when none.
int lineOf(const std::string& path, const std::string& text) {
    std::ifstream in(path);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
        if (line == text) return n;
    return 0;
}

bool gameBuilt() {
    struct stat st {};
    return ::access(kGame.c_str(), X_OK) == 0 && ::stat(kResources.c_str(), &st) == 0;
}

// A new player's folders: documents and temp.
struct PlayerDir : scenario::TempDir {
    PlayerDir() {
        sub("documents");
        sub("temp");
    }
};

TEST(FrontendScenario, NewGameThenContinueInASecondRun) {
    if (!gameBuilt()) GTEST_SKIP() << "the game or its resources are not built";
    PlayerDir dir;
    auto first = play(dir, "new_game.vhs");
    ASSERT_EQ(first.status, 0) << first.err;
    auto second = play(dir, "continue.vhs");
    EXPECT_EQ(second.status, 0) << second.err;
}

// The content's walkthroughs play a new game as a player does, from the
// cinematic and the menu to the credits and the end screen, in the brainy
// and in the easy mode; every line must hold.
class Walkthrough : public ::testing::TestWithParam<const char*> {};

TEST_P(Walkthrough, PlaysFromANewGameToTheCredits) {
    if (!gameBuilt()) GTEST_SKIP() << "the game or its resources are not built";
    const std::string walk = std::string(VH_SOURCE_DIR) + "/content/" + GetParam() + ".txt";
    ASSERT_GT(lineOf(walk, "expect scene 10000"), 0);
    ASSERT_GT(lineOf(walk, "include walkthrough_play.txt"), 0);
    PlayerDir dir;
    auto r = playFile(dir, walk);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* shot : {"walkthrough_gate.png", "walkthrough_ending.png", "walkthrough_credits.png"}) {
        struct stat file {};
        ASSERT_EQ(::stat((dir.path() + "/" + shot).c_str(), &file), 0) << shot;
        EXPECT_GT(file.st_size, 10000) << shot;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Walkthrough, ::testing::Values("walkthrough", "walkthrough_easy"));

// An easy-mode text listed for a rule passes only in the easy mode.
TEST(FrontendScenario, TheBrainyModeNeverTakesAnEasyText) {
    if (!gameBuilt()) GTEST_SKIP() << "the game or its resources are not built";
    PlayerDir dir;
    auto r = play(dir, "easy_text_in_brainy.vhs");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("the text box shows text 114"), std::string::npos) << r.err;
}

}  // namespace
