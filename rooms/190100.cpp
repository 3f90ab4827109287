// Frame 190100: the colour wheels. The top piece of knob 1 is fitted by a
// rule of the frame that sets object 190115 to 1; the solve opens the
// wardrobe of room 19 (objects 190014, 190315 and 190112).
#include "minigame/190100_ruota_colori/RuotaColori.h"
#include "rooms/PuzzleHost.h"

namespace vh::rooms {

namespace {

using minigame::RuotaColori;

class ColourWheels : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    RuotaColori puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    nlohmann::json startConfiguration() override { return RuotaColori::startConfiguration(); }
    std::shared_ptr<engine::Group> puzzleLayer() override { return layer0; }
    std::map<std::string, int> itemFlags() override {
        return {{"canStart", vhdb().getOggettoStato(190115).value_or(0)}};
    }
    void onState(ObjectId objectId, int state) override {
        if (objectId != 190115 || state != 1) return;
        puzzle_.canStart = 1;
        Minigame::playSound("trg_maniglia_in", 0.7);
        puzzle_.start();
        gameUI().closeInventory(500);
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(190014, 3);
        w.setState(190315, 3);
        w.setState(190112, 0);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_190100() { return std::make_unique<ColourWheels>(); }

}  // namespace vh::rooms
