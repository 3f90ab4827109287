// The edge cases of each puzzle of rooms 5, 7, 8 and 9: touches with their
// phases in, the board, the record and the world after them, on the
// hand-driven clock.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/minigame/PuzzleFixture.h"
#include "rooms/PuzzleHost.h"
#include "engine/device/Device.h"
#include "engine/scene/Scene.h"
#include "minigame/50100_sette_ruote/SetteRuote.h"
#include "runtime/core/GameGeneration.h"
#include "runtime/sound/SoundPlayback.h"

namespace puzzletest {
namespace {

// Plays single puzzles touch by touch and checks three things against each other: the saved
// record, the states of the world's objects and the properties of what is on screen. A test first
// writes any saved board or object state it needs, then enters the frame, because the frame builds
// itself from them on entry. Time passes only through step, so a test chooses whether a touch
// falls within an animation or after it. Leaving and entering again shows what was really stored
// and what was only on screen.
class Edges : public ShippedPuzzleTest {
protected:
    void enter(int64_t f) { enterFrame(std::to_string(f)); }
    // A key that is not in the record gives a null value, so the comparison in the test fails
    // plainly.
    nlohmann::json board(int64_t frame, const char* key) { return record(frame).value(key, nlohmann::json()); }
    // The wait follows each tap. The wheels of 50100 need more than their 200 ms turn, hence 250,
    // while the tiles take 20. A failed ASSERT ends only this helper, not the test that called it.
    void taps(const std::string& name, int n, engine::Ms wait) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(tapNamed(name)) << name;
            step(wait);
        }
    }
    // Call it before enter: an open frame has already read its record.
    void preset(int64_t frame, const char* json) { vh::vhdb().setFrameParams(frame, nlohmann::json::parse(json)); }
};

// ---- 50100, the seven wheels ------------------------------------------------------

TEST_F(Edges, SevenWheels_AWheelAt300TurnedOnceSavesZero) {
    enter(50100);
    taps("ruota5", 2, 250);   // 240 -> 300 -> 0
    // Entry 4 is wheel 5. A full round is saved as 0, since 360 is not a position the board
    // accepts when it is read back.
    EXPECT_EQ(board(50100, "initialRotation")[4], 0);
    EXPECT_DOUBLE_EQ(prop("ruota5", "rotation"), 0);
}

TEST_F(Edges, SevenWheels_EveryWheelIsAButtonOfTheWheelsDiameter) {
    enter(50100);
    for (int k = 1; k <= 7; ++k) {
        auto* w = named("ruota" + std::to_string(k));
        ASSERT_TRUE(w) << k;
        auto* face = dynamic_cast<engine::Group*>(w)->children().front().get();
        EXPECT_DOUBLE_EQ(face->width(), 198) << k;
        EXPECT_DOUBLE_EQ(face->height(), 198) << k;
    }
    // Wheel 6 (at 0 degrees, the rightmost) takes a touch 96 units right of
    // its centre, beyond the 93 of its picture's own size.
    auto b = named("ruota6")->contentBounds();
    EXPECT_NEAR(b.xMax - b.xMin, 198, 1e-6);
    const double x = (b.xMin + b.xMax) / 2 + 96, y = (b.yMin + b.yMax) / 2;
    // The touch is injected by coordinates because a tap by name would not reach the rim. Half of
    // 198 is 99, so 96 lies inside the button.
    engine::input().injectTouch("began", x, y);
    step(1000.0 / 60.0);
    engine::input().injectTouch("ended", x, y);
    step(300);
    EXPECT_EQ(board(50100, "initialRotation")[5], 60);
}

TEST_F(Edges, SevenWheels_ATapDuringARunningTurnIsLost) {
    enter(50100);
    ASSERT_TRUE(tapNamed("ruota1"));
    step(50);
    ASSERT_TRUE(tapNamed("ruota2"));   // within the first turn's 200 ms
    step(300);
    // Wheel 1 has gone from 0 to 60. Wheel 2 still has its start value of 60; had the second tap
    // counted, it would stand at 120.
    EXPECT_EQ(board(50100, "initialRotation"), nlohmann::json::parse("[60,60,120,180,240,0,60]"));
}

