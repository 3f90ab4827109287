// The contract every puzzle frame of rooms 21 to 25 keeps, one table over
// the six frames: the start on a first visit, the record of the first move,
// the board restored on re-entry, a solved puzzle re-entered writing
// nothing, the missing piece fitted while the frame is open, the solve's
// world effects applied exactly once when the frame is left during the end
// animation, and the lifetime check played and solved.
#include <functional>

#include "PuzzleFixtureRooms21To25.h"
#include "tests/minigame/AsTheFrame.h"
#include "rooms/PuzzleHost.h"
#include "support/PuzzleContract.h"
#include "minigame/210300_tomba/Tomba.h"
#include "minigame/240200_esagoni/Esagoni.h"
#include "minigame/240400_mortaio/Mortaio.h"
#include "minigame/250100_telegrafo/Telegrafo.h"
#include "minigame/250200_stelle/Stelle.h"
#include "minigame/250400_fogli_finestra/FogliFinestra.h"

namespace p22test {
namespace {

using namespace vh::minigame;
using Act = std::function<void(P22Test&)>;
using Look = std::function<nlohmann::json(P22Test&)>;

// One row of the table. The tests take what differs between frames from the row and work on the
// live module through module(); apart from the mortar, whose frame number is tested by hand in a
// few places, a frame is described by its row alone.
struct Case {
    // Also becomes the test's parameter name, so it must be unique in the table and made of
    // characters googletest accepts there: letters and digits.
    const char* name;
    int64_t frame;
    std::function<vh::Minigame&()> module;
    P22Test::States playable;       // the object states that make it playable
    std::string playableRecord;     // or the record that does
    Look look;                      // what the board shows
    nlohmann::json start;           // ... on a first visit
    Act move;                       // one move from the start
    // May equal start: the telegraph's look is true before and after a press, so for that row the
    // comparison shows only that the value survives the move and the re-entry.
    nlohmann::json afterMove;       // what it shows after the move and on re-entry
    // Empty for the grave lock, which gets near its solve through nearStates instead. The
    // telegraph repeats its playable record here, so its solve has to play the whole sequence.
    std::string nearRecord;         // a record one move from the solve
    // Appended after playable in the list given to startPuzzles.
    P22Test::States nearStates;
    Act solve;                      // that move
    std::string solvedRecord;       // a solved record
    P22Test::States effects;        // the world effects of the solve
    // A null function marks a frame without such a piece, and the fitting test skips that row.
    Act fit;                        // the missing piece fitted while open (or none)
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// ---- moves of the six puzzles ----------------------------------------------------------
void turnRing(P22Test& t, double left) {
    // The argument is the distance to the left; the table expects a drag of 100 to turn the ring
    // by one Tomba::kStep.
    t.drag(1100, 300, 1100 - left, 300, 10);
    t.step(350);
}
// Screen centre of hexagon n, counted from 1, row by row. Odd rows hold 5 tiles and even rows 6,
// so the 22 tiles fill four rows. For n = 20 the loop moves first through 6, 12 and 17 and stops
// in row 4; the column is 4, which gives x = 640 - 331 + 3 * 134 = 711 and y = 192 + 3 * 116 =
// 540.
std::pair<double, double> tile(int n) {
    // first is the number of the leftmost tile in row r. Both advance in the same statement, and
    // the row length is chosen from r before its increment.
    int r = 1, first = 1;
    while (n >= first + (r % 2 == 1 ? 5 : 6)) first += r++ % 2 == 1 ? 5 : 6;
    const int c = n - first + 1;
    return {640 + (r % 2 == 1 ? -263 : -331) + (c - 1) * 134, 192 + (r - 1) * 116};
}
void tapTile(P22Test& t, int n) {
    auto [x, y] = tile(n);
    t.tap(x, y);
    t.step(650);
}
// Comes before the tap on a first visit. The near record already carries altezzaLavagna -300, so
// the solving move taps without it.
void raiseBoard(P22Test& t) { t.drag(640, 600, 640, -400, 10); }
// Holes are numbered from 1 while the board array counts from 0: moving 9 to 2 clears index 8 and
// fills index 1. Hole positions are offsets from (640, 400).
void moveStar(P22Test& t, int from, int to) {
    const auto& h = Stelle::holes();
    t.drag(640 + h[from - 1].x, 400 + h[from - 1].y, 640 + h[to - 1].x, 400 + h[to - 1].y, 8);
}
// The touch is injected in two halves so that the time between them is exactly the length of the
// press, which tells a short signal from a long one. The 80 ms afterwards keep consecutive presses
// apart.
void press(P22Test& t, engine::Ms ms) {
    engine::input().injectTouch("began", 390, 480);
    t.step(ms);
    engine::input().injectTouch("ended", 390, 480);
    t.step(80);
}
// Hands the module a made-up collision between the pestle and piece i, because enter() pauses the
// physics world. The index is looked up after the wait, in the list as it stands then, and at()
// throws if there is no such piece.
void mortarHit(P22Test& t, size_t i) {
    t.step(520);
    engine::CollisionEvent e;
    if (!vh::shownPuzzle<vh::minigame::Mortaio>().holdTouch) vh::shownPuzzle<vh::minigame::Mortaio>().holdTouch = 0;   // the finger holds the pestle
    e.self = vh::shownPuzzle<vh::minigame::Mortaio>().pestleBodyOfVisit;
    e.other = vh::shownPuzzle<vh::minigame::Mortaio>().elementi.at(i).body;
    e.force = 20;
    puzzletest::asTheFrame([&] { vh::shownPuzzle<vh::minigame::Mortaio>().onPostCollision(e); });
    t.step(20);
}
// Calls the lightning directly rather than waiting for it, then lets its own duration and 400 ms
// more pass.
void strikeNow(P22Test& t) {
    puzzletest::asTheFrame([&] { vh::shownPuzzle<vh::minigame::FogliFinestra>().accendiLampo(); });
    t.step(vh::shownPuzzle<vh::minigame::FogliFinestra>().lampoSpeed + 400);
}
// Builds a mortar record of 24 pieces, 8 of each ingredient, all at frame 3. With fungo2 = 1 the
// last two give way to a single piece at frame 2, leaving 23; that piece is the last entry, which
// is where the solving move strikes first.
std::string mortarRecord(int fungo2, int solved = 0) {
    nlohmann::json list = nlohmann::json::array();
    for (const char* el : {"peyote", "mandragola", "fungo"})
        for (int k = 0; k < 8; ++k) list.push_back({{"x", 480 + 8 * k}, {"y", 600}, {"frame", 3}, {"elemento", el}});
    for (int k = 0; k < fungo2; ++k) {
        list.erase(list.end() - 1);
        list.erase(list.end() - 1);
        list.push_back({{"x", 540}, {"y", 600}, {"frame", 2}, {"elemento", "fungo"}});
    }
    // A solved record keeps no pieces, whatever fungo2 was.
    if (solved) list = nlohmann::json::array();
    // The pestle goes in by hand once the world stands still (see enter()).
    return nlohmann::json{{"actualSolution", list}, {"pestelloAttivo", solved}, {"isSolved", solved}}.dump();
}
// The near and the solved record differ only in the last flag and in isSolved; the four sheets are
// the same in both.
std::string sheetsRecord(const std::vector<int>& flags, bool solved) {
    nlohmann::json wait = {{"visibile", 1}, {"esiste", 1}}, hung = {{"visibile", 0}, {"esiste", 1}};
    return nlohmann::json{{"actualSolution", {wait, wait, hung, hung}}, {"actualSolution2", flags}, {"isSolved", solved ? 1 : 0}}
        .dump();
}

std::vector<Case> cases() {
    const std::string tombaSolved = R"({"isSolved":1,"actualSolution":0,"ruotaGrandeAngle":51.42857142857143,"ruotaSopra":0,"ruotaCentro":180,"ruotaSotto":0})";
    nlohmann::json nearHex = {2, 4, 4, 0, 0, 0, 0, 4, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2};
    nlohmann::json solvedHex = nearHex;
    // Index 19 is tile 20, the one the solving move taps; a single tap takes it from 1 to 2.
    solvedHex[19] = 2;
    auto stars = Stelle::startConfiguration();
    auto starsMoved = stars;
    starsMoved[1] = 1;
    starsMoved[8] = 0;
    auto starsNear = nlohmann::json::array({1, 1, 1, 0, 1, 1, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 2, 0});
    auto starsSolved = starsNear;
    // The solving move carries the 2 from hole 11 (index 10) to hole 4 (index 3).
    starsSolved[3] = 2;
    starsSolved[10] = 0;
    // The rows are filled by position, so a field added to or moved within Case must be followed
    // in all six rows.
    return {
        {"graveLock210300", 210300, [] () -> vh::Minigame& { return vh::shownPuzzle<vh::minigame::Tomba>(); }, {{210311, -1}, {210313, -1}}, "",
         [](P22Test&) { return nlohmann::json(vh::shownPuzzle<vh::minigame::Tomba>().ringAngle()); }, 0.0, [](P22Test& t) { turnRing(t, 100); },
         Tomba::kStep, "", {{210311, -1}, {210313, -1}, {210312, 1}},
         [](P22Test& t) { t.useItem("tassello", kTileSlot); }, tombaSolved, {{210314, 0}},
         [](P22Test& t) {
             t.useItem("frammento", kFragment);
             t.useItem("ruota", kWheel);
         }},
        {"hexagonDoor240200", 240200, [] () -> vh::Minigame& { return vh::shownPuzzle<vh::minigame::Esagoni>(); }, {}, "",
         [](P22Test&) { return vh::shownPuzzle<vh::minigame::Esagoni>().actualSolution; }, Esagoni::startConfiguration(),
         [](P22Test& t) {
             raiseBoard(t);
             tapTile(t, 1);
         },
         [] {
             auto b = Esagoni::startConfiguration();
             // The board expected after one tap on tile 1, with the rest as at the start.
             b[0] = 3;
             return b;
         }(),
         nlohmann::json{{"actualSolution", nearHex}, {"isSolved", 0}, {"altezzaLavagna", -300}}.dump(), {},
         [](P22Test& t) { tapTile(t, 20); },
         nlohmann::json{{"actualSolution", solvedHex}, {"isSolved", 1}, {"altezzaLavagna", -300}}.dump(),
         {{240006, 0}, {240211, 0}}, nullptr},
        {"mortar240400", 240400, [] () -> vh::Minigame& { return vh::shownPuzzle<vh::minigame::Mortaio>(); }, {}, R"({"pestelloAttivo":1})",
         [](P22Test&) { return nlohmann::json(vh::shownPuzzle<vh::minigame::Mortaio>().elementi.size()); }, 0,
         [](P22Test& t) {
             t.useItem("peyote", kPeyote);
             t.step(100);
         },
         1, mortarRecord(1), {}, [](P22Test& t) {
             // The frame-2 piece at the end of the list goes first, then a piece from the front;
             // the solve is checked after both hits.
             mortarHit(t, vh::shownPuzzle<vh::minigame::Mortaio>().elementi.size() - 1);
             mortarHit(t, 0);
         },
         mortarRecord(0, 1), {}, [](P22Test& t) { t.useItem("pestello", kPestle); }},
        {"telegraph250100", 250100, [] () -> vh::Minigame& { return vh::shownPuzzle<vh::minigame::Telegrafo>(); }, {}, R"({"canStart":1,"isSolved":0})",
         [](P22Test&) { return nlohmann::json(vh::shownPuzzle<vh::minigame::Telegrafo>().listening); }, true, [](P22Test& t) { press(t, 100); }, true,
         R"({"canStart":1,"isSolved":0})", {},
         [](P22Test& t) {
             // 0 is a short press of 100 ms and 1 a long one of 400 ms. With the 80 ms pauses the
             // twelve presses take 6 * 180 + 6 * 480 = 3960 ms.
             for (int s : {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0}) press(t, s == 0 ? 100 : 400);
         },
         R"({"canStart":1,"isSolved":1})", {{250114, 0}}, [](P22Test& t) { t.useItem("molla", kSpring); }},
        {"starBoard250200", 250200, [] () -> vh::Minigame& { return vh::shownPuzzle<vh::minigame::Stelle>(); }, {}, "",
         [](P22Test&) { return vh::shownPuzzle<vh::minigame::Stelle>().actualSolution; }, stars, [](P22Test& t) { moveStar(t, 9, 2); }, starsMoved,
         nlohmann::json{{"actualSolution", starsNear}, {"isSolved", 0}}.dump(), {},
         [](P22Test& t) { moveStar(t, 11, 4); }, nlohmann::json{{"actualSolution", starsSolved}, {"isSolved", 1}}.dump(),
         {{250012, 1}, {250024, 0}, {250211, 0}, {250212, 0}}, nullptr},
        {"windowSheets250400", 250400, [] () -> vh::Minigame& { return vh::shownPuzzle<vh::minigame::FogliFinestra>(); }, {}, "",
         [](P22Test&) { return vh::shownPuzzle<vh::minigame::FogliFinestra>().actualSolution; }, nlohmann::json::array({nullptr, nullptr, nullptr, nullptr}),
         [](P22Test& t) { t.useItem("foglio2", kSheetSpots[1]); },
         nlohmann::json::array({nullptr, {{"visibile", 1}, {"esiste", 1}}, nullptr, nullptr}),
         sheetsRecord({1, 1, 1, 1, 0}, false), {}, [](P22Test& t) { strikeNow(t); }, sheetsRecord({1, 1, 1, 1, 1}, true),
         {{250413, 5}}, nullptr},
    };
}

class ContractRooms21To25 : public P22Test, public ::testing::WithParamInterface<Case> {
protected:
    Records recordFor(const std::string& r) { return vhtest::contract::recordOf(GetParam(), r); }
    // Reads the current state of the objects named in the row's effects, in a form that compares
    // directly with that list.
    States effectsNow() {
        return vhtest::contract::effectStates(GetParam(), [this](int64_t o) { return state(o); });
    }
    // Opens the row's frame and, for the mortar, prepares it for synthetic hits; pass false to
    // leave the pestle out. A failed ASSERT in here ends this helper but not the test that called
    // it.
    void enter(bool pestle = true) {
        enterFrame(std::to_string(GetParam().frame));
        ASSERT_EQ(sceneName(), std::to_string(GetParam().frame));
        // The mortar's hits here are synthetic: its world stands still, and
        // the pestle goes in only then.
        if (GetParam().frame == 240400) {
            vh::shownPuzzle<vh::minigame::Mortaio>().world.lock()->pause();
            // A solved mortar gets no pestle, so re-entering it adds nothing to what the record
            // shows.
            if (pestle && vh::shownPuzzle<vh::minigame::Mortaio>().isSolved == 0) puzzletest::asTheFrame([&] { vh::shownPuzzle<vh::minigame::Mortaio>().inserisciPestello(); });
        }
        step(100);
    }
};

TEST_P(ContractRooms21To25, AFirstVisitShowsTheStartAndTheFirstMoveSavesAnUnsolvedRecord) {
    const Case& c = GetParam();
    startPuzzles(c.playable, recordFor(c.playableRecord));
    enter();
    EXPECT_EQ(c.look(*this), c.start);
    EXPECT_EQ(c.module().isSolved, 0);
    c.move(*this);
    EXPECT_EQ(c.look(*this), c.afterMove);
    // The record is read after the frame is left, so a save made on leaving counts as well as one
    // made by the move.
    enterFrame("10500");
    auto r = record(c.frame);
    // Must stop the test here: indexing a json value such as an array by key throws.
    ASSERT_TRUE(r.is_object()) << rawRecord(c.frame);
    EXPECT_EQ(r["isSolved"], 0);
}

TEST_P(ContractRooms21To25, LeavingAndReenteringShowsTheBoardOfTheLastMove) {
    const Case& c = GetParam();
    startPuzzles(c.playable, recordFor(c.playableRecord));
    enter();
    c.move(*this);
    enterFrame("10500");
    enter();
    EXPECT_EQ(c.look(*this), c.afterMove);
}

TEST_P(ContractRooms21To25, ASolvedPuzzleReenteredShowsItsEndAndWritesNothing) {
    const Case& c = GetParam();
    States states = c.playable;
    for (auto [o, v] : c.nearStates) states.emplace_back(o, v);
    // The objects start 7 away from what the solve would set, so an effect applied again would
    // show: 250012 starts at 8 and would fall back to 1.
    for (auto [o, v] : c.effects) states.emplace_back(o, v + 7);
    startPuzzles(states, recordFor(c.solvedRecord));
    const States before = effectsNow();
    enter();
    EXPECT_EQ(c.module().isSolved, 1);
    // The move is tried on the solved board too, to show that it cannot change the saved record.
    if (c.frame != 240400) c.move(*this);   // (no ingredient goes into a solved mortar)
    step(8000);
    // The solved state came from the record and must not count as a solve made during this visit.
    EXPECT_FALSE(c.module().solvedThisVisit());
    enterFrame("10500");
    EXPECT_EQ(effectsNow(), before);
    EXPECT_EQ(record(c.frame), nlohmann::json::parse(c.solvedRecord));
}

TEST_P(ContractRooms21To25, FittingTheMissingPieceWhileOpenMakesItPlayableAtOnce) {
    const Case& c = GetParam();
    if (!c.fit) GTEST_SKIP() << "no piece to fit";
    startPuzzles();
    // The pestle is the mortar's missing piece, so it must not be put in by hand here.
    enter(false);
    c.move(*this);
    // The mortar needs its own check. Its ingredient goes in without the pestle, so the board
    // already equals afterMove and the comparison below would fail. Grinding is the proof instead:
    // one hit turns the single piece into two.
    if (c.frame == 240400) {
        // The ingredient lies there; the pestle in, a hit grinds it.
        EXPECT_FALSE(vh::shownPuzzle<vh::minigame::Mortaio>().pestello);
        c.fit(*this);
        mortarHit(*this, 0);
        EXPECT_EQ(vh::shownPuzzle<vh::minigame::Mortaio>().elementi.size(), 2u);
        return;
    }
    // The first move was made without the piece and must have had no visible result.
    EXPECT_NE(c.look(*this), c.afterMove);
    c.fit(*this);
    c.move(*this);
    EXPECT_EQ(c.look(*this), c.afterMove);
}

TEST_P(ContractRooms21To25, LeavingDuringTheEndAnimationStillAppliesTheWorldEffectsExactlyOnce) {
    const Case& c = GetParam();
    States states = c.playable;
    for (auto [o, v] : c.nearStates) states.emplace_back(o, v);
    startPuzzles(states, recordFor(c.nearRecord));
    enter();
    // Guards the row itself: a near record that loads as solved would prove nothing about the
    // solving move.
    ASSERT_EQ(c.module().isSolved, 0);
    c.solve(*this);
    ASSERT_EQ(c.module().isSolved, 1);
    engine::scenes().gotoScene("10500");
    step(3000);
    ASSERT_EQ(sceneName(), "10500");
    EXPECT_EQ(effectsNow(), c.effects);
    EXPECT_EQ(record(c.frame)["isSolved"], 1);
    // 7 is not among the effect values in the table, so a second application on re-entry would
    // overwrite it and be noticed.
    for (auto [o, v] : c.effects) set(o, 7);
    const States moved = effectsNow();
    const auto saved = rawRecord(c.frame);
    enter();
    step(8000);
    EXPECT_EQ(effectsNow(), moved);
    EXPECT_EQ(c.module().isSolved, 1);
}

TEST_P(ContractRooms21To25, TheFramePassesTheLifetimeCheckPlayedAndSolved) {
    const Case& c = GetParam();
    States states = c.playable;
    for (auto [o, v] : c.nearStates) states.emplace_back(o, v);
    // The grave lock has no near record and falls back to its playable one, which is empty too;
    // its object states do the work.
    startPuzzles(states, recordFor(c.nearRecord.empty() ? c.playableRecord : c.nearRecord));
    vhtest::LifetimeCheck check(*loop);
    // These visits go through the checker and not through enter(), so the mortar's world is not
    // paused and its pestle is not put in by hand.
    EXPECT_EQ(check.visit(std::to_string(c.frame), 1000), "") << busySounds();
    EXPECT_EQ(check.visit(std::to_string(c.frame), 0), "") << busySounds();
    EXPECT_EQ(check.visit(std::to_string(c.frame), 9000), "") << busySounds();
}

// Solved, and left at once: the end animation's tweens and timers, the
// sound pauses and the deferred work of the solve all end with the visit.
TEST_P(ContractRooms21To25, LeavingRightAfterTheSolveLeavesNothingRunning) {
    const Case& c = GetParam();
    States states = c.playable;
    for (auto [o, v] : c.nearStates) states.emplace_back(o, v);
    startPuzzles(states, recordFor(c.nearRecord));
    vhtest::LifetimeCheck check(*loop);
    check.rest();
    // The baseline has to be counted in the rest scene, before the frame opens, so that the
    // difference at the end holds just what the visit left behind.
    const auto before = vhtest::LifetimeCheck::count();
    enter();
    c.solve(*this);
    ASSERT_EQ(c.module().isSolved, 1);
    vh::gotoScene(vhtest::LifetimeCheck::kRest);
    step(4000);
    // The counts compare only if the run is back in the scene where the baseline was taken.
    ASSERT_EQ(sceneName(), vhtest::LifetimeCheck::kRest);
    EXPECT_EQ(vhtest::LifetimeCheck::diff(before, vhtest::LifetimeCheck::count()), "") << busySounds();
}

INSTANTIATE_TEST_SUITE_P(Frames, ContractRooms21To25, ::testing::ValuesIn(vhtest::contract::covering(cases())),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace p22test
