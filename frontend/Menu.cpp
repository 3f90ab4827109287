#include "frontend/Menu.h"
#include "runtime/core/SceneChange.h"

#include "frontend/ScreenKit.h"

#include "runtime/core/GameGeneration.h"

#include "runtime/online/gn.h"
#include "engine/audio/Audio.h"
#include "engine/files/Files.h"
#include "engine/input/Input.h"
#include "engine/particles/Particles.h"
#include "engine/scene/Scene.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Globals.h"
#include "runtime/core/Settings.h"
#include "runtime/core/Testi.h"
#include "runtime/core/VHDB.h"
#include "runtime/effects/Cielo.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/ParticleTypes.h"
#include "runtime/hud/GameUI.h"
#include "runtime/online/Ganalytics.h"
#include "runtime/sound/SoundDirector.h"

namespace vh {

namespace {

using screen::invisibleButton;
using screen::resourcePath;

// The fog of the menu: a wide back fog and a low one drifting left. The back
// fog is the night's cloud record, faster, wider, kept on the canvas and added
// (nothing without that record); the low fog is a record of its own.
std::optional<engine::ParticleType> fogBack() {
    const engine::ParticleType* clouds = requireParticleType(presetRecordName(presets::kClouds));
    if (!clouds) return std::nullopt;
    engine::ParticleType t = *clouds;
    t.speed = 20;
    t.fadeIn = 0.1;
    t.radius = 640;
    t.killOutside = true;
    t.blendMode = engine::BlendMode::Add;
    return t;
}

const engine::ParticleType* fogLow() { return requireParticleType("menu/nebbiaLow"); }

struct EmitterRow {
    const char* name;
    double x, y, direction;
    int layer;   // 0 front, 1 back fog
    const char* types[2];
    double rates[2];
    engine::Ms duration;
};
const EmitterRow kEmitters[] = {
    {"pioggiaEm", 0, -400, 170, 0, {"Rain", "RainDistance"}, {50, 30}, 99999},
    {"nebbiaEm", 600, 50, -90, 1, {"nebbiaBack", nullptr}, {0.5, 0}, 999999},
    {"nebbiaEm2", -600, 50, 90, 1, {"nebbiaBack", nullptr}, {0.5, 0}, 999999},
    {"nebbiaEmFront1", 200, 200, -90, 0, {"nebbiaLow", nullptr}, {1, 0}, 999999},
    {"nebbiaEmFront2", 400, 250, -90, 0, {"nebbiaLow", nullptr}, {1, 0}, 999999},
    {"nebbiaEmFront3", 0, 250, -90, 0, {"nebbiaLow", nullptr}, {1, 0}, 999999},
    {"nebbiaEmFront4", 640, 200, -90, 0, {"nebbiaLow", nullptr}, {1, 0}, 999999},
};

constexpr double kSignWordMaxW = 280;

std::optional<std::string> textOf(int id) {
    auto r = getTesto(id);
    if (!r) return std::nullopt;
    const std::string& t = r->shown(settings.lang);
    if (t.empty()) return std::nullopt;
    return t;
}

}  // namespace

MenuModule& menuModule() { return engine::loop().service<MenuModule>(); }

MenuScene::MenuScene() = default;
MenuScene::~MenuScene() = default;

int64_t MenuScene::nextFrameFrom(int64_t lastFrame) { return lastFrame == 300200 ? 110000 : lastFrame; }

const std::vector<std::string>& MenuScene::emitterNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const EmitterRow& e : kEmitters) v.push_back(e.name);
        return v;
    }();
    return names;
}

// ---- create -----------------------------------------------------------------------

void MenuScene::onCreate(const engine::SceneEvent&) {
    // The interior rain goes silent.
    sr().checkPioggia();
    // The room music fades out.
    auto& audio = engine::audio();
    if (sr().musicChan && SoundDirector::carries(sr().musicChan, sr().musicHandler))
        audio.fadeOut(*sr().musicChan, 1000);
    // Where play leads: a new game, or the frame entered last (or the change
    // it still owed when the game stopped).
    nextFrame = nextFrameFrom(resumeFrame());
    // The achievements button.
    buildAchievements();
    // The sky at the bottom of the view.
    cielo().init(view, std::nullopt, -23, -35, 0.5);
    cielo().nubiAlpha(0.9);
    // The pictures and the buttons.
    buildArt();
    buildButtons();
    // The menu's own rain, at half the effects volume.
    if (auto played = gameUI().loopAudio("amb_01_pioggia", 0.5)) {
        rainChannel = played->channel;
        rainSound = played->sound;
        audio.resume(played->channel);
    }
    // The hazard light and the weather.
    startBlink();
    startParticles();
}

