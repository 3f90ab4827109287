#pragma once
// The bodies of the contract tests that every puzzle folder runs over its own
// table of frames. Each body is a function template over the folder's
// parameterized fixture `T` and its table row `Case`; a folder's TEST_P calls
// it with itself and its parameter, so the test keeps its folder's name and
// the logic lives here once.
//
// What a body asks of the fixture (public, by these names):
//   startPuzzles(states[, records]), enterFrame(frame), sceneName(), step(ms),
//   record(frame), state(object), recordFor(record), effectsNow(), loop;
// the ones where the folders differ:
//   enterFirstTime(frame)  how a first visit reaches the frame,
//   shownBoard()           the board the puzzle shows now,
//   kElsewhere             a frame to leave to,
//   tapUnrelatedRule(), unrelatedRuleObject()
//                          a rule of the frame that is not the puzzle's, and
//                          the object it sets to 1.
// And of the row: frame, module, playable, start, move, recordAfterMove,
// boardAfterMove, nearRecord, solvedRecord, effects.
//
// A body's fatal assertions end the body, and the body is the whole test.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/core/GameGeneration.h"
#include "runtime/core/VHDB.h"
#include "support/LifetimeCheck.h"

namespace vhtest::contract {

// The puzzle frames the contract tables have rows for. Every table passes
// through `covering` on its way to INSTANTIATE_TEST_SUITE_P, so that one test
// can compare them with the game's own list of puzzles.
inline std::set<int64_t>& coveredFrames() {
    static std::set<int64_t> frames;
    return frames;
}
template <class Case>
std::vector<Case> covering(const std::vector<Case>& table) {
    for (const auto& c : table) coveredFrames().insert(c.frame);
    return table;
}

// The record r of the row's frame, as startPuzzles takes it; none for "".
template <class Case>
std::vector<std::pair<int64_t, std::string>> recordOf(const Case& c, const std::string& r) {
    if (r.empty()) return {};
    return {{c.frame, r}};
}

// What the row's effect objects hold now, as `read(object)` gives their
// states (-99 for an object with no state).
template <class Case, class Read>
std::vector<std::pair<int64_t, int>> effectStates(const Case& c, Read read) {
    std::vector<std::pair<int64_t, int>> s;
    for (auto [o, v] : c.effects) s.emplace_back(o, read(o).value_or(-99));
    return s;
}

// The start on a first visit, and the record the first move writes.
template <class T, class Case>
void firstVisitShowsTheStartAndTheFirstMoveSavesItsRecord(T& t, const Case& c) {
    t.startPuzzles(c.playable);
    t.enterFirstTime(c.frame);
    ASSERT_EQ(t.sceneName(), std::to_string(c.frame));
    EXPECT_EQ(t.shownBoard(), c.start);
    EXPECT_EQ(c.module().isSolved, 0);
    c.move(t);
    EXPECT_EQ(t.record(c.frame), c.recordAfterMove);
}

// The game started playable, the frame entered, one move made from the
// start, and the frame left for another.
template <class T, class Case>
void oneMoveAndAway(T& t, const Case& c) {
    t.startPuzzles(c.playable);
    t.enterFrame(c.frame);
    c.move(t);
    t.enterFrame(T::kElsewhere);
}

// A move, the frame left and entered again: the board of that move.
template <class T, class Case>
void leavingAndReenteringShowsTheBoardOfTheLastMove(T& t, const Case& c) {
    oneMoveAndAway(t, c);
    t.enterFrame(c.frame);
    EXPECT_EQ(t.shownBoard(), c.boardAfterMove);
}

// A move, then a new game in the same run: the start board again, and the
// first move writes its record again (a puzzle that writes none before the
// solve, a null recordAfterMove, has nothing to compare).
template <class T, class Case>
void aNewGameInTheSameRunStartsFromTheStartBoard(T& t, const Case& c) {
    oneMoveAndAway(t, c);
    // A new game: the progress records are empty again.
    vh::startNewGameGeneration();
    vh::vhdb().setFrameParams(c.frame, nlohmann::json::object());
    t.enterFrame(c.frame);
    EXPECT_EQ(t.shownBoard(), c.start);
    c.move(t);
    if (!c.recordAfterMove.is_null()) {
        EXPECT_EQ(t.record(c.frame), c.recordAfterMove);
    }
}

// The states of a game that solved the puzzle and went on: the effects
// objects hold other values by now.
template <class Case>
auto statesOfAGameThatWentOn(const Case& c) {
    auto states = c.playable;
    for (auto [o, v] : c.effects) states.emplace_back(o, v == 1 ? 7 : v + 7);
    return states;
}

// The game started on `states` with the solved record: the frame shows the
// end, a move changes nothing, and neither the effects nor the record are
// written again.
template <class T, class Case>
void aSolvedPuzzleReenteredShowsItsEndAndWritesNothing(T& t, const Case& c, const typename T::States& states) {
    t.startPuzzles(states, t.recordFor(c.solvedRecord));
    const typename T::States before = t.effectsNow();
    t.enterFrame(c.frame);
    EXPECT_EQ(c.module().isSolved, 1);
    c.move(t);
    t.step(3000);
    EXPECT_EQ(t.effectsNow(), before);
    EXPECT_EQ(t.record(c.frame), nlohmann::json::parse(c.solvedRecord));
    EXPECT_FALSE(c.module().solvedThisVisit());
}
template <class T, class Case>
void aSolvedPuzzleReenteredShowsItsEndAndWritesNothing(T& t, const Case& c) {
    aSolvedPuzzleReenteredShowsItsEndAndWritesNothing(t, c, statesOfAGameThatWentOn(c));
}

// A rule of the frame that has nothing to do with the puzzle runs, and the
// board and the record stay; the puzzle then plays as before.
template <class T, class Case>
void anUnrelatedRuleOfTheFrameChangesNothingInThePuzzle(T& t, const Case& c) {
    t.startPuzzles(c.playable);
    t.enterFrame(c.frame);
    const auto shown = t.shownBoard();
    const auto saved = t.record(c.frame);
    t.tapUnrelatedRule();
    EXPECT_EQ(t.state(t.unrelatedRuleObject()), 1);   // the rule ran
    EXPECT_EQ(t.shownBoard(), shown);
    EXPECT_EQ(t.record(c.frame), saved);
    c.move(t);
    EXPECT_EQ(t.record(c.frame), c.recordAfterMove);
}

// Played, one move from the solve: a visit of a second and one left at once
// leave nothing alive.
template <class T, class Case>
void theFramePassesTheLifetimeCheck(T& t, const Case& c) {
    t.startPuzzles(c.playable, t.recordFor(c.nearRecord));
    LifetimeCheck check(*t.loop);
    EXPECT_EQ(check.visit(std::to_string(c.frame), 1000), "") << t.busySounds();
    EXPECT_EQ(check.visit(std::to_string(c.frame), 0), "") << t.busySounds();
}

}  // namespace vhtest::contract
