// Frame 260300: the invisible ink sheet held over six candles.
#include "minigame/260300_foglio_simpatico/FoglioSimpatico.h"
#include "rooms/PuzzleHost.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {

namespace {

// Connects the invisible ink puzzle to the saved game and sets six candles on layer0. The state of
// 260312 tells the puzzle at the start how things stand, and its later change to -1 is passed on
// as the sheet being laid. The world effects add page 25, solving announces a clue, and leaving
// saves the position.
const std::vector<Candle> kCandles = {
    {"candela1", 850, 420, 0.7, true},  {"candela2", 825, 390, 0.45, true}, {"candela3", 750, 350, 0.6, true},
    {"candela4", 735, 360, 0.4, true},  {"candela5", 675, 395, 0.45, true}, {"candela6", 665, 395, 0.45, false},
};

class InvisibleInk : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::FoglioSimpatico puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    nlohmann::json startConfiguration() override { return minigame::FoglioSimpatico::startConfiguration(); }
    std::map<std::string, int> itemFlags() override {
        // The stored state goes through unchanged, so a sheet laid earlier arrives as -1 and a
        // missing record as 0.
        return {{"canStart", vhdb().getOggettoStato(260312).value_or(0)}};
    }
    void atmosphere() override { addCandles(kCandles, 6, 1, layer0); }
    void onState(ObjectId objectId, int state) override {
        if (objectId != 260312 || state != -1) return;
        puzzle_.sheetLaid();
        gameUI().closeInventory(500);
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        VHScene::addPagine("25");
        w.setState(260305, 0);
    }
    void onSolve() override { gameUI().newClue(); }
    void leaving() override {
        auto& m = puzzle_;
        m.savePosition();
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_260300() { return std::make_unique<InvisibleInk>(); }

}  // namespace vh::rooms
