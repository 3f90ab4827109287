// The bathtub of room 14 (view 3). While there is water (140322 at 0, or 1
// for a drain under way) two water pictures lie among the object sprites,
// the upper one swaying, with red glints between them; pulling the plug
// (140312 := 1) drains the tub over one sway period T, and 500 ms later
// the tub is drained for good (140322 := 2). Leaving before that completes
// the drain at once, so the tub is empty at the next visit whatever the
// player does.
#include <memory>
#include <vector>

#include "engine/particles/Particles.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {
namespace {

constexpr int64_t kPlug = 140312, kWater = 140322;
constexpr engine::Ms kPeriod = 3200;
constexpr const char* kTag = "acquaVasca";
constexpr const char* kSparkles = "Sparkles";
constexpr int kWaterPosition = 3;   // among the object sprites, 1 = bottom

// The emitters of the red glints on the water.
struct Glint {
    const char* name;
    double x, y;
};
constexpr Glint kGlints[] = {{"E1", 750, 440}, {"E2", 650, 350}, {"E3", 700, 400}};

// The red glints on the water: slow, add-blended bumps that fade in and out
// and grow a little for their whole life.
engine::ParticleType sparkles() {
    engine::ParticleType t;
    t.pictures = {"Grafica/water_bump2.png"};
    t.width = t.height = 128;
    t.speed = 0;
    t.speedVariation = 3;
    t.weight = 0;
    t.rotation = 0;
    t.rotationVariation = 360;
    t.followEmitterRotation = false;
    t.alpha = 0;
    t.alphaVariation = 0;
    t.fadeIn = 0.1;
    t.fadeOutDelay = 1500;
    t.fadeOut = -0.1;
    t.scale = 1.5;
    t.scaleVariation = 0.02;
    t.grow = 0.01;
    t.lifeTime = 4000;
    t.blendMode = engine::BlendMode::Add;
    t.color = {1, 0.1, 0};
    return t;
}

class Bathtub : public RoomScene {
    void onState(ObjectId id, int state) override {
        if (id == kPlug && state == 1) drain();
    }

    void onCreate(const engine::SceneEvent&) override {
        const auto level = vhdb().getOggettoStato(kWater);
        drainPending_ = level == 1;
        if (level != 0 && level != 1) return;
        customObjOrder.clear();
        lower_ = water("Grafica/MF_14_D3_1_acqua_1.png", 1);
        upper_ = water("Grafica/MF_14_D3_1_acqua_2.png", 0.6);
        if (!lower_ || !upper_) return;

        auto& p = engine::particles();
        p.defineType(kSparkles, sparkles());
        auto tub = engine::Group::create();
        tub->insert(lower_);
        for (const auto& e : kGlints) {
            p.createEmitter(e.name, e.x, e.y, 0, true);
            p.attach(e.name, kSparkles, 3, 99999999);
            tub->insert(p.emitterGroup(e.name));
        }
        tub->insert(upper_);
        customObjOrder[kWaterPosition] = tub;
        for (const char* name : {"E1", "E2", "E3"}) {
            p.start(name);
            p.setEmissionPath(name, {{450, 150}}, false);
        }
        p.startUpdates();
        sway(true);
    }

    void onExit(const engine::SceneEvent&) override {
        engine::particles().clear();
        if (drainPending_) {
            if (drainTimer_) engine::timers().cancel(drainTimer_);
            drained();
        }
        engine::tweens().cancelTag(kTag);
    }

    std::shared_ptr<engine::Image> water(const char* path, double alpha) {
        auto img = resourcePicture(path, 1513, 1512);
        if (!img) return nullptr;
        img->x = 640;
        img->y = 485;
        img->alpha = alpha;
        return img;
    }

    void sway(bool up) {
        engine::tweens().to(upper_, {{"x", up ? 640.0 : 600.0}, {"y", up ? 485.0 : 500.0}, {"alpha", up ? 0.3 : 0.8}},
                            {.time = kPeriod, .easing = "inOutSine", .tag = kTag, .onComplete = [this, up] { sway(!up); }});
    }

    // The plug is pulled: the glints go and the water sinks away. Only the
    // water this visit drew drains, once.
    void drain() {
        if (!upper_ || draining_) return;
        draining_ = true;
        auto& tw = engine::tweens();
        tw.cancelTag(kTag);
        auto& p = engine::particles();
        p.clear();
        p.stopUpdates();
        const std::vector<engine::TweenProp> gone = {{"alpha", 0}, {"xScale", 0.01}, {"yScale", 0.01}};
        tw.to(lower_, gone, {.time = 0.9 * kPeriod, .tag = kTag});
        tw.to(upper_, gone, {.time = kPeriod, .tag = kTag, .onComplete = [this] { customObjOrder.clear(); }});
        drainTimer_ = engine::timers().performWithDelay(kPeriod + 500, [this] {
            drainTimer_ = 0;
            drained();
        });
        drainPending_ = true;
    }

    void drained() {
        drainPending_ = false;
        customObjOrder.clear();
        setState(kWater, 2);
    }

    std::shared_ptr<engine::Image> lower_, upper_;
    engine::TimerId drainTimer_ = 0;
    bool drainPending_ = false, draining_ = false;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_140300() { return std::make_unique<Bathtub>(); }

}  // namespace vh::rooms
