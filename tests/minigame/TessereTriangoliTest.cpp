// The triangle tiles of frame 170300.
#include <sqlite3.h>

#include <cmath>
#include <optional>

#include "engine/device/Device.h"
#include "rooms/PuzzleHost.h"
#include "engine/scene/Scene.h"
#include "minigame/170300_tessere_triangoli/TessereTriangoli.h"
#include "runtime/core/GameGeneration.h"
#include "runtime/core/Testi.h"
#include "tests/minigame/PuzzleFixture.h"

namespace {

using vh::minigame::TessereTriangoli;
// The puzzle of the frame shown, made by its host.
vh::minigame::TessereTriangoli& tessereTriangoli() { return vh::shownPuzzle<vh::minigame::TessereTriangoli>(); }

// Tiles are numbered from 1 in the helpers and stored from 0 in the board and the picture lists,
// so tile k is entry k - 1.
class TriangoliTest : public puzzletest::PuzzleTest {
protected:
    // The screen centre of tile k's circle.
    static std::array<double, 2> at(int k) {
        // The table of centres is the one before the panel's shift, so a touch has to take the
        // shift off x: tile 5 at (560, 585) is tapped at (480, 585).
        auto c = TessereTriangoli::tileCentre(k);
        return {c[0] - TessereTriangoli::kShift, c[1]};
    }
    // The default wait outlasts the 650 ms turn, so the next tap counts. A shorter wait leaves the
    // tile in the middle of its turn, which some tests below want.
    void tapTile(int k, engine::Ms wait = 700) {
        tap(at(k)[0], at(k)[1]);
        step(wait);
    }
    // Each entry counts turns of 120 degrees: 0, 1 or 2, where 2 stands for 240.
    std::vector<int> board() { return tessereTriangoli().actualSolution.get<std::vector<int>>(); }
    void solve() {
        const int taps[] = {0, 1, 2, 0, 1, 2, 2, 0, 0, 1, 1, 2, 1};
        for (int k = 1; k <= 13; ++k)
            for (int i = 0; i < taps[k - 1]; ++i) tapTile(k);
    }
};

// Each pair is measured once, since j starts above k. The nearest ones, such as tiles 2 and 3, are
// 55 across and 88 down apart, about 103.8, which leaves a small gap between circles of radius 50.
// If a centre is moved, a touch could fall in two circles.
TEST(TriangoliBoard, TheTilesStandWhereTheRulePutsThemAndNoTwoCirclesOverlap) {
    const std::array<double, 2> centres[13] = {{560, 225}, {505, 317}, {560, 405}, {505, 497}, {560, 585},
                                               {665, 224}, {720, 313}, {665, 404}, {720, 493}, {665, 584},
                                               {825, 315}, {880, 405}, {825, 495}};
    double closest = 1e9;
    for (int k = 1; k <= 13; ++k) {
        EXPECT_EQ(TessereTriangoli::tileCentre(k), centres[k - 1]) << k;
        for (int j = k + 1; j <= 13; ++j) {
            auto a = TessereTriangoli::tileCentre(k), b = TessereTriangoli::tileCentre(j);
            closest = std::min(closest, std::hypot(a[0] - b[0], a[1] - b[1]));
        }
    }
    EXPECT_GE(closest, 103);
    EXPECT_GT(closest, 100);   // two radii
}

// The table of centres is the panel's own, before its shift 80 units to the
// left: so the missing tile lands in the shipped frame's hotspot where it is
// fitted (object 170311, 100 x 100 with its left top corner at 430, 535).
TEST(TriangoliBoard, TheMissingTileLandsOnTheShippedHotspotWhereItIsFitted) {
    const std::string path = std::string(VH_BUILD_DIR) + "/resources/Corvellan.sqlite";
    sqlite3* db = nullptr;
    // Opened read-only, so a missing database fails here instead of being created empty, and the
    // test cannot change the shipped content.
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << path;
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT X, Y, W, H FROM tab_stati WHERE id_oggetto = 170311 AND id_stato = 0", -1,
                                 &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // The hotspot is stored by its corner and size, so half the size is added: 430 + 50 = 480 and
    // 535 + 50 = 585.
    const double cx = sqlite3_column_double(st, 0) + sqlite3_column_double(st, 2) / 2;
    const double cy = sqlite3_column_double(st, 1) + sqlite3_column_double(st, 3) / 2;
    // The columns have been copied into doubles by now. The statement must go before the
    // connection, because sqlite3_close refuses to close while one is still open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    const auto tile = TessereTriangoli::tileCentre(TessereTriangoli::kMissingTile);
    EXPECT_EQ(tile[0] - TessereTriangoli::kShift, cx);
    EXPECT_EQ(tile[1], cy);
}

// The missing tile holds back the whole panel, not just itself: tile 1 is in place, yet its tap
// changes neither the board nor the record.
TEST_F(TriangoliTest, BeforeTheTileIsFittedItIsHiddenAndNoTileTurns) {
    startPuzzles();
    enterFrame(170300);
    ASSERT_EQ(sceneName(), "170300");
    EXPECT_EQ(tessereTriangoli().tessere[4]->alpha, 0);
    tapTile(1);
    EXPECT_EQ(board(), TessereTriangoli::startConfiguration().get<std::vector<int>>());
    EXPECT_TRUE(record(170300).is_null());
    // Fitted while the frame is open: shown, and every tile turns.
    tap(puzzletest::kFitX, puzzletest::kFitY);
    EXPECT_EQ(state(170311), -1);
    EXPECT_EQ(tessereTriangoli().tessere[4]->alpha, 1);
    tapTile(5);
    // Tile 5 starts at 2, so one turn brings it round to 0. This shows that the fitted tile turns
    // at once, without entering the frame again.
    EXPECT_EQ(board()[4], 0);
}

// The turn passes through 360 degrees, but what is left on the picture, the hot area and the
// record must be 0. A kept 360 would look the same and yet no longer match the board's value times
// 120.
TEST_F(TriangoliTest, ATileAt240TurnsToZeroAndNeverTo360) {
    startPuzzles({{170311, -1}});
    enterFrame(170300);
    ASSERT_EQ(board()[1], 2);
    EXPECT_EQ(tessereTriangoli().tessere[1]->rotation, 240);
    tapTile(2);
    EXPECT_EQ(board()[1], 0);
    EXPECT_EQ(tessereTriangoli().tessere[1]->rotation, 0);
    EXPECT_EQ(tessereTriangoli().hotArea[1]->rotation, 0);
    EXPECT_EQ(record(170300)["actualSolution"][1], 0);
}

TEST_F(TriangoliTest, WhileATileTurnsNoTapCountsAndAfterItTheNextDoes) {
    startPuzzles({{170311, -1}});
    enterFrame(170300);
    tapTile(1, 100);
    // 100 ms into the turn the tile is drawn slightly enlarged. This shows that the turn is still
    // running when the next two taps arrive.
    EXPECT_NEAR(tessereTriangoli().tessere[0]->xScale, 1.05, 0.01);
    tapTile(3, 100);
    tapTile(1, 100);
    // With the three waits of 100 ms this makes 700 ms, past the 650 ms of the first turn. Tile 1
    // has moved once, from 0 to 1, and tile 3 keeps its starting 1: taps during a turn are
    // dropped, not queued.
    step(400);
    auto b = board();
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[2], 1);
    EXPECT_EQ(tessereTriangoli().tessere[0]->xScale, 1);
    tapTile(3);
    EXPECT_EQ(board()[2], 2);
}

