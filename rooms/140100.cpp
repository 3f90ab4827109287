// Frame 140100: the bathroom floor tiles, with distant thunder (a sound and
// the darkness flash: the frame's sheet has no lightning picture).
#include "minigame/140100_mattonelle_bagno/MattonelleBagno.h"
#include "rooms/PuzzleHost.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/Tuono.h"

namespace vh::rooms {

namespace {

class BathroomTiles : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::MattonelleBagno puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    nlohmann::json startConfiguration() override { return minigame::MattonelleBagno::startConfiguration(); }
    void atmosphere() override {
        startThunder(*this, layer0, {{"rnd_thunder_lontano_01", "rnd_thunder_lontano_02"}, 20, 60, std::nullopt, std::nullopt});
    }
    void adjustParams(MinigameParams& p) override { p.backGrp = layer0; }
    // No item takes part in this puzzle.
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setOggettoStato(140011, 1);
        w.setOggettoStato(140111, 0);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_140100() { return std::make_unique<BathroomTiles>(); }

}  // namespace vh::rooms