void MenuScene::buildAchievements() {
    const std::string suffix = isAndroid ? "and" : "ios";
    achievementsIcon = engine::Image::create(resourcePath("Grafica/achievements_ico_" + suffix + ".png"), 64, 64);
    achievementsGlow = engine::Image::create(resourcePath("Grafica/achievements_ico_glow_" + suffix + ".png"), 64, 64);
    auto& stage = engine::Display::current().stage();
    for (auto& p : {achievementsIcon, achievementsGlow}) {
        if (!p) continue;
        p->anchorX = 1;
        p->anchorY = 1;
        stage.insert(p);
        p->toFront();
    }
    // At the bottom-right corner of the visible area, there again after
    // every window resize.
    auto place = [icon = std::weak_ptr<engine::Image>(achievementsIcon),
                  glow = std::weak_ptr<engine::Image>(achievementsGlow)] {
        for (auto& weak : {icon, glow})
            if (auto p = weak.lock()) {
                p->x = _viewW + _viewOriginX - 80;
                p->y = _viewH + _viewOriginY - 35;
            }
    };
    place();
    onViewChange(place);
    if (achievementsGlow) {
        achievementsGlow->name = "achievementsGlow";
        achievementsGlow->alpha = 0;
    }
    if (!achievementsIcon) return;
    achievementsIcon->name = "achievementsIcon";
    std::weak_ptr<engine::Image> glow = achievementsGlow;
    achievementsIcon->addTouchListener([glow](const engine::TouchEvent& e) {
        auto g = glow.lock();
        if (e.phase == engine::TouchPhase::Began) {
            if (g) g->alpha = 1;
        } else if (e.phase == engine::TouchPhase::Ended) {
            if (g) g->alpha = 0;
            showAchievements();
        } else if (e.phase == engine::TouchPhase::Cancelled) {
            if (g) g->alpha = 0;
        }
        return true;
    });
}

std::shared_ptr<engine::Image> MenuScene::sheetImage(const LoadedSheet& sheet, const std::string& frame) {
    if (!sheet.descriptor || !sheet.atlas) return nullptr;
    auto img = newImageFromSheet(*sheet.descriptor, sheet.atlas, frame);
    if (!img) return nullptr;
    img->name = frame;
    // The menu group stands at the canvas centre.
    img->x = 0;
    img->y = 0;
    art.push_back(img);
    return img;
}

std::shared_ptr<engine::Text> MenuScene::signWord(const char* name, int textId, double x, double y, double size) {
    // The label layer stands in the menu group, at the canvas centre.
    auto t = screen::boardWord(name, textId, x - 640, y - 400, size, kSignWordMaxW);
    labelLayer->insert(t);
    return t;
}

