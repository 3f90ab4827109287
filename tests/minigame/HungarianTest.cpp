// The Hungarian rings of frame 100200.
#include "minigame/100200_hungarian/Hungarian.h"
#include "rooms/PuzzleHost.h"
#include <sstream>

#include "engine/files/Files.h"
#include "tests/minigame/PuzzleFixture.h"

namespace {

using Ring = vh::minigame::Hungarian::Ring;
using vh::minigame::Hungarian;
// The puzzle of the frame shown, made by its host.
vh::minigame::Hungarian& hungarian() { return vh::shownPuzzle<vh::minigame::Hungarian>(); }

// The centres of the four areas on the canvas.
constexpr double kUsx[2] = {492, 184}, kDsx[2] = {482, 424}, kDdx[2] = {992, 254}, kUdx[2] = {962, 504};

std::string startBoard() {
    std::string s;
    for (const auto& c : Hungarian::startConfiguration()) s += c.get<std::string>();
    return s;
}
nlohmann::json asJson(const std::string& b) {
    nlohmann::json j = nlohmann::json::array();
    for (char c : b) j.push_back(std::string(1, c));
    return j;
}
// A board that solves, with its crossings in agreement.
std::string solvedBoard() {
    std::string b(40, 'r');
    for (int k : {17, 18, 19, 20, 1, 2}) b[k - 1] = 'b';
    for (int k : {27, 28, 29, 30, 31, 32}) b[k - 1] = 'n';
    for (int k : {5, 9, 23, 38}) b[k - 1] = 'g';
    return b;
}
// One left turn clockwise away from solved.
std::string nearBoard() { return Hungarian::turned(solvedBoard(), Ring::Left, false); }
std::string recordOf(const std::string& b, bool solved = false) {
    return nlohmann::json{{"initialConfiguration", asJson(b)}, {"isSolved", solved}}.dump();
}

class HungarianTest : public puzzletest::PuzzleTest {
protected:
    void playable(const Records& params = {}) {
        startPuzzles({{100202, -1}, {100203, -1}}, params);
        enterFrame(100200);
        ASSERT_TRUE(hungarian().listening);
    }
    void tapArea(const double (&a)[2]) {
        tap(a[0], a[1]);
        step(350);
    }
    double slotAlpha(int s) { return hungarian().index[s - 1].grp->alpha; }
};

TEST(HungarianBoard, AClockwiseLeftTurnShiftsEveryLeftColourOnAndCopiesTheCrossings) {
    const std::string b = startBoard(), t = Hungarian::turned(b, Ring::Left, true);
    EXPECT_EQ(t[0], b[19]);    // slot 1 takes slot 20's colour
    EXPECT_EQ(t[1], b[0]);     // slot 2 takes slot 1's
    EXPECT_EQ(t[25], t[2]);    // slot 26 takes slot 3's new colour
    EXPECT_EQ(t[32], t[15]);   // slot 33 takes slot 16's
    EXPECT_EQ(t.substr(26, 6), b.substr(26, 6));   // the rest of the right ring stays
    for (Ring r : {Ring::Left, Ring::Right})
        for (bool cw : {true, false}) EXPECT_EQ(Hungarian::turned(Hungarian::turned(b, r, cw), r, !cw), b);
    EXPECT_EQ(startBoard(), "bgbnbngrgr" "rggbnbngng" "rrgggbrgrn" "rrbggbrggr");
    EXPECT_FALSE(Hungarian::solves(startBoard()));
    EXPECT_TRUE(Hungarian::solves(Hungarian::turned(nearBoard(), Ring::Left, true)));
}

TEST_F(HungarianTest, TheFirstVisitSavesTheStartBoardAndWithoutTheBallsNothingTurns) {
    startPuzzles();
    enterFrame(100200);
    EXPECT_EQ(record(100200), nlohmann::json::parse(recordOf(startBoard())));
    for (int s : {3, 26, 16, 33}) EXPECT_EQ(slotAlpha(s), 0) << s;
    EXPECT_EQ(slotAlpha(1), 1);
    EXPECT_FALSE(hungarian().listening);
    tapArea(kUsx);
    EXPECT_EQ(hungarian().board(), startBoard());
}

TEST_F(HungarianTest, FittingTheBallsShowsThemAndTheRingsTurnOnceBothAreIn) {
    startPuzzles();
    enterFrame(100200);
    vh::gameUI().openInventory();
    step(600);
    tap(puzzletest::kFit2X, puzzletest::kFitY);   // 100203 = -1
    EXPECT_EQ(state(100203), -1);
    EXPECT_TRUE(soundPlaying("trg_pallina_insert"));
    EXPECT_EQ(slotAlpha(3), 1);
    EXPECT_EQ(slotAlpha(26), 1);
    EXPECT_EQ(slotAlpha(16), 0);
    EXPECT_FALSE(hungarian().listening);
    tap(puzzletest::kFitX, puzzletest::kFitY);    // 100202 = -1
    EXPECT_TRUE(hungarian().listening);
    step(600);
    EXPECT_TRUE(vh::gameUI().inventory.closed);
    tapArea(kUsx);
    EXPECT_EQ(hungarian().board(), Hungarian::turned(startBoard(), Ring::Left, true));
}

TEST_F(HungarianTest, TheFittingSoundPlaysOnlyForABallFitted) {
    startPuzzles();
    enterFrame(100200);
    room()->onState(100202, 0);
    step(20);
    EXPECT_FALSE(soundPlaying("trg_pallina_insert"));
    room()->onState(100202, -1);
    step(20);
    EXPECT_TRUE(soundPlaying("trg_pallina_insert"));
}

// The four areas and the turn each makes, and the record after it.
struct AreaCase {
    const char* name;
    const double* at;
    Ring ring;
    bool clockwise;
    friend void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }
};
class HungarianAreas : public HungarianTest, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(HungarianAreas, EachAreaTurnsItsRingOneBallAndSavesTheBoard) {
    playable();
    tap(GetParam().at[0], GetParam().at[1]);
    EXPECT_FALSE(hungarian().listening);   // turning
    step(350);
    const std::string expected = Hungarian::turned(startBoard(), GetParam().ring, GetParam().clockwise);
    EXPECT_EQ(hungarian().board(), expected);
    EXPECT_EQ(record(100200), nlohmann::json::parse(recordOf(expected)));
    EXPECT_TRUE(hungarian().listening);
    EXPECT_DOUBLE_EQ((GetParam().ring == Ring::Left ? hungarian().leftRing : hungarian().rightRing)->rotation, 9);
}

