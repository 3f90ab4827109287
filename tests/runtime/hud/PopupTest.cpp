// The message popup: answers when the finger goes down, the backdrop, the
// box, texts and sizes, and what lies under it.
#include "HudFixture.h"
#include "runtime/core/Settings.h"

using namespace vhtest;

namespace {

// Fixture for the popup tests. SetUp starts the game, draws the HUD and puts a touch recorder in
// the current scene; ask() then shows a two-button popup whose actions count into lefts and
// rights. An empty phases list after a tap means the popup kept the touch from the scene.
class PopupTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        makeGameDb({});
        startGame();
        drawHud();
        // Something under the popup that counts every phase of its touches,
        // as a hotspot of a frame would.
        under = engine::Rect::create(640, 540, 1280, 520);
        // Invisible, yet still hit: isHitTestable lets an object with alpha 0 take touches.
        under->alpha = 0;
        under->isHitTestable = true;
        under->addTouchListener([this](const engine::TouchEvent& e) {
            phases.push_back(engine::touchPhaseName(e.phase));
            return true;
        });
        engine::scenes().currentScene()->view->insert(under);
    }
    // The 400 ms let the drop end, so that the hot areas are at rest when a test reads their
    // centres.
    void ask() {
        ui->showPopup("Question?", "Left", "Right", [this] { ++lefts; }, [this] { ++rights; });
        stepTo(loop->now() + 400);
    }
    std::shared_ptr<engine::Rect> under;
    std::vector<std::string> phases;
    int lefts = 0, rights = 0;
};

TEST_F(PopupTest, AButtonActsWhenTheFingerGoesDownAndKeepsTheRestOfTheTouch) {
    ask();
    auto [x, y] = centre(*ui->msgPopupDxHotArea);
    // The recorder is 520 high around y 540, so its top edge is at 280. A button above that would
    // leave phases empty whatever the popup did.
    ASSERT_GT(y, 540 - 260);   // the button lies over the object below
    EXPECT_TRUE(engine::input().injectTouch("began", x, y));
    EXPECT_EQ(rights, 1);
    EXPECT_EQ(lefts, 0);
    EXPECT_FALSE(ui->popupShown());
    // The popup is already hidden here, but the touch that began on it must still end with it.
    engine::input().injectTouch("moved", x + 3, y);
    EXPECT_TRUE(engine::input().injectTouch("ended", x + 3, y));
    EXPECT_TRUE(phases.empty());   // nothing below heard the touch
    // The next touch reaches it: the hidden popup takes no touches.
    tap(x, y);
    // Exactly one pair: the second tap's phases, with none left over from the first touch.
    EXPECT_EQ(phases, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(rights, 1);
}

TEST_F(PopupTest, TheLeftButtonRunsTheLeftAction) {
    ask();
    auto [x, y] = centre(*ui->msgPopupSxHotArea);
    tap(x, y);
    EXPECT_EQ(lefts, 1);
    EXPECT_EQ(rights, 0);
    EXPECT_TRUE(phases.empty());
}

TEST_F(PopupTest, ATapBesideTheBoxOnlyClosesThePopup) {
    ask();
    // This point is within the recorder's area (x 0 to 1280, y 280 to 800), so only the popup's
    // backdrop can keep the tap from it.
    EXPECT_TRUE(tap(100, 700));
    EXPECT_FALSE(ui->popupShown());
    EXPECT_EQ(lefts + rights, 0);
    EXPECT_TRUE(phases.empty());
}

TEST_F(PopupTest, ATapOnTheBoxOutsideTheButtonsDoesNothing) {
    ask();
    EXPECT_TRUE(tap(640, 260));
    EXPECT_TRUE(ui->popupShown());
    EXPECT_EQ(lefts + rights, 0);
    EXPECT_TRUE(phases.empty());
}

TEST_F(PopupTest, TheBoxDropsInFromAbove) {
    ui->showPopup("Q", "L", "R");
    EXPECT_DOUBLE_EQ(ui->popupBlackBg->alpha, 0.8);
    EXPECT_EQ(ui->msgPopupGrp->alpha, 1);
    // One short step into the drop: the backdrop has its full 0.8 from the start, while the box is
    // still high up and faint.
    stepTo(loop->now() + 20);
    EXPECT_LT(ui->msgPopupBoxGrp->y, -400);
    EXPECT_LT(ui->msgPopupBoxGrp->alpha, 0.5);
    stepTo(loop->now() + 400);
    EXPECT_EQ(ui->msgPopupBoxGrp->y, 0);
    EXPECT_EQ(ui->msgPopupBoxGrp->alpha, 1);
    // Shown again while shown: new texts, new actions, a new drop.
    ui->showPopup("Other", "A", "B", [this] { lefts += 10; });
    stepTo(loop->now() + 20);
    EXPECT_LT(ui->msgPopupBoxGrp->y, -400);
    EXPECT_EQ(ui->msgPopupmainTxt->text(), "Other");
    stepTo(loop->now() + 400);
    // True presses the left button. The first call gave no actions, so the 10 comes from the
    // second call's.
    ui->pressPopupButton(true);
    EXPECT_EQ(lefts, 10);
}

TEST_F(PopupTest, AbsentTextsReadNoTextAndAbsentActionsOnlyClose) {
    ui->showPopup(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(ui->msgPopupmainTxt->text(), "no text");
    EXPECT_EQ(ui->msgPopupSxTxt->text(), "no text");
    EXPECT_EQ(ui->msgPopupDxTxt->text(), "no text");
    ui->pressPopupButton(true);
    EXPECT_FALSE(ui->popupShown());
    EXPECT_TRUE(console("no sx callback"));
    ui->showPopup("x", "y", "z");
    ui->pressPopupButton(false);
    EXPECT_TRUE(console("no dx callback"));
    // The press before closed the popup even without an action, so this one returns false.
    EXPECT_FALSE(ui->pressPopupButton(false));   // hidden: nothing to press
}

TEST_F(PopupTest, FontSizesByLanguage) {
    ui->showPopup("Q", "L", "R");
    EXPECT_EQ(ui->msgPopupmainTxt->size(), 45);
    EXPECT_EQ(ui->msgPopupSxTxt->size(), 35);
    EXPECT_EQ(ui->msgPopupDxTxt->size(), 35);
    EXPECT_EQ(ui->msgPopupmainTxt->options().font, vh::GameUI::popupFontName());
    // The sizes are chosen at each showPopup, so a language change takes effect at the next one:
    // 45 becomes 35, and 35 becomes 25.
    vh::settings.lang = "ru";
    ui->showPopup("Q", "L", "R");
    EXPECT_EQ(ui->msgPopupmainTxt->size(), 35);
    EXPECT_EQ(ui->msgPopupSxTxt->size(), 25);
    EXPECT_EQ(ui->msgPopupDxTxt->size(), 25);
}

TEST_F(PopupTest, ThePopupShowsWhileTheHudIsHidden) {
    ui->hide();
    stepTo(loop->now() + 600);
    ASSERT_EQ(ui->group->alpha, 0);
    ask();
    // Full effective alpha while ui->group is at 0 shows that the popup does not fade with that
    // group.
    EXPECT_EQ(ui->msgPopupmainTxt->effectiveAlpha(), 1);
    auto [x, y] = centre(*ui->msgPopupSxHotArea);
    tap(x, y);
    EXPECT_EQ(lefts, 1);
}

}  // namespace
