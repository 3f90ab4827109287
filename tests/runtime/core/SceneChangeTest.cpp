// The scene change behind the HUD's curtain, on the hand-driven clock.
#include "runtime/core/SceneChange.h"

#include "DisplaySupport.h"
#include "engine/loop/Lifetime.h"
#include "engine/scene/Scene.h"
#include "engine/widget/Widget.h"
#include "runtime/core/GameGeneration.h"

#include <optional>

using namespace vhtest;

namespace {

class CoreSceneChangeTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        ui = std::make_unique<vh::GameUI>(display->stage());
        for (auto n : {"a", "b", "c", "100000"}) registerLogging(n);
        // Start in "a" with the curtain open.
        vh::gotoScene("a");
        stepTo(1000);
        ASSERT_EQ(vh::currentSceneName(), "a");
        ASSERT_FALSE(vh::isChangingScene());
        log.steps.clear();
        start = loop->now();
    }
    void TearDown() override {
        ui.reset();
        DisplayTest::TearDown();
    }
    void at(engine::Ms t) { stepTo(start + t); }
    std::shared_ptr<engine::ImageButton> backButton() {
        writePng(res + "/button.png", 8, 8, {{0, 0, 8, 8, 255, 255, 255}});
        engine::ImageButtonOptions o;
        o.defaultFace = engine::ButtonFace::file(res + "/button.png");
        auto b = engine::ImageButton::create(o);
        EXPECT_TRUE(b);
        return b;
    }

    std::unique_ptr<vh::GameUI> ui;
    engine::Ms start = 0;
};

TEST_F(CoreSceneChangeTest, TheCurtainIsTheLowestChildOfTheHudGroup) {
    ASSERT_EQ(ui->group->numChildren(), 1);
    EXPECT_EQ(ui->group->children()[0].get(), ui->fadeRect.get());
    EXPECT_EQ(ui->group->alpha, 0);   // hidden until the first show
    auto b = ui->fadeRect->contentBounds();
    EXPECT_EQ(b.xMin, 0);
    EXPECT_EQ(b.yMin, 0);
    EXPECT_EQ(b.xMax, 1280);
    EXPECT_EQ(b.yMax, 800);
    // The HUD lies above the scene manager's views.
    auto& stage = display->stage();
    EXPECT_GT(stage.indexOf(ui->group.get()), stage.indexOf(engine::scenes().root().get()));
}

TEST_F(CoreSceneChangeTest, TimelineOfOneChange) {
    auto back = backButton();
    ui->backButton = back;
    vh::gotoScene("b");
    EXPECT_TRUE(vh::isChangingScene());
    EXPECT_FALSE(back->enabled());
    at(100);
    EXPECT_NEAR(ui->fadeRect->alpha, 0.4, 1e-9);
    at(250);
    EXPECT_EQ(ui->fadeRect->alpha, 1);
    at(340);
    EXPECT_FALSE(engine::scenes().isChanging());
    at(350);
    EXPECT_TRUE(engine::scenes().isChanging());   // the scene manager has been asked
    EXPECT_EQ(vh::currentSceneName(), "a");
    at(1000);
    ASSERT_TRUE(log.time("b", "create"));
    EXPECT_GE(*log.time("b", "create"), start + 350);
    EXPECT_LE(*log.time("b", "create"), start + 360);
    EXPECT_EQ(*log.time("a", "exit"), *log.time("b", "create"));
    engine::Ms T = *log.time("b", "enter");
    EXPECT_NEAR(T - *log.time("b", "create"), 100, 10);   // the crossFade
    EXPECT_EQ(*log.time("b", "willEnter"), *log.time("b", "create"));
}

// From the new scene's enter step, which opens the curtain: the change is
// over once the curtain is open, the back button takes taps 50 ms later.
TEST_F(CoreSceneChangeTest, OpeningTimeline) {
    auto back = backButton();
    ui->backButton = back;
    vh::gotoScene("b");
    while (!log.time("b", "enter")) stepTo(loop->now() + 10);
    const engine::Ms T = *log.time("b", "enter") - start;
    EXPECT_EQ(ui->fadeRect->alpha, 1);
    at(T + 240);
    EXPECT_TRUE(vh::isChangingScene());
    EXPECT_GT(ui->fadeRect->alpha, 0);
    at(T + 250);
    EXPECT_FALSE(vh::isChangingScene());
    EXPECT_EQ(ui->fadeRect->alpha, 0);
    EXPECT_FALSE(back->enabled());
    at(T + 290);
    EXPECT_FALSE(back->enabled());
    at(T + 300);
    EXPECT_TRUE(back->enabled());
}

