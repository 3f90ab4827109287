// The balance scale of frame 260100: the dust, the weights, the beam and the weighed dust taken.
#include "minigame/260100_bilancia/Bilancia.h"
#include "rooms/PuzzleHost.h"
#include "tests/minigame/PuzzleFixture.h"

namespace puzzletest {
namespace {

using namespace vh::minigame;
using BalanceTest = PuzzleTest;

// The record once weight 3 was brought (saved at once), nothing on the pan.
const std::string kWeightBrought =
    R"({"actualSolution":{"livelloPolvere":1,"pesiSotto":[1,1,1,1,1],"pesiDestra":[0,0,0,0,0]},"pesoInserito":1,"isSolved":0})";

TEST_F(BalanceTest, FirstVisitWeighsTheLevelWithoutDustAndTipsToIt) {
    startPuzzles();
    enterFrame(260100);
    auto& m = vh::shownPuzzle<vh::minigame::Bilancia>();
    EXPECT_EQ(m.pesoPolvere, 1);
    EXPECT_EQ(*Bilancia::run().latestPos, 3);
    EXPECT_EQ(m.polvere[0]->alpha, 1);
    EXPECT_EQ(m.pesi[2]->alpha, 0);   // weight 3 not brought
    for (int i : {0, 1, 3, 4}) EXPECT_EQ(m.pesi[i]->alpha, 1) << i;
}

TEST_F(BalanceTest, DustAreaPassesTheTouchToTheHotspotBeneathUntilTheDustIsIn) {
    startPuzzles();
    enterFrame(260100);
    auto& m = vh::shownPuzzle<vh::minigame::Bilancia>();
    tap(kDustX, kDustY);   // the rule beneath puts the dust in
    EXPECT_EQ(state(260114), 1);
    EXPECT_EQ(m.polvereInserita, 1);
    EXPECT_EQ(m.polvere[1]->alpha, 1);
    EXPECT_EQ(*Bilancia::run().polvereLvl, 1);
    tap(kDustX, kDustY);   // now a tap changes the level
    EXPECT_EQ(*Bilancia::run().polvereLvl, 2);
}

TEST_F(BalanceTest, DustLevelsCycleOneToSevenAndBack) {
    startPuzzles({{260114, 1}});
    enterFrame(260100);
    std::vector<int> seen;
    for (int i = 0; i < 7; ++i) {
        tapNamed("polvereHotArea");
        seen.push_back(*Bilancia::run().polvereLvl);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 6, 7, 1}));
}

// The weights on the pan and the beam after them, dust at level 4 (26).
struct PanCase {
    const char* name;
    std::vector<int> weights;   // shelf places dragged onto the pan
    int pose;
    bool solved;
};

class BalancePan : public BalanceTest, public ::testing::WithParamInterface<PanCase> {};

TEST_P(BalancePan, TheBeamTiltsAndOnlyElevenAndFifteenSolve) {
    const PanCase& c = GetParam();
    startPuzzles({{260114, 1}}, {{260100, kWeightBrought}});
    enterFrame(260100);
    for (int i = 0; i < 3; ++i) tapNamed("polvereHotArea");
    weighOnThePan(c.weights);
    EXPECT_EQ(*Bilancia::run().latestPos, c.pose);
    EXPECT_EQ(vh::shownPuzzle<vh::minigame::Bilancia>().isSolved, c.solved ? 1 : 0);
    EXPECT_EQ(state(260115), c.solved ? 0 : 5);
    EXPECT_EQ(achieved("bilancia"), c.solved);
}

INSTANTIATE_TEST_SUITE_P(Cases, BalancePan,
                         ::testing::Values(PanCase{"elevenAndFifteen", {2, 3}, 2, true},
                                           PanCase{"twoElevenFifteen", {1, 2, 3}, 1, false},
                                           PanCase{"fifteenAlone", {3}, 3, false},
                                           PanCase{"droppedTwice", {2, 2}, 3, false}),
                         [](const ::testing::TestParamInfo<PanCase>& i) { return std::string(i.param.name); });