void MenuScene::buildArt() {
    menuGroup = engine::Group::create();
    menuGroup->name = "menuGroup";
    menuGroup->x = 640;
    menuGroup->y = 400;
    view->insert(menuGroup);
    for (auto* l : {&houseLayer, &backTreeLayer, &backFogLayer, &middleLayer, &glowLayer, &labelLayer, &frontLayer}) {
        *l = engine::Group::create();
        menuGroup->insert(*l);
    }
    auto load = [](const char* module) {
        LoadedSheet s;
        s.descriptor = requireSheet(module);
        if (s.descriptor) s.atlas = buildAtlas(*s.descriptor);
        return s;
    };
    menuSheet = load("TP.menu");
    menu2Sheet = load("TP.menu2");
    glowSheet = load("TP.menu_glow");

    if (auto casa = sheetImage(menu2Sheet, "OB_00_menu_casa")) houseLayer->insert(casa);
    if (auto trees = engine::Image::create(resourcePath("Grafica/OB_00_menu_fondo_alberi.png"), 1280, 800)) {
        trees->name = "OB_00_menu_fondo_alberi";
        backTreeLayer->insert(trees);
        art.push_back(trees);
    }
    if (auto p = sheetImage(menuSheet, "OB_00_menu_albero_dx")) middleLayer->insert(p);
    light = sheetImage(menu2Sheet, "OB_00_menu_luce");
    if (light) middleLayer->insert(light);
    for (const char* n : {"OB_00_menu_albero_sx", "OB_00_menu_tavole_dx", "OB_00_menu_tavole_sx"})
        if (auto p = sheetImage(menuSheet, n)) middleLayer->insert(p);

    // The words of the signposts, over the glows' places, in the player's
    // language (English where the language has no text).
    label = signWord("menuPlayLabel", nextFrame == 0 ? kBeginText : kContinueText, 808, 380, 40);
    moreLabel = signWord("menuMoreLabel", kMoreText, 262, 243, 46);
    optionsLabel = signWord("menuOptionsLabel", kOptionsText, 262, 369, 46);
    creditsLabel = signWord("menuCreditsLabel", kCreditsText, 262, 555, 46);

    // The glows stay lit from a press until the menu is left.
    for (auto [glow, name] : {std::pair{&beginGlow, "begin_glow"}, std::pair{&creditsGlow, "credits_glow"},
                              std::pair{&moreGlow, "more_glow"}, std::pair{&optionsGlow, "options_glow"}}) {
        *glow = sheetImage(glowSheet, name);
        if (!*glow) continue;
        (*glow)->alpha = 0;
        glowLayer->insert(*glow);
    }
}

void MenuScene::buildButtons() {
    std::weak_ptr<MenuScene*> w = token_;
    auto action = [w](void (MenuScene::*fn)()) {
        return [w, fn] {
            if (auto t = w.lock()) ((*t)->*fn)();
        };
    };
    // Play is the right signpost's board alone: a tap on the path or the
    // house does nothing.
    playButton = invisibleButton("menuPlay", 660, 345, 292, 136, action(&MenuScene::play));
    moreButton = invisibleButton("menuMore", 100, 200, 340, 100, action(&MenuScene::more));
    creditsButton = invisibleButton("menuCredits", 100, 500, 340, 100, action(&MenuScene::credits));
    optionsButton = invisibleButton("menuOptions", 120, 350, 340, 100, action(&MenuScene::options));
    for (auto& b : {playButton, moreButton, creditsButton, optionsButton})
        if (b) view->insert(b);
}

void MenuScene::startBlink() {
    auto& m = menuModule();
    m.light = light;
    if (m.blinkTimer && engine::timers().exists(m.blinkTimer)) return;
    m.blinkTimer = engine::timers().performWithDelay(
        kBlinkMs,
        [] {
            auto l = menuModule().light.lock();
            if (!l) return;
            const bool dark = l->alpha == 0;
            l->alpha = dark ? 1 : 0;
            gameUI().playAudio(dark ? "trg_00_frecce_on" : "trg_00_frecce_off", 1);
        },
        0);
}

void MenuScene::startParticles() {
    auto& ps = engine::particles();
    engine::ParticleType rain = preset(presets::kRain);
    rain.scale = 0.8;
    definePreset(presets::kRain, rain);
    definePreset(presets::kRainDistance);
    if (auto back = fogBack()) ps.defineType("nebbiaBack", *back);
    if (const engine::ParticleType* low = fogLow()) ps.defineType("nebbiaLow", *low);
    for (const EmitterRow& e : kEmitters) {
        ps.createEmitter(e.name, e.x, e.y, e.direction, true);
        for (int i = 0; i < 2; ++i)
            if (e.types[i]) ps.attach(e.name, e.types[i], e.rates[i], e.duration, 0);
        ps.start(e.name);
        if (auto g = ps.emitterGroup(e.name)) (e.layer == 0 ? frontLayer : backFogLayer)->insert(g);
    }
    ps.startUpdates();
}

// ---- enter ------------------------------------------------------------------------------

