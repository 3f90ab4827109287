// The ending (room 29): a pantry with dust in the air and rain and clouds
// passing its window. The whole view swings left and right with a rope sound
// at each half swing, four lightning strikes light the pantry and the window,
// a porthole slams shut, the logo fades in, the screen goes black and the
// game changes to the credits; a second later the closing music starts and
// plays on under the credits until the menu fades it out.
//
// The first visit marks the game as finished in the settings; every visit
// asks for the achievement `completato` and replays the same ending. The
// whole sequence is built in the create step and counts from there.
//
// What the sequence starts belongs to the visit: left before its end (the
// back key leads to the menu) there is no door loop, no change to the
// credits and no closing music later. Only the closing music's own timer,
// started together with the change to the credits, outlives the frame, and
// it plays only in the credits or the end screen.
#include <memory>

#include "runtime/online/gn.h"
#include "engine/audio/Audio.h"
#include "engine/loop/Loop.h"
#include "engine/particles/Particles.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "rooms/RoomParts.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/Settings.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/hud/GameUI.h"
#include "runtime/scene/Darkness.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {
namespace {

using namespace presets;
using namespace engine::easing;

constexpr const char* kSwingTag = "scenaFinale";
constexpr const char* kLampoTag = "lampo";
constexpr const char* kLampoSheet = "TP.290000_lampo";
constexpr const char* kClosingMusic = "trg_grammofono_musica_dentro";
constexpr engine::Ms kSwingHalf = 2000;
constexpr engine::Ms kMusicDelay = 1000, kMusicRise = 4000;

const char* const kThunder[] = {"rnd_thunder_vicino_01", "rnd_thunder_vicino_02", "rnd_thunder_lontano_01",
                                "rnd_thunder_lontano_02"};
const engine::Ms kStrikeTimes[] = {1000, 5000, 10000, 12500};

// The settings record says the game was finished, once; a save that fails
// is said on the console (the flag stays set for this run).
void markGameFinished() {
    if (settings.gameFinished.value_or(false)) return;
    settings.gameFinished = true;
    if (!saveSettings()) engine::print("settings: the finished game could not be written to settings.json");
}

// The closing music, started in the credits 1000 ms after the change there:
// silent at first, rising to the music volume. Not started anywhere else.
void startClosingMusic() {
    engine::Lifetime::Detached outlivesTheFrame;
    engine::timers().performWithDelay(kMusicDelay, [] {
        const std::string shown = currentSceneName();
        if (shown != "creditsPage" && shown != "endmail") return;
        auto played = gameUI().playAudio(kClosingMusic, 0);
        if (!played) return;
        sr().musicaFinaleChan = played->channel;
        sr().musicaFinaleHand = played->sound;
        engine::audio().setVolume(played->channel, 0);
        engine::audio().fadeTo(played->channel, settings.volumeMusic, kMusicRise);
    });
}

class Ending290000 : public RoomScene {
public:
    // ---- what the tests see ------------------------------------------------------------
    std::shared_ptr<engine::Group> viewGroup, weatherGroup, dustGroup;
    std::shared_ptr<engine::Image> dispensa, dispensaLampo, finestraBuio, finestraLampo, logo, oblo;
    std::shared_ptr<engine::Rect> black;
    std::shared_ptr<engine::ImageSheet> lampoSheet;
    std::optional<PlayedSound> ambience, doorLoop;
    double rightTarget = 670, leftTarget = 610;
    int strikes = 0;

protected:
    void onCreate(const engine::SceneEvent&) override {
        markGameFinished();
        makeParticles();
        ambience = gameUI().loopAudio("amb_06_edit", 0.5);
        if (ambience) engine::audio().resume(ambience->channel);
        doorLoop = gameUI().loopAudio("fx_porta_metallo", 1);
        buildView();
        engine::particles().startUpdates();
        engine::loop().addFrameListener([](engine::Ms) {
            auto& p = engine::particles();
            auto close = p.emitterGroup("close");
            if (!close) return;
            close->rotation += 3;
            if (auto far = p.emitterGroup("far")) far->rotation = close->rotation + 3;
        });
        oscillaSx();
        auto& t = engine::timers();
        t.performWithDelay(2100, [this] {
            if (doorLoop && SoundDirector::carries(doorLoop->channel, doorLoop->sound))
                engine::audio().resume(doorLoop->channel);
        });
        t.performWithDelay(8500, [this] { porthole(); });
        for (int n = 0; n < 4; ++n) t.performWithDelay(kStrikeTimes[n], [this, n] { strike(n); });
    }

    void onEnter(const engine::SceneEvent&) override { unlockAchievement("completato"); }

private:
    void makeParticles() {
        auto& p = engine::particles();
        p.createEmitter("E1", 220, -230, 170, true);
        p.createEmitter("E2", 350, -90, -90, true);
        p.createEmitter("close", 0, 0, 0, true);
        p.createEmitter("far", 0, 0, 0, true);
        definePreset(kDustClose);
        definePreset(kDustFar);
        p.attach("close", kDustClose, 5, kShortRun);
        p.attach("far", kDustFar, 10, kShortRun);
        p.start("close");
        p.start("far");
        for (const char* name : {kRain, kRainDistance}) {
            auto rain = preset(name);
            rain.radius = 200;
            rain.killOutside = true;
            rain.lifeTime = 300;
            definePreset(name, rain);
            p.attach("E1", name, 80, kShortRun);
        }
        auto clouds = preset(kClouds);
        clouds.speed = 30;
        clouds.speedVariation = 15;
        definePreset(kClouds, clouds);
        p.attach("E2", kClouds, 2, kLongRun);
        p.start("E1");
        p.start("E2");
    }

