// Frame 70300: the kitchen tiles. Tile 11 is fitted by a rule of the frame
// that sets object 70301 to 1.
#include "minigame/70300_mattonelle_cucina/MattonelleCucina.h"
#include "minigame/board/PuzzleSound.h"
#include "rooms/PuzzleHost.h"

namespace vh::rooms {

namespace {

class KitchenTiles : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    MattonelleCucina puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    nlohmann::json startConfiguration() override { return MattonelleCucina::startConfiguration(); }
    std::map<std::string, int> itemFlags() override {
        return {{"mattonellaInserita", vhdb().getOggettoStato(70301).value_or(0)}};
    }
    void ownEnter(const engine::SceneEvent&) override { puzzle_.start(); }
    void onState(ObjectId objectId, int state) override {
        if (objectId == 70301 && state == 1) puzzle_.inserisciMattonella();
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(70302, 1);
        w.setState(70003, 1);
    }
    void onSolve() override { minigame::playPuzzleSound(kSolvedJingle, 0.5); }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_70300() { return std::make_unique<KitchenTiles>(); }

}  // namespace vh::rooms
