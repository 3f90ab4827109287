// Frame 50500: the dragon tiles. The board stands in layer 3 under the mask
// and the glow; it is playable from the first visit. The door sound 2200 ms
// after the solve outlives the frame (afterFrame): it plays also when the
// player has left meanwhile.
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "minigame/50500_tessere_draghi/TessereDraghi.h"
#include "minigame/board/PuzzleSound.h"
#include "rooms/PuzzleHost.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/GameGeneration.h"

namespace vh::rooms {

namespace {

class DragonTiles : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    TessereDraghi puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    nlohmann::json startConfiguration() override { return TessereDraghi::startConfiguration(); }
    std::string boardKey() const override { return "tileRotation"; }
    void adjustParams(MinigameParams& p) override {
        const auto s = p.frameparams.find("minigameSolved");
        p.isSolved = s != p.frameparams.end() && *s == true ? 1 : 0;
    }
    void afterInit() override {
        if (!sheetInfo || !imageSheet) return;
        if (auto mask = newImageFromSheet(*sheetInfo, imageSheet, "OB_05_D5_scantinato_scala_puzzle_maschera")) {
            mask->name = "OB_05_D5_scantinato_scala_puzzle_maschera";
            mask->x = 640;
            mask->y = 400;
            layer3->insert(mask);
        }
        glow_ = newImageFromSheet(*sheetInfo, imageSheet, "OB_05_D5_scantinato_scala_puzzle_glow");
        if (!glow_) return;
        glow_->name = "OB_05_D5_scantinato_scala_puzzle_glow";
        glow_->x = 640;
        glow_->y = 400;
        glow_->alpha = 0;
        layer3->insert(glow_);
    }
    void onWillEnter(const engine::SceneEvent&) override {
        if (glow_ && vhdb().getOggettoStato(50401) == 1) glow_->alpha = 0.6;
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(50402, 1);
        w.setState(50401, 1);
    }
    void onSolve() override {
        minigame::playPuzzleSound(kSolvedJingle, 1);
        afterFrame(kDoorSoundDelay, [](GameStateWriter& w) { w.playSound("trg_05_2_porta_apertura", 1); });
        if (!glow_) return;
        engine::tweens().to(glow_, {{"alpha", 1}}, {.time = 900});
        engine::tweens().to(glow_, {{"alpha", 0.7}}, {.time = 900, .delay = 900});
    }

private:
    static constexpr engine::Ms kDoorSoundDelay = 2200;
    std::shared_ptr<engine::Image> glow_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_50500() { return std::make_unique<DragonTiles>(); }

}  // namespace vh::rooms
