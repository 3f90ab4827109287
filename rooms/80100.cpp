// Frame 80100: the greenhouse wheels, with thunder and the greenhouse's rain
// level. Wheel 2 is fitted by a rule of the frame that sets object 80101 to
// 1; a rule that sets object 80102 to 2 shows the store link popup.
#include "engine/device/Device.h"
#include "engine/timer/Timer.h"
#include "minigame/80100_ruote_serra/RuoteSerra.h"
#include "rooms/PuzzleHost.h"
#include "runtime/core/Testi.h"
#include "runtime/effects/Tuono.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {

namespace {

class GreenhouseWheels : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    RuoteSerra puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    nlohmann::json startConfiguration() override { return RuoteSerra::startConfiguration(); }
    std::map<std::string, int> itemFlags() override {
        return {{"ruotaInserita", vhdb().getOggettoStato(80101).value_or(0)}};
    }
    void atmosphere() override {
        sr().checkPioggia(0.05);
        auto& t = tuono();
        t.minAudio = 30;
        t.maxAudio = 80;
        t.start(layer3, *this, VHScene::darkness ? VHScene::darkness->lampoCallback() : nullptr,
                {"rnd_tuono_interno_1", "rnd_tuono_interno_2", "rnd_thunder_serra_01", "rnd_thunder_serra_02"});
        t.maxDelay = 20000;
    }
    void onState(ObjectId objectId, int state) override {
        if (objectId == 80102 && state == 2) {
            engine::timers().performWithDelay(200, [] { showStoreLink(); });
        } else if (objectId == 80101 && state == 1) {
            puzzle_.inserisciRuota();
            gameUI().closeInventory(500);
        }
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setOggettoStato(80020, 1);
        w.setOggettoStato(80102, 1);
    }

private:
    // The store link: text 29 with the buttons 31 (open the store's address,
    // text 56 on Apple devices and 57 on the others) and 30 (close).
    static void showStoreLink() {
        gameUI().showPopup(
            testoLingua(29), testoLingua(31), testoLingua(30),
            [] { engine::device().openURL(testoLingua(isApple ? 56 : 57)); },   // the popup hides itself first
            [] {});
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_80100() { return std::make_unique<GreenhouseWheels>(); }

}  // namespace vh::rooms
