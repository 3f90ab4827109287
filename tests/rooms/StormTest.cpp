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
#include "RoomsFixture.h"

namespace roomstest {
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
}  // namespace roomstest