void MenuScene::onEnter(const engine::SceneEvent&) {
    // The closing music of the ending fades out; its fields are cleared a
    // little later, also when the menu has been left by then.
    auto& director = sr();
    if (director.musicaFinaleChan) {
        if (SoundDirector::carries(director.musicaFinaleChan, director.musicaFinaleHand))
            engine::audio().fadeOut(*director.musicaFinaleChan, 1000);
        engine::Lifetime::Detached directorsOwn;
        engine::timers().performWithDelay(1100, [] {
            if (!hasSoundDirector()) return;
            sr().musicaFinaleHand.reset();
            sr().musicaFinaleChan.reset();
        });
    }
    // The screen-view hit, the HUD out of sight and the menu's music; the
    // base opens the curtain after this step.
    Ganalytics().trackEvent("menu");
    GameUI& ui = gameUI();
    ui.hide();
    ui.soundtrackTable = {"stk_menu"};
    ui.playSoundtrack();
    memoryDump();
}

// ---- the buttons ---------------------------------------------------------------------------

void MenuScene::play() {
    // Once a start has been asked for, and while a change of scene runs,
    // play does nothing (a second start would add the help page twice).
    if (starting || isChangingScene()) return;
    GameUI& ui = gameUI();
    ui.playAudio("sys_menu_legno_click", 1);
    if (beginGlow) beginGlow->alpha = 1;
    if (nextFrame != 0) {
        startGame(nextFrame);
        return;
    }
    std::weak_ptr<MenuScene*> w = token_;
    ui.showPopup(
        textOf(kQuestionText), textOf(kEasyText), textOf(kBrainyText),
        [w] {
            if (auto t = w.lock()) (*t)->newGame(true);
        },
        [w] {
            if (auto t = w.lock()) (*t)->newGame(false);
        });
}

void MenuScene::newGame(bool easy) {
    if (starting || isChangingScene()) return;
    settings.easy = easy;
    saveSettings();
    if (!startGame(kFirstFrame)) return;
    // The scene change waits for the curtain, so the copy and the page are
    // in place before the first frame reads the database. Nothing an earlier
    // game left pending may write into the new one.
    startNewGameGeneration();
    vhdb().newGame(NumId(kHelpPage));
}

bool MenuScene::startGame(int64_t frame) {
    if (starting) return false;
    GameUI& ui = gameUI();
    if (isChangingScene()) return false;
    ui.playAudio("trg_01_erba_passi", 1);
    gotoScene(frame);
    if (!isChangingScene()) return false;   // refused
    starting = true;
    ui.show();
    return true;
}

void MenuScene::toScreen(const std::string& name, const std::shared_ptr<engine::Image>& glow) {
    // A second press while the change runs does nothing.
    if (starting || isChangingScene()) return;
    if (!engine::scenes().hasScene(name)) {
        engine::print("menu: the screen \"" + name + "\" is not built yet");
        return;
    }
    if (glow) glow->alpha = 1;
    gameUI().playAudio("sys_menu_legno_click", 1);
    gotoScene(name);
}

void MenuScene::more() { toScreen("more", moreGlow); }
void MenuScene::options() { toScreen("options", optionsGlow); }
void MenuScene::credits() { toScreen("creditsPage", creditsGlow); }

// ---- exit --------------------------------------------------------------------------------------

void MenuScene::onExit(const engine::SceneEvent&) {
    auto& audio = engine::audio();
    if (rainChannel && audio.soundOn(*rainChannel) == rainSound) audio.fadeOut(*rainChannel, 800);
    rainChannel.reset();
    rainSound.reset();
    auto& ps = engine::particles();
    ps.stopUpdates();
    ps.clear();
    cielo().clear();
    auto& m = menuModule();
    if (m.blinkTimer) engine::timers().cancel(m.blinkTimer);
    m.blinkTimer = 0;
    m.light.reset();
    for (LoadedSheet* s : {&menuSheet, &menu2Sheet, &glowSheet}) *s = LoadedSheet{};
    for (auto& t : {label, moreLabel, optionsLabel, creditsLabel})
        if (t) t->removeSelf();
    for (auto& p : {achievementsIcon, achievementsGlow})
        if (p) p->removeSelf();
    achievementsIcon.reset();
    achievementsGlow.reset();
    for (auto& p : art) p->removeSelf();
    art.clear();
}

}  // namespace vh
