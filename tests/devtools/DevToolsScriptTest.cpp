// The developer tools in the game executable, driven by scripts: the meter
// and the leak logger's commands in a developer build, none of them in a
// release build.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "scenario/RunDriver.h"

namespace {

// VH_BUILD_DIR comes from the build, so the tests start the executable of their own build tree.
const std::string kGame = std::string(VH_BUILD_DIR) + "/app/vesperhall";
const std::string kResources = std::string(VH_BUILD_DIR) + "/resources";

class DevToolsScript : public ::testing::Test {
protected:
    void SetUp() override {
        struct stat st {};
        // Skips instead of failing when the executable or its resources are absent, since these
        // tests start a separate program.
        if (::access(kGame.c_str(), X_OK) != 0 || ::stat(kResources.c_str(), &st) != 0)
            GTEST_SKIP() << "the game or its resources are not built";
    }
    // Writes the script to the temporary folder and runs the game on it, with documents and
    // temporary files kept there too. Only "--dev" separates the two kinds of run.
    scenario::RunResult run(const std::string& script, bool dev) {
        const std::string path = dir.path() + "/tools.vhs";
        scenario::writeWhole(path, script);
        std::vector<std::string> args = {"--headless", "--resources", kResources, "--documents", documents(),
                                         "--temp", dir.sub("temp"), "--script", path};
        if (dev) args.push_back("--dev");
        return scenario::runProgram(kGame, args, dir.path());
    }
    std::string documents() { return dir.sub("documents"); }
    scenario::TempDir dir;
};

TEST_F(DevToolsScript, DeveloperBuildShowsTheMeterAndLogsLeaks) {
    // The raw string opens directly with the first command, so line numbers in a failure message
    // match the script as written here.
    auto r = run(R"(wait 1200
expect named FPS exists yes
expect named FPS text 60
leaks load
expect console "NEW LEAK NUMBER 0"
leaks insert 10000
leaks save
expect file leaks_0.json exists
tap 640 400
wait 1500
expect scene menu
expect named FPS exists yes
leaks view
wait 1000
expect scene leaksAnalyzer
key back
wait 1000
expect scene menu
quit
)",
                 true);
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(DevToolsScript, ReleaseBuildHasNoTools) {
    auto r = run("wait 1200\nexpect named FPS exists no\nexpect named leaksButton exists no\nleaks load\n", false);
    EXPECT_EQ(r.status, 1) << r.err;
    // Any failed line would give status 1, so the text shows that it was the leaks command that
    // was refused and not one of the checks before it.
    EXPECT_NE(r.err.find("developer builds only"), std::string::npos) << r.err;
}

}  // namespace
