// The text box: random pick, wrap width and font size per language and scale,
// fades and the time a text stays up.
#include <set>

#include "HudFixture.h"
#include "runtime/core/Settings.h"
#include "runtime/core/Testi.h"

using namespace vhtest;

namespace {

class TextBoxTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        makeGameDb({});
    }
    // Text 30 is a long English sentence (7 seconds).
    void longText() {
        auto j = makeTesti(40, kAllLangs);
        j["RECORDS"][29]["en"] =
            "The old house creaks in the wind and every door seems to whisper a name that nobody remembers any more";
        j["RECORDS"][29]["durata"] = 7;
        j["RECORDS"][30].erase("fr");   // text 31 has no French
        j["RECORDS"][31].erase("fr");   // text 32 has neither French nor English
        j["RECORDS"][31].erase("en");
        writeFile(res + "/testi.json", j.dump());
    }
};

TEST_F(TextBoxTest, PicksEachIdOfTheListWithTheSameChance) {
    startGame();
    drawHud();
    std::map<int64_t, int> seen;
    for (int i = 0; i < 600; ++i) {
        ASSERT_TRUE(ui->showText("6;7;8;9;10;11"));
        ASSERT_TRUE(ui->shownTextId());
        ++seen[*ui->shownTextId()];
    }
    ASSERT_EQ(seen.size(), 6u);
    for (auto& [id, n] : seen) {
        EXPECT_GE(id, 6);
        EXPECT_LE(id, 11);
        EXPECT_GT(n, 60) << id;   // about 100 each
        EXPECT_LT(n, 140) << id;
    }
    // Only one label and one band at a time.
    EXPECT_EQ(ui->boxTesto->numChildren(), 2);
}

TEST_F(TextBoxTest, EmptyListsAndMissingTextsLeaveTheCurrentText) {
    longText();
    startGame();
    drawHud();
    ASSERT_TRUE(ui->showText(3));
    const std::string shown = ui->boxTestoLabel->text();
    EXPECT_EQ(shown, "en 3");
    EXPECT_FALSE(ui->showText(""));
    EXPECT_TRUE(ui->showText("999"));   // no such record
    vh::settings.lang = "fr";
    EXPECT_TRUE(ui->showText("32"));    // neither a French nor an English string
    EXPECT_EQ(ui->boxTestoLabel->text(), shown);
    EXPECT_EQ(ui->shownTextId(), 3);
    // Its own timer still hides it after 3 s.
    stepTo(loop->now() + 3100);
    EXPECT_EQ(ui->boxTesto->alpha, 0);
    EXPECT_EQ(ui->shownTextId(), std::nullopt);
}

// The one rule for a text missing in the player's language, the same as the
// menu's popups follow: the English text stands in.
TEST_F(TextBoxTest, ATextMissingInTheLanguageShowsTheEnglishOne) {
    longText();
    startGame();
    drawHud();
    vh::settings.lang = "fr";
    ASSERT_TRUE(ui->showText("31"));
    EXPECT_EQ(ui->boxTestoLabel->text(), "en 31");
    EXPECT_EQ(ui->shownTextId(), 31);
    EXPECT_EQ(vh::testoLingua(31), "en 31");
    EXPECT_EQ(vh::testoLingua(32), "");
}

TEST_F(TextBoxTest, StaysUpForItsDurataThenFadesIn50Ms) {
    startGame();
    drawHud();
    const engine::Ms t0 = loop->now();
    ui->showText("3");   // durata 3
    stepTo(t0 + 75);
    EXPECT_NEAR(ui->boxTesto->alpha, 0.5, 0.07);
    stepTo(t0 + 150);
    EXPECT_EQ(ui->boxTesto->alpha, 1);
    stepTo(t0 + 2990);
    EXPECT_EQ(ui->boxTesto->alpha, 1);
    EXPECT_EQ(ui->shownTextId(), 3);
    stepTo(t0 + 3020);
    EXPECT_LT(ui->boxTesto->alpha, 1);
    stepTo(t0 + 3060);
    EXPECT_EQ(ui->boxTesto->alpha, 0);
}

TEST_F(TextBoxTest, ANewTextReplacesTheCurrentOneAndItsTimer) {
    startGame();
    drawHud();
    const engine::Ms t0 = loop->now();
    ui->showText("2");   // 2 s
    stepTo(t0 + 1000);
    ui->showText("4");   // 4 s from now
    stepTo(t0 + 2500);
    EXPECT_EQ(ui->boxTesto->alpha, 1);
    EXPECT_EQ(ui->shownTextId(), 4);
    stepTo(t0 + 5100);
    EXPECT_EQ(ui->boxTesto->alpha, 0);
}