TEST_F(TriangoliTest, TheTileLastTurnedLiesOnTopButItsNeighboursCircleStillTakesTheTouch) {
    startPuzzles({{170311, -1}});
    enterFrame(170300);
    tapTile(1);
    auto& centro = *tessereTriangoli().centro;
    // The last child of a group is drawn last, so the turned tile lies above its neighbours.
    EXPECT_EQ(centro.children().back().get(), tessereTriangoli().tessere[0].get());
    // A point of a neighbour's circle that tile 1's picture covers.
    const auto& over = *tessereTriangoli().tessere[0];
    std::optional<std::array<double, 2>> point;
    int neighbour = 0;
    // Walks a grid of 5 units around each neighbour's centre and stops at the first point that
    // tile 1's picture also covers. The limit of 48 keeps the point inside the neighbour's circle
    // of radius 50, so the tap is not decided by the edge.
    for (int j = 2; j <= 13 && !point; ++j)
        for (double dy = -45; dy <= 45 && !point; dy += 5)
            for (double dx = -45; dx <= 45 && !point; dx += 5)
                if (std::hypot(dx, dy) < 48 && over.hitTest(at(j)[0] + dx, at(j)[1] + dy)) {
                    point = {at(j)[0] + dx, at(j)[1] + dy};
                    neighbour = j;
                }
    ASSERT_TRUE(point) << "tile 1's picture covers no neighbour's circle";
    const int before = board()[neighbour - 1];
    tap((*point)[0], (*point)[1]);
    step(700);
    // The touch goes by circle and not by drawing order: the neighbour advances one step, with 2
    // wrapping to 0, and tile 1 stays at 1.
    EXPECT_EQ(board()[neighbour - 1], (before + 1) % 3) << neighbour;
    EXPECT_EQ(board()[0], 1);
}

