// The contract every puzzle frame keeps, one table over the triangle tiles,
// the planetarium, the anagram and the colour wheels: the start on a first
// visit, the record of the first move, the board restored on re-entry, a new
// game in the same run, a solved puzzle re-entered writing nothing, the
// missing piece fitted while the frame is open, the solve's world effects
// applied exactly once when the frame is left during the end animation, and
// the lifetime check played, solved, and left during the end animation.
#include <functional>

#include "minigame/170300_tessere_triangoli/TessereTriangoli.h"
#include "rooms/PuzzleHost.h"
#include "minigame/180400_planetario/Planetario.h"
#include "minigame/180500_anagramma/Anagramma.h"
#include "minigame/190100_ruota_colori/RuotaColori.h"
#include "support/PuzzleContract.h"
#include "tests/minigame/PuzzleFixtureRooms17To19.h"

namespace {

using p19test::PuzzleTest;
using vh::Minigame;
using vh::minigame::Anagramma;
using vh::minigame::TessereTriangoli;

struct Case {
    const char* name;
    int64_t frame;
    std::function<Minigame&()> module;
    std::function<nlohmann::json()> board;   // what the module shows now
    PuzzleTest::States playable;             // the object states that make it playable
    nlohmann::json start;                    // the board shown on a first visit
    std::function<void(PuzzleTest&)> move;   // one move from the start
    nlohmann::json recordAfterMove;
    nlohmann::json boardAfterMove;           // what a re-entry shows
    std::string nearRecord;                  // a record one move from the solve
    std::function<void(PuzzleTest&)> solve;  // that move, up to the solve itself
    std::string solvedRecord;                // a solved record
    PuzzleTest::States effects;              // the world effects of the solve
    std::vector<std::pair<double, double>> fit;   // the hotspots that fit the missing pieces
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// Tile k's circle on the screen.
void tapTile(PuzzleTest& t, int k) {
    auto c = TessereTriangoli::tileCentre(k);
    t.tap(c[0] - TessereTriangoli::kShift, c[1]);
    t.step(700);
}
// The day field stepped once: the touch goes down on the field's centre,
// the second move steps.
void stepDay(PuzzleTest& t, int dir) {
    t.touch("began", 577, 488);
    t.touch("moved", 577 + 23 * dir, 488);
    t.touch("moved", 577 + 24 * dir, 488);
    t.touch("ended", 577 + 24 * dir, 488);
}
// The letter of slot `from` dropped on slot `to`.
void dropLetter(PuzzleTest& t, int from, int to) {
    t.drag(640 + Anagramma::slotX(from), 250, 640 + Anagramma::slotX(to), 250, 6);
}
// A quick tap on a wheel's area (the left one turns anticlockwise).
void turnWheel(PuzzleTest& t, double x, double y) {
    t.touch("began", x, y);
    t.step(320);
}

nlohmann::json anagramWith(std::initializer_list<std::pair<int, int>> swaps, const nlohmann::json& base) {
    nlohmann::json b = base;
    for (auto [i, j] : swaps) std::swap(b[i - 1], b[j - 1]);
    return b;
}

std::vector<Case> cases() {
    const nlohmann::json tilesAfter = {1, 2, 1, 0, 2, 1, 1, 0, 0, 2, 2, 1, 2};
    const nlohmann::json lettersAfter = anagramWith({{1, 2}}, Anagramma::startConfiguration());
    return {
        {"triangleTiles170300", 170300, [] () -> Minigame& { return vh::shownPuzzle<vh::minigame::TessereTriangoli>(); },
         [] { return vh::shownPuzzle<vh::minigame::TessereTriangoli>().actualSolution; }, {{170311, -1}},
         TessereTriangoli::startConfiguration(), [](PuzzleTest& t) { tapTile(t, 1); },
         nlohmann::json{{"actualSolution", tilesAfter}, {"isSolved", 0}}, tilesAfter,
         R"({"actualSolution":[0,0,0,0,0,0,0,0,0,0,0,0,2],"isSolved":0})", [](PuzzleTest& t) { tapTile(t, 13); },
         R"({"actualSolution":[0,0,0,0,0,0,0,0,0,0,0,0,0],"isSolved":1})", {{170115, 0}, {170312, 1}, {170313, 1}},
         {{p19test::kFitX, p19test::kFitY}}},
        {"planetarium180400", 180400, [] () -> Minigame& { return vh::shownPuzzle<vh::minigame::Planetario>(); },
         [] { return nlohmann::json{vh::shownPuzzle<vh::minigame::Planetario>().annoNum, vh::shownPuzzle<vh::minigame::Planetario>().meseNum, vh::shownPuzzle<vh::minigame::Planetario>().giornoNum}; },
         {{180411, -1}, {180412, -1}}, nlohmann::json{1958, 1, 5},
         [](PuzzleTest& t) {
             stepDay(t, 1);
             t.step(3100);
         },
         nlohmann::json{{"actualSolution", nlohmann::json::array()}, {"isSolved", 0}, {"annoNum", 1958}, {"meseNum", 1}, {"giornoNum", 6}},
         nlohmann::json{1958, 1, 6}, R"({"actualSolution":[],"isSolved":0,"annoNum":1914,"meseNum":5,"giornoNum":2})",
         [](PuzzleTest& t) { stepDay(t, -1); },
         R"({"actualSolution":[],"isSolved":1,"annoNum":1914,"meseNum":5,"giornoNum":1})", {{180413, 0}},
         {{p19test::kFitX, p19test::kFitY}, {p19test::kFit2X, p19test::kFitY}}},
        {"anagram180500", 180500, [] () -> Minigame& { return vh::shownPuzzle<vh::minigame::Anagramma>(); },
         [] { return vh::shownPuzzle<vh::minigame::Anagramma>().actualSolution; }, {{180513, -1}}, Anagramma::startConfiguration(),
         [](PuzzleTest& t) { dropLetter(t, 1, 2); }, nlohmann::json{{"actualSolution", lettersAfter}, {"isSolved", 0}},
         lettersAfter,
         nlohmann::json{{"actualSolution", anagramWith({{14, 15}}, Anagramma::solutionBoard())}, {"isSolved", 0}}.dump(),
         [](PuzzleTest& t) { dropLetter(t, 14, 15); },
         nlohmann::json{{"actualSolution", Anagramma::solutionBoard()}, {"isSolved", 1}}.dump(),
         {{180019, 1}, {180114, 1}, {180116, -1}, {180510, 0}, {180511, 1}, {180018, 1}, {180113, 1}},
         {{p19test::kFitX, p19test::kFitY}}},
        {"colourWheels190100", 190100, [] () -> Minigame& { return vh::shownPuzzle<vh::minigame::RuotaColori>(); },
         [] {
             auto& m = vh::shownPuzzle<vh::minigame::RuotaColori>();
             return nlohmann::json{m.actualSolution, m.actualSolution2, m.actualSolution3};
         },
         {{190115, 1}}, nlohmann::json{{0, 150, 75, 300}, {0, 0, 0, 0}, {0, 0, 0, 0}},
         [](PuzzleTest& t) { turnWheel(t, 776, 226); },
         nlohmann::json{{"actualSolution", {0, 135, 75, 300}}, {"actualSolution2", {0, 345, 0, 0}},
                        {"actualSolution3", {0, 15, 0, 0}}, {"isSolved", 0}},
         nlohmann::json{{0, 135, 75, 300}, {0, 345, 0, 0}, {0, 15, 0, 0}},
         R"({"actualSolution":[0,0,0,15],"actualSolution2":[0,0,0,0],"actualSolution3":[0,0,0,0],"isSolved":0})",
         [](PuzzleTest& t) { turnWheel(t, 776, 585); },
         R"({"actualSolution":[0,0,0,0],"actualSolution2":[0,0,0,345],"actualSolution3":[0,0,0,15],"isSolved":1})",
         {{190014, 3}, {190315, 3}, {190112, 0}}, {{p19test::kFitX, p19test::kFitY}}},
    };
}

class ContractRooms17To19 : public PuzzleTest, public ::testing::WithParamInterface<Case> {
public:
    // What the shared contract bodies call.
    using PuzzleTest::enterFrame;
    using PuzzleTest::loop;
    using PuzzleTest::sceneName;
    using PuzzleTest::state;
    static constexpr int64_t kElsewhere = p19test::kElsewhere;
    void enterFirstTime(int64_t frame) { enterFrame(frame); }
    nlohmann::json shownBoard() { return GetParam().board(); }
    void tapUnrelatedRule() { tap(p19test::kOtherX, p19test::kOtherY); }
    int64_t unrelatedRuleObject() const { return GetParam().frame + 99; }

