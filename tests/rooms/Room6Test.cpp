// Room 6's scripted frames: the swinging hook of 60000, the pulsing light of
// 60200, and the cold room of 60300 with its lever, its freeze and its bear.
#include <algorithm>

#include "runtime/online/gn.h"
#include "engine/audio/Audio.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

class Room6 : public ShippedRooms {
protected:
    // The images of layer3 that show a sheet frame of this size.
    std::vector<std::shared_ptr<engine::Image>> imagesSized(const std::shared_ptr<engine::Group>& g, double w, double h) {
        std::vector<std::shared_ptr<engine::Image>> out;
        for (const auto& c : g->children())
            if (auto img = std::dynamic_pointer_cast<engine::Image>(c); img && img->width() == w && img->height() == h)
                out.push_back(img);
        return out;
    }
    std::shared_ptr<engine::Image> lever() {
        auto v = imagesSized(room()->layer3, 62, 48);
        return v.empty() ? nullptr : v.front();
    }
    // A point on the lever where it is now (it is drawn on its painted
    // place, moved by its x and y from (640, 400)).
    std::pair<double, double> onLever() {
        auto b = lever()->contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    // A group of layer3 holding the chain (138 x 742 pictures), or null.
    std::shared_ptr<engine::Group> hook() {
        for (const auto& c : room()->layer3->children())
            if (auto g = std::dynamic_pointer_cast<engine::Group>(c); g && !imagesSized(g, 138, 742).empty()) return g;
        return nullptr;
    }
};

TEST_F(Room6, TheHookSwingsUntilItIsTaken) {
    go("60000");
    auto h = hook();
    ASSERT_TRUE(h);
    EXPECT_DOUBLE_EQ(h->rotation, 0);
    step(2000 + 1000);
    EXPECT_LT(h->rotation, 0) << "swinging out after the first 2000 ms";
    room()->onState(60006, -1);
    EXPECT_FALSE(hook());
    EXPECT_EQ(engine::tweens().cancelTag("gancio"), 0);
    setState(60006, -1);
    go("60100");
    go("60000");
    EXPECT_FALSE(hook());
}

TEST_F(Room6, TheLightPulsesFromTheEnterStepAndASecondHookStacksNothing) {
    setState(60203, 2);
    go("60200");
    auto pulses = imagesSized(room()->layer3, 50, 16);
    ASSERT_EQ(pulses.size(), 1u);
    EXPECT_FALSE(vh::gn().earned("laLuce")) << "entering unlocks nothing";
    room()->onState(60203, 2);
    EXPECT_EQ(imagesSized(room()->layer3, 50, 16).size(), 1u);
    step(100);
    EXPECT_TRUE(vh::gn().earned("laLuce"));
    step(700);
    EXPECT_LT(pulses.front()->alpha, 1);
}

TEST_F(Room6, TheMeterLeverSettlesEvenWhenThePlayerLeaves) {
    go("60200");
    setState(60202, 4);
    room()->onState(60202, 4);
    vh::gotoScene("60000");
    step(1500);
    EXPECT_EQ(state(60202), 3);
}

TEST_F(Room6, LeavingBeforeTheMeterLeverSettlesStillPlaysItsSoundOnce) {
    go("60200");
    setState(60202, 4);
    sounds.clear();
    room()->onState(60202, 4);
    engine::scenes().gotoScene("60000");
    step(200);
    ASSERT_EQ(sceneName(), "60000");
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "trg_leva_insert"), 0);
    step(500);
    EXPECT_EQ(state(60202), 3);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "trg_leva_insert"), 1);
}

// A drag of the thermostat lever: moves of dy each from the rest place.
struct LeverCase {
    double dy;
    int moves;
    double x, y;   // where it is before release
    bool locks;
};

TEST_F(Room6, TheThermostatLeverFollowsTheDragWithinItsTrack) {
    const std::vector<LeverCase> cases = {
        {10, 5, 645, 450, false},          // down 50
        {-20, 6, 660, 298, false},         // up: right and up, held at x 660 and y 298
        {10, 12, 638, 520, false},         // down 120
        {10, 13, 637, 526, false},         // 130 down: y held at 526, x at 637 exactly, not below it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dy) + " x " + std::to_string(c.moves));
        setState(60302, 1);
        setState(60303, 0);
        go("60300");
        auto l = lever();
        ASSERT_TRUE(l);
        EXPECT_DOUBLE_EQ(l->x, 650);
        EXPECT_DOUBLE_EQ(l->y, 400);
        auto [x, y] = onLever();
        touch("began", x, y);
        for (int i = 0; i < c.moves; ++i) touch("moved", x, y += c.dy);
        if (!c.locks) {
            EXPECT_NEAR(l->x, c.x, 1e-9);
            EXPECT_NEAR(l->y, c.y, 1e-9);
            touch("ended", x, y);
            step(520);
            EXPECT_DOUBLE_EQ(l->x, 650);
            EXPECT_DOUBLE_EQ(l->y, 400);
            EXPECT_EQ(state(60302), 1);
        }
        go("60000");
    }
}

