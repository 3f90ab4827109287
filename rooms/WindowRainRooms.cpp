// The window rain rooms: 20100 (room 2, view 1), 80000 (room 8, main view)
// and 80300 (room 8, view 3) look out on the storm. Rain, clouds (and in
// room 8 drops on the glass) and the night sky lie behind the frame picture,
// so the storm shows only through its clear parts; thunder strikes light the
// room. 20100 also has dust in the air, a rain loop of its own, and is shown
// enlarged while object 20007 is not 0.
#include <memory>

#include "engine/audio/Audio.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/Cielo.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/Tuono.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {
namespace {

using namespace presets;

constexpr engine::Ms kOwnRainFade = 2000;

class Window20100 : public RoomScene {
    void onCreate(const engine::SceneEvent&) override {
        startThunder(*this, layer3, {});
        cielo().init(backGroup);
        startOwnRain();

        auto rain = preset(kRain);
        rain.radius = 100;
        definePreset(kRain, rain);
        auto distant = preset(kRainDistance);
        distant.radius = 100;
        definePreset(kRainDistance, distant);
        definePreset(kClouds);
        DustSpec dust;
        dust.closeRate = 5;
        dust.farRate = 10;
        addDustMotes(*this, dust);
        addEmitter("E1", 560, 100, 170, {{kRain, 20}, {kRainDistance, 20}}, nullptr);
        addEmitter("E2", 1000, 450, -90, {{kClouds, 2}}, nullptr);
        auto& p = engine::particles();
        backGroup->insert(p.emitterGroup("E2"));
        backGroup->insert(p.emitterGroup("E1"));

        // The close-up of the window: the middle of the frame, twice as large.
        const auto zoom = vhdb().getOggettoStato(20007);
        if (!zoom || *zoom != 0) {
            group->xScale = group->yScale = 2;
            group->x = -640;
            group->y = -400;
        }
    }

    void onExit(const engine::SceneEvent&) override {
        tuono().clean();
        cielo().clear();
        fadeOwnRain();
    }

    // The frame's own rain loop is its own channel: fading it never touches
    // the sound director's loop of the same sound. It is started outside the
    // visit's lifetime so that its fade-out can go on under the next frame;
    // the exit step always ends it.
    void startOwnRain() {
        if (!hasGameUI()) return;
        engine::Lifetime::Detached outlivesTheVisit;
        if (auto s = gameUI().loopAudio("amb_pioggia_interior", 0.15)) {
            rain_ = *s;
            engine::audio().resume(s->channel);
        }
    }

    void fadeOwnRain() {
        if (!rain_) return;
        engine::Lifetime::Detached outlivesTheVisit;
        auto& audio = engine::audio();
        if (audio.soundOn(rain_->channel) == rain_->sound) audio.fadeOut(rain_->channel, kOwnRainFade);
        rain_.reset();
    }

    void onDestroy(const engine::SceneEvent&) override { fadeOwnRain(); }

    std::optional<PlayedSound> rain_;
};

struct GlassView {
    int64_t frame;
    double rainRate;
    double e1Scale, e2X, e2Scale, e3X, e3Y, e3Scale;
};

// Room 8's glass wall, in its two views.
class Glass : public RoomScene {
public:
    explicit Glass(GlassView v) : v_(v) {}

private:
    void onCreate(const engine::SceneEvent&) override {
        const bool main = v_.frame == 80000;
        sr().checkPioggia();
        if (main) sr().checkGrammVolume();
        if (!main) startThunder(*this, layer3, thunder());
        definePreset(kRain);
        definePreset(kRainDistance);
        auto clouds = preset(kClouds);
        clouds.speed = 30;
        clouds.speedVariation = 15;
        definePreset(kClouds, clouds);
        auto drops = preset(kScreenDrops);
        drops.radius = 400;
        definePreset(kScreenDrops, drops);
        addEmitter("E1", 540, -200, 170, {{kRain, v_.rainRate}, {kRainDistance, 20}}, nullptr);
        addEmitter("E2", v_.e2X, 350, -90, {{kClouds, 2}}, nullptr);
        addEmitter("E3", v_.e3X, v_.e3Y, 180, {{kScreenDrops, 45}}, nullptr);
        auto& p = engine::particles();
        for (const char* e : {"E2", "E1", "E3"}) backGroup->insert(p.emitterGroup(e));
        p.setEmitterScale("E1", v_.e1Scale);
        p.setEmitterScale("E2", v_.e2Scale);
        p.setEmitterScale("E3", v_.e3Scale);
        p.startUpdates();
        if (main) {
            cielo().init(backGroup);
            startThunder(*this, layer3, thunder());
        } else {
            cielo().init(backGroup, std::nullopt, 0.0, -300.0);
        }
    }

    void onExit(const engine::SceneEvent&) override {
        tuono().clean();
        cielo().clear();
    }

    static ThunderSpec thunder() {
        return {{"rnd_tuono_interno_1", "rnd_tuono_interno_2", "rnd_thunder_serra_01", "rnd_thunder_serra_02"},
                30, 80, 20000, std::nullopt};
    }

    GlassView v_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_20100() { return std::make_unique<Window20100>(); }
std::unique_ptr<engine::Scene> makeRoom_80000() {
    return std::make_unique<Glass>(GlassView{80000, 20, 0.5, 1280, 0.5, 900, 250, 0.3});
}
std::unique_ptr<engine::Scene> makeRoom_80300() {
    return std::make_unique<Glass>(GlassView{80300, 30, 0.5, 680, 0.5, 400, 150, 0.5});
}

}  // namespace vh::rooms
