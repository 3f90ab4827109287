// The options screen reached from the menu: the sliders and their test
// sound, the difficulty popup, the reset and what it keeps, the language
// list, the version label, and nothing left running after a visit.
#include "ScreensFixture.h"
#include "frontend/Options.h"
#include "runtime/core/GameGeneration.h"
#include "support/LifetimeCheck.h"

namespace {

using fetest::ScreensTest;
using vh::OptionsScene;
namespace fs = std::filesystem;

// Fields of a module that last across visits, as a room or puzzle keeps them.
vh::RunLong<int> gameLongField{0};
vh::RunLong<int> runLongField{0, vh::OnNewGame::Keep};

class OptionsTest : public ScreensTest {
protected:
    OptionsScene* options() { return shown<OptionsScene>(); }
    void toOptions() {
        toMenu();
        tap(290, 400);   // the menu's options button
        stepFor(1000);
        ASSERT_EQ(scene(), "options");
    }
    nlohmann::json settingsFile() { return vhtest::readJson(docs + "/settings.json"); }
    int testSoundChannels() {
        int n = 0;
        auto& cache = ui().soundArray["Audio"];
        auto it = cache.find(OptionsScene::kTestSound);
        if (it == cache.end()) return 0;
        for (int c = 3; c <= engine::Audio::kChannels; ++c)
            n += engine::audio().isChannelActive(c) && engine::audio().soundOn(c) == it->second;
        return n;
    }
};

// ---- sliders -----------------------------------------------------------------------------

TEST(OptionsSlider, KnobPlaceGivesTheVolume) {
    const std::pair<double, double> cases[] = {{800, 0}, {884, 0}, {1009, 0.5}, {1134, 1}, {1200, 1}};
    for (auto [x, v] : cases) EXPECT_DOUBLE_EQ(OptionsScene::volumeAt(x), v) << x;
}

TEST_F(OptionsTest, MusicKnobDragSetsTheSoundtrackWhileMovingAndSavesOnRelease) {
    toOptions();
    auto knob = options()->music.knob;
    ASSERT_TRUE(knob);
    EXPECT_DOUBLE_EQ(knob->x, 1134);   // volume 1
    touch("began", 1134, OptionsScene::kMusicY);
    touch("moved", 1059, OptionsScene::kMusicY + 30);
    EXPECT_DOUBLE_EQ(knob->x, 1059);
    EXPECT_DOUBLE_EQ(vh::settings.volumeMusic, 0.7);
    EXPECT_NEAR(engine::audio().getVolume(1), 0.7, 1e-9);
    EXPECT_NEAR(engine::audio().getVolume(2), 0.7, 1e-9);
    EXPECT_DOUBLE_EQ(settingsFile()["volumeMusic"].get<double>(), 1);   // not saved yet
    touch("moved", 700, OptionsScene::kMusicY);
    EXPECT_DOUBLE_EQ(knob->x, 884);
    touch("ended", 700, OptionsScene::kMusicY);
    EXPECT_DOUBLE_EQ(settingsFile()["volumeMusic"].get<double>(), 0);
    EXPECT_EQ(options()->testSoundsPlayed, 0);
}

// The test sound plays once, when the effects knob is let go, at the new volume.
TEST_F(OptionsTest, EffectsTestSoundOnReleaseOnly) {
    toOptions();
    touch("began", 1134, OptionsScene::kEffectsY);
    for (double x = 1120; x >= 1010; x -= 10) touch("moved", x, OptionsScene::kEffectsY);
    EXPECT_EQ(options()->testSoundsPlayed, 0);
    EXPECT_EQ(testSoundChannels(), 0);
    touch("moved", 1009, OptionsScene::kEffectsY);
    touch("ended", 1009, OptionsScene::kEffectsY);
    EXPECT_EQ(options()->testSoundsPlayed, 1);
    EXPECT_EQ(testSoundChannels(), 1);
    EXPECT_DOUBLE_EQ(vh::settings.volumeSfx, 0.5);
    EXPECT_DOUBLE_EQ(settingsFile()["volumeSfx"].get<double>(), 0.5);
}

// A touch on the track moves the knob there; its release saves and plays.
TEST_F(OptionsTest, TrackTouchJumpsTheKnob) {
    toOptions();
    tap(934, OptionsScene::kEffectsY + 20);
    EXPECT_DOUBLE_EQ(options()->effects.knob->x, 934);
    EXPECT_DOUBLE_EQ(vh::settings.volumeSfx, 0.2);
    EXPECT_EQ(options()->testSoundsPlayed, 1);
}

// ---- difficulty ---------------------------------------------------------------------------

struct DifficultyCase {
    const char* name;
    bool easy;
    int question;
    int label;     // the text id of the difficulty shown
    int flipped;   // and after the switch
};
inline void PrintTo(const DifficultyCase& c, std::ostream* os) { *os << c.name; }

class OptionsDifficulty : public OptionsTest, public ::testing::WithParamInterface<DifficultyCase> {};

TEST_P(OptionsDifficulty, PopupAsksAndTheLeftButtonSwitches) {
    const auto& c = GetParam();
    notFirstRun();
    vhtest::writeFile(docs + "/settings.json",
                      std::string(R"({"versione":"1.8.1","lang":"en","easy":)") + (c.easy ? "true" : "false") + "}");
    toOptions();
    EXPECT_EQ(options()->difficultyLabel->text(), vh::getTesto(c.label)->text("en"));
    tap(1080, 550);
    ASSERT_TRUE(ui().popupShown());
    EXPECT_EQ(ui().msgPopupmainTxt->text(), vh::getTesto(c.question)->text("en"));
    EXPECT_EQ(ui().msgPopupSxTxt->text(), vh::getTesto(3)->text("en"));
    EXPECT_EQ(ui().msgPopupDxTxt->text(), vh::getTesto(4)->text("en"));
    // The right button changes nothing.
    ASSERT_TRUE(ui().pressPopupButton(false));
    EXPECT_EQ(vh::settings.easy, c.easy);
    EXPECT_EQ(options()->difficultyLabel->text(), vh::getTesto(c.label)->text("en"));
    tap(1080, 550);
    ASSERT_TRUE(ui().pressPopupButton(true));
    EXPECT_EQ(vh::settings.easy, !c.easy);
    EXPECT_EQ(settingsFile()["easy"], !c.easy);
    EXPECT_EQ(options()->difficultyLabel->text(), vh::getTesto(c.flipped)->text("en"));
    EXPECT_EQ(countNamed("optionsDifficultyLabel"), 1);
    // Still so after leaving and coming back.
    goTo("menu");
    goTo("options");
    EXPECT_EQ(options()->difficultyLabel->text(), vh::getTesto(c.flipped)->text("en"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsDifficulty,
    ::testing::Values(DifficultyCase{"EasyOn", true, 13, OptionsScene::kEasyWord, OptionsScene::kBrainyWord},
                      DifficultyCase{"BrainyOn", false, 14, OptionsScene::kBrainyWord, OptionsScene::kEasyWord}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- reset ----------------------------------------------------------------------------------

TEST_F(OptionsTest, ResetKeepsTheSettingsAndClearsTheGame) {
    visited({10000, 20000});
    vhtest::writeFile(docs + "/settings.json",
                      R"({"versione":"1.8.1","lang":"it","easy":true,"volumeMusic":0.3,"volumeSfx":0.6,"gameFinished":true})");
    vhtest::writeFile(docs + "/ach.json", R"({"atto1":1})");
    vhtest::writeFile(docs + "/libro.json", R"({"actualPage":2,"numPag":3})");
    toOptions();
    vh::vhdb().addBookPage(vh::NumId(36));
    ui().bookGlow->alpha = 1;
    *gameLongField = 5;
    *runLongField = 7;
    ASSERT_EQ(vh::vhdb().getLastFrame(), 20000);
    const auto generation = vh::gameGeneration();

    tap(600, 670);   // the reset button
    ASSERT_TRUE(ui().popupShown());
    EXPECT_EQ(ui().msgPopupmainTxt->text(), vh::getTesto(2)->text("it"));
    ASSERT_TRUE(ui().pressPopupButton(true));
    EXPECT_GT(vh::gameGeneration(), generation);
    EXPECT_EQ(*gameLongField, 0);
    EXPECT_EQ(*runLongField, 7);
    stepFor(1000);
    ASSERT_EQ(scene(), "menu");
    EXPECT_EQ(menu()->label->text(), vh::getTesto(vh::MenuScene::kBeginText)->text("it"));
    EXPECT_EQ(vh::vhdb().getLastFrame(), 0);
    EXPECT_TRUE(bookPages().empty());
    EXPECT_EQ(vhtest::readJson(docs + "/libro.json"), nlohmann::json::object());
    EXPECT_EQ(ui().bookGlow->alpha, 0);
    auto s = settingsFile();
    EXPECT_EQ(s["lang"], "it");
    EXPECT_EQ(s["easy"], true);
    EXPECT_DOUBLE_EQ(s["volumeMusic"].get<double>(), 0.3);
    EXPECT_DOUBLE_EQ(s["volumeSfx"].get<double>(), 0.6);
    EXPECT_EQ(s["gameFinished"], true);
    EXPECT_EQ(vhtest::readJson(docs + "/ach.json"), nlohmann::json::parse(R"({"atto1":1})"));
}

// The back key while the reset question is shown: the question goes with
// the screen; "Yes" pressed while the curtain is still closing is carried out.
class OptionsResetThenBack : public OptionsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OptionsResetThenBack, TheQuestionGoesWithTheScreenOrItsAnswerIsCarriedOut) {
    const bool yesWhileLeaving = GetParam();
    visited({10000, 20000});
    toOptions();
    const auto generation = vh::gameGeneration();
    tap(600, 670);   // the reset button
    ASSERT_TRUE(ui().popupShown());
    engine::input().injectKey("back", "down");
    engine::input().injectKey("back", "up");
    stepFor(50);
    ASSERT_EQ(scene(), "options");   // the curtain is closing
    if (yesWhileLeaving) {
        ASSERT_TRUE(ui().pressPopupButton(true));
    }
    stepFor(1000);
    ASSERT_EQ(scene(), "menu");
    EXPECT_FALSE(ui().popupShown());
    EXPECT_EQ(vh::gameGeneration() > generation, yesWhileLeaving);
    EXPECT_EQ(vh::vhdb().getLastFrame(), yesWhileLeaving ? 0 : 20000);
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionsResetThenBack, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? std::string("YesWhileLeaving") : std::string("NoAnswer"); });

// A frame's write that runs on after the frame is left must not reach the
// fresh database of a reset made meanwhile; without the reset it lands.
class OptionsResetAfterFrame : public OptionsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OptionsResetAfterFrame, LateWriteOfTheOldGameIsDropped) {
    const bool reset = GetParam();
    toMenu();
    tap(850, 400);
    ASSERT_TRUE(ui().pressPopupButton(true));
    stepFor(1500);
    ASSERT_EQ(scene(), "10000");
    // The frame leaves a write for 4 s after it is gone.
    vh::afterFrame(4000, [](vh::GameStateWriter& w) { w.setState(10102, 1); });
    vh::gotoScene("options");
    for (int i = 0; i < 500 && scene() != "options"; ++i) stepFor(4);
    ASSERT_EQ(scene(), "options");   // the frame is left now
    stepFor(1000 - 8);
    tap(600, 670);   // ended 1 s after the frame was left
    if (reset) {
        ASSERT_TRUE(ui().pressPopupButton(true));
    } else {
        ASSERT_TRUE(ui().pressPopupButton(false));
    }
    stepFor(5000);
    EXPECT_EQ(vh::vhdb().getOggettoStato(10102), reset ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionsResetAfterFrame, ::testing::Values(true, false),
                         [](const auto& i) { return i.param ? std::string("Reset") : std::string("NoReset"); });

// ---- languages -----------------------------------------------------------------------------

// The plates' words are texts in the language chosen, drawn again at every
// choice (one of each however often a language is chosen); Japanese, a
// language the table has no text in, reads English, and lights its own glow.
TEST_F(OptionsTest, WordsFollowTheLanguageHoweverOftenChosen) {
    toOptions();
    auto words = [this] {
        return std::vector<std::shared_ptr<engine::Text>>{options()->languageWord, options()->musicWord,
                                                           options()->effectsWord, options()->difficultyWord,
                                                           options()->resetWord, options()->difficultyLabel};
    };
    const int ids[] = {OptionsScene::kLanguageWord, OptionsScene::kMusicWord,  OptionsScene::kEffectsWord,
                       OptionsScene::kDifficultyWord, OptionsScene::kResetWord, OptionsScene::kBrainyWord};
    auto expectWordsIn = [&](const char* lang) {
        SCOPED_TRACE(lang);
        auto shown = words();
        for (size_t i = 0; i < shown.size(); ++i) {
            ASSERT_TRUE(shown[i]) << ids[i];
            EXPECT_EQ(shown[i]->text(), vh::getTesto(ids[i])->text(lang)) << ids[i];
            EXPECT_EQ(countNamed(shown[i]->name), 1) << shown[i]->name;
        }
    };
    expectWordsIn("en");
    for (int i = 0; i < 3; ++i) options()->chooseLanguage("it");
    expectWordsIn("it");
    EXPECT_EQ(options()->flag->name, "OB_00_menu_opzioni_flag_it");
    for (int i = 0; i < 3; ++i) options()->chooseLanguage("ja");
    expectWordsIn("en");
    EXPECT_EQ(countNamed("OB_00_menu_opzioni_reset_ja"), 0);
    EXPECT_EQ(options()->flag->name, "OB_00_menu_opzioni_flag_ja");
    touch("began", 600, 670);
    EXPECT_EQ(options()->resetGlowJp->alpha, 1);
    EXPECT_EQ(options()->resetGlow->alpha, 0);
    touch("cancelled", 600, 670);
    options()->chooseLanguage("en");
    expectWordsIn("en");
    EXPECT_EQ(countNamed("OB_00_menu_opzioni_flag_ja"), 0);
    EXPECT_EQ(settingsFile()["lang"], "en");
    touch("began", 600, 670);
    EXPECT_EQ(options()->resetGlow->alpha, 1);
    EXPECT_EQ(options()->resetGlowJp->alpha, 0);
}

TEST_F(OptionsTest, RowTapChoosesTheLanguage) {
    toOptions();
    tap(300, 200);   // the language button
    ASSERT_EQ(options()->rows.size(), vh::lingueDB.size());
    EXPECT_EQ(options()->languageList->alpha, 1);
    auto row = named("languageRow_it");
    ASSERT_TRUE(row);
    auto [x, y] = centre(row);
    tap(x, y);
    EXPECT_EQ(vh::settings.lang, "it");
    EXPECT_EQ(settingsFile()["lang"], "it");
    EXPECT_EQ(options()->languageList->alpha, 0);
    EXPECT_TRUE(options()->rows.empty());
    EXPECT_EQ(options()->flag->name, "OB_00_menu_opzioni_flag_it");
    EXPECT_EQ(options()->difficultyLabel->text(), vh::getTesto(OptionsScene::kBrainyWord)->text("it"));
}

TEST_F(OptionsTest, RowDraggedElevenPixelsScrollsAndChoosesNothing) {
    toOptions();
    vh::lingueDB = {"de", "en", "es", "fr", "it", "ja", "kr", "nl", "pt", "ru", "sv", "zh"};
    options()->openLanguageList();
    auto row = named("languageRow_it");
    ASSERT_TRUE(row);
    auto [x, y] = centre(row);
    touch("began", x, y);
    touch("moved", x, y - 11);
    touch("ended", x, y - 11);
    EXPECT_EQ(vh::settings.lang, "en");
    EXPECT_DOUBLE_EQ(options()->languageRows->y, -11);
    EXPECT_EQ(options()->languageList->alpha, 1);
    // Ten pixels is still a tap.
    auto [x2, y2] = centre(named("languageRow_it"));
    touch("began", x2, y2);
    touch("moved", x2 + 10, y2);
    touch("ended", x2 + 10, y2);
    EXPECT_EQ(vh::settings.lang, "it");
}

// On a cropped screen the rows span the visible width.
TEST_F(OptionsTest, RowsSpanTheVisibleWidth) {
    toMenu();
    vh::_viewOriginX = 90;
    vh::_viewW = 1100;
    goTo("options");
    options()->openLanguageList();
    EXPECT_DOUBLE_EQ(options()->languageList->x, 90);
    auto band = std::dynamic_pointer_cast<engine::Rect>(named("languageBand_en"));
    ASSERT_TRUE(band);
    auto b = band->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, 90);
    EXPECT_DOUBLE_EQ(b.xMax, 1190);
    auto hit = named("languageRow_en")->contentBounds();
    EXPECT_DOUBLE_EQ(hit.xMin, 90);
    EXPECT_DOUBLE_EQ(hit.xMax, 1190);
}

TEST_F(OptionsTest, VersionLabel) {
    toOptions();
    EXPECT_EQ(options()->versionLabel->text(), "v1.8.1.0");
    vh::settings.lastUpdate = 3;
    EXPECT_EQ(OptionsScene::versionText(), "v1.8.1.3");
}

// A second press of the back button while the change runs does nothing.
TEST_F(OptionsTest, BackTwiceLeavesOnce) {
    toOptions();
    tapNamed("optionsBack");
    tapNamed("optionsBack");
    EXPECT_EQ(countConsole("Cambio scena già in corso"), 0);
    stepFor(1000);
    EXPECT_EQ(scene(), "menu");
}

// The menu's screen buttons too.
TEST_F(OptionsTest, MenuOptionsButtonTwiceChangesOnce) {
    toMenu();
    tap(290, 400);
    tap(290, 400);
    EXPECT_EQ(countConsole("Cambio scena già in corso"), 0);
    stepFor(1000);
    EXPECT_EQ(scene(), "options");
}

TEST_F(OptionsTest, LeavesNothingRunning) {
    toMenu();
    vhtest::LifetimeCheck check(*loop);
    restQuietly(check);
    EXPECT_EQ(check.visit("options", 1000), "");
}


// The screen's own controls follow the visible area on every window resize,
// as the HUD does: the back button at its top-left corner, the version label
// at its bottom-right corner.

class OptionsResize : public OptionsTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(OptionsResize, BackAndVersionStayInTheVisibleArea) {
    toOptions();
    const auto [w, h] = GetParam();
    display->setWindowSize(w, h);
    stepFor(100);
    auto inside = [](const engine::Bounds& b) {
        return b.xMin >= vh::_viewOriginX - 1e-6 && b.yMin >= vh::_viewOriginY - 1e-6 &&
               b.xMax <= vh::_viewOriginX + vh::_viewW + 1e-6 && b.yMax <= vh::_viewOriginY + vh::_viewH + 1e-6;
    };
    auto back = named("optionsBack");
    ASSERT_TRUE(back);
    EXPECT_TRUE(inside(back->contentBounds()));
    EXPECT_DOUBLE_EQ(back->contentBounds().xMin, vh::_viewOriginX);
    // The label is a right-aligned text box: its right and bottom edges sit
    // 15 units inside the visible area's corner.
    const auto label = options()->versionLabel->contentBounds();
    EXPECT_NEAR(label.xMax, vh::_viewOriginX + vh::_viewW - 15, 1);
    EXPECT_NEAR(label.yMax, vh::_viewOriginY + vh::_viewH - 15, 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, OptionsResize,
                         ::testing::Values(std::pair{900, 800}, std::pair{1280, 600}, std::pair{1920, 1080}),
                         [](const auto& i) { return std::to_string(i.param.first) + "x" + std::to_string(i.param.second); });

}  // namespace
