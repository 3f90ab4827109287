// Frame 250100: the Morse telegraph. Its thunder and the storm seen through
// the window behind it are the frame's content lines.
#include "minigame/250100_telegrafo/Telegrafo.h"
#include "rooms/PuzzleHost.h"

namespace vh::rooms {

namespace {

class Telegraph : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::Telegrafo puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    std::shared_ptr<engine::Group> puzzleLayer() override { return layer0; }
    // The spring: the record's canStart, else locked (whatever the module
    // kept from an earlier visit).
    std::map<std::string, int> itemFlags() override {
        const auto it = frameParams.find("canStart");
        const int canStart = it != frameParams.end() && it->is_number() && *it == 1 ? 1 : 0;
        return {{"canStart", canStart}};
    }
    void onState(ObjectId objectId, int state) override {
        if (objectId != 250113 || state != -1) return;
        auto& m = puzzle_;
        m.canStart = 1;
        m.savePosition();
        m.start();
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override { w.setState(250114, 0); }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_250100() { return std::make_unique<Telegraph>(); }

}  // namespace vh::rooms
