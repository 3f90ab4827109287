// The storm of rooms 21 to 27 on the shipped content: which emitters each
// storm view and window makes, where they draw and how they stack with the
// darkness, the thunder's flash, the sky and the frame's own pictures; the
// clouds that drift against their emitter; the gutter of 210100 with and
// without a free channel; the ghost of 220000 once only.
#include <set>
#include <sstream>

#include "engine/audio/Audio.h"
#include "runtime/effects/Cielo.h"
#include "runtime/effects/Paura.h"
#include "runtime/effects/Tuono.h"
#include "Rooms2127.h"

namespace rooms2127 {
namespace {

struct Stacking {
    const char* frame;
    const char* back;     // backGroup, bottom to top (what the frame put there)
    const char* layer0;
    const char* layer3;
    // Every emitter: name@x,y/direction:type=rate,...
    std::vector<const char*> emitters;
};

const std::vector<Stacking>& stackingTable() {
    static const std::vector<Stacking> t = {
        {"210000", "sky", "", "darkness flash splats splats2 E2 E3 E1",
         {"E1@540,-200/170:Rain=40,RainDistance=80", "E2@0,400/-90:Clouds=2", "E3@1000,400/-90:Clouds2=2",
          "splats@340,650/0:Splats=30", "splats2@540,650/0:Splats=20"}},
        {"210100", "sky E2", "E1 E3", "flash E4",
         {"E1@540,-200/170:Rain=80,RainDistance=80", "E4@540,-200/170:Rain=40", "E2@700,150/-90:Clouds=2",
          "E3@1120,450/-160:Fountain=8"}},
        {"210200", "sky E4", "", "darkness flash E3 E1 E2",
         {"E1@540,-200/170:Rain=20", "E2@540,-200/170:RainDistance=80", "E3@1300,350/-90:Clouds=2",
          "E4@256,100/90:Clouds2=0.3"}},
        {"210400", "sky", "", "darkness flash E2 E3 E1 E4 E5",
         {"E1@540,-200/170:RainDistance=20", "E4@540,-200/170:Rain=10", "E2@1000,150/-90:Clouds=0.5",
          "E3@1300,150/-90:Clouds2=0.2", "E5@780,360/180:ScreenDrops=15"}},
        {"220000", "sky ghost E4", "", "darkness flash E2 E3 E1",
         {"E1@540,-200/170:Rain=20,RainDistance=35", "E2@1200,550/-90:Clouds=2", "E3@100,550/-90:Clouds2=2",
          "E4@0,150/70:Clouds3=2"}},
        {"220100", "sky E4 E3", "", "darkness flash lights E2 E1",
         {"E1@540,-200/170:Rain=30,RainDistance=30", "E2@1000,650/-90:Clouds=2", "E3@1300,100/-90:Clouds2=1",
          "E4@0,100/90:Clouds=1"}},
        {"220200", "sky", "", "darkness flash E2 E1",
         {"E1@540,-200/170:Rain=80,RainDistance=80", "E2@1000,550/-90:Clouds=2"}},
        {"220300", "sky E2", "", "darkness flash OB_22_D3_zampa_orso OB_22_D3_orso E3 E4 E1 E5",
         {"E1@540,-200/170:Rain=30,RainDistance=30", "E2@1000,150/-90:Clouds=1", "E3@0,450/90:Clouds=3",
          "E4@1280,450/-90:Clouds=3", "E5@650,380/180:ScreenDrops=15"}},
        {"250000", "retro_finestra E2 E1 E3", "", "flash",
         {"E1@950,20/185:Rain=10,RainDistance=10", "E2@1000,300/-90:Clouds=2", "E3@900,230/183:ScreenDrops=15"}},
        {"260000", "E2 E1 E3", "", "flash",
         {"E1@980,20/185:Rain=10,RainDistance=10", "E2@1080,400/-90:Clouds=2", "E3@950,330/183:ScreenDrops=15"}},
    };
    return t;
}

std::string num(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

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

// An emitter as the table writes it, read back from the particle system.
std::string emitterOf(const std::string& expected) {
    const std::string name = expected.substr(0, expected.find('@'));
    auto& p = engine::particles();
    auto g = p.emitterGroup(name);
    if (!g) return name + ": no such emitter";
    std::string out = name + "@" + num(g->x) + "," + num(g->y) + "/" + num(g->rotation) + ":";
    std::string types = expected.substr(expected.find(':') + 1);
    std::istringstream list(types);
    std::string pair;
    bool first = true;
    while (std::getline(list, pair, ',')) {
        const std::string type = pair.substr(0, pair.find('='));
        auto rate = p.rate(name, type);
        out += (first ? "" : ",") + type + "=" + (rate ? num(*rate) : std::string("none"));
        first = false;
    }
    return out;
}

class Weather : public ShippedRooms2127 {};

TEST_F(Weather, EveryStormFrameHasItsEmittersInItsLayersInOrder) {
    for (const auto& row : stackingTable()) {
        SCOPED_TRACE(row.frame);
        ASSERT_TRUE(go(row.frame));
        auto* scene = room();
        ASSERT_TRUE(scene);
        EXPECT_EQ(stackOf(*scene->backGroup, *scene), row.back);
        EXPECT_EQ(stackOf(*scene->layer0, *scene), row.layer0);
        EXPECT_EQ(stackOf(*scene->layer3, *scene), row.layer3);
        for (const char* e : row.emitters) EXPECT_EQ(emitterOf(e), e);
        auto& p = engine::particles();
        EXPECT_EQ(p.emitterCount(), row.emitters.size());
        EXPECT_TRUE(p.updating());
        for (const char* e : row.emitters) {
            const std::string name = std::string(e).substr(0, std::string(e).find('@'));
            EXPECT_TRUE(p.isRunning(name)) << name;
        }
        // The darkness lies in the frame's own group when it has one, so the
        // rain over it stays bright; else in the base's darkness layer.
        ASSERT_TRUE(vh::VHScene::darkness);
        auto darknessIn = vh::VHScene::darkness->gruppo();
        if (std::string(row.layer3).rfind("darkness", 0) == 0) EXPECT_EQ(darknessIn, scene->customDarknessLevel);
        else EXPECT_EQ(darknessIn, scene->darkness);
        EXPECT_TRUE(vh::tuono().running());
        leave();
        EXPECT_EQ(p.emitterCount(), 0u);
        EXPECT_FALSE(vh::tuono().running());
    }
}

TEST_F(Weather, TheSkyCarriesEachFramesMoon) {
    struct Moon {
        const char* frame;
        double x, y;
    };
    for (const Moon& m : {Moon{"210000", 300, -200}, Moon{"210100", -180, -100}, Moon{"210400", -100, -200},
                          Moon{"220000", 300, -200}}) {
        SCOPED_TRACE(m.frame);
        ASSERT_TRUE(go(m.frame));
        ASSERT_TRUE(vh::cielo().luna);
        EXPECT_DOUBLE_EQ(vh::cielo().luna->x, m.x);
        EXPECT_DOUBLE_EQ(vh::cielo().luna->y, m.y);
    }
    // Behind a window there is no sky.
    ASSERT_TRUE(go("260000"));
    EXPECT_FALSE(vh::cielo().stelle);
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
    EXPECT_EQ(sceneName(), "rest2127");
}

}  // namespace
}  // namespace rooms2127
