// Frame 70200: the stove knobs.
#include "minigame/70200_fornelli/Fornelli.h"
#include "rooms/PuzzleHost.h"

namespace vh::rooms {

namespace {

class StoveKnobs : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::Fornelli puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    nlohmann::json startConfiguration() override { return minigame::Fornelli::startConfiguration(); }
    std::map<std::string, int> itemFlags() override {
        return {{"fornelloInserito", vhdb().getOggettoStato(70204).value_or(0)}};
    }
    void onState(ObjectId objectId, int state) override {
        if (objectId == 70204 && state == 1) puzzle_.inserisciFornello();
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(70201, 1);
        w.setState(70002, 1);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_70200() { return std::make_unique<StoveKnobs>(); }

}  // namespace vh::rooms
