// The final ritual (room 28, main view): a brazier under a small bear figure
// in a dark room with six lights along the wall. The frame's rows lay the
// heart on the brazier (280016 to 0) and pour the potion into it (280017 to
// 0); when they set 280012 to 4 the final sequence plays: the brazier flares,
// the bear burns, the heart stops, the room goes dark, the bear's eyes open,
// its face leaps at the player, and 31.4 s after the start the game goes on
// to the ending 290000.
//
// A game resumed here rebuilds what was reached from the three states at
// create; at 280012 = 4 the sequence replays from its start with the heart
// still. Without a heart laid the heart's steps are skipped.
//
// Everything it starts belongs to the visit, so leaving during the sequence
// (the back key leads to the menu) ends it without a scene change. While it
// plays, the frame takes no tap: the back key is its only way out.
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/loop/Loop.h"
#include "engine/particles/Particles.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "rooms/RoomParts.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/SceneChange.h"
#include "runtime/effects/ParticleTypes.h"
#include "runtime/hud/GameUI.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {
namespace {

using namespace engine::easing;

constexpr const char* kSequenceTag = "finalSequence";
constexpr const char* kLightsTag = "luci";
constexpr const char* kNextFrame = "290000";

// The heart's sequences over the frame's sheet (indices count from 1).
const std::vector<engine::SpriteSequence>& heartSequences() {
    static const std::vector<engine::SpriteSequence> s = {
        {"batteVeloce", {8, 9, 10}, 220, 0},
        {"batteLento", {8, 9, 10}, 600, 0},
        {"fermo", {11}, 1000, 0},
    };
    return s;
}

// A type of this frame from its record, under its own name.
void defineRitualType(const std::string& record, const std::string& name) {
    if (const engine::ParticleType* t = requireParticleType("ritual/" + record))
        engine::particles().defineType(name, *t);
}

class Ritual280000 : public RoomScene {
public:
    static constexpr int kFireTicks = 95, kSmokeTicks = 95;
    static constexpr engine::Ms kFireTick = 200, kSmokeTick = 300;

    // ---- what the tests see ------------------------------------------------------------
    std::shared_ptr<engine::Group> potionGroup, frontGroup, darkGroup;
    std::shared_ptr<engine::Rect> darkRoom, redScreen, blackScreen, touchCover;
    std::shared_ptr<engine::Image> pozione1, pozione2, stanzaSpenta;
    std::vector<std::shared_ptr<engine::Image>> lights;
    std::map<std::string, std::shared_ptr<engine::Image>> finals;
    std::shared_ptr<engine::Sprite> heart;
    std::optional<PlayedSound> heartbeat, potionLoop, finale;
    int fireCounter = 100, smokeCounter = 100;
    bool sequenceRunning = false;

protected:
    void onState(ObjectId id, int state) override {
        if (id == 280016 && state == 0) inserisciCuore();
        else if (id == 280017 && state == 0) inserisciPozione();
        else if (id == 280012 && state == 4) finalSequence();
    }

    void onCreate(const engine::SceneEvent&) override {
        auto& db = vhdb();
        const auto heartState = db.getOggettoStato(280016);
        const auto sequenceState = db.getOggettoStato(280012);
        const auto potionState = db.getOggettoStato(280017);

        potionGroup = centredGroup(layer3);
        frontGroup = centredGroup(layer3);
        darkGroup = centredGroup(layer0);
        darkRoom = blackRect(darkGroup);
        redScreen = engine::Rect::create(0, 0, 1280, 800);
        redScreen->fill = {1, 0, 0, 1};
        redScreen->blendMode = engine::BlendMode::Add;
        redScreen->alpha = 0;
        frontGroup->insert(redScreen);
        pozione1 = sheetImage("pozione1", potionGroup, 0);
        pozione2 = sheetImage("pozione2", potionGroup, 0);

        if (potionState == 0) inserisciPozione();
        if (heartState == 0) inserisciCuore();
        animaLuci();
        if (sequenceState == 4) {
            if (heart) heart->setSequence("fermo");
            finalSequence();
        }
        engine::particles().startUpdates();
    }

    void onExit(const engine::SceneEvent&) override {
        // The one-shot music of the sequence is not the visit's.
        if (finale && SoundDirector::carries(finale->channel, finale->sound)) engine::audio().stop(finale->channel);
    }

private:
    static std::shared_ptr<engine::Group> centredGroup(const std::shared_ptr<engine::Group>& layer) {
        auto g = engine::Group::create();
        g->x = 640;
        g->y = 400;
        layer->insert(g);
        return g;
    }
    static std::shared_ptr<engine::Rect> blackRect(const std::shared_ptr<engine::Group>& into) {
        auto r = engine::Rect::create(0, 0, 1280, 800);
        r->fill = {0, 0, 0, 1};
        r->alpha = 0;
        into->insert(r);
        return r;
    }
    // A sheet frame at the origin of a group (so on its painted place).
    std::shared_ptr<engine::Image> sheetImage(const std::string& name, const std::shared_ptr<engine::Group>& into,
                                              double alpha) {
        auto img = sheetPicture(*this, name);
        if (!img) return nullptr;
        img->x = 0;
        img->y = 0;
        img->alpha = alpha;
        img->name = name;
        into->insert(img);
        return img;
    }