    std::shared_ptr<engine::Image> fromSheet(const std::shared_ptr<engine::ImageSheet>& sheet,
                                             const SheetDescriptor* d, const char* name, double alpha) {
        if (!sheet || !d) return nullptr;
        auto index = d->getFrameIndex(name);
        if (!index) {
            engine::print(std::string("290000: no sheet frame ") + name);
            return nullptr;
        }
        auto img = engine::Image::create(sheet, *index);
        if (!img) return nullptr;
        img->name = name;
        img->alpha = alpha;
        viewGroup->insert(img);
        return img;
    }

    void buildView() {
        viewGroup = engine::Group::create();
        viewGroup->x = 640;
        viewGroup->y = 400;
        layer0->insert(viewGroup);
        const SheetDescriptor* own = sheetInfo ? &sheetInfo.get() : nullptr;
        const SheetDescriptor* lit = requireSheet(kLampoSheet);
        if (lit) lampoSheet = buildAtlas(*lit);
        auto& p = engine::particles();

        finestraBuio = fromSheet(imageSheet, own, "finestra_buio", 1);
        finestraLampo = fromSheet(lampoSheet, lit, "finestra_lampo", 0);
        weatherGroup = engine::Group::create();
        viewGroup->insert(weatherGroup);
        for (const char* e : {"E2", "E1"})
            if (auto g = p.emitterGroup(e)) weatherGroup->insert(g);
        dispensa = fromSheet(imageSheet, own, "dispensa", 1);
        dispensaLampo = fromSheet(lampoSheet, lit, "dispensa_lampo", 0);
        dustGroup = engine::Group::create();
        viewGroup->insert(dustGroup);
        for (const char* e : {"close", "far"})
            if (auto g = p.emitterGroup(e)) dustGroup->insert(g);
        logo = fromSheet(lampoSheet, lit, "logo", 0);
        if (logo) logo->y = -37;
        oblo = fromSheet(imageSheet, own, "oblo", 0);
        black = engine::Rect::create(0, 0, 1280, 800);
        black->fill = {0, 0, 0, 1};
        black->alpha = 0;
        viewGroup->insert(black);
    }

    // ---- the swing -----------------------------------------------------------------------

    void playRope(const char* name) {
        gameUI().playAudio(name, 0.1);
    }

    void oscillaSx() {
        playRope("fx_corda_andata");
        leftTarget += 10;
        engine::tweens().to(viewGroup, {{"x", rightTarget}, {"rotation", -2}},
                            {.time = kSwingHalf, .easing = inOutQuad, .tag = kSwingTag,
                             .onComplete = [this] { oscillaDx(); }});
    }

    void oscillaDx() {
        rightTarget -= 10;
        playRope("fx_corda_ritorno");
        engine::tweens().to(viewGroup, {{"x", leftTarget}, {"rotation", 2}},
                            {.time = kSwingHalf, .easing = inOutQuad, .tag = kSwingTag,
                             .onComplete = [this] { oscillaSx(); }});
    }

    // ---- the strikes -----------------------------------------------------------------------

    void strike(int n) {
        ++strikes;
        const engine::Ms flashTime = engine::loop().random().range(400, 800);
        for (auto& lit : {dispensaLampo, finestraLampo}) {
            if (!lit) continue;
            const double was = lit->alpha;
            lit->alpha = 0.8;
            engine::tweens().to(lit, {{"alpha", was}}, {.time = flashTime, .easing = inOutBounce, .tag = kLampoTag});
        }
        if (VHScene::darkness) VHScene::darkness->lampoIn();
        gameUI().playAudio(kThunder[n], 1);
    }

    // ---- the porthole and the closing ---------------------------------------------------------

    void porthole() {
        if (oblo) {
            oblo->alpha = 1;
            oblo->x = -640;
            oblo->xScale = -0.01;
            engine::tweens().to(oblo, {{"x", 0}, {"xScale", 1}}, {.time = 100});
        }
        if (ambience && SoundDirector::carries(ambience->channel, ambience->sound))
            engine::audio().setVolume(ambience->channel, 0.25 * settings.volumeSfx);
        engine::tweens().cancelTag(kSwingTag);
        engine::tweens().to(viewGroup, {{"rotation", 0}, {"x", 640}},
                            {.time = 1000, .tag = kSwingTag, .onComplete = [this] { closing(); }});
    }

    void closing() {
        if (ambience && SoundDirector::carries(ambience->channel, ambience->sound))
            engine::audio().fadeOut(ambience->channel, 3000);
        if (logo) engine::tweens().to(logo, {{"alpha", 1}}, {.time = 2500, .delay = 600});
        engine::tweens().to(black, {{"alpha", 1}}, {.time = 4000, .delay = 7000, .onComplete = [] {
                                                        startClosingMusic();
                                                        gotoScene("creditsPage");
                                                    }});
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_290000() { return std::make_unique<Ending290000>(); }

}  // namespace vh::rooms
