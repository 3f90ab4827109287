// Frame 180500: the anagram, by the burning fireplace of room 18. The letter
// of slot 4 is fitted by a rule of the frame that sets object 180513 to -1;
// the solve writes seven objects of frames 180000, 180100 and 180500.
#include "minigame/180500_anagramma/Anagramma.h"
#include "rooms/PuzzleHost.h"

namespace vh::rooms {

namespace {

using minigame::Anagramma;

class AnagramFrame : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    Anagramma puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    nlohmann::json startConfiguration() override { return Anagramma::startConfiguration(); }
    std::map<std::string, int> itemFlags() override {
        return {{"letteraInserita", vhdb().getOggettoStato(180513).value_or(0)}};
    }
    void onState(ObjectId objectId, int state) override {
        if (objectId != 180513 || state != -1) return;
        Minigame::playSound("trg_fusibile_in", 0.6);
        gameUI().closeInventory(500);
        puzzle_.inserisciLettera();
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(180019, 1);
        w.setState(180114, 1);
        w.setState(180116, -1);
        w.setState(180510, 0);
        w.setState(180511, 1);
        w.setState(180018, 1);
        w.setState(180113, 1);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_180500() { return std::make_unique<AnagramFrame>(); }

}  // namespace vh::rooms
