// The HUD follows the visible area: a window resize records the view globals
// again and places every control again, as draw() placed them.
#include "HudFixture.h"

using namespace vhtest;

namespace {

class ResizeTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        frames({20000, 30000});
        makeGameDb({{20000, 30000, "stk_A", 1}, {30000, 0, "stk_A", 1}});
    }
    // The HUD drawn on the view the start-up recorded from the display.
    void drawOnTheDisplay() {
        ui->draw();
        ui->show(0);
    }
    // Whether an object lies wholly inside the visible area.
    static ::testing::AssertionResult insideView(const char* name, const engine::DisplayObject& o) {
        const auto b = o.contentBounds();
        const double eps = 1e-9;
        if (b.xMin >= vh::_viewOriginX - eps && b.yMin >= vh::_viewOriginY - eps &&
            b.xMax <= vh::_viewOriginX + vh::_viewW + eps && b.yMax <= vh::_viewOriginY + vh::_viewH + eps)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << name << " at (" << b.xMin << ", " << b.yMin << ") - (" << b.xMax << ", " << b.yMax
               << ") outside the view (" << vh::_viewOriginX << ", " << vh::_viewOriginY << ") " << vh::_viewW
               << " x " << vh::_viewH;
    }
    // Bounds in HUD coordinates (from the top-left corner of the view).
    static engine::Bounds hud(const engine::DisplayObject& o) {
        auto b = o.contentBounds();
        return {b.xMin - vh::_viewOriginX, b.yMin - vh::_viewOriginY, b.xMax - vh::_viewOriginX,
                b.yMax - vh::_viewOriginY};
    }
};

TEST_F(ResizeTest, TheButtonsLieInsideTheVisibleAreaAtEveryWindowSize) {
    startGame("20000");
    drawOnTheDisplay();
    struct Size {
        int w, h;
        double viewX, viewY, viewW, viewH;
    };
    for (const Size& s : {Size{900, 800, 190, 0, 900, 800}, Size{1280, 600, 0, 100, 1280, 600},
                          Size{1920, 1080, 0, 40, 1280, 720}}) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        display->setWindowSize(s.w, s.h);
        EXPECT_DOUBLE_EQ(vh::_viewOriginX, s.viewX);
        EXPECT_DOUBLE_EQ(vh::_viewOriginY, s.viewY);
        EXPECT_DOUBLE_EQ(vh::_viewW, s.viewW);
        EXPECT_DOUBLE_EQ(vh::_viewH, s.viewH);
        // The bag closed: the back and bag buttons show.
        EXPECT_PRED_FORMAT1(insideView, *ui->backButton);
        EXPECT_PRED_FORMAT1(insideView, *ui->bagClosedButton);
        // The bag open: the menu and book buttons are in too.
        ui->openInventory(0);
        EXPECT_PRED_FORMAT1(insideView, *ui->backButton);
        EXPECT_PRED_FORMAT1(insideView, *ui->bagOpenButton);
        EXPECT_PRED_FORMAT1(insideView, *ui->menuButton);
        EXPECT_PRED_FORMAT1(insideView, *ui->bookButton);
        EXPECT_PRED_FORMAT1(insideView, *ui->bookGlow);
        EXPECT_PRED_FORMAT1(insideView, *ui->inventory.scrollView);
        ui->closeInventory(0);
        // The button still answers where it is drawn now.
        auto [bx, by] = centre(*ui->bagClosedButton);
        tap(bx, by);
        EXPECT_FALSE(ui->inventory.closed);
        ui->closeInventory(0);
    }
}

