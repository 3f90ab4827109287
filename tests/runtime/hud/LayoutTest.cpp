// The HUD's layout, showing and hiding, its buttons and the hardware keys.
#include "HudFixture.h"

using namespace vhtest;

namespace {

// Checks the HUD's geometry and its states over time, then drives it with taps and keys through
// real scene changes. SetUp only prepares the data: frame 20000 leads back to 30000, which leads
// nowhere, and both play stk_A. Each test starts the game itself, as the first scene and the
// device options differ, and then draws the HUD before touching it. Waits of 1500 ms after a scene
// change let the curtain open again.
class LayoutTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        frames({20000, 30000});
        makeGameDb({{20000, 30000, "stk_A", 1}, {30000, 0, "stk_A", 1}});
    }
};

TEST_F(LayoutTest, PlacesOnAPhoneViewAtScaleOne) {
    startGame();
    // Read before drawHud(), which overwrites the scale with its own argument.
    EXPECT_EQ(ui->scale, 1);
    drawHud(1280, 720, 1);
    expectPhoneViewPlaces();
}

TEST_F(LayoutTest, AnIpadDrawsTheHudAtFourFifths) {
    vh::StartupOptions o;
    o.isApple = true;
    o.is_iPad = true;
    o.isGoogle = false;
    o.isAndroid = false;
    startGame("start", o);
    ASSERT_DOUBLE_EQ(ui->scale, 0.8);
    // Passes on the scale chosen by the start-up, so the sizes below depend on the device options
    // set above.
    drawHud(1066.6666666666667, 800, ui->scale);
    auto back = ui->backButton->contentBounds();
    // The 175 x 180 button becomes 140 x 144 at 0.8, and the 186 x 125 book becomes 148.8 x 100.
    EXPECT_NEAR(back.xMax - back.xMin, 140, 1e-9);
    EXPECT_NEAR(back.yMax - back.yMin, 144, 1e-9);
    auto book = ui->bookButton->contentBounds();
    EXPECT_NEAR(book.xMax - book.xMin, 148.8, 1e-9);
    EXPECT_NEAR(book.yMax - book.yMin, 100, 1e-9);
    // The view's width less the button's scaled width puts the button against the right edge.
    EXPECT_NEAR(ui->menuButton->x, 1066.6666666666667 - 140, 1e-9);
    EXPECT_NEAR(ui->bookButton->x, -148.8, 1e-9);   // parked off the left edge
}

TEST_F(LayoutTest, StatesAfterDrawAndOrderOfTheGroups) {
    startGame();
    drawHud(1280, 800, 1, false);
    EXPECT_EQ(ui->group->alpha, 0);   // hidden until the first show
    ASSERT_EQ(ui->group->numChildren(), 3);
    // Children are drawn from first to last, so this order decides what covers what: the fade
    // rectangle lies lowest, then the text box, then the controls.
    EXPECT_EQ(ui->group->children()[0].get(), ui->fadeRect.get());
    EXPECT_EQ(ui->group->children()[1].get(), ui->boxTesto.get());
    EXPECT_EQ(ui->group->children()[2].get(), ui->tuttoTranneBoxTesto.get());
    const auto& c = *ui->tuttoTranneBoxTesto;
    std::vector<const engine::DisplayObject*> order = {
        ui->popupOggettoInventario.get(), ui->backButton.get(), ui->menuButton.get(), ui->inventory.group.get(),
        ui->bookButton.get(), ui->bookGlow.get(), ui->bagClosedButton.get(), ui->bagOpenButton.get(),
        ui->itemDescription.get()};
    // The count is asserted first because the loop indexes the children by the expected list.
    ASSERT_EQ(c.numChildren(), static_cast<int>(order.size()));
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(c.children()[i].get(), order[i]) << i;
    EXPECT_EQ(ui->boxTesto->alpha, 0);
    EXPECT_TRUE(ui->inventory.closed);
    EXPECT_EQ(ui->menuButton->alpha, 0);
    EXPECT_EQ(ui->backButton->alpha, 0);
    EXPECT_EQ(ui->bagOpenButton->alpha, 0);
    EXPECT_EQ(ui->bagClosedButton->alpha, 1);
    EXPECT_EQ(ui->bookGlow->alpha, 0);
    // The popup lies above the HUD group.
    auto& stage = display->stage();
    EXPECT_GT(stage.indexOf(ui->msgPopupGrp.get()), stage.indexOf(ui->group.get()));
}

