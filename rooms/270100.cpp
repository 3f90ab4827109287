// Frame 270100: the music box in the crypt; its tune right, the crypt again.
#include "engine/timer/Timer.h"
#include "minigame/270100_carillon/Carillon.h"
#include "runtime/core/SceneChange.h"
#include "rooms/PuzzleHost.h"

namespace vh::rooms {

namespace {

class MusicBox : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::Carillon puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    std::shared_ptr<engine::Group> puzzleLayer() override { return layer0; }
    nlohmann::json startConfiguration() override { return nlohmann::json::array(); }
    std::map<std::string, int> itemFlags() override {
        return {{"canStart", vhdb().getOggettoStato(270111).value_or(0)}};
    }
    void onState(ObjectId objectId, int state) override {
        if (objectId != 270111 || state != -1) return;
        gameUI().closeInventory(500);
        puzzle_.pinFitted();
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(270011, 0);
        w.setState(270012, -1);
    }
    void onSolve() override {
        backToCrypt_ = engine::timers().performWithDelay(1500, [] { gotoScene("270000"); });
    }

private:
    engine::TimerId backToCrypt_ = 0;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_270100() { return std::make_unique<MusicBox>(); }

}  // namespace vh::rooms
