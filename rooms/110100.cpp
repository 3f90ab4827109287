// Frame 110100: the chandeliers of the hall, among 39 candle flames, with the
// storm seen through the front door once it is open, a one-time ghost and a
// slower darkness pulse. Both buttons may be held at once, so the frame
// switches multitouch on for its visit.
#include <array>

#include "engine/input/Input.h"
#include "engine/particles/Particles.h"
#include "minigame/110100_lampadari/Lampadari.h"
#include "rooms/PuzzleHost.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/Paura.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {

namespace {

using namespace presets;

struct FlamePoint {
    int n;
    double x, y;
};
// The candle flames, "E" and an odd number; the first three are the large
// candles by the door.
constexpr std::array<FlamePoint, 39> kFlames{{
    {1, 603, 571},  {3, 670, 566},  {5, 732, 561},  {7, 789, 558},  {9, 841, 543},  {11, 875, 525}, {13, 905, 499},
    {15, 914, 481}, {17, 918, 459}, {19, 910, 439}, {21, 901, 423}, {23, 881, 412}, {25, 861, 395}, {27, 835, 388},
    {29, 808, 379}, {31, 777, 369}, {33, 750, 364}, {35, 718, 360}, {37, 686, 358}, {39, 656, 361}, {41, 624, 361},
    {43, 593, 359}, {45, 563, 367}, {47, 533, 366}, {49, 506, 376}, {51, 480, 388}, {53, 453, 396}, {55, 434, 412},
    {57, 418, 430}, {59, 406, 446}, {61, 403, 463}, {63, 411, 486}, {65, 421, 499}, {67, 452, 526}, {69, 490, 539},
    {71, 545, 554}, {73, 905, 621}, {75, 914, 630}, {77, 912, 640},
}};
constexpr engine::Ms kFlameRun = 999999;
constexpr engine::Ms kGhostDelay = 200;

class Chandeliers : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::Lampadari puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    nlohmann::json startConfiguration() override { return minigame::Lampadari::startConfiguration(); }
    std::map<std::string, int> itemFlags() override {
        return {{"pallaInserita", vhdb().getOggettoStato(110106).value_or(0)}};
    }

    void atmosphere() override {
        paura().init(layer3, darknessFlash());
        sr().checkPioggia();
        if (VHScene::darkness) {
            VHScene::darkness->pulseInTime = 1500;
            VHScene::darkness->pulseOutTime = 1500;
        }
        engine::input().setMultitouch(true);
        flames();
        if (auto door = sheetPicture(*this, "OB_11_D1_fuori_porta")) backGroup->insert(door);
        if (vhdb().getOggettoStato(120013).value_or(0) == 1) windowWeather();
    }

    void onEnter(const engine::SceneEvent&) override {
        engine::timers().performWithDelay(kGhostDelay, [] { paura().showGhost(); });
    }

    void leaving() override {
        engine::input().setMultitouch(false);
    }
    // A visit torn down without its exit step leaves multitouch as it found it.
    void onDestroy(const engine::SceneEvent&) override { engine::input().setMultitouch(false); }

    void onState(ObjectId objectId, int state) override {
        if (objectId == 110106 && state == 1) puzzle_.inserisciPalla();
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        for (int64_t o : {110016, 110017, 110018}) w.setOggettoStato(o, -1);
        for (int64_t o : {110019, 110020, 110021}) w.setOggettoStato(o, 0);
        w.setOggettoStato(110116, 1);
    }
    void onSolve() override { Minigame::playSound(kSolvedJingle, 0.5); }

private:
    void flames() {
        definePreset(kFlame);
        definePreset(kSmoke);
        auto& p = engine::particles();
        for (const auto& f : kFlames) {
            const std::string name = "E" + std::to_string(f.n);
            p.createEmitter(name, f.x, f.y, 0, true);
            if (auto g = p.emitterGroup(name)) layer3->insert(g);
            p.attach(name, kFlame, 4, kFlameRun);
            p.attach(name, kSmoke, 3, kFlameRun);
            p.setEmitterScale(name, f.n <= 5 ? 0.1 : 0.07);
            p.start(name);
        }
        p.startUpdates();
    }

    // Rain and clouds through the open front door, behind the frame picture.
    void windowWeather() {
        auto& p = engine::particles();
        p.createEmitter("P1", 600, 100, 170, true);
        p.createEmitter("P2", 1000, 300, -90, true);
        auto rain = preset(kRain);
        rain.radius = 50;
        rain.lifeTime = 300;
        definePreset(kRain, rain);
        auto distant = preset(kRainDistance);
        distant.radius = 50;
        distant.lifeTime = 300;
        definePreset(kRainDistance, distant);
        defineDoorClouds();
        p.attach("P1", kRain, 15, kShortRun);
        p.attach("P1", kRainDistance, 15, kShortRun);
        p.attach("P2", kClouds, 0.5, kLongRun);
        p.start("P1");
        p.start("P2");
        for (const char* e : {"P1", "P2"})
            if (auto g = p.emitterGroup(e)) backGroup->insert(g);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_110100() { return std::make_unique<Chandeliers>(); }

}  // namespace vh::rooms
