// The contract every puzzle frame keeps, one table over the four frames:
// the start on a first visit, the record of the first move, the board
// restored on re-entry, a solved puzzle re-entered writing nothing, the
// missing piece fitted while the frame is open, and the solve's world
// effects applied exactly once when the frame is left during the end
// animation.
#include <cmath>
#include <functional>

#include "minigame/100200_hungarian/Hungarian.h"
#include "rooms/PuzzleHost.h"
#include "minigame/100400_telefono/Telefono.h"
#include "minigame/10400_tessere_cancello/TessereCancello.h"
#include "minigame/70200_fornelli/Fornelli.h"
#include "support/PuzzleContract.h"
#include "support/ShippedFrames.h"
#include "tests/minigame/PuzzleFixture.h"

namespace {

using puzzletest::PuzzleTest;
using vh::Minigame;
using Ring = vh::minigame::Hungarian::Ring;

// A rotary dial of one digit, released and run back.
void dialDigit(PuzzleTest& t, int digit);

struct Case {
    const char* name;
    int64_t frame;
    std::function<Minigame&()> module;
    PuzzleTest::States playable;            // the object states that make it playable
    nlohmann::json start;                   // the board shown on a first visit
    std::function<void(PuzzleTest&)> move;  // one move from the start
    // The record after that move (null: the puzzle writes none before the solve).
    nlohmann::json recordAfterMove;
    nlohmann::json boardAfterMove;          // what a re-entry shows
    std::string nearRecord;                 // a record one move from the solve
    std::function<void(PuzzleTest&)> solve; // that move, up to the solve itself
    std::string solvedRecord;               // a solved record
    PuzzleTest::States effects;             // the world effects of the solve
    // A rule that fits the missing piece (a hotspot to tap), or none.
    std::vector<std::pair<double, double>> fit;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

void dragTile(PuzzleTest& t, int cell, double dx, double dy);
void tapKnob(PuzzleTest& t, double x, double y);
void tapRing(PuzzleTest& t, double x, double y);

void dragTile(PuzzleTest& t, int cell, double dx, double dy) {
    const double x = 261 + 190 * ((cell - 1) % 4) + 95, y = 55 + 190 * ((cell - 1) / 4) + 95;
    t.drag(x, y, x + dx, y + dy, 5);
    t.step(250);
}
void tapKnob(PuzzleTest& t, double x, double y) { t.tap(x, y); }
void tapRing(PuzzleTest& t, double x, double y) {
    t.tap(x, y);
    t.step(320);
}
void dialDigit(PuzzleTest& t, int digit) {
    using vh::minigame::Telefono;
    const double r = digit == 0 ? 315 : 45 + 30 * (digit - 1);
    auto px = [](double d) { return Telefono::kCentreX + 120 * std::cos(d * M_PI / 180); };
    auto py = [](double d) { return Telefono::kCentreY + 120 * std::sin(d * M_PI / 180); };
    t.touch("began", px(0), py(0));
    for (double a = 5; a <= r; a += 5) t.touch("moved", px(a), py(a));
    t.touch("ended", px(r), py(r));
    t.step(Telefono::returnTime(digit) + 30);
}

std::string ringsRecord(const std::string& b, bool solved) {
    nlohmann::json j = nlohmann::json::array();
    for (char c : b) j.push_back(std::string(1, c));
    return nlohmann::json{{"initialConfiguration", j}, {"isSolved", solved}}.dump();
}
std::string ringsSolved() {
    std::string b(40, 'r');
    for (int k : {17, 18, 19, 20, 1, 2}) b[k - 1] = 'b';
    for (int k : {27, 28, 29, 30, 31, 32}) b[k - 1] = 'n';
    return b;
}
nlohmann::json ringsBoard(const std::string& b) { return nlohmann::json::parse(ringsRecord(b, false))["initialConfiguration"]; }

std::vector<Case> cases() {
    using vh::minigame::Hungarian;
    using vh::minigame::TessereCancello;
    const std::string start = [] {
        std::string s;
        for (const auto& c : Hungarian::startConfiguration()) s += c.get<std::string>();
        return s;
    }();
    const std::string afterTurn = Hungarian::turned(start, Ring::Left, true);
    const std::string near = Hungarian::turned(ringsSolved(), Ring::Left, false);
    nlohmann::json tilesAfter = TessereCancello::activeStart();
    tilesAfter[6] = 12;
    tilesAfter[7] = nullptr;
    return {
        {"gateTiles10400", 10400, [] () -> Minigame& { return vh::shownPuzzle<vh::minigame::TessereCancello>(); }, {{10412, 0}},
         TessereCancello::activeStart(), [](PuzzleTest& t) { dragTile(t, 8, -190, 0); },
         nlohmann::json{{"actualSolution", tilesAfter}, {"isSolved", 0}}, tilesAfter,
         R"({"actualSolution":[1,2,3,4,5,null,6,8,9,10,11,12],"isSolved":0})",
         [](PuzzleTest& t) { dragTile(t, 7, -190, 0); },
         R"({"actualSolution":[1,2,3,4,5,6,null,8,9,10,11,12],"isSolved":1,"minigameSolved":true})",
         {{10303, 1}, {10411, 0}}, {}},
        {"stoveKnobs70200", 70200, [] () -> Minigame& { return vh::shownPuzzle<vh::minigame::Fornelli>(); }, {{70204, 1}},
         nlohmann::json{1, 1, 1, 1, 1, 1, 1}, [](PuzzleTest& t) { tapKnob(t, 631, 212); },
         nlohmann::json{{"actualSolution", {1, 1, 2, 1, 1, 1, 1}}, {"isSolved", 0}}, nlohmann::json{1, 1, 2, 1, 1, 1, 1},
         R"({"actualSolution":[1,2,2,2,1,2,2],"isSolved":0})", [](PuzzleTest& t) { tapKnob(t, 938, 278); },
         R"({"actualSolution":[1,2,2,2,1,2,1],"isSolved":1})", {{70201, 1}, {70002, 1}}, {{puzzletest::kFitX, puzzletest::kFitY}}},
        {"hungarianRings100200", 100200, [] () -> Minigame& { return vh::shownPuzzle<vh::minigame::Hungarian>(); },
         {{100202, -1}, {100203, -1}}, ringsBoard(start), [](PuzzleTest& t) { tapRing(t, 492, 184); },
         nlohmann::json::parse(ringsRecord(afterTurn, false)), ringsBoard(afterTurn), ringsRecord(near, false),
         [](PuzzleTest& t) { tapRing(t, 492, 184); }, ringsRecord(ringsSolved(), true), {{100208, 1}, {100005, 1}},
         {{puzzletest::kFitX, puzzletest::kFitY}, {puzzletest::kFit2X, puzzletest::kFitY}}},
        {"telephone100400", 100400, [] () -> Minigame& { return vh::shownPuzzle<vh::minigame::Telefono>(); }, {{100402, 1}},
         nlohmann::json::array(), [](PuzzleTest& t) { dialDigit(t, 9); }, nullptr, nlohmann::json::array(), "",
         [](PuzzleTest& t) {
             for (int d : {9, 1, 2}) dialDigit(t, d);
         },
         R"({"isSolved":1})", {{100404, 1}, {100402, 2}}, {{puzzletest::kFitX, puzzletest::kFitY}}},
    };
}

class Contract : public PuzzleTest, public ::testing::WithParamInterface<Case> {
public:
    // What the shared contract bodies call.
    using PuzzleTest::enterFrame;
    using PuzzleTest::loop;
    using PuzzleTest::sceneName;
    using PuzzleTest::state;
    static constexpr int64_t kElsewhere = 10500;
    void enterFirstTime(int64_t frame) { enterFrame(frame); }
    nlohmann::json shownBoard() { return GetParam().module().actualSolution; }

