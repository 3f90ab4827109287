// The main door wheels of frame 120100: the turns, the key holes, the keys,
// the door opening and what a later entry does.
#include <sqlite3.h>

#include "minigame/120100_portone/Portone.h"
#include "rooms/PuzzleHost.h"
#include "tests/minigame/PuzzleFixture.h"

namespace puzzletest {
namespace {

using vh::minigame::Portone;
// The puzzle of the frame shown, made by its host.
vh::minigame::Portone& portone() { return vh::shownPuzzle<vh::minigame::Portone>(); }

// The overlap point is midway between the two wheel points, (420 + 860) / 2 = 640, where a tap
// reaches both wheels.
constexpr double kLeftX = 420, kRightX = 860, kWheelY = 390, kOverlapX = 640;

class PortoneTest : public PuzzleTest {
protected:
    // The state -1 marks a piece as fitted, and a wheel without its lion does not turn. States and
    // records go in before the frame is entered, because the entry takes the board from them.
    void enterWithLions(const States& more = {}, const Records& records = {}) {
        States s{{120111, -1}, {120112, -1}};
        s.insert(s.end(), more.begin(), more.end());
        startPuzzles(s, records);
        enterFrame(120100);
        ASSERT_EQ(sceneName(), "120100");
    }
    void turn(double x) {
        tap(x, kWheelY);
        // Waits past the end of the turn, since taps during a turn are ignored and a shorter wait
        // would lose the next one.
        step(Portone::kTurnTime + 100);
    }
    double left() { return portone().ruota_sx->rotation; }
    double right() { return portone().ruota_dx->rotation; }
};

// A turn adds 30 degrees and 360 is kept as 0, so the left wheel needs six turns from 180 and the
// right two from 300. The holes read 2 while either wheel is off 0, even once the left one is
// there, and 1 when both stand at 0. The record holds a pair for each side, wheel angle then lion
// angle; the lions start from 0 and end at 6 * 30 = 180 and 2 * 30 = 60.
TEST_F(PortoneTest, FromTheStartTheLeftWheelNeedsSixTurnsAndTheRightTwo) {
    enterWithLions();
    EXPECT_EQ(record(120100), nlohmann::json::parse(R"({"actualSolution":[[180,0],[300,0]]})"));   // saved at the start
    const double lefts[] = {210, 240, 270, 300, 330, 0};
    for (double a : lefts) {
        turn(kLeftX);
        EXPECT_EQ(left(), a);
        EXPECT_EQ(state(120113), 2);
        EXPECT_EQ(state(120114), 2);
    }
    turn(kRightX);
    EXPECT_EQ(right(), 330);
    turn(kRightX);
    EXPECT_EQ(right(), 0);
    EXPECT_EQ(state(120113), 1);
    EXPECT_EQ(state(120114), 1);
    // The lions turned with their wheels.
    EXPECT_EQ(portone().leone_sx->rotation, 180);
    EXPECT_EQ(portone().leone_dx->rotation, 60);
    EXPECT_EQ(record(120100), nlohmann::json::parse(R"({"actualSolution":[[0,180],[0,60]]})"));
}

TEST_F(PortoneTest, TheTwelfthTurnBringsAWheelBackToWhereItBegan) {
    enterWithLions();
    for (int i = 0; i < 12; ++i) turn(kRightX);
    EXPECT_EQ(right(), 300);
    EXPECT_EQ(portone().leone_dx->rotation, 0);
}

TEST_F(PortoneTest, AWheelWithoutItsLionDoesNothingAndNoWheelAnswersDuringATurn) {
    startPuzzles({{120112, -1}});
    enterFrame(120100);
    turn(kLeftX);
    EXPECT_EQ(left(), 180);
    EXPECT_EQ(state(120113), 0);   // no turn, no hole written
    tap(kRightX, kWheelY);
    step(100);
    EXPECT_TRUE(portone().turning);
    tap(kRightX, kWheelY);   // during the turn
    step(Portone::kTurnTime + 100);
    // One turn from 300; had the second tap been taken or queued, the wheel would stand at 0.
    EXPECT_EQ(right(), 330);
}

// A lion can be fitted while the other wheel turns, but the turn blocks taps on both wheels,
// including the one that has just become able to move.
TEST_F(PortoneTest, ALionFittedDuringATurnWaitsForItsEndAndEachFitHasItsSound) {
    startPuzzles({{120112, -1}});
    enterFrame(120100);
    tap(kRightX, kWheelY);
    step(100);
    ASSERT_TRUE(portone().turning);
    tap(kLionSx);
    EXPECT_EQ(state(120111), -1);
    EXPECT_EQ(portone().leone_sx->alpha, 1);
    EXPECT_TRUE(soundPlaying("trg_chiave_grande_in"));
    tap(kLeftX, kWheelY);   // the turn under way keeps both wheels still
    step(Portone::kTurnTime + 100);
    EXPECT_EQ(left(), 180);
    EXPECT_EQ(right(), 330);
    turn(kLeftX);   // and then the left wheel turns
    EXPECT_EQ(left(), 210);
}

TEST_F(PortoneTest, AKeyFitPlaysItsSoundAndShowsTheKey) {
    // Wheels at 0 and holes at 1 are the board on which a key fits; the record sets it up without
    // the eight turns from the start.
    enterWithLions({{120113, 1}, {120114, 1}}, {{120100, R"({"actualSolution":[[0,0],[0,0]]})"}});
    tap(kKeyDx);
    EXPECT_EQ(state(120114), -1);
    EXPECT_EQ(portone().chiaveDx->alpha, 1);
    EXPECT_EQ(portone().chiaveSx->alpha, 0);
    EXPECT_TRUE(soundPlaying("trg_fusibile_in"));
}

TEST_F(PortoneTest, ATapWhereTheWheelsOverlapTurnsTheTopOneTheRightWheel) {
    enterWithLions();
    tap(kOverlapX, kWheelY);
    step(Portone::kTurnTime + 100);
    EXPECT_EQ(right(), 330);
    EXPECT_EQ(left(), 180);
}

TEST_F(PortoneTest, EveryTurnWritesBothKeyHolesWhateverTheyHeld) {
    // 7 and 8 are values the turns checked here do not write, so reading 2 in both holes shows
    // that a turn of one wheel writes the two of them.
    enterWithLions({{120113, 7}, {120114, 8}});
    turn(kLeftX);
    EXPECT_EQ(state(120113), 2);
    EXPECT_EQ(state(120114), 2);
}

// A turn that ends with a key in must leave the holes alone: writing them would throw the fitted
// key out, and a 2 in the other hole would refuse the second key.
TEST_F(PortoneTest, AKeyFittedDuringATurnStaysInAndTheOtherKeyOpensTheDoor) {
    enterWithLions({{120113, 1}, {120114, 1}}, {{120100, R"({"actualSolution":[[0,0],[0,0]]})"}});
    tap(kLeftX, kWheelY);
    step(100);
    ASSERT_TRUE(portone().turning);
    tap(kKeySx);   // the hole still says 1: the key fits
    ASSERT_EQ(state(120113), -1);
    step(Portone::kTurnTime);
    EXPECT_EQ(state(120113), -1);   // the end of the turn kept it
    EXPECT_EQ(state(120114), 1);
    EXPECT_FALSE(portone().listening(Portone::Wheel::Sx));
    EXPECT_FALSE(portone().listening(Portone::Wheel::Dx));
    tap(kKeyDx);
    EXPECT_EQ(state(120013), 1);
    step(1500);
    EXPECT_EQ(sceneName(), "120000");
}

TEST_F(PortoneTest, WithOneKeyInNeitherWheelAnswersNowOrOnALaterVisit) {
    enterWithLions({{120113, 1}, {120114, 1}}, {{120100, R"({"actualSolution":[[0,0],[0,0]]})"}});
    tap(kKeySx);
    EXPECT_EQ(state(120113), -1);
    EXPECT_EQ(portone().chiaveSx->alpha, 1);
    turn(kLeftX);
    turn(kRightX);
    EXPECT_EQ(left(), 0);
    EXPECT_EQ(right(), 0);
    enterFrame(PuzzleTest::kRest);
    enterFrame(120100);
    turn(kLeftX);
    EXPECT_EQ(left(), 0);
    EXPECT_EQ(portone().canBePlayed, 0);
}

// The hole at -1 makes canBePlayed 0, and that must not outlive the game, or the wheels of the
// next one would stay still. The emptied record puts the left wheel back at 180, so one turn gives
// 210.
TEST_F(PortoneTest, ANewGameInTheSameRunPlaysAfterAGameThatFittedAKey) {
    enterWithLions({{120113, -1}});
    EXPECT_EQ(portone().canBePlayed, 0);
    enterFrame(PuzzleTest::kRest);
    vh::startNewGameGeneration();
    set(120113, 0);
    vh::vhdb().setFrameParams(120100, nlohmann::json::object());
    enterFrame(120100);
    EXPECT_EQ(portone().canBePlayed, 1);
    turn(kLeftX);
    EXPECT_EQ(left(), 210);
}

TEST_F(PortoneTest, EnteringWithBothKeysInOpensTheDoorAtOnceAndGoesOnAfter500Ms) {
    startPuzzles({{120111, -1}, {120112, -1}, {120113, -1}, {120114, -1}});
    vh::gotoScene("120100");
    // Small steps stop the clock close to the arrival in the frame, so that the 400 and 600 ms
    // checked below fall on either side of the 500 ms timer.
    for (int i = 0; i < 200 && sceneName() != "120100"; ++i) step(5, 5);
    ASSERT_EQ(sceneName(), "120100");
    EXPECT_TRUE(achieved("portone"));
    const PuzzleTest::States opened{{10002, 1}, {10201, 1}, {10204, -1}, {10205, -1}, {110111, 1},
                                    {10303, 0}, {10410, -1}, {10412, 0}, {120013, 1}};
    for (auto [o, v] : opened) EXPECT_EQ(state(o), v) << o;
    step(400);
    EXPECT_EQ(sceneName(), "120100");
    step(200);
    EXPECT_TRUE(soundPlaying("trg_portone"));
    step(1000);
    EXPECT_EQ(sceneName(), "120000");
}

// With 120013 already 1 the opening skips the gate tiles. Their values here differ from the 0, -1
// and 0 a first opening writes to 10303, 10410 and 10412, so a rewrite would show.
TEST_F(PortoneTest, ReenteringAfterTheDoorOpenedLeavesTheGateTilesOfRoomOneAsTheyAre) {
    // The gate tiles went on after the door opened (solved, the tile taken).
    startPuzzles({{120111, -1}, {120112, -1}, {120113, -1}, {120114, -1}, {120013, 1}, {10303, 2}, {10410, 0}, {10412, -1}});
    enterFrame(120100);
    step(1000);
    EXPECT_EQ(sceneName(), "120000");
    EXPECT_EQ(state(10303), 2);
    EXPECT_EQ(state(10410), 0);
    EXPECT_EQ(state(10412), -1);
    EXPECT_EQ(state(10201), 1);   // the door's own states are written again
}

TEST_F(PortoneTest, LeavingDuringThe500MsTheTimerGoesWithTheFrame) {
    enterWithLions({{120113, 1}, {120114, 1}}, {{120100, R"({"actualSolution":[[0,0],[0,0]]})"}});
    tap(kKeySx);
    tap(kKeyDx);
    ASSERT_EQ(state(120013), 1);
    engine::scenes().gotoScene(std::to_string(PuzzleTest::kRest));
    // 2000 ms go well past the 500 ms timer, which would otherwise play the door sound and pull
    // the player out of the other frame.
    step(2000);
    EXPECT_EQ(sceneName(), std::to_string(PuzzleTest::kRest));
    EXPECT_FALSE(soundPlaying("trg_portone"));
}

TEST_F(PortoneTest, TheFramePassesTheLifetimeCheckTurningAndOpening) {
    startPuzzles({{120111, -1}, {120112, -1}});
    vhtest::LifetimeCheck check(*loop);
    EXPECT_EQ(check.visit("120100", 1000), "") << busySounds();
    // Left during a turn.
    enterFrame(120100);
    tap(kLeftX, kWheelY);
    // 100 ms leave the turn unfinished, so its animation is still running when the frame goes.
    step(100);
    engine::scenes().gotoScene(std::to_string(PuzzleTest::kRest));
    step(1000);
    EXPECT_EQ(check.visit("120100", 200), "") << busySounds();
    // A turn cut short is not kept: the board of the last whole turn.
    EXPECT_EQ(record(120100)["actualSolution"], nlohmann::json::parse("[[180,0],[300,0]]"));
}

// Every object the door opening writes is an object of the shipped game
// database, so that no write of the opening lands nowhere.
TEST(PortoneContent, EveryObjectTheOpeningWritesIsInTheShippedDatabase) {
    const std::string path = std::string(VH_BUILD_DIR) + "/resources/Corvellan.sqlite";
    sqlite3* db = nullptr;
    // Opened read-only, so a missing file fails here instead of being created empty, and the
    // shipped data can't be changed.
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << path;
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT id_frame FROM tab_oggetti WHERE id_oggetto = ?", -1, &st, nullptr), SQLITE_OK);
    // Object, its frame.
    const std::pair<int64_t, int64_t> written[] = {{10002, 10000},  {10201, 10200},   {10204, 10200},
                                                   {10205, 10200},  {110111, 110100}, {10303, 10300},
                                                   {10410, 10400},  {10412, 10400},   {120013, 120000}};
    // The expected frame is the object's number rounded down to the hundred, as in 10412 and
    // 10400.
    for (auto [object, frame] : written) {
        // The statement is reused for each object, and SQLite refuses a new binding on a stepped
        // statement until it is reset.
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, object);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << "no object " << object;
        EXPECT_EQ(sqlite3_column_int64(st, 0), frame) << object;
    }
    // The statement goes before the connection, as sqlite3_close refuses to close while one is
    // still open.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace
}  // namespace puzzletest