TEST_F(TriangoliTest, ThirteenTapsSolveTheStartAndThePopupFollowsASecondLaterOnce) {
    startPuzzles({{170311, -1}});
    enterFrame(170300);
    // Taps needed per tile to come back to 0: none from 0, two from 1 and one from 2. They add up
    // to 13, so the tap made while `done` is 12 is the last.
    const int taps[] = {0, 1, 2, 0, 1, 2, 2, 0, 0, 1, 1, 2, 1};
    int done = 0;
    for (int k = 1; k <= 13; ++k)
        for (int i = 0; i < taps[k - 1]; ++i, ++done) {
            if (done == 12) {   // the solving tap: it ends its turn 650 ms later
                tapTile(k, 0);
                // Stops 10 ms after the last turn ends: the solve is already saved, while the
                // popup is still almost a second away. The 1000 ms step further down then crosses
                // that moment.
                step(660);
            } else {
                tapTile(k);
            }
        }
    EXPECT_EQ(done, 13);
    // Compares the whole record, so an extra or missing key fails as well.
    EXPECT_EQ(record(170300), (nlohmann::json{{"actualSolution", std::vector<int>(13, 0)}, {"isSolved", 1}}));
    EXPECT_EQ(state(170115), 0);
    EXPECT_EQ(state(170312), 1);
    EXPECT_EQ(state(170313), 1);
    EXPECT_TRUE(achieved("triangoli"));
    EXPECT_FALSE(tessereTriangoli().listening);
    EXPECT_FALSE(vh::gameUI().popupShown());
    step(1000);
    EXPECT_TRUE(vh::gameUI().popupShown());
    vh::gameUI().hidePopup();
    // Long enough for a second popup to appear if the delayed call were repeated.
    step(3000);
    EXPECT_FALSE(vh::gameUI().popupShown());
    // A solved panel takes no touches and shows no popup again.
    enterFrame(puzzletest::kElsewhere);
    enterFrame(170300);
    tapTile(1);
    step(2000);
    EXPECT_EQ(board()[0], 0);
    EXPECT_FALSE(vh::gameUI().popupShown());
}

TEST_F(TriangoliTest, LeavingWithinTheSecondAfterTheSolveShowsThePopupOverTheNextFrame) {
    // Tile 13 at 2 is the last one out of place, so a single tap solves the panel.
    startPuzzles({{170311, -1}}, {{170300, R"({"actualSolution":[0,0,0,0,0,0,0,0,0,0,0,0,2],"isSolved":0})"}});
    enterFrame(170300);
    tapTile(13, 660);
    ASSERT_EQ(tessereTriangoli().isSolved, 1);
    engine::scenes().gotoScene(std::to_string(puzzletest::kElsewhere));
    // About 210 ms after the solve, too early for the popup. The next 1000 ms pass its moment
    // while the other frame is shown, so the delay must outlive the puzzle's own frame.
    step(200);
    ASSERT_EQ(sceneName(), std::to_string(puzzletest::kElsewhere));
    EXPECT_FALSE(vh::gameUI().popupShown());
    step(1000);
    EXPECT_TRUE(vh::gameUI().popupShown());
    EXPECT_EQ(vh::gameUI().msgPopupmainTxt->text(), vh::testoLingua(34));
    EXPECT_EQ(state(170312), 1);
    // Its close button works over the other frame.
    vh::gameUI().pressPopupButton(false);
    step(500);
    EXPECT_FALSE(vh::gameUI().popupShown());
}

