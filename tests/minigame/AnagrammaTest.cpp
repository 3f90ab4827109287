// The anagram of frame 180500.
#include "minigame/180500_anagramma/Anagramma.h"
#include "rooms/PuzzleHost.h"
#include "runtime/core/Sheets.h"
#include "runtime/effects/GestioneCaminetto.h"
#include "tests/minigame/PuzzleFixture.h"

namespace {

using vh::minigame::Anagramma;
// The puzzle of the frame shown, made by its host.
vh::minigame::Anagramma& anagramma() { return vh::shownPuzzle<vh::minigame::Anagramma>(); }

// Drives the puzzle by touch in canvas coordinates and reads the outcome back from its board.
// Slots are numbered from 1, while the puzzle's vectors start at 0, so slot 4 is lettere[3].
class AnagrammaTest : public puzzletest::PuzzleTest {
protected:
    // The puzzle places its slots relative to x 640 of the canvas: slot 1 lies at -460 there and
    // at 180 here. Touches need the canvas value; a picture's own x is compared with
    // Anagramma::slotX directly.
    static double slotX(int k) { return 640 + Anagramma::slotX(k); }
    static constexpr double kY = 250;
    void dropOn(int from, double x, double y, const char* end = "ended") { drag(slotX(from), kY, x, y, 6, end); }
    // The board joined in slot order, one letter for each slot, so a swap of slots 1 and 2 turns
    // "faciliusreverti" into "afciliusreverti".
    std::string word() {
        std::string s;
        for (const auto& l : anagramma().actualSolution) s += l.get<std::string>();
        return s;
    }
};

TEST_F(AnagrammaTest, TheLetterSheetHoldsEveryLetterOfThePuzzleAtTheSlotSize) {
    startPuzzles();
    const vh::SheetDescriptor* d = vh::requireSheet("minigame.180500_anagramma.180500_anagramma");
    ASSERT_NE(d, nullptr);
    // The eleven different letters that make up both "faciliusreverti" and "luciferiveritas".
    for (const char* l : {"a", "c", "e", "f", "i", "l", "r", "s", "t", "u", "v"}) {
        const engine::SheetFrame* f = d->frame(l);
        ASSERT_NE(f, nullptr) << l;
        EXPECT_EQ(f->width, 56) << l;
        EXPECT_EQ(f->height, 70) << l;
    }
}

TEST_F(AnagrammaTest, TheFireplaceKeepsNothingOfTheFrameOnceItIsLeft) {
    // State -1 of 180513 means that the letter of slot 4 is already fitted, the value that the tap
    // on the fitting place leaves behind.
    startPuzzles({{180513, -1}});
    enterFrame(180500);
    auto& fire = vh::gestioneCaminetto();
    EXPECT_TRUE(fire.options.imageSheet);
    EXPECT_NE(fire.options.sheetInfo, nullptr);
    // Counted while the frame still holds its atlases, so the lower count after leaving shows that
    // at least one was released.
    const size_t atlases = vh::liveAtlasCount();
    enterFrame(puzzletest::kElsewhere);
    EXPECT_FALSE(fire.options.imageSheet);
    EXPECT_EQ(fire.options.sheetInfo, nullptr);
    EXPECT_FALSE(fire.options.mainGrp);
    EXPECT_FALSE(fire.options.corniceGrp);
    EXPECT_FALSE(fire.effettiCamino);
    EXPECT_LT(vh::liveAtlasCount(), atlases);
}

TEST_F(AnagrammaTest, TheSlotsLieOnOneLine) {
    startPuzzles({{180513, -1}});
    enterFrame(180500);
    // Neighbours are 60 apart, except for the step of 110 between slots 8 and 9, which splits the
    // line into words of eight and seven letters.
    const double xs[] = {180, 240, 300, 360, 420, 480, 540, 600, 710, 770, 830, 890, 950, 1010, 1070};
    for (int k = 1; k <= 15; ++k) {
        auto b = anagramma().dropArea[k - 1].area->contentBounds();
        EXPECT_NEAR((b.xMin + b.xMax) / 2, xs[k - 1], 1e-6) << k;
        EXPECT_NEAR((b.yMin + b.yMax) / 2, 250, 1e-6) << k;
        EXPECT_NEAR(b.xMax - b.xMin, 56, 1e-6) << k;
    }
}

TEST_F(AnagrammaTest, BeforeTheLetterIsFittedSlotFourIsEmptyAndNoLetterMoves) {
    startPuzzles();
    enterFrame(180500);
    EXPECT_EQ(anagramma().lettere[3].picture->alpha, 0);
    // The same drag is made before and after the fitting, so the fitted letter alone accounts for
    // the different result.
    dropOn(1, slotX(2), kY);
    EXPECT_EQ(word(), "faciliusreverti");
    EXPECT_TRUE(record(180500).is_null());
    tap(puzzletest::kFitX, puzzletest::kFitY);
    EXPECT_EQ(state(180513), -1);
    EXPECT_EQ(anagramma().lettere[3].picture->alpha, 1);
    dropOn(1, slotX(2), kY);
    EXPECT_EQ(word(), "afciliusreverti");
}

// A drag from a slot to a point, and the board and the record after it.
struct DropCase {
    const char* name;
    int from;
    double x, y;
    const char* end;
    std::string board;
    bool written;   // the record was written
    friend void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }
};

