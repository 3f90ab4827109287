#include "runtime/effects/GestioneCaminetto.h"

#include "engine/tween/Tween.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Globals.h"
#include "runtime/core/VHDB.h"
#include "runtime/effects/ParticleTypes.h"
#include "runtime/hud/GameUI.h"
#include "runtime/scene/VHScene.h"
#include "runtime/sound/SoundDirector.h"

namespace vh {

namespace {

using engine::ParticleType;

struct ViewRow {
    int64_t view;
    double emiX, emiY;
    bool ownGroup;      // particles, mantel and embers in a group of its own in layer3
    bool corniceLayer3; // the mantel in layer3
    bool tizzoni, mostraFuoco;
    double volumeFuoco, emitterScale;
};

const ViewRow kViews[] = {
    {180000, -65, 25, false, false, false, true, 0.06, 0.1},
    {180100, 0, 200, true, false, true, true, 0.5, 0.6},
    {180200, 130, -300, false, true, false, true, 0.2, 0.5},
    {180300, -65, 25, false, false, false, false, 0.07, 0.1},
    {180400, -65, 25, false, false, false, false, 0.05, 0.1},
    {180500, 0, 400, false, true, false, true, 0.2, 0.5},
};

}  // namespace

CaminettoOptions CaminettoOptions::forView(RoomScene& scene) {
    CaminettoOptions o;
    o.scena = scene.id;
    o.mainGrp = scene.backGroup;
    o.sheetInfo = &scene.sheetInfo;
    o.imageSheet = scene.imageSheet;
    auto id = toInteger(scene.id);
    for (const auto& v : kViews) {
        if (!id || v.view != *id) continue;
        o.emiX = v.emiX;
        o.emiY = v.emiY;
        o.tizzoni = v.tizzoni;
        o.mostraFuoco = v.mostraFuoco;
        o.volumeFuoco = v.volumeFuoco;
        o.emitterScale = v.emitterScale;
        if (v.ownGroup && scene.layer3) {
            auto g = engine::Group::create();
            scene.layer3->insert(g);
            o.particleGrp = g;
            o.corniceGrp = g;
        }
        if (v.corniceLayer3) o.corniceGrp = scene.layer3;
    }
    return o;
}

namespace {

// A view's own record of one of the fireplace's types
// ("fireplace/<view>/<type>"). Only the views that show the fire have them;
// for those a missing record is said on the console.
std::optional<ParticleType> fireplaceType(int64_t view, const char* type) {
    const ViewRow* row = nullptr;
    for (const auto& v : kViews)
        if (v.view == view) row = &v;
    if (!row || !row->mostraFuoco) return std::nullopt;
    const ParticleType* t = requireParticleType("fireplace/" + std::to_string(view) + "/" + type);
    if (!t) return std::nullopt;
    return *t;
}

}  // namespace

std::optional<ParticleType> GestioneCaminetto::fireType(int64_t view) { return fireplaceType(view, "Fire"); }

std::optional<ParticleType> GestioneCaminetto::smokeType(int64_t view) { return fireplaceType(view, "Smoke"); }

std::optional<ParticleType> GestioneCaminetto::sparksType(int64_t view) { return fireplaceType(view, "Sparks"); }

GestioneCaminetto::GestioneCaminetto(engine::Loop&) {}

GestioneCaminetto::~GestioneCaminetto() = default;

std::optional<int64_t> GestioneCaminetto::view() const { return toInteger(options.scena); }

GestioneCaminetto::Flicker* GestioneCaminetto::flickerOf(const engine::DisplayObject* picture) {
    if (!picture) return nullptr;
    const engine::DisplayObject* owners[3] = {effettoLuciFuoco.get(), tizzoni1.get(), tizzoni2.get()};
    for (int i = 0; i < 3; ++i)
        if (owners[i] == picture) return &flickers_[i];
    return nullptr;
}

engine::TimerId GestioneCaminetto::flickerTimer(const engine::DisplayObject* picture) const {
    if (!picture) return 0;
    const engine::DisplayObject* owners[3] = {effettoLuciFuoco.get(), tizzoni1.get(), tizzoni2.get()};
    for (int i = 0; i < 3; ++i)
        if (owners[i] == picture) return engine::timers().exists(flickers_[i].timer) ? flickers_[i].timer : 0;
    return 0;
}

void GestioneCaminetto::init(CaminettoOptions opts) {
    // The frame that lights the fire clears it at its exit.
    cleanOnExit_.tie([ref = token_.ref()] {
        if (GestioneCaminetto* g = ref.get()) {
            g->clearScene();
            g->releaseFrame();
        }
    });
    statoCamino = vhdb().getOggettoStato(kFireObject);
    spento = false;
    // A whole new set of options: what a view leaves out, it has not.
    options = std::move(opts);
    internoSpento.reset();
    effettoLuciFuoco.reset();
    cornice.reset();
    tizzoni1.reset();
    tizzoni2.reset();
    useParticles = false;
    for (auto& f : flickers_) f = Flicker{};
    // The fire's group at the centre of the canvas, in the frame's layer.
    effettiCamino = engine::Group::create();
    if (options.mainGrp) options.mainGrp->insert(effettiCamino);
    effettiCamino->x = 640;
    effettiCamino->y = 400;
    effettiParticelle = engine::Group::create();
    if (auto into = options.particleGrp ? options.particleGrp : options.mainGrp) into->insert(effettiParticelle);
    effettiParticelle->x = 640;
    effettiParticelle->y = 400;
    // The fire loop, paused.
    audioChan.reset();
    audioHand.reset();
    if (auto played = gameUI().loopAudio("amb_fire", options.volumeFuoco)) {
        audioChan = played->channel;
        audioHand = played->sound;
    }
}

void GestioneCaminetto::drawInit() {
    if (!options.mostraFuoco) return;
    const int64_t v = view().value_or(0);
    // Only the views with a fire of their own show its particles.
    useParticles = v == 180000 || v == 180100 || v == 180200 || v == 180500;
    // The hearth, from the frame's own sheet. A descriptor reached after
    // its release raises the released-descriptor error.
    const SheetDescriptor* d = nullptr;
    if (options.sheetInfo && (options.sheetInfo->released() || *options.sheetInfo)) d = &options.sheetInfo->get();
    auto sheetImage = [&](const char* name, const std::shared_ptr<engine::Group>& into, bool centred) {
        std::shared_ptr<engine::Image> img;
        if (d && options.imageSheet && d->getFrameIndex(name)) img = newImageFromSheet(*d, options.imageSheet, name);
        if (!img || !into) return img;
        into->insert(img);
        if (centred) img->x = img->y = 0;
        return img;
    };
    internoSpento = sheetImage("interno_camino_spento", effettiCamino, true);
    effettoLuciFuoco = sheetImage("interno_camino_acceso", effettiCamino, true);
    if (effettoLuciFuoco) effettoLuciFuoco->blendMode = engine::BlendMode::Screen;
    // The particles.
    if (useParticles) {
        auto& p = engine::particles();
        p.createEmitter(kEmitter, options.emiX, options.emiY, 0, true);
        if (auto g = p.emitterGroup(kEmitter)) effettiParticelle->insert(g);
        if (auto t = smokeType(v)) p.defineType("Smoke", *t);
        if (auto t = fireType(v)) p.defineType("Fire", *t);
        if (auto t = sparksType(v)) p.defineType("Sparks", *t);
        p.attach(kEmitter, "Smoke", 5, 99999);
        p.attach(kEmitter, "Fire", 16, 99999);
        p.attach(kEmitter, "Sparks", 8, 99999);
    }
    // Mantel and embers, while the fire burns.
    if (burning()) {
        if (options.corniceGrp) cornice = sheetImage("cornice_fuoco", options.corniceGrp, false);
        if (options.tizzoni && options.corniceGrp) {
            tizzoni1 = sheetImage("tizzoni1", options.corniceGrp, false);
            tizzoni2 = sheetImage("tizzoni2", options.corniceGrp, false);
            for (auto* t : {&tizzoni1, &tizzoni2})
                if (*t) (*t)->blendMode = engine::BlendMode::Add;
        }
    }
}

void GestioneCaminetto::start() {
    drawInit();
    if (burning()) {
        if (useParticles) {
            auto& p = engine::particles();
            p.start(kEmitter);
            p.setEmitterScale(kEmitter, options.emitterScale);
            p.startUpdates();
        }
        if (options.mostraFuoco) {
            engine::print("GESTIONE CAMINETTO start c.mostrafuoco");
            if (effettoLuciFuoco) blink(effettoLuciFuoco);
            if (options.tizzoni) {
                engine::print("MOSTRO FUOCO BLINK");
                if (tizzoni1) blink(tizzoni1);
                if (tizzoni2) blink(tizzoni2);
            }
        }
        if (audioChan && SoundDirector::carries(audioChan, audioHand)) engine::audio().resume(*audioChan);
    } else if (effettoLuciFuoco) {
        effettoLuciFuoco->alpha = 0;
    }
}

void GestioneCaminetto::blink(const std::shared_ptr<engine::Image>& picture) {
    Flicker* f = flickerOf(picture.get());
    if (!f) return;
    // One flicker at a time on a picture.
    clearTimer(picture);
    // A random brightness for a random few milliseconds.
    auto& rnd = engine::loop().random();
    const double alpha = rnd.range(6, 8) * 0.1;
    const int delay = rnd.range(16, 60);
    // The light, the mantel and the embers take it together.
    picture->alpha = alpha;
    if (cornice && !spento) cornice->alpha = alpha;
    if (tizzoni1) tizzoni1->alpha = alpha;
    if (tizzoni2) tizzoni2->alpha = alpha;
    // And again, while the picture lasts.
    f->picture = picture;
    std::weak_ptr<GestioneCaminetto*> w = token_;
    std::weak_ptr<engine::Image> wp = picture;
    f->timer = engine::timers().performWithDelay(delay, [w, wp] {
        auto t = w.lock();
        auto p = wp.lock();
        if (t && p && !p->removed()) (*t)->blink(p);
    });
}

void GestioneCaminetto::clearTimer(const std::shared_ptr<engine::Image>& picture) {
    Flicker* f = flickerOf(picture.get());
    if (!f || !f->timer) return;
    engine::timers().cancel(f->timer);
    f->timer = 0;
}

void GestioneCaminetto::spegni() {
    // The fire is out: no more flames.
    spento = true;
    engine::particles().stop(kEmitter);
    // The flicker stops.
    for (auto* p : {&effettoLuciFuoco, &tizzoni1, &tizzoni2})
        if (*p) clearTimer(*p);
    // The light and the mantel go dark at once.
    if (effettoLuciFuoco) effettoLuciFuoco->alpha = 0;
    if (cornice) cornice->alpha = 0;
    // The embers glow on and fade slowly.
    auto fade = [](const std::shared_ptr<engine::Image>& ember, engine::Ms time) {
        if (!ember) return;
        ember->alpha = 1;
        engine::TweenOptions o;
        o.time = time;
        o.tag = kEmberTag;
        engine::tweens().to(ember, {{"alpha", 0.1}}, o);
    };
    fade(tizzoni1, 7000);
    fade(tizzoni2, 5500);
    // The fire's loop stops, if its channel still carries it.
    if (audioChan && SoundDirector::carries(audioChan, audioHand)) engine::audio().stop(*audioChan);
}

void GestioneCaminetto::clearScene() {
    auto& p = engine::particles();
    p.stopUpdates();
    p.clear();
    engine::tweens().cancelTag(kEmberTag);
    for (auto& f : flickers_) {
        if (f.timer) engine::timers().cancel(f.timer);
        f = Flicker{};
    }
    if (audioChan && SoundDirector::carries(audioChan, audioHand)) engine::audio().stop(*audioChan);
    if (audioHand) engine::audio().dispose(audioHand);
    audioChan.reset();
    audioHand.reset();
}

void GestioneCaminetto::releaseFrame() {
    // What belongs to the frame is let go with it: its layers, its pictures
    // and its sheet (the atlas and the descriptor, which lives in the scene).
    options.mainGrp.reset();
    options.particleGrp.reset();
    options.corniceGrp.reset();
    options.sheetInfo = nullptr;
    options.imageSheet.reset();
    effettiCamino.reset();
    effettiParticelle.reset();
    internoSpento.reset();
    effettoLuciFuoco.reset();
    cornice.reset();
    tizzoni1.reset();
    tizzoni2.reset();
}

GestioneCaminetto& gestioneCaminetto() { return engine::loop().service<GestioneCaminetto>(); }

}  // namespace vh