INSTANTIATE_TEST_SUITE_P(Cases, HungarianAreas,
                         ::testing::Values(AreaCase{"upperLeft", kUsx, Ring::Left, true},
                                           AreaCase{"lowerLeft", kDsx, Ring::Left, false},
                                           AreaCase{"upperRight", kDdx, Ring::Right, false},
                                           AreaCase{"lowerRight", kUdx, Ring::Right, true}),
                         [](const ::testing::TestParamInfo<AreaCase>& i) { return std::string(i.param.name); });

TEST_F(HungarianTest, ATouchTurnsOnlyWhenItBeganOnAnArea) {
    playable();
    // Began outside, ended on an area.
    touch("began", 640, 700);
    touch("ended", kUsx[0], kUsx[1]);
    step(350);
    EXPECT_EQ(hungarian().board(), startBoard());
    // Began on an area and ended outside; then began outside and ended on one.
    touch("began", kUsx[0], kUsx[1]);
    touch("ended", 640, 700);
    touch("began", 640, 700);
    touch("ended", kDsx[0], kDsx[1]);
    step(350);
    EXPECT_EQ(hungarian().board(), startBoard());
    // Began on one area and ended on another: the move of the first.
    touch("began", kUdx[0], kUdx[1]);
    touch("ended", kDsx[0], kDsx[1]);
    step(350);
    EXPECT_EQ(hungarian().board(), Hungarian::turned(startBoard(), Ring::Right, true));
    // Cancelled on an area ends the turn as ended does.
    touch("began", kUdx[0], kUdx[1]);
    touch("cancelled", kUdx[0], kUdx[1]);
    step(350);
    EXPECT_EQ(hungarian().board(), Hungarian::turned(Hungarian::turned(startBoard(), Ring::Right, true), Ring::Right, true));
}

