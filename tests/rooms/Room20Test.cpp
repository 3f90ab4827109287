// Room 20: the weather of 200000 behind its picture, struck once the music
// box was wound, its store link on the first visit only; the music box of
// 200200.
#include "engine/device/Device.h"
#include "runtime/core/Testi.h"
#include "runtime/effects/Tuono.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

// ---- 200000 ------------------------------------------------------------------------------

class ChildrensRoom : public RoomsTest {};

// The object is set to 1 while 200100 is shown, and running() is read only after the return, so
// the second entry has to find the state and start the weather.
TEST_F(ChildrensRoom, Room20StrikesOnlyWhenItsObjectIs1) {
    startRooms({{200011, 0}});
    go(200000);
    EXPECT_FALSE(vh::tuono().running());
    go(200100);
    setState(200011, 1);
    go(200000);
    EXPECT_TRUE(vh::tuono().running());
    // The weather behind the frame picture, 450 px to the left.
    auto weather = engine::particles().emitterGroup("E2")->parent();
    EXPECT_EQ(weather->parent(), room()->backgroundGroup.get());
    EXPECT_DOUBLE_EQ(weather->x, -450);
    // Index 0 is the bottom of the group's drawing order, which puts the weather behind the
    // picture.
    EXPECT_EQ(room()->backgroundGroup->indexOf(weather), 0);
}

TEST_F(ChildrensRoom, Room20OffersTheStoreLinkOnItsFirstVisitOnly) {
    startRooms();
    go(200000);
    // 300 ms takes the test past the 200 ms the popup waits after the entry.
    step(300);
    EXPECT_TRUE(vh::gameUI().popupShown());
    ASSERT_TRUE(vh::gameUI().pressPopupButton(false));
    step(500);
    EXPECT_FALSE(vh::gameUI().popupShown());
    go(200100);
    go(200000);
    // Five times the popup's delay, so a popup that is merely late would be caught too.
    step(1000);
    EXPECT_FALSE(vh::gameUI().popupShown());
}

TEST_F(ChildrensRoom, TheStoreLinksLeftButtonOpensTheStoresAddress) {
    startRooms();
    go(200000);
    step(300);
    ASSERT_TRUE(vh::gameUI().popupShown());
    ASSERT_TRUE(vh::gameUI().pressPopupButton(true));
    step(500);
    EXPECT_FALSE(vh::gameUI().popupShown());
    const auto& opened = engine::device().openedURLs();
    // The expected address is read from the same language texts, so the test holds in whatever
    // language is loaded.
    const std::string address = vh::testoLingua(vh::isApple ? 56 : 57);
    // The text need not hold a web address. If it does, exactly one URL is opened; if not, the
    // button still closes the popup but opens nothing.
    if (engine::Device::isWebAddress(address)) {
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], address);
    } else {
        EXPECT_TRUE(opened.empty());
    }
}

TEST_F(ChildrensRoom, TheStoreLinkNeverComesOverTheNextScreen) {
    startRooms();
    goUntilEntered(200000);
    step(100);
    // Left within the popup's 200 ms.
    leaveNow(200100);
    step(1500);
    EXPECT_FALSE(vh::gameUI().popupShown());
    // Nor over the menu.
    go(200100);
    setState(200011, 0);
    // Makes the next entry count as a first visit again. Without it no popup would be due, and its
    // absence over the menu would prove nothing.
    vh::vhdb().query("UPDATE tab_frame SET last_visit = 0 WHERE id_frame = 200000");
    goUntilEntered(200000);
    step(50);
    leaveNow(200100);
    engine::scenes().gotoScene("menu");
    step(1500);
    EXPECT_FALSE(vh::gameUI().popupShown());
}

// ---- 200200 ------------------------------------------------------------------------------

class MusicBox : public RoomsTest {};

// Position 0 belongs to theme 4, not to silence; 4 and -1 stand for positions without a theme.
TEST_F(MusicBox, EachCrankPositionPlaysItsThemeAndShowsTheRibbonFor1500Ms) {
    const std::vector<std::pair<int, const char*>> cases = {
        {1, "carillon_theme_1"}, {2, "carillon_theme_2"}, {3, "carillon_theme_3"}, {0, "carillon_theme_4"},
        {4, nullptr}, {-1, nullptr}};
    startRooms({{200211, 0}, {200215, 0}});
    go(200200);
    for (const auto& [position, theme] : cases) {
        SCOPED_TRACE(position);
        // The counts below are for one position only, so the themes of earlier rounds must go.
        sounds.clear();
        report("200211=" + std::to_string(position));
        step(1000.0 / 60.0);
        int themes = 0;
        // rfind with position 0 matches at the start of the name only. Counting every theme also
        // catches a wrong one played beside the right one.
        for (const auto& s : sounds) themes += s.rfind("carillon_theme_", 0) == 0;
        if (!theme) {
            EXPECT_EQ(themes, 0);
            EXPECT_EQ(state(200215), 0);
            continue;
        }
        EXPECT_EQ(themes, 1);
        EXPECT_EQ(played(theme), 1);
        EXPECT_EQ(state(200215), 1);
        // With the first step of about 16.7 ms this makes 1416.7 ms, still inside the 1500; the
        // next 200 make 1616.7, past it.
        step(1400);
        EXPECT_EQ(state(200215), 1);
        step(200);
        EXPECT_EQ(state(200215), 0);
    }
}

TEST_F(MusicBox, TheRibbonGoesBackTo0AlsoWhenTheMusicBoxIsLeft) {
    startRooms({{200211, 0}, {200215, 0}});
    go(200200);
    report("200211=2");
    EXPECT_EQ(state(200215), 1);
    go(200100);
    step(1000);
    EXPECT_EQ(state(200215), 0);
}

TEST_F(MusicBox, ATappedCrankPlaysItsThemeAndTheFrameMayBeLeftAtOnce) {
    // The added rule sets 200211 to 3 from a tap, so the theme is reached through a hotspot here
    // and not through report().
    startRooms({{200211, 0}, {200215, 0}},
               scenetest::objectSql(200201, 0) + scenetest::Rule(200201, 0).area(100, 100, 200, 200).set("200211=3"));
    go(200200);
    ASSERT_TRUE(tapObject(200201));
    EXPECT_EQ(played("carillon_theme_3"), 1);
    EXPECT_EQ(state(200215), 1);
    go(200100);
    step(1000);
    EXPECT_EQ(state(200215), 0);
    // 3000 ms after leaving, a ribbon timer of 1500 ms would have run out, so nothing may raise
    // the ribbon again later.
    step(2000);
    EXPECT_EQ(state(200215), 0);
}

}  // namespace
}  // namespace roomstest