// The band starts at the top of the view; the label keeps a margin from the
// view's top and from the band's bottom edge, so its first line never
// touches the window's edge.
TEST_F(TextBoxTest, LabelAndBandSitAtTheTopOfTheView) {
    longText();
    startGame();
    for (double scale : {1.0, 0.8}) {
        SCOPED_TRACE(scale);
        drawHud(1280, 720, scale);
        ui->showText("30");
        const double margin = 14 * scale;
        auto label = ui->boxTestoLabel->contentBounds();
        auto band = ui->boxTestoBgRect->contentBounds();
        EXPECT_DOUBLE_EQ(label.yMin, 40 + margin);   // below the top of the view
        EXPECT_NEAR((label.xMin + label.xMax) / 2, 640, 1e-6);
        EXPECT_DOUBLE_EQ(band.xMin, 0);
        EXPECT_DOUBLE_EQ(band.xMax, 1280);
        EXPECT_DOUBLE_EQ(band.yMin, 40);
        EXPECT_DOUBLE_EQ(band.yMax, label.yMax + margin);
        EXPECT_GT(ui->boxTestoBgRect->alpha, 0.5);
    }
    // Behind the label.
    EXPECT_LT(ui->boxTesto->indexOf(ui->boxTestoBgRect.get()), ui->boxTesto->indexOf(ui->boxTestoLabel.get()));
    EXPECT_GT(ui->boxTestoLabel->lineCount(), 1);
}

struct WrapCase {
    double viewW;
    double scale;
    std::string lang;
    int width;
    double size;
};
// A case is named by its language and scale ("en_scale100").
inline std::string nameOf(const WrapCase& c) {
    return c.lang + "_scale" + std::to_string(static_cast<int>(c.scale * 100 + 0.5));
}
inline void PrintTo(const WrapCase& c, std::ostream* os) { *os << nameOf(c); }

class TextWrapTest : public TextBoxTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(TextWrapTest, WrapWidthAndFontSize) {
    const WrapCase& c = GetParam();
    longText();
    startGame();
    vh::settings.lang = c.lang;
    drawHud(c.viewW, 800, c.scale);
    EXPECT_EQ(ui->textWrapWidth(), c.width);
    EXPECT_NEAR(ui->textFontSize(c.lang), c.size, 1e-9);
    ui->showText("30");
    EXPECT_NEAR(ui->boxTestoLabel->size(), c.size, 1e-9);
    // No line of the label is longer than the wrap width.
    for (auto& line : vh::split(ui->boxTestoLabel->text(), '\n'))
        EXPECT_LE(static_cast<int>(line.size()), c.width) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Views, TextWrapTest,
    ::testing::Values(WrapCase{1280, 1, "en", 41, 42}, WrapCase{1066.6666666666667, 0.8, "en", 44, 33.6},
                      WrapCase{1280, 1, "ja", 41, 33.6}, WrapCase{1280, 1, "kr", 41, 33.6},
                      WrapCase{1280, 1, "zh", 41, 33.6}, WrapCase{1066.6666666666667, 0.8, "zh", 44, 26.88},
                      WrapCase{1280, 1, "ru", 41, 42}),
    [](const auto& i) { return nameOf(i.param); });

TEST_F(TextBoxTest, TheLongSentenceIsWrappedAt41Characters) {
    longText();
    startGame();
    drawHud();
    ui->showText("30");
    EXPECT_EQ(ui->boxTestoLabel->text(),
              "The old house creaks in the wind and\nevery door seems to whisper a name that\nnobody remembers "
              "any more");
}

TEST_F(TextBoxTest, AFrameExitHidesTheBoxAndTheOldTimerFadesAHiddenBox) {
    startGame();
    drawHud();
    ui->showText("5");
    stepTo(loop->now() + 500);
    ui->boxTesto->alpha = 0;   // what the room scene base does in its exit step
    EXPECT_EQ(ui->shownTextId(), std::nullopt);
    stepTo(loop->now() + 5000);
    EXPECT_EQ(ui->boxTesto->alpha, 0);
}

TEST_F(TextBoxTest, TextsShowWhileOnlyTheControlsAreHidden) {
    startGame();
    drawHud();
    ui->hideAllButBoxTesto(0);
    ui->showText("5");
    stepTo(loop->now() + 200);
    EXPECT_EQ(ui->boxTesto->effectiveAlpha(), 1);
    ui->hide();
    stepTo(loop->now() + 600);
    EXPECT_EQ(ui->boxTesto->effectiveAlpha(), 0);   // set up and timed, but not seen
}

}  // namespace