TEST_F(HungarianTest, ARuleFiredDuringATurnDoesNotReArmTheAreas) {
    playable();
    tap(kUsx[0], kUsx[1]);
    step(50);
    ASSERT_TRUE(tapObject(100210));   // a rule elsewhere in the frame: the hook runs
    EXPECT_EQ(state(100210), 1);
    EXPECT_FALSE(hungarian().listening);
    tap(kDdx[0], kDdx[1]);            // a second turn asked for during the first
    step(400);
    EXPECT_EQ(hungarian().board(), Hungarian::turned(startBoard(), Ring::Left, true));
    EXPECT_TRUE(hungarian().listening);
}

TEST_F(HungarianTest, ATurnCutShortByLeavingNeverLeavesLaterTapsIgnored) {
    playable();
    tap(kUsx[0], kUsx[1]);
    engine::scenes().gotoScene("100000");   // left within the 300 ms turn
    step(1000);
    ASSERT_EQ(sceneName(), "100000");
    enterFrame(100200);
    EXPECT_FALSE(hungarian().turning);
    EXPECT_TRUE(hungarian().listening);
    // The cut turn was never saved; the next one is.
    EXPECT_EQ(hungarian().board(), startBoard());
    tapArea(kUdx);
    EXPECT_EQ(hungarian().board(), Hungarian::turned(startBoard(), Ring::Right, true));
}

TEST_F(HungarianTest, SolvingPlaysTheJingleOpensTheBoxAfter800msAndShowsTheKey) {
    playable({{100200, recordOf(nearBoard())}});
    tapArea(kUsx);
    EXPECT_TRUE(Hungarian::solves(hungarian().board()));
    EXPECT_EQ(record(100200), nlohmann::json::parse(recordOf(hungarian().board(), true)));
    EXPECT_EQ(state(100208), 1);
    EXPECT_EQ(state(100005), 1);
    EXPECT_TRUE(achieved("hungarian"));
    EXPECT_TRUE(soundPlaying("sys_gioco_risolto"));
    EXPECT_FALSE(hungarian().listening);
    step(700);   // 750 ms after the solve
    EXPECT_EQ(hungarian().box->alpha, 0);
    step(100);
    EXPECT_EQ(hungarian().box->alpha, 1);
    EXPECT_TRUE(soundPlaying("trg_sportellino_legno"));
    ASSERT_TRUE(hungarian().key);
    // Taking the key: the frame's rule sets 100207 to 1 and puts it in the bag.
    ASSERT_TRUE(tapObject(100207));
    EXPECT_FALSE(hungarian().key);
    EXPECT_TRUE(vh::gameUI().getItemForKey("chiave_orologio"));
    // Later visits: the open box without the key.
    enterFrame(100000);
    enterFrame(100200);
    EXPECT_EQ(hungarian().box->alpha, 1);
    EXPECT_FALSE(hungarian().key);
}

TEST_F(HungarianTest, AKeyUsedElsewhereIsNotShownAgain) {
    startPuzzles({{100202, -1}, {100203, -1}, {100209, 1}}, {{100200, recordOf(solvedBoard(), true)}});
    enterFrame(100200);
    EXPECT_EQ(hungarian().box->alpha, 1);
    EXPECT_FALSE(hungarian().key);
    EXPECT_FALSE(hungarian().listening);
}

TEST_F(HungarianTest, TheFramePassesTheLifetimeCheck) {
    startPuzzles({{100202, -1}, {100203, -1}});
    vhtest::LifetimeCheck check(*loop);
    EXPECT_EQ(check.visit("100200", 1000), "") << busySounds();
}

}  // namespace

namespace {

// The driver lines that solve the rings for the walkthrough really solve the
// start board.
TEST(HungarianBoard, TheWalkthroughsTurnsSolveTheStartBoard) {
    auto text = engine::Files::readPath(std::string(VH_SOURCE_DIR) + "/tests/minigame/walks/100200.txt");
    ASSERT_TRUE(text);
    std::istringstream in(*text);
    std::string line, b = startBoard();
    int turns = 0;
    while (std::getline(in, line)) {
        if (line.rfind("tap-named ", 0) != 0) continue;
        const std::string area = line.substr(10);
        const bool left = area == "usx" || area == "dsx";
        const bool cw = area == "usx" || area == "udx";
        b = Hungarian::turned(b, left ? Ring::Left : Ring::Right, cw);
        ++turns;
    }
    EXPECT_GT(turns, 0);
    EXPECT_TRUE(Hungarian::solves(b));
}

}  // namespace