TEST_F(CoreSceneChangeTest, WholeChangeEndsWithTheCurtainOpen) {
    auto back = backButton();
    ui->backButton = back;
    vh::gotoScene("b");
    at(2000);
    engine::Ms T = *log.time("b", "enter");
    EXPECT_FALSE(vh::isChangingScene());
    EXPECT_TRUE(back->enabled());
    EXPECT_EQ(ui->fadeRect->alpha, 0);
    EXPECT_EQ(vh::currentSceneName(), "b");
    EXPECT_GT(T, start + 350);
}

TEST_F(CoreSceneChangeTest, SecondRequestIsDropped) {
    auto back = backButton();
    ui->backButton = back;
    vh::gotoScene("b");
    vh::gotoScene("c");   // at the same moment
    EXPECT_TRUE(console("Cambio scena già in corso"));
    at(200);
    vh::gotoScene("c");   // while the curtain closes
    at(600);
    vh::gotoScene("c");   // after the new scene's enter, before the curtain is open
    EXPECT_FALSE(back->enabled());
    at(3000);
    EXPECT_EQ(vh::currentSceneName(), "b");
    EXPECT_EQ(log.count("c", "create"), 0);
    EXPECT_EQ(log.count("b", "create"), 1);
    int dropped = 0;
    for (auto& l : loop->consoleLines()) dropped += l == "Cambio scena già in corso";
    EXPECT_EQ(dropped, 3);
    // The running change enabled the button again at its end.
    EXPECT_TRUE(back->enabled());
    // And a later request is carried out.
    vh::gotoScene("c");
    at(6000);
    EXPECT_EQ(vh::currentSceneName(), "c");
}

TEST_F(CoreSceneChangeTest, FrameIdsAsNumberOrText) {
    vh::gotoScene(100000);
    at(2000);
    EXPECT_EQ(vh::currentSceneName(), "100000");
    vh::gotoScene("a");
    at(4000);
    vh::gotoScene("100000");
    at(6000);
    EXPECT_EQ(vh::currentSceneName(), "100000");
    EXPECT_EQ(log.count("100000", "enter"), 2);
    EXPECT_EQ(vh::SceneName("0100000").str(), "100000");
    EXPECT_EQ(vh::SceneName(int64_t{100000}).str(), "100000");
    EXPECT_EQ(vh::SceneName("menu").str(), "menu");
}

TEST_F(CoreSceneChangeTest, FadeEffectRunsBehindTheShutCurtain) {
    vh::gotoScene("b", "fade", 1500);
    at(250);
    EXPECT_EQ(ui->fadeRect->alpha, 1);
    at(3000);
    ASSERT_TRUE(log.time("b", "create") && log.time("b", "enter"));
    engine::Ms effect = *log.time("b", "enter") - *log.time("b", "create");
    EXPECT_NEAR(effect, 1500, 20);
    EXPECT_GE(*log.time("b", "create"), start + 350);
    // The curtain opened after the enter step.
    EXPECT_FALSE(vh::isChangingScene());
    EXPECT_EQ(ui->fadeRect->alpha, 0);
}

TEST_F(CoreSceneChangeTest, CurtainRunsTheSameWhileTheHudIsHidden) {
    ASSERT_EQ(ui->group->alpha, 0);
    vh::gotoScene("b");
    at(250);
    EXPECT_EQ(ui->fadeRect->alpha, 1);
    EXPECT_EQ(ui->group->alpha, 0);
    at(2000);
    EXPECT_EQ(vh::currentSceneName(), "b");
    EXPECT_FALSE(vh::isChangingScene());
}

TEST_F(CoreSceneChangeTest, StraightChangeThroughTheSceneManager) {
    ui->setBackButtonEnabled(false);
    engine::scenes().gotoScene("b");
    at(100);
    EXPECT_FALSE(vh::isChangingScene());   // no busy flag set by such a change
    EXPECT_EQ(ui->fadeRect->alpha, 0);
    at(1000);
    EXPECT_EQ(vh::currentSceneName(), "b");
    EXPECT_TRUE(ui->backButtonEnabled);   // the scene's sceneFadeOut enabled it
}

}  // namespace

// A curtain still running when its HUD goes must reach neither that HUD nor
// the one made after it, here in the very same storage (so at the same address).
TEST_F(CoreSceneChangeTest, CurtainOfAGoneHudReachesNoLaterHud) {
    ui.reset();
    std::optional<vh::GameUI> hud;
    hud.emplace(display->stage());
    const vh::GameUI* first = &*hud;
    int ran = 0;
    hud->sceneFadeIn([&ran] { ++ran; });
    hud->sceneFadeOut();
    at(50);
    hud.reset();
    hud.emplace(display->stage());
    ASSERT_EQ(&*hud, first);
    // A change behind the new curtain to a scene that never opens it: only
    // the old curtain's work could open it or end the change.
    engine::scenes().registerScene("shut", [] { return std::make_unique<engine::Scene>(); });
    vh::gotoScene("shut");
    at(3000);
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(hud->backButtonEnabled);
    EXPECT_TRUE(vh::isChangingScene());
    EXPECT_EQ(hud->fadeRect->alpha, 1);
    EXPECT_EQ(vh::currentSceneName(), "shut");
}

