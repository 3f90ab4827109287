// The meter of the pantry (room 6, view 2): a light that pulses while object
// 60203 is 2 (reaching it unlocks the achievement), and a lever that settles
// into state 3 half a second after a rule puts it into state 4.
#include <memory>

#include "runtime/online/gn.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "rooms/RoomParts.h"
#include "runtime/core/GameGeneration.h"

namespace vh::rooms {
namespace {

constexpr const char* kPulseTag = "pulse";
constexpr engine::Ms kSettle = 500;

class Meter60200 : public RoomScene {
    void onState(ObjectId id, int state) override {
        if (id == 60202 && state == 4) settleLever();
        else if (id == 60203 && state == 2) {
            avviaPulsazione();
            unlockAchievement("laLuce");
        }
    }

    void onEnter(const engine::SceneEvent&) override {
        if (vhdb().getOggettoStato(60203) == 2) avviaPulsazione();
    }


    // The settled state and its sound land even when the player has left
    // within the half second; while this frame is shown, the write redraws it.
    void settleLever() {
        afterFrame(kSettle, [](GameStateWriter& w) {
            w.setState(60202, 3);
            w.playSound("trg_leva_insert", 0.7);
        });
    }

    // One pulsing light at most, however often it is asked for.
    void avviaPulsazione() {
        if (pulse_) return;
        pulse_ = sheetPicture(*this, "OB_06_D2_pulsazione");
        if (!pulse_) return;
        pulse_->alpha = 1;
        layer3->insert(pulse_);
        bounceIn();
    }
    void bounceIn() {
        engine::tweens().to(pulse_, {{"alpha", 1}},
                            {.time = 500, .easing = "outBounce", .tag = kPulseTag, .onComplete = [this] { bounceOut(); }});
    }
    void bounceOut() {
        engine::tweens().to(pulse_, {{"alpha", 0.3}},
                            {.time = 500, .easing = "inBounce", .tag = kPulseTag, .onComplete = [this] { bounceIn(); }});
    }

public:
    std::shared_ptr<engine::Image> pulse_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_60200() { return std::make_unique<Meter60200>(); }

}  // namespace vh::rooms
