// Room 1's scripted views: the gate bar of 10300, dragged as a finger and
// through the driver, and the fall through the trapdoor of 10100.
#include <cmath>

#include "engine/widget/Widget.h"
#include "runtime/core/Settings.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

class GateBar : public ShippedRooms {
protected:
    std::shared_ptr<engine::ImageButton> bar() {
        for (const auto& c : room()->layer3->children())
            if (auto b = std::dynamic_pointer_cast<engine::ImageButton>(c); b && b->id() == "sbarra") return b;
        return nullptr;
    }
    bool inBag(const std::string& key) {
        for (const auto& row : vh::vhdb().getInventario())
            if (row.grafica == key) return true;
        return false;
    }
};

// A drag from inside the bar: (dx, dy) from where it began, the bar's angle
// while held there, and whether it comes off.
struct DragCase {
    double dx, dy;
    double angle;
    bool off;
};

TEST_F(GateBar, TheBarLeansWithThePullAndComesOffPast300) {
    const std::vector<DragCase> cases = {
        {-150, 0, 0, false},                                   // straight left
        {0, 150, 0, false},                                    // straight down
        {150, 150, 0, false},                                  // right and down
        {-150, -150, 0, false},                                // left and up
        {-150, 150, -18 * std::hypot(150, 150) / 300, false},  // about -12.7
        {-212, 212, -18 * std::hypot(212, 212) / 300, false},  // d 299.8
        {-213, 213, -18, true},                                // d 301.2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        setState(10304, 0);
        go("10300");
        auto b = bar();
        ASSERT_TRUE(b);
        EXPECT_DOUBLE_EQ(b->rotation, 0);
        const double x = 890, y = 400;
        touch("began", x, y);
        // Half way, then the whole way: the finger leaves the 70 x 150 picture.
        touch("moved", x + c.dx / 2, y + c.dy / 2);
        touch("moved", x + c.dx, y + c.dy);
        if (c.off) {
            EXPECT_EQ(state(10304), 1);
            EXPECT_FALSE(bar());
            EXPECT_TRUE(inBag("sbarra_cancello"));
            // Back again: the bar stays off, the release shows no hint.
            touch("moved", x - 10, y + 10);
            touch("ended", x - 10, y + 10);
            EXPECT_EQ(state(10304), 1);
            EXPECT_FALSE(bar());
            EXPECT_NE(vh::gameUI().shownTextId(), std::optional<int64_t>(135));
            go("10000");
            go("10300");
            EXPECT_FALSE(bar()) << "a later visit builds no bar";
        } else {
            EXPECT_NEAR(b->rotation, c.angle, 1e-9);
            touch("ended", x + c.dx, y + c.dy);
            EXPECT_DOUBLE_EQ(b->rotation, 0);
            EXPECT_EQ(state(10304), 0);
            EXPECT_EQ(vh::gameUI().shownTextId(), std::optional<int64_t>(135));
        }
        go("10000");
    }
}

TEST_F(GateBar, APlainTapShowsTheHintInEasyModeToo) {
    vh::settings.easy = true;
    go("10300");
    touch("began", 890, 400);
    touch("ended", 890, 400);
    const auto shown = vh::gameUI().shownTextId();
    EXPECT_TRUE(shown == std::optional<int64_t>(135) || shown == std::optional<int64_t>(136));
    EXPECT_EQ(state(10304), 0);
    vh::settings.easy = false;
}

TEST_F(GateBar, TheDriversDragTearsTheBarOffAsAFingerDoes) {
    go("10300");

    ASSERT_TRUE(bar());
    EXPECT_EQ(run("drag 890 400 500 790 500\nwait 2000\nexpect state 10304 1\nexpect bag sbarra_cancello in\n"), 0)
        << messages.str();
    EXPECT_FALSE(bar());
}

// The touch that tears the bar off ends over the padlock (540, 440, 140 x
// 140): it belongs to the bar to its end, so the padlock's rule (to 10500)
// does not fire and the frame stays.
TEST_F(GateBar, TheTearingTouchEndsOverAHotspotWithoutTappingIt) {
    go("10300");
    ASSERT_TRUE(bar());
    EXPECT_EQ(run("drag 890 400 600 520 500\nwait 2000\nexpect state 10304 1\nexpect scene 10300\n"), 0)
        << messages.str();
}

class TrapdoorFall : public ShippedRooms {
protected:
    // Taps the hotspot of an object of 10100 with the trapdoor in `trapdoor`.
    void tapWith(int trapdoor, int64_t object) {
        setState(10105, trapdoor);
        setState(10106, 0);
        go("10100");
        ASSERT_TRUE(tapObject(object)) << object;
    }
};

TEST_F(TrapdoorFall, OnlyAnOpenTrapdoorLetsThePlayerFall) {
    struct Case {
        int trapdoor;
        int64_t object;
        bool falls;
    };
    for (const Case& c : std::vector<Case>{{2, 10105, true}, {2, 10106, true}, {1, 10105, false}, {1, 10106, false},
                                           {3, 10106, false}, {0, 10106, false}}) {
        SCOPED_TRACE(std::to_string(c.trapdoor) + " " + std::to_string(c.object));
        tapWith(c.trapdoor, c.object);
        if (c.falls) {
            // The view slides up; the HUD but the text box is hidden.
            step(400);
            EXPECT_LT(room()->view->y, 0);
            EXPECT_EQ(sceneName(), "10100");
            // The states wait for the landing: a game killed now still finds
            // the trapdoor open.
            EXPECT_EQ(state(10105), 2);
            step(3000);
            EXPECT_EQ(sceneName(), "20000");
            EXPECT_EQ(state(10105), 3);
            EXPECT_EQ(state(10106), -1);
        } else {
            step(1500);
            EXPECT_EQ(room()->view->y, 0);
            EXPECT_NE(sceneName(), "20000");
        }
        enterFrame("10000");
    }
}

TEST_F(TrapdoorFall, ASecondTapDuringTheSlideStartsNoSecondFall) {
    tapWith(2, 10105);
    step(100);
    const double y = room()->view->y;
    ASSERT_TRUE(tapObject(10105));
    EXPECT_LE(room()->view->y, y);
    step(3000);
    EXPECT_EQ(sceneName(), "20000");
    EXPECT_EQ(state(10105), 3);
}

}  // namespace
}  // namespace roomstest
