// The stove knobs of frame 70200.
#include "minigame/70200_fornelli/Fornelli.h"
#include "rooms/PuzzleHost.h"
#include "tests/minigame/PuzzleFixture.h"

namespace {

// The puzzle of the frame shown, made by its host.
vh::minigame::Fornelli& fornelli() { return vh::shownPuzzle<vh::minigame::Fornelli>(); }

// The centre of knob n's touch area.
constexpr double kKnob[8][2] = {{0, 0}, {391, 271}, {366, 367}, {631, 212}, {671, 268}, {703, 316}, {825, 210}, {938, 278}};

// Needs the frame entered first, since both helpers act on the puzzle the host currently shows.
class FornelliTest : public puzzletest::PuzzleTest {
protected:
    // Knobs count from 1 and row 0 of kKnob is only filler, while the board counts from 0: knob 3
    // is touched at kKnob[3] and read at board()[2].
    void touchKnob(int n) { tap(kKnob[n][0], kKnob[n][1]); }
    std::vector<int> board() { return fornelli().actualSolution.get<std::vector<int>>(); }
};

TEST_F(FornelliTest, WithoutKnobTwoNoKnobReactsAndTheHotspotBelowTakesTheTouch) {
    startPuzzles();
    enterFrame(70200);
    ASSERT_EQ(sceneName(), "70200");
    touchKnob(1);
    EXPECT_EQ(board(), (std::vector<int>{1, 1, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(record(70200).is_null());
    // Knob 2 is not drawn.
    EXPECT_EQ(fornelli().statoImg[1][0]->alpha, 0);
    // The first index is the knob less one and the second its position less one, so both pictures
    // of knob 2 have to be hidden, while knob 1 shows its picture for value 1.
    EXPECT_EQ(fornelli().statoImg[1][1]->alpha, 0);
    EXPECT_EQ(fornelli().statoImg[0][0]->alpha, 1);
}

TEST_F(FornelliTest, FittingKnobTwoShowsItUpAndEveryKnobReactsAtOnce) {
    startPuzzles();
    enterFrame(70200);
    tap(puzzletest::kFitX, puzzletest::kFitY);   // the rule sets 070204=1
    EXPECT_EQ(state(70204), 1);
    EXPECT_EQ(fornelli().statoImg[1][0]->alpha, 1);
    // The frame is not entered again after the fitting, so this touch proves that the running
    // puzzle took up the new state.
    touchKnob(1);
    EXPECT_EQ(board(), (std::vector<int>{2, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(record(70200), (nlohmann::json{{"actualSolution", {2, 1, 1, 1, 1, 1, 1}}, {"isSolved", 0}}));
}

// Inputs and the board after them.
struct KnobCase {
    const char* name;
    std::vector<std::pair<const char*, int>> events;   // phase, knob
    std::vector<int> board;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of
    // its raw bytes.
    friend void PrintTo(const KnobCase& c, std::ostream* os) { *os << c.name; }
};

class FornelliTouches : public FornelliTest, public ::testing::WithParamInterface<KnobCase> {};

// In twiceFlipsBack knob 5 goes from 1 to 2 on the first began and back to 1 on the second; the
// ended phases between change nothing.
TEST_P(FornelliTouches, ATouchCountsWhenTheFingerGoesDown) {
    startPuzzles({{70204, 1}});
    enterFrame(70200);
    for (auto [phase, n] : GetParam().events) touch(phase, kKnob[n][0], kKnob[n][1]);
    EXPECT_EQ(board(), GetParam().board);
}

// The lambda's names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FornelliTouches,
    ::testing::Values(KnobCase{"beganAlone", {{"began", 3}}, {1, 1, 2, 1, 1, 1, 1}},
                      KnobCase{"endedDoesNothing", {{"began", 3}, {"ended", 3}, {"ended", 3}}, {1, 1, 2, 1, 1, 1, 1}},
                      KnobCase{"cancelledDoesNothing", {{"began", 4}, {"cancelled", 4}}, {1, 1, 1, 2, 1, 1, 1}},
                      KnobCase{"twiceFlipsBack", {{"began", 5}, {"ended", 5}, {"began", 5}, {"ended", 5}}, {1, 1, 1, 1, 1, 1, 1}}),
    [](const ::testing::TestParamInfo<KnobCase>& i) { return std::string(i.param.name); });

TEST_F(FornelliTest, KnobsTwoThreeFourAndSixSolveTheStartBoard) {
    startPuzzles({{70204, 1}});
    enterFrame(70200);
    for (int n : {6, 2, 4}) touchKnob(n);
    // Three knobs give {1, 2, 1, 2, 1, 2, 1}, still unsolved; knob 3 comes last so that the solve
    // can be pinned to its touch.
    EXPECT_EQ(state(70201), 0);
    touchKnob(3);
    EXPECT_EQ(record(70200), (nlohmann::json{{"actualSolution", {1, 2, 2, 2, 1, 2, 1}}, {"isSolved", 1}}));
    EXPECT_EQ(state(70201), 1);
    EXPECT_EQ(state(70002), 1);
    EXPECT_TRUE(achieved("fornelli"));
    EXPECT_FALSE(fornelli().listening);
    // If the solved puzzle still listened, this touch would make the first value 2.
    touchKnob(1);
    EXPECT_EQ(board(), (std::vector<int>{1, 2, 2, 2, 1, 2, 1}));
}

TEST_F(FornelliTest, TheFramePassesTheLifetimeCheck) {
    startPuzzles({{70204, 1}});
    vhtest::LifetimeCheck check(*loop);
    EXPECT_EQ(check.visit("70200", 1000), "") << busySounds();
}

}  // namespace
