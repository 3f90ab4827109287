// Frame 80100: the greenhouse wheels (its rain level and thunder are the
// frame's content lines). Wheel 2 is fitted by a rule of the frame that sets object 80101 to
// 1; a rule that sets object 80102 to 2 shows the store link popup.
#include "engine/device/Device.h"
#include "engine/timer/Timer.h"
#include "minigame/80100_ruote_serra/RuoteSerra.h"
#include "rooms/PuzzleHost.h"
#include "runtime/core/Testi.h"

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
    void onState(ObjectId objectId, int state) override {
        if (objectId == 80102 && state == 2) {
            engine::timers().performWithDelay(200, [] { showStoreLink(); });
        } else if (objectId == 80101 && state == 1) {
            puzzle_.inserisciRuota();
            gameUI().closeInventory(500);
        }
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(80020, 1);
        w.setState(80102, 1);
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
