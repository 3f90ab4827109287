// Frame 260100: the balance scale by candlelight.
#include "minigame/260100_bilancia/Bilancia.h"
#include "rooms/PuzzleHost.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {

namespace {

// Connects the balance puzzle to the saved game. Object states and the frame's parameters become
// its starting flags and board, onState turns later state changes into calls on the puzzle, and
// worldEffects writes a state back. The candles are scenery added to layer0.
const std::vector<Candle> kCandles = {
    {"candela1", 233, 542, 0.7, true},   {"candela2", 587, 243, 0.25, true}, {"candela3", 55, 433, 0.3, true},
    {"candela4", 85, 425, 0.22, true},   {"candela5", 100, 415, 0.2, true},  {"candela6", 120, 450, 0.2, false},
    {"candela7", 165, 425, 0.2, false},  {"candela8", 233, 415, 0.2, false}, {"candela9", 310, 460, 0.2, false},
    {"candela10", 360, 425, 0.2, false}, {"candela11", 415, 450, 0.2, false},
};

class BalanceScale : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::Bilancia puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    void ownConfigure() override {
        allowButtonPropagation = true;
    }
    nlohmann::json startConfiguration() override { return minigame::Bilancia::startConfiguration(); }
    std::map<std::string, int> itemFlags() override {
        auto& db = vhdb();
        const auto inserted = frameParams.find("pesoInserito");
        // The two powder flags are 1 only for a stored state of exactly 1; a missing record or
        // another value, such as -1, gives 0. The weight is read from the frame's parameters
        // instead of an object's state.
        return {{"polvereInserita", db.getOggettoStato(260114).value_or(0) == 1 ? 1 : 0},
                {"polverePresa", db.getOggettoStato(260115).value_or(0) == 1 ? 1 : 0},
                {"pesoInserito", inserted != frameParams.end() && *inserted == 1 ? 1 : 0}};
    }
    void adjustParams(MinigameParams& p) override {
        // The board is a record of its own.
        const auto saved = p.frameparams.find("actualSolution");
        // A saved board must be a JSON object; a missing key, a null or an array falls back to the
        // start configuration.
        p.actualSolution = saved != p.frameparams.end() && saved->is_object() ? *saved : startConfiguration();
    }
    void afterInit() override { addCandles(kCandles, 6, 1, layer0); }
    void onState(ObjectId objectId, int state) override {
        auto& m = puzzle_;
        // State 0 matches no branch, so the 0 that worldEffects writes to 260115 cannot trigger
        // polvereTolta.
        if (objectId == 260114 && state == 1) m.polvereMessa();
        else if (objectId == 260112 && (state == 1 || state == -1)) m.inserisciPeso();
        else if (objectId == 260115 && state == 1) m.polvereTolta();
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override { w.setState(260115, 0); }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_260100() { return std::make_unique<BalanceScale>(); }

}  // namespace vh::rooms
