// Frame 110100: the chandeliers of the hall, among 39 candle flames, with the
// view through the front door and the storm seen through it once it is open,
// a one-time ghost and a slower darkness pulse, all of them the frame's
// content lines. Both
// buttons may be held at once, so the frame switches multitouch on for its
// visit.
#include "engine/input/Input.h"
#include "minigame/110100_lampadari/Lampadari.h"
#include "rooms/PuzzleHost.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {

namespace {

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

    void atmosphere() override { engine::input().setMultitouch(true); }

    void leaving() override {
        engine::input().setMultitouch(false);
    }
    // A visit torn down without its exit step leaves multitouch as it found it.
    void onDestroy(const engine::SceneEvent&) override { engine::input().setMultitouch(false); }

    void onState(ObjectId objectId, int state) override {
        if (objectId == 110106 && state == 1) puzzle_.inserisciPalla();
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        for (int64_t o : {110016, 110017, 110018}) w.setState(o, -1);
        for (int64_t o : {110019, 110020, 110021}) w.setState(o, 0);
        w.setState(110116, 1);
    }
    void onSolve() override { Minigame::playSound(kSolvedJingle, 0.5); }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_110100() { return std::make_unique<Chandeliers>(); }

}  // namespace vh::rooms