    Records recordFor(const std::string& r) { return vhtest::contract::recordOf(GetParam(), r); }
    States effectsNow() {
        return vhtest::contract::effectStates(GetParam(), [this](int64_t o) { return state(o); });
    }
};

TEST_P(Contract, AFirstVisitShowsTheStartAndTheFirstMoveSavesAnUnsolvedRecord) {
    vhtest::contract::firstVisitShowsTheStartAndTheFirstMoveSavesItsRecord(*this, GetParam());
}

TEST_P(Contract, LeavingAndReenteringShowsTheBoardOfTheLastMove) {
    vhtest::contract::leavingAndReenteringShowsTheBoardOfTheLastMove(*this, GetParam());
}

TEST_P(Contract, ANewGameInTheSameRunStartsFromTheStartBoard) {
    vhtest::contract::aNewGameInTheSameRunStartsFromTheStartBoard(*this, GetParam());
}

TEST_P(Contract, ASolvedPuzzleReenteredShowsItsEndAndWritesNothing) {
    const Case& c = GetParam();
    States states = vhtest::contract::statesOfAGameThatWentOn(c);
    if (c.frame == 100400) states.back().second = 2;   // the fitted wheel stays fitted
    vhtest::contract::aSolvedPuzzleReenteredShowsItsEndAndWritesNothing(*this, c, states);
}

TEST_P(Contract, FittingTheMissingPieceWhileOpenMakesItPlayableAtOnce) {
    const Case& c = GetParam();
    if (c.fit.empty()) GTEST_SKIP() << "no piece to fit: the panel is played when object 10412 is 0";
    startPuzzles();
    enterFrame(c.frame);
    c.move(*this);
    EXPECT_NE(record(c.frame), c.recordAfterMove.is_null() ? nlohmann::json("none") : c.recordAfterMove);
    for (auto [x, y] : c.fit) tap(x, y);
    for (auto [o, v] : c.playable) EXPECT_EQ(state(o), v) << o;
    c.move(*this);
    if (c.frame == 100400) EXPECT_EQ(vh::shownPuzzle<vh::minigame::Telefono>().dialled(), (std::vector<int>{9}));
    else EXPECT_EQ(record(c.frame), c.recordAfterMove);
}

TEST_P(Contract, LeavingDuringTheEndAnimationStillAppliesTheWorldEffectsExactlyOnce) {
    const Case& c = GetParam();
    startPuzzles(c.playable, recordFor(c.nearRecord));
    enterFrame(c.frame);
    ASSERT_EQ(c.module().isSolved, 0);
    c.solve(*this);
    ASSERT_EQ(c.module().isSolved, 1);
    engine::scenes().gotoScene("10500");   // the end animation is cut short
    step(3000);
    ASSERT_EQ(sceneName(), "10500");
    EXPECT_EQ(effectsNow(), c.effects);
    EXPECT_EQ(record(c.frame)["isSolved"], nlohmann::json::parse(c.solvedRecord)["isSolved"]);
    // The game goes on; nothing of the solve is written again, later or on
    // the next visit.
    for (auto [o, v] : c.effects) set(o, o == 100402 ? 2 : 7);
    const States moved = effectsNow();
    const auto saved = record(c.frame);
    enterFrame(c.frame);
    step(3000);
    EXPECT_EQ(effectsNow(), moved);
    EXPECT_EQ(record(c.frame), saved);
    EXPECT_EQ(c.module().isSolved, 1);
}

// The files as a kill -9 leaves them, taken at every write the solving move
// makes (and after it): the solve's world effects and its solved record
// are in a file together or not at all.
TEST_P(Contract, AKillAtAnyWriteOfTheSolveLeavesTheEffectsAndTheRecordTogether) {
    const Case& c = GetParam();
    startPuzzles(c.playable, recordFor(c.nearRecord));
    enterFrame(c.frame);
    const States before = effectsNow();
    ASSERT_NE(before, c.effects);
    const nlohmann::json solved = nlohmann::json::parse(c.solvedRecord)["isSolved"];
    std::vector<std::string> kills;
    vh::vhdb().setWriteHook([&](const char*) {
        kills.push_back(vhtest::snapshotDatabase(docs, root + "/kill-" + std::to_string(kills.size() + 1)));
        return true;
    });
    c.solve(*this);
    step(3000);
    vh::vhdb().setWriteHook(nullptr);
    ASSERT_EQ(c.module().isSolved, 1);
    kills.push_back(vhtest::snapshotDatabase(docs, root + "/kill-after"));
    ASSERT_GE(kills.size(), 2u);
    for (size_t i = 0; i < kills.size(); ++i) {
        SCOPED_TRACE("killed at write " + std::to_string(i + 1));
        States effects;
        for (auto [o, v] : c.effects)
            effects.emplace_back(o, std::stoi(vhtest::dbValue(kills[i], "SELECT id_stato FROM tab_oggetti WHERE id_oggetto = " +
                                                                           std::to_string(o))));
        const std::string params =
            vhtest::dbValue(kills[i], "SELECT params FROM tab_frame WHERE id_frame = " + std::to_string(c.frame));
        const auto rec = nlohmann::json::parse(params, nullptr, false);
        const bool isSolved = rec.is_object() && rec.contains("isSolved") && rec["isSolved"] == solved;
        if (isSolved) EXPECT_EQ(effects, c.effects);
        else EXPECT_EQ(effects, before);
    }
    EXPECT_EQ(nlohmann::json::parse(vhtest::dbValue(kills.back(), "SELECT params FROM tab_frame WHERE id_frame = " +
                                                                      std::to_string(c.frame)))["isSolved"],
              solved);
}

TEST_P(Contract, TheFramePassesTheLifetimeCheckPlayedAndSolved) {
    vhtest::contract::theFramePassesTheLifetimeCheck(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Frames, Contract, ::testing::ValuesIn(vhtest::contract::covering(cases())),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

TEST(MinigameHelpers, AnObjectStateUsedAsAnAlphaIsClampedToZeroToOne) {
    const std::pair<std::optional<int>, double> cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 1}, {37, 1}, {std::nullopt, 0}};
    for (auto [st, alpha] : cases) EXPECT_EQ(vh::stateAlpha(st), alpha) << st.value_or(-999);
}

class MinigameSounds : public puzzletest::PuzzleTest {};

TEST_F(MinigameSounds, AMissingSoundIsSkippedWithAConsoleLineAndTheShippedJinglePlays) {
    startPuzzles();
    EXPECT_FALSE(vh::Minigame::playSound("gioco_risolto"));
    EXPECT_EQ(consoleCount("minigame: no sound gioco_risolto"), 1);
    EXPECT_TRUE(vh::Minigame::playSound(vh::kSolvedJingle));
    step(20);
    EXPECT_TRUE(soundPlaying("sys_gioco_risolto"));
}

}  // namespace

namespace {

// The contract tables together hold one row for every puzzle of the game (a
// module folder minigame/<frame id>_<name> each) and for nothing else, so a
// new puzzle fails here until the contract covers it.
TEST(PuzzleTable, TheContractHasARowForEveryPuzzleOfTheGame) {
    const auto puzzles = vhtest::puzzleFrames();
    ASSERT_FALSE(puzzles.empty());
    const std::set<int64_t> game(puzzles.begin(), puzzles.end());
    EXPECT_EQ(vhtest::contract::coveredFrames(), game);
}

}  // namespace
