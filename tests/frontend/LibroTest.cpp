// The clue book: its spreads from the pages in their order of collection,
// where it opens, the arrows, the help link, the texts, the position it
// writes when left, the way back to the frame, and a clean visit.
#include "ScreensFixture.h"
#include "frontend/Libro.h"
#include "support/LifetimeCheck.h"

namespace {

using fetest::ScreensTest;
using vh::BookSpread;
using vh::LibroScene;

// ---- spreads ---------------------------------------------------------------------------

struct SpreadCase {
    const char* name;
    std::vector<int64_t> pages;
    std::vector<BookSpread> spreads;
};
inline void PrintTo(const SpreadCase& c, std::ostream* os) { *os << c.name; }

class LibroSpreads : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(LibroSpreads, FromThePagesInOrder) { EXPECT_EQ(vh::bookSpreads(GetParam().pages), GetParam().spreads); }

INSTANTIATE_TEST_SUITE_P(
    Cases, LibroSpreads,
    ::testing::Values(
        SpreadCase{"HelpThenFour", {36, 10, 11, 17, 12}, {{36, 10, 0}, {11, 0, 0}, {0, 0, 17}, {12, 0, 0}}},
        SpreadCase{"TwoDoubles", {17, 17}, {{0, 0, 17}, {0, 0, 17}}},
        SpreadCase{"OneHalf", {10}, {{10, 0, 0}}},
        SpreadCase{"TwoHalvesPair", {10, 11}, {{10, 11, 0}}},
        SpreadCase{"HalfBeforeDoubleStandsAlone", {10, 2, 11}, {{10, 0, 0}, {0, 0, 2}, {11, 0, 0}}},
        SpreadCase{"SamePageTwice", {12, 12}, {{12, 12, 0}}},
        SpreadCase{"UnknownPagesLeftOut", {0, 10, 99, 11, -3}, {{10, 11, 0}}},
        SpreadCase{"None", {}, {}}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- the opening spread ----------------------------------------------------------------

struct OpeningCase {
    const char* name;
    const char* saved;   // nullptr: no file
    int spreads, owned;
    int opens;
};
inline void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.name; }

class LibroOpening : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(LibroOpening, Spread) {
    const auto& c = GetParam();
    std::optional<nlohmann::json> saved;
    if (c.saved) saved = nlohmann::json::parse(c.saved);
    EXPECT_EQ(vh::openingSpread(saved, c.spreads, c.owned), c.opens);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LibroOpening,
    ::testing::Values(OpeningCase{"NoFileOpensTheLast", nullptr, 4, 5, 4},
                      OpeningCase{"EmptyRecordOpensTheLast", "{}", 4, 5, 4},
                      OpeningCase{"WhereItWasLeft", R"({"actualPage":2,"numPag":5})", 4, 5, 2},
                      OpeningCase{"PageAddedOpensTheLast", R"({"actualPage":2,"numPag":5})", 4, 6, 4},
                      OpeningCase{"FewerPagesKeepsThePlace", R"({"actualPage":2,"numPag":5})", 3, 4, 2},
                      OpeningCase{"BeyondTheLastIsClamped", R"({"actualPage":9,"numPag":5})", 4, 5, 4},
                      OpeningCase{"ZeroIsTheFirst", R"({"actualPage":0,"numPag":5})", 4, 5, 1},
                      OpeningCase{"NoNumPagCountsAsSpreads", R"({"actualPage":1})", 4, 5, 4},
                      OpeningCase{"NoNumPagFewPages", R"({"actualPage":1})", 4, 4, 1},
                      OpeningCase{"TextValuesCountAsMissing", R"({"actualPage":"2","numPag":"x"})", 3, 3, 3},
                      OpeningCase{"NotAnObject", "[1,2]", 3, 3, 3},
                      OpeningCase{"NoSpreads", R"({"actualPage":2,"numPag":5})", 0, 0, 0}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- the screen --------------------------------------------------------------------------

class LibroTest : public ScreensTest {
protected:
    LibroScene* book() { return shown<LibroScene>(); }
    // A new game in frame 10000, with these pages collected after the help
    // page the new game adds.
    void inFrameWith(const std::vector<int64_t>& pages, bool withHelp = true) {
        toMenu();
        tap(850, 400);
        ASSERT_TRUE(ui().pressPopupButton(true));
        stepFor(1500);
        ASSERT_EQ(scene(), "10000");
        if (!withHelp) vh::vhdb().query("DELETE FROM tab_libro;");
        for (int64_t p : pages) vh::vhdb().addBookPage(vh::NumId(p));
    }
    void openBook() {
        ui().handleBook();
        stepFor(1000);
        ASSERT_EQ(scene(), "libro");
    }
    bool soundPlaying(const std::string& name) {
        auto& cache = ui().soundArray["Audio"];
        auto it = cache.find(name);
        if (it == cache.end()) return false;
        for (int c = 3; c <= engine::Audio::kChannels; ++c)
            if (engine::audio().isChannelActive(c) && engine::audio().soundOn(c) == it->second) return true;
        return false;
    }
    nlohmann::json position() { return vhtest::readJson(docs + "/libro.json"); }
};

TEST_F(LibroTest, BookButtonOpensTheSpreadsAndBackReturnsToTheFrame) {
    inFrameWith({10, 11, 17, 12});
    ui().bookGlow->alpha = 1;
    openBook();
    EXPECT_EQ(ui().bookGlow->alpha, 0);
    ASSERT_EQ(book()->spreads.size(), 4u);
    EXPECT_EQ(book()->current, 4);   // no saved position: the last spread
    EXPECT_TRUE(named("page_braille"));
    EXPECT_TRUE(book()->prevButton && book()->nextButton);
    EXPECT_EQ(book()->nextButton->xScale, -1);
    tapNamed("bookBack");
    tapNamed("bookBack");   // a second press while the change runs does nothing
    EXPECT_EQ(countConsole("Cambio scena già in corso"), 0);
    stepFor(1000);
    EXPECT_EQ(scene(), "10000");
    EXPECT_EQ(ui().group->alpha, 1);
    EXPECT_EQ(position(), (nlohmann::json{{"actualPage", 4}, {"numPag", 5}}));
}

// A second press of the book button while the change runs does nothing.
TEST_F(LibroTest, BookButtonTwiceOpensOnce) {
    inFrameWith({10});
    ui().handleBook();
    ui().handleBook();
    stepFor(1000);
    EXPECT_EQ(scene(), "libro");
    EXPECT_EQ(countConsole("Cambio scena già in corso"), 0);
    tapNamed("bookBack");
    stepFor(1000);
    EXPECT_EQ(scene(), "10000");
}

// The cover fades out over 500 ms as the book is entered.
TEST_F(LibroTest, CoverFadesOnEnter) {
    inFrameWith({10});
    ui().handleBook();
    for (int i = 0; i < 500 && scene() != "libro"; ++i) stepFor(4);
    ASSERT_TRUE(book());
    EXPECT_EQ(book()->cover->alpha, 1);
    stepFor(100 + 250);   // the change's cross-fade, then half the fade
    EXPECT_GT(book()->cover->alpha, 0.1);
    EXPECT_LT(book()->cover->alpha, 0.9);
    stepFor(300);
    EXPECT_EQ(book()->cover->alpha, 0);
}

TEST_F(LibroTest, ArrowsAtBothEndsDoNothingAndPlayNothing) {
    inFrameWith({10, 11}, false);
    openBook();
    ASSERT_EQ(book()->spreads.size(), 1u);
    ASSERT_TRUE(book()->prevButton && book()->nextButton);
    stepFor(2000);
    tapNamed("bookNext");
    EXPECT_EQ(book()->current, 1);
    EXPECT_FALSE(soundPlaying("trg_03_fogli"));
    tapNamed("bookPrev");
    EXPECT_EQ(book()->current, 1);
    EXPECT_FALSE(soundPlaying("trg_03_fogli"));
}

TEST_F(LibroTest, LeafingAndWhereTheBookOpensAgain) {
    inFrameWith({10, 11, 17});   // 36 and 10, 11, 17
    openBook();
    ASSERT_EQ(book()->spreads.size(), 3u);
    EXPECT_EQ(book()->current, 3);
    tapNamed("bookPrev");
    EXPECT_EQ(book()->current, 2);
    EXPECT_TRUE(soundPlaying("trg_03_fogli"));
    tapNamed("bookBack");
    stepFor(1000);
    ASSERT_EQ(scene(), "10000");
    openBook();
    EXPECT_EQ(book()->current, 2);   // no new page: where it was left
    goTo("10000");
    vh::vhdb().addBookPage(vh::NumId(12));
    openBook();
    EXPECT_EQ(book()->current, 4);   // a new page: the last spread
}

TEST_F(LibroTest, NoPagesWritesNumPagZero) {
    inFrameWith({}, false);
    openBook();
    EXPECT_TRUE(book()->spreads.empty());
    EXPECT_FALSE(book()->prevButton);
    EXPECT_TRUE(named("bookBack"));
    goTo("10000");
    EXPECT_EQ(position()["numPag"], 0);
}

// The help page's link opens text 51's address; a touch that began on it
// and ended elsewhere opens nothing; an address that cannot be opened gives
// way to text 58's.
TEST_F(LibroTest, HelpLink) {
    inFrameWith({}, true);
    openBook();
    auto link = named("bookHelpLink");
    ASSERT_TRUE(link);
    auto [x, y] = centre(link);
    EXPECT_DOUBLE_EQ(x, 415);
    EXPECT_DOUBLE_EQ(y, 400);
    touch("began", x, y);
    touch("moved", 900, 400);
    touch("ended", 900, 400);
    EXPECT_TRUE(urls().empty());
    touch("began", x, y);
    EXPECT_TRUE(urls().empty());   // on release, not on touch
    touch("ended", x + 100, y);
    ASSERT_EQ(urls().size(), 1u);
    EXPECT_EQ(urls()[0], vh::getTesto(51)->text("en"));

    setText(51, "javascript:alert(1)");
    tap(x, y);
    ASSERT_EQ(urls().size(), 2u);
    EXPECT_EQ(urls()[1], vh::getTesto(58)->text("en"));
    EXPECT_EQ(countConsole("links: \"javascript:alert(1)\" is not an http or https address; not opened"), 1);
}

// A text page whose record has no text in the player's language shows its
// picture and no text.
TEST_F(LibroTest, PageTextMissingInTheLanguageShowsNoText) {
    inFrameWith({1, 9, 3}, false);
    vh::testiJSON.at(3151 - 1).texts.erase("en");
    vh::testiJSON.at(3159 - 1).texts["en"] = "";
    openBook();
    ASSERT_EQ(book()->spreads.size(), 3u);
    while (book()->current > 1) book()->previous();
    EXPECT_TRUE(named("page_1_1_tx"));
    EXPECT_FALSE(named("pageText_1"));
    book()->next();
    EXPECT_TRUE(named("page_4_3_tx"));
    EXPECT_FALSE(named("pageText_9"));
    book()->next();
    auto text3 = named("pageText_3");
    ASSERT_TRUE(text3);
    EXPECT_DOUBLE_EQ(text3->contentBounds().yMin, 600);   // 200 below the centre
}

TEST_F(LibroTest, TextBoxesOfPagesNineAndThree) {
    inFrameWith({9}, false);
    openBook();
    auto t = std::dynamic_pointer_cast<engine::Text>(named("pageText_9"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->options().width, 700);
    EXPECT_EQ(t->options().font, "Cheddar Jack");
    EXPECT_EQ(t->options().size, 36);
    auto b = t->contentBounds();
    EXPECT_DOUBLE_EQ((b.xMin + b.xMax) / 2, 590);
    EXPECT_DOUBLE_EQ(b.yMin, 120);
}

TEST_F(LibroTest, LeavesNothingRunning) {
    inFrameWith({10, 11, 17});
    vhtest::LifetimeCheck check(*loop);
    restQuietly(check);
    EXPECT_EQ(check.visit("libro", 1000), "");
}

}  // namespace
