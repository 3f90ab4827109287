// The Braille cell of frame 260200: the bulb, the cylinders, the letters and the heart that leads to the flashback.
#include <filesystem>

#include "engine/scene/Scene.h"
#include "minigame/260200_braille/Braille.h"
#include "rooms/PuzzleHost.h"
#include "runtime/core/SceneChange.h"
#include "tests/minigame/PuzzleFixture.h"

namespace puzzletest {
namespace {

using namespace vh::minigame;
using BrailleTest = PuzzleTest;

TEST_F(BrailleTest, BeforeTheBulbNothingReacts) {
    startPuzzles();
    enterFrame(260200);
    auto& m = vh::shownPuzzle<vh::minigame::Braille>();
    EXPECT_FALSE(m.listening);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.lampOff[i]->alpha, 0) << i;
    EXPECT_EQ(m.lampSotto[0]->alpha, 1);
    EXPECT_EQ(state(260015), 0);
    tap(kFitX, kFitY);   // the bulb fitted
    EXPECT_TRUE(m.listening);
    EXPECT_EQ(m.lampOff[0]->alpha, 1);
    EXPECT_EQ(state(260015), 1);
    EXPECT_EQ(state(260113), 1);
}

// A bulb released on a place: where the bulbs stand after it.
struct BulbCase {
    const char* name;
    std::string from, to;                 // places by name ("" for off every place)
    std::array<int, 6> cella, riserva;
};

class BrailleBulbs : public BrailleTest, public ::testing::WithParamInterface<BulbCase> {};

TEST_P(BrailleBulbs, ABulbMovesOnlyToAFreePlace) {
    const BulbCase& c = GetParam();
    startPuzzles({{260211, -1}});
    enterFrame(260200);
    auto a = centreOf(c.from);
    ASSERT_TRUE(a);
    auto b = c.to.empty() ? std::optional<std::pair<double, double>>({1000, 100}) : centreOf(c.to);
    ASSERT_TRUE(b);
    if (c.from == c.to) tap(a->first, a->second);
    else drag(a->first, a->second, b->first, b->second);
    step(100);
    EXPECT_EQ(vh::shownPuzzle<vh::minigame::Braille>().cella, c.cella);
    EXPECT_EQ(vh::shownPuzzle<vh::minigame::Braille>().riserva, c.riserva);
    EXPECT_FALSE(vh::shownPuzzle<vh::minigame::Braille>().pickFrom);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrailleBulbs,
    ::testing::Values(BulbCase{"toAFreeSocket", "holder1", "socket2", {1, 1, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 0}},
                      BulbCase{"toAnOccupiedSocket", "holder1", "socket1", {1, 0, 0, 0, 0, 0}, {1, 1, 0, 1, 0, 0}},
                      BulbCase{"toAnOccupiedHolder", "socket1", "holder2", {1, 0, 0, 0, 0, 0}, {1, 1, 0, 1, 0, 0}},
                      BulbCase{"offEveryPlace", "socket1", "", {1, 0, 0, 0, 0, 0}, {1, 1, 0, 1, 0, 0}},
                      BulbCase{"aTapLeavesIt", "socket1", "socket1", {1, 0, 0, 0, 0, 0}, {1, 1, 0, 1, 0, 0}},
                      BulbCase{"toAFreeHolder", "socket1", "holder3", {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0}}),
    [](const ::testing::TestParamInfo<BulbCase>& i) { return std::string(i.param.name); });

TEST_F(BrailleTest, AWrongFifthLetterBringsAllCylindersBack) {
    startPuzzles({{260211, -1}}, {{260200, R"({"actualSolution":[1,0,0,0,0,0],"actualSolution2":[1,1,0,1,0,0],"stage":5,"isSolved":0})"}});
    enterFrame(260200);
    auto& m = vh::shownPuzzle<vh::minigame::Braille>();
    for (int n = 0; n < 4; ++n) EXPECT_TRUE(m.cilindri[n].stato) << n;
    tapNamed("leva");
    step(800);
    EXPECT_EQ(m.stage, 1);
    for (int n = 0; n < 4; ++n) EXPECT_FALSE(m.cilindri[n].stato) << n;
    EXPECT_EQ(record(260200)["stage"], 1);
}

TEST_F(BrailleTest, SilencedTwiceIsHarmlessAndTheHeartLeadsToTheFlashback) {
    startPuzzles({{260211, -1}, {260212, 0}}, {{260200, R"({"actualSolution":[0,1,1,1,0,0],"actualSolution2":[1,0,0,0,0,0],"stage":5,"isSolved":1})"}});
    enterFrame(260200);
    vh::shownPuzzle<vh::minigame::Braille>().silence();
    vh::shownPuzzle<vh::minigame::Braille>().silence();
    tap(1230, 450);   // the heart taken
    EXPECT_EQ(state(260212), 1);
    step(1900);
    EXPECT_EQ(engine::scenes().currentName(), "260200");
    step(300);
    EXPECT_EQ(engine::scenes().currentName(), "300400");
}

// The heart taken, then something happens before the flashback is due: the
// flashback comes all the same, after a change under way, unless a new game
// (or a reset) has begun meanwhile.
struct HeartCase {
    const char* name;
    engine::Ms after;     // ms after the heart was taken
    const char* goTo;     // the scene the player goes to then ("" none)
    bool newGame;         // a new game begins then
    const char* shown;    // the scene shown 3 s later
};

class BrailleHeart : public BrailleTest, public ::testing::WithParamInterface<HeartCase> {};

TEST_P(BrailleHeart, TheFlashbackFollowsTheHeartWhateverHappensMeanwhile) {
    const HeartCase& c = GetParam();
    startPuzzles({{260211, -1}, {260212, 0}}, {{260200, R"({"stage":5,"isSolved":1})"}});
    enterFrame(260200);
    tap(1230, 450);   // the heart taken
    ASSERT_EQ(state(260212), 1);
    step(c.after);
    if (*c.goTo) vh::gotoScene(c.goTo);   // the curtain closes, then the change
    if (c.newGame) vh::startNewGameGeneration();
    step(3000);
    EXPECT_EQ(engine::scenes().currentName(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrailleHeart,
    ::testing::Values(HeartCase{"leftAt500", 500, "10000", false, "300400"},
                      HeartCase{"menuAt500", 500, "menu", false, "300400"},
                      HeartCase{"curtainClosingWhenDue", 1900, "10000", false, "300400"},
                      HeartCase{"newGameAt500", 500, "10000", true, "10000"}),
    [](const ::testing::TestParamInfo<HeartCase>& i) { return std::string(i.param.name); });

// The heart taken, then the game killed before the flashback: the files as
// the kill leaves them, at every write of the take and after it. Each holds
// the heart and the flashback owed together, or neither; a start on any of
// them Continues where the story stands (the cell, or the flashback). The
// debt is settled once the flashback was entered, and a reset drops it.
TEST_F(BrailleTest, AKillBeforeTheFlashbackStillLeadsContinueThere) {
    startPuzzles({{260211, -1}, {260212, 0}}, {{260200, R"({"stage":5,"isSolved":1})"}});
    enterFrame(260200);
    std::vector<std::string> kills;
    vh::vhdb().setWriteHook([&](const char*) {
        kills.push_back(vhtest::snapshotDatabase(docs, root + "/kill-" + std::to_string(kills.size() + 1)));
        return true;
    });
    tap(1230, 450);   // the heart taken
    vh::vhdb().setWriteHook(nullptr);
    ASSERT_EQ(state(260212), 1);
    ASSERT_GE(kills.size(), 2u);   // the heart's state and the record
    kills.push_back(vhtest::snapshotDatabase(docs, root + "/kill-after"));
    for (size_t i = 0; i < kills.size(); ++i) {
        runtime.reset();
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(docs + "/Corvellan.sqlite" + suffix);
        for (const char* suffix : {"", "-wal"})
            if (std::filesystem::exists(kills[i] + suffix)) std::filesystem::copy_file(kills[i] + suffix, docs + "/Corvellan.sqlite" + suffix);
        runtime = vh::startup(vhtest::desktopStartup(res, docs, tmp), vhtest::gameBehindStandIn());
        ASSERT_TRUE(runtime);
        step(1000);
        const int heart = state(260212).value_or(-9);
        const int64_t resume = vh::resumeFrame();
        EXPECT_TRUE((heart == 0 && resume == 260200) || (heart == 1 && resume == 300400))
            << "killed at write " << i + 1 << ": the heart " << heart << ", Continue to " << resume;
    }
    // The start after the take: Continue leads to the flashback, which ends
    // the debt; back in the cell, Continue leads to the cell.
    ASSERT_EQ(vh::resumeFrame(), 300400);
    vh::gameUI().draw();
    enterFrame(300400);
    enterFrame(260200);
    EXPECT_EQ(vh::resumeFrame(), 260200);
    // A reset starts from a fresh copy: nothing is owed.
    set(260212, 1);
    ASSERT_TRUE(vh::vhdb().resetData());
    EXPECT_EQ(vh::resumeFrame(), 0);
}

}  // namespace
}  // namespace puzzletest