TEST_F(Edges, SevenWheels_ATurnHandleLeftFromAnEarlierVisitNeverBlocksLaterTaps) {
    enter(50100);
    // The run's component as a turn cut short elsewhere would leave it: a
    // handle of a tween that no longer exists.
    vh::shownPuzzle<vh::SetteRuote>().ruote.ruotaTransition = 987654;
    // Re-entering has to clear the stale handle. If it were kept, the wheels would wait for a turn
    // that never ends, and the tap below would do nothing.
    enter(50000);
    enter(50100);
    taps("ruota1", 1, 250);
    EXPECT_EQ(board(50100, "initialRotation")[0], 60);
}

TEST_F(Edges, SevenWheels_ATurnRunningWhenTheVisitEndsIsDroppedAndSavesNothing) {
    enter(50100);
    ASSERT_TRUE(tapNamed("ruota1"));
    step(20);   // the turn runs
    // The visit ends at once (no curtain): the turn goes with its module.
    engine::scenes().gotoScene("50000");
    step(1000.0 / 60.0);
    ASSERT_EQ(engine::scenes().currentName(), "50000");
    step(300);
    // The record is still empty because a turn saves its angle when it ends, not at the tap. Here
    // it was cut off after about 20 of its 200 ms.
    EXPECT_EQ(rawRecord(50100), "NULL");
    // The next visit's wheels turn at the first tap.
    enter(50100);
    taps("ruota1", 1, 250);
    EXPECT_EQ(board(50100, "initialRotation")[0], 60);
}

TEST_F(Edges, SevenWheels_ACancelledTouchTurnsNothingAndHoldsNothing) {
    enter(50100);
    ASSERT_TRUE(touchNamed("ruota1", "began"));
    ASSERT_TRUE(touchNamed("ruota1", "cancelled"));
    step(300);
    EXPECT_EQ(rawRecord(50100), "NULL");
    // A full tap afterwards proves that the cancelled touch left no wheel pressed and no turn
    // pending.
    taps("ruota1", 1, 250);
    EXPECT_EQ(board(50100, "initialRotation")[0], 60);
}

TEST_F(Edges, SevenWheels_FittingTheCentreOnOuterWheelsAtZeroDoesNotSolve) {
    // The six outer wheels stand right and the centre is one step off, so fitting the piece must
    // not be taken for the winning move.
    preset(50100, R"({"initialRotation":[0,0,0,0,0,0,60]})");
    enter(50100);
    fit("ruota_centrale", 50107);
    auto r = record(50100);
    EXPECT_EQ(r["centroPresente"], true);
    // The key is absent until the solve, not stored as false, so the test asks whether it exists.
    EXPECT_FALSE(r.contains("minigameSolved"));
    EXPECT_EQ(vh::vhdb().getOggettoStato(50002), 0);
    // Five turns of 60 take the centre from 60 to 360, which is saved as 0 and completes the
    // board.
    taps("ruota7", 5, 250);
    r = record(50100);
    EXPECT_EQ(r["minigameSolved"], true);
    EXPECT_EQ(r["initialRotation"], nlohmann::json::parse("[0,0,0,0,0,0,0]"));
    EXPECT_EQ(vh::vhdb().getOggettoStato(50002), 1);
    EXPECT_EQ(vh::vhdb().getOggettoStato(50201), 1);
}

TEST_F(Edges, SevenWheels_TheSolvedFrameReloadedShowsTheEndWithTheGlowAt06) {
    preset(50100, R"({"initialRotation":[0,0,0,0,0,0,60],"centroPresente":true})");
    // The fitted centre is kept in two places, the record's centroPresente and the state of object
    // 50107, and the test sets both.
    vh::vhdb().setOggettoStato(50107, 1);
    enter(50100);
    taps("ruota7", 5, 250);
    step(2000);
    EXPECT_NEAR(prop("OB_05_D1_scantinato_ruote_bagliore", "alpha"), 0.6, 1e-9);
    enter(50000);
    enter(50100);
    EXPECT_NEAR(prop("OB_05_D1_scantinato_ruote_bagliore", "alpha"), 0.6, 1e-9);
    EXPECT_DOUBLE_EQ(prop("ruota7", "alpha"), 1);
    // The raw text is compared, so even a rewrite that changed some other key of the solved record
    // would be noticed.
    const std::string raw = rawRecord(50100);
    taps("ruota3", 1, 250);
    EXPECT_DOUBLE_EQ(prop("ruota3", "rotation"), 0);
    EXPECT_EQ(rawRecord(50100), raw);
}

