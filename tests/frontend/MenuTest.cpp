// The main menu on the hand-driven clock, reached through the real opening
// cinematic: the play paths (a new game with the difficulty question, continue,
// the second flashback's frame), a second press of play, the back key, the
// sounds it fades and starts, the hazard blink and the achievements icon.
#include <gtest/gtest.h>
#include <functional>

#include "FrontendFixture.h"
#include "runtime/core/SceneChange.h"
#include "engine/device/Device.h"
#include "runtime/core/Settings.h"
#include "runtime/core/Testi.h"
#include "runtime/effects/Cielo.h"

namespace {

using fetest::FrontendTest;
namespace fs = std::filesystem;
using vh::MenuScene;

constexpr double kPlayX = 850, kPlayY = 400;

class MenuTest : public FrontendTest {
protected:
    vh::GameUI& ui() { return rt->ui(); }
    std::string textEn(int id) { return vh::getTesto(id)->text("en"); }
    std::vector<int64_t> bookPages() {
        std::vector<int64_t> v;
        for (auto& r : vh::vhdb().getBookPage()) v.push_back(r.id_pagina);
        return v;
    }
    nlohmann::json settingsFile() { return vhtest::readJson(docs + "/settings.json"); }
    // The channel of a sound the HUD played, or nothing.
    std::optional<int> channelOf(const std::string& name) {
        auto& cache = ui().soundArray["Audio"];
        auto it = cache.find(name);
        if (it == cache.end()) return std::nullopt;
        for (int c = 1; c <= engine::Audio::kChannels; ++c)
            if (engine::audio().isChannelActive(c) && engine::audio().soundOn(c) == it->second) return c;
        return std::nullopt;
    }
};

// ---- a new game ---------------------------------------------------------------------

struct NewGameCase {
    const char* name;
    bool left;
    bool easy;
};
// Test listings name a case by its name, not by its bytes.
inline void PrintTo(const NewGameCase& c, std::ostream* os) { *os << c.name; }

class MenuNewGame : public MenuTest, public ::testing::WithParamInterface<NewGameCase> {};

TEST_P(MenuNewGame, AsksTheDifficultyAndStartsAtTheFirstFrame) {
    const NewGameCase& c = GetParam();
    toMenu();
    ASSERT_TRUE(menu());
    EXPECT_EQ(menu()->nextFrame, 0);
    ASSERT_TRUE(menu()->label);
    EXPECT_EQ(menu()->label->text(), textEn(MenuScene::kBeginText));
    EXPECT_FALSE(vh::vhdb().onPlayerCopy());

    tap(kPlayX, kPlayY);
    ASSERT_TRUE(ui().popupShown());
    EXPECT_EQ(ui().msgPopupmainTxt->text(), textEn(40));
    EXPECT_EQ(ui().msgPopupSxTxt->text(), textEn(41));
    EXPECT_EQ(ui().msgPopupDxTxt->text(), textEn(42));
    EXPECT_EQ(menu()->beginGlow->alpha, 1);

    // The footsteps start before the player's copy of the database is
    // written; the audio is paused at that write, so however long the disk
    // takes, the sound is still on its channel when it is looked for.
    engine::Files::setWriteHook([](const std::string& target, size_t) {
        if (target.find("Corvellan.sqlite") != std::string::npos) engine::audio().pause(0);
        return true;
    });
    ASSERT_TRUE(ui().pressPopupButton(c.left));
    engine::Files::setWriteHook(nullptr);
    // Saved, the copy made and the page added before the frame is entered.
    EXPECT_EQ(scene(), "menu");
    EXPECT_EQ(vh::settings.easy, c.easy);
    EXPECT_EQ(settingsFile()["easy"], c.easy);
    EXPECT_TRUE(vh::vhdb().onPlayerCopy());
    EXPECT_TRUE(fs::exists(docs + "/Corvellan.sqlite"));
    EXPECT_EQ(bookPages(), std::vector<int64_t>{36});
    EXPECT_TRUE(channelOf("trg_01_erba_passi"));
    engine::audio().resume(0);

    stepFor(1500);
    EXPECT_EQ(scene(), "10000");
    EXPECT_EQ(ui().group->alpha, 1);
    EXPECT_EQ(ui().tuttoTranneBoxTesto->alpha, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuNewGame,
                         ::testing::Values(NewGameCase{"LeftIsEasy", true, true},
                                           NewGameCase{"RightIsBrainy", false, false}),
                         [](const auto& i) { return std::string(i.param.name); });

// A second press of play while the change is under way does nothing: no
// second question, no second help page, no second copy.
TEST_F(MenuTest, SecondPressWhileStartingDoesNothing) {
    toMenu();
    tap(kPlayX, kPlayY);
    ASSERT_TRUE(ui().pressPopupButton(true));
    ASSERT_TRUE(menu()->starting);
    tap(kPlayX, kPlayY);
    EXPECT_FALSE(ui().popupShown());
    EXPECT_FALSE(ui().pressPopupButton(true));
    menu()->newGame(false);
    EXPECT_TRUE(vh::settings.easy);
    stepFor(1500);
    EXPECT_EQ(scene(), "10000");
    EXPECT_EQ(bookPages(), std::vector<int64_t>{36});
    EXPECT_EQ(countConsole("Cambio scena già in corso"), 0);
}

// While the menu's own curtain still opens, play is not taken.
TEST_F(MenuTest, PlayWaitsForTheCurtain) {
    start();
    beginIntro();
    introAt(1000);
    tap(640, 400);
    for (int i = 0; i < 500 && !menu(); ++i) stepFor(4);
    ASSERT_TRUE(menu());
    ASSERT_TRUE(vh::isChangingScene());
    menu()->play();
    EXPECT_FALSE(ui().popupShown());
    stepFor(400);
    ASSERT_FALSE(vh::isChangingScene());
    tap(kPlayX, kPlayY);
    EXPECT_TRUE(ui().popupShown());
}

// The hazard light starts lit: the first tick darkens it with its click off.
TEST_F(MenuTest, HazardLightStartsLit) {
    start();
    beginIntro();
    introAt(1000);
    tap(640, 400);
    for (int i = 0; i < 500 && !menu(); ++i) stepFor(4);
    ASSERT_TRUE(menu() && menu()->light);
    auto light = menu()->light;
    EXPECT_EQ(light->alpha, 1);
    EXPECT_FALSE(channelOf("trg_00_frecce_off"));
    auto left = engine::timers().remaining(vh::menuModule().blinkTimer);
    ASSERT_TRUE(left);
    EXPECT_LE(*left, MenuScene::kBlinkMs);
    stepFor(std::ceil(*left / 4) * 4);
    EXPECT_EQ(light->alpha, 0);
    EXPECT_TRUE(channelOf("trg_00_frecce_off"));
    EXPECT_FALSE(channelOf("trg_00_frecce_on"));
}

// A tap on the popup's backdrop closes it without starting; play asks again.
TEST_F(MenuTest, BackdropTapCancelsTheQuestion) {
    toMenu();
    tap(kPlayX, kPlayY);
    ASSERT_TRUE(ui().popupShown());
    tap(100, 100);
    EXPECT_FALSE(ui().popupShown());
    EXPECT_EQ(menu()->beginGlow->alpha, 1);
    stepFor(500);
    EXPECT_EQ(scene(), "menu");
    EXPECT_TRUE(bookPages().empty());
    tap(kPlayX, kPlayY);
    EXPECT_TRUE(ui().popupShown());
}

// ---- continue -------------------------------------------------------------------------

struct ContinueCase {
    const char* name;
    std::vector<int64_t> visited;
    std::string arrives;
};
// Test listings name a case by its name, not by its bytes.
inline void PrintTo(const ContinueCase& c, std::ostream* os) { *os << c.name; }

class MenuContinue : public MenuTest, public ::testing::WithParamInterface<ContinueCase> {};

TEST_P(MenuContinue, GoesToTheFrameEnteredLast) {
    const ContinueCase& c = GetParam();
    visited(c.visited);
    notFirstRun();
    toMenu();
    EXPECT_EQ(menu()->label->text(), textEn(MenuScene::kContinueText));
    tap(kPlayX, kPlayY);
    EXPECT_FALSE(ui().popupShown());
    stepFor(1500);
    EXPECT_EQ(scene(), c.arrives);
    EXPECT_TRUE(bookPages().empty());
    EXPECT_EQ(ui().group->alpha, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuContinue,
    ::testing::Values(ContinueCase{"LastFrame", {10000, 20000}, "20000"},
                      ContinueCase{"SecondFlashbackContinuesInTheHall", {20000, 300200}, "110000"}),
    [](const auto& i) { return std::string(i.param.name); });

// The words of the signposts are texts of the text table in the player's
// language (English for a language the table has no text in), and no
// picture of a word is drawn, so a player sees one language only.
struct LabelCase {
    const char* lang;
    bool continues;
    const char* shownIn;   // the language of the words shown
};
// Test listings name a case by its name, not by its bytes.
inline void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.lang; }

class MenuLabels : public MenuTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(MenuLabels, InThePlayersLanguage) {
    const LabelCase& c = GetParam();
    if (c.continues) visited({20000});
    vhtest::writeFile(docs + "/settings.json",
                      std::string(R"({"versione":"1.8.1","lang":")") + c.lang + R"("})");
    if (std::string(c.lang) != c.shownIn) {
        // The player's text table carries the language, but not the
        // signposts' words in it.
        auto table = vhtest::readJson(fetest::kResources + "/testi.json");
        int id = 0;
        for (auto& r : table["RECORDS"]) {
            ++id;
            const bool sign = id >= MenuScene::kBeginText && id <= MenuScene::kCreditsText;
            if (!r[c.lang].is_string()) r[c.lang] = sign || !r["en"].is_string() ? nlohmann::json("") : r["en"];
        }
        vhtest::writeFile(docs + "/testi.json", table.dump());
    }
    toMenu();
    ASSERT_EQ(vh::settings.lang, c.lang);
    auto text = [&](int id) { return vh::getTesto(id)->text(c.shownIn); };
    struct Shown {
        std::shared_ptr<engine::Text> label;
        int id;
    };
    for (const Shown& w : {Shown{menu()->label, c.continues ? MenuScene::kContinueText : MenuScene::kBeginText},
                           Shown{menu()->moreLabel, MenuScene::kMoreText},
                           Shown{menu()->optionsLabel, MenuScene::kOptionsText},
                           Shown{menu()->creditsLabel, MenuScene::kCreditsText}}) {
        ASSERT_TRUE(w.label) << w.id;
        EXPECT_FALSE(text(w.id).empty()) << w.id;
        EXPECT_EQ(w.label->text(), text(w.id));
    }
    // Each word on its board, over the button it names.
    auto over = [](const std::shared_ptr<engine::Text>& t, const std::shared_ptr<engine::ImageButton>& b) {
        auto tb = t->contentBounds();
        auto bb = b->contentBounds();
        const double x = (tb.xMin + tb.xMax) / 2, y = (tb.yMin + tb.yMax) / 2;
        return x > bb.xMin && x < bb.xMax && y > bb.yMin && y < bb.yMax;
    };
    EXPECT_TRUE(over(menu()->label, menu()->playButton));
    EXPECT_TRUE(over(menu()->moreLabel, menu()->moreButton));
    EXPECT_TRUE(over(menu()->optionsLabel, menu()->optionsButton));
    EXPECT_TRUE(over(menu()->creditsLabel, menu()->creditsButton));
    for (const char* stem : {"OB_00_menu_begin_", "OB_00_menu_continue_", "OB_00_menu_left_"})
        for (const char* lang : {"en", "it", c.lang}) EXPECT_EQ(countNamed(std::string(stem) + lang), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuLabels,
                         ::testing::Values(LabelCase{"it", false, "it"}, LabelCase{"it", true, "it"},
                                           LabelCase{"en", false, "en"}, LabelCase{"kr", true, "en"}),
                         [](const auto& i) {
                             return std::string(i.param.lang) + (i.param.continues ? "Continue" : "Begin");
                         });

// Two frames entered within one second by an earlier run: play continues at
// the one entered last, whatever their order in the table.
TEST_F(MenuTest, ContinuesAtTheLastOfTwoFramesOfOneSecond) {
    {
        vh::VHDB earlierRun;
        ASSERT_TRUE(earlierRun.createUserDataIfNeeded());
        earlierRun.setLastVisit(10100);
        earlierRun.setLastVisit(10000);
        earlierRun.setLastVisit(20000);
    }
    notFirstRun();
    toMenu();
    EXPECT_EQ(menu()->nextFrame, 20000);
}

TEST(MenuNextFrame, SecondFlashbackIsTheHall) {
    EXPECT_EQ(MenuScene::nextFrameFrom(0), 0);
    EXPECT_EQ(MenuScene::nextFrameFrom(20000), 20000);
    EXPECT_EQ(MenuScene::nextFrameFrom(300200), 110000);
    EXPECT_EQ(MenuScene::nextFrameFrom(300100), 300100);
}

// ---- keys and the other buttons -----------------------------------------------------------

TEST_F(MenuTest, BackKeyAsksToQuit) {
    toMenu();
    engine::input().injectKey("back", "down");
    engine::input().injectKey("back", "up");
    ASSERT_TRUE(ui().popupShown());
    EXPECT_EQ(ui().msgPopupmainTxt->text(), "Are you sure you want to quit Vesperhall 2?");
    ASSERT_TRUE(ui().pressPopupButton(true));   // "No"
    stepFor(100);
    EXPECT_FALSE(ui().popupShown());
    EXPECT_FALSE(loop->quitting());
    EXPECT_EQ(scene(), "menu");
    engine::input().injectKey("back", "down");
    engine::input().injectKey("back", "up");
    ASSERT_TRUE(ui().pressPopupButton(false));  // "Yes"
    stepFor(100);
    EXPECT_TRUE(loop->quitting());
}

// The screen buttons lead to their screens, lighting their glow.
struct ScreenButtonCase {
    const char* name;
    double x, y;
    const char* screen;
};
inline void PrintTo(const ScreenButtonCase& c, std::ostream* os) { *os << c.name; }

class MenuScreenButtons : public MenuTest, public ::testing::WithParamInterface<ScreenButtonCase> {};

TEST_P(MenuScreenButtons, LeadToTheirScreens) {
    const auto& c = GetParam();
    toMenu();
    auto* m = menu();
    tap(c.x, c.y);
    const std::string s = c.screen;
    auto glow = s == "more" ? m->moreGlow : s == "options" ? m->optionsGlow : m->creditsGlow;
    EXPECT_EQ(glow->alpha, 1);
    EXPECT_FALSE(ui().popupShown());
    stepFor(1000);
    EXPECT_EQ(scene(), c.screen);
    EXPECT_EQ(countConsole("Cambio scena già in corso"), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuScreenButtons,
                         ::testing::Values(ScreenButtonCase{"More", 200, 250, "more"},
                                           ScreenButtonCase{"Credits", 200, 550, "creditsPage"},
                                           ScreenButtonCase{"OptionsAtItsRightEdge", 455, 400, "options"}),
                         [](const auto& i) { return std::string(i.param.name); });

// Play is the right signpost's board: a tap on the path, the house, the sky
// or the trees beside it asks nothing and starts nothing; on the board it
// asks the difficulty.
TEST_F(MenuTest, PlayIsTheSignpostAlone) {
    toMenu();
    const std::pair<double, double> away[] = {{640, 700}, {500, 100}, {1100, 650}, {1000, 400}, {800, 330},
                                              {800, 500}, {640, 400}};
    for (auto [x, y] : away) {
        tap(x, y);
        stepFor(100);
        EXPECT_FALSE(ui().popupShown()) << x << ", " << y;
        EXPECT_EQ(menu()->beginGlow->alpha, 0) << x << ", " << y;
        EXPECT_EQ(scene(), "menu");
    }
    for (auto [x, y] : {std::pair{670.0, 355.0}, std::pair{940.0, 470.0}, std::pair{kPlayX, kPlayY}}) {
        tap(x, y);
        EXPECT_TRUE(ui().popupShown()) << x << ", " << y;
        ui().hidePopup();
    }
}

TEST_F(MenuTest, AchievementsIcon) {
    toMenu();
    auto icon = menu()->achievementsIcon;
    auto glow = menu()->achievementsGlow;
    ASSERT_TRUE(icon && glow);
    auto b = icon->contentBounds();
    EXPECT_NEAR(b.xMax, vh::_viewW + vh::_viewOriginX - 80, 1e-6);
    EXPECT_NEAR(b.yMax, vh::_viewH + vh::_viewOriginY - 35, 1e-6);
    EXPECT_NEAR(b.xMax - b.xMin, 64, 1e-6);
    const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    EXPECT_TRUE(engine::input().injectTouch("began", x, y));
    EXPECT_EQ(glow->alpha, 1);
    EXPECT_TRUE(engine::input().injectTouch("ended", x, y));
    EXPECT_EQ(glow->alpha, 0);
    stepFor(200);
    EXPECT_TRUE(engine::device().gameNetwork().achievementsShown());
    EXPECT_EQ(scene(), "menu");
}

// The icon keeps to the bottom-right corner of the visible area as the
// window is resized, and the menu's listener goes with the visit.
TEST_F(MenuTest, AchievementsIconFollowsTheWindow) {
    visited({20000});
    notFirstRun();
    toMenu();
    const size_t inMenu = display->resizeListenerCount();
    auto icon = menu()->achievementsIcon;
    ASSERT_TRUE(icon);
    for (auto [w, h] : {std::pair{900, 800}, std::pair{1280, 600}, std::pair{1920, 1080}}) {
        display->setWindowSize(w, h);
        auto b = icon->contentBounds();
        EXPECT_NEAR(b.xMax, display->viewOriginX() + display->viewW() - 80, 1e-6) << w << " x " << h;
        EXPECT_NEAR(b.yMax, display->viewOriginY() + display->viewH() - 35, 1e-6) << w << " x " << h;
    }
    tap(kPlayX, kPlayY);
    stepFor(1500);
    ASSERT_EQ(scene(), "20000");
    // The HUD's own listener stays; the menu's has gone with its visit.
    EXPECT_EQ(display->resizeListenerCount(), inMenu - 1);
    EXPECT_GE(display->resizeListenerCount(), 1u);
}

// ---- sounds -------------------------------------------------------------------------------

// Arriving from a frame: the room music fades out over 1 s, the interior
// rain goes silent, the menu's rain loop plays at half the effects volume,
// the menu music plays and the HUD hides.
TEST_F(MenuTest, ArrivingFromAFrame) {
    visited({20000});
    notFirstRun();
    toMenu();
    tap(kPlayX, kPlayY);
    stepFor(1500);
    ASSERT_EQ(scene(), "20000");
    auto& director = vh::sr();
    director.checkPioggia(0.5);
    auto music = ui().playAudio("stk_intro", 1);
    ASSERT_TRUE(music);
    director.musicChan = music->channel;
    director.musicHandler = music->sound;
    stepFor(1100);
    ASSERT_TRUE(director.pioggiaChan);
    EXPECT_GT(engine::audio().getVolume(*director.pioggiaChan), 0.1);

    ui().handleMenu();
    for (int i = 0; i < 500 && !menu(); ++i) stepFor(4);
    ASSERT_TRUE(menu());
    const engine::Ms created = loop->now();
    stepTo(created + 500);
    EXPECT_TRUE(engine::audio().isChannelActive(music->channel));
    EXPECT_LT(engine::audio().getVolume(music->channel), 1);
    stepTo(created + 1010);
    EXPECT_FALSE(engine::audio().isChannelActive(music->channel));
    EXPECT_NEAR(engine::audio().getVolume(*director.pioggiaChan), 0, 1e-6);
    ASSERT_TRUE(menu()->rainChannel);
    EXPECT_TRUE(engine::audio().isChannelPlaying(*menu()->rainChannel));
    EXPECT_NEAR(engine::audio().getVolume(*menu()->rainChannel), 0.5 * vh::settings.volumeSfx, 1e-6);
    EXPECT_EQ(ui().soundtrackCurrent, "stk_menu");
    EXPECT_EQ(ui().group->alpha, 0);
}

// After the ending: the closing music fades out over 1 s and its fields are
// cleared 1100 ms after the menu was entered, even once it has been left.
TEST_F(MenuTest, ClosingMusicFadesAndIsForgotten) {
    visited({20000});
    notFirstRun();
    toMenu();
    tap(kPlayX, kPlayY);
    stepFor(1500);
    auto& director = vh::sr();
    auto finale = ui().playAudio("stk_intro", 1);
    ASSERT_TRUE(finale);
    director.musicaFinaleChan = finale->channel;
    director.musicaFinaleHand = finale->sound;
    ui().handleMenu();
    // The enter step starts the fade.
    for (int i = 0; i < 500 && engine::audio().getVolume(finale->channel) >= 1; ++i) stepFor(4);
    const engine::Ms entered = loop->now() - 4;
    ASSERT_EQ(scene(), "menu");
    // Left again at once: the fields are cleared all the same.
    stepTo(entered + 400);
    tap(kPlayX, kPlayY);
    stepTo(entered + 1004);
    EXPECT_FALSE(engine::audio().isChannelActive(finale->channel));
    stepTo(entered + 1096);
    EXPECT_TRUE(director.musicaFinaleChan);
    stepTo(entered + 1104);
    EXPECT_FALSE(director.musicaFinaleChan);
    EXPECT_FALSE(director.musicaFinaleHand);
}

// ---- the hazard light and the exit ---------------------------------------------------------

TEST_F(MenuTest, HazardBlinksWithOneTimerAndTheExitCleansUp) {
    toMenu();
    auto& m = vh::menuModule();
    ASSERT_TRUE(m.blinkTimer);
    auto light = menu()->light;
    ASSERT_TRUE(light);
    // Each tick toggles the light with its click.
    std::vector<double> seen;
    for (int i = 0; i < 3; ++i) {
        auto left = engine::timers().remaining(m.blinkTimer);
        ASSERT_TRUE(left);
        stepFor(std::ceil(*left / 4) * 4);
        seen.push_back(light->alpha);
    }
    EXPECT_EQ(seen[0], 1 - seen[1]);
    EXPECT_EQ(seen[1], 1 - seen[2]);
    EXPECT_TRUE(channelOf(light->alpha == 1 ? "trg_00_frecce_on" : "trg_00_frecce_off"));
    EXPECT_TRUE(engine::particles().isRunning("pioggiaEm"));
    EXPECT_TRUE(engine::particles().isRunning("nebbiaEmFront4"));
    const engine::TimerId timer = m.blinkTimer;
    auto icon = menu()->achievementsIcon;
    auto rain = menu()->rainChannel;

    // Leave for a frame (a new game).
    tap(kPlayX, kPlayY);
    ASSERT_TRUE(ui().pressPopupButton(true));
    stepFor(1500);
    ASSERT_EQ(scene(), "10000");
    EXPECT_FALSE(engine::timers().exists(timer));
    EXPECT_EQ(m.blinkTimer, 0u);
    EXPECT_TRUE(icon->removed());
    EXPECT_TRUE(light->removed());
    EXPECT_FALSE(engine::particles().hasEmitter("pioggiaEm"));
    EXPECT_FALSE(vh::cielo().stelle);
    ASSERT_TRUE(rain);
    EXPECT_FALSE(engine::audio().isChannelActive(*rain));

    // Back in the menu: one new blink timer.
    ui().handleMenu();
    stepFor(1500);
    ASSERT_EQ(scene(), "menu");
    EXPECT_TRUE(m.blinkTimer);
    EXPECT_NE(m.blinkTimer, timer);
}

}  // namespace
