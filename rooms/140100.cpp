// Frame 140100: the bathroom floor tiles. Its distant thunder (a sound and
// the darkness flash: the frame's sheet has no lightning picture) is a
// content line of the frame.
#include "minigame/140100_mattonelle_bagno/MattonelleBagno.h"
#include "rooms/PuzzleHost.h"

namespace vh::rooms {

namespace {

class BathroomTiles : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::MattonelleBagno puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    nlohmann::json startConfiguration() override { return minigame::MattonelleBagno::startConfiguration(); }
    void adjustParams(MinigameParams& p) override { p.backGrp = layer0; }
    // No item takes part in this puzzle.
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(140011, 1);
        w.setState(140111, 0);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_140100() { return std::make_unique<BathroomTiles>(); }

}  // namespace vh::rooms
