// The contract every puzzle frame keeps, one table over the four frames of
// rooms 11, 12 and 14: the start on a first visit, the record of the first
// move, the board restored on re-entry, a new game in the same run, a
// solved puzzle re-entered writing nothing, the missing piece fitted while
// the frame is open, a rule of the frame that has nothing to do with the
// puzzle, and the solve's world effects applied exactly once when the frame
// is left during the end.
#include <functional>

#include "minigame/110100_lampadari/Lampadari.h"
#include "rooms/PuzzleHost.h"
#include "minigame/110200_minimo_quadrato/MinimoQuadrato.h"
#include "minigame/120100_portone/Portone.h"
#include "minigame/140100_mattonelle_bagno/MattonelleBagno.h"
#include "support/PuzzleContract.h"
#include "tests/minigame/PuzzleFixtureRooms11To14.h"

namespace puzzles1114 {
namespace {

using vh::minigame::MinimoQuadrato;

struct Case {
    const char* name;
    int64_t frame;
    std::function<vh::Minigame&()> module;
    std::function<nlohmann::json()> board;    // the board the module shows
    PuzzleTest::States playable;              // the object states that make it playable
    nlohmann::json start;                     // the board of a first visit
    std::function<void(PuzzleTest&)> move;    // one move from the start
    nlohmann::json recordAfterMove;           // the record after it
    nlohmann::json boardAfterMove;            // what a re-entry shows
    std::string nearRecord;                   // a record one move from the solve
    std::function<void(PuzzleTest&)> solve;   // that move, up to the solve itself
    std::function<bool()> solved;             // whether the puzzle counts as solved now
    PuzzleTest::States solvedStates;          // the states of a game that solved it
    std::string solvedRecord;                 // the record of a game that solved it
    PuzzleTest::States effects;               // the world effects of the solve
    // The effects a re-entry after the solve never writes again.
    std::vector<int64_t> keptOnReentry;
    std::vector<Spot> fit;                    // taps that fit the missing piece (none: nothing missing)
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

nlohmann::json corners(const std::vector<std::pair<int, int>>& cells) {
    nlohmann::json j = nlohmann::json::array();
    for (auto [c, r] : cells) j.push_back({385 + 34 * c - 640, 54 + 34 * r - 400});
    return j;
}
// The squares of a layout that covers the board, in square order.
const std::vector<std::pair<int, int>> kSolvedCells{{16, 1}, {13, 1}, {16, 3}, {16, 7}, {16, 11},
                                                     {1, 10}, {11, 10}, {10, 4}, {1, 1}};
std::vector<MinimoQuadrato::Corner> canvas(const nlohmann::json& stored) {
    std::vector<MinimoQuadrato::Corner> out;
    for (const auto& p : stored) out.push_back({p[0].get<double>() + 640, p[1].get<double>() + 400});
    return out;
}
nlohmann::json squaresRecord(const nlohmann::json& positions, int solved) {
    return {{"actualPosition", positions}, {"actualSolution", MinimoQuadrato::counts(canvas(positions))}, {"isSolved", solved}};
}

std::vector<Case> cases() {
    using namespace vh::minigame;
    auto lamp = [] () -> vh::Minigame& { return vh::shownPuzzle<vh::minigame::Lampadari>(); };
    auto squares = [] () -> vh::Minigame& { return vh::shownPuzzle<vh::minigame::MinimoQuadrato>(); };
    auto door = [] () -> vh::Minigame& { return vh::shownPuzzle<vh::minigame::Portone>(); };
    auto tiles = [] () -> vh::Minigame& { return vh::shownPuzzle<vh::minigame::MattonelleBagno>(); };

    // 110200: a press and release on square 9 moves it one cell left and up;
    // the check brings square 8 onto the lattice.
    nlohmann::json squaresAfter = MinimoQuadrato::startConfiguration();
    squaresAfter[8] = {119 - 34, -142 - 34};
    squaresAfter[7] = {-289, -40};
    nlohmann::json near = corners(kSolvedCells);
    near[0] = {-500, 100};   // square 1 left of the board
    nlohmann::json solvedSquares = corners(kSolvedCells);

    const nlohmann::json lampRecord = {{"actualSolution", {2, 1, 1, 1}}, {"isSolved", 0}};
    const nlohmann::json doorStart = nlohmann::json::parse("[[180,0],[300,0]]");
    const nlohmann::json doorAfter = nlohmann::json::parse("[[210,30],[300,0]]");
    const nlohmann::json tilesAfter = {2, 2, 1, 3, 1, 0, 0, 1, 0, 2, 0};
    return {
        {"chandeliers110100", 110100, lamp, [] { return vh::shownPuzzle<vh::minigame::Lampadari>().actualSolution; }, {{110106, 1}},
         nlohmann::json{1, 1, 1, 1}, [](PuzzleTest& t) { t.tap(Lampadari::kDxX, Lampadari::kButtonY); }, lampRecord,
         nlohmann::json{2, 1, 1, 1}, R"({"actualSolution":[1,2,2,1],"isSolved":0})",
         [](PuzzleTest& t) { t.tap(Lampadari::kSxX, Lampadari::kButtonY); }, [] { return vh::shownPuzzle<vh::minigame::Lampadari>().isSolved == 1; },
         {{110106, 1}}, R"({"actualSolution":[1,2,3,1],"isSolved":1})",
         {{110016, -1}, {110017, -1}, {110018, -1}, {110019, 0}, {110020, 0}, {110021, 0}, {110116, 1}},
         {110016, 110017, 110018, 110019, 110020, 110021, 110116}, {kBall}},
        {"squares110200", 110200, squares, [] { return vh::shownPuzzle<vh::minigame::MinimoQuadrato>().actualPosition; }, {{110212, -1}},
         MinimoQuadrato::startConfiguration(), [](PuzzleTest& t) { t.tapNamed("quadrato9"); },
         squaresRecord(squaresAfter, 0), squaresAfter, squaresRecord(near, 0).dump(),
         [](PuzzleTest& t) {
             // Square 1's corner dropped inside cell (16, 1), which it then fills.
             auto [x, y] = t.centreOf("quadrato1");
             t.drag(x, y, 929 + 10 + 68, 88 + 10 + 68);
         },
         [] { return vh::shownPuzzle<vh::minigame::MinimoQuadrato>().isSolved == 1; }, {{110212, -1}}, squaresRecord(solvedSquares, 1).dump(),
         {{110014, 2}, {110214, 0}, {110215, 0}, {110216, 0}, {110213, 0}}, {110014, 110213, 110214, 110215, 110216}, {}},
        {"mainDoor120100", 120100, door, [] { return vh::shownPuzzle<vh::minigame::Portone>().actualSolution; }, {{120111, -1}, {120112, -1}},
         doorStart,
         [](PuzzleTest& t) {
             t.tap(420, 390);
             t.step(600);
         },
         nlohmann::json{{"actualSolution", doorAfter}}, doorAfter, R"({"actualSolution":[[330,150],[0,60]]})",
         [](PuzzleTest& t) {
             t.tap(420, 390);
             t.step(600);
             t.tap(kKeySx);
             t.tap(kKeyDx);
         },
         [] { return vh::vhdb().getOggettoStato(120013) == 1; },
         {{120111, -1}, {120112, -1}, {120113, -1}, {120114, -1}, {120013, 1}},
         R"({"actualSolution":[[0,180],[0,60]]})",
         {{10002, 1}, {10201, 1}, {10204, -1}, {10205, -1}, {110111, 1}, {10303, 0}, {10410, -1}, {10412, 0}, {120013, 1}},
         {10303, 10410, 10412}, {kLionSx, kLionDx}},
        {"bathroomTiles140100", 140100, tiles, [] { return vh::shownPuzzle<vh::minigame::MattonelleBagno>().actualSolution; }, {},
         MattonelleBagno::startConfiguration(), [](PuzzleTest& t) { t.tap(447, 304); },
         nlohmann::json{{"actualSolution", tilesAfter}, {"isSolved", 0}}, tilesAfter,
         R"({"actualSolution":[0,0,0,0,0,0,0,0,0,0,3],"isSolved":0})", [](PuzzleTest& t) { t.tap(1055, 608); },
         [] { return vh::shownPuzzle<vh::minigame::MattonelleBagno>().isSolved == 1; }, {}, R"({"actualSolution":[0,0,0,0,0,0,0,0,0,0,0],"isSolved":1})",
         {{140011, 1}, {140111, 0}}, {140011, 140111}, {}},
    };
}

class ContractRooms11To14 : public PuzzleTest, public ::testing::WithParamInterface<Case> {
public:
    // What the shared contract bodies call.
    using PuzzleTest::enterFrame;
    using PuzzleTest::loop;
    using PuzzleTest::sceneName;
    using PuzzleTest::state;
    static constexpr int64_t kElsewhere = kRest;
    // A first visit comes in from the rest frame.
    void enterFirstTime(int64_t frame) {
        enterFrame(kRest);
        enterFrame(frame);
    }
    nlohmann::json shownBoard() { return GetParam().board(); }
    void tapUnrelatedRule() { tap(kOther); }
    int64_t unrelatedRuleObject() const { return GetParam().frame + 30; }

