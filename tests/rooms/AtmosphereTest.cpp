// The atmosphere as a player meets it across frames (what each frame's
// lines make is checked frame by frame in WeatherContentTest.cpp): the
// first dust room's faster pulse stays in it; the window's own rain of
// 20100 dies away under the next frame while the sound director's plays on;
// the window view enlarged by its object; one sky and one set of emitters
// a visit.
#include "engine/audio/Audio.h"
#include "engine/particles/Particles.h"
#include "runtime/effects/Cielo.h"
#include "runtime/sound/SoundDirector.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

class DustRoom : public ShippedRooms {};

TEST_F(DustRoom, TheFirstDustRoomPulsesFasterAndTheNextOneAsUsual) {
    go("30000");
    ASSERT_TRUE(vh::VHScene::darkness);
    EXPECT_EQ(vh::VHScene::darkness->pulseInTime, 1500);
    EXPECT_EQ(vh::VHScene::darkness->pulseOutTime, 1500);
    go("30200");
    EXPECT_EQ(vh::VHScene::darkness->pulseInTime, 3000);
    EXPECT_EQ(vh::VHScene::darkness->pulseOutTime, 2000);
}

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
