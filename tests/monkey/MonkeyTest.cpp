// The random player on the real game: a short seeded run in every test run,
// and the long one the soak command starts (DISABLED_ here, run by name).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "monkey/Monkey.h"

namespace fs = std::filesystem;

namespace {

const std::string kResources = std::string(VH_BUILD_DIR) + "/resources";
const std::string kWalkthrough = std::string(VH_SOURCE_DIR) + "/content/walkthrough.txt";

class MonkeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kResources + "/Corvellan.sqlite")) << "the resource folder is not built";
        std::string tmpl = (fs::temp_directory_path() / "vhmonkey-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string root;
};

uint64_t envNumber(const char* name, uint64_t fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    unsigned long long n = std::strtoull(v, &end, 10);
    return (end && *end == '\0') ? n : fallback;
}

}  // namespace

// Random actions of one seed: no sanitizer report, no hang, a scene shown
// after every action, and every frame of the game entered. VH_MONKEY_ACTIONS
// sets the length (a room costs a few milliseconds a frame under the
// sanitizers, so the default keeps this test within its time-out).
TEST_F(MonkeyTest, RandomActionsOverEveryFrame) {
    const uint64_t actions = envNumber("VH_MONKEY_ACTIONS", 4000);
    // About 140 jumps at 4,000 actions: every frame is entered at least once.
    vhtest::Monkey monkey(20240601, kResources, root, static_cast<int>(140000 / actions) + 1);
    const auto& t = monkey.play(actions);
    std::cout << "monkey: " << t.summary() << "\n";
    EXPECT_EQ(t.actions, actions);
    EXPECT_EQ(t.noScene, 0u);
    ASSERT_GE(t.frameJumps, monkey.frames().size());
    size_t framesShown = 0;
    for (int64_t f : monkey.frames()) framesShown += t.scenesShown.count(std::to_string(f));
    EXPECT_EQ(framesShown, monkey.frames().size());
}

// The same seed plays the same game.
TEST_F(MonkeyTest, TheSameSeedPlaysTheSameRun) {
    std::string a = root + "/a", b = root + "/b";
    fs::create_directories(a);
    fs::create_directories(b);
    vhtest::MonkeyTotals first, second;
    {
        vhtest::Monkey m(7, kResources, a, 10);
        first = m.play(1000);
    }
    {
        vhtest::Monkey m(7, kResources, b, 10);
        second = m.play(1000);
    }
    EXPECT_EQ(first.summary(), second.summary());
    EXPECT_EQ(first.scenesShown, second.scenesShown);
}

// From a played game: the walkthrough cut at the seed's line, the game
// closed there and started again, then random play that starts games
// through the menu. The walkthrough part passes, a scene is always shown.
TEST_F(MonkeyTest, RandomActionsFromALateGame) {
    const uint64_t actions = envNumber("VH_MONKEY_ACTIONS", 4000) / 4;
    vhtest::Monkey monkey(20240602, kResources, root, 10, kWalkthrough);
    const auto& t = monkey.play(actions);
    std::cout << "monkey: " << t.summary() << "\n";
    EXPECT_EQ(t.walkthroughStatus, 0) << monkey.walkthroughMessages();
    EXPECT_GT(t.walkthroughLines, 0u);
    EXPECT_GT(t.menuStarts, 0u);
    EXPECT_EQ(t.noScene, 0u);
}

// The long run: VH_SOAK_SEEDS seeds (VH_SOAK_FIRST, the next, ...) of
// VH_SOAK_ACTIONS actions each, every seed on fresh folders and beginning from
// the walkthrough cut at a line of its own; prints each seed's totals and the
// sum.
TEST_F(MonkeyTest, DISABLED_Soak) {
    const uint64_t seeds = envNumber("VH_SOAK_SEEDS", 1), actions = envNumber("VH_SOAK_ACTIONS", 100000);
    const uint64_t first = envNumber("VH_SOAK_FIRST", 1);
    vhtest::MonkeyTotals all;
    for (uint64_t seed = first; seed < first + seeds; ++seed) {
        std::string dir = root + "/seed-" + std::to_string(seed);
        fs::create_directories(dir);
        vhtest::Monkey m(static_cast<uint32_t>(seed), kResources, dir, 30, kWalkthrough);
        const auto& t = m.play(actions);
        std::cout << "soak seed " << seed << ": " << t.summary() << std::endl;
        EXPECT_EQ(t.walkthroughStatus, 0) << "seed " << seed << "\n" << m.walkthroughMessages();
        EXPECT_EQ(t.noScene, 0u) << "seed " << seed;
        all += t;
    }
    std::cout << "soak total (" << seeds << " seeds from " << first << "): " << all.summary() << std::endl;
}
