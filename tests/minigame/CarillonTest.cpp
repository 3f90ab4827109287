// The puzzles of rooms 26 to 28: their edge cases and the faults mended.
#include <sqlite3.h>

#include <filesystem>

#include "engine/scene/Scene.h"
#include "rooms/PuzzleHost.h"
#include "minigame/260100_bilancia/Bilancia.h"
#include "minigame/260200_braille/Braille.h"
#include "minigame/260300_foglio_simpatico/FoglioSimpatico.h"
#include "minigame/270000_lucerne_cripta/LucerneCripta.h"
#include "minigame/270100_carillon/Carillon.h"
#include "minigame/270300_riga_colonna/RigaColonna.h"
#include "minigame/280100_tombino/Tombino.h"
#include "minigame/board/LoopSound.h"
#include "runtime/core/SceneChange.h"
#include "tests/minigame/PuzzleFixture.h"

namespace puzzletest {
namespace {

using namespace vh::minigame;
using Puzzles2628 = PuzzleTest;

// ---- 260100 the balance scale ------------------------------------------------------

// The record once weight 3 was brought (saved at once), nothing on the pan.
const std::string kWeightBrought =
    R"({"actualSolution":{"livelloPolvere":1,"pesiSotto":[1,1,1,1,1],"pesiDestra":[0,0,0,0,0]},"pesoInserito":1,"isSolved":0})";

TEST_F(Puzzles2628, BalanceFirstVisitWeighsTheLevelWithoutDustAndTipsToIt) {
    startPuzzles();
    enterFrame(260100);
    auto& m = vh::shownPuzzle<vh::minigame::Bilancia>();
    EXPECT_EQ(m.pesoPolvere, 1);
    EXPECT_EQ(*Bilancia::run().latestPos, 3);
    EXPECT_EQ(m.polvere[0]->alpha, 1);
    EXPECT_EQ(m.pesi[2]->alpha, 0);   // weight 3 not brought
    for (int i : {0, 1, 3, 4}) EXPECT_EQ(m.pesi[i]->alpha, 1) << i;
}

TEST_F(Puzzles2628, BalanceDustAreaPassesTheTouchToTheHotspotBeneathUntilTheDustIsIn) {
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

TEST_F(Puzzles2628, BalanceDustLevelsCycleOneToSevenAndBack) {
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

class BalancePan : public Puzzles2628, public ::testing::WithParamInterface<PanCase> {};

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

TEST_F(Puzzles2628, BalanceAWeightLetGoAwayFromThePanReturnsToTheShelf) {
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

TEST_F(Puzzles2628, BalanceInASecondGameOfTheRunTheKeptLevelNeverSolvesWithoutTheDust) {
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

TEST_F(Puzzles2628, BalanceDustTakenEmptiesThePanAndTakesNoTouches) {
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
TEST_F(Puzzles2628, BalanceTheWeighedDustCanBeTakenOnALaterVisit) {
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

// ---- 260200 the Braille cell ---------------------------------------------------------

TEST_F(Puzzles2628, BrailleBeforeTheBulbNothingReacts) {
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

class BrailleBulbs : public Puzzles2628, public ::testing::WithParamInterface<BulbCase> {};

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

TEST_F(Puzzles2628, BrailleAWrongFifthLetterBringsAllCylindersBack) {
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

TEST_F(Puzzles2628, BrailleSilencedTwiceIsHarmlessAndTheHeartLeadsToTheFlashback) {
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

class BrailleHeart : public Puzzles2628, public ::testing::WithParamInterface<HeartCase> {};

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
TEST_F(Puzzles2628, BrailleAKillBeforeTheFlashbackStillLeadsContinueThere) {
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

// ---- 260300 the invisible ink ------------------------------------------------------------

struct BandCase {
    double x, y;
    int line;
};

TEST(Puzzles2628Ink, TheBandsAndTheirEdges) {
    const BandCase cases[] = {
        {135, -114, 0}, {135, -113, 1}, {135, -90, 0}, {135, -89.5, 0}, {135, -89, 0}, {135, -88, 2},
        {135, -59, 0},  {135, -58, 0},  {135, -57, 3}, {135, -10, 0},   {135, -9, 0},  {135, 0, 4},
        {135, 30, 0},   {135, 31, 0},   {135, 50, 5},  {135, 81, 0},    {135, 200, 0}, {80, -100, 0},
        {190, -100, 0}, {81, -100, 1},  {189, 50, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoglioSimpatico::bandAt(c.x, c.y), c.line) << c.x << ", " << c.y;
}

TEST_F(Puzzles2628, InkElevenRaisesStopAtFull) {
    startPuzzles({{260312, -1}});
    enterFrame(260300);
    auto& m = vh::shownPuzzle<vh::minigame::FoglioSimpatico>();
    std::vector<double> seen;
    for (int i = 0; i < 11; ++i) {
        m.showLine(2);
        seen.push_back(m.opacity(2));
    }
    EXPECT_EQ(seen, (std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1, 1}));
    EXPECT_EQ(m.lines[1]->alpha, 1.0);
    EXPECT_FALSE(m.showLine(2));
    m.savePosition();
    EXPECT_EQ(record(260300)["actualSolution"][1], 1.0);
    // The sheet over the flames of line 1 for long: line 1 stops at exactly 1.
    drag(640, 400, 975, 450);
    step(3000);
    EXPECT_EQ(m.opacity(1), 1.0);
    EXPECT_EQ(record(260300)["actualSolution"][0], 1.0);
}

TEST_F(Puzzles2628, InkEveryTickWritesTheRecordAlsoBeforeTheSheetIsLaid) {
    startPuzzles();
    enterFrame(260300);
    ASSERT_EQ(vh::shownPuzzle<vh::minigame::FoglioSimpatico>().foglioGrp->alpha, 0);
    const nlohmann::json unchanged = {{"actualSolution", {0, 0, 0, 0, 0}}, {"isSolved", 0}};
    step(FoglioSimpatico::kTickMs + 10);
    EXPECT_EQ(record(260300), unchanged);
    // Something else in the record is written over by the next tick.
    vh::vhdb().setFrameParams(260300, nlohmann::json{{"actualSolution", {0, 0, 0, 0, 0}}, {"isSolved", 7}});
    step(FoglioSimpatico::kTickMs + 20);
    EXPECT_EQ(record(260300), unchanged);
    // With the sheet laid and away from every band: unchanged, written again.
    vh::vhdb().setFrameParams(260300, nlohmann::json{{"isSolved", 7}});
    puzzletest::asTheFrame([&] { vh::shownPuzzle<vh::minigame::FoglioSimpatico>().sheetLaid(); });
    step(FoglioSimpatico::kTickMs + 20);
    EXPECT_EQ(record(260300), unchanged);
    enterFrame(10000);
    EXPECT_EQ(record(260300), unchanged);
}

TEST_F(Puzzles2628, InkTheFifthLineSolvesOnTheNextTickAndTheRecordHoldsItUnsolvedBetween) {
    startPuzzles({{260312, -1}}, {{260300, R"({"actualSolution":[0.5,0.5,0.5,0.5,0.4],"isSolved":0})"}});
    enterFrame(260300);
    auto& m = vh::shownPuzzle<vh::minigame::FoglioSimpatico>();
    // The sheet over band 5; two ticks by hand.
    m.foglioGrp->x = 135;
    m.foglioGrp->y = 50;
    m.positionCheck();
    EXPECT_EQ(m.isSolved, 0);
    EXPECT_EQ(record(260300), (nlohmann::json{{"actualSolution", {0.5, 0.5, 0.5, 0.5, 0.5}}, {"isSolved", 0}}));
    m.positionCheck();
    EXPECT_EQ(m.isSolved, 1);
    EXPECT_EQ(state(260305), 0);
    EXPECT_TRUE(achieved("foglioSimpatico"));
    EXPECT_EQ(record(260300), (nlohmann::json{{"actualSolution", {0.5, 0.5, 0.5, 0.5, 0.5}}, {"isSolved", 1}}));
}

// ---- 270000 the crypt lamps --------------------------------------------------------------

TEST_F(Puzzles2628, LampsTurnInStepsAndTheLowerRowNeverTurns) {
    startPuzzles({}, {{270000, R"({"actualSolution":[7,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"isSolved":0})"}});
    enterFrame(270000);
    auto& m = vh::shownPuzzle<vh::minigame::LucerneCripta>();
    EXPECT_EQ(m.lucerneGrpArr[0].grp->rotation, 315);
    tapNamed("lucerna1");
    EXPECT_EQ(m.actualSolution[0], 0);
    step(400);
    EXPECT_EQ(m.lucerneGrpArr[0].grp->rotation, 0);
    tapNamed("lucerna13");
    step(400);
    EXPECT_EQ(m.actualSolution[12], 0);
    EXPECT_EQ(m.lucerneGrpArr[12].grp->rotation, 0);
    for (int i = 0; i < 8; ++i) {
        tapNamed("lucerna2");
        step(400);
    }
    EXPECT_EQ(m.actualSolution[1], 0);
}

TEST_F(Puzzles2628, LampsTakeNoTouchDuringATurn) {
    startPuzzles();
    enterFrame(270000);
    tapNamed("lucerna3");
    tapNamed("lucerna4");   // within the 320 ms
    step(400);
    EXPECT_EQ(vh::shownPuzzle<vh::minigame::LucerneCripta>().actualSolution[2], 1);
    EXPECT_EQ(vh::shownPuzzle<vh::minigame::LucerneCripta>().actualSolution[3], 0);
}

// ---- 270100 the music box ---------------------------------------------------------------

TEST(Puzzles2628MusicBox, TheStripRestsOnWholeColumnsWithinItsLimits) {
    const std::pair<double, double> cases[] = {{-2825, -2880}, {-2831, -2830}, {-800, -840}, {-700, -780},
                                               {-1980, -1980}, {-3000, -2830}};
    for (auto [x, rest] : cases) EXPECT_EQ(Carillon::restX(x), rest) << x;
}

TEST_F(Puzzles2628, MusicBoxTheStartBoardHasNineteenPinsAndTheMissingOneHidden) {
    startPuzzles();
    enterFrame(270100);
    auto& m = vh::shownPuzzle<vh::minigame::Carillon>();
    EXPECT_EQ(m.pinCount(), 19);
    EXPECT_EQ(m.pin(7, 1), 1);
    EXPECT_EQ(m.pinArr[6][0]->alpha, 0);
    EXPECT_EQ(m.stripX(), -780);
    tap(kFitX, kFitY);   // the pin fitted
    EXPECT_EQ(m.pinArr[6][0]->alpha, 1);
    EXPECT_TRUE(m.listening);
}

TEST_F(Puzzles2628, MusicBoxAReleaseOnAnEmptySlotWithoutAPinSetsNone) {
    // A solved drum: the strip takes no drag, so a touch on an empty slot
    // begins and ends on the slot itself.
    startPuzzles({{270111, -1}}, {{270100, nlohmann::json{{"actualSolution", Carillon::goal()}, {"isSolved", 1}}.dump()}});
    enterFrame(270100);
    auto& m = vh::shownPuzzle<vh::minigame::Carillon>();
    ASSERT_FALSE(m.listening);
    auto p = Carillon::slotPoint(2, 3, m.stripX());
    tap(p.first, p.second);
    step(50);
    EXPECT_EQ(m.pin(2, 3), 0);
    EXPECT_EQ(m.pinCount(), 19);
    // And on a playable drum a touch that begins and ends on an empty slot
    // drags the strip and sets no pin.
    enterFrame(10000);
    vh::vhdb().setFrameParams(270100, nlohmann::json::object());
    enterFrame(270100);
    auto& again = vh::shownPuzzle<vh::minigame::Carillon>();
    p = Carillon::slotPoint(2, 3, again.stripX());
    tap(p.first, p.second);
    step(200);
    EXPECT_EQ(again.pin(2, 3), 0);
    EXPECT_EQ(again.pinCount(), 19);
}

TEST_F(Puzzles2628, MusicBoxAPinDroppedOnAPinOrOffTheStripGoesBack) {
    startPuzzles({{270111, -1}});
    enterFrame(270100);
    auto& m = vh::shownPuzzle<vh::minigame::Carillon>();
    auto a = Carillon::slotPoint(1, 7, -780), b = Carillon::slotPoint(1, 18, -780);
    drag(a.first, a.second, b.first, b.second);
    step(50);
    EXPECT_EQ(m.pin(1, 7), 1);
    EXPECT_EQ(m.pin(1, 18), 1);
    drag(a.first, a.second, 640, 760);
    step(50);
    EXPECT_EQ(m.pin(1, 7), 1);
    EXPECT_EQ(m.pinCount(), 19);
    EXPECT_FALSE(m.isDragging);
}

// While the drum runs no slot takes a touch: a pin dragged 100 ms after the
// lever stays where it is, on the board and in the record. Once the wrong
// tune is judged the same drag moves it.
TEST_F(Puzzles2628, MusicBoxNoPinMovesWhileTheDrumRuns) {
    startPuzzles({{270111, -1}});
    enterFrame(270100);
    auto& m = vh::shownPuzzle<vh::minigame::Carillon>();
    int free = 0;   // a free slot of row 1 in view
    for (int c = 1; c <= 17 && !free; ++c)
        if (m.pin(1, c) == 0) free = c;
    ASSERT_NE(free, 0);
    ASSERT_EQ(m.pin(1, 7), 1);
    auto a = Carillon::slotPoint(1, 7, -780), b = Carillon::slotPoint(1, free, -780);
    tapNamed("leva");
    step(100);
    drag(a.first, a.second, b.first, b.second);
    step(50);
    EXPECT_EQ(m.pin(1, 7), 1);
    EXPECT_EQ(m.pin(1, free), 0);
    EXPECT_FALSE(m.isDragging);
    step(8500);
    ASSERT_EQ(m.stripX(), -2820);
    EXPECT_EQ(record(270100)["actualSolution"][0][6], 1);
    EXPECT_EQ(record(270100)["actualSolution"][0][free - 1], 0);
    // Judged wrong: the slots answer again. The strip rests at -2820, so a
    // pin of the columns in view goes to the free slot beside it.
    int row = 0, col = 0;
    for (int r = 1; r <= Carillon::kRows && !row; ++r)
        for (int c = 36; c < 44 && !row; ++c)
            if (m.pin(r, c) == 1 && m.pin(r, c + 1) == 0) row = r, col = c;
    ASSERT_NE(row, 0);
    a = Carillon::slotPoint(row, col, m.stripX());
    b = Carillon::slotPoint(row, col + 1, m.stripX());
    drag(a.first, a.second, b.first, b.second);
    step(50);
    EXPECT_EQ(m.pin(row, col), 0);
    EXPECT_EQ(m.pin(row, col + 1), 1);
}

TEST_F(Puzzles2628, MusicBoxAWrongTuneLeavesTheStripAtItsEndAndPlayable) {
    startPuzzles({{270111, -1}});
    enterFrame(270100);
    tapNamed("leva");
    step(8500);
    auto& m = vh::shownPuzzle<vh::minigame::Carillon>();
    EXPECT_EQ(m.stripX(), -2820);
    EXPECT_TRUE(m.listening);
    EXPECT_EQ(m.isSolved, 0);
    EXPECT_EQ(record(270100)["isSolved"], 0);
}

TEST_F(Puzzles2628, MusicBoxAKillDuringThe1500msKeepsTheSolveAndNothingRunsAfter) {
    startPuzzles({{270111, -1}}, {{270100, nlohmann::json{{"actualSolution", Carillon::goal()}, {"isSolved", 0}}.dump()}});
    enterFrame(270100);
    tapNamed("leva");
    step(7300);
    ASSERT_EQ(vh::shownPuzzle<vh::minigame::Carillon>().isSolved, 1);
    step(500);
    ASSERT_EQ(engine::scenes().currentName(), "270100");
    // The app is killed: the game torn down without the frame's exit.
    runtime.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((docs + "/Corvellan.sqlite").c_str(), &db), SQLITE_OK);
    auto one = [db](const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return out;
    };
    EXPECT_EQ(one("SELECT id_stato FROM tab_oggetti WHERE id_oggetto=270011"), "0");
    EXPECT_EQ(one("SELECT id_stato FROM tab_oggetti WHERE id_oggetto=270012"), "-1");
    const auto rec = nlohmann::json::parse(one("SELECT params FROM tab_frame WHERE id_frame=270100"), nullptr, false);
    EXPECT_EQ(rec.value("isSolved", -1), 1);
    sqlite3_close(db);
}

TEST_F(Puzzles2628, MusicBoxLeavingBeforeThe1500msCancelsTheReturnToTheCrypt) {
    startPuzzles({{270111, -1}}, {{270100, nlohmann::json{{"actualSolution", Carillon::goal()}, {"isSolved", 0}}.dump()}});
    enterFrame(270100);
    tapNamed("leva");
    step(7300);
    ASSERT_EQ(vh::shownPuzzle<vh::minigame::Carillon>().isSolved, 1);
    engine::scenes().gotoScene("10000");
    step(3000);
    EXPECT_EQ(engine::scenes().currentName(), "10000");
}

TEST_F(Puzzles2628, MusicBoxALoopWithoutAChannelTouchesNoOtherChannel) {
    startPuzzles();
    auto other = vh::Minigame::takeLoop("trg_meccanismo_gira_loop_02", 0.3);
    ASSERT_TRUE(other);
    engine::audio().resume(other->channel);
    step(20);
    ASSERT_TRUE(engine::audio().isChannelPlaying(other->channel));
    LoopSound none;   // never had a channel, as when none was free
    EXPECT_FALSE(none.held());
    none.resume();
    none.pause();
    step(20);
    EXPECT_TRUE(engine::audio().isChannelPlaying(other->channel));
    none.stop();
    step(20);
    EXPECT_TRUE(engine::audio().isChannelPlaying(other->channel));
    engine::audio().stop(other->channel);
}

// ---- 270300 the rows and columns ---------------------------------------------------------

TEST(Puzzles2628RowsColumns, ATapTurnsItsRowAndColumn) {
    EXPECT_EQ(RigaColonna::rowAndColumn(1), (std::vector<int>{1, 2, 3, 4, 7}));
    EXPECT_EQ(RigaColonna::rowAndColumn(5), (std::vector<int>{2, 4, 5, 6, 8}));
    EXPECT_EQ(RigaColonna::rowAndColumn(9), (std::vector<int>{3, 6, 7, 8, 9}));
}

TEST_F(Puzzles2628, RowsColumnsStartRedTilesAndTheThreeTapSolve) {
    startPuzzles({{270311, -1}});
    enterFrame(270300);
    auto& m = vh::shownPuzzle<vh::minigame::RigaColonna>();
    std::vector<int> red;
    for (auto& t : m.tessere)
        if (t.rosso->alpha == 1) red.push_back(t.id);
    EXPECT_EQ(red, (std::vector<int>{2, 6, 7}));
    for (int tile : {2, 6, 7}) {
        tapNamed("tessera" + std::to_string(tile));
        EXPECT_FALSE(m.listening);   // no tile reacts while the row and column turn
        step(1300);
    }
    EXPECT_EQ(m.isSolved, 1);
    EXPECT_EQ(state(270312), 0);
    EXPECT_EQ(state(270211), 1);
    EXPECT_TRUE(achieved("rigaColonna"));
    EXPECT_FALSE(m.listening);
}

TEST_F(Puzzles2628, RowsColumnsTheSameTileTwiceKeepsEveryColourAndALeaveCancelsTheSettle) {
    startPuzzles({{270311, -1}});
    enterFrame(270300);
    auto& m = vh::shownPuzzle<vh::minigame::RigaColonna>();
    tapNamed("tessera1");
    step(1300);
    tapNamed("tessera1");
    step(1300);
    EXPECT_EQ(m.actualSolution, nlohmann::json({2, 3, 2, 2, 2, 1, 1, 0, 2}));
    tapNamed("tessera9");
    step(600);
    enterFrame(10000);
    EXPECT_EQ(record(270300)["actualSolution"], nlohmann::json({2, 3, 2, 2, 2, 1, 1, 0, 2}));
}

TEST_F(Puzzles2628, RowsColumnsWithoutTheCentreTileNothingTurns) {
    startPuzzles();
    enterFrame(270300);
    auto& m = vh::shownPuzzle<vh::minigame::RigaColonna>();
    EXPECT_EQ(m.tessere[4].grp->alpha, 0);
    tapNamed("tessera1");
    step(1300);
    EXPECT_EQ(m.actualSolution, RigaColonna::startConfiguration());
    tap(kFitX, kFitY);
    EXPECT_EQ(m.tessere[4].grp->alpha, 1);
    EXPECT_TRUE(m.listening);
}

// ---- 280100 the manhole ------------------------------------------------------------------

TEST(Puzzles2628Manhole, ReleasesSnapToMultiplesOfTen) {
    const std::pair<double, double> cases[] = {{65, 60}, {66, 70}, {356, 360}, {-4, 360}, {360, 0}, {4, 0}, {365.5, 10}};
    for (auto [a, t] : cases) EXPECT_EQ(Tombino::snapTarget(a), t) << a;
}

TEST_F(Puzzles2628, ManholeAReleaseAt356SnapsTo360ThenReadsZeroAndMakesTheSlotReady) {
    startPuzzles({}, {{280100, R"({"actualSolution":10,"isSolved":0})"}});
    enterFrame(280100);
    drag(850, 300, 910, 300);   // +6 degrees above the centre: 16
    step(300);
    EXPECT_EQ(vh::shownPuzzle<vh::minigame::Tombino>().actualSolution, 20);
    drag(850, 300, 610, 300);   // -24: -4, which comes back as 356
    EXPECT_EQ(record(280100)["actualSolution"], 360);
    step(300);
    EXPECT_EQ(vh::shownPuzzle<vh::minigame::Tombino>().actualSolution, 0);
    EXPECT_EQ(state(280110), 1);
    drag(850, 500, 750, 500);   // below the centre the other way: +10
    step(300);
    EXPECT_EQ(vh::shownPuzzle<vh::minigame::Tombino>().actualSolution, 10);
    EXPECT_EQ(state(280110), 0);
}

TEST_F(Puzzles2628, ManholeLeavingDuringTheSnapStillRunsTheCheck) {
    startPuzzles();
    enterFrame(280100);
    drag(800, 300, 200, 300);   // 60 -> 0
    engine::scenes().gotoScene("10000");   // within the 200 ms turn
    step(2000);
    ASSERT_EQ(engine::scenes().currentName(), "10000");
    EXPECT_EQ(state(280110), 1);
    EXPECT_EQ(record(280100)["actualSolution"], 0);
    enterFrame(280100);
    EXPECT_EQ(vh::shownPuzzle<vh::minigame::Tombino>().ruota_segni->rotation, 0);
}

TEST_F(Puzzles2628, ManholeTheBroochPlaysTheClosingSequenceAndGoesToTheRitual) {
    startPuzzles({{280110, 1}}, {{280100, R"({"actualSolution":0,"isSolved":0})"}});
    enterFrame(280100);
    useItem(kBrooch, kFitX, kFitY);
    EXPECT_EQ(state(280110), 2);
    EXPECT_EQ(vh::shownPuzzle<vh::minigame::Tombino>().isSolved, 1);
    EXPECT_EQ(state(280012), 0);
    EXPECT_TRUE(achieved("tombinoFine"));
    step(15000);
    EXPECT_EQ(engine::scenes().currentName(), "280100");
    step(1500);
    EXPECT_EQ(engine::scenes().currentName(), "280000");
}

TEST_F(Puzzles2628, ManholeLeavingDuringTheSequenceMakesNoLaterChange) {
    startPuzzles({{280110, 1}}, {{280100, R"({"actualSolution":0,"isSolved":0})"}});
    enterFrame(280100);
    useItem(kBrooch, kFitX, kFitY);
    step(2000);
    engine::scenes().gotoScene("10000");
    step(16000);
    EXPECT_EQ(engine::scenes().currentName(), "10000");
}

}  // namespace
}  // namespace puzzletest

namespace puzzletest {
namespace {

using Puzzles2628 = PuzzleTest;

// The crypt and the rows-and-columns frames draw their lightning and lamp
// pictures from the frame sheet the room scene base has loaded: while they
// are shown, only the module's own sheet is held beside it.
TEST_F(Puzzles2628, LampsAndTilesHoldTheirFrameSheetOnce) {
    startPuzzles();
    enterFrame(10000);
    const size_t plain = vh::liveAtlasCount();
    for (int64_t frame : {270000, 270300}) {
        enterFrame(frame);
        EXPECT_EQ(vh::liveAtlasCount(), plain + 1) << frame;
        enterFrame(10000);
        EXPECT_EQ(vh::liveAtlasCount(), plain) << frame;
    }
}

}  // namespace
}  // namespace puzzletest
