// Frame 210300: the grave gear lock, out in the storm: the night sky,
// thunder with the darkness flash, rain and clouds before and behind the
// stone; the darkness overlay lies in layer 0, below the object sprites, the
// hotspots and the puzzle.
#include "engine/particles/Particles.h"
#include "minigame/210300_tomba/Tomba.h"
#include "rooms/PuzzleHost.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/Cielo.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/Tuono.h"

namespace vh::rooms {

namespace {

using namespace presets;

constexpr const char* kRainLarge = "RainLarge";
constexpr const char* kCloudsLarge = "CloudsLarge";

class GraveLock : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::Tomba puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    void configure() override {
        PuzzleHost::configure();
        customDarknessLevel = engine::Group::create();
    }
    void atmosphere() override {
        layer0->insert(customDarknessLevel);
    }
    std::map<std::string, int> itemFlags() override {
        auto& db = vhdb();
        std::map<std::string, int> f{{"pezzoInserito", db.getOggettoStato(210311).value_or(0)},
                                     {"ruotaInserita", db.getOggettoStato(210313).value_or(0)},
                                     {"tasselloInserito", db.getOggettoStato(210312).value_or(0)}};
        // No drawer row: the drawer stays pushed in.
        f["statoChiave"] = db.getOggettoStato(210314).value_or(-1);
        return f;
    }
    void adjustParams(MinigameParams& p) override {
        const auto it = p.frameparams.find("actualSolution");
        p.actualSolution = it != p.frameparams.end() && it->is_number() ? *it : nlohmann::json(0);
        auto& m = puzzle_;
        m.chiaveCallBack = [ref = live_.ref()](int st) {
            if (ref.get()) VHScene::setOggettoStato(210314, st);
        };
        m.moveCallback = [ref = live_.ref()](int st) {
            if (ref.get()) VHScene::setOggettoStato(210312, st);
        };
    }
    void afterInit() override {
        cielo().init(backGroup);
        startThunder(*this, layer3, {});
    }
    void onEnter(const engine::SceneEvent&) override { storm(); }
    void leaving() override {
        // The record as the exit leaves it, whatever the last move saved.
        puzzle_.savePosition();
    }
    void onState(ObjectId objectId, int state) override {
        auto& m = puzzle_;
        if (objectId == 210311 && state == -1) m.inserisciFrammentoRuota();
        else if (objectId == 210313 && state == -1) m.inserisciRuota();
        else if (objectId == 210312 && state == 2) m.inserisciTassello();
        else if (objectId == 210314 && state == 1) m.prendiChiave();
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        // The drawer ends out with the key; its slide only shows it.
        w.setOggettoStato(210314, 0);
    }

private:
    void storm() {
        auto rain = preset(kRain);
        rain.scale = 1.1;
        definePreset(kRain, rain);
        definePreset(kRainDistance);
        definePreset(kClouds);
        auto& p = engine::particles();
        auto large = preset(kRain);
        large.speed = 1800 - 200;
        large.speedVariation = 400;
        large.scale = 2.3 - 0.3;
        large.scaleVariation = 0.6;
        p.defineType(kRainLarge, large);
        auto cloudsLarge = preset(kClouds);
        cloudsLarge.speed = 80 - 5;
        cloudsLarge.speedVariation = 10;
        p.defineType(kCloudsLarge, cloudsLarge);
        auto emitter = [&p](const char* name, double x, double y, double dir, const char* type, double rate,
                            engine::Ms duration) {
            p.createEmitter(name, x, y, dir, true);
            p.attach(name, type, rate, duration);
            p.start(name);
        };
        emitter("E1", 540, 100, 170, kRainDistance, 80, kShortRun);
        emitter("E2", 1000, 150, -90, kClouds, 2, kLongRun);
        emitter("E3", 540, 100, 170, kRain, 20, kShortRun);
        emitter("E4", 100, 400, -170, kClouds, 2, kLongRun);
        emitter("E5", 540, 100, 170, kRainLarge, 2, kShortRun);
        emitter("E6", 1000, 150, -90, kCloudsLarge, 0.5, kLongRun);
        for (const char* n : {"E4", "E1", "E3", "E2"})
            if (auto g = p.emitterGroup(n)) layer0->insert(g);
        for (const char* n : {"E5", "E6"})
            if (auto g = p.emitterGroup(n)) layer3->insert(g);
        p.startUpdates();
    }

    engine::Liveness<GraveLock> live_{this};
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_210300() { return std::make_unique<GraveLock>(); }

}  // namespace vh::rooms
