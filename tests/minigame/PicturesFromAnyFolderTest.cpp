// The game executable started from a working folder that is not its
// resource folder: a new game, then every puzzle frame entered in turn; no
// picture fails to load ("cannot load the picture ..." never in the
// console), since every picture name is looked up in the resource folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "scenario/RunDriver.h"

namespace {

const std::string kGame = std::string(VH_BUILD_DIR) + "/app/vesperhall";
const std::string kResources = std::string(VH_BUILD_DIR) + "/resources";

// The frames of the puzzles: each puzzle's folder is named by its frame.
std::vector<std::string> puzzleFrames() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(std::string(VH_SOURCE_DIR) + "/minigame")) {
        const std::string name = e.path().filename().string();
        const size_t digits = name.find('_');
        if (!e.is_directory() || digits == std::string::npos || digits == 0) continue;
        if (!std::all_of(name.begin(), name.begin() + digits, [](unsigned char c) { return std::isdigit(c); }))
            continue;
        out.push_back(name.substr(0, digits));
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(PicturesFromAnyFolder, EveryPuzzleFrameLoadsItsPictures) {
    struct stat st {};
    if (::access(kGame.c_str(), X_OK) != 0 || ::stat(kResources.c_str(), &st) != 0)
        GTEST_SKIP() << "the game or its resources are not built";
    const auto frames = puzzleFrames();
    ASSERT_GE(frames.size(), 20u);
    scenario::TempDir dir;  // the working folder of the run
    std::string script =
        "wait 600\nexpect scene intro\nwait 80000\nwait 1500\nexpect scene menu\n"
        "tap 850 400\nexpect popup shown\npopup right\nwait 1500\nexpect scene 10000\n";
    for (const auto& f : frames) script += "goto " + f + "\nwait 1500\nexpect scene " + f + "\n";
    script += "expect console \"cannot load\" absent\nquit\n";
    scenario::writeWhole(dir.path() + "/pictures.vhs", script);
    auto r = scenario::runProgram(kGame,
                                  {"--headless", "--resources", kResources, "--documents", dir.sub("documents"),
                                   "--temp", dir.sub("temp"), "--script", dir.path() + "/pictures.vhs"},
                                  dir.path());
    ASSERT_NE(dir.path(), kResources);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("cannot load"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("cannot load"), std::string::npos) << r.out;
}

}  // namespace
