// The invisible ink of frame 260300: the bands, the raises and the record of every tick.
#include "minigame/260300_foglio_simpatico/FoglioSimpatico.h"
#include "rooms/PuzzleHost.h"
#include "tests/minigame/PuzzleFixture.h"

namespace puzzletest {
namespace {

using namespace vh::minigame;
using InkTest = PuzzleTest;

struct BandCase {
    double x, y;
    int line;
};

TEST(InkBands, TheBandsAndTheirEdges) {
    const BandCase cases[] = {
        {135, -114, 0}, {135, -113, 1}, {135, -90, 0}, {135, -89.5, 0}, {135, -89, 0}, {135, -88, 2},
        {135, -59, 0},  {135, -58, 0},  {135, -57, 3}, {135, -10, 0},   {135, -9, 0},  {135, 0, 4},
        {135, 30, 0},   {135, 31, 0},   {135, 50, 5},  {135, 81, 0},    {135, 200, 0}, {80, -100, 0},
        {190, -100, 0}, {81, -100, 1},  {189, 50, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoglioSimpatico::bandAt(c.x, c.y), c.line) << c.x << ", " << c.y;
}

TEST_F(InkTest, ElevenRaisesStopAtFull) {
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

TEST_F(InkTest, EveryTickWritesTheRecordAlsoBeforeTheSheetIsLaid) {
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

TEST_F(InkTest, TheFifthLineSolvesOnTheNextTickAndTheRecordHoldsItUnsolvedBetween) {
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

}  // namespace
}  // namespace puzzletest
