// Frame 250200, the star board: drags, drops, the solve and the fingers.
#include "tests/minigame/PuzzleFixture.h"
#include "rooms/PuzzleHost.h"
#include "minigame/250200_stelle/Stelle.h"

namespace puzzletest {
namespace {

using vh::minigame::Stelle;
// The puzzle of the frame shown, made by its host.
vh::minigame::Stelle& stelle() { return vh::shownPuzzle<vh::minigame::Stelle>(); }

// Holes are numbered from 1 but stored from 0, and their places are offsets from the screen centre
// (640, 400). These two give the stage point a touch needs; the number must be at least 1.
double hx(int hole) { return 640 + Stelle::holes()[hole - 1].x; }
double hy(int hole) { return 400 + Stelle::holes()[hole - 1].y; }

// The members are public because the case lambdas and the free function secondFinger call them
// from outside the class.
class StarBoard : public PuzzleTest {
public:
    void enter() {
        enterFrame("250200");
        ASSERT_EQ(sceneName(), "250200");
    }
    void move(int from, int to, const char* end = "ended") { drag(hx(from), hy(from), hx(to), hy(to), 8, end); }
    // A copy of the types in hole order, 0 for an empty hole. It stays comparable after later
    // moves and after the frame has been left and built again.
    std::vector<int> board() {
        std::vector<int> b;
        for (int n = 1; n <= Stelle::kHoles; ++n) b.push_back(stelle().type(n));
        return b;
    }
    // The rule every drag must restore: a star is visible in a hole exactly when the hole's type
    // is not 0. A star hidden for the drag and never shown again breaks it.
    void expectEveryStarShown() {
        for (int n = 1; n <= Stelle::kHoles; ++n) EXPECT_EQ(stelle().starShown(n), stelle().type(n) != 0) << "hole " << n;
    }
};

TEST(StarBoardDrop, TheDropBoxIsStrictAndHolesAreTriedInOrder) {
    // The points are offsets from the screen centre, as stored, and h[3] is hole 4. The box
    // reaches 22.5 across and 21.5 up and down, edges excluded, so 22.4 and 21.4 still hit. The
    // parking place must give 0, or the parked star would count as lying in a hole.
    const auto& h = Stelle::holes();
    struct Case {
        double x, y;
        int hole;
    } cases[] = {
        {h[0].x, h[0].y, 1},
        {h[0].x + 22.4, h[0].y + 21.4, 1},
        {h[0].x + 22.5, h[0].y, 0},     // exactly on the edge: missed
        {h[0].x, h[0].y - 21.5, 0},
        {h[3].x, h[3].y, 4},
        {0, 300, 0},                    // between holes
        {Stelle::kParkX, Stelle::kParkY, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Stelle::holeAt(c.x, c.y), c.hole) << c.x << "," << c.y;
}

TEST_F(StarBoard, AStarDraggedIntoAnEmptyHoleMovesAndIsSaved) {
    startPuzzles();
    enter();
    EXPECT_EQ(stelle().actualSolution, Stelle::startConfiguration());
    move(9, 2);
    EXPECT_EQ(stelle().type(2), 1);
    EXPECT_EQ(stelle().type(9), 0);
    auto r = record(250200);
    ASSERT_TRUE(r.is_object());
    // The saved list counts from 0, so entry 1 is hole 2 and entry 8 is hole 9.
    EXPECT_EQ(r["actualSolution"][1], 1);
    EXPECT_EQ(r["actualSolution"][8], 0);
    EXPECT_EQ(r["isSolved"], 0);
    expectEveryStarShown();
}

TEST_F(StarBoard, EveryDropThatFindsNoEmptyHolePutsTheStarBackAndSavesNothing) {
    startPuzzles();
    enter();
    // The cases run one after another on the same board, so each must leave it as found for the
    // next to mean anything.
    const auto start = board();
    struct Case {
        const char* what;
        std::function<void(StarBoard&)> act;
    } cases[] = {
        {"a tap without a move", [](StarBoard& t) { t.tap(hx(1), hy(1)); }},
        {"onto another star", [](StarBoard& t) { t.move(1, 3); }},
        {"onto its own hole", [](StarBoard& t) { t.drag(hx(1), hy(1), hx(1) + 3, hy(1) + 3); }},
        {"between holes", [](StarBoard& t) { t.drag(hx(1), hy(1), 640, 700); }},
        {"a touch on an empty hole", [](StarBoard& t) { t.drag(hx(2), hy(2), hx(4), hy(4)); }},
    };
    for (const auto& c : cases) {
        c.act(*this);
        EXPECT_EQ(board(), start) << c.what;
        expectEveryStarShown();
        EXPECT_EQ(rawRecord(250200), "NULL") << c.what;
        EXPECT_EQ(named("stellaTrascinata")->x, Stelle::kParkX) << c.what;
    }
}

TEST_F(StarBoard, ACancelledDragDropsAsAReleaseWould) {
    startPuzzles();
    enter();
    move(9, 2, "cancelled");
    EXPECT_EQ(stelle().type(2), 1);
    EXPECT_EQ(stelle().type(9), 0);
    expectEveryStarShown();
}

// Declared here for the two tests below; the body follows in the second unnamed namespace, which
// is the same one within a source file.
void secondFinger(StarBoard& t, bool multitouch);

TEST_F(StarBoard, ASecondFingerNeverLeavesAStarHiddenWithMultitouchOff) { secondFinger(*this, false); }
TEST_F(StarBoard, ASecondFingerNeverLeavesAStarHiddenWithMultitouchOn) { secondFinger(*this, true); }

TEST_F(StarBoard, TheBigDipperSolvesOnceAndABigStarInHoleFourDoesNot) {
    startPuzzles();
    enter();
    move(9, 2);
    move(12, 5);
    move(15, 7);
    move(17, 4);   // a big star in hole 4
    // Holes 2, 5, 7 and 4 are all filled by now, so the solve looks at the kind of star and not
    // just at whether a hole is taken.
    EXPECT_EQ(stelle().isSolved, 0);
    // Hole 4 has to be emptied first, since a star dropped on a taken hole goes back to where it
    // came from.
    move(4, 8);
    move(11, 4);   // the little one
    EXPECT_EQ(stelle().isSolved, 1);
    EXPECT_TRUE(achieved("orsoStelle"));
    EXPECT_EQ(state(250012), 1);
    EXPECT_EQ(state(250024), 0);
    EXPECT_EQ(state(250211), 0);
    EXPECT_EQ(state(250212), 0);
    EXPECT_EQ(record(250200)["isSolved"], 1);
    // No touch counts any more; a revisit shows the same board.
    const auto solved = board();
    move(1, 10);
    EXPECT_EQ(board(), solved);
    // Leaving and coming back builds the view of the board again, so the solved state has to
    // survive the visit.
    enterFrame("10500");
    enterFrame("250200");
    EXPECT_EQ(board(), solved);
    EXPECT_FALSE(stelle().listening);
}

}  // namespace
}  // namespace puzzletest

namespace puzzletest {
namespace {

void secondFinger(StarBoard& t, bool multitouch) {
    t.startPuzzles();
    engine::input().setMultitouch(multitouch);
    t.enter();
    t.touch("began", hx(9), hy(9), 1);
    t.touch("moved", hx(9) + 20, hy(9), 1);
    // A second finger on another star, moved and lifted over an empty hole.
    t.touch("began", hx(12), hy(12), 2);
    t.touch("moved", hx(5), hy(5), 2);
    t.touch("ended", hx(5), hy(5), 2);
    // Holds in both modes: star 12 neither moves nor stays hidden, and hole 5 stays empty although
    // the second finger was lifted over it.
    EXPECT_EQ(stelle().type(12), 1);
    EXPECT_TRUE(stelle().starShown(12));
    EXPECT_EQ(stelle().type(5), 0);
    // The first finger still carries its star into hole 2.
    t.touch("moved", hx(2), hy(2), 1);
    t.touch("ended", hx(2), hy(2), 1);
    EXPECT_EQ(stelle().type(2), 1);
    EXPECT_EQ(stelle().type(9), 0);
    t.expectEveryStarShown();
    // The input object is reached globally, so the setting is put back for the tests that follow.
    engine::input().setMultitouch(false);
}

}  // namespace
}  // namespace puzzletest
