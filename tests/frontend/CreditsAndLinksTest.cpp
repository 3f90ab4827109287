// The credits roll (its lines, the roll's times, a finished game's touch
// leading to the end screen) and the end and link screens (addresses opened
// as a finger touches, the second address, the platform's addresses, the
// areas on a cropped screen).
#include "ScreensFixture.h"
#include "frontend/Credits.h"
#include "frontend/LinkScreens.h"
#include "support/LifetimeCheck.h"

namespace {

using fetest::ScreensTest;
using vh::CreditsScene;
using vh::LinkArea;
using vh::LinkScreen;
using vh::LinkScreenKind;

// ---- credits ----------------------------------------------------------------------------

TEST(CreditsLines, NinetyFourLinesAtTheirPlaces) {
    const auto& lines = vh::creditLines();
    const auto ys = vh::creditLineYs();
    ASSERT_EQ(lines.size(), 94u);
    EXPECT_EQ(ys.front(), 550);
    auto at = [&](const std::string& text) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text == text) return ys[i];
        return -1.0;
    };
    EXPECT_EQ(at("SPECIAL THANKS"), 3980);
    EXPECT_EQ(ys[ys.size() - 5], 6920);   // the last thanks line
    EXPECT_EQ(std::vector<double>(ys.end() - 4, ys.end()), (std::vector<double>{7320, 7400, 7480, 7560}));
    EXPECT_DOUBLE_EQ(vh::creditsContentHeight(), 7498.5);
    EXPECT_DOUBLE_EQ(CreditsScene::rollEndY(), 430 - 7498.5);
}

class CreditsTest : public ScreensTest {
protected:
    CreditsScene* credits() { return shown<CreditsScene>(); }
    void toCredits(bool finished) {
        notFirstRun();
        if (finished) vhtest::writeFile(docs + "/settings.json", R"({"versione":"1.8.1","lang":"en","gameFinished":true})");
        toMenu();
        tap(270, 550);   // the menu's credits button
        for (int i = 0; i < 500 && !credits(); ++i) stepFor(4);
        ASSERT_TRUE(credits());
        for (int i = 0; i < 500 && !credits()->enteredAt; ++i) stepFor(4);
        ASSERT_TRUE(credits()->enteredAt);
        enteredAt = *credits()->enteredAt;
    }
    engine::Ms enteredAt = 0;
};

// The roll waits 3 s, then takes 40 s, and stays.
TEST_F(CreditsTest, RollTimes) {
    toCredits(false);
    auto roll = credits()->roll;
    stepTo(enteredAt + 2996);
    EXPECT_EQ(roll->y, 0);
    stepTo(enteredAt + 3000 + 20000);
    EXPECT_NEAR(roll->y, CreditsScene::rollEndY() / 2, 20);
    stepTo(enteredAt + 3000 + 40000 + 8);
    EXPECT_DOUBLE_EQ(roll->y, CreditsScene::rollEndY());
    stepFor(5000);
    EXPECT_DOUBLE_EQ(roll->y, CreditsScene::rollEndY());
    EXPECT_EQ(scene(), "creditsPage");
}

struct CreditsTouchCase {
    const char* name;
    bool finished;
    double x, y;
    const char* leadsTo;
};
inline void PrintTo(const CreditsTouchCase& c, std::ostream* os) { *os << c.name; }

class CreditsTouch : public CreditsTest, public ::testing::WithParamInterface<CreditsTouchCase> {};