TEST_F(Edges, SevenWheels_ASavedSolvedBoardWhoseSolveDidNotLandGetsItsEffectsOnce) {
    // The app killed between the winning turn's two writes: the angles are
    // saved, the solve is not.
    preset(50100, R"({"initialRotation":[0,0,0,0,0,0,0],"centroPresente":true})");
    vh::vhdb().setOggettoStato(50107, 1);
    enter(50100);
    // Entering is enough: no wheel is touched, and the frame finds the finished angles and
    // completes the solve itself.
    EXPECT_EQ(record(50100)["minigameSolved"], true);
    EXPECT_EQ(vh::vhdb().getOggettoStato(50002), 1);
    // Undone by hand, so that a second write would show. The next entry finds the solve in the
    // record and must leave the object at 0.
    vh::vhdb().setOggettoStato(50002, 0);
    enter(50000);
    enter(50100);
    EXPECT_EQ(vh::vhdb().getOggettoStato(50002), 0);
}

TEST_F(Edges, DamagedSavedBoardsGiveTheStartConfiguration) {
    struct Row {
        int64_t frame;
        const char* saved;
        std::string piece;
        double rotation;
    };
    // The rows are refused for a 360, a list that is too short, a text among the numbers, a 9 on
    // tiles with four positions and two values for four wheels. The expected angles are those of
    // the start board: mattonella1 starts at position 1, which is 90 degrees, and ruotaSerra4 at
    // position 1, which is 45.
    for (const Row& r : {Row{50100, R"({"initialRotation":[0,60,360,180,240,0,60]})", "ruota1", 0},
                         Row{50100, R"({"initialRotation":[1,2,3]})", "ruota2", 60},
                         Row{50500, R"({"tileRotation":[180,270,"x",90,270,180,0,270,90,90,90,270]})", "tessera1", 180},
                         Row{70300, R"({"actualSolution":[9,2,3,3,2,1,2,3,1,2,0,0],"isSolved":0})", "mattonella1", 90},
                         Row{80100, R"({"actualSolution":[1,3],"isSolved":0})", "ruotaSerra4", 45}}) {
        preset(r.frame, r.saved);
        enter(r.frame);
        EXPECT_DOUBLE_EQ(prop(r.piece, "rotation"), r.rotation) << r.saved;
        // Two rows use 50100, so the frame is left in between; otherwise the second saved board
        // would meet a frame that is already open.
        enter(10000);
    }
}

TEST_F(Edges, ANewGameStartsFromTheStartBoardsNeverFromAPlayedOne) {
    enter(50500);
    taps("tessera1", 1, 20);
    enter(90100);
    taps("fregio1", 1, 20);
    // The played frames are left before the data is wiped, so the entries below build their boards
    // anew.
    enter(10000);
    ASSERT_TRUE(vh::vhdb().resetData());
    ASSERT_TRUE(vh::vhdb().createUserDataIfNeeded());
    enter(50500);
    // The tap had turned this tile to 270, so 180 can come only from the start board.
    EXPECT_DOUBLE_EQ(prop("tessera1", "rotation"), 180);
    EXPECT_EQ(rawRecord(50500), "NULL");
    enter(90100);
    // The first frieze starts at 1 and the tap had switched it to 0, so full alpha means the start
    // look is back.
    EXPECT_DOUBLE_EQ(prop("fregioImmagine1", "alpha"), 1);
}

// ---- 50500, the dragon tiles ------------------------------------------------------

TEST_F(Edges, DragonTiles_ATileAt270TurnedOnceSavesZeroAndTapsAreNotLimitedInRate) {
    enter(50500);
    ASSERT_TRUE(tapNamed("tessera2"));   // 270 -> 0
    ASSERT_TRUE(tapNamed("tessera3"));   // the very next frames: 90 -> 180
    EXPECT_EQ(board(50500, "tileRotation")[1], 0);
    EXPECT_EQ(board(50500, "tileRotation")[2], 180);
    EXPECT_DOUBLE_EQ(prop("tessera2", "rotation"), 0);
}