TEST_F(LayoutTest, ShowAtOnceOrOverHalfASecond) {
    startGame();
    drawHud(1280, 800, 1, false);
    // An open bag and a selection are set up on purpose, so that show() has something to reset.
    ui->openInventory(0);
    ui->inventoryItemSelected = "item1";
    ui->show(0);
    EXPECT_EQ(ui->group->alpha, 1);
    EXPECT_EQ(ui->tuttoTranneBoxTesto->alpha, 1);
    EXPECT_TRUE(ui->inventory.closed);
    EXPECT_EQ(ui->inventoryItemSelected, "");
    EXPECT_EQ(ui->bagClosedButton->alpha, 1);
    EXPECT_EQ(ui->bagOpenButton->alpha, 0);

    ui->hide();
    stepTo(loop->now() + 250);
    EXPECT_NEAR(ui->group->alpha, 0.5, 0.02);
    stepTo(loop->now() + 300);
    EXPECT_EQ(ui->group->alpha, 0);
    EXPECT_EQ(ui->tuttoTranneBoxTesto->alpha, 1);   // the controls keep their own alpha

    const engine::Ms t0 = loop->now();
    ui->show();
    stepTo(t0 + 250);
    EXPECT_NEAR(ui->group->alpha, 0.5, 0.02);
    stepTo(t0 + 500);
    EXPECT_EQ(ui->group->alpha, 1);
}

TEST_F(LayoutTest, ShowCutsAHideThatIsStillFading) {
    startGame();
    drawHud();
    ui->hide();
    stepTo(loop->now() + 100);
    ui->show(0);
    // The hide would have ended 500 ms after it began. Waiting beyond that shows that no leftover
    // fade pulls the alpha down again.
    stepTo(loop->now() + 600);
    EXPECT_EQ(ui->group->alpha, 1);
}

TEST_F(LayoutTest, BackKeyInAFrameThenTheQuitQuestionInTheMenu) {
    startGame("20000");
    drawHud();
    ui->openInventory(0);
    stepTo(loop->now() + 100);
    ASSERT_NE(ui->soundtrackChannel, 0);
    // Kept in a local, since the same channel has to be checked after the soundtrack has been
    // given up.
    const int channel = ui->soundtrackChannel;
    // The press is left unhandled and the release does the work, so one push of the key acts once.
    EXPECT_TRUE(engine::input().injectKey("back", "down") == false);
    EXPECT_TRUE(engine::input().injectKey("back", "up"));
    EXPECT_TRUE(ui->inventory.closed);
    // The current track is forgotten at once, although its channel goes on sounding until the fade
    // is over.
    EXPECT_EQ(ui->soundtrackCurrent, "");
    stepTo(loop->now() + 100);
    EXPECT_LT(engine::audio().getVolume(channel), 1);   // fading out over 200 ms
    stepTo(loop->now() + 1500);
    ASSERT_EQ(vh::currentSceneName(), "menu");
    EXPECT_FALSE(engine::audio().isChannelActive(channel));

    EXPECT_TRUE(engine::input().injectKey("back", "up"));
    ASSERT_TRUE(ui->popupShown());
    EXPECT_EQ(ui->msgPopupmainTxt->text(), "Are you sure you want to quit Vesperhall 2?");
    EXPECT_EQ(ui->msgPopupSxTxt->text(), "No");
    EXPECT_EQ(ui->msgPopupDxTxt->text(), "Yes");
    stepTo(loop->now() + 500);
    auto [x, y] = centre(*ui->msgPopupSxHotArea);
    EXPECT_TRUE(tap(x, y));
    EXPECT_FALSE(ui->popupShown());
    EXPECT_FALSE(loop->quitting());
    EXPECT_EQ(vh::currentSceneName(), "menu");

    // "Yes" ends the application.
    engine::input().injectKey("x", "up");
    stepTo(loop->now() + 500);
    ASSERT_TRUE(ui->pressPopupButton(false));
    EXPECT_TRUE(loop->quitting());
}

