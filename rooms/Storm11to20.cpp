// The storm and window weather of rooms 11 to 20.
//
// Storm exteriors: the balcony of room 16 (160000) and its two details
// (160100, 160200) under the night sky, with rain, distant rain, clouds,
// ground fog, splashes and thunder. Window rain rooms: the front door seen
// from inside (120000), the view 190200 and room 20's main view (200000),
// whose rain, clouds and drops on the glass lie behind the frame picture, so
// that they show only through its clear parts. 200000 also offers the store
// link on its first visit.
//
// The balcony views show no drops on the glass and the second detail no
// ground fog and a single splash emitter: those are the views as the player
// sees them, so no emitter is made that would only sit idle.
#include <memory>
#include <optional>

#include "engine/particles/Particles.h"
#include "engine/timer/Timer.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/Cielo.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/Tuono.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {
namespace {

using namespace presets;

const std::vector<std::string> kT01 = {"rnd_01_tuono1", "rnd_01_tuono2"};
const std::vector<std::string> kInside = {"rnd_tuono_interno_1", "rnd_tuono_interno_2"};

constexpr int64_t kFrontDoor = 120013;
constexpr int64_t kRoom20Thunder = 200011;
constexpr engine::Ms kPopupDelay = 200;

// ---- the ground fog of room 16 ------------------------------------------------------------

constexpr const char* kFog = "nebbiaPrato";

// What differs between the balcony views' fog; the rest is the cloud
// preset's (the same picture, fades, turning and blending).
struct FogRow {
    double speed, speedVariation;
    double scale, scaleVariation;
    std::optional<double> maxScale;
    double radius;
    engine::Ms life;
};
constexpr FogRow kBalconyFog{4, 5, 0.25, 0.15, 0.5, 200, 10000};
constexpr FogRow kDetail1Fog{8, 5, 1, 0.3, std::nullopt, 100, 15000};
constexpr FogRow kDetail2Fog{8, 5, 0.4, 0.3, std::nullopt, 100, 15000};

void defineFog(const FogRow& row) {
    auto fog = preset(kClouds);
    fog.speed = row.speed;
    fog.speedVariation = row.speedVariation;
    fog.alpha = 0;
    fog.alphaVariation = 0;
    fog.scale = row.scale;
    fog.scaleVariation = row.scaleVariation;
    fog.maxScale = row.maxScale;
    fog.weight = 0;
    fog.shape = engine::EmissionShape::Disc;
    fog.radius = row.radius;
    fog.lifeTime = row.life;
    fog.killOutside = false;
    engine::particles().defineType(kFog, fog);
}

// An emitter made, given its types and put into a group, not started yet.
void makeEmitter(const std::string& name, double x, double y, double rotation, const std::vector<Attachment>& types,
                 const std::shared_ptr<engine::Group>& group, engine::Ms duration = 0) {
    auto& p = engine::particles();
    p.createEmitter(name, x, y, rotation, true);
    for (const auto& a : types) p.attach(name, a.type, a.rate, duration > 0 ? duration : presetDuration(a.type));
    if (group) group->insert(p.emitterGroup(name));
}

void defineSplats(double maxScale, std::optional<double> radius = std::nullopt) {
    auto splats = preset(kSplats);
    splats.maxScale = maxScale;
    if (radius) splats.radius = *radius;
    definePreset(kSplats, splats);
}

void defineSlowClouds() {
    auto clouds = preset(kClouds);
    clouds.speed = 20;
    definePreset(kClouds, clouds);
}

// ---- the balcony --------------------------------------------------------------------------

class Balcony160000 : public RoomScene {
    void onCreate(const engine::SceneEvent&) override {
        cielo().init(backGroup);
        tuono().blendMode = engine::BlendMode::Add;
        startThunder(*this, layer0, {kT01, 50, 100, std::nullopt, std::nullopt});

        definePreset(kRain);
        definePreset(kRainDistance);
        definePreset(kClouds);
        defineFog(kBalconyFog);
        defineSplats(0.5);

        // Back to front behind the picture: sky, clouds, balcony, ground fog.
        auto clouds = engine::Group::create();
        auto balcony = engine::Group::create();
        auto fog = engine::Group::create();
        balcony->x = 640;
        balcony->y = 400;
        if (auto picture = sheetPicture(*this, "balcone")) {
            picture->x = picture->y = 0;
            balcony->insert(picture);
        }
        for (const auto& g : {clouds, balcony, fog}) backGroup->insert(g);

        makeEmitter("E1", 540, -200, 170, {{kRain, 80}, {kRainDistance, 80}}, layer3);
        makeEmitter("E2", 1000, 150, -90, {{kClouds, 2}}, clouds);
        makeEmitter("E3", 800, 600, 90, {{kFog, 4}}, fog, kLongRun);
        makeEmitter("E4", 450, 700, 0, {{kSplats, 25}}, layer3);
        makeEmitter("E4_b", 650, 730, 0, {{kSplats, 25}}, layer3);
        auto& p = engine::particles();
        for (const char* e : {"E1", "E2", "E3", "E4", "E4_b"}) p.start(e);
        p.startUpdates();
    }