TEST_F(Edges, DragonTiles_TheSolvedFrameReloadedShowsTheGlowAt06AndTakesNoTurn) {
    // Only tile 12 is off: one quarter turn takes it from 270 to 360, saved as 0, and solves the
    // board.
    preset(50500, R"({"tileRotation":[0,0,0,0,0,0,0,0,0,0,0,270]})");
    enter(50500);
    taps("tessera12", 1, 20);
    EXPECT_EQ(vh::vhdb().getOggettoStato(50401), 1);
    EXPECT_EQ(vh::vhdb().getOggettoStato(50402), 1);
    step(3000);
    // The glow ends at 0.7 in the visit that solves the puzzle but is shown at 0.6 after a
    // re-entry, so the two checks do not share a value.
    EXPECT_NEAR(prop("OB_05_D5_scantinato_scala_puzzle_glow", "alpha"), 0.7, 1e-9);
    enter(50000);
    enter(50500);
    EXPECT_NEAR(prop("OB_05_D5_scantinato_scala_puzzle_glow", "alpha"), 0.6, 1e-9);
    const std::string raw = rawRecord(50500);
    taps("tessera1", 1, 20);
    EXPECT_DOUBLE_EQ(prop("tessera1", "rotation"), 0);
    EXPECT_EQ(rawRecord(50500), raw);
}

TEST_F(Edges, DragonTiles_TheDoorSoundPlaysAlsoWhenThePlayerLeavesBeforeIt) {
    preset(50500, R"({"tileRotation":[0,0,0,0,0,0,0,0,0,0,0,270]})");
    enter(50500);
    int doors = 0;
    // Counts only starts of the door sound, since other sounds also pass through this hook.
    vh::soundPlayback().onSoundStarted = [&doors](const std::string& n) { doors += n == "trg_05_2_porta_apertura"; };
    taps("tessera12", 1, 20);
    ASSERT_EQ(vh::vhdb().getOggettoStato(50401), 1);
    engine::scenes().gotoScene("50000");
    step(500);
    ASSERT_EQ(engine::scenes().currentName(), "50000");
    // Half a second after leaving the sound is still to come, so the 1 below proves that its delay
    // outlives the frame that started it.
    EXPECT_EQ(doors, 0);
    step(2000);
    EXPECT_EQ(doors, 1);
    // The hook refers to the local counter, which ends with this test, while the sound player
    // lives on.
    vh::soundPlayback().onSoundStarted = nullptr;
}

// ---- 70300, the kitchen tiles -----------------------------------------------------

TEST_F(Edges, KitchenTiles_BeforeTile11IsFittedNoTileTurns) {
    enter(70300);
    // The taps do reach the tiles, which is why they are asserted, but the empty record and the
    // unchanged angle show that they do nothing.
    for (const char* t : {"mattonella1", "mattonella5", "mattonella12"}) ASSERT_TRUE(tapNamed(t));
    EXPECT_EQ(rawRecord(70300), "NULL");
    EXPECT_DOUBLE_EQ(prop("mattonella1", "rotation"), 90);
}

TEST_F(Edges, KitchenTiles_ATileAtThreeTouchedOnceReturnsToZero) {
    // Setting the object's state before entry gives a frame with the tile already fitted, without
    // going through the inventory.
    vh::vhdb().setOggettoStato(70301, 1);
    enter(70300);
    taps("mattonella3", 1, 20);
    // Tile 3 starts at position 3 of 0 to 3, so one touch wraps it to 0.
    EXPECT_EQ(board(70300, "actualSolution")[2], 0);
    EXPECT_DOUBLE_EQ(prop("mattonella3", "rotation"), 0);
}

TEST_F(Edges, KitchenTiles_TheSolveIsSavedWithItsEffectsAtOnceAndShownWhenTheSlideEnds) {
    vh::vhdb().setOggettoStato(70301, 1);
    preset(70300, R"({"actualSolution":[0,0,0,0,0,0,0,0,0,0,0,3],"isSolved":0})");
    enter(70300);
    taps("mattonella12", 1, 20);
    // Within the second of the slide: the record and the world are written.
    EXPECT_EQ(record(70300)["isSolved"], 1);
    EXPECT_EQ(vh::vhdb().getOggettoStato(70302), 1);
    EXPECT_EQ(vh::vhdb().getOggettoStato(70003), 1);
    EXPECT_FALSE(room()->spritesNamed("OB_07_D3_piastra_forno").size());
    // 1100 ms goes just past the one second of the slide. The picture appears only then, though
    // the record and the objects were written at the tap.
    step(1100);
    EXPECT_TRUE(room()->spritesNamed("OB_07_D3_piastra_forno").size());
}

