// Interior frames on the shipped content: the store
// link of 260000 on a first visit only (and again after a reset), which
// address its button opens; the glows and the darkness pulse of 270200; the
// view behind 250000's window (their weather lines are checked frame by
// frame in WeatherContentTest.cpp).
#include "engine/device/Device.h"
#include "runtime/core/Globals.h"
#include "runtime/core/Testi.h"
#include "runtime/effects/Tuono.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

// Runs interior frames on the shipped content and checks what a visit leaves on screen. The store
// link tests enter 260000, press one of the pop-up's two buttons, then read the list of addresses
// the device was asked to open. A visit uses up the link, so a test that needs it again leaves the
// frame, resets the data and enters once more, in that order. The remaining tests read the room's
// display groups directly: the glows of 270200 over time, and the view behind the window of
// 250000.
class Interiors : public ShippedRooms {
protected:
    const std::vector<std::string>& opened() { return engine::device().openedURLs(); }
};

TEST_F(Interiors, TheStoreLinkShowsOnTheFirstVisitOnly) {
    ASSERT_TRUE(go("260000"));
    ASSERT_TRUE(vh::gameUI().popupShown());
    EXPECT_EQ(vh::gameUI().msgPopupmainTxt->text(), vh::testoLingua(29));
    EXPECT_EQ(vh::gameUI().msgPopupSxTxt->text(), vh::testoLingua(31));
    EXPECT_EQ(vh::gameUI().msgPopupDxTxt->text(), vh::testoLingua(30));
    // The right button only closes it.
    ASSERT_TRUE(vh::gameUI().pressPopupButton(false));
    step(500, 10);
    EXPECT_FALSE(vh::gameUI().popupShown());
    EXPECT_TRUE(opened().empty());
    leave();
    ASSERT_TRUE(go("260000"));
    // A full second passes before the check, so a link that came after a delay would be caught
    // too.
    step(1000, 10);
    EXPECT_FALSE(vh::gameUI().popupShown());
    // A reset makes the next visit a first one again.
    leave();
    ASSERT_TRUE(vh::vhdb().resetData());
    ASSERT_TRUE(go("260000"));
    EXPECT_TRUE(vh::gameUI().popupShown());
}

// Runs the same press with the build flag both ways: text 57 is the address while isApple is
// false, text 56 while it is true.
TEST_F(Interiors, TheLeftButtonOpensTheStorePageOfTheBuild) {
    for (bool apple : {false, true}) {
        SCOPED_TRACE(apple);
        vh::isApple = apple;
        leave();
        ASSERT_TRUE(vh::vhdb().resetData());
        ASSERT_TRUE(go("260000"));
        ASSERT_TRUE(vh::gameUI().popupShown());
        // The list keeps the address from the first pass, so the check is on growth by one and on
        // the last entry.
        const size_t before = opened().size();
        ASSERT_TRUE(vh::gameUI().pressPopupButton(true));
        ASSERT_EQ(opened().size(), before + 1);
        EXPECT_EQ(opened().back(), vh::testoLingua(apple ? 56 : 57));
    }
    // The flag is a global, so it is put back for whatever runs next.
    vh::isApple = false;
}

TEST_F(Interiors, OnlyAWebAddressIsOpened) {
    for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", "", "market://details?id=x"}) {
        SCOPED_TRACE(address);
        leave();
        ASSERT_TRUE(vh::vhdb().resetData());
        ASSERT_TRUE(go("260000"));
        ASSERT_TRUE(vh::gameUI().popupShown());
        // Text ids count from 1 and the array from 0, so text 57 sits at index 56. It is replaced
        // with the pop-up already up, so the press has to look the address up anew for this to
        // count.
        vh::testiJSON[57 - 1].texts["en"] = address;
        ASSERT_TRUE(vh::gameUI().pressPopupButton(true));
        EXPECT_TRUE(opened().empty());
        // A refused address still closes the pop-up.
        EXPECT_FALSE(vh::gameUI().popupShown());
    }
}