    void onExit(const engine::SceneEvent&) override {
        tuono().clean();
        cielo().clear();
    }
};

// The two details of the balcony open alike: the thunder strikes, the night
// sky, the rain at the presets' values and the slower clouds.
class BalconyDetail : public RoomScene {
protected:
    void beginDetail() {
        startThunder(*this, layer0, {kT01, 50, 100, std::nullopt, std::nullopt});
        cielo().init(backGroup);

        definePreset(kRain);
        definePreset(kRainDistance);
        defineSlowClouds();
    }
};

class BalconyDetail1 : public BalconyDetail {
    void onCreate(const engine::SceneEvent&) override {
        beginDetail();
        defineFog(kDetail1Fog);

        makeEmitter("E1", 540, -200, 170, {{kRain, 40}, {kRainDistance, 40}}, layer3);
        makeEmitter("E2", 1000, 150, -90, {{kClouds, 2}}, backGroup);
        makeEmitter("E3", 450, 520, 105, {{kFog, 2}}, layer0, kLongRun);
        // The fog lies along the balustrade and down the steps.
        auto& p = engine::particles();
        p.setEmissionPath("E3", {{200, 0}, {600, -115}}, true);
        for (const char* e : {"E1", "E2", "E3"}) p.start(e);
        p.startUpdates();
    }

    void onExit(const engine::SceneEvent&) override {
        cielo().clear();
        tuono().clean();
    }
};

class BalconyDetail2 : public BalconyDetail {
    void onCreate(const engine::SceneEvent&) override {
        beginDetail();
        defineFog(kDetail2Fog);
        defineSplats(0.4, 150);
        auto drops = preset(kScreenDrops);
        drops.speed = 5;
        drops.speedVariation = 5;
        drops.fadeOutDelay = 1500;
        drops.fadeOut = -0.2;
        drops.scale = 0.01;
        drops.scaleVariation = 0.1;
        drops.grow = 10;
        drops.radius = 350;
        definePreset(kScreenDrops, drops);

        makeEmitter("E1", 540, -200, 170, {{kRain, 40}, {kRainDistance, 40}}, layer3);
        makeEmitter("E2", 1000, 150, -90, {{kClouds, 2}}, backGroup);
        makeEmitter("E4", 860, 730, 0, {{kSplats, 15}}, layer0);
        makeEmitter("E5", 250, 370, 175, {{kScreenDrops, 25}}, layer0);
        auto& p = engine::particles();
        p.setEmissionPath("E5", {{500, -180}}, true);
        for (const char* e : {"E1", "E2", "E4", "E5"}) p.start(e);
        p.startUpdates();
    }

