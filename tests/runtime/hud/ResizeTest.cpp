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

// At every window size, of desktops, a phone and a tablet, and at both HUD
// scales: the buttons lie inside the window, the open strip covers none of
// them and is centred on the window.
struct WindowCase {
    int w, h;
    double scale;
};
inline void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.w << "x" << c.h << " at " << c.scale; }

class HudOnWindow : public ResizeTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(HudOnWindow, ButtonsInsideAndUncoveredAndTheStripCentred) {
    const WindowCase& c = GetParam();
    makeGameDb({{20000, 30000, "stk_A", 1}, {30000, 0, "stk_A", 1}}, 2);
    startGame("20000");
    ui->scale = c.scale;
    drawOnTheDisplay();
    display->setWindowSize(c.w, c.h);
    ui->openInventory(0);
    // The window is the visible area: the canvas units it shows.
    ASSERT_NEAR(vh::_viewW / vh::_viewH, double(c.w) / c.h, 1e-9);
    auto overlap = [](const engine::Bounds& a, const engine::Bounds& b) {
        return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
    };
    const auto strip = ui->inventory.container->contentBounds();
    EXPECT_NEAR((strip.xMin + strip.xMax) / 2, vh::_viewOriginX + vh::_viewW / 2, 1e-6);
    const auto window = ui->inventory.scrollView->contentBounds();
    EXPECT_NEAR((window.xMin + window.xMax) / 2, vh::_viewOriginX + vh::_viewW / 2, 1e-6);
    EXPECT_PRED_FORMAT1(insideView, *ui->inventory.container);
    struct Named {
        const char* name;
        engine::DisplayObject* o;
    };
    for (const Named& b : {Named{"back", ui->backButton.get()}, Named{"menu", ui->menuButton.get()},
                           Named{"open bag", ui->bagOpenButton.get()}, Named{"book", ui->bookButton.get()}}) {
        SCOPED_TRACE(b.name);
        ASSERT_TRUE(b.o);
        EXPECT_PRED_FORMAT1(insideView, *b.o);
        EXPECT_FALSE(overlap(b.o->contentBounds(), strip));
    }
    // An item of the strip, shrunk or not, takes a tap where it is drawn.
    auto item = ui->inventoryItemBounds("item2");
    ASSERT_TRUE(item);
    EXPECT_FALSE(overlap(*item, ui->bagOpenButton->contentBounds()));
    tap((item->xMin + item->xMax) / 2, (item->yMin + item->yMax) / 2);
    EXPECT_EQ(ui->inventoryItemSelected, "item2");
    ui->closeInventory(0);
    EXPECT_PRED_FORMAT1(insideView, *ui->bagClosedButton);
    EXPECT_PRED_FORMAT1(insideView, *ui->backButton);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudOnWindow,
                         ::testing::Values(WindowCase{900, 800, 1}, WindowCase{1280, 800, 1},
                                           WindowCase{1920, 1080, 1}, WindowCase{2400, 1080, 1},
                                           WindowCase{2048, 1536, 1}, WindowCase{900, 800, 0.8},
                                           WindowCase{2400, 1080, 0.8}, WindowCase{2048, 1536, 0.8}),
                         [](const auto& i) {
                             return std::to_string(i.param.w) + "x" + std::to_string(i.param.h) + "_" +
                                    std::to_string(static_cast<int>(i.param.scale * 10));
                         });

// A resize to 1920 x 1080 leaves the HUD exactly where draw() puts it on
// that window's view (1280 x 720, 40 below the canvas' top).
TEST_F(ResizeTest, AResizePlacesAsDrawDoesOnTheNewView) {
    startGame();
    drawOnTheDisplay();
    display->setWindowSize(1920, 1080);
    expectPhoneViewPlaces();
}

// A resize while the bag slides ends the slide where the bag is going, on
// the new view, with the bag buttons swapped as at a slide's end.
TEST_F(ResizeTest, AResizeDuringTheBagsSlideEndsItOnTheNewView) {
    startGame();
    drawOnTheDisplay();
    ui->openInventory();
    stepTo(loop->now() + 200);
    display->setWindowSize(900, 800);
    // The 900 units are too narrow for the whole strip between the bag and
    // the book: it is shrunk, centred.
    const double k = ui->inventory.group->xScale;
    EXPECT_LT(k, 1);
    const double centred = 900.0 / 2 - 390 * k;
    EXPECT_DOUBLE_EQ(ui->inventory.group->x, centred);
    EXPECT_DOUBLE_EQ(ui->bookButton->x, 900 - 186);
    EXPECT_DOUBLE_EQ(ui->bookGlow->x, 900 - 186);
    EXPECT_EQ(ui->bagOpenButton->alpha, 1);
    EXPECT_EQ(ui->bagClosedButton->alpha, 0);
    stepTo(loop->now() + 1000);
    EXPECT_DOUBLE_EQ(ui->inventory.group->x, centred);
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