// A change to a scene nobody registered is refused before the curtain moves:
// the HUD is never left busy, and the next change runs as usual.
TEST_F(CoreSceneChangeTest, AnUnknownSceneIsRefusedBeforeTheCurtainCloses) {
    vh::gotoScene("libro");
    EXPECT_FALSE(vh::isChangingScene());
    bool said = false;
    for (auto& l : loop->consoleLines()) said = said || l.find("scene not found: libro") != std::string::npos;
    EXPECT_TRUE(said);
    at(1000);
    EXPECT_EQ(ui->fadeRect->alpha, 0);
    EXPECT_EQ(vh::currentSceneName(), "a");
    EXPECT_FALSE(vh::sceneExists("libro"));
    EXPECT_TRUE(vh::sceneExists("b"));
    vh::gotoScene("b");
    EXPECT_TRUE(vh::isChangingScene());
    at(2000);
    EXPECT_EQ(vh::currentSceneName(), "b");
    EXPECT_FALSE(vh::isChangingScene());
}

// A scene whose factory fails behind a closed curtain: the HUD opens the
// curtain again and takes the next change.
TEST_F(CoreSceneChangeTest, ASceneThatCannotBeMadeLeavesTheHudFree) {
    engine::scenes().registerScene("broken", [] { return std::unique_ptr<engine::Scene>(); });
    vh::gotoScene("broken");
    at(2000);
    EXPECT_EQ(vh::currentSceneName(), "a");
    EXPECT_FALSE(vh::isChangingScene());
    EXPECT_EQ(ui->fadeRect->alpha, 0);
    vh::gotoScene("c");
    at(4000);
    EXPECT_EQ(vh::currentSceneName(), "c");
}

// ---- a change asked to follow the one under way ----------------------------------------

namespace {

struct WaitCase {
    const char* name;
    bool duringChange;   // asked 100 ms into the change to "b" (else with none under way)
    void (*ask)();       // the request, and what happens before the curtain opens
    const char* shown;   // the scene shown in the end
    const char* never;   // a scene never made ("" none)
};

class ChangeWhenOpenTest : public CoreSceneChangeTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(ChangeWhenOpenTest, TheChangeWaitsForTheCurtainAndIsNeverRefused) {
    const WaitCase& c = GetParam();
    if (c.duringChange) {
        vh::gotoScene("b");
        at(100);
    }
    c.ask();
    at(5000);
    EXPECT_EQ(vh::currentSceneName(), c.shown);
    if (*c.never) EXPECT_EQ(log.count(c.never, "create"), 0);
    EXPECT_FALSE(console("Cambio scena già in corso"));
    EXPECT_FALSE(vh::isChangingScene());
    EXPECT_EQ(ui->fadeRect->alpha, 0);
    // A change that waited began once the curtain of the one before was open.
    if (c.duringChange && std::string(c.shown) != "b") {
        ASSERT_TRUE(log.time(c.shown, "create"));
        EXPECT_GE(*log.time(c.shown, "create"), *log.time("b", "enter") + 250);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeWhenOpenTest,
    ::testing::Values(
        WaitCase{"noChangeUnderWay", false, [] { vh::changeWhenOpen("c"); }, "c", ""},
        WaitCase{"afterTheChangeUnderWay", true, [] { vh::changeWhenOpen("c"); }, "c", ""},
        WaitCase{"straightThroughTheSceneManager", true,
                 [] { vh::changeWhenOpen("c", vh::ChangeVia::SceneManager); }, "c", ""},
        WaitCase{"theLaterRequestWins", true,
                 [] {
                     vh::changeWhenOpen("c");
                     vh::changeWhenOpen("100000");
                 },
                 "100000", "c"},
        WaitCase{"theVisitThatAskedHasEnded", true,
                 [] {
                     auto visit = engine::Lifetime::make("visit");
                     {
                         engine::Lifetime::Scope s(visit);
                         vh::changeWhenOpen("c");
                     }
                     visit->end();
                 },
                 "b", "c"},
        WaitCase{"aNewGameBegan", true,
                 [] {
                     vh::changeWhenOpen("c");
                     vh::startNewGameGeneration();
                 },
                 "b", "c"}),
    [](const ::testing::TestParamInfo<WaitCase>& i) { return std::string(i.param.name); });

}  // namespace