// Unlike a change of frame, a new game must cancel the waiting popup, which belongs to the game
// before it. The 2000 ms run well past the moment it was due.
TEST_F(TriangoliTest, ANewGameWithinTheSecondAfterTheSolveDropsThePopup) {
    startPuzzles({{170311, -1}}, {{170300, R"({"actualSolution":[0,0,0,0,0,0,0,0,0,0,0,0,2],"isSolved":0})"}});
    enterFrame(170300);
    tapTile(13, 660);
    ASSERT_EQ(tessereTriangoli().isSolved, 1);
    engine::scenes().gotoScene(std::to_string(puzzletest::kElsewhere));
    vh::startNewGameGeneration();
    step(2000);
    EXPECT_FALSE(vh::gameUI().popupShown());
}

// The first turn ends and is saved as 1; the second is cut 200 ms into its 650. The record must
// not read 2, and on re-entry the tile stands at 120 degrees in its normal size, ready for
// touches.
TEST_F(TriangoliTest, LeavingDuringATurnKeepsTheBoardOfTheLastCompletedTurn) {
    startPuzzles({{170311, -1}});
    enterFrame(170300);
    tapTile(1);
    tapTile(1, 200);   // cut short
    vh::gotoScene(std::to_string(puzzletest::kElsewhere));
    step(2000);
    EXPECT_EQ(record(170300)["actualSolution"][0], 1);
    enterFrame(170300);
    EXPECT_EQ(board()[0], 1);
    EXPECT_EQ(tessereTriangoli().tessere[0]->rotation, 120);
    EXPECT_EQ(tessereTriangoli().tessere[0]->xScale, 1);
    EXPECT_TRUE(tessereTriangoli().listening);
}

// The popup's left button: the address of text 51, else that of text 58.
struct LinkCase {
    const char* name;
    std::string first, fallback;
    std::vector<std::string> opened;
    friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
};

class TriangoliLink : public TriangoliTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(TriangoliLink, TheLeftButtonOpensTheFirstAddressThatOpens) {
    const LinkCase& c = GetParam();
    startPuzzles({{170311, -1}}, {{170300, R"({"actualSolution":[0,0,0,0,0,0,0,0,0,0,0,0,2],"isSolved":0})"}});
    // The list counts from 0, so text n is entry n - 1.
    vh::testiJSON[51 - 1].texts["en"] = c.first;
    vh::testiJSON[58 - 1].texts["en"] = c.fallback;
    enterFrame(170300);
    // The device's list may already hold addresses, so its length is noted here and just the part
    // added after it is compared at the end.
    const size_t before = engine::device().openedURLs().size();
    tapTile(13, 660);
    step(1000);
    ASSERT_TRUE(vh::gameUI().popupShown());
    EXPECT_EQ(vh::gameUI().msgPopupmainTxt->text(), vh::testoLingua(34));
    ASSERT_TRUE(vh::gameUI().pressPopupButton(true));
    step(500);
    // The popup closes even in the case where neither address opens.
    EXPECT_FALSE(vh::gameUI().popupShown());
    const auto& urls = engine::device().openedURLs();
    EXPECT_EQ(std::vector<std::string>(urls.begin() + static_cast<long>(before), urls.end()), c.opened);
}

// The three cases cover the order of the attempts: a good first address keeps the second from
// being opened, a bad first one falls through to the second, and two bad ones open nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriangoliLink,
    ::testing::Values(LinkCase{"firstOpens", "https://example.com/a", "https://example.com/b", {"https://example.com/a"}},
                      LinkCase{"fallbackOpens", "not an address", "https://example.com/b", {"https://example.com/b"}},
                      LinkCase{"neitherOpens", "not an address", "nor this", {}}),
    [](const ::testing::TestParamInfo<LinkCase>& i) { return std::string(i.param.name); });

}  // namespace
