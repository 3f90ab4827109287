// The atmosphere of the frames, as tables: the thunder strikes of every
// frame that has them (sounds, volume range, longest pause, layer and flash
// picture) and the dust motes of every frame with dust (emitters, places,
// rates, turning).
#include "engine/particles/Particles.h"
#include "runtime/effects/Tuono.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

enum class Layer { Layer0, Layer3 };

struct ThunderCase {
    std::string frame;
    std::vector<std::string> sounds;
    int minAudio, maxAudio, maxDelay;
    Layer layer;
    bool flashPicture;
};

const std::vector<std::string> kDefault = {"rnd_tuono_interno_1", "rnd_tuono_interno_2"};
const std::vector<std::string> kGreenhouse = {"rnd_tuono_interno_1", "rnd_tuono_interno_2", "rnd_thunder_serra_01",
                                              "rnd_thunder_serra_02"};

class ThunderTable : public ShippedRooms {};

TEST_F(ThunderTable, EveryFrameStrikesWithItsOwnSettings) {
    const std::vector<ThunderCase> cases = {
        {"10000", kDefault, 50, 100, 30000, Layer::Layer0, true},
        {"10100", kDefault, 50, 100, 30000, Layer::Layer3, true},
        {"10200", kDefault, 50, 100, 30000, Layer::Layer3, true},
        {"10300", kDefault, 50, 100, 30000, Layer::Layer0, true},
        {"20100", kDefault, 50, 100, 30000, Layer::Layer3, true},
        {"60000", {"rnd_thunder_vicino_01", "rnd_thunder_vicino_02"}, 50, 100, 30000, Layer::Layer3, true},
        {"60100", {"rnd_thunder_vicino_01", "rnd_thunder_vicino_02"}, 50, 100, 30000, Layer::Layer3, false},
        {"70000", {"rnd_thunder_lontano_01", "rnd_thunder_lontano_02"}, 50, 100, 30000, Layer::Layer3, false},
        {"70100", kGreenhouse, 30, 80, 10000, Layer::Layer0, true},
        {"80000", kGreenhouse, 30, 80, 20000, Layer::Layer3, true},
        {"80200", kGreenhouse, 30, 80, 20000, Layer::Layer3, true},
        {"80300", kGreenhouse, 30, 80, 20000, Layer::Layer3, true},
        {"80400", kGreenhouse, 30, 80, 20000, Layer::Layer3, true},
        {"80500", kGreenhouse, 30, 80, 20000, Layer::Layer3, true},
        {"90000", {"rnd_thunder_lontano_02", "rnd_thunder_vicino_01"}, 30, 70, 30000, Layer::Layer3, true},
        {"90200", {"rnd_thunder_lontano_02", "rnd_thunder_vicino_01"}, 30, 100, 30000, Layer::Layer3, false},
        {"90300", {"rnd_thunder_lontano_02", "rnd_thunder_vicino_01"}, 30, 70, 30000, Layer::Layer3, false},
        {"100000", kDefault, 30, 80, 20000, Layer::Layer3, true},
        {"100100", kDefault, 30, 80, 20000, Layer::Layer3, true},
        {"100300", kDefault, 30, 80, 20000, Layer::Layer3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        go(c.frame);
        auto& t = vh::tuono();
        EXPECT_TRUE(t.running());
        EXPECT_EQ(t.audioArr, c.sounds);
        EXPECT_EQ(t.minAudio, c.minAudio);
        EXPECT_EQ(t.maxAudio, c.maxAudio);
        EXPECT_EQ(t.maxDelay, c.maxDelay);
        EXPECT_EQ(static_cast<bool>(t.lampo), c.flashPicture);
        if (t.lampo) {
            auto* holder = t.lampo->parent();
            ASSERT_NE(holder, nullptr);
            EXPECT_EQ(holder->parent(), (c.layer == Layer::Layer0 ? room()->layer0 : room()->layer3).get());
        }
    }
    // Back in a frame without a range of its own, the range is the default.
    go("10200");
    EXPECT_EQ(vh::tuono().minAudio, 50);
    EXPECT_EQ(vh::tuono().maxAudio, 100);
}

TEST_F(ThunderTable, FramesWithoutThunderStrikeNothing) {
    for (const char* f : {"10500", "20200", "30000", "30100", "30200", "30300", "40000", "40100", "50000", "50200",
                          "50300", "50400", "60200", "60300", "70400"}) {
        SCOPED_TRACE(f);
        go(f);
        EXPECT_FALSE(vh::tuono().running());
    }
}

struct Emitter {
    std::string name;
    double x, y, rate;
};
struct DustCase {
    std::string frame;
    std::vector<Emitter> emitters;
};

class DustTable : public ShippedRooms {};

TEST_F(DustTable, EveryDustFrameFloatsItsMotesAndTurnsThem) {
    const std::vector<DustCase> cases = {
        {"20000", {{"close", 640, 400, 10}, {"far", 640, 500, 10}}},
        {"20100", {{"close", 640, 400, 5}, {"far", 640, 500, 10}}},
        {"30000", {{"close", 640, 400, 5}, {"far", 620, 300, 10}}},
        {"40000", {{"close", 640, 400, 10}, {"far", 640, 500, 15}}},
        {"50000", {{"close", 640, 400, 10}, {"far", 570, 140, 20}}},
        {"50400", {{"close", 640, 400, 10}, {"far", 640, 380, 10}, {"far2", 950, 320, 10}}},
        {"60000", {{"close", 640, 400, 5}, {"far", 640, 500, 10}}},
        {"70000", {{"close", 640, 350, 8}, {"far", 340, 200, 15}}},
        {"90000", {{"close", 640, 150, 10}, {"far", 640, 200, 11}}},
    };
    auto& p = engine::particles();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        go(c.frame);
        for (const auto& e : c.emitters) {
            SCOPED_TRACE(e.name);
            auto g = p.emitterGroup(e.name);
            ASSERT_TRUE(g);
            EXPECT_EQ(g->parent(), room()->layer3.get());
            EXPECT_DOUBLE_EQ(g->x, e.x);
            EXPECT_DOUBLE_EQ(g->y, e.y);
            const char* type = e.name == "close" ? "dust_close" : "dust_far";
            EXPECT_EQ(p.rate(e.name, type), e.rate);
            EXPECT_GT(p.count(e.name), 0u);
        }
        EXPECT_EQ(p.hasEmitter("far2"), c.emitters.size() == 3);
        // The far motes stand 3 degrees ahead of the near ones, frame by frame.
        const double before = p.emitterGroup("close")->rotation;
        step(1000.0 / 60.0 * 10, 1000.0 / 60.0);
        const double close = p.emitterGroup("close")->rotation;
        EXPECT_NEAR(close - before, 30, 3.01);
        EXPECT_DOUBLE_EQ(p.emitterGroup("far")->rotation, close + 3);
        if (p.hasEmitter("far2")) {
            EXPECT_DOUBLE_EQ(p.emitterGroup("far2")->rotation, close + 3);
        }
    }
    // Leaving a dust room ends every mote at once.
    go("10200");
    EXPECT_EQ(p.count(), 0u);
}

