// The square packing of frame 110200: drops, the lattice, the count, the
// missing squares and the solve.
#include <algorithm>

#include "minigame/110200_minimo_quadrato/MinimoQuadrato.h"
#include "rooms/PuzzleHost.h"
#include "tests/minigame/PuzzleFixture.h"

namespace puzzletest {
namespace {

using vh::minigame::MinimoQuadrato;
// The puzzle of the frame shown, made by its host.
vh::minigame::MinimoQuadrato& minimoQuadrato() { return vh::shownPuzzle<vh::minigame::MinimoQuadrato>(); }
using Corner = MinimoQuadrato::Corner;

struct Drop {
    Corner released, dropped, onLattice;
};

TEST(MinimoQuadratoBoard, ADroppedCornerSnapsInsideTheDropRectangleAndIsHeldOutsideIt) {
    const Drop cases[] = {
        {{500.5, 120.2}, {487, 88}, {487, 88}},      // cell (3, 1)
        {{487, 88}, {453, 54}, {453, 54}},           // on a line: back to the line before
        {{1040, 300}, {1040, 300}, {1065, 326}},     // outside: kept, then off the right edge
        {{1200, 700}, {1140, 650}, {1167, 666}},     // held inside the margins
        {{-100, 300}, {40, 300}, {45, 326}},
        {{1031, 300}, {1031, 300}, {1031, 326}},     // the bound itself is outside
        {{386, 55}, {385, 54}, {385, 54}},           // one cell left of and above the board
    };
    for (const auto& c : cases) {
        const Corner d = MinimoQuadrato::dropped(c.released);
        EXPECT_EQ(d, c.dropped) << c.released.x << "," << c.released.y;
        EXPECT_EQ(MinimoQuadrato::onLattice(d), c.onLattice) << c.released.x << "," << c.released.y;
    }
}

std::vector<Corner> layout(const std::vector<std::pair<int, int>>& cells) {
    std::vector<Corner> out;
    for (auto [c, r] : cells) out.push_back({385.0 + 34 * c, 54.0 + 34 * r});
    return out;
}

TEST(MinimoQuadratoBoard, ALayoutCoveringEveryCellOnceSolvesAndOverlapsDoNot) {
    // Squares in order: sides 2, 3, 4, 4, 4, 5, 5, 6, 9.
    const std::vector<std::pair<int, int>> solved{{16, 1}, {13, 1}, {16, 3}, {16, 7}, {16, 11}, {1, 10}, {11, 10}, {10, 4}, {1, 1}};
    auto all = [](const std::vector<int>& c, int v) { return std::all_of(c.begin(), c.end(), [v](int x) { return x == v; }); };
    EXPECT_TRUE(all(MinimoQuadrato::counts(layout(solved)), 1));
    // The two 5-squares swapped, and two 4-squares swapped: still every cell once.
    auto swapped = solved;
    std::swap(swapped[5], swapped[6]);
    std::swap(swapped[2], swapped[4]);
    EXPECT_TRUE(all(MinimoQuadrato::counts(layout(swapped)), 1));
    // Two loose squares overlapping.
    auto overlap = solved;
    overlap[0] = {13, 1};
    auto c = MinimoQuadrato::counts(layout(overlap));
    EXPECT_EQ(c[(1 - 1) * 19 + 13 - 1], 2);
    EXPECT_FALSE(all(c, 1));
    // A loose square over a painted one (the 2-square at (18, 1)).
    auto painted = solved;
    painted[0] = {18, 1};
    c = MinimoQuadrato::counts(layout(painted));
    EXPECT_EQ(c[(1 - 1) * 19 + 18 - 1], 2);
}

class MinimoQuadratoTest : public PuzzleTest {
protected:
    Corner corner(int n) { return minimoQuadrato().corner(n); }
};

TEST_F(MinimoQuadratoTest, APressAndReleaseMovesASquareOneCellLeftAndUpAndBringsEverySquareOntoTheLattice) {
    startPuzzles({{110212, -1}});
    enterFrame(110200);
    EXPECT_TRUE(record(110200).is_null());   // looking writes nothing
    const auto [x, y] = centreOf("quadrato3").value();
    tap(x, y);
    EXPECT_EQ(corner(3), (Corner{555 - 34, 224 - 34}));
    EXPECT_EQ(corner(8), (Corner{351, 360}));
    EXPECT_EQ(record(110200)["actualPosition"][7], nlohmann::json({-289, -40}));
}

TEST_F(MinimoQuadratoTest, TheFirstMovePutsTheSquaresLowerRightCornerUnderTheFinger) {
    startPuzzles({{110212, -1}});
    enterFrame(110200);
    touch("began", 580, 250);   // square 3, near its top-left corner
    touch("moved", 600, 260);
    EXPECT_EQ(corner(3), (Corner{600 - 136, 260 - 136}));
    touch("moved", 700, 300);
    EXPECT_EQ(corner(3), (Corner{700 - 136, 300 - 136}));
    touch("ended", 700, 300);
    EXPECT_EQ(corner(3), (Corner{555, 156}));   // (564, 164) snapped
}

TEST_F(MinimoQuadratoTest, ACancelledDragEndsAsALiftedOne) {
    startPuzzles({{110212, -1}});
    enterFrame(110200);
    drag(623, 292, 700, 320, 5, "cancelled");
    EXPECT_EQ(corner(3), (Corner{555, 156}));
    EXPECT_FALSE(record(110200).is_null());
    // Nothing is held: the next touch takes another square.
    const auto [x, y] = centreOf("quadrato4").value();
    tap(x, y);
    EXPECT_EQ(corner(4), (Corner{419 - 34, 224 - 34}));
}

struct Shown {
    int state;
    double alpha6, alpha7;
};

class MinimoQuadratoShown : public MinimoQuadratoTest, public ::testing::WithParamInterface<Shown> {};

TEST_P(MinimoQuadratoShown, TheMissingSquaresShowByTheirObjectAndHiddenOnesStillCount) {
    const Shown s = GetParam();
    startPuzzles({{110212, s.state}});
    enterFrame(110200);
    EXPECT_EQ(minimoQuadrato().mattonelle[5]->alpha, s.alpha6);
    EXPECT_EQ(minimoQuadrato().mattonelle[6]->alpha, s.alpha7);
    // A release counts every square where it lies, shown or not: squares 6
    // and 7 start left of the board and cover no cell.
    const auto [x, y] = centreOf("quadrato9").value();
    tap(x, y);
    const auto counts = record(110200)["actualSolution"];
    ASSERT_EQ(counts.size(), 266u);
    int covered = 0;
    for (const auto& c : counts) covered += c.get<int>();
    // Squares 1 to 5 whole (4 + 9 + 3 x 16), square 8 in 4 of its columns
    // (24), square 9 whole (81), the painted ones (38).
    EXPECT_EQ(covered, 4 + 9 + 16 * 3 + 24 + 81 + 38);
}

INSTANTIATE_TEST_SUITE_P(States, MinimoQuadratoShown,
                         ::testing::Values(Shown{0, 0, 0}, Shown{1, 1, 0}, Shown{-1, 1, 1}, Shown{3, 0, 0}),
                         [](const ::testing::TestParamInfo<Shown>& i) { return "state" + std::to_string(i.param.state + 1); });

TEST_F(MinimoQuadratoTest, FittingTheSquaresWhileOpenShowsThemWhereTheyWereAndTheyTakeDragsAtOnce) {
    startPuzzles();
    enterFrame(110200);
    tap(kSquares);
    EXPECT_EQ(state(110212), 1);
    EXPECT_EQ(minimoQuadrato().mattonelle[5]->alpha, 1);
    EXPECT_EQ(minimoQuadrato().mattonelle[6]->alpha, 0);
    drag(266, 240, 600, 400);   // square 6, its corner dropped at (430, 230)
    EXPECT_EQ(corner(6), (Corner{419, 224}));
    tap(kSquares);
    EXPECT_EQ(state(110212), -1);
    EXPECT_EQ(minimoQuadrato().mattonelle[6]->alpha, 1);
}

TEST_F(MinimoQuadratoTest, ASolvedFrameShowsTheOpenCompartmentAndTakesNoDrags) {
    const std::string solved =
        R"({"actualPosition":[[289,-312],[187,-312],[289,-244],[289,-108],[289,28],[-221,-6],[119,-6],[85,-210],[-221,-312]],"actualSolution":[],"isSolved":1})";
    startPuzzles({{110212, -1}}, {{110200, solved}});
    enterFrame(110200);
    EXPECT_EQ(minimoQuadrato().sportelloAperto->alpha, 1);
    EXPECT_EQ(minimoQuadrato().sportello->alpha, 0);
    EXPECT_FALSE(minimoQuadrato().listening);
    const Corner before = corner(9);
    const auto [x, y] = centreOf("quadrato9").value();
    tap(x, y);
    EXPECT_EQ(corner(9), before);
    EXPECT_EQ(record(110200).dump(), nlohmann::json::parse(solved).dump());
}

TEST_F(MinimoQuadratoTest, TheFramePassesTheLifetimeCheck) {
    startPuzzles({{110212, -1}, {120013, 1}});
    vhtest::LifetimeCheck check(*loop);
    EXPECT_EQ(check.visit("110200", 1000), "") << busySounds();
}

}  // namespace
}  // namespace puzzletest
