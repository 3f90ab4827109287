// The storm exteriors of room 16 and the window rain rooms 120000, 190200
// and 200000: where their weather lies, the two-segment fog of 160100, the
// drops of 160200, the thunder of 200000 and its store link on the first
// visit only.
#include <algorithm>
#include <cmath>

#include "engine/device/Device.h"
#include "engine/timer/Timer.h"
#include "runtime/core/Testi.h"
#include "runtime/effects/Cielo.h"
#include "runtime/effects/Tuono.h"
#include "FixtureRooms11To20.h"

namespace rooms1120 {
namespace {

class Storm : public RoomsTest {
protected:
    // The group of the frame's layer that holds an emitter (the layer itself
    // or a group inside it), or null.
    static const engine::Group* holder(const std::string& emitter) {
        auto g = engine::particles().emitterGroup(emitter);
        return g ? g->parent() : nullptr;
    }
};

TEST_F(Storm, TheBalconyRainsInFrontAndItsCloudsAndFogLieBehindThePicture) {
    startRooms();
    go(160000);
    auto& p = engine::particles();
    for (const char* e : {"E1", "E4", "E4_b"}) EXPECT_EQ(holder(e), room()->layer3.get()) << e;
    for (const char* e : {"E1", "E2", "E3", "E4", "E4_b"}) EXPECT_TRUE(p.isRunning(e)) << e;
    EXPECT_FALSE(p.hasEmitter("E5")) << "no drops on the balcony";
    // Back to front in backGroup: sky, clouds, balcony, ground fog.
    auto& back = room()->backGroup;
    const auto* clouds = holder("E2");
    const auto* fog = holder("E3");
    ASSERT_TRUE(clouds && fog);
    EXPECT_EQ(clouds->parent(), back.get());
    EXPECT_EQ(fog->parent(), back.get());
    const int sky = back->indexOf(vh::cielo().cieloGrp.get());
    const int c = back->indexOf(clouds), f = back->indexOf(fog);
    ASSERT_GE(sky, 0);
    EXPECT_LT(sky, c);
    EXPECT_EQ(f, c + 2) << "the balcony between the clouds and the fog";
    auto balcony = std::dynamic_pointer_cast<engine::Group>(back->children()[static_cast<size_t>(c + 1)]);
    ASSERT_TRUE(balcony);
    EXPECT_EQ(balcony->numChildren(), 1);
    EXPECT_DOUBLE_EQ(balcony->x, 640);
    EXPECT_EQ(p.rate("E1", "Rain"), 80);
    EXPECT_EQ(p.rate("E1", "RainDistance"), 80);
    EXPECT_EQ(p.rate("E3", "nebbiaPrato"), 4);
    EXPECT_EQ(p.type("Splats")->maxScale, 0.5);
    EXPECT_EQ(p.type("nebbiaPrato")->maxScale, 0.5);
    EXPECT_EQ(p.type("nebbiaPrato")->lifeTime, 10000);
    EXPECT_EQ(vh::tuono().blendMode, engine::BlendMode::Add);
    go(160100);
    EXPECT_FALSE(vh::tuono().blendMode) << "the flash blend is the balcony's alone";
}

TEST_F(Storm, TheFogOf160100IsBornAlongItsTwoSegmentsAndDriftsAt105Degrees) {
    startRooms();
    go(160100);
    auto& p = engine::particles();
    EXPECT_EQ(holder("E3"), room()->layer0.get());
    EXPECT_EQ(holder("E2"), room()->backGroup.get());
    EXPECT_EQ(holder("E1"), room()->layer3.get());
    EXPECT_EQ(p.type("Clouds")->speed, 20);
    step(20000);
    auto parts = p.particles("E3");
    ASSERT_GT(parts.size(), 10u);
    for (const auto& q : parts) {
        // Its direction is the emitter's, 105 degrees (down and to the right).
        const double heading = std::atan2(q.vx, -q.vy) * 180 / M_PI;
        EXPECT_NEAR(heading, 105, 1e-6);
    }
    // Births spread along the 800 px of the two segments (200 px, then 600
    // px at -115 degrees), far wider than the fog's disc of 100.
    double minX = 1e9, maxX = -1e9;
    for (const auto& q : parts) {
        minX = std::min(minX, q.x - q.vx * q.age / 1000);
        maxX = std::max(maxX, q.x - q.vx * q.age / 1000);
    }
    EXPECT_GT(maxX - minX, 300);
    // Each birth lies within the fog's disc (100) of the chain, which starts
    // 8 px along the emitter's turned x axis and turns with it (105 degrees).
    const auto along = [](double x, double y, double deg, double len, double& ex, double& ey) {
        ex = x + len * std::cos(deg * M_PI / 180);
        ey = y + len * std::sin(deg * M_PI / 180);
    };
    double ax, ay, bx, by, cx, cy;
    along(450, 520, 105, 8, ax, ay);
    along(ax, ay, 105, 200, bx, by);
    along(bx, by, 105 - 115, 600, cx, cy);
    const auto toSegment = [](double px, double py, double x1, double y1, double x2, double y2) {
        const double dx = x2 - x1, dy = y2 - y1;
        const double t = std::clamp(((px - x1) * dx + (py - y1) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
    };
    for (const auto& q : parts) {
        const double bx0 = q.x - q.vx * q.age / 1000, by0 = q.y - q.vy * q.age / 1000;
        const double d = std::min(toSegment(bx0, by0, ax, ay, bx, by), toSegment(bx0, by0, bx, by, cx, cy));
        EXPECT_LE(d, 100 + 1) << bx0 << "," << by0;
    }
}

TEST_F(Storm, TheSecondBalconyDetailRunsDropsAndOneSplashEmitter) {
    startRooms();
    go(160200);
    auto& p = engine::particles();
    for (const char* e : {"E1", "E2", "E4", "E5"}) EXPECT_TRUE(p.isRunning(e)) << e;
    EXPECT_FALSE(p.hasEmitter("E3"));
    EXPECT_FALSE(p.hasEmitter("E4_b"));
    EXPECT_TRUE(p.hasType("nebbiaPrato"));
    EXPECT_EQ(holder("E4"), room()->layer0.get());
    EXPECT_EQ(holder("E5"), room()->layer0.get());
    const auto* drops = p.type("ScreenDrops");
    EXPECT_EQ(drops->radius, 350);
    EXPECT_EQ(drops->grow, 10);
    EXPECT_EQ(drops->fadeOutDelay, 1500);
    EXPECT_EQ(p.type("Splats")->maxScale, 0.4);
}

TEST_F(Storm, TheFrontDoorShowsTheStormOutsideBehindThePicture) {
    for (int door : {0, 1}) {
        SCOPED_TRACE(door);
        if (door == 0) startRooms({{120013, 0}});
        else set(120013, 1);
        go(door == 0 ? 120200 : 200100);
        go(120000);
        auto& back = room()->backGroup;
        EXPECT_EQ(holder("E1"), back.get());
        EXPECT_EQ(holder("E2"), back.get());
        EXPECT_LT(back->indexOf(engine::particles().emitterGroup("E2").get()),
                  back->indexOf(engine::particles().emitterGroup("E1").get()));
        EXPECT_GE(back->numChildren(), 3) << "the outside view under both emitters";
        EXPECT_EQ(vh::tuono().running(), door == 1);
    }
}

TEST_F(Storm, Room20StrikesOnlyWhenItsObjectIs1) {
    startRooms({{200011, 0}});
    go(200000);
    EXPECT_FALSE(vh::tuono().running());
    go(200100);
    set(200011, 1);
    go(200000);
    EXPECT_TRUE(vh::tuono().running());
    EXPECT_EQ(vh::tuono().minAudio, 30);
    EXPECT_EQ(vh::tuono().maxAudio, 90);
    // The weather behind the frame picture, 450 px to the left.
    auto weather = engine::particles().emitterGroup("E2")->parent();
    EXPECT_EQ(weather->parent(), room()->backgroundGroup.get());
    EXPECT_DOUBLE_EQ(weather->x, -450);
    EXPECT_EQ(room()->backgroundGroup->indexOf(weather), 0);
}

TEST_F(Storm, Room20OffersTheStoreLinkOnItsFirstVisitOnly) {
    startRooms();
    go(200000);
    step(300);
    EXPECT_TRUE(vh::gameUI().popupShown());
    ASSERT_TRUE(vh::gameUI().pressPopupButton(false));
    step(500);
    EXPECT_FALSE(vh::gameUI().popupShown());
    go(200100);
    go(200000);
    step(1000);
    EXPECT_FALSE(vh::gameUI().popupShown());
}

TEST_F(Storm, TheStoreLinksLeftButtonOpensTheStoresAddress) {
    startRooms();
    go(200000);
    step(300);
    ASSERT_TRUE(vh::gameUI().popupShown());
    ASSERT_TRUE(vh::gameUI().pressPopupButton(true));
    step(500);
    EXPECT_FALSE(vh::gameUI().popupShown());
    const auto& opened = engine::device().openedURLs();
    const std::string address = vh::testoLingua(vh::isApple ? 56 : 57);
    if (engine::Device::isWebAddress(address)) {
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], address);
    } else {
        EXPECT_TRUE(opened.empty());
    }
}

TEST_F(Storm, TheStoreLinkNeverComesOverTheNextScreen) {
    startRooms();
    goUntilEntered(200000);
    step(100);
    // Left within the popup's 200 ms.
    leaveNow(200100);
    step(1500);
    EXPECT_FALSE(vh::gameUI().popupShown());
    // Nor over the menu.
    go(200100);
    set(200011, 0);
    vh::vhdb().query("UPDATE tab_frame SET last_visit = 0 WHERE id_frame = 200000");
    goUntilEntered(200000);
    step(50);
    leaveNow(200100);
    engine::scenes().gotoScene("menu");
    step(1500);
    EXPECT_FALSE(vh::gameUI().popupShown());
}

TEST_F(Storm, The190200WindowHasItsOwnDarknessBoundsAndWeatherBehindThePicture) {
    startRooms();
    go(190200);
    ASSERT_TRUE(vh::VHScene::darkness);
    EXPECT_DOUBLE_EQ(vh::VHScene::darkness->alphaMin, 0.6);
    EXPECT_DOUBLE_EQ(vh::VHScene::darkness->alphaMax, 0.9);
    auto& back = room()->backGroup;
    auto& p = engine::particles();
    const int e2 = back->indexOf(p.emitterGroup("E2").get()), e1 = back->indexOf(p.emitterGroup("E1").get()),
              e3 = back->indexOf(p.emitterGroup("E3").get());
    EXPECT_GE(e2, 0);
    EXPECT_LT(e2, e1);
    EXPECT_LT(e1, e3);
    EXPECT_EQ(p.type("Clouds")->lifeTime, 10000);
    EXPECT_EQ(p.type("ScreenDrops")->maxScale, 0.4);
}

}  // namespace
}  // namespace rooms1120