TEST_F(BalanceTest, AWeightLetGoAwayFromThePanReturnsToTheShelf) {
    startPuzzles({{260114, 1}});
    enterFrame(260100);
    auto a = centreOf("pesoHotArea2");
    ASSERT_TRUE(a);
    drag(a->first, a->second, 300, 200);
    step(100);
    auto& m = vh::shownPuzzle<vh::minigame::Bilancia>();
    EXPECT_EQ(m.pesi[1]->alpha, 1);
    EXPECT_EQ(m.pesiDx[1]->alpha, 0);
    EXPECT_EQ(m.pesoPesi, 0);
    EXPECT_EQ(m.pesoDragged, 0);
}

TEST_F(BalanceTest, InASecondGameOfTheRunTheKeptLevelNeverSolvesWithoutTheDust) {
    startPuzzles({{260114, 1}}, {{260100, kWeightBrought}});
    enterFrame(260100);
    for (int i = 0; i < 3; ++i) tapNamed("polvereHotArea");
    ASSERT_EQ(*Bilancia::run().polvereLvl, 4);
    enterFrame(10000);
    // A new game of the same run: the dust level is kept, the dust is not in.
    vh::startNewGameGeneration();
    vh::vhdb().setFrameParams(260100, nlohmann::json::parse(kWeightBrought));
    set(260114, 0);
    enterFrame(260100);
    auto& m = vh::shownPuzzle<vh::minigame::Bilancia>();
    EXPECT_EQ(*Bilancia::run().polvereLvl, 4);
    EXPECT_EQ(m.pesoPolvere, 26);
    weighOnThePan({2, 3});
    EXPECT_EQ(*Bilancia::run().latestPos, 2);   // level, as the weights say
    EXPECT_EQ(m.isSolved, 0);
    EXPECT_EQ(state(260115), 5);
    EXPECT_FALSE(achieved("bilancia"));
}

TEST_F(BalanceTest, DustTakenEmptiesThePanAndTakesNoTouches) {
    startPuzzles({{260114, 1}},
                 {{260100, R"({"actualSolution":{"pesiSotto":[1,0,0,1,1],"pesiDestra":[0,1,1,0,0]},"pesoInserito":1,"isSolved":1})"}});
    set(260115, 0);
    enterFrame(260100);
    auto& m = vh::shownPuzzle<vh::minigame::Bilancia>();
    EXPECT_TRUE(m.listening);   // a solved scale whose dust is there still takes touches
    tap(kDustX, kDustY);        // through the dust area, the rule takes the dust
    EXPECT_EQ(state(260115), 1);
    EXPECT_EQ(*Bilancia::run().polvereLvl, 0);
    EXPECT_EQ(m.pesoPolvere, 0);
    EXPECT_FALSE(m.listening);
    step(1100);
    EXPECT_EQ(*Bilancia::run().latestPos, 1);
}

// Levelled in one visit, left before the dust was taken: on the next visit the
// dust area listens again and still lets the tap reach the weighed dust.
TEST_F(BalanceTest, TheWeighedDustCanBeTakenOnALaterVisit) {
    startPuzzles({{260114, 1}}, {{260100, kWeightBrought}});
    enterFrame(260100);
    for (int i = 0; i < 3; ++i) tapNamed("polvereHotArea");
    weighOnThePan({2, 3});
    ASSERT_EQ(state(260115), 0);
    enterFrame(10000);
    enterFrame(260100);
    ASSERT_TRUE(vh::shownPuzzle<vh::minigame::Bilancia>().listening);
    tap(kDustX, kDustY);
    EXPECT_EQ(state(260115), 1);
    EXPECT_EQ(vh::shownPuzzle<vh::minigame::Bilancia>().pesoPolvere, 0);
    EXPECT_FALSE(vh::shownPuzzle<vh::minigame::Bilancia>().listening);
}

}  // namespace
}  // namespace puzzletest