TEST_F(LayoutTest, KeysAreLeftToThePlatformWhileTheControlsAreHiddenOrFading) {
    startGame("20000");
    drawHud();
    // A result of false means that the key was not consumed and is left to the platform.
    ui->hideAllButBoxTesto(0);
    EXPECT_FALSE(engine::input().injectKey("back", "up"));
    EXPECT_FALSE(engine::input().injectKey("menu", "up"));
    ui->show();
    // Halfway through the 500 ms fade the controls are visible but keys are still refused. They
    // count only from full alpha, reached by the next step at 550 ms.
    stepTo(loop->now() + 250);
    EXPECT_FALSE(engine::input().injectKey("back", "up"));
    stepTo(loop->now() + 300);
    // Refused even with the controls fully shown, so this one depends on the key and not on the
    // fade.
    EXPECT_FALSE(engine::input().injectKey("a", "up"));
    EXPECT_TRUE(engine::input().injectKey("menu", "up"));
    stepTo(loop->now() + 1500);
    EXPECT_EQ(vh::currentSceneName(), "menu");
}

TEST_F(LayoutTest, KeysWorkInTheMenuWhereOnlyTheHudGroupIsHidden) {
    startGame("menu");
    // Drawn but never shown, the outer group has alpha 0 while the controls inside it keep their
    // own. Keys still work here, unlike after hideAllButBoxTesto().
    drawHud(1280, 800, 1, false);
    ASSERT_EQ(ui->group->alpha, 0);
    EXPECT_TRUE(engine::input().injectKey("back", "up"));
    EXPECT_TRUE(ui->popupShown());   // the popup shows over the hidden HUD
}

TEST_F(LayoutTest, BackButtonFollowsTheFrameRow) {
    startGame("20000");
    drawHud();
    ui->showBackButton();
    stepTo(loop->now() + 200);
    ASSERT_EQ(ui->backButton->alpha, 1);
    // The bag is opened first so that its closing can be seen as part of going back.
    ui->openInventory(0);
    auto [x, y] = centre(*ui->backButton);
    tap(x, y);
    EXPECT_TRUE(ui->inventory.closed);
    stepTo(loop->now() + 1500);
    EXPECT_EQ(vh::currentSceneName(), "30000");
    // 30000 has no back: the button only closes the bag.
    ui->showBackButton();
    stepTo(loop->now() + 400);
    ui->openInventory(0);
    ui->handleBack();
    EXPECT_TRUE(ui->inventory.closed);
    // As long a wait as for a real change, so a scene change started by mistake would show.
    stepTo(loop->now() + 1500);
    EXPECT_EQ(vh::currentSceneName(), "30000");
}

TEST_F(LayoutTest, BackButtonIgnoresTapsDuringASceneChange) {
    startGame("20000");
    drawHud();
    ui->showBackButton();
    stepTo(loop->now() + 300);
    vh::gotoScene("30000");
    auto [x, y] = centre(*ui->backButton);
    EXPECT_TRUE(tap(x, y));   // still there, covering what lies below
    stepTo(loop->now() + 1500);
    EXPECT_EQ(vh::currentSceneName(), "30000");
    // The back of 20000 is also 30000, so the scene's name alone cannot tell whether the tap asked
    // for a second change. The console count does.
    EXPECT_EQ(countConsole("Cambio scena già in corso"), 0);
}

TEST_F(LayoutTest, HideAndShowBackButtonFadeIn200Ms) {
    startGame();
    drawHud();
    ui->showBackButton();
    stepTo(loop->now() + 100);
    // Half of the 200 ms fade, with a tolerance for where the step falls.
    EXPECT_NEAR(ui->backButton->alpha, 0.5, 0.05);
    stepTo(loop->now() + 100);
    EXPECT_EQ(ui->backButton->alpha, 1);
    ui->hideBackButton();
    stepTo(loop->now() + 200);
    EXPECT_EQ(ui->backButton->alpha, 0);
    // A hidden back button takes no touches.
    auto [x, y] = centre(*ui->backButton);
    EXPECT_FALSE(tap(x, y));
}