    Records recordFor(const std::string& r) { return vhtest::contract::recordOf(GetParam(), r); }
    States now(const States& which) {
        States s;
        for (auto [o, v] : which) s.emplace_back(o, state(o).value_or(-99));
        return s;
    }
    std::vector<int> now(const std::vector<int64_t>& which) {
        std::vector<int> s;
        for (auto o : which) s.push_back(state(o).value_or(-99));
        return s;
    }
};

TEST_P(ContractRooms11To14, AFirstVisitShowsTheStartAndTheFirstMoveSavesItsRecord) {
    vhtest::contract::firstVisitShowsTheStartAndTheFirstMoveSavesItsRecord(*this, GetParam());
}

TEST_P(ContractRooms11To14, LeavingAndReenteringShowsTheBoardOfTheLastMove) {
    vhtest::contract::leavingAndReenteringShowsTheBoardOfTheLastMove(*this, GetParam());
}

TEST_P(ContractRooms11To14, ANewGameInTheSameRunStartsFromTheStartBoardAndPlays) {
    vhtest::contract::aNewGameInTheSameRunStartsFromTheStartBoard(*this, GetParam());
}

TEST_P(ContractRooms11To14, ASolvedPuzzleReenteredShowsItsEndAndWritesNothingOfTheSolveAgain) {
    const Case& c = GetParam();
    // The game went on after the solve: the effects' objects hold other values.
    States states = c.solvedStates;
    for (int64_t o : c.keptOnReentry) states.emplace_back(o, 7);
    startPuzzles(states, recordFor(c.solvedRecord));
    const auto before = now(c.keptOnReentry);
    enterFrame(c.frame);
    EXPECT_TRUE(c.solved());
    c.move(*this);
    step(3000);
    EXPECT_EQ(now(c.keptOnReentry), before);
    EXPECT_EQ(record(c.frame), nlohmann::json::parse(c.solvedRecord));
    // The main door opens again and leads on to the hall: its module, which
    // has no solve, went with its frame.
    if (sceneName() == std::to_string(c.frame)) EXPECT_FALSE(c.module().solvedThisVisit());
}

TEST_P(ContractRooms11To14, FittingTheMissingPieceWhileOpenMakesItPlayableAtOnce) {
    const Case& c = GetParam();
    if (c.fit.empty()) GTEST_SKIP() << "nothing missing keeps this puzzle from being played";
    startPuzzles();
    enterFrame(c.frame);
    const auto shown = c.board();
    c.move(*this);
    EXPECT_EQ(c.board(), shown);   // locked: the move did nothing
    for (auto s : c.fit) tap(s);
    for (auto [o, v] : c.playable) EXPECT_EQ(state(o), v) << o;
    c.move(*this);
    EXPECT_EQ(record(c.frame), c.recordAfterMove);
}

TEST_P(ContractRooms11To14, ARuleOfTheFrameThatIsNotThePuzzlesChangesNothingInIt) {
    vhtest::contract::anUnrelatedRuleOfTheFrameChangesNothingInThePuzzle(*this, GetParam());
}

TEST_P(ContractRooms11To14, LeavingDuringTheEndStillAppliesTheWorldEffectsExactlyOnce) {
    const Case& c = GetParam();
    startPuzzles(c.playable, recordFor(c.nearRecord));
    enterFrame(c.frame);
    ASSERT_FALSE(c.solved());
    c.solve(*this);
    ASSERT_TRUE(c.solved());
    engine::scenes().gotoScene(std::to_string(PuzzleTest::kRest));   // the end is cut short
    step(3000);
    ASSERT_EQ(sceneName(), std::to_string(PuzzleTest::kRest));
    EXPECT_EQ(now(c.effects), c.effects);
    // The game goes on; nothing of the solve is written again, later or on
    // the next visit.
    for (int64_t o : c.keptOnReentry) set(o, 7);
    const auto moved = now(c.keptOnReentry);
    enterFrame(c.frame);
    step(3000);
    EXPECT_EQ(now(c.keptOnReentry), moved);
    EXPECT_TRUE(c.solved());
}

TEST_P(ContractRooms11To14, TheFramePassesTheLifetimeCheckPlayedAndNearTheSolve) {
    vhtest::contract::theFramePassesTheLifetimeCheck(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Frames, ContractRooms11To14, ::testing::ValuesIn(vhtest::contract::covering(cases())),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace puzzles1114
