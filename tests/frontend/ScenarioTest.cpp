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
// and in the easy mode, each on several seeds (the mortar's physics, the
// lightning and the picked texts differ from seed to seed); every line must
// hold. Each mode and seed is its own case, so that they run side by side.
struct WalkCase {
    const char* mode;
    int seed;
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.mode << " seed " << c.seed; }

class Walkthrough : public ::testing::TestWithParam<WalkCase> {};

TEST_P(Walkthrough, PlaysFromANewGameToTheCredits) {
    if (!gameBuilt()) GTEST_SKIP() << "the game or its resources are not built";
    const WalkCase& c = GetParam();
    const std::string walk = std::string(VH_SOURCE_DIR) + "/content/" + c.mode + ".txt";
    ASSERT_GT(lineOf(walk, "expect scene 10000"), 0);
    ASSERT_GT(lineOf(walk, "include walkthrough_play.txt"), 0);
    PlayerDir dir;
    auto r = scenario::runProgram(kGame,
                                  {"--headless", "--seed", std::to_string(c.seed), "--resources", kResources,
                                   "--documents", dir.path() + "/documents", "--temp", dir.path() + "/temp",
                                   "--screenshot-dir", dir.path(), "--script", walk},
                                  dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* shot : {"walkthrough_gate.png", "walkthrough_ending.png", "walkthrough_credits.png"}) {
        struct stat file {};
        ASSERT_EQ(::stat((dir.path() + "/" + shot).c_str(), &file), 0) << shot;
        EXPECT_GT(file.st_size, 10000) << shot;
    }
}

std::vector<WalkCase> walkCases() {
    std::vector<WalkCase> cases;
    for (const char* mode : {"walkthrough", "walkthrough_easy"})
        for (int seed : {1, 2, 3}) cases.push_back({mode, seed});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Modes, Walkthrough, ::testing::ValuesIn(walkCases()),
                         [](const ::testing::TestParamInfo<WalkCase>& i) {
                             return std::string(i.param.mode) + "_seed" + std::to_string(i.param.seed);
                         });

// An easy-mode text listed for a rule passes only in the easy mode.
TEST(FrontendScenario, TheBrainyModeNeverTakesAnEasyText) {
    if (!gameBuilt()) GTEST_SKIP() << "the game or its resources are not built";
    PlayerDir dir;
    auto r = play(dir, "easy_text_in_brainy.vhs");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("the text box shows text 114"), std::string::npos) << r.err;
}

}  // namespace
