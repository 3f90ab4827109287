// The storm exteriors of rooms 21 and 22: the graveyard views 210000,
// 210100, 210200 and 210400 and the garden views 220000 and 220200. Each
// adds only atmosphere to the room scene base: thunder strikes, the night
// sky behind the frame picture and the storm in front of it, as its storm
// row below says (Storm, rooms/RoomParts.h). 210100 also has the gutter: its
// water loop and its jet; 220000 the ghost that shows once, the first time
// the player stands there while object 220014 is 0.
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/loop/Lifetime.h"
#include "engine/timer/Timer.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/Paura.h"

namespace vh::rooms {
namespace {

using namespace presets;
using engine::ParticleType;

// ---- the particle types of each view -------------------------------------------

void types210000() {
    definePreset(kRain);
    definePreset(kRainDistance);
    auto splats = preset(kSplats);
    splats.radius = 150;
    definePreset(kSplats, splats);
    // These clouds drift against their emitter's direction.
    auto c = preset(kClouds);
    setSpeed(c, -10, -5);
    c.lifeTime = 10000;
    definePreset(kClouds, c);
    auto c2 = preset(kClouds);
    c2.lifeTime = 10000;
    defineVariant("Clouds2", c2);
}

// The gutter's water jet.
ParticleType fountain() {
    ParticleType t;
    t.pictures = {"Grafica/water6.png"};
    t.width = 64;
    t.height = 196;
    t.speed = 250;
    t.speedVariation = 25;
    t.weight = 0.75;
    t.alpha = 0.3;
    t.alphaVariation = 0.25;
    t.fadeIn = 3.5;
    t.fadeOutDelay = 1000;
    t.fadeOut = -1;
    t.scale = 0.4;
    t.scaleVariation = 0.3;
    t.grow = 0.39;
    t.lifeTime = 2500;
    t.facesMotion = true;
    t.blendMode = engine::BlendMode::Screen;
    t.killOutside = true;
    t.color = {0.78, 0.78, 1};
    return t;
}

void types210100() {
    definePreset(kRain);
    definePreset(kRainDistance);
    auto c = preset(kClouds);
    c.speed = 20;
    c.fadeOut = -0.03;
    c.scaleVariation = 0.5;
    c.lifeTime = 25000;
    definePreset(kClouds, c);
    engine::particles().defineType("Fountain", fountain());
}

void types210200() {
    auto rain = preset(kRain);
    rain.scale = 0.8;
    definePreset(kRain, rain);
    definePreset(kRainDistance);
    auto c = preset(kClouds);
    setSpeed(c, 40, 15);
    c.alphaVariation = 0.1;
    c.fadeOut = -0.02;
    c.scale = 2.5;
    c.scaleVariation = 0.5;
    c.maxScale = 4;
    c.radius = 100;
    c.killOutside = true;
    c.lifeTime = 25000;
    definePreset(kClouds, c);
    c.fadeIn = 0.1;
    defineVariant("Clouds2", c);
}

void types210400() {
    auto rain = preset(kRain);
    rain.speed = 1500;
    rain.scale = 1.4;
    definePreset(kRain, rain);
    auto distant = preset(kRainDistance);
    distant.speed = 500;
    distant.fadeOutDelay = 850;
    distant.lifeTime = 2500;
    definePreset(kRainDistance, distant);
    definePreset(kClouds);
    auto c2 = preset(kClouds);
    setSpeed(c2, 50, 5);
    c2.alphaVariation = 0.1;
    c2.fadeIn = 0.02;
    c2.fadeOutDelay = 10000;
    c2.fadeOut = -0.02;
    c2.scale = 5;
    c2.scaleVariation = 1.5;
    c2.radius = 100;
    c2.lifeTime = 25000;
    defineVariant("Clouds2", c2);
    auto drops = preset(kScreenDrops);
    drops.scaleVariation = 0.2;
    drops.grow = 0.5;
    drops.maxScale = 0.4;
    drops.radius = 230;
    definePreset(kScreenDrops, drops);
}

void types220000() {
    definePreset(kRain);
    definePreset(kRainDistance);
    auto c = preset(kClouds);
    setSpeed(c, 5, 3);
    c.scale = 1;
    c.scaleVariation = 1;
    definePreset(kClouds, c);
    // These clouds drift against their emitter's direction.
    auto c2 = preset(kClouds);
    setSpeed(c2, -10, -5);
    c2.scale = 1;
    c2.scaleVariation = 1;
    defineVariant("Clouds2", c2);
    auto c3 = preset(kClouds);
    setSpeed(c3, 41, 15);
    c3.fadeIn = 0.02;
    c3.fadeOutDelay = 8000;
    c3.fadeOut = -0.05;
    c3.scale = 5;
    c3.scaleVariation = 1.5;
    c3.lifeTime = 25000;
    defineVariant("Clouds3", c3);
}

void types220200() {
    definePreset(kRain);
    definePreset(kRainDistance);
    auto c = preset(kClouds);
    c.speed = 20;
    definePreset(kClouds, c);
}

// ---- the storm of each view ---------------------------------------------------------

const std::vector<StormRow>& stormRows() {
    static const std::vector<StormRow> t = {
        {210000, true, true, false, std::nullopt, std::nullopt, {}, types210000,
         {{"E1", 540, -200, 170, {{kRain, 40, kStormShortRun}, {kRainDistance, 80, kStormShortRun}}, StormLayer::Layer3},
          {"E2", 0, 400, -90, {{kClouds, 2, kStormLongRun}}, StormLayer::Layer3},
          {"E3", 1000, 400, -90, {{"Clouds2", 2, kStormLongRun}}, StormLayer::Layer3},
          {"splats", 340, 650, 0, {{kSplats, 30, kStormShortRun}}, StormLayer::Layer3},
          {"splats2", 540, 650, 0, {{kSplats, 20, kStormShortRun}}, StormLayer::Layer3}},
         {"splats", "splats2", "E2", "E3", "E1"}},
        {210100, false, true, false, -180.0, -100.0, {}, types210100,
         {{"E1", 540, -200, 170, {{kRain, 80, kStormShortRun}, {kRainDistance, 80, kStormShortRun}}, StormLayer::Layer0},
          {"E4", 540, -200, 170, {{kRain, 40, kStormShortRun}}, StormLayer::Layer3},
          {"E2", 700, 150, -90, {{kClouds, 2, kStormLongRun}}, StormLayer::Back},
          {"E3", 1120, 450, -160, {{"Fountain", 8, kStormShortRun}}, StormLayer::Layer0}},
         {"E2", "E1", "E3", "E4"}},
        {210200, true, true, false, std::nullopt, std::nullopt, {}, types210200,
         {{"E1", 540, -200, 170, {{kRain, 20, kStormShortRun}}, StormLayer::Layer3},
          {"E2", 540, -200, 170, {{kRainDistance, 80, kStormShortRun}}, StormLayer::Layer3},
          {"E3", 1300, 350, -90, {{kClouds, 2, kStormLongRun}}, StormLayer::Layer3},
          {"E4", 256, 100, 90, {{"Clouds2", 0.3, kStormLongRun}}, StormLayer::Back}},
         {"E4", "E3", "E1", "E2"}},
        {210400, true, true, true, -100.0, std::nullopt, {"rnd_01_tuono1", "rnd_01_tuono2"}, types210400,
         {{"E1", 540, -200, 170, {{kRainDistance, 20, kStormShortRun}}, StormLayer::Layer3},
          {"E4", 540, -200, 170, {{kRain, 10, kStormShortRun}}, StormLayer::Layer3},
          {"E2", 1000, 150, -90, {{kClouds, 0.5, kStormLongRun}}, StormLayer::Layer3},
          {"E3", 1300, 150, -90, {{"Clouds2", 0.2, kStormLongRun}}, StormLayer::Layer3},
          {"E5", 780, 360, 180, {{kScreenDrops, 15, kStormShortRun}}, StormLayer::Layer3}},
         {"E2", "E3", "E1", "E4", "E5"}},
        {220000, true, true, false, std::nullopt, std::nullopt, {}, types220000,
         {{"E1", 540, -200, 170, {{kRain, 20, kStormShortRun}, {kRainDistance, 35, kStormShortRun}}, StormLayer::Layer3},
          {"E2", 1200, 550, -90, {{kClouds, 2, kStormLongRun}}, StormLayer::Layer3},
          {"E3", 100, 550, -90, {{"Clouds2", 2, kStormLongRun}}, StormLayer::Layer3},
          {"E4", 0, 150, 70, {{"Clouds3", 2, kStormLongRun}}, StormLayer::Back}},
         {"E4", "E2", "E3", "E1"}},
        {220200, true, true, false, std::nullopt, std::nullopt, {}, types220200,
         {{"E1", 540, -200, 170, {{kRain, 80, kStormShortRun}, {kRainDistance, 80, kStormShortRun}}, StormLayer::Layer3},
          {"E2", 1000, 550, -90, {{kClouds, 2, kStormLongRun}}, StormLayer::Layer3}},
         {"E2", "E1"}},
    };
    return t;
}

const StormRow& stormRow(int64_t frame) {
    for (const auto& r : stormRows())
        if (r.frame == frame) return r;
    return stormRows().front();
}

constexpr engine::Ms kGhostDelay = 200;
constexpr engine::Ms kGutterFade = 200;
constexpr double kGutterVolume = 0.2;

class StormExterior : public RoomScene {
public:
    explicit StormExterior(int64_t frame) : storm_(stormRow(frame)), frame_(frame) {}

private:
    void configure() override { storm_.configure(*this); }

