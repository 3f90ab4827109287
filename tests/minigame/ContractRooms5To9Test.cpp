// The contract over the five puzzles of rooms 5, 7, 8 and 9, one table: the
// first visit shows the start, the first move writes a record that is not
// solved, leaving and re-entering restores the last move, fitting the
// missing piece while the frame is open makes the puzzle playable at once,
// leaving right after the winning move still applies the world effects
// exactly once, and a solved puzzle re-entered shows its end and writes
// nothing. Every host frame passes the lifetime check.
#include "support/PuzzleContract.h"
#include "ShippedPuzzleFixture.h"

namespace shippedpuzzles {
namespace {

struct Case {
    std::string name;
    int64_t frame;
    int64_t back;                    // a frame to leave to
    std::string item;                // the missing piece ("" = none)
    int64_t socket = 0;              // the object the piece is used on
    std::string piece;               // the piece of the first move
    std::string boardKey;            // the record key of the board
    size_t boardIndex;               // the entry the first move changes
    int firstValue, movedValue;      // that entry before and after the move
    std::vector<std::pair<std::string, int>> solve;   // taps from the start board
    engine::Ms tapWait;              // time after each tap (a wheel turns 200 ms)
    std::vector<int64_t> effects;    // objects the solve sets to 1
    std::string achievement;
    // Whether a stored record counts as solved.
    bool (*solved)(const nlohmann::json&);
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

bool minigameSolved(const nlohmann::json& r) { return r.contains("minigameSolved") && r["minigameSolved"] == true; }
bool isSolved(const nlohmann::json& r) { return r.contains("isSolved") && r["isSolved"] == 1; }

std::vector<std::pair<std::string, int>> taps(const std::string& prefix, std::vector<int> counts) {
    std::vector<std::pair<std::string, int>> out;
    for (size_t i = 0; i < counts.size(); ++i)
        if (counts[i] > 0) out.push_back({prefix + std::to_string(i + 1), counts[i]});
    return out;
}

const std::vector<Case>& cases() {
    static const std::vector<Case> c = {
        // The outer wheels turn before the centre is in; the centre wheel is the locked piece.
        {"SevenWheels", 50100, 50000, "ruota_centrale", 50107, "ruota7", "initialRotation", 6, 60, 120,
         taps("ruota", {0, 5, 4, 3, 2, 0, 5}), 250, {50002, 50201}, "sette", minigameSolved},
        {"DragonTiles", 50500, 50000, "", 0, "tessera1", "tileRotation", 0, 180, 270,
         taps("tessera", {2, 1, 3, 3, 1, 2, 0, 1, 3, 3, 3, 1}), 20, {50402, 50401}, "draghi", minigameSolved},
        {"KitchenTiles", 70300, 70000, "mattonella_cucina", 70301, "mattonella1", "actualSolution", 0, 1, 2,
         taps("mattonella", {3, 2, 1, 1, 2, 3, 2, 1, 3, 2, 0, 0}), 20, {70302, 70003}, "tessereConiglio", isSolved},
        {"GreenhouseWheels", 80100, 80000, "ruota_serra", 80101, "ruotaSerra1", "actualSolution", 0, 1, 2,
         taps("ruotaSerra", {5, 2, 5, 7}), 20, {80020, 80102}, "ruoteSerra", isSolved},
        {"TableFriezes", 90100, 90000, "", 0, "fregio1", "actualSolution", 0, 1, 0,
         taps("fregio", {1, 0, 0, 1, 1, 0, 0, 1, 0}), 20, {90101, 90102, 90003}, "fregiTavolo", isSolved},
    };
    return c;
}

class ContractRooms5To9 : public PuzzleTest, public ::testing::WithParamInterface<Case> {
protected:
    const Case& k() const { return GetParam(); }
    void enter(int64_t f) { enterFrame(std::to_string(f)); }
    void fitPiece() {
        if (!k().item.empty()) fit(k().item, k().socket);
    }
    void tapAll(const std::vector<std::pair<std::string, int>>& list, bool waitLast = true) {
        for (size_t i = 0; i < list.size(); ++i)
            for (int t = 0; t < list[i].second; ++t) {
                ASSERT_TRUE(tapNamed(list[i].first)) << list[i].first;
                const bool last = i + 1 == list.size() && t + 1 == list[i].second;
                if (!last || waitLast) step(k().tapWait);
            }
    }
};

TEST_P(ContractRooms5To9, FirstVisitShowsTheStartAndTheFirstMoveSavesAnUnsolvedRecord) {
    enter(k().frame);
    EXPECT_EQ(rawRecord(k().frame), "NULL");
    fitPiece();
    ASSERT_TRUE(tapNamed(k().piece));
    step(k().tapWait);
    const auto r = record(k().frame);
    ASSERT_TRUE(r.contains(k().boardKey)) << r.dump();
    EXPECT_EQ(r[k().boardKey][k().boardIndex], k().movedValue) << r.dump();
    EXPECT_FALSE(k().solved(r));
    EXPECT_FALSE(minigameSolved(r));
}

TEST_P(ContractRooms5To9, LeavingAndReenteringRestoresTheLastMove) {
    enter(k().frame);
    fitPiece();
    ASSERT_TRUE(tapNamed(k().piece));
    step(k().tapWait);
    const auto before = record(k().frame);
    enter(k().back);
    enter(k().frame);
    EXPECT_EQ(record(k().frame), before);
    // The next move goes on from the restored board.
    ASSERT_TRUE(tapNamed(k().piece));
    step(k().tapWait);
    EXPECT_NE(record(k().frame)[k().boardKey][k().boardIndex], k().movedValue);
}

TEST_P(ContractRooms5To9, FittingThePieceWhileOpenMakesThePuzzlePlayableAtOnce) {
    if (k().item.empty()) GTEST_SKIP() << "nothing to fit";
    enter(k().frame);
    ASSERT_TRUE(tapNamed(k().piece));   // locked: nothing moves, nothing is saved
    step(k().tapWait);
    EXPECT_EQ(rawRecord(k().frame), "NULL");
    fitPiece();
    EXPECT_EQ(vh::gameUI().getItemForKey(k().item).has_value(), false);
    ASSERT_TRUE(tapNamed(k().piece));
    step(k().tapWait);
    EXPECT_EQ(record(k().frame)[k().boardKey][k().boardIndex], k().movedValue);
}

TEST_P(ContractRooms5To9, LeavingRightAfterTheWinningMoveAppliesTheEffectsExactlyOnce) {
    enter(k().frame);
    fitPiece();
    tapAll(k().solve, /*waitLast=*/false);
    // The winning move's animation has not ended (a wheel's turn still runs
    // for 50100): leave at once.
    step(k().frame == 50100 ? 250 : 17);
    vh::gotoScene(std::to_string(k().back));
    step(1000);
    const auto solvedRecord = record(k().frame);
    EXPECT_TRUE(k().solved(solvedRecord)) << solvedRecord.dump();
    for (int64_t o : k().effects) EXPECT_EQ(vh::vhdb().getOggettoStato(o), 1) << o;
    EXPECT_TRUE(achieved(k().achievement));
    // Once: undo the effects by hand; a re-entry must not write them again,
    // nor touch the record, nor count a move.
    for (int64_t o : k().effects) vh::vhdb().setOggettoStato(o, 0);
    const std::string raw = rawRecord(k().frame);
    enter(k().frame);
    for (const auto& [piece, n] : k().solve) {
        tapNamed(piece);
        step(k().tapWait);
    }
    enter(k().back);
    for (int64_t o : k().effects) EXPECT_EQ(vh::vhdb().getOggettoStato(o), 0) << o;
    EXPECT_EQ(rawRecord(k().frame), raw);
}

TEST_P(ContractRooms5To9, ASolvedPuzzleReenteredShowsItsEndAndWritesNothing) {
    enter(k().frame);
    fitPiece();
    tapAll(k().solve);
    step(1500);
    for (int64_t o : k().effects) EXPECT_EQ(vh::vhdb().getOggettoStato(o), 1) << o;
    const std::string raw = rawRecord(k().frame);
    enter(k().back);
    enter(k().frame);
    tapNamed(k().piece);
    step(500);
    EXPECT_EQ(rawRecord(k().frame), raw);
}

TEST_P(ContractRooms5To9, TheHostFramePassesTheLifetimeCheck) {
    vhtest::LifetimeCheck check(*loop);
    // The room's music and the rain loop are the sound director's, for the
    // run: the first visit of the room starts them, so a first visit goes
    // before the counted ones.
    check.visit(std::to_string(k().frame), 1000);
    EXPECT_EQ(check.visit(std::to_string(k().frame), 1000), "");
    // And with a move under way when it is left.
    enter(k().frame);
    fitPiece();
    enter(k().back);
    EXPECT_EQ(check.visit(std::to_string(k().frame), 10), "");
}

INSTANTIATE_TEST_SUITE_P(Puzzles, ContractRooms5To9, ::testing::ValuesIn(vhtest::contract::covering(cases())),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

}  // namespace
}  // namespace shippedpuzzles
