#include "frontend/Intro.h"

#include <cmath>
#include <functional>

#include "devtools/FrameRateMeter.h"
#include "engine/audio/Audio.h"
#include "engine/files/Files.h"
#include "engine/particles/Particles.h"
#include "engine/scene/Scene.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Globals.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/Settings.h"
#include "runtime/effects/ParticleTypes.h"
#include "runtime/hud/GameUI.h"
#include "runtime/online/CrashReport.h"
#include "runtime/online/ServiceAddress.h"
#include "runtime/online/VersionNotice.h"

namespace vh {

namespace {

// A base time of the cinematic on its time scale, in whole ms.
engine::Ms sc(double base) { return std::round(base * IntroScene::kTimeScale); }

using engine::easing::inOutQuad;
using engine::easing::inQuad;
using engine::easing::outQuad;

std::string resourcePath(const std::string& name) {
    return engine::files().path(engine::Folder::Resource, name).value_or(std::string());
}

// Pictures that come in several copies share one texture.
class PictureFiles {
public:
    std::shared_ptr<engine::Image> make(const std::string& name, double w, double h) {
        auto it = textures_.find(name);
        if (it == textures_.end()) it = textures_.emplace(name, engine::Texture::load(resourcePath(name))).first;
        if (!it->second) return nullptr;
        return engine::Image::create(it->second, w, h);
    }

private:
    std::map<std::string, std::shared_ptr<engine::Texture>> textures_;
};

// Anchored at its top-left corner at (x, y) of the group.
std::shared_ptr<engine::Image> topLeft(engine::Group& g, const std::shared_ptr<engine::Image>& img, double x,
                                       double y) {
    if (!img) return nullptr;
    img->anchorX = 0;
    img->anchorY = 0;
    img->x = x;
    img->y = y;
    g.insert(img);
    return img;
}

std::shared_ptr<engine::Image> centred(engine::Group& g, const std::shared_ptr<engine::Image>& img, double x,
                                       double y) {
    if (!img) return nullptr;
    img->x = x;
    img->y = y;
    g.insert(img);
    return img;
}

std::shared_ptr<engine::Group> layer(engine::Group& view, double x, double y, double alpha = 1) {
    auto g = engine::Group::create();
    g->x = x;
    g->y = y;
    g->alpha = alpha;
    view.insert(g);
    return g;
}

void removePicture(const std::shared_ptr<engine::DisplayObject>& o) {
    if (o) o->removeSelf();
}

// The band behind the credit lines (their lettering lies between y 300 and
// 500: each text's box is 400 high, its lines at its top).
constexpr double kShadeY = 400, kShadeHeight = 320;

// The credit lines: a heading, then half a second later the names.
struct Credit {
    engine::Ms start;
    const char* heading;
    const char* names;
    double nameSize;
};
const Credit kCredits[] = {
    {4000, "a game concept by", "Quillane games", 80},
    {16500, "directed by", "Iris Valdane", 80},
    {20000, "graphic design by", "Teo Marchetti & Lena Osk & Bruno Feld", 60},
    {23500, "programming by", "Marta Quell & Oren Lisk & Sara Doyle", 60},
    {30500, "game architecture by", "Nico Arden & Pia Morell", 80},
    {34000, "cinematography by", "Ugo Sarne", 80},
    {37500, "sound design by", "Elia Brandt", 80},
    {41000, "original music by", "Dario Venn", 80},
};

// The car's six bumps on the road: after (base ms, from the bumps' start),
// y, over (base ms).
struct Bump {
    double after, y, over;
};
const Bump kBumps[] = {{1000, 420, 1000}, {2000, 412, 600}, {2300, 400, 600},
                       {3500, 412, 1200}, {4700, 396, 1500}, {5200, 400, 300}};

const char* const kSoundNames[] = {"trg_00_macchina_costante", "rnd_00_ululato1", "trg_00_horn",
                                   "amb_01_pioggia",           "trg_00_impatto",  "trg_00_frecce_on",
                                   "trg_00_frecce_off",        "trg_00_sgommata"};

}  // namespace

// ---- module ---------------------------------------------------------------------

IntroModule& introModule() { return engine::loop().service<IntroModule>(); }

void IntroModule::probeConnection(engine::ProbeAnswer answer) {
    auto& probe = popup().probe;
    if (probe) probe(std::move(answer));
    else checkInternetConnection(std::move(answer));
}

// ---- scene ------------------------------------------------------------------------

IntroScene::IntroScene() {
    auto& m = introModule();
    // Developer builds: the frame-rate meter, over every screen from the
    // cinematic's first load on (a later visit finds it running).
    if (devMode) FPS().start();
    if (m.creditFont.empty()) m.creditFont = isAndroid ? "TriniganFG" : "Trinigan FG";
    if (!m.fontRegistered && engine::files().exists(engine::Folder::Resource, "fonts/TriniganFG.ttf")) {
        const std::string path = resourcePath("fonts/TriniganFG.ttf");
        engine::Text::registerFont("Trinigan FG", path);
        engine::Text::registerFont("TriniganFG", path);
        m.fontRegistered = true;
    }
}

IntroScene::~IntroScene() = default;

bool IntroScene::offersSkip() { return !firstRun || devMode || isAndroid; }

// The timeline's timers and tweens are made with its lifetime current: they
// and what their callbacks start end with it, so a callback never finds the
// scene gone or the end step run.
engine::TimerId IntroScene::after(engine::Ms ms, std::function<void()> fn, int iterations) {
    engine::Lifetime::Scope s(timeline);
    return engine::timers().performWithDelay(ms, std::move(fn), iterations);
}

engine::TweenId IntroScene::tween(const engine::ObjectPtr& target, std::vector<engine::TweenProp> props,
                                  engine::Ms time, engine::Easing easing, std::function<void()> onComplete,
                                  engine::Ms delay) {
    engine::Lifetime::Scope s(timeline);
    return tweenTo(target, std::move(props), time, delay, easing, {}, std::move(onComplete));
}

// ---- create -------------------------------------------------------------------------

void IntroScene::onCreate(const engine::SceneEvent&) {
    buildLayers();
    buildTrees();
    if (offersSkip()) {
        engine::ImageButtonOptions o;
        o.id = "introSkip";
        o.defaultFace = engine::ButtonFace::file(resourcePath("Grafica/1px.png"));
        o.width = 1280;
        o.height = 800;
        // The button's listener belongs to the visit: it never outlives the scene.
        o.onRelease = [this](engine::ImageButton&, const engine::TouchEvent&) {
            // While a change of scene runs (the cinematic's own curtain still
            // opening, or the menu already asked for) a skip would have its
            // change dropped after the end step had emptied the cinematic.
            if (isChangingScene()) return;
            endStep();
        };
        skipButton = engine::ImageButton::create(o);
        if (skipButton) {
            skipButton->name = "introSkip";
            skipButton->anchorX = 0;
            skipButton->anchorY = 0;
            view->insert(skipButton);
        }
    }
    loadSounds();
}

void IntroScene::buildLayers() {
    PictureFiles files;
    engine::Group& v = *view;

    logoLayer = layer(v, 0, 0);
    logo = topLeft(*logoLayer, files.make("Grafica/0_logo.png", 262, 267), 500, 250);

    roadLayer = layer(v, 0, 4000, 0);
    carLayer = layer(v, 2440, 400, 0);
    roadTreeLayer = layer(v, 0, 4000);
    litTreeLayer = layer(v, 0, 4000, 0);
    for (int i = 0; i <= 14; ++i) {
        const double x = -1568.0 * i;
        if (auto r = topLeft(*roadLayer, files.make("Grafica/1_strada.png", 1568, 800), x, 0)) road.push_back(r);
        if (auto t = topLeft(*roadTreeLayer, files.make("Grafica/1_alberi.png", 1568, 800), x, 0))
            roadTrees.push_back(t);
        if (auto l = topLeft(*litTreeLayer, files.make("Grafica/1_alberi_illu.png", 1568, 800), x, 0))
            litTrees.push_back(l);
    }
    car = centred(*carLayer, files.make("Grafica/1_macchina.png", 5000, 1700), 0, 0);
    hazard = centred(*carLayer, files.make("Grafica/1_4_frecce.png", 1100, 700), -250, 190);
    if (hazard) hazard->alpha = 0;
    brake = centred(*carLayer, files.make("Grafica/1_stop.png", 300, 500), 293, -7);
    if (brake) brake->alpha = 0;

    // The figure on the road, anchored at the middle of its right edge.
    figureGroup = engine::Group::create();
    roadTreeLayer->insert(figureGroup);
    shadow = files.make("Grafica/1_signorina_ombra.png", 211, 43);
    figure = files.make("Grafica/1_signorina.png", 211, 43);
    for (auto& p : {shadow, figure}) {
        if (!p) continue;
        p->anchorX = 1;
        p->anchorY = 0.5;
        p->x = -13679;
        p->y = 321;
        figureGroup->insert(p);
    }

    skyLayer = layer(v, 0, 0);
    moon = topLeft(*skyLayer, files.make("Grafica/0_luna.png", 262, 267), 500, 250);
    if (moon) moon->alpha = 0;
    clouds = topLeft(*skyLayer, files.make("Grafica/0_nuvole.png", 1752, 800), 0, 0);
    if (clouds) clouds->alpha = 0;

    mountainLayer = layer(v, 0, 0);
    mountains = topLeft(*mountainLayer, files.make("Grafica/0_montagne.png", 1280, 593), 0, 800);

    forestLayer = layer(v, 0, 4000);
    for (auto [name, y] : {std::pair{"Grafica/0_alberi.png", -1000.0}, std::pair{"Grafica/0_canyon.png", -1950.0},
                           std::pair{"Grafica/0_alberi.png", -2900.0}})
        if (auto f = topLeft(*forestLayer, files.make(name, 1280, 1228), 0, y)) forest.push_back(f);

    smallTreeLayer = layer(v, 0, 0);
    largeTreeLayer = layer(v, 0, 0);
}

void IntroScene::buildTrees() {
    struct TreePicture {
        const char* name;
        double w, h;   // the large size; the small trees are 0.6 of it
    };
    static const TreePicture kTrees[] = {
        {"Grafica/0_albero_1.png", 378, 372}, {"Grafica/0_albero_2.png", 381, 513}, {"Grafica/0_albero_3.png", 414, 266}};
    PictureFiles files;
    auto& rnd = engine::loop().random();
    auto plant = [&](engine::Group& g, double sizeFactor, double yBase, double ySpread) {
        const TreePicture& p = kTrees[rnd.range(1, 3) - 1];
        const double x = rnd.uniform() * 930;
        const double y = yBase + rnd.uniform() * ySpread;
        if (auto t = topLeft(g, files.make(p.name, p.w * sizeFactor, p.h * sizeFactor), x, y)) trees.push_back(t);
    };
    for (int i = 0; i < 10; ++i) plant(*smallTreeLayer, 0.6, 1500, 1100);
    for (int i = 0; i < 10; ++i) plant(*smallTreeLayer, 0.6, 3500, 1000);
    for (int i = 0; i < 5; ++i) plant(*largeTreeLayer, 1, 3500, 1100);
    for (int i = 0; i < 5; ++i) plant(*largeTreeLayer, 1, 1500, 1000);
}

void IntroScene::loadSounds() {
    auto& m = introModule();
    for (const char* name : kSoundNames) {
        auto it = m.sounds.find(name);
        if (it != m.sounds.end() && it->second && !it->second->disposed()) continue;
        if (auto s = gameUI().preloadAudio("Audio", name)) m.sounds[name] = s;
    }
}

std::optional<int> IntroScene::playSound(const std::string& name, int loops, engine::Ms fadeIn) {
    auto& m = introModule();
    auto it = m.sounds.find(name);
    if (it == m.sounds.end() || !it->second) return std::nullopt;
    auto& audio = engine::audio();
    auto channel = audio.findFreeChannel();
    if (!channel) {
        engine::print("ERROR NO FREE CHANNELS");
        return std::nullopt;
    }
    audio.setVolume(*channel, settings.volumeMusic);
    engine::PlayOptions o;
    o.channel = *channel;
    o.loops = loops;
    o.fadeInMs = fadeIn;
    return audio.play(it->second, std::move(o));
}

// ---- enter ------------------------------------------------------------------------------

void IntroScene::onEnter(const engine::SceneEvent&) {
    memoryDump();
    // Only on the run's first scene.
    if (engine::scenes().previousName().empty()) {
        // An answer after the visit has ended is not heard.
        IntroModule::probeConnection(engine::bindToCurrent(std::function<void(bool)>([this](bool online) {
            if (online && engine::files().exists(engine::Folder::Documents, kCrashLog)) uploadCrashLog();
        })));
    }
    gameUI().soundtrackTable = {"stk_intro"};
    gameUI().playSoundtrack();
    // The timeline's own owner, ended by the end step, and with the visit.
    timeline = engine::Lifetime::make("intro timeline");
    if (lifetime) lifetime->adopt("timeline", [t = timeline] { t->end(); });
    startTime = engine::now();
    logoGivesWayToTheSky();
    scheduleCredits();
}

void IntroScene::uploadCrashLog() {
    auto base = serviceBase("productServer", Transport::Secure);
    if (!base) {
        engine::print("Network error!");
        return;
    }
    // The crash reporter's upload: the log whole, and only what this upload
    // carried leaves it, and only on an answer with status 200.
    crashReporter().uploadTo(*base + kCrashPath, nullptr, 200);
}

void IntroScene::scheduleCredits() {
    // Shown for `life` ms: faded in, faded out over its last 300 ms, then gone.
    auto showFor = [this](const std::shared_ptr<engine::DisplayObject>& o, engine::Ms fadeIn, engine::Ms life) {
        o->alpha = 0;
        view->insert(o);
        tween(o, {{"alpha", 1}}, fadeIn);
        tween(o, {{"alpha", 0}}, 300, {}, {}, life - 300);
        std::weak_ptr<engine::DisplayObject> wo = o;
        after(life, [this, wo] {
            auto gone = wo.lock();
            if (!gone) return;
            gone->removeSelf();
            std::erase_if(creditLines, [&](const auto& t) { return t == gone; });
        });
    };
    auto line = [this, showFor](const std::string& text, double size, double centreY, engine::Ms fadeIn,
                                engine::Ms life) {
        return [this, showFor, text, size, centreY, fadeIn, life] {
            if (!view || view->removed()) return;
            engine::TextOptions o;
            o.text = text;
            o.font = introModule().creditFont;
            o.size = size;
            o.width = 1280;
            o.height = 400;
            o.align = engine::TextAlign::Center;
            auto txt = engine::Text::create(o);
            txt->name = "introCredit";
            txt->fill = engine::Color{1, 1, 1, 1};
            txt->x = 640;
            txt->y = centreY;
            creditLines.push_back(txt);
            showFor(txt, fadeIn, life);
        };
    };
    // The white lines pass over the moon and the lit trees: a soft dark
    // band lies behind each credit for as long as its lines show, so that
    // they read over whatever the descent shows.
    auto shade = [this, showFor](engine::Ms life) {
        return [this, showFor, life] {
            if (!view || view->removed()) return;
            auto band = engine::Image::create(resourcePath("Grafica/0_crediti_ombra.png"), 1280, kShadeHeight);
            if (!band) return;
            band->name = "introCreditShade";
            band->x = 640;
            band->y = kShadeY;
            showFor(band, 100, life);
        };
    };
    for (const Credit& c : kCredits) {
        after(c.start, shade(2500));
        after(c.start, line(c.heading, 64, 500, 100, 2500));
        after(c.start + 500, line(c.names, c.nameSize, 600, 1200, 2000));
    }
}

// ---- timeline ---------------------------------------------------------------------------

// 0: the logo gives way to the moon and the clouds.
void IntroScene::logoGivesWayToTheSky() {
    std::weak_ptr<engine::Image> wl = logo;
    tween(logo, {{"alpha", 0}}, sc(2000), inOutQuad, [wl] {
        if (auto l = wl.lock()) l->removeSelf();
    });
    tween(clouds, {{"alpha", 1}}, sc(2000), inOutQuad);
    tween(clouds, {{"x", 1280 - 1752}}, sc(30000));
    tween(moon, {{"alpha", 1}}, sc(2000), inOutQuad, [this] { moonAndMountainsRise(); });
}

// 2400: the moon goes up, the mountains rise.
void IntroScene::moonAndMountainsRise() {
    tween(moon, {{"y", 0}}, sc(15000), inQuad);
    tween(mountains, {{"y", -120}}, sc(16000), inQuad);
    after(sc(10), [this] { descendThroughTheForest(); });
    after(sc(14000), [this] { skyFades(); });
}

// 2412: the descent through the forest.
void IntroScene::descendThroughTheForest() {
    after(sc(36000), [this] { playSound("rnd_00_ululato1"); });
    tween(carLayer, {{"alpha", 1}}, sc(40000 * 0.5), inOutQuad);
    const engine::Ms descent = sc(40000);
    for (auto& l : {roadLayer, roadTreeLayer, litTreeLayer}) tween(l, {{"y", 0}}, descent, inOutQuad);
    tween(forestLayer, {{"y", 0}}, descent, inOutQuad, [this] { downOnTheRoad(); });
    tween(smallTreeLayer, {{"y", -4500}}, descent, inOutQuad);
    tween(largeTreeLayer, {{"y", -5000}}, descent, inOutQuad);
}

// 19200: the sky fades, then the mountains.
void IntroScene::skyFades() {
    for (auto& p : {moon, clouds}) {
        std::weak_ptr<engine::Image> wp = p;
        tween(p, {{"alpha", 0}}, sc(2000), {}, [wp] {
            if (auto q = wp.lock()) q->removeSelf();
        });
    }
    after(sc(5000), [this] {
        std::weak_ptr<engine::Image> wm = mountains;
        tween(mountains, {{"alpha", 0}}, 6000, {}, [wm] {
            if (auto m = wm.lock()) m->removeSelf();
        });
    });
}

// 50412: down on the road.
void IntroScene::downOnTheRoad() {
    tween(forestLayer, {{"alpha", 0}}, sc(1000), {}, [this] { carDrivesIn(); });
    tween(smallTreeLayer, {{"alpha", 0}}, sc(1000));
    tween(largeTreeLayer, {{"alpha", 0}}, sc(1000));
    tween(roadLayer, {{"alpha", 1}}, sc(1000));
    after(sc(100), [this] { startFlicker(); });
    after(sc(100), [this] { startRain(); });
}

void IntroScene::startFlicker() {
    auto p = std::make_shared<ThunderParams>();
    p->thunderChance = 0.15;
    p->thunderDurationMin = 0.5;
    p->thunderDurationMax = 1.5;
    p->thunderLoopDelay = 4;
    p->thunderInverted = false;
    p->audio = "trg_00_thunder";
    p->sceneName = "intro";
    start_thunder(litTreeLayer, p);
}

void IntroScene::startRain() {
    auto& ps = engine::particles();
    {
        // The rain belongs to the visit, not to the timeline: the drops
        // already falling when the cinematic is skipped live out.
        engine::Lifetime::Scope visit(lifetime);
        // The drops closing in on the emitter, as their record has them.
        if (const engine::ParticleType* g = requireParticleType("intro/gocce")) ps.defineType(kDropType, *g);
        ps.createEmitter(kRainEmitter, _viewW * 0.5, _viewH * 0.5, 90, true);
        ps.attach(kRainEmitter, kDropType, 200, 99999, 0);
        ps.start(kRainEmitter);
        if (auto em = ps.emitterGroup(kRainEmitter)) view->insert(em);
        ps.startUpdates();
    }
    if (auto em = ps.emitterGroup(kRainEmitter)) tween(em, {{"x", 1400}}, 2000, inQuad, {}, 800);
}

// 51612: the car drives in along the road.
void IntroScene::carDrivesIn() {
    for (auto& t : trees) t->removeSelf();
    trees.clear();
    for (auto& l : {forestLayer, smallTreeLayer, largeTreeLayer}) l->removeSelf();
    for (auto& f : forest) f->removeSelf();
    forest.clear();
    playSound("trg_00_macchina_costante", 2, 5000);

    // The road scroll: a start, then a steady run until the crash.
    std::shared_ptr<engine::Group> layers[3] = {roadLayer, roadTreeLayer, litTreeLayer};
    for (int i = 0; i < 3; ++i) {
        std::weak_ptr<engine::Group> wl = layers[i];
        scrollTweens[i] = tween(layers[i], {{"x", 2000}}, sc(3500), inQuad, [this, wl, i] {
            auto l = wl.lock();
            if (!l) return;
            engine::tweens().cancel(scrollTweens[i]);
            scrollTweens[i] = tween(l, {{"x", 26000}}, sc(24000 - 3500));
        });
    }

    tween(carLayer, {{"x", 840}}, sc(7000), inOutQuad);
    after(8400, [this] { tween(carLayer, {{"x", 640}}, sc(6500)); });
    after(sc(4500), [this] {
        for (const Bump& b : kBumps) {
            const double y = b.y;
            const engine::Ms over = sc(b.over);
            after(sc(b.after), [this, y, over] { tween(carLayer, {{"y", y}}, over, inOutQuad); });
        }
    });
    after(sc(8000), [this] { carCrashes(); });
}

// 61212: the crash.
void IntroScene::carCrashes() {
    auto at = [this](engine::Ms offset, void (*fn)(IntroScene*)) { after(offset, [this, fn] { fn(this); }); };
    at(2100, +[](IntroScene* s) { s->tween(s->brake, {{"alpha", 1}}, sc(10)); });
    at(2300, +[](IntroScene* s) { s->playSound("trg_00_sgommata"); });
    at(sc(2300), +[](IntroScene* s) {
        s->tween(s->carLayer, {{"rotation", -30}}, sc(800), outQuad);
        s->tween(s->carLayer, {{"y", 370}}, sc(800), inOutQuad);
    });
    at(sc(3500), +[](IntroScene* s) {
        s->tween(s->carLayer, {{"rotation", 45}}, sc(2000), outQuad);
        s->tween(s->carLayer, {{"y", 420}}, sc(800), inOutQuad);
        s->playSound("trg_00_horn");
        s->rainChannel = s->playSound("amb_01_pioggia", -1, 5000);
        if (s->rainChannel) s->rainSound = engine::audio().soundOn(*s->rainChannel);
    });
    at(sc(4300), +[](IntroScene* s) {
        s->tween(s->carLayer, {{"y", 120}}, sc(2000), inOutQuad);
        if (auto em = engine::particles().emitterGroup(kRainEmitter)) s->tween(em, {{"x", 640}}, 1000);
    });
    at(sc(5800), +[](IntroScene* s) {
        for (auto& id : s->scrollTweens) {
            engine::tweens().cancel(id);
            id = 0;
        }
    });
    at(sc(5850), +[](IntroScene* s) {
        s->tween(s->carLayer, {{"rotation", -20}}, sc(200), outQuad);
        s->playSound("trg_00_impatto");
        s->tween(s->shadow, {{"rotation", -30}}, sc(200), outQuad);
    });
    at(sc(6550), +[](IntroScene* s) {
        s->carLayer->rotation = -20;
        s->tween(s->figureGroup, {{"alpha", 0}}, sc(5000), inOutQuad);
        s->after(sc(550), [s] { s->hazardTick(); }, 10);
    });
    at(sc(12050), +[](IntroScene* s) { s->titleCard(); });
}

void IntroScene::hazardTick() {
    ++hazardTicks;
    if (!hazard) return;
    if (hazard->alpha == 0) {
        hazard->alpha = 1;
        if (shadow) shadow->alpha = 0.75;
        playSound("trg_00_frecce_on");
    } else {
        hazard->alpha = 0;
        if (shadow) shadow->alpha = 1;
        playSound("trg_00_frecce_off");
    }
}

// 75672: the title card, then the menu.
void IntroScene::titleCard() {
    title = engine::Image::create(resourcePath("Grafica/titolo.png"), 1280, 800);
    if (title) {
        title->name = "introTitle";
        title->x = 640;
        title->y = 400;
        title->xScale = title->yScale = 0.8;
        title->alpha = 0;
        view->insert(title);
        tween(title, {{"alpha", 1}}, 1000, inOutQuad);
    }
    after(5000, [this] { endStep(); });
}

// ---- end and exit -------------------------------------------------------------------------

void IntroScene::endStep() {
    if (currentSceneName() != "intro") return;
    ended = true;
    // The rain loop fades out under the menu; the other sounds play out.
    if (rainChannel) {
        auto& audio = engine::audio();
        if (rainSound && audio.soundOn(*rainChannel) == rainSound) audio.fadeOut(*rainChannel, 10000);
        rainChannel.reset();
        rainSound.reset();
    }
    // Nothing of the timeline runs on; the rest of this step is the visit's
    // (it may run from the title's timer, a timeline one).
    if (timeline) timeline->end();
    engine::Lifetime::Scope visit(lifetime);
    // The pictures still shown.
    for (auto& p : {title, logo, moon, clouds, mountains, car, hazard, brake, figure, shadow}) removePicture(p);
    removePicture(figureGroup);
    for (auto* list : {&forest, &road, &roadTrees, &litTrees, &trees}) {
        for (auto& p : *list) p->removeSelf();
        list->clear();
    }
    // Drops already falling live out.
    engine::particles().stop(kRainEmitter);
    // On to the menu.
    gotoScene("menu");
}

void IntroScene::onExit(const engine::SceneEvent&) {
    // The timeline and the rain end with the visit, right after this step;
    // the particle system's update is the run's, started by the rain.
    engine::particles().stopUpdates();
    recordViewGlobals();
    gameUI().draw();
}

// ---- the title card -------------------------------------------------------------------------

void TitoloScene::onCreate(const engine::SceneEvent&) {
    title = engine::Image::create(resourcePath("Grafica/titolo.png"), 1280, 800);
    if (!title) return;
    title->name = "titolo";
    title->x = 640;
    title->y = 400;
    title->xScale = title->yScale = 0.8;
    view->insert(title);
}

void TitoloScene::onEnter(const engine::SceneEvent&) {
    memoryDump();
    // The card's own timer: it ends with the card's visit.
    engine::timers().performWithDelay(kShownMs, [] { gotoScene("menu"); });
}

}  // namespace vh
