// The game executable, headless, on the front end's scenarios: a new player
// runs the opening cinematic, reaches the menu, starts a new game with its
// difficulty choice and arrives in frame 10000 with the HUD; quit and started
// again on the same documents folder, play continues at the frame entered
// last.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "scenario/RunDriver.h"

namespace {

const std::string kGame = std::string(VH_BUILD_DIR) + "/app/vesperhall";
const std::string kResources = std::string(VH_BUILD_DIR) + "/resources";
const std::string kScripts = std::string(VH_SOURCE_DIR) + "/tests/data/frontend";

scenario::RunResult play(const scenario::TempDir& dir, const std::string& script) {
    return scenario::runProgram(kGame,
                                {"--headless", "--resources", kResources, "--documents", dir.path() + "/documents",
                                 "--temp", dir.path() + "/temp", "--script", kScripts + "/" + script},
                                dir.path());
}

TEST(FrontendScenario, NewGameThenContinueInASecondRun) {
    struct stat st {};
    if (::access(kGame.c_str(), X_OK) != 0 || ::stat(kResources.c_str(), &st) != 0)
        GTEST_SKIP() << "the game or its resources are not built";
    scenario::TempDir dir;
    dir.sub("documents");
    dir.sub("temp");
    auto first = play(dir, "new_game.vhs");
    ASSERT_EQ(first.status, 0) << first.err;
    auto second = play(dir, "continue.vhs");
    EXPECT_EQ(second.status, 0) << second.err;
}

}  // namespace
