// Frame 180400: the planetarium, by the unlit fireplace of room 18. The sun
// and the Earth are fitted by rules of the frame that set objects 180411 and
// 180412 to -1; the knob the solved eclipse uncovers is taken by a rule that
// sets object 180413 to 1. The solve makes the knob available (180413 to 0).
#include "minigame/180400_planetario/Planetario.h"
#include "rooms/PuzzleHost.h"

namespace vh::rooms {

namespace {

class Planetarium : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::Planetario puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    std::map<std::string, int> itemFlags() override {
        auto& db = vhdb();
        return {{"soleMesso", db.getOggettoStato(180411).value_or(0)},
                {"terraMessa", db.getOggettoStato(180412).value_or(0)},
                {"manopolaPresa", db.getOggettoStato(180413).value_or(0)}};
    }
    // The planetarium's back pieces lie behind the frame's painting.
    void adjustParams(MinigameParams& p) override { p.backGrp = backGroup; }
    void onState(ObjectId objectId, int state) override {
        auto& m = puzzle_;
        if (objectId == 180411 && state == -1) {
            m.soleMesso = -1;
            m.InserisciSole();
            m.start();
        } else if (objectId == 180412 && state == -1) {
            m.terraMessa = -1;
            m.InserisciTerra();
            m.start();
        } else if (objectId == 180413 && state == 1) {
            m.manopolaPresa = 1;
            if (m.manopola) m.manopola->alpha = 0;
        }
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override { w.setState(180413, 0); }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_180400() { return std::make_unique<Planetarium>(); }

}  // namespace vh::rooms