TEST_F(Room6, AStraightPullDownLocksPast130AndFreezesTheColdRoom) {
    setState(60302, 1);
    setState(60303, 0);
    go("60300");
    auto l = lever();
    ASSERT_TRUE(l);
    auto [x, y] = onLever();
    touch("began", x, y);
    for (int i = 0; i < 13; ++i) touch("moved", x, y += 10);
    EXPECT_EQ(state(60302), 1) << "130 down: x 637 exactly, not yet below it";
    touch("moved", x, y += 10);
    EXPECT_EQ(state(60302), 3);
    EXPECT_EQ(state(60201), 1);
    EXPECT_EQ(state(60303), 2);
    EXPECT_DOUBLE_EQ(l->x, 637);
    EXPECT_DOUBLE_EQ(l->y, 526);
    EXPECT_FALSE(l->hasTouchListeners());
    step(600);
    EXPECT_LT(vh::gameUI().group->alpha, 0.01) << "the HUD is hidden";
    // The back key does nothing while it is hidden.
    engine::input().injectKey("back", "up");
    EXPECT_FALSE(vh::gameUI().popupShown());
    // Hidden until 7800 ms after the lock, not a moment less.
    step(7800 - 600 - 100);
    EXPECT_LT(vh::gameUI().group->alpha, 0.01) << "the HUD is still hidden shortly before 7800 ms";
    EXPECT_EQ(state(60303), 2) << "the bear has not smiled yet";
    step(200);
    EXPECT_EQ(state(60025), 1);
    EXPECT_EQ(state(60301), 1);
    EXPECT_EQ(state(60303), -1) << "the bear smiled";
    step(600);
    EXPECT_GT(vh::gameUI().group->alpha, 0.99);
    // Later visits: locked, no touches, the bear gone.
    go("60000");
    go("60300");
    ASSERT_TRUE(lever());
    EXPECT_DOUBLE_EQ(lever()->x, 637);
    EXPECT_FALSE(lever()->hasTouchListeners());
}

TEST_F(Room6, LeavingDuringTheFreezeKeepsTheWritesButNotTheSmile) {
    setState(60302, 1);
    setState(60303, 0);
    go("60300");
    auto [x, y] = onLever();
    touch("began", x, y);
    for (int i = 0; i < 14; ++i) touch("moved", x, y += 10);
    ASSERT_EQ(state(60302), 3);
    step(1000);
    vh::gotoScene("60000");
    step(1500);
    ASSERT_EQ(sceneName(), "60000");
    step(8000);
    EXPECT_EQ(state(60025), 1);
    EXPECT_EQ(state(60301), 1);
    EXPECT_EQ(state(60303), 2) << "the smile waits for the next visit";
    EXPECT_LT(vh::gameUI().group->alpha, 0.01) << "the timer of a frame that is gone shows no HUD";
    vh::gameUI().show(0);
    go("60300");
    EXPECT_EQ(state(60303), -1);
}

TEST_F(Room6, AMoveWithoutABeganAndASecondHookDoNothing) {
    setState(60302, 1);
    go("60300");
    auto l = lever();
    ASSERT_TRUE(l);
    // The finger went down elsewhere and comes over the lever.
    auto [x, y] = onLever();
    engine::input().setFocus(l, 0);
    touch("moved", x, y + 80);
    EXPECT_DOUBLE_EQ(l->y, 400);
    engine::input().setFocus(nullptr, 0);
    room()->onState(60302, 1);
    EXPECT_EQ(imagesSized(room()->layer3, 62, 48).size(), 1u);
}

}  // namespace
}  // namespace roomstest

namespace roomstest {
namespace {

class Room6Driver : public Room6 {};

TEST_F(Room6Driver, TheDriversDragLocksTheLeverAsAFingerDoes) {
    setState(60302, 1);
    setState(60303, 0);
    go("60300");
    ASSERT_TRUE(lever());
    auto [x, y] = onLever();
    // The drag leaves the lever's 62 x 48 picture at once: the lever keeps
    // the touch it took.
    const std::string from = std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y));
    const std::string to = std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y) + 200);
    EXPECT_EQ(run("drag " + from + " " + to + " 500\nexpect state 60302 3\nwait 8000\nexpect state 60303 -1\n"), 0)
        << messages.str();
}

}  // namespace
}  // namespace roomstest
