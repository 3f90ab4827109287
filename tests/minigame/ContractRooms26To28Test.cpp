// The contract every puzzle frame of rooms 26 to 28 keeps, one table over
// the seven frames: the first visit and its first move, the board shown
// again on re-entry, the solve's world effects written exactly once with
// the solved record even when the frame is left at once, a solved puzzle
// re-entered writing nothing, and the lifetime check played and solved.
#include <functional>

#include "minigame/260100_bilancia/Bilancia.h"
#include "rooms/PuzzleHost.h"
#include "minigame/260200_braille/Braille.h"
#include "minigame/260300_foglio_simpatico/FoglioSimpatico.h"
#include "minigame/270000_lucerne_cripta/LucerneCripta.h"
#include "minigame/270100_carillon/Carillon.h"
#include "minigame/270300_riga_colonna/RigaColonna.h"
#include "minigame/280100_tombino/Tombino.h"
#include "support/PuzzleContract.h"
#include "tests/minigame/PuzzleFixtureRooms26To28.h"

namespace p2628 {
namespace {

using vh::Minigame;
using Move = std::function<void(Puzzles2628&)>;

// Drives the frames through one table of cases, read by three parameterised tests. A row's object
// states and, for the solve test, its saved record go into startPuzzles before enterFrame opens
// the frame, since the frame shows what was stored by then. The row's functions then play the
// touches, and the tests compare the stored record and the object states with what the row
// expects. Frame 10000 is the place to leave to, so that a second enterFrame is a real re-entry.
struct Case {
    const char* name;
    int64_t frame;
    // A function and not a reference, because the tests ask for the module only after the frame
    // has been entered, and ask again after a re-entry.
    std::function<Minigame&()> module;
    Puzzles2628::States playable;          // the object states that make it playable
    Move move;                      // one move from the start
    // The record a re-entry after that move finds (the keys that matter).
    std::function<void(Puzzles2628&, const nlohmann::json&)> checkRecord;
    std::string nearRecord;         // a record one move from the solve
    // Must not return before the module counts as solved: the test checks isSolved right after it,
    // with no step of its own in between.
    Move solve;                     // that move, up to the solve
    Puzzles2628::States effects;           // the world effects of the solve
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// The failed EXPECT does not stop the test, so a missing name falls back to the point (-1, -1)
// instead of reading an empty optional, and the message tells which name it was.
std::pair<double, double> at(Puzzles2628& t, const std::string& name) {
    auto c = t.centreOf(name);
    EXPECT_TRUE(c) << name;
    return c.value_or(std::pair{-1.0, -1.0});
}
// Both centres are read before the drag starts, so a piece that moves under the finger cannot
// shift the target.
void dragNamed(Puzzles2628& t, const std::string& from, const std::string& to) {
    auto a = at(t, from), b = at(t, to);
    t.drag(a.first, a.second, b.first, b.second);
    t.step(100);
}

std::vector<Case> cases() {
    using namespace vh::minigame;
    // Takes the board from Carillon::goal() instead of a written list, so the row stays one lever
    // pull from the solve if the goal changes.
    auto carillonNear = [] {
        return nlohmann::json{{"actualSolution", Carillon::goal()}, {"isSolved", 0}, {"stecchePositionX", -780}}.dump();
    };
    return {
        {"balance260100", 260100, []() -> Minigame& { return vh::shownPuzzle<vh::minigame::Bilancia>(); }, {{260114, 1}},
         [](Puzzles2628& t) {
             t.tapNamed("polvereHotArea");
             t.step(1100);
         },
         [](Puzzles2628&, const nlohmann::json& r) {
             EXPECT_EQ(r["actualSolution"]["livelloPolvere"], 2);
             EXPECT_EQ(r["isSolved"], 0);
         },
         R"({"actualSolution":{"livelloPolvere":4,"pesiSotto":[1,0,1,1,1],"pesiDestra":[0,1,0,0,0]},"pesoInserito":1,"isSolved":0})",
         [](Puzzles2628& t) {
             // Here the near record is four gestures away, not one: the stored powder level is 4,
             // and three taps and the drag of weight 3 are still to come.
             for (int i = 0; i < 3; ++i) t.tapNamed("polvereHotArea");
             dragNamed(t, "pesoHotArea3", "dropPesoArea");
             t.step(1100);
         },
         {{260115, 0}}},
        {"braille260200", 260200, []() -> Minigame& { return vh::shownPuzzle<vh::minigame::Braille>(); }, {{260211, -1}},
         [](Puzzles2628& t) { dragNamed(t, "holder1", "socket2"); },
         [](Puzzles2628&, const nlohmann::json& r) {
             // Both lists are compared whole, so a wrong change to any of the twelve entries
             // fails, not just one at the holder or the socket.
             EXPECT_EQ(r["actualSolution"], nlohmann::json({1, 1, 0, 0, 0, 0}));
             EXPECT_EQ(r["actualSolution2"], nlohmann::json({0, 1, 0, 1, 0, 0}));
             EXPECT_EQ(r["stage"], 1);
         },
         R"({"actualSolution":[0,1,1,1,0,0],"actualSolution2":[1,0,0,0,0,0],"stage":5,"isSolved":0})",
         [](Puzzles2628& t) {
             t.tapNamed("leva");
             t.step(100);
         },
         {{260015, -1}, {260113, -1}, {260212, 0}, {260012, 2}, {260111, 2}}},
        {"ink260300", 260300, []() -> Minigame& { return vh::shownPuzzle<vh::minigame::FoglioSimpatico>(); }, {{260312, -1}},
         [](Puzzles2628& t) {
             t.drag(640, 400, 975, 450);   // the sheet to band 1
             t.step(500);
         },
         [](Puzzles2628&, const nlohmann::json& r) {
             // The entries are fractions, such as the 0.5 and 0.4 of the near record below, so the
             // check asks only that the first has risen above 0.
             EXPECT_GT(r["actualSolution"][0].get<double>(), 0);
             EXPECT_EQ(r["isSolved"], 0);
         },
         R"({"actualSolution":[0.5,0.5,0.5,0.5,0.4],"isSolved":0})",
         [](Puzzles2628& t) {
             // The near record has 0.5 in the first four entries and 0.4 in the fifth, so one more
             // drag to band 5 is enough.
             t.drag(640, 400, 975, 605);   // band 5
             t.step(600);
         },
         {{260305, 0}}},
        {"cryptLamps270000", 270000, []() -> Minigame& { return vh::shownPuzzle<vh::minigame::LucerneCripta>(); }, {},
         [](Puzzles2628& t) {
             t.tapNamed("lucerna1");
             t.step(400);
         },
         [](Puzzles2628&, const nlohmann::json& r) { EXPECT_EQ(r["actualSolution"][0], 1); },
         R"({"actualSolution":[1,0,2,6,0,4,3,7,1,7,0,6,0,0,0,0,0,0],"isSolved":0})",
         [](Puzzles2628& t) { t.tapNamed("lucerna12"); },
         {{270012, 0}, {270008, -1}, {270009, -1}, {270010, -1}}},
        {"musicBox270100", 270100, []() -> Minigame& { return vh::shownPuzzle<vh::minigame::Carillon>(); }, {{270111, -1}},
         [](Puzzles2628& t) {
             // Slots count from 1 and the record from 0: moving the pin from slot 7 to slot 8 of
             // row 1 clears entry [0][6] and sets entry [0][7].
             auto a = Carillon::slotPoint(1, 7, -780), b = Carillon::slotPoint(1, 8, -780);
             t.drag(a.first, a.second, b.first, b.second);
             t.step(100);
         },
         [](Puzzles2628&, const nlohmann::json& r) {
             EXPECT_EQ(r["actualSolution"][0][6], 0);
             EXPECT_EQ(r["actualSolution"][0][7], 1);
         },
         carillonNear(),
         [](Puzzles2628& t) {
             t.tapNamed("leva");
             // The lever's solve comes only with time, so the wait belongs to the move itself.
             t.step(7500);
         },
         {{270011, 0}, {270012, -1}}},
        {"rowsColumns270300", 270300, []() -> Minigame& { return vh::shownPuzzle<vh::minigame::RigaColonna>(); }, {{270311, -1}},
         [](Puzzles2628& t) {
             t.tapNamed("tessera1");
             t.step(1300);
         },
         [](Puzzles2628&, const nlohmann::json& r) { EXPECT_EQ(r["actualSolution"], nlohmann::json({1, 2, 1, 1, 2, 1, 0, 0, 2})); },
         R"({"actualSolution":[1,1,1,1,0,0,1,0,0],"isSolved":0})",
         [](Puzzles2628& t) {
             // Read as three rows of three, the near record holds a 1 only in the first row and
             // the first column, so one tap on tile 1 settles the five entries together.
             t.tapNamed("tessera1");
             t.step(1300);
         },
         {{270312, 0}, {270211, 1}}},
        {"manhole280100", 280100, []() -> Minigame& { return vh::shownPuzzle<vh::minigame::Tombino>(); }, {},
         [](Puzzles2628& t) {
             t.drag(800, 300, 500, 300);   // 60 - 30 degrees
             t.step(300);
         },
         [](Puzzles2628& t, const nlohmann::json& r) {
             EXPECT_EQ(r["actualSolution"], 30);
             // Turning the cover must not count as fitting the piece: object 280110 stays at 0
             // until the solve below sets it.
             EXPECT_EQ(t.state(280110), 0);
         },
         R"({"actualSolution":0,"isSolved":0})",
         [](Puzzles2628& t) {
             // The state changes while the frame is already open, so the objects are reloaded
             // before the brooch is used on them.
             t.set(280110, 1);
             vh::VHScene::reloadObjects(*vh::VHScene::current());
             t.useItem(kBrooch, kFitX, kFitY);
         },
         {{280010, 0}, {280012, 0}, {280011, -1}}},
    };
}

class Puzzles2628Contract : public Puzzles2628, public ::testing::WithParamInterface<Case> {
public:
    // What the shared contract bodies call.
    using Puzzles2628::loop;

