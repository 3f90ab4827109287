// The potion bench of the laboratory (room 24, view 1). The tap rules move
// a fire (240115), a flask (240111) and a glass (240112) through their
// states; the frame animates what the rules cannot, from pictures of its own
// sheet TP.240100_effetti (loaded here, released with the visit):
//   - the fire lit (240115 to 3): three flame pictures take turns, one every
//     300 ms, for as long as the view is shown;
//   - the flask's first stage (240111 to 5): it fades in over 2 s;
//   - the potion finished (240111 to 6): the bag closes, the flask fades to
//     its new look over 3 s, the glass fills in three stages of 1500 ms,
//     and a magenta smoke rises with drops dripping for about 3 s, ever
//     shorter; the full glass sets 240112 to 1 and earns "pozione";
//   - the glass taken (240112 to 2): no glass shows.
// Leaving while the glass fills still gives the full glass and "pozione" at
// the exit. Later visits show the flask and the glass as pictures only.
#include <array>
#include <memory>
#include <optional>

#include "runtime/online/gn.h"
#include "engine/particles/Particles.h"
#include "engine/loop/Lifetime.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "rooms/RoomParts.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Sheets.h"
#include "runtime/effects/ParticlePresets.h"

namespace vh::rooms {
namespace {

constexpr int64_t kFlask = 240111, kGlass = 240112, kFire = 240115;
constexpr const char* kEffectsSheet = "TP.240100_effetti";
constexpr const char* kFillTag = "riempiBicchiere";
constexpr engine::Ms kFlameStep = 300, kFlameFade = 150, kFlameOverlap = 130;
constexpr engine::Ms kFlaskFirst = 2000, kFlaskPotion = 3000, kGlassStage = 1500;

// The drops get ever shorter lives after the potion is finished, then stop.
struct DropLife {
    engine::Ms at, life;
};
constexpr std::array<DropLife, 3> kDropLives = {{{1000, 200}, {1500, 100}, {3000, 0}}};

constexpr engine::ParticleColor kMagenta{1, 0, 0.6};

engine::ParticleType smoke(double speed, double spread, double fadeIn, double scale, double life) {
    engine::ParticleType t;
    t.pictures = {"Grafica/smoke3.png"};
    t.width = t.height = 256;
    t.speed = speed;
    t.speedVariation = spread;
    t.alpha = 0;
    t.fadeIn = fadeIn;
    t.fadeOutDelay = 1000;
    t.fadeOut = -0.1;
    t.scale = scale;
    t.rotationVariation = 360;
    t.spin = 3;
    t.radius = 1;
    t.killOutside = false;
    t.lifeTime = life;
    t.blendMode = engine::BlendMode::Add;
    t.color = kMagenta;
    return t;
}

engine::ParticleType outerSmoke() {
    auto t = smoke(80, 5, 0.2, 0.05, 3000);
    t.scaleVariation = 0.3;
    t.grow = 0.2;
    t.maxScale = 1;
    t.weight = -0.3;   // it rises
    return t;
}

engine::ParticleType innerSmoke() { return smoke(0, 5, 0.3, 0.65, 4000); }

engine::ParticleType drop() {
    engine::ParticleType t;
    t.pictures = {"Grafica/drop.png"};
    t.width = t.height = 32;
    t.facesMotion = true;
    t.scale = 0.2;
    t.grow = 0.6;
    t.killOutside = false;
    t.lifeTime = 300;
    t.blendMode = engine::BlendMode::Add;
    t.color = kMagenta;
    t.weight = 0.5;   // it falls
    return t;
}

class Potion240100 : public RoomScene {
    void onCreate(const engine::SceneEvent&) override {
        fillStarted_ = false;
        effects_ = engine::Group::create();
        effects_->name = "effetti";
        effects_->x = 640;
        effects_->y = 400;
        layer3->insert(effects_);
        effectsSheet_ = SheetInfo(requireSheet(kEffectsSheet));
        if (effectsSheet_) effectsAtlas_ = buildAtlas(*effectsSheet_);
        flaskFirst_ = picture("OB_24_D1_ampolla_fase1");
        flaskPotion_ = picture("OB_24_D1_ampolla_pozione");
        glass_ = {picture("bicchiere_1"), picture("bicchiere_2"), picture("bicchiere_3")};
        flames_ = {picture("fuoco_1"), picture("fuoco_2"), picture("fuoco_3")};
        const auto flask = vhdb().getOggettoStato(kFlask);
        if (flask == 5) show(flaskFirst_);
        if (flask == 6) show(flaskPotion_);
    }

    void onWillEnter(const engine::SceneEvent&) override {
        if (vhdb().getOggettoStato(kGlass) == 1) show(glass_[2]);
    }

    void onExit(const engine::SceneEvent&) override {
        engine::tweens().cancelTag(kFillTag);
        // Left while the glass was filling: it counts as filled.
        if (fillStarted_ && vhdb().getOggettoStato(kGlass) == 0) {
            unlockAchievement("pozione");
            setState(kGlass, 1);
        }
        if (flameTimer_) engine::timers().cancel(flameTimer_);
        flameTimer_ = 0;
        for (auto& f : flames_) hide(f);
        releaseEffects();
    }