TEST_F(Edges, KitchenTiles_TheSolvedFrameShowsTiles6And7ApartAndTakesNoTouch) {
    vh::vhdb().setOggettoStato(70301, 1);
    preset(70300, R"({"actualSolution":[0,0,0,0,0,0,0,0,0,0,0,0],"isSolved":1})");
    enter(70300);
    auto* t6 = named("mattonella6");
    auto* t7 = named("mattonella7");
    ASSERT_TRUE(t6 && t7);
    // The tiles are 164 apart. Tile 7 belongs at -328 + 328 = 0 and has slid right to 164, and
    // tile 6 belongs at -164 and has slid left to -328. It is their parent groups that move, not
    // the tiles themselves.
    EXPECT_DOUBLE_EQ(t7->parent()->x, -328 + 164 * 2 + 164);
    EXPECT_DOUBLE_EQ(t6->parent()->x, -328 + 164 * 1 - 164);
    EXPECT_DOUBLE_EQ(t6->parent()->xScale, 1.1);
    const std::string raw = rawRecord(70300);
    taps("mattonella1", 1, 20);
    EXPECT_DOUBLE_EQ(prop("mattonella1", "rotation"), 0);
    EXPECT_EQ(rawRecord(70300), raw);
}

// ---- 80100, the greenhouse wheels -------------------------------------------------

TEST_F(Edges, GreenhouseWheels_BeforeWheel2IsFittedNoWheelTurnsAndWheel2IsHidden) {
    enter(80100);
    ASSERT_TRUE(tapNamed("ruotaSerra1"));
    EXPECT_EQ(rawRecord(80100), "NULL");
    // The wheel exists from the start and takes its place on the board; its group's alpha hides it
    // until the piece is fitted.
    EXPECT_DOUBLE_EQ(named("ruotaSerra2")->parent()->alpha, 0);
    fit("ruota_serra", 80101);
    EXPECT_DOUBLE_EQ(named("ruotaSerra2")->parent()->alpha, 1);
    // A used piece must not stay selected, or the next touch would try to use it again.
    EXPECT_EQ(vh::gameUI().inventoryItemSelected, "");
}

// The wheels are pictures of the resource folder, wherever the game was
// started from: not plain rectangles when the working folder is elsewhere.
TEST_F(Edges, GreenhouseWheels_ThePicturesLoadFromAnyWorkingFolder) {
    namespace fs = std::filesystem;
    const fs::path before = fs::current_path();
    const fs::path elsewhere = fs::temp_directory_path() / ("vh-elsewhere-" + std::to_string(::getpid()));
    fs::create_directories(elsewhere);
    // The folder is changed before the frame is entered, because entering is what loads the
    // pictures. It is set back before the temporary folder is removed and before the checks run.
    fs::current_path(elsewhere);
    vh::vhdb().setOggettoStato(80101, 1);
    enter(80100);
    fs::current_path(before);
    fs::remove_all(elsewhere);
    for (const char* wheel : {"ruotaSerra1", "ruotaSerra4"}) {
        ASSERT_NE(named(wheel), nullptr) << wheel;
        EXPECT_NE(dynamic_cast<engine::Image*>(named(wheel)), nullptr) << wheel << " is no picture";
    }
}

TEST_F(Edges, GreenhouseWheels_Wheel4StartsAt45AndNeedsSevenEighthsToReachZero) {
    vh::vhdb().setOggettoStato(80101, 1);
    enter(80100);
    taps("ruotaSerra4", 6, 20);
    // Position 1 plus six taps gives 7, the last of eight positions, and the seventh tap wraps it
    // to 0.
    EXPECT_EQ(board(80100, "actualSolution")[3], 7);
    taps("ruotaSerra4", 1, 20);
    EXPECT_EQ(board(80100, "actualSolution")[3], 0);
    EXPECT_DOUBLE_EQ(prop("ruotaSerra4", "rotation"), 0);
}

