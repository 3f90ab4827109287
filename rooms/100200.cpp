// Frame 100200: the Hungarian rings.
#include "minigame/100200_hungarian/Hungarian.h"
#include "rooms/PuzzleHost.h"

namespace vh::rooms {

namespace {

class HungarianRings : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::Hungarian puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    std::string boardKey() const override { return "initialConfiguration"; }
    nlohmann::json startConfiguration() override { return minigame::Hungarian::startConfiguration(); }
    void atmosphere() override {
        // The start board is saved before the module starts.
        if (!frameParams.is_object()) frameParams = nlohmann::json::object();
        if (!frameParams.contains("initialConfiguration")) {
            frameParams["initialConfiguration"] = minigame::Hungarian::startConfiguration();
            frameParams["isSolved"] = false;
            if (auto id = frameId()) vhdb().setFrameParams(*id, frameParams);
        }
    }
    void onState(ObjectId objectId, int state) override {
        auto& m = puzzle_;
        // The fitting sound only for a ball fitted.
        if ((objectId == 100202 || objectId == 100203) && state == -1) Minigame::playSound("trg_pallina_insert", 1);
        m.checkIfGameCanBePlayed();
        if (objectId == 100207 && state == 1) m.getKey();
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(100208, 1);
        w.setState(100005, 1);
    }
    void onSolve() override {
        Minigame::playSound("trg_sportellino_legno", 0.5);
        Minigame::playSound(kSolvedJingle, 0.5);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_100200() { return std::make_unique<HungarianRings>(); }

}  // namespace vh::rooms
