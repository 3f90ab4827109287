// Frame 280100: the manhole sign wheel, the last puzzle; its solve starts the
// final ritual (the objects of frame 280000).
#include "minigame/280100_tombino/Tombino.h"
#include "rooms/PuzzleHost.h"

namespace vh::rooms {

namespace {

class ManholeWheel : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::Tombino puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    std::shared_ptr<engine::Group> puzzleLayer() override { return layer0; }
    nlohmann::json startConfiguration() override { return minigame::Tombino::kStartAngle; }
    void adjustParams(MinigameParams& p) override {
        // The board is one number, the wheel's angle.
        const auto saved = p.frameparams.find("actualSolution");
        p.actualSolution = saved != p.frameparams.end() && saved->is_number() ? *saved : startConfiguration();
        p.backGrp = backGroup;
        p.setStato = [](int st) { setState(280110, st); };
    }
    void onState(ObjectId objectId, int state) override {
        if (objectId == 280110 && state == 2) puzzle_.inserisciSpilla();
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(280010, 0);
        w.setState(280012, 0);
        w.setState(280011, -1);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_280100() { return std::make_unique<ManholeWheel>(); }

}  // namespace vh::rooms
