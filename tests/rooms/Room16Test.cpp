// The balcony of room 16: where the weather of 160000 lies about its
// picture, and the two-segment fog of 160100 (the lines' own values are
// checked with every frame's weather).
#include <algorithm>
#include <cmath>

#include "runtime/effects/Cielo.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

class Balcony : public RoomsTest {};

TEST_F(Balcony, TheBalconyLiesBetweenItsCloudsAndItsGroundFog) {
    startRooms();
    go(160000);
    // Back to front in backGroup: sky, clouds, balcony, ground fog.
    auto& back = room()->backGroup;
    const auto* clouds = weatherHolder("E2");
    const auto* fog = weatherHolder("E3");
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
}

TEST_F(Balcony, TheFogOf160100IsBornAlongItsTwoSegmentsAndDriftsAt105Degrees) {
    startRooms();
    go(160100);
    auto& p = engine::particles();
    EXPECT_EQ(weatherHolder("E3"), room()->layer0.get());
    EXPECT_EQ(weatherHolder("E2"), room()->backGroup.get());
    EXPECT_EQ(weatherHolder("E1"), room()->layer3.get());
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

}  // namespace
}  // namespace roomstest