TEST_F(LayoutTest, NewClueLightsTheGlowUntilTheBookIsOpened) {
    startGame("20000");
    drawHud();
    // A new clue lights the glow and also opens the bag, which starts the auto-close.
    ui->newClue();
    EXPECT_EQ(ui->bookGlow->alpha, 1);
    EXPECT_FALSE(ui->inventory.closed);
    stepTo(loop->now() + 2000);
    // The clue restarts the auto-close when the bag is already open.
    ui->newClue();
    // Now 4000 ms after the first clue and 2000 after the second. Without the restart the bag
    // would have closed at 3000; it closes between here and 5600.
    stepTo(loop->now() + 2000);
    EXPECT_FALSE(ui->inventory.closed);
    stepTo(loop->now() + 1600);
    EXPECT_TRUE(ui->inventory.closed);
    // Lit and parked with the book button while the bag is closed.
    EXPECT_EQ(ui->bookGlow->alpha, 1);
    EXPECT_EQ(ui->bookGlow->x, ui->bookButton->x);
    EXPECT_LT(ui->bookGlow->x, 0);
    // The glow has to outlive a scene change, since the book is still unread.
    go(30000);
    EXPECT_EQ(ui->bookGlow->alpha, 1);

    // The book from an open bag: closed in 100 ms, glow out, HUD out, book.
    ui->openInventory(0);
    // The centre is taken after opening, because a closed bag keeps the book off the left edge
    // where no tap can reach it.
    auto [x, y] = centre(*ui->bookButton);
    tap(x, y);
    EXPECT_EQ(ui->bookGlow->alpha, 0);
    EXPECT_TRUE(ui->inventory.closed);
    stepTo(loop->now() + 100);
    EXPECT_LT(ui->bookButton->x, 0);
    stepTo(loop->now() + 1500);
    EXPECT_EQ(ui->group->alpha, 0);
    EXPECT_EQ(vh::currentSceneName(), "libro");
}

TEST_F(LayoutTest, TheBagButtonsOpenAndCloseTheBagWithTheirSounds) {
    startGame();
    drawHud();
    auto [x, y] = centre(*ui->bagClosedButton);
    tap(x, y);
    EXPECT_FALSE(ui->inventory.closed);
    stepTo(loop->now() + 500);
    EXPECT_EQ(ui->menuButton->alpha, 1);
    EXPECT_EQ(ui->bagOpenButton->alpha, 1);
    EXPECT_EQ(ui->bagClosedButton->alpha, 0);
    EXPECT_EQ(ui->soundArray["Audio"].count("sys_zaino_aperto"), 1u);
    // The open bag's picture is taller than the closed one's, so its centre is worked out
    // separately.
    auto [ox, oy] = centre(*ui->bagOpenButton);
    tap(ox, oy);
    EXPECT_TRUE(ui->inventory.closed);
    stepTo(loop->now() + 500);
    EXPECT_EQ(ui->menuButton->alpha, 0);
    EXPECT_EQ(ui->bagClosedButton->alpha, 1);
    EXPECT_EQ(ui->soundArray["Audio"].count("sys_zaino_chiuso"), 1u);
}

TEST_F(LayoutTest, TheMenuButtonGoesToTheMenuWithTheSoundtrackFadingOut) {
    startGame("20000");
    drawHud();
    // The menu button is shown only while the bag is open, and 500 ms bring it to full alpha
    // before the tap.
    ui->openInventory();
    stepTo(loop->now() + 500);
    ASSERT_EQ(ui->soundtrackCurrent, "stk_A");
    auto [x, y] = centre(*ui->menuButton);
    tap(x, y);
    // Cleared by the tap itself, before the scene has changed.
    EXPECT_EQ(ui->soundtrackCurrent, "");
    stepTo(loop->now() + 1500);
    EXPECT_EQ(vh::currentSceneName(), "menu");
    EXPECT_TRUE(ui->inventory.closed);
}

}  // namespace
