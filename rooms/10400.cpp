// Frame 10400: the gate sliding tiles.
#include "minigame/10400_tessere_cancello/TessereCancello.h"
#include "rooms/PuzzleHost.h"

namespace vh::rooms {

namespace {

// Whether text 143 (the tiles can move now) was shown in this run.
struct GateTilesRun {
    RunLong<bool> told143{false, OnNewGame::Keep};
};
GateTilesRun& runState() {
    static GateTilesRun s;
    return s;
}

class GateTiles : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::TessereCancello puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    bool active() { return vhdb().getOggettoStato(10412).value_or(1) == 0; }
    nlohmann::json startConfiguration() override {
        return active() ? minigame::TessereCancello::activeStart() : minigame::TessereCancello::solvedOrder();
    }
    std::map<std::string, int> itemFlags() override { return {{"isMinigameActive", active() ? 1 : 0}}; }
    void atmosphere() override {
        if (active() && !*runState().told143) {
            runState().told143 = true;
            gameUI().showText("143");
        }
    }
    void onState(ObjectId objectId, int state) override {
        if (objectId == 10411 && state == 1) Minigame::playSound(kSolvedJingle, 1);
    }
    void worldEffects(GameStateWriter& w, nlohmann::json& record) override {
        record["minigameSolved"] = true;
        w.setState(10303, 1);
        w.setState(10411, 0);
    }
    void onSolve() override { gameUI().showText("142"); }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_10400() { return std::make_unique<GateTiles>(); }

}  // namespace vh::rooms
