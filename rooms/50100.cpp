// Frame 50100: the seven wheels. The ring stands in layer 3 with the glow
// above it; the centre wheel is fitted by a rule of the frame that sets
// object 50107 to 1 (noticed at the end of that hotspot's touch).
#include "engine/tween/Tween.h"
#include "minigame/50100_sette_ruote/SetteRuote.h"
#include "minigame/board/PuzzleSound.h"
#include "rooms/PuzzleHost.h"
#include "runtime/core/Funzioni.h"

namespace vh::rooms {

namespace {

constexpr int64_t kCentreObject = 50107;
constexpr const char* kGlow = "OB_05_D1_scantinato_ruote_bagliore";

class SevenWheels : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    SetteRuote puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    nlohmann::json startConfiguration() override { return SetteRuote::startConfiguration(); }
    std::string boardKey() const override { return "initialRotation"; }
    void adjustParams(MinigameParams& p) override {
        const auto s = p.frameparams.find("minigameSolved");
        p.isSolved = s != p.frameparams.end() && *s == true ? 1 : 0;
    }
    void ownConfigure() override {
        actionCallback = [ref = live_.ref()](const engine::TouchEvent& e) {
            if (SevenWheels* self = ref.get()) self->hotspotTouched(e);
        };
    }
    void afterInit() override {
        if (sheetInfo && imageSheet) glow_ = newImageFromSheet(*sheetInfo, imageSheet, kGlow);
        if (glow_) glow_->name = kGlow;
        if (!glow_) return;
        glow_->x = 640;
        glow_->y = 400;
        glow_->alpha = 0;
        layer3->insert(glow_);
    }
    void onWillEnter(const engine::SceneEvent&) override {
        if (glow_ && vhdb().getOggettoStato(50201) == 1) glow_->alpha = 0.6;
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(50002, 1);
        w.setState(50201, 1);
    }
    void onSolve() override {
        minigame::playPuzzleSound(kSolvedJingle, 1);
        minigame::playPuzzleSound("trg_05_testa_statua", 1);
        if (!glow_) return;
        engine::tweens().to(glow_, {{"alpha", 1}}, {.time = 700});
        engine::tweens().to(glow_, {{"alpha", 0.6}}, {.time = 700, .delay = 700});
    }

private:
    void hotspotTouched(const engine::TouchEvent& e) {
        if (e.phase != engine::TouchPhase::Ended) return;
        auto* spot = dynamic_cast<Hotspot*>(e.target);
        if (!spot || spot->id != kCentreObject || vhdb().getOggettoStato(kCentreObject) != 1) return;
        if (puzzle_.ruote.params.centroPresente) return;
        puzzle_.posizionaRuotaCentrale();
    }
    std::shared_ptr<engine::Image> glow_;
    engine::Liveness<SevenWheels> live_{this};
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_50100() { return std::make_unique<SevenWheels>(); }

}  // namespace vh::rooms