TEST_F(Interiors, LeavingWithinTheDelayShowsNoLinkOverTheNextScreen) {
    arrive("260000");
    leaveAtOnce(150);
    // Long enough for a link still pending from 260000 to appear over the resting screen.
    step(2000, 10);
    ASSERT_EQ(sceneName(), kRest);
    EXPECT_FALSE(vh::gameUI().popupShown());
}

TEST_F(Interiors, AnOpenLinkGoesWithTheVisit) {
    ASSERT_TRUE(go("260000"));
    ASSERT_TRUE(vh::gameUI().popupShown());
    leave();
    EXPECT_FALSE(vh::gameUI().popupShown());
}

TEST_F(Interiors, TheGlowsPulseInStepBetweenFullAndDim) {
    ASSERT_TRUE(go("270200"));
    ASSERT_TRUE(vh::VHScene::darkness);
    EXPECT_EQ(vh::VHScene::darkness->pulseInTime, 1000);
    EXPECT_EQ(vh::VHScene::darkness->pulseOutTime, 1000);
    std::shared_ptr<engine::Group> glows;
    // The group is found by name, and the cast is unchecked: whatever bears this name in layer3
    // must be a Group.
    for (const auto& c : room()->layer3->children())
        if (c->name == "glows") glows = std::static_pointer_cast<engine::Group>(c);
    ASSERT_TRUE(glows);
    ASSERT_EQ(glows->numChildren(), 3);
    // Each on its painted place, added.
    struct Place {
        double x, y, w, h;
    };
    // In the order of the group's children, as x, y, width, height.
    const std::array<Place, 3> places = {{{932, 240, 128, 134}, {518, 327, 308, 138}, {545, 350, 208, 114}}};
    for (int i = 0; i < 3; ++i) {
        auto& g = glows->children()[static_cast<size_t>(i)];
        auto b = g->contentBounds();
        EXPECT_DOUBLE_EQ(b.xMin, places[static_cast<size_t>(i)].x);
        EXPECT_DOUBLE_EQ(b.yMin, places[static_cast<size_t>(i)].y);
        EXPECT_DOUBLE_EQ(b.xMax - b.xMin, places[static_cast<size_t>(i)].w);
        EXPECT_DOUBLE_EQ(b.yMax - b.yMin, places[static_cast<size_t>(i)].h);
        EXPECT_EQ(g->blendMode, engine::BlendMode::Add);
    }
    // The dimmest moments come every 2000 ms; the three run in step.
    std::vector<engine::Ms> dimmest;
    double was = 1, lo = 1, hi = 0;
    // 700 steps of 10 ms make 7000 ms, room for at least three dimmest moments 2000 ms apart.
    for (int i = 0; i < 700; ++i) {
        step(10, 10);
        const double a = glows->children()[0]->alpha;
        EXPECT_DOUBLE_EQ(glows->children()[1]->alpha, a);
        EXPECT_DOUBLE_EQ(glows->children()[2]->alpha, a);
        // Only the step that arrives at 0.2 from above counts, so a glow resting at its dimmest
        // for several steps is recorded once.
        if (a == 0.2 && was > 0.2) dimmest.push_back(loop->now());
        was = a;
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    EXPECT_DOUBLE_EQ(lo, 0.2);
    EXPECT_DOUBLE_EQ(hi, 1);
    ASSERT_GE(dimmest.size(), 3u);
    // The tolerance is one 10 ms step, the finest the loop above can tell.
    for (size_t i = 1; i < dimmest.size(); ++i) EXPECT_NEAR(dimmest[i] - dimmest[i - 1], 2000, 10);
}

TEST_F(Interiors, TheWindowOf250000ShowsTheViewBehindItUnderTheWeather) {
    ASSERT_TRUE(go("250000"));
    auto& back = room()->backGroup;
    ASSERT_GE(back->numChildren(), 1);
    // Child 0 is drawn first, so whatever else the group holds lies over the view.
    auto backdrop = back->children()[0];
    EXPECT_EQ(backdrop->name, "retro_finestra");
    auto b = backdrop->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, 766);
    EXPECT_DOUBLE_EQ(b.yMin, 21);
    EXPECT_DOUBLE_EQ(b.xMax - b.xMin, 258);
    EXPECT_DOUBLE_EQ(b.yMax - b.yMin, 436);
}

}  // namespace
}  // namespace roomstest