    Records recordFor(const std::string& r) { return {{GetParam().frame, r}}; }
    // Reads back just the objects the row lists as effects, in the same type, so the result
    // compares directly with the row's effects.
    States effectsNow() {
        return vhtest::contract::effectStates(GetParam(), [this](int64_t o) { return state(o); });
    }
};

// The record is read after leaving, so it is what the frame really left behind. The re-entered
// module must then hold the same board, for example a powder level of 2 in the balance row.
TEST_P(Puzzles2628Contract, TheFirstMoveIsSavedAndARevisitShowsIt) {
    const Case& c = GetParam();
    startPuzzles(c.playable);
    enterFrame(c.frame);
    ASSERT_EQ(engine::scenes().currentName(), std::to_string(c.frame));
    EXPECT_EQ(c.module().isSolved, 0);
    c.move(*this);
    enterFrame(10000);
    const auto r = record(c.frame);
    ASSERT_TRUE(r.is_object());
    c.checkRecord(*this, r);
    enterFrame(c.frame);
    EXPECT_EQ(c.module().actualSolution, r["actualSolution"]);
}

TEST_P(Puzzles2628Contract, TheSolveWritesItsEffectsWithTheSolvedRecordOnceEvenWhenLeftAtOnce) {
    const Case& c = GetParam();
    startPuzzles(c.playable, recordFor(c.nearRecord));
    enterFrame(c.frame);
    // A near record that was refused, or that loaded as solved already, would make the rest of the
    // test meaningless, so it stops here.
    ASSERT_EQ(c.module().isSolved, 0);
    c.solve(*this);
    ASSERT_EQ(c.module().isSolved, 1);
    // The record and the effects are there at once, before any animation ends.
    EXPECT_EQ(record(c.frame)["isSolved"], 1);
    EXPECT_EQ(effectsNow(), c.effects);
    EXPECT_TRUE(c.module().solvedThisVisit());
    engine::scenes().gotoScene("10000");
    step(3000);
    ASSERT_EQ(engine::scenes().currentName(), "10000");
    // The game goes on: nothing of the solve is written again on a revisit.
    for (auto [o, v] : c.effects) set(o, 7);
    const States moved = effectsNow();
    enterFrame(c.frame);
    // The wait gives a late timer of the solved frame the chance to write before the states are
    // compared.
    step(2000);
    EXPECT_EQ(effectsNow(), moved);
    EXPECT_EQ(c.module().isSolved, 1);
    // The stored solve and the solve made in this visit are told apart: isSolved stays 1, while
    // this flag is false after a re-entry.
    EXPECT_FALSE(c.module().solvedThisVisit());
}

TEST_P(Puzzles2628Contract, TheFramePassesTheLifetimeCheckPlayedAndSolved) {
    vhtest::contract::theFramePassesTheLifetimeCheck(*this, GetParam());
}

// The row names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Frames, Puzzles2628Contract, ::testing::ValuesIn(vhtest::contract::covering(cases())),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace p2628
