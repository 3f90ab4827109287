// The trapdoor by the wall (room 1, view 1): the storm, and the fall into the
// house. Once the trapdoor (object 10105) stands open (state 2), the end of a
// tap on its hotspot or on the shaft's (10106) makes the player fall: the
// view slides up over a tall picture of the shaft and the game goes on in
// the tunnel 20000.
//
// The fall's own states (10106 at -1, 10105 at 3) are written by the tunnel
// when the player lands there, not here: written at the tap they would stand
// for the 2.3 s of the slide and the curtain, and a game killed meanwhile
// would come back in this view with the fall no longer possible. Until the
// landing, a flag of the visit keeps a second tap from starting a second
// fall.
#include <memory>

#include "runtime/online/gn.h"
#include "engine/tween/Tween.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"
#include "runtime/core/SceneChange.h"
#include "runtime/effects/Tuono.h"

namespace vh::rooms {
namespace {

// The storm is the frame's content lines; the shaft's picture goes in at
// their script line.
class Trapdoor10100 : public WeatherRoom {
    void ownConfigure() override {
        actionCallback = [this](const engine::TouchEvent& e) { onTouch(e); };
    }

    void ownCreate(const engine::SceneEvent&) override {
        fall_ = resourcePicture("Grafica/NC_01_D1_esterno_botola_caduta.png", 1280, 2700);
        if (fall_) {
            fall_->anchorX = 0;
            fall_->anchorY = 0;
            fall_->x = 0;
            fall_->y = 800;
            fall_->alpha = 0;
            layer3->insert(fall_);
        }
    }

    void onTouch(const engine::TouchEvent& e) {
        if (falling_ || e.phase != engine::TouchPhase::Ended) return;
        auto* spot = dynamic_cast<Hotspot*>(e.target);
        if (!spot || (spot->id != 10105 && spot->id != 10106)) return;
        if (vhdb().getOggettoStato(10105) != 2) return;
        falling_ = true;
        unlockAchievement("dentroCasa");
        gameUI().closeInventory(100);
        gameUI().hideAllButBoxTesto(100);
        gameUI().playAudio("trg_01_caduta");
        if (fall_) fall_->alpha = 1;
        engine::tweens().to(view, {{"y", -3500}},
                            {.time = 800, .easing = "inExpo", .onComplete = [] { gotoScene("20000", "fade", 1500); }});
    }

    std::shared_ptr<engine::Image> fall_;
    bool falling_ = false;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_10100() { return std::make_unique<Trapdoor10100>(); }

}  // namespace vh::rooms
