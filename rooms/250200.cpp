// Frame 250200: the Ursa Major star board. Its solve opens the picture on
// the wall of the room's main view and the small wooden hatch.
#include "minigame/250200_stelle/Stelle.h"
#include "rooms/PuzzleHost.h"

namespace vh::rooms {

namespace {

class StarBoard : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::Stelle puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    std::shared_ptr<engine::Group> puzzleLayer() override { return layer0; }
    nlohmann::json startConfiguration() override { return minigame::Stelle::startConfiguration(); }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(250012, 1);
        w.setState(250024, 0);
        w.setState(250211, 0);
        w.setState(250212, 0);
    }
    void onSolve() override { Minigame::playSound("trg_sportellino_legno", 0.7); }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_250200() { return std::make_unique<StarBoard>(); }

}  // namespace vh::rooms