// The fixture already brings in the test base class, so the parameter comes through
// WithParamInterface; TestWithParam would add that base a second time.
class AnagrammaDrops : public AnagrammaTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(AnagrammaDrops, ALetterDroppedOnASlotChangesPlacesElseItGoesBack) {
    const DropCase& c = GetParam();
    startPuzzles({{180513, -1}});
    enterFrame(180500);
    dropOn(c.from, c.x, c.y, c.end);
    EXPECT_EQ(word(), c.board);
    // The board was compared with the expected word just above, so the live board can serve here
    // as the expected content of the record.
    if (c.written) EXPECT_EQ(record(180500), (nlohmann::json{{"actualSolution", anagramma().actualSolution}, {"isSolved", 0}}));
    else EXPECT_TRUE(record(180500).is_null());
    // Every letter rests on its slot.
    for (const auto& s : anagramma().dropArea) {
        // childLetter counts from 1 and leads from slot to letter; parentPlaceholder leads back.
        // Both links must agree after a swap as well as after a refused drop.
        const auto& l = anagramma().lettere[s.childLetter - 1];
        EXPECT_EQ(l.picture->x, s.area->x);
        EXPECT_EQ(l.picture->y, s.area->y);
        EXPECT_EQ("slot" + std::to_string(l.parentPlaceholder), s.area->name);
    }
    EXPECT_EQ(engine::input().focus(0), nullptr);
}

// With letters of 56 by 70, a slot reaches 28 sideways and 35 up and down from its centre. The
// point 27 and 34 off slot 3 is therefore still inside, while x 630 falls in the gap after slot 8,
// which ends at 628. A drop on the letter's own slot leaves the board as it was but still writes
// the record, unlike a drop refused by slot 4 or made outside the slots.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnagrammaDrops,
    ::testing::Values(DropCase{"onAnotherSlot", 1, 1070, 250, "ended", "iaciliusrevertf", true},
                      DropCase{"nearTheSlotsEdge", 2, 300 + 27, 250 + 34, "ended", "fcailiusreverti", true},
                      DropCase{"onSlotFour", 3, 360, 250, "ended", "faciliusreverti", false},
                      DropCase{"betweenTwoSlots", 5, 630, 250, "ended", "faciliusreverti", false},
                      DropCase{"awayFromTheLine", 5, 420, 500, "ended", "faciliusreverti", false},
                      DropCase{"onItsOwnSlot", 6, 480 + 10, 250 - 10, "ended", "faciliusreverti", true},
                      DropCase{"cancelledEndsAsEnded", 1, 240, 250, "cancelled", "afciliusreverti", true}),
    [](const ::testing::TestParamInfo<DropCase>& i) { return std::string(i.param.name); });

// Slot 4 is fixed as the start of a drag here, and as its target in the onSlotFour case.
TEST_F(AnagrammaTest, TheLetterOfSlotFourNeverMoves) {
    startPuzzles({{180513, -1}});
    enterFrame(180500);
    dropOn(4, slotX(1), kY);
    EXPECT_EQ(word(), "faciliusreverti");
    EXPECT_TRUE(record(180500).is_null());
    EXPECT_FALSE(anagramma().lettere[3].picture->hasTouchListeners());
}

TEST_F(AnagrammaTest, AFingerThatBeganElsewhereMovesNoLetter) {
    startPuzzles({{180513, -1}});
    enterFrame(180500);
    // Both drags end on a slot but begin off the letters, the first at y 500 and the second 150
    // below slot 1. The missing record shows that no drop was handled, since even one on the
    // letter's own slot would write it.
    drag(640, 500, slotX(1), kY, 6);
    drag(slotX(1), 400, slotX(9), kY, 6);
    EXPECT_EQ(word(), "faciliusreverti");
    EXPECT_EQ(anagramma().lettere[0].picture->x, Anagramma::slotX(1));
    EXPECT_TRUE(record(180500).is_null());
}

TEST_F(AnagrammaTest, EqualLettersAreInterchangeableAndTheWinningDropSolves) {
    // The three "i" of the solution in another order, one exchange from it.
    nlohmann::json b = Anagramma::solutionBoard();
    std::swap(b[7], b[11]);   // both "i"
    std::swap(b[13], b[14]);  // "s" and "a"
    // The saved record supplies the board on entering the frame, with "s" in slot 14 and "a" in
    // slot 15, so a single swap completes the solution.
    startPuzzles({{180513, -1}}, {{180500, nlohmann::json{{"actualSolution", b}, {"isSolved", 0}}.dump()}});
    enterFrame(180500);
    dropOn(14, slotX(15), kY);
    EXPECT_EQ(word(), "luciferiveritas");
    EXPECT_EQ(record(180500), (nlohmann::json{{"actualSolution", Anagramma::solutionBoard()}, {"isSolved", 1}}));
    for (auto [o, v] : std::vector<std::pair<int64_t, int>>{
             {180019, 1}, {180114, 1}, {180116, -1}, {180510, 0}, {180511, 1}, {180018, 1}, {180113, 1}})
        EXPECT_EQ(state(o), v) << o;
    EXPECT_TRUE(achieved("anagramma"));
    // Once solved, the puzzle stops listening, and the further drag below must leave the word
    // intact.
    EXPECT_FALSE(anagramma().listening);
    EXPECT_EQ(engine::input().focus(0), nullptr);
    dropOn(1, slotX(2), kY);
    EXPECT_EQ(word(), "luciferiveritas");
}

}  // namespace