    void onExit(const engine::SceneEvent&) override {
        tuono().clean();
        cielo().clear();
    }
};

// ---- the window rain rooms --------------------------------------------------------------------

class FrontDoor120000 : public RoomScene {
    void onCreate(const engine::SceneEvent&) override {
        const bool open = vhdb().getOggettoStato(kFrontDoor) == 1;
        sr().checkPioggia(0.05);
        if (open) {
            sr().checkPioggia(0.15);
            startThunder(*this, layer3, {kInside, 50, 100, std::nullopt, std::nullopt});
        }
        if (auto outside = sheetPicture(*this, "OB_12_fuori_porta")) backGroup->insert(outside);

        defineWindowRain(100);
        defineDoorClouds();
        // The clouds behind the rain, both over the outside view.
        addEmitter("E2", 1000, 700, -90, {{kClouds, 0.5}}, backGroup);
        addEmitter("E1", 600, 400, 170, {{kRain, 25}, {kRainDistance, 25}}, backGroup);
        engine::particles().startUpdates();
    }

    void onExit(const engine::SceneEvent&) override { tuono().clean(); }
};

class Window190200 : public RoomScene {
    void onCreate(const engine::SceneEvent&) override {
        if (VHScene::darkness) {
            VHScene::darkness->alphaMin = 0.6;
            VHScene::darkness->alphaMax = 0.9;
        }
        startThunder(*this, layer3, {kInside, 50, 100, std::nullopt, std::nullopt});

        auto rain = preset(kRain);
        rain.scale = 0.6;
        rain.scaleVariation = 0.2;
        rain.radius = 100;
        definePreset(kRain, rain);
        auto distant = preset(kRainDistance);
        distant.radius = 100;
        definePreset(kRainDistance, distant);
        defineWindowClouds();
        auto drops = preset(kScreenDrops);
        drops.scale = 0.1;
        drops.scaleVariation = 0.1;
        drops.maxScale = 0.4;
        drops.radius = 150;
        definePreset(kScreenDrops, drops);

        makeEmitter("E2", 1250, 300, -60, {{kClouds, 2}}, backGroup);
        makeEmitter("E1", 1280, 20, 195, {{kRain, 10}, {kRainDistance, 10}}, backGroup);
        makeEmitter("E3", 1240, 130, 223, {{kScreenDrops, 10}}, backGroup, kLongRun);
        auto& p = engine::particles();
        for (const char* e : {"E2", "E1", "E3"}) p.start(e);
        p.startUpdates();
    }

    void onExit(const engine::SceneEvent&) override { tuono().clean(); }
};

class Room20000 : public RoomScene {
    void onCreate(const engine::SceneEvent&) override {
        auto drops = preset(kScreenDrops);
        drops.radius = 150;
        definePreset(kScreenDrops, drops);
        defineNearRain();

        // The weather acts 450 px left of its emitters' places, behind the
        // frame picture.
        auto weather = engine::Group::create();
        weather->x = -450;
        addEmitter("E2", 700, 200, 182, {{kScreenDrops, 45}}, weather);
        addEmitter("E3", 650, 20, 175, {{kRain, 25}}, weather);
        backgroundGroup->insert(0, weather);
        engine::particles().startUpdates();
        firstVisit_ = frame && frame->last_visit == 0;
    }

    void onEnter(const engine::SceneEvent&) override {
        if (vhdb().getOggettoStato(kRoom20Thunder) == 1)
            startThunder(*this, layer3, {kInside, 30, 90, std::nullopt, std::nullopt});
        // The timer belongs to this visit: a player who leaves within the
        // delay sees no popup over the next screen.
        if (firstVisit_) engine::timers().performWithDelay(kPopupDelay, [] { showStoreLink(); });
    }

    void onExit(const engine::SceneEvent&) override { tuono().clean(); }

    bool firstVisit_ = false;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_160000() { return std::make_unique<Balcony160000>(); }
std::unique_ptr<engine::Scene> makeRoom_160100() { return std::make_unique<BalconyDetail1>(); }
std::unique_ptr<engine::Scene> makeRoom_160200() { return std::make_unique<BalconyDetail2>(); }
std::unique_ptr<engine::Scene> makeRoom_120000() { return std::make_unique<FrontDoor120000>(); }
std::unique_ptr<engine::Scene> makeRoom_190200() { return std::make_unique<Window190200>(); }
std::unique_ptr<engine::Scene> makeRoom_200000() { return std::make_unique<Room20000>(); }

}  // namespace vh::rooms