    void onDestroy(const engine::SceneEvent&) override { releaseEffects(); }

    // The pictures and the effects sheet go with the visit.
    void releaseEffects() {
        if (effects_) effects_->removeSelf();
        effects_.reset();
        flaskFirst_.reset();
        flaskPotion_.reset();
        glass_ = {};
        flames_ = {};
        effectsAtlas_.reset();
        effectsSheet_.release();
    }

    // A picture of the effects sheet on its painted place, hidden.
    std::shared_ptr<engine::Image> picture(const char* name) {
        if (!effectsSheet_ || !effectsAtlas_) return nullptr;
        auto img = newImageFromSheet(*effectsSheet_, effectsAtlas_, name);
        if (!img) return nullptr;
        img->name = name;
        img->x = img->y = 0;
        img->alpha = 0;
        effects_->insert(img);
        return img;
    }

    static void show(const std::shared_ptr<engine::Image>& img) {
        if (img) img->alpha = 1;
    }
    static void hide(const std::shared_ptr<engine::Image>& img) {
        if (img) img->alpha = 0;
    }
    static void fade(const std::shared_ptr<engine::Image>& img, double to, engine::Ms time, engine::TweenOptions o = {}) {
        if (!img) return;
        o.time = time;
        engine::tweens().to(img, {{"alpha", to}}, std::move(o));
    }

    void onState(ObjectId object, int state) override {
        if (object == kGlass && state == 2) {
            for (auto& g : glass_) hide(g);
        } else if (object == kFire && state == 3) {
            lightFire();
        } else if (object == kFlask && state == 5) {
            fade(flaskFirst_, 1, kFlaskFirst);
        } else if (object == kFlask && state == 6) {
            gameUI().closeInventory(500);
            fade(flaskPotion_, 1, kFlaskPotion);
            fillGlass();
            potionEffects();
        }
    }

    // ---- the flames --------------------------------------------------------------

    void lightFire() {
        if (flameTimer_) engine::timers().cancel(flameTimer_);
        flameStep_ = 0;
        flameTimer_ = engine::timers().performWithDelay(
            kFlameStep,
            [ref = live_.ref()] {
                if (auto* self = ref.get()) self->nextFlame();
            },
            0);
    }

    // Flame k comes up while the one before it goes down.
    void nextFlame() {
        const size_t prev = flameStep_ == 0 ? flames_.size() - 1 : flameStep_ - 1;
        fade(flames_[flameStep_], 1, kFlameFade);
        fade(flames_[prev], 0, kFlameFade, {.delay = kFlameOverlap});
        flameStep_ = (flameStep_ + 1) % flames_.size();
    }

    // ---- the glass -----------------------------------------------------------------

    void fillGlass() {
        if (fillStarted_) return;
        fillStarted_ = true;
        fillStage(0);
    }

    void fillStage(size_t stage) {
        if (stage == glass_.size()) {
            setState(kGlass, 1);
            unlockAchievement("pozione");
            return;
        }
        if (!glass_[stage]) {
            fillStage(stage + 1);
            return;
        }
        engine::tweens().to(glass_[stage], {{"alpha", 1}},
                            {.time = kGlassStage, .tag = kFillTag, .onComplete = [ref = live_.ref(), stage] {
                                 if (auto* self = ref.get()) self->fillStage(stage + 1);
                             }});
    }

    // ---- smoke and drops -------------------------------------------------------------

    void potionEffects() {
        auto& p = engine::particles();
        if (p.hasEmitter("E1")) return;
        p.defineType("fumo_esterno", outerSmoke());
        p.defineType("fumo_interno", innerSmoke());
        p.defineType("drop", drop());
        struct Source {
            const char* emitter;
            double x, y, direction;
            const char* type;
            double rate;
        };
        for (const Source& s : {Source{"E1", 640, 370, -45, "fumo_esterno", 10}, Source{"E2", 700, 450, -45, "fumo_interno", 2},
                                Source{"E3", 845, 455, -180, "drop", 3}})
            addOwnEmitter(s.emitter, s.x, s.y, s.direction, s.type, s.rate);
        p.startUpdates();
        for (const auto& d : kDropLives)
            engine::timers().performWithDelay(d.at, [life = d.life] {
                if (auto* t = engine::particles().type("drop")) t->lifeTime = life;
            });
    }

    void addOwnEmitter(const char* name, double x, double y, double direction, const char* type, double rate) {
        auto& p = engine::particles();
        p.createEmitter(name, x, y, direction, true);
        p.attach(name, type, rate, presets::kShortRun);
        p.start(name);
        if (auto g = p.emitterGroup(name)) layer3->insert(g);
    }

public:
    bool fillStarted_ = false;
    std::shared_ptr<engine::Group> effects_;
    SheetInfo effectsSheet_;
    std::shared_ptr<engine::ImageSheet> effectsAtlas_;
    std::shared_ptr<engine::Image> flaskFirst_, flaskPotion_;
    std::array<std::shared_ptr<engine::Image>, 3> glass_{}, flames_{};
    engine::TimerId flameTimer_ = 0;
    size_t flameStep_ = 0;
    engine::Liveness<Potion240100> live_{this};
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_240100() { return std::make_unique<Potion240100>(); }

}  // namespace vh::rooms