    void onCreate(const engine::SceneEvent&) override {
        storm_.begin(*this);
        if (frame_ == 220000) {
            // Above the sky, behind the frame picture: the ghost and its flash
            // show through the picture's clear parts only.
            ghostGroup_ = engine::Group::create();
            ghostGroup_->name = "ghost";
            backGroup->insert(ghostGroup_);
            paura().init(ghostGroup_, darknessFlash());
        }
        if (frame_ == 210100) startGutter();
        storm_.weather(*this);
    }

    void onEnter(const engine::SceneEvent&) override {
        // The ghost comes a moment after the view is shown; leaving sooner
        // takes the request with the visit, and the flag stays as it was.
        if (ghostGroup_) engine::timers().performWithDelay(kGhostDelay, [] { paura().showGhost(); });
    }

    void onExit(const engine::SceneEvent&) override {
        fadeGutter();
        storm_.end();
        if (ghostGroup_) paura().clean();
    }

    void onDestroy(const engine::SceneEvent&) override { fadeGutter(); }

    // The gutter's loop is started outside the visit's lifetime so that its
    // fade-out can run on under the next frame; the exit always ends it. With
    // no free channel there is no gutter sound.
    void startGutter() {
        if (!hasGameUI()) return;
        engine::Lifetime::Detached outlivesTheVisit;
        if (auto s = gameUI().loopAudio("amb_grondaia", kGutterVolume)) {
            gutter_ = *s;
            engine::audio().resume(s->channel);
        }
    }

    void fadeGutter() {
        if (!gutter_) return;
        engine::Lifetime::Detached outlivesTheVisit;
        auto& audio = engine::audio();
        // The channel keeps the sound until its fade-out has stopped it.
        if (audio.soundOn(gutter_->channel) == gutter_->sound) audio.fadeOut(gutter_->channel, kGutterFade);
        gutter_.reset();
    }

public:
    Storm storm_;
    int64_t frame_;
    std::shared_ptr<engine::Group> ghostGroup_;
    std::optional<PlayedSound> gutter_;
};

}  // namespace

#define VH_STORM_EXTERIOR(id) \
    std::unique_ptr<engine::Scene> makeRoom_##id() { return std::make_unique<StormExterior>(id); }
VH_STORM_EXTERIOR(210000)
VH_STORM_EXTERIOR(210100)
VH_STORM_EXTERIOR(210200)
VH_STORM_EXTERIOR(210400)
VH_STORM_EXTERIOR(220000)
VH_STORM_EXTERIOR(220200)
#undef VH_STORM_EXTERIOR

}  // namespace vh::rooms
