// The cyclic board under the turning and switching puzzles: moves wrap,
// saved lists are taken only when they make a board, and no board shares
// its start with another.
#include <gtest/gtest.h>

#include "minigame/board/CyclicBoard.h"

namespace {

using vh::minigame::CyclicBoard;

// Checks a board whose pieces stand at positions from 0 up to one below the number of steps, built
// from a step count, a start list and a goal list. A turn moves one piece on by one position,
// while read and write convert between positions and the saved unit, such as 60 degrees for a
// step.
TEST(CyclicBoard, ATurnWrapsTheLastPositionToTheFirst) {
    struct Row {
        int steps, start, turns, expected;
    };
    // The last row goes round more than once: 13 turns on 6 steps are two full rounds and one
    // step, so 0 ends at 1.
    for (const Row& r : {Row{6, 5, 1, 0}, Row{4, 3, 1, 0}, Row{8, 7, 1, 0}, Row{8, 1, 7, 0}, Row{2, 1, 2, 1},
                         Row{2, 0, 1, 1}, Row{6, 0, 13, 1}}) {
        CyclicBoard b(r.steps, {r.start}, {0});
        for (int t = 0; t < r.turns; ++t) ASSERT_TRUE(b.turn(0));
        EXPECT_EQ(b.value(0), r.expected) << r.steps << " " << r.start << " " << r.turns;
    }
}

TEST(CyclicBoard, AnIndexOutOfRangeChangesNothing) {
    CyclicBoard b(4, {1, 2}, {0, 0});
    EXPECT_FALSE(b.turn(2));
    EXPECT_EQ(b.values(), (std::vector<int>{1, 2}));
}

TEST(CyclicBoard, SolvedOnlyWhenEveryPieceStandsRight) {
    // Only the last piece is off: one turn takes it from 7 past the end of 8 steps to its goal 0.
    CyclicBoard b(8, {6, 5, 7, 7}, {6, 5, 7, 0});
    EXPECT_FALSE(b.solved());
    b.turn(3);
    EXPECT_TRUE(b.solved());
    // With no pieces none stands wrong, yet an empty board must not count as solved.
    CyclicBoard empty(4, {}, {});
    EXPECT_FALSE(empty.solved());
}

TEST(CyclicBoard, ASavedListIsTakenOnlyWhenItMakesABoard) {
    const CyclicBoard wheels(6, std::vector<int>(7, 0), std::vector<int>(7, 0));
    struct Row {
        const char* json;
        bool taken;
    };
    // With 7 wheels and a unit of 60, a list needs 7 whole numbers that are multiples of 60 from 0
    // to 300. So 360 is refused and not taken as 0, and 61, 60.5 and a quoted 60 fail too.
    for (const Row& r : {Row{"[0,60,120,180,240,300,0]", true}, Row{"[0,60,120,180,240,300]", false},
                         Row{"[0,60,120,180,240,360,0]", false}, Row{"[0,61,120,180,240,300,0]", false},
                         Row{"[0,-60,120,180,240,300,0]", false}, Row{"[0,\"60\",120,180,240,300,0]", false},
                         Row{"[0,60.5,120,180,240,300,0]", false}, Row{"{}", false}, Row{"null", false}}) {
        auto v = wheels.read(nlohmann::json::parse(r.json), 60);
        EXPECT_EQ(v.has_value(), r.taken) << r.json;
    }
    EXPECT_EQ(*wheels.read(nlohmann::json::parse("[0,60,120,180,240,300,0]"), 60),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
}

TEST(CyclicBoard, WriteGivesThePositionsInTheSavedUnit) {
    CyclicBoard b(4, {1, 2, 3}, {0, 0, 0});
    EXPECT_EQ(b.write(90), nlohmann::json::parse("[90,180,270]"));
    EXPECT_EQ(b.write(), nlohmann::json::parse("[1,2,3]"));
}

TEST(CyclicBoard, PlayingOneBoardLeavesTheStartOfTheNextAsItWas) {
    const std::vector<int> start = {1, 2, 3};
    CyclicBoard first(4, start, {0, 0, 0});
    first.turn(0);
    first.turn(1);
    CyclicBoard second(4, start, {0, 0, 0});
    EXPECT_EQ(second.values(), start);
}

}  // namespace
