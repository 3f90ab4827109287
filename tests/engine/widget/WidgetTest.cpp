/*
 * Exercises the image button and the scroll view the way a finger would: touches are injected at
 * stage coordinates on a headless display, and the tests step the loop by hand. Each test gets a
 * fresh fixture, whose buttons write what they hear to one log, while a rect beneath everything
 * records the touches that get past them. Comparing the two logs shows who received a touch and in
 * what order. The scroll view tests build on the same fixture and put a button inside the moving
 * content, so that the view and its child compete for a touch.
 */
#include "engine/widget/Widget.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::ButtonFace;
using engine::ImageButton;
using engine::ImageButtonOptions;
using engine::ScrollEvent;
using engine::ScrollView;
using engine::ScrollViewOptions;
using engine::TouchEvent;

namespace {

class WidgetTest : public ::testing::Test {
protected:
    WidgetTest() {
        loop_.setConsoleEcho(false);
        engine::DisplayOptions o;
        o.headless = true;
        display_ = std::make_unique<engine::Display>(o);
        // A sheet of two 100 x 60 frames: the face and the pressed face.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 200, 60, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 40, 255));
        engine::SheetFrame a{0, 0, 100, 60}, b{100, 0, 100, 60};
        sheet_ = engine::ImageSheet::create(engine::Texture::fromSurface(s), {a, b});
        std::string tmpl = (fs::temp_directory_path() / "vh-widget-XXXXXX").string();
        // mkdtemp() replaces the X's in the buffer it is given, so it needs the string's own
        // writable data, and dir_ can take the name only after the call.
        if (::mkdtemp(tmpl.data())) dir_ = tmpl;
        // Saves the whole 200 x 60 sheet as one picture; it has to happen before the surface is
        // freed.
        IMG_SavePNG(s, (dir_ / "face.png").c_str());
        SDL_FreeSurface(s);

        // Something under everything, to see which touches get through.
        under_ = engine::Rect::create(640, 400, 1280, 800);
        // Returning true makes injectTouch() report a handled touch even when only this rect got
        // it, so tests look at under_touches to tell the two cases apart.
        under_->addTouchListener([this](const TouchEvent& e) {
            under_touches.push_back(engine::touchPhaseName(e.phase));
            return true;
        });
        stage().insert(under_);
    }
    ~WidgetTest() override {
        // Members die in reverse order of declaration, which would destroy under_ and sheet_
        // before the display. Resetting it here takes the display down while they and the loop
        // still exist.
        display_.reset();
        // The error_code overload reports a failed removal instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    engine::Group& stage() { return display_->stage(); }
    engine::Input& in() { return engine::input(); }
    void frame() { loop_.step(1000.0 / 60.0); }

    // A button that logs what it hears.
    std::shared_ptr<ImageButton> makeButton(const std::string& id, engine::Group& parent, double x, double y) {
        ImageButtonOptions o;
        o.id = id;
        // Frames are counted from 1: frame 1 is the left half of the sheet, frame 2 the right
        // half.
        o.defaultFace = ButtonFace::sheetFrame(sheet_, 1);
        o.overFace = ButtonFace::sheetFrame(sheet_, 2);
        o.onPress = [this](ImageButton& b, const TouchEvent&) { log.push_back(b.id() + " press"); };
        o.onRelease = [this](ImageButton& b, const TouchEvent&) { log.push_back(b.id() + " release"); };
        // Hears the phases in addition to the two callbacks above, so one touch can leave two
        // lines: a "began" on the button logs "press" first and then "began".
        o.onEvent = [this](ImageButton& b, const TouchEvent& e) { log.push_back(b.id() + " " + engine::touchPhaseName(e.phase)); };
        auto b = ImageButton::create(o);
        b->x = x;
        b->y = y;
        parent.insert(b);
        return b;
    }

    engine::Loop loop_;
    std::unique_ptr<engine::Display> display_;
    std::shared_ptr<engine::ImageSheet> sheet_;
    std::shared_ptr<engine::Rect> under_;
    fs::path dir_;
    std::vector<std::string> log;
    std::vector<std::string> under_touches;
};

using Log = std::vector<std::string>;

TEST_F(WidgetTest, ButtonPressesAndReleasesWhenTheTouchEndsOnIt) {
    auto b = makeButton("back", stage(), 200, 200);
    // The button is centred on 200, 200 and measures 100 x 60, so it covers x 150 to 250 and y 170
    // to 230.
    EXPECT_TRUE(in().injectTouch("began", 210, 205));
    EXPECT_TRUE(b->pressed());
    EXPECT_TRUE(b->overImage()->isVisible);
    EXPECT_FALSE(b->defaultImage()->isVisible);

    in().injectTouch("moved", 400, 400);  // off the button: the face comes back
    EXPECT_FALSE(b->pressed());
    EXPECT_TRUE(b->defaultImage()->isVisible);
    in().injectTouch("moved", 190, 195);  // back over it
    EXPECT_TRUE(b->pressed());
    in().injectTouch("ended", 190, 195);
    EXPECT_FALSE(b->pressed());
    // Four touches give six lines: two each for "began" and "ended", one for each move. Sliding
    // back onto the button shows the pressed face again but does not log a second "press".
    EXPECT_EQ(log, (Log{"back press", "back began", "back moved", "back moved", "back release", "back ended"}));
    EXPECT_TRUE(under_touches.empty());
}

TEST_F(WidgetTest, TouchEndingOffTheButtonDoesNotRelease) {
    auto b = makeButton("menu", stage(), 200, 200);
    in().injectTouch("began", 200, 200);
    in().injectTouch("moved", 600, 600);
    in().injectTouch("ended", 600, 600);
    // The button still hears "ended" at 600, 600, far outside its area, but the "release" line is
    // missing.
    EXPECT_EQ(log, (Log{"menu press", "menu began", "menu moved", "menu ended"}));
    EXPECT_TRUE(under_touches.empty());  // the button kept the touch
}

TEST_F(WidgetTest, DisabledButtonStaysVisibleAndIgnoresTaps) {
    auto b = makeButton("bag", stage(), 200, 200);
    b->setEnabled(false);
    // The rect below would also return true here; it is the empty under_touches that proves the
    // disabled button swallowed the touch.
    EXPECT_TRUE(in().injectTouch("began", 200, 200));
    in().injectTouch("ended", 200, 200);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(under_touches.empty());
    EXPECT_TRUE(b->defaultImage()->isVisible);

    b->setEnabled(true);
    in().injectTouch("began", 200, 200);
    in().injectTouch("ended", 200, 200);
    // The log was empty until the button was enabled again, so its first line must come from the
    // second tap.
    EXPECT_EQ(log.front(), "bag press");
}

TEST_F(WidgetTest, ButtonDisabledWhileHeldLetsGo) {
    auto b = makeButton("book", stage(), 200, 200);
    in().injectTouch("began", 200, 200);
    // Disabling drops the pressed state at once, without waiting for the touch to end, and the
    // later "ended" reaches neither onRelease nor onEvent.
    b->setEnabled(false);
    EXPECT_FALSE(b->pressed());
    in().injectTouch("ended", 200, 200);
    EXPECT_EQ(log, (Log{"book press", "book began"}));
}

TEST_F(WidgetTest, ButtonAtAlphaZeroTakesNoTouches) {
    auto b = makeButton("bag", stage(), 200, 200);
    // Unlike a disabled button, one at alpha 0 is no obstacle: both phases fall through to the
    // rect.
    b->alpha = 0;
    in().injectTouch("began", 200, 200);
    in().injectTouch("ended", 200, 200);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(under_touches, (Log{"began", "ended"}));
}

TEST_F(WidgetTest, FaceFromAFileAtAGivenSizePlacedByItsCorner) {
    ImageButtonOptions o;
    o.id = "file";
    o.defaultFace = ButtonFace::file((dir_ / "face.png").string());
    // The given size wins over the picture's own 200 x 60.
    o.width = 175;
    o.height = 180;
    auto b = ImageButton::create(o);
    ASSERT_TRUE(b);
    EXPECT_DOUBLE_EQ(b->width(), 175);
    EXPECT_DOUBLE_EQ(b->height(), 180);
    EXPECT_FALSE(b->overImage());
    // With both anchors at 0, x and y name the top left corner instead of the centre, so the
    // bounds run from 0, 0 to exactly the width and height.
    b->anchorX = 0;
    b->anchorY = 0;
    b->x = 0;
    b->y = 0;
    stage().insert(b);
    auto bounds = b->contentBounds();
    EXPECT_NEAR(bounds.xMin, 0, 1e-9);
    EXPECT_NEAR(bounds.yMin, 0, 1e-9);
    EXPECT_NEAR(bounds.xMax, 175, 1e-9);
    EXPECT_NEAR(bounds.yMax, 180, 1e-9);

    // A face that cannot be had makes create() return null. The options are reused with the size
    // still set, so only the face differs: first a file that does not exist, then frame 9 of a
    // sheet with two.
    o.defaultFace = ButtonFace::file((dir_ / "missing.png").string());
    EXPECT_EQ(ImageButton::create(o), nullptr);
    o.defaultFace = ButtonFace::sheetFrame(sheet_, 9);
    EXPECT_EQ(ImageButton::create(o), nullptr);
}

// ---- scroll view ----------------------------------------------------------------

class ScrollViewTest : public WidgetTest {
protected:
    // The window covers x 100 to 880 and y 500 to 604 on the stage. The base constructor has
    // already built the display, so the view can be inserted right away.
    ScrollViewTest() {
        ScrollViewOptions o;
        o.left = 100;
        o.top = 500;
        o.width = 780;
        o.height = 104;
        o.friction = 0.8;
        o.listener = [this](const ScrollEvent& e) { scrollLog.push_back(e.phase); };
        view = ScrollView::create(o);
        stage().insert(view);
        // Eight slots of 130: 260 more than the window shows.
        for (int i = 0; i < 8; ++i) {
            // Rects are placed by their centre: slot 1 covers 0 to 130 in the content, slot 8
            // covers 910 to 1040.
            auto slot = engine::Rect::create(130 * i + 65, 52, 130, 104);
            slot->fill = {0.3f, 0.3f, 0.3f, 1};
            view->content().insert(slot);
        }
        // Content 195, 52 is stage 295, 552 while the content is unscrolled; the tests below aim
        // at that point.
        item = makeButton("chiave", view->content(), 130 + 65, 52);  // in slot 2
    }