TEST_F(DustTable, TheFirstDustRoomPulsesFasterAndTheNextOneAsUsual) {
    go("30000");
    ASSERT_TRUE(vh::VHScene::darkness);
    EXPECT_EQ(vh::VHScene::darkness->pulseInTime, 1500);
    EXPECT_EQ(vh::VHScene::darkness->pulseOutTime, 1500);
    go("30200");
    EXPECT_EQ(vh::VHScene::darkness->pulseInTime, 3000);
    EXPECT_EQ(vh::VHScene::darkness->pulseOutTime, 2000);
}

}  // namespace
}  // namespace roomstest

#include "engine/audio/Audio.h"
#include "runtime/effects/Cielo.h"
#include "runtime/sound/SoundDirector.h"

namespace roomstest {
namespace {

class WindowRain : public ShippedRooms {
protected:
    // The effect channels carrying the interior rain sound now.
    std::vector<int> rainChannels() {
        std::vector<int> out;
        for (int ch = vh::GameUI::kSoundtrackChannels + 1; ch <= engine::Audio::kChannels; ++ch)
            if (auto s = engine::audio().soundOn(ch); s && engine::audio().isChannelActive(ch) &&
                                                      s->path().find("amb_pioggia_interior") != std::string::npos)
                out.push_back(ch);
        return out;
    }
};

TEST_F(WindowRain, TheWindowsOwnRainDiesAwayAndTheDirectorsRainPlaysOn) {
    go("80000");   // the sound director's rain loop runs from here on
    ASSERT_TRUE(vh::sr().pioggiaChan);
    const int directors = *vh::sr().pioggiaChan;
    go("20100");
    auto both = rainChannels();
    ASSERT_EQ(both.size(), 2u);
    const int own = both[0] == directors ? both[1] : both[0];
    EXPECT_FALSE(engine::audio().isChannelPaused(own));
    vh::gotoScene("20200");
    step(1000);
    ASSERT_EQ(sceneName(), "20200");
    EXPECT_TRUE(engine::audio().isChannelActive(own)) << "still dying away under the next frame";
    step(2000);
    EXPECT_FALSE(engine::audio().isChannelActive(own));
    EXPECT_TRUE(engine::audio().isChannelActive(directors));
    EXPECT_EQ(rainChannels(), std::vector<int>{directors});
}

TEST_F(WindowRain, TheWindowIsShownEnlargedUnlessItsObjectIs0) {
    for (const auto& [st, scale] : std::vector<std::pair<int, double>>{{0, 1}, {1, 2}, {3, 2}}) {
        setState(20007, st);
        go("20100");
        EXPECT_DOUBLE_EQ(room()->group->xScale, scale) << st;
        EXPECT_DOUBLE_EQ(room()->group->x, scale == 2 ? -640 : 0) << st;
        go("20000");
    }
    vh::vhdb().query("DELETE FROM tab_oggetti WHERE id_oggetto = 20007");
    go("20100");
    EXPECT_DOUBLE_EQ(room()->group->xScale, 2) << "an object without a state counts as not 0";
}

TEST_F(WindowRain, EachVisitShowsOneSkyAndOneSetOfEmitters) {
    for (const char* f : {"20100", "80000", "80300"}) {
        SCOPED_TRACE(f);
        for (int visit = 0; visit < 2; ++visit) {
            go(f);
            int skies = 0;
            for (const auto& c : room()->backGroup->children()) skies += c == vh::cielo().cieloGrp;
            EXPECT_EQ(skies, 1);
            EXPECT_EQ(engine::particles().emitterCount(), std::string(f) == "20100" ? 4u : 3u);
            go("20000");
        }
    }
}

}  // namespace
}  // namespace roomstest
