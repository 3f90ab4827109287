// Frame 90100: the table friezes (its rain level and thunder are the
// frame's content lines).
#include "minigame/90100_fregi_tavolo/FregiTavolo.h"
#include "rooms/PuzzleHost.h"

namespace vh::rooms {

namespace {

class TableFriezes : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    FregiTavolo puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    nlohmann::json startConfiguration() override { return FregiTavolo::startConfiguration(); }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(90101, 1);
        w.setState(90102, 1);
        w.setState(90003, 1);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_90100() { return std::make_unique<TableFriezes>(); }

}  // namespace vh::rooms