    // ---- the heart and the potion -------------------------------------------------------

    void inserisciCuore() {
        if (heart || !imageSheet) return;
        heart = engine::Sprite::create(imageSheet, heartSequences());
        if (!heart) return;
        heart->name = "cuore";
        heart->x = 0;
        heart->y = 0;
        frontGroup->insert(heart);
        heart->setSequence("batteVeloce");
        heart->play();
        heartbeat = gameUI().loopAudio("trg_cuore_veloce", 1);
        if (heartbeat) engine::audio().resume(heartbeat->channel);
    }

    void inserisciPozione() {
        if (engine::particles().hasEmitter("fumo")) return;
        for (auto& p : {pozione1, pozione2})
            if (p) p->alpha = 1;
        potionLoop = gameUI().loopAudio("trg_pozione_braciere_loop", 0.5);
        if (potionLoop) engine::audio().resume(potionLoop->channel);
        auto& p = engine::particles();
        p.createEmitter("fumo", 630, 480, 0, true);
        defineRitualType("Clouds", "Clouds");
        p.attach("fumo", "Clouds", 5, 999999, 0);
        p.start("fumo");
        if (auto g = p.emitterGroup("fumo")) layer3->insert(g);
    }

    void stopHeartbeat() {
        if (heartbeat && SoundDirector::carries(heartbeat->channel, heartbeat->sound))
            engine::audio().stop(heartbeat->channel);
    }

    // ---- the lights ---------------------------------------------------------------------

    void animaLuci() {
        for (int i = 1; i <= 6; ++i) {
            auto img = sheetImage("luce" + std::to_string(i), frontGroup, 1);
            if (!img) continue;
            img->blendMode = engine::BlendMode::Add;
            lights.push_back(img);
            nextLight(img);
        }
    }

    void nextLight(const std::shared_ptr<engine::Image>& light) {
        const double to = light->alpha == 0.8 ? 0.3 : 0.8;
        const engine::Ms time = engine::loop().random().range(1800, 3000);
        std::weak_ptr<engine::Image> w = light;
        engine::tweens().to(light, {{"alpha", to}}, {.time = time, .tag = kLightsTag, .onComplete = [this, w] {
                                                         if (auto l = w.lock()) nextLight(l);
                                                     }});
    }

    // ---- the final sequence -------------------------------------------------------------

    // A tween of the sequence, tagged with it unless `tagged` is false.
    engine::TweenId tween(const engine::ObjectPtr& target, std::vector<engine::TweenProp> props, engine::Ms time,
                          engine::Ms delay = 0, engine::Easing easing = {}, bool tagged = true,
                          std::function<void()> onComplete = {}) {
        return tweenTo(target, std::move(props), time, delay, easing, tagged ? kSequenceTag : "", std::move(onComplete));
    }

