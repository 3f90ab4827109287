// The storm outside on the shipped content: how the frames' own pictures
// stack with the darkness, the thunder's flash, the sky and the weather
// their lines make (the lines themselves are checked frame by frame in
// WeatherContentTest.cpp); the clouds that drift against their emitter; the
// gutter of 210100 with and without a free channel.
#include <set>
#include <string>

#include "engine/audio/Audio.h"
#include "runtime/effects/Cielo.h"
#include "runtime/effects/Paura.h"
#include "runtime/effects/Tuono.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

// What the frame put into a layer, bottom to top, by the names the table
// uses; the base's own content and the particle batches are left out.
std::string stackOf(const engine::Group& layer, vh::RoomScene& scene) {
    static const std::set<std::string> named = {"ghost", "lights", "retro_finestra", "OB_22_D3_zampa_orso",
                                                "OB_22_D3_orso"};
    std::string out;
    for (const auto& child : layer.children()) {
        std::string name;
        if (child == scene.customDarknessLevel) name = "darkness";
        else if (vh::tuono().lampo && child.get() == vh::tuono().lampo->parent()) name = "flash";
        else if (child == vh::cielo().cieloGrp) name = "sky";
        else if (child->name.rfind("emitter ", 0) == 0) name = child->name.substr(8);
        else if (named.count(child->name)) name = child->name;
        if (!name.empty()) out += (out.empty() ? "" : " ") + name;
    }
    return out;
}

class Weather : public ShippedRooms {};

// Where a frame's own steps run among its weather lines (its script line):
// its pictures lie over the thunder's flash and under the weather in front.
TEST_F(Weather, AFramesOwnPicturesLieBetweenTheFlashAndTheWeather) {
    struct Case {
        const char* frame;
        const char* back;
        const char* layer3;
    };
    const Case cases[] = {
        {"220000", "sky ghost E4", "darkness flash E2 E3 E1"},
        {"220100", "sky E4 E3", "darkness flash lights E2 E1"},
        {"220300", "sky E2", "darkness flash OB_22_D3_zampa_orso OB_22_D3_orso E3 E4 E1 E5"},
        {"250000", "retro_finestra E2 E1 E3", "flash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        ASSERT_TRUE(go(c.frame));
        auto* scene = room();
        ASSERT_TRUE(scene);
        EXPECT_EQ(stackOf(*scene->backGroup, *scene), c.back);
        EXPECT_EQ(stackOf(*scene->layer3, *scene), c.layer3);
        // The darkness lies in the frame's own group when it has one, so the
        // rain over it stays bright; else in the base's darkness layer.
        ASSERT_TRUE(vh::VHScene::darkness);
        auto darknessIn = vh::VHScene::darkness->gruppo();
        if (std::string(c.layer3).rfind("darkness", 0) == 0) EXPECT_EQ(darknessIn, scene->customDarknessLevel);
        else EXPECT_EQ(darknessIn, scene->darkness);
        leave();
        EXPECT_EQ(engine::particles().emitterCount(), 0u);
        EXPECT_FALSE(vh::tuono().running());
    }
}

TEST_F(Weather, NegativeSpeedCloudsDriftAgainstTheirEmitter) {
    // 210000's E2 points left from the left edge, 220000's E3 left from near
    // it: their clouds move right, into the view.
    for (auto [frame, emitter] : {std::pair{"210000", "E2"}, std::pair{"220000", "E3"}}) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(go(frame));
        step(4000, 10);
        auto clouds = engine::particles().particles(emitter);
        ASSERT_FALSE(clouds.empty());
        for (const auto& c : clouds) EXPECT_GT(c.vx, 0) << c.type;
        // Their fellows of positive speed drift the way their emitter points.
        auto other = engine::particles().particles(std::string(frame) == "210000" ? "E3" : "E2");
        ASSERT_FALSE(other.empty());
        for (const auto& c : other) EXPECT_LT(c.vx, 0) << c.type;
    }
}

TEST_F(Weather, TheGutterPlaysItsLoopAndFadesItOutAfterTheVisit) {
    ASSERT_TRUE(go("210100"));
    EXPECT_EQ(played("amb_grondaia"), 1);
    int channel = 0;
    for (int ch = 3; ch <= engine::Audio::kChannels; ++ch)
        if (auto s = engine::audio().soundOn(ch); s && s->path().find("amb_grondaia") != std::string::npos) channel = ch;
    ASSERT_NE(channel, 0);
    EXPECT_TRUE(engine::audio().isChannelPlaying(channel));
    leaveSoon();
    ASSERT_NE(sceneName(), "210100");
    // Fading out under the change, then stopped.
    EXPECT_TRUE(engine::audio().isChannelActive(channel));
    step(400, 10);
    EXPECT_FALSE(engine::audio().isChannelActive(channel));
}

TEST_F(Weather, WithNoFreeChannelTheGutterIsSilentAndTheVisitRunsOn) {
    const int reserved = engine::audio().reservedChannels();
    engine::audio().reserveChannels(engine::Audio::kChannels);
    ASSERT_TRUE(go("210100"));
    EXPECT_EQ(played("amb_grondaia"), 0);
    // The jet and the rain are there all the same.
    step(1000, 10);
    EXPECT_GT(engine::particles().count("E3"), 0u);
    leave();
    engine::audio().reserveChannels(reserved);
    EXPECT_EQ(sceneName(), kRest);
}

}  // namespace
}  // namespace roomstest