    // 0 at the start and negative as the content moves left, down to 780 - 1040 = -260.
    double contentX() { return view->getContentPosition().x; }

    std::shared_ptr<ScrollView> view;
    std::shared_ptr<ImageButton> item;
    std::vector<std::string> scrollLog;
};

TEST_F(ScrollViewTest, MeasuresItsContent) {
    // Measured from the slots, 8 x 130; a width set by hand then replaces the measured one.
    EXPECT_DOUBLE_EQ(view->scrollWidth(), 1040);
    view->setScrollWidth(900);
    EXPECT_DOUBLE_EQ(view->scrollWidth(), 900);
}

TEST_F(ScrollViewTest, TakesOverATouchAfterTenUnitsAndTheChildIsCancelled) {
    const double x0 = 100 + 195, y0 = 552;
    in().injectTouch("began", x0, y0);
    in().injectTouch("moved", x0 - 8, y0);  // not yet
    EXPECT_TRUE(item->pressed());
    EXPECT_TRUE(scrollLog.empty());
    EXPECT_DOUBLE_EQ(contentX(), 0);

    in().injectTouch("moved", x0 - 12, y0);  // past 10: the view takes it
    EXPECT_FALSE(item->pressed());
    EXPECT_EQ(log.back(), "chiave cancelled");
    EXPECT_TRUE(view->dragging());
    EXPECT_DOUBLE_EQ(contentX(), 0);  // the drag starts where it was taken over

    // The drag counts from the takeover at x0 - 12, so this move shifts the content by 100, not by
    // 112.
    in().injectTouch("moved", x0 - 112, y0);
    EXPECT_DOUBLE_EQ(contentX(), -100);
    loop_.step(200);  // the finger rests before it is lifted: nothing to throw
    in().injectTouch("ended", x0 - 112, y0);
    EXPECT_DOUBLE_EQ(contentX(), -100);
    // The button still hears the move that crosses the limit, then "cancelled", and nothing of the
    // touch after that.
    EXPECT_EQ(log, (Log{"chiave press", "chiave began", "chiave moved", "chiave moved", "chiave cancelled"}));
    EXPECT_EQ(scrollLog, (Log{"began", "moved", "ended", "stopped"}));
    EXPECT_TRUE(under_touches.empty());
}

TEST_F(ScrollViewTest, VerticalMovePastTenAlsoHandsOverButDoesNotScroll) {
    in().injectTouch("began", 295, 552);
    // 552 to 540 is 12 units, enough for the takeover although x never changes.
    in().injectTouch("moved", 295, 540);
    EXPECT_EQ(log.back(), "chiave cancelled");
    in().injectTouch("moved", 295, 500);
    in().injectTouch("ended", 295, 500);
    EXPECT_DOUBLE_EQ(contentX(), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "chiave release"), 0);
}

TEST_F(ScrollViewTest, DragOnAnEmptySlotIsBoundedAtBothEnds) {
    const double x0 = 100 + 700, y0 = 552;  // on slot 6, no button there
    in().injectTouch("began", x0, y0);
    // 600 units to the left is far more than the 260 there are, so the content stops at its bound
    // within a single move.
    in().injectTouch("moved", x0 - 600, y0);
    EXPECT_DOUBLE_EQ(contentX(), -260);  // 780 - 1040
    EXPECT_TRUE(view->dragging());
    // Stage x 1200 is well past the window's right edge at 880, yet the view goes on following the
    // touch it holds.
    in().injectTouch("moved", x0 + 400, y0);
    EXPECT_DOUBLE_EQ(contentX(), 0);
    in().injectTouch("ended", x0 + 400, y0);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(under_touches.empty());
}

TEST_F(ScrollViewTest, ThrownContentGlidesSlowsAndStops) {
    const double x0 = 100 + 700, y0 = 552;
    in().injectTouch("began", x0, y0);
    // A frame between the moves gives the drag a speed, 20 units in about 16.7 ms. The touch then
    // ends with no pause after the last move, so there is something to throw.
    frame();
    in().injectTouch("moved", x0 - 20, y0);
    frame();
    in().injectTouch("moved", x0 - 40, y0);
    in().injectTouch("ended", x0 - 40, y0);
    const double released = contentX();
    // No child held this touch first, so the full 40 units count, with nothing lost to a takeover.
    EXPECT_DOUBLE_EQ(released, -40);
    EXPECT_TRUE(view->moving());

    frame();
    const double first = contentX();
    frame();
    const double second = contentX();
    EXPECT_LT(first, released);
    EXPECT_LT(second, first);
    EXPECT_LT(second - first, 0);
    // Both differences are negative, so the greater one is the shorter step: -16 after -20 would
    // pass.
    EXPECT_GT(second - first, first - released);  // slower each frame
    loop_.step(2000);
    EXPECT_FALSE(view->moving());
    EXPECT_GE(contentX(), -260);
    const double rest = contentX();
    loop_.step(500);
    EXPECT_DOUBLE_EQ(contentX(), rest);
    EXPECT_EQ(scrollLog.back(), "stopped");
}

TEST_F(ScrollViewTest, ThrowIsStoppedAtTheEnd) {
    view->setFriction(0.999);
    const double x0 = 100 + 700, y0 = 552;
    in().injectTouch("began", x0, y0);
    frame();
    // Leaves the content at -200, so the throw has 60 units to go before the bound.
    in().injectTouch("moved", x0 - 200, y0);
    in().injectTouch("ended", x0 - 200, y0);
    loop_.step(3000);
    EXPECT_DOUBLE_EQ(contentX(), -260);
    EXPECT_FALSE(view->moving());
}

TEST_F(ScrollViewTest, ScrollToPositionFollowsTheLoopClock) {
    int done = 0;
    view->scrollToPosition(-130, 500, [&] { ++done; });
    // Half the time has passed: the content must be strictly between start and target, with the
    // callback still waiting.
    loop_.step(250);
    EXPECT_LT(contentX(), 0);
    EXPECT_GT(contentX(), -130);
    EXPECT_EQ(done, 0);
    loop_.step(250);
    EXPECT_DOUBLE_EQ(contentX(), -130);
    EXPECT_EQ(done, 1);
    loop_.step(500);
    EXPECT_EQ(done, 1);

    view->scrollToPosition(0, 0, [&] { ++done; });
    EXPECT_DOUBLE_EQ(contentX(), 0);
    EXPECT_EQ(done, 1);  // reported on the loop, not inside the call
    frame();
    EXPECT_EQ(done, 2);
}

TEST_F(ScrollViewTest, TouchStopsAScrollUnderWay) {
    int done = 0;
    view->scrollToPosition(-260, 1000, [&] { ++done; });
    loop_.step(300);
    const double x = contentX();
    in().injectTouch("began", 800, 552);
    // Long enough to finish the remaining 700 ms if the scroll were still running. The touch drops
    // the callback as well; it is not called early.
    loop_.step(1000);
    EXPECT_DOUBLE_EQ(contentX(), x);
    EXPECT_EQ(done, 0);
    in().injectTouch("ended", 800, 552);
}

TEST_F(ScrollViewTest, ContentOutsideTheWindowIsClipped) {
    // Slot 8 lies beyond the window's right edge (x 910 to 1040 of 780).
    auto hidden = makeButton("hidden", view->content(), 130 * 7 + 65, 52);
    // Stage x 1075 hits the hidden button's own area but lies outside the window, so the touch
    // goes to the rect.
    in().injectTouch("began", 100 + 975, 552);
    in().injectTouch("ended", 100 + 975, 552);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(under_touches, (Log{"began", "ended"}));
    ASSERT_TRUE(view->mask);
    // The mask is in the view's own coordinates: its right edge is the width, 780, not the stage's
    // 880.
    EXPECT_DOUBLE_EQ(view->mask->xMax, 780);
}

TEST_F(ScrollViewTest, TapOnAnItemStillReleasesIt) {
    in().injectTouch("began", 295, 552);
    // 5 across and 4 down stays under the ten units, so the button keeps the touch.
    in().injectTouch("moved", 300, 556);
    in().injectTouch("ended", 300, 556);
    EXPECT_EQ(std::count(log.begin(), log.end(), "chiave release"), 1);
    EXPECT_TRUE(scrollLog.empty());
}

}  // namespace
