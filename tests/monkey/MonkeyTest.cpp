// The random player on the real game: a short seeded run in every test run,
// and the long one the soak command starts (DISABLED_ here, run by name).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "monkey/Monkey.h"
#include "engine/loop/Loop.h"

namespace fs = std::filesystem;

namespace {

const std::string kResources = std::string(VH_BUILD_DIR) + "/resources";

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

// 20,000 actions of one seed: no sanitizer report, no hang, a scene shown
// after every action, and the play reaches the rooms.
TEST_F(MonkeyTest, TwentyThousandRandomActions) {
    vhtest::Monkey monkey(20240601, kResources, root);
    const auto& t = monkey.play(20000);
    std::cout << "monkey: " << t.summary() << "\n";
    for (auto& n : t.scenesShown) std::cout << n << " ";
    if (std::getenv("VH_MONKEY_CONSOLE")) for (auto& l : engine::loop().consoleLines()) std::cout << l << "\n";
    EXPECT_EQ(t.actions, 20000u);
    EXPECT_EQ(t.noScene, 0u);
    EXPECT_GT(t.frameJumps, 0u);
    EXPECT_GT(t.scenesShown.size(), 20u);
}

// The same seed plays the same game.
TEST_F(MonkeyTest, TheSameSeedPlaysTheSameRun) {
    std::string a = root + "/a", b = root + "/b";
    fs::create_directories(a);
    fs::create_directories(b);
    vhtest::MonkeyTotals first, second;
    {
        vhtest::Monkey m(7, kResources, a);
        first = m.play(500);
    }
    {
        vhtest::Monkey m(7, kResources, b);
        second = m.play(500);
    }
    EXPECT_EQ(first.summary(), second.summary());
    EXPECT_EQ(first.scenesShown, second.scenesShown);
}

// The long run: VH_SOAK_SEEDS seeds (1, 2, ...) of VH_SOAK_ACTIONS actions
// each, every seed on fresh folders; prints each seed's totals and the sum.
TEST_F(MonkeyTest, DISABLED_Soak) {
    const uint64_t seeds = envNumber("VH_SOAK_SEEDS", 1), actions = envNumber("VH_SOAK_ACTIONS", 100000);
    vhtest::MonkeyTotals all;
    for (uint64_t seed = 1; seed <= seeds; ++seed) {
        std::string dir = root + "/seed-" + std::to_string(seed);
        fs::create_directories(dir);
        vhtest::Monkey m(static_cast<uint32_t>(seed), kResources, dir);
        const auto& t = m.play(actions);
        std::cout << "soak seed " << seed << ": " << t.summary() << std::endl;
        EXPECT_EQ(t.noScene, 0u) << "seed " << seed;
        all += t;
    }
    std::cout << "soak total (" << seeds << " seeds): " << all.summary() << std::endl;
}
