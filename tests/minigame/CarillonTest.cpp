// The music box of frame 270100: the strip, the pins, the drum and its loop, and the return to the crypt.
#include <sqlite3.h>

#include "engine/scene/Scene.h"
#include "minigame/270100_carillon/Carillon.h"
#include "minigame/board/LoopSound.h"
#include "rooms/PuzzleHost.h"
#include "tests/minigame/PuzzleFixture.h"

namespace puzzletest {
namespace {

using namespace vh::minigame;
using MusicBoxTest = PuzzleTest;

TEST(MusicBoxStrip, TheStripRestsOnWholeColumnsWithinItsLimits) {
    const std::pair<double, double> cases[] = {{-2825, -2880}, {-2831, -2830}, {-800, -840}, {-700, -780},
                                               {-1980, -1980}, {-3000, -2830}};
    for (auto [x, rest] : cases) EXPECT_EQ(Carillon::restX(x), rest) << x;
}

TEST_F(MusicBoxTest, TheStartBoardHasNineteenPinsAndTheMissingOneHidden) {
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

TEST_F(MusicBoxTest, AReleaseOnAnEmptySlotWithoutAPinSetsNone) {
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

TEST_F(MusicBoxTest, APinDroppedOnAPinOrOffTheStripGoesBack) {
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
TEST_F(MusicBoxTest, NoPinMovesWhileTheDrumRuns) {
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

TEST_F(MusicBoxTest, AWrongTuneLeavesTheStripAtItsEndAndPlayable) {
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

// The tune of the goal set, the lever pulled, and the drum let play it to
// the solve (its 1500 ms before the return to the crypt still to run).
void playTheGoal(PuzzleTest& t) {
    t.startPuzzles({{270111, -1}}, {{270100, nlohmann::json{{"actualSolution", Carillon::goal()}, {"isSolved", 0}}.dump()}});
    t.enterFrame(270100);
    t.tapNamed("leva");
    t.step(7300);
}

TEST_F(MusicBoxTest, AKillDuringThe1500msKeepsTheSolveAndNothingRunsAfter) {
    playTheGoal(*this);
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

TEST_F(MusicBoxTest, LeavingBeforeThe1500msCancelsTheReturnToTheCrypt) {
    playTheGoal(*this);
    ASSERT_EQ(vh::shownPuzzle<vh::minigame::Carillon>().isSolved, 1);
    engine::scenes().gotoScene("10000");
    step(3000);
    EXPECT_EQ(engine::scenes().currentName(), "10000");
}

TEST_F(MusicBoxTest, ALoopWithoutAChannelTouchesNoOtherChannel) {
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

}  // namespace
}  // namespace puzzletest