    void finalSequence() {
        if (sequenceRunning) return;
        sequenceRunning = true;
        fireCounter = smokeCounter = 100;
        coverAgainstTouches();
        finale = gameUI().playAudio("cinematica_finale", 1);
        gameUI().closeInventory(100);
        gameUI().hide();
        tween(pozione1, {{"alpha", 0}}, 3000, 0, {}, false);
        tween(pozione2, {{"alpha", 0}}, 3000, 0, {}, false);

        auto& p = engine::particles();
        defineRitualType("Fire", "Fire");
        defineRitualType("Smoke", "Smoke");
        defineRitualType("Sparks", "Sparks");
        const std::pair<const char*, const char*> fires[] = {
            {"fuocoFinale", "Fire"}, {"fumoFinale", "Smoke"}, {"sparksFinale", "Sparks"}};
        const double rates[] = {10, 5, 3};
        for (int i = 0; i < 3; ++i) {
            p.createEmitter(fires[i].first, 630, 480, 0, true);
            p.attach(fires[i].first, fires[i].second, rates[i], 99999, 0);
            if (auto g = p.emitterGroup(fires[i].first)) layer3->insert(g);
            p.start(fires[i].first);
        }
        p.createEmitter("fuocoFinaleOrso", 630, 400, 0, false);
        p.createEmitter("fumoFinaleOrso", 630, 380, 0, false);
        defineRitualType("Smoke2", "Smoke2");
        defineRitualType("Sparks", "Sparks2");
        for (const char* n : {"fuocoFinaleOrso", "fumoFinaleOrso"})
            if (auto g = p.emitterGroup(n)) layer3->insert(g);
        p.attach("fumoFinaleOrso", "Smoke2", 5, 25000, 0);
        p.attach("fuocoFinaleOrso", "Sparks2", 2, 20000, 0);
        p.setEmitterScale("fuocoFinaleOrso", 0.05);
        p.start("fuocoFinaleOrso");
        p.start("fumoFinaleOrso");
        engine::timers().performWithDelay(kSmokeTick, [this] { cambiaScalaFumo(); }, kSmokeTicks);

        stanzaSpenta = sheetImage("stanza_spenta", darkGroup, 0);
        for (const char* n : {"orso_bruciato", "orso_fiamme", "orso_occhi", "orso_occhi_bagliore", "orso_faccia"})
            finals[n] = sheetImage(n, frontGroup, 0);
        blackScreen = blackRect(frontGroup);
        tween(finals["orso_bruciato"], {{"alpha", 1}}, 500);
        tween(finals["orso_fiamme"], {{"alpha", 1}}, 2000, 0, inOutBounce, true, [this] { flicker(); });
        tween(darkRoom, {{"alpha", 1}}, 5000);
        if (auto f = finals["orso_faccia"]) {
            f->xScale = f->yScale = 0.01;
            f->alpha = 0;
        }
        engine::timers().performWithDelay(kFireTick, [this] { cambiaScalaFuoco(); }, kFireTicks);

        engine::timers().performWithDelay(3000, [this] {
            if (heart) {
                heart->setSequence("batteLento");
                heart->play();
            }
            tween(finals["orso_occhi"], {{"alpha", 1}}, 500, 0, {}, true,
                  [this] { tween(finals["orso_occhi"], {{"alpha", 0}}, 1000, 1500); });
            tween(finals["orso_occhi_bagliore"], {{"alpha", 1}}, 1000, 0, {}, true,
                  [this] { tween(finals["orso_occhi_bagliore"], {{"alpha", 0}}, 1000, 1500); });
        });
        engine::timers().performWithDelay(19500, [this] { tween(stanzaSpenta, {{"alpha", 1}}, 3500); });
        engine::timers().performWithDelay(23000, [this] { apriOcchi(); });
        engine::timers().performWithDelay(31000, [this] {
            tween(finals["orso_faccia"], {{"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, 100);
        });
        engine::timers().performWithDelay(31100, [this] {
            tween(blackScreen, {{"alpha", 1}}, 20, 0, {}, true, [this] {
                if (blackScreen) blackScreen->toFront();
            });
            redScreen->alpha = 0.8;
            tween(redScreen, {{"alpha", 0}}, 300, 0, {}, true, [] { gotoScene(kNextFrame); });
        });
    }

    // For the whole sequence an invisible cover over the frame takes every
    // touch, so no hotspot of the room answers a stray tap; the back key
    // (to the menu) is the one way out.
    void coverAgainstTouches() {
        if (touchCover) return;
        // Wider than the canvas, for screens that show more than it.
        touchCover = engine::Rect::create(640, 400, 2560, 1600);
        touchCover->name = "ritualTouchCover";
        touchCover->alpha = 0;
        touchCover->isHitTestable = true;
        touchCover->addTouchListener([](const engine::TouchEvent&) { return true; });
        layer3->insert(touchCover);
    }

    // The burning bear flickers until the fire dies down.
    void flicker() {
        auto f = finals["orso_fiamme"];
        if (!f) return;
        auto& rnd = engine::loop().random();
        const double to = rnd.range(5, 10) / 10.0;
        const engine::Ms time = rnd.range(100, 300);
        flickerTween_ = tween(f, {{"alpha", to}}, time, 0, inOutBounce, false, [this] { flicker(); });
    }

    void apriOcchi() {
        tween(finals["orso_occhi"], {{"alpha", 1}}, 500);
        auto glow = finals["orso_occhi_bagliore"];
        tween(glow, {{"alpha", 0.8}}, 700, 1250, inOutBounce);
        tween(glow, {{"alpha", 0.5}}, 700, 2950, inQuad);
        tween(glow, {{"alpha", 1}}, 3000, 4200, inQuad);
    }

    // Every 200 ms the fire shrinks by a hundredth; from the 81st tick the
    // heart is burnt and still; at the 95th the fire goes out.
    void cambiaScalaFuoco() {
        auto& p = engine::particles();
        for (const char* n : {"fuocoFinale", "fumoFinale", "sparksFinale", "fumo"})
            if (p.hasEmitter(n)) p.setEmitterScale(n, fireCounter / 100.0);
        --fireCounter;
        if (fireCounter < 20) {
            if (heart) heart->setSequence("fermo");
            stopHeartbeat();
        }
        if (fireCounter == 5) {
            if (flickerTween_) engine::tweens().cancel(flickerTween_);
            flickerTween_ = 0;
            tween(finals["orso_fiamme"], {{"alpha", 0}}, 1500);
            for (const char* n : {"fuocoFinale", "fumoFinale", "sparksFinale", "fumo"})
                if (p.hasEmitter(n)) p.stop(n);
        }
    }

    // Every 300 ms the bear's smoke grows thinner and shorter-lived.
    void cambiaScalaFumo() {
        if (auto* t = engine::particles().type("Smoke2")) {
            t->width = 256.0 * smokeCounter / 100.0;
            t->fadeOutDelay = 2000.0 * smokeCounter / 100.0;
        }
        --smokeCounter;
        if (smokeCounter < 6) {
            engine::particles().stop("fuocoFinaleOrso");
            engine::particles().stop("fumoFinaleOrso");
        }
    }

    engine::TweenId flickerTween_ = 0;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_280000() { return std::make_unique<Ritual280000>(); }

}  // namespace vh::rooms