TEST_F(Edges, GreenhouseWheels_TheGlowStaysDarkOnTheSolvingVisitAndShowsOnTheNext) {
    vh::vhdb().setOggettoStato(80101, 1);
    // Three wheels already stand at their goals 6, 5 and 7, and wheel 4 needs one step from 7 to
    // 0.
    preset(80100, R"({"actualSolution":[6,5,7,7],"isSolved":0})");
    enter(80100);
    taps("ruotaSerra4", 1, 20);
    EXPECT_EQ(vh::vhdb().getOggettoStato(80020), 1);
    step(1000);
    EXPECT_DOUBLE_EQ(prop("sportello", "y"), 210);
    // The glow is reached as the third child of the door's group, so this index depends on the
    // order in which that group is filled.
    EXPECT_DOUBLE_EQ(named("sportello")->parent()->children()[2]->alpha, 0);
    enter(80000);
    enter(80100);
    EXPECT_DOUBLE_EQ(prop("sportello", "y"), 210);
    EXPECT_DOUBLE_EQ(named("sportello")->parent()->children()[2]->alpha, 1);
}

TEST_F(Edges, GreenhouseWheels_TakingTheKeyShowsTheStoreLinkPopup) {
    vh::vhdb().setOggettoStato(80102, 1);
    enter(80100);
    ASSERT_TRUE(tapObject(80102));
    EXPECT_FALSE(vh::gameUI().popupShown());   // 200 ms later
    step(300);
    ASSERT_TRUE(vh::gameUI().popupShown());
    // The script returns 0 only when its lines hold: the left button has to close the popup and
    // also open the store address.
    EXPECT_EQ(run("popup left\nexpect popup hidden\nexpect url https://example.com/vesperhall/store/android\n"), 0)
        << messages.str();
}

TEST_F(Edges, GreenhouseWheels_ThePopupsRightButtonOnlyClosesIt) {
    vh::vhdb().setOggettoStato(80102, 1);
    enter(80100);
    ASSERT_TRUE(tapObject(80102));
    step(300);
    // The list of opened addresses may already hold entries, so the test compares its length
    // before and after.
    const size_t opened = engine::device().openedURLs().size();
    EXPECT_EQ(run("popup right\nexpect popup hidden\n"), 0) << messages.str();
    EXPECT_EQ(engine::device().openedURLs().size(), opened);
}

// ---- 90100, the table friezes -----------------------------------------------------

TEST_F(Edges, TableFriezes_ATouchCountsWhenTheFingerGoesDownOnly) {
    enter(90100);
    ASSERT_TRUE(touchNamed("fregio2", "began"));
    ASSERT_TRUE(touchNamed("fregio2", "moved"));
    ASSERT_TRUE(touchNamed("fregio2", "ended"));
    // Frieze 2 starts at 1, and one touch makes it 0. If the move or the lift counted as well, the
    // value would switch again.
    EXPECT_EQ(board(90100, "actualSolution")[1], 0);
    taps("fregio2", 1, 20);   // twice: back to its first look
    EXPECT_EQ(board(90100, "actualSolution")[1], 1);
    EXPECT_DOUBLE_EQ(prop("fregioImmagine2", "alpha"), 1);
}

TEST_F(Edges, TableFriezes_TheSolvedFrameHasNoSquaresAndShowsTheSolution) {
    preset(90100, R"({"actualSolution":[0,1,1,0,0,1,1,0,1],"isSolved":1})");
    enter(90100);
    // Without the squares there is nothing to touch, so a solved board cannot be changed.
    EXPECT_EQ(named("fregio1"), nullptr);
    const int expected[] = {0, 1, 1, 0, 0, 1, 1, 0, 1};
    for (int n = 1; n <= 9; ++n) EXPECT_DOUBLE_EQ(prop("fregioImmagine" + std::to_string(n), "alpha"), expected[n - 1]);
    // The preset marks the record as solved but leaves the object at 0, so a 1 here would mean
    // that the entry had applied the effects again.
    EXPECT_EQ(vh::vhdb().getOggettoStato(90101), 0);   // nothing written again
}

}  // namespace
}  // namespace puzzletest
