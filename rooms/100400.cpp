// Frame 100400: the rotary telephone.
#include "minigame/100400_telefono/Telefono.h"
#include "rooms/PuzzleHost.h"

namespace vh::rooms {

namespace {

class Telephone : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::Telefono puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    std::map<std::string, int> itemFlags() override {
        return {{"ghieraInserita", vhdb().getOggettoStato(100402).value_or(0)}};
    }
    void onState(ObjectId objectId, int state) override {
        if (objectId == 100402 && state == 1) {
            puzzle_.inserisciGhiera();
            gameUI().closeInventory(500);
        }
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(100404, 1);
        w.setState(100402, 2);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_100400() { return std::make_unique<Telephone>(); }

}  // namespace vh::rooms