    Records recordFor(const std::string& r) { return vhtest::contract::recordOf(GetParam(), r); }
    States effectsNow() {
        return vhtest::contract::effectStates(GetParam(), [this](int64_t o) { return state(o); });
    }
};

TEST_P(ContractRooms17To19, AFirstVisitShowsTheStartAndTheFirstMoveSavesAnUnsolvedRecord) {
    vhtest::contract::firstVisitShowsTheStartAndTheFirstMoveSavesItsRecord(*this, GetParam());
}

TEST_P(ContractRooms17To19, LeavingAndReenteringShowsTheBoardOfTheLastMove) {
    vhtest::contract::leavingAndReenteringShowsTheBoardOfTheLastMove(*this, GetParam());
}

TEST_P(ContractRooms17To19, ANewGameInTheSameRunStartsFromTheStartBoard) {
    vhtest::contract::aNewGameInTheSameRunStartsFromTheStartBoard(*this, GetParam());
}

TEST_P(ContractRooms17To19, ASolvedPuzzleReenteredShowsItsEndAndWritesNothing) {
    vhtest::contract::aSolvedPuzzleReenteredShowsItsEndAndWritesNothing(*this, GetParam());
}

TEST_P(ContractRooms17To19, AnUnrelatedRuleOfTheFrameChangesNothingInThePuzzle) {
    vhtest::contract::anUnrelatedRuleOfTheFrameChangesNothingInThePuzzle(*this, GetParam());
}

TEST_P(ContractRooms17To19, FittingTheMissingPieceWhileOpenMakesItPlayableAtOnce) {
    const Case& c = GetParam();
    startPuzzles();
    enterFrame(c.frame);
    c.move(*this);
    EXPECT_NE(record(c.frame), c.recordAfterMove);
    for (auto [x, y] : c.fit) tap(x, y);
    step(100);
    for (auto [o, v] : c.playable) EXPECT_EQ(state(o), v) << o;
    c.move(*this);
    EXPECT_EQ(record(c.frame), c.recordAfterMove);
}

TEST_P(ContractRooms17To19, LeavingDuringTheEndAnimationStillAppliesTheWorldEffectsExactlyOnce) {
    const Case& c = GetParam();
    startPuzzles(c.playable, recordFor(c.nearRecord));
    enterFrame(c.frame);
    ASSERT_EQ(c.module().isSolved, 0);
    c.solve(*this);
    ASSERT_EQ(c.module().isSolved, 1);
    engine::scenes().gotoScene(std::to_string(p19test::kElsewhere));   // the end animation is cut short
    step(3000);
    ASSERT_EQ(sceneName(), std::to_string(p19test::kElsewhere));
    EXPECT_EQ(effectsNow(), c.effects);
    EXPECT_EQ(record(c.frame), nlohmann::json::parse(c.solvedRecord));
    // Of these puzzles only the triangle tiles offer a popup after the solve,
    // and theirs follows the player to the next frame.
    EXPECT_EQ(vh::gameUI().popupShown(), c.frame == 170300);
    vh::gameUI().hidePopup();
    step(500);
    // The game goes on; nothing of the solve is written again.
    for (auto [o, v] : c.effects) set(o, 7);
    const States moved = effectsNow();
    const auto saved = record(c.frame);
    enterFrame(c.frame);
    step(3000);
    EXPECT_EQ(effectsNow(), moved);
    EXPECT_EQ(record(c.frame), saved);
    EXPECT_EQ(c.module().isSolved, 1);
}

TEST_P(ContractRooms17To19, TheFramePassesTheLifetimeCheckLockedPlayedAndSolved) {
    const Case& c = GetParam();
    startPuzzles({}, recordFor(c.nearRecord));
    vhtest::LifetimeCheck check(*loop);
    EXPECT_EQ(check.visit(std::to_string(c.frame), 1000), "") << busySounds();
    for (auto [o, v] : c.playable) set(o, v);
    EXPECT_EQ(check.visit(std::to_string(c.frame), 1000), "") << busySounds();
    EXPECT_EQ(check.visit(std::to_string(c.frame), 0), "") << busySounds();
}

TEST_P(ContractRooms17To19, TheFramePassesTheLifetimeCheckLeftDuringTheEndAnimation) {
    const Case& c = GetParam();
    startPuzzles(c.playable, recordFor(c.nearRecord));
    vhtest::LifetimeCheck check(*loop);
    check.rest();
    const auto before = vhtest::LifetimeCheck::count();
    enterFrame(c.frame);
    c.solve(*this);
    ASSERT_EQ(c.module().isSolved, 1);
    enterFrame(vhtest::LifetimeCheck::kRest);
    step(3000);
    EXPECT_EQ(vhtest::LifetimeCheck::diff(before, vhtest::LifetimeCheck::count()), "") << busySounds();
}

INSTANTIATE_TEST_SUITE_P(Frames, ContractRooms17To19, ::testing::ValuesIn(vhtest::contract::covering(cases())),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
