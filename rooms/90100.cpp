// Frame 90100: the table friezes, with thunder and the rain level of the
// room.
#include "minigame/90100_fregi_tavolo/FregiTavolo.h"
#include "rooms/PuzzleHost.h"
#include "runtime/effects/Tuono.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {

namespace {

class TableFriezes : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    FregiTavolo puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    nlohmann::json startConfiguration() override { return FregiTavolo::startConfiguration(); }
    void atmosphere() override {
        sr().checkPioggia(0.025);
        auto& t = tuono();
        t.minAudio = 30;
        t.maxAudio = 70;
        t.start(layer3, *this, VHScene::darkness ? VHScene::darkness->lampoCallback() : nullptr,
                {"rnd_thunder_lontano_02", "rnd_thunder_vicino_01"});
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setOggettoStato(90101, 1);
        w.setOggettoStato(90102, 1);
        w.setOggettoStato(90003, 1);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_90100() { return std::make_unique<TableFriezes>(); }

}  // namespace vh::rooms