TEST_P(CreditsTouch, LeadsTo) {
    const auto& c = GetParam();
    toCredits(c.finished);
    stepFor(1000);
    tap(c.x, c.y);
    stepFor(1000);
    EXPECT_EQ(scene(), c.leadsTo);
    EXPECT_EQ(countConsole("Cambio scena già in corso"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreditsTouch,
    ::testing::Values(CreditsTouchCase{"NotFinishedTapDoesNothing", false, 640, 400, "creditsPage"},
                      CreditsTouchCase{"NotFinishedBackToMenu", false, 80, 80, "menu"},
                      CreditsTouchCase{"FinishedTapToTheEnd", true, 640, 400, "endmail"},
                      CreditsTouchCase{"FinishedBackToTheEndToo", true, 80, 80, "endmail"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(CreditsTest, LeavesNothingRunning) {
    toMenu();
    vhtest::LifetimeCheck check(*loop);
    restQuietly(check);
    EXPECT_EQ(check.visit("creditsPage", 4000), "");
}

// ---- end and link screens ---------------------------------------------------------------

struct PlatformCase {
    const char* name;
    bool android, apple;
    const char* moreSuffix;
    int moreBanner;
    int endStore;
};
inline void PrintTo(const PlatformCase& c, std::ostream* os) { *os << c.name; }

class LinkPlatforms : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(LinkPlatforms, Addresses) {
    const auto& c = GetParam();
    auto more = vh::linkAreas(LinkScreenKind::More, {c.android, c.apple});
    ASSERT_EQ(more.size(), 5u);
    EXPECT_EQ(more[0].text, 50);
    EXPECT_EQ(more[0].suffix, c.moreSuffix);
    EXPECT_EQ(more[4].text, c.moreBanner);
    EXPECT_EQ(more[1].fallback, 58);
    for (size_t i : {0u, 2u, 3u, 4u}) EXPECT_FALSE(more[i].fallback) << i;
    auto end = vh::linkAreas(LinkScreenKind::EndMail, {c.android, c.apple});
    ASSERT_EQ(end.size(), 3u);
    EXPECT_EQ(end[0].text, 55);
    EXPECT_EQ(end[1].text, 51);
    EXPECT_EQ(end[1].fallback, 58);
    EXPECT_EQ(end[2].text, c.endStore);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkPlatforms,
                         ::testing::Values(PlatformCase{"Android", true, false, "&os=and", 49, 57},
                                           PlatformCase{"Apple", false, true, "&os=ios", 54, 56},
                                           PlatformCase{"Desktop", false, false, "", 54, 57}),
                         [](const auto& i) { return std::string(i.param.name); });

class LinkScreenTest : public ScreensTest {
protected:
    LinkScreen* links() { return shown<LinkScreen>(); }
};

// An area opens its address as the finger comes down, not on release.
TEST_F(LinkScreenTest, OpensOnTouchBegan) {
    toMenu();
    tap(270, 250);   // the menu's more button
    stepFor(1000);
    ASSERT_EQ(scene(), "more");
    touch("began", 780, 290);
    ASSERT_EQ(urls().size(), 1u);
    EXPECT_EQ(urls()[0], vh::getTesto(52)->text("en"));
    touch("ended", 780, 290);
    EXPECT_EQ(urls().size(), 1u);
    touch("began", 250, 290);
    touch("ended", 250, 290);
    ASSERT_EQ(urls().size(), 2u);
    // The desktop build goes by the Android store.
    ASSERT_TRUE(vh::isAndroid);
    EXPECT_EQ(urls()[1], vh::getTesto(50)->text("en") + "&os=and");
}

// Only text 51's area has a second address; an address that is not a web
// address opens nothing and says so.
TEST_F(LinkScreenTest, FallbackOnlyForTheSocialPage) {
    toMenu();
    for (int id = 49; id <= 58; ++id) setText(id, "ftp://example.com/" + std::to_string(id));
    setText(58, "https://example.com/second");
    goTo("more");
    for (double x : {530.0, 780.0, 1050.0}) tap(x, 290);
    tap(620, 630);
    ASSERT_EQ(urls(), (std::vector<std::string>{"https://example.com/second"}));
    EXPECT_EQ(countConsole("links: \"ftp://example.com/52\" is not an http or https address; not opened"), 1);
    goTo("endmail");
    tap(820, 660);
    tap(470, 660);
    tap(500, 460);
    EXPECT_EQ(urls().size(), 2u);
    EXPECT_EQ(urls()[1], "https://example.com/second");
}

// On Android the link screen's picture stands at the visible top; the areas
// over its painted buttons move with it, the banner's area stays on the banner.
TEST_F(LinkScreenTest, CroppedScreenAreasMoveWithThePicture) {
    toMenu();
    ASSERT_TRUE(vh::isAndroid);
    vh::_viewOriginY = 40;
    vh::_viewH = 720;
    goTo("more");
    EXPECT_EQ(links()->picture->y, 40);
    ASSERT_EQ(links()->areaRects.size(), 5u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(centre(links()->areaRects[i]).second, 330) << i;
    EXPECT_EQ(centre(links()->areaRects[4]).second, 630);
    EXPECT_EQ(links()->urls[0], vh::getTesto(50)->text("en") + "&os=and");
    EXPECT_EQ(links()->urls[4], vh::getTesto(49)->text("en"));
}

// On an Apple build the picture stays at the canvas top, and so do the areas.
TEST_F(LinkScreenTest, AppleScreenKeepsThePictureAtTheTop) {
    toMenu();
    vh::isAndroid = false;
    vh::isApple = true;
    vh::_viewOriginY = 40;
    goTo("more");
    EXPECT_EQ(links()->picture->y, 0);
    EXPECT_EQ(centre(links()->areaRects[0]).second, 290);
    EXPECT_EQ(links()->urls[0], vh::getTesto(50)->text("en") + "&os=ios");
    EXPECT_EQ(links()->urls[4], vh::getTesto(54)->text("en"));
}

TEST_F(LinkScreenTest, BackToTheMenu) {
    toMenu();
    goTo("endmail");
    tapNamed("endBack");
    tapNamed("endBack");
    stepFor(1000);
    EXPECT_EQ(scene(), "menu");
    EXPECT_EQ(countConsole("Cambio scena già in corso"), 0);
}

TEST_F(LinkScreenTest, LeaveNothingRunning) {
    toMenu();
    vhtest::LifetimeCheck check(*loop);
    restQuietly(check);
    EXPECT_EQ(check.visit("more", 1000), "");
    restQuietly(check);
    EXPECT_EQ(check.visit("endmail", 1000), "");
}

}  // namespace