// A resize to 1920 x 1080 leaves the HUD exactly where draw() puts it on
// that window's view (1280 x 720, 40 below the canvas' top).
TEST_F(ResizeTest, AResizePlacesAsDrawDoesOnTheNewView) {
    startGame();
    drawOnTheDisplay();
    display->setWindowSize(1920, 1080);
    EXPECT_EQ(ui->group->x, 0);
    EXPECT_EQ(ui->group->y, 40);
    auto back = hud(*ui->backButton);
    EXPECT_DOUBLE_EQ(back.xMin, 0);
    EXPECT_DOUBLE_EQ(back.yMin, 0);
    EXPECT_DOUBLE_EQ(hud(*ui->menuButton).xMin, 1105);
    EXPECT_DOUBLE_EQ(hud(*ui->bagClosedButton).yMin, 567);
    EXPECT_DOUBLE_EQ(hud(*ui->bagOpenButton).yMin, 524);
    EXPECT_DOUBLE_EQ(ui->inventory.group->x, -1066);
    EXPECT_DOUBLE_EQ(ui->itemDescription->contentBounds().yMax - vh::_viewOriginY, 564);
    EXPECT_DOUBLE_EQ(ui->bookButton->x, -186);   // parked off the left edge
    EXPECT_DOUBLE_EQ(hud(*ui->bookButton).yMin, 524);

    ui->openInventory();
    stepTo(loop->now() + 600);
    auto book = hud(*ui->bookButton);
    EXPECT_DOUBLE_EQ(book.xMin, 1094);
    EXPECT_DOUBLE_EQ(book.yMin, 524);
    EXPECT_DOUBLE_EQ(ui->bookGlow->x, ui->bookButton->x);
    auto strip = hud(*ui->inventory.scrollView);
    EXPECT_DOUBLE_EQ(strip.xMin, 250);
    EXPECT_DOUBLE_EQ(strip.xMax, 1030);
    EXPECT_DOUBLE_EQ(strip.yMin, 574);
    EXPECT_DOUBLE_EQ(strip.yMax, 678);
}

// A resize while the bag slides ends the slide where the bag is going, on
// the new view, with the bag buttons swapped as at a slide's end.
TEST_F(ResizeTest, AResizeDuringTheBagsSlideEndsItOnTheNewView) {
    startGame();
    drawOnTheDisplay();
    ui->openInventory();
    stepTo(loop->now() + 200);
    display->setWindowSize(900, 800);
    EXPECT_DOUBLE_EQ(ui->inventory.group->x, 900.0 / 2 - 390);
    EXPECT_DOUBLE_EQ(ui->bookButton->x, 900 - 186);
    EXPECT_DOUBLE_EQ(ui->bookGlow->x, 900 - 186);
    EXPECT_EQ(ui->bagOpenButton->alpha, 1);
    EXPECT_EQ(ui->bagClosedButton->alpha, 0);
    stepTo(loop->now() + 1000);
    EXPECT_DOUBLE_EQ(ui->inventory.group->x, 900.0 / 2 - 390);
    EXPECT_PRED_FORMAT1(insideView, *ui->bookButton);
}

TEST_F(ResizeTest, TheTextBoxFollowsTheViewsWidth) {
    startGame();
    drawOnTheDisplay();
    ASSERT_TRUE(ui->showText(5));
    display->setWindowSize(900, 800);
    EXPECT_DOUBLE_EQ(ui->boxTestoLabel->x, 450);
    ASSERT_TRUE(ui->boxTestoBgRect);
    auto band = ui->boxTestoBgRect->contentBounds();
    EXPECT_DOUBLE_EQ(band.xMin, 190);
    EXPECT_DOUBLE_EQ(band.xMax, 190 + 900);
}

// Before draw() a resize records the view and places nothing; draw() then
// builds on the new view.
TEST_F(ResizeTest, AResizeBeforeDrawIsTakenByDraw) {
    startGame();
    display->setWindowSize(1280, 600);
    EXPECT_DOUBLE_EQ(vh::_viewH, 600);
    drawOnTheDisplay();
    EXPECT_EQ(ui->group->y, 100);
    EXPECT_PRED_FORMAT1(insideView, *ui->bagClosedButton);
}

}  // namespace
