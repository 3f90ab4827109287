// Frame 110200: the square packing board in room 11. The board lies below
// the frame's hotspots, so the hotspot where the two missing squares are
// fitted keeps its taps.

#include "minigame/110200_minimo_quadrato/MinimoQuadrato.h"
#include "rooms/PuzzleHost.h"

namespace vh::rooms {

namespace {

class SquarePacking : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::MinimoQuadrato puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    nlohmann::json startConfiguration() override { return minigame::MinimoQuadrato::startConfiguration(); }
    std::string boardKey() const override { return "actualPosition"; }
    std::shared_ptr<engine::Group> puzzleLayer() override { return layer0; }
    std::map<std::string, int> itemFlags() override {
        return {{"tessere", vhdb().getOggettoStato(110212).value_or(0)}};
    }
    void onState(ObjectId objectId, int state) override {
        if (objectId != 110212) return;
        puzzle_.checkTessere(state);
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(110014, 2);
        for (int64_t o : {110214, 110215, 110216, 110213}) w.setState(o, 0);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_110200() { return std::make_unique<SquarePacking>(); }

}  // namespace vh::rooms
