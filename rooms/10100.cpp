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

#include "Libs/gn.h"
#include "engine/tween/Tween.h"
#include "rooms/RoomParts.h"
#include "runtime/core/SceneChange.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/Tuono.h"

namespace vh::rooms {
namespace {

using namespace presets;

class Trapdoor10100 : public RoomScene {
    void configure() override {
        customDarknessLevel = engine::Group::create();
        actionCallback = [this](const engine::TouchEvent& e) { onTouch(e); };
    }

    void onCreate(const engine::SceneEvent&) override {
        layer0->insert(customDarknessLevel);
        fall_ = resourcePicture("Grafica/NC_01_D1_esterno_botola_caduta.png", 1280, 2700);
        if (fall_) {
            fall_->anchorX = 0;
            fall_->anchorY = 0;
            fall_->x = 0;
            fall_->y = 800;
            fall_->alpha = 0;
            layer3->insert(fall_);
        }
        startThunder(*this, layer3, {});

        definePreset(kRain);
        definePreset(kRainDistance);
        auto splats = preset(kSplats);
        splats.scale = 0.1;
        splats.scaleVariation = 0.2;
        splats.radius = 140;
        definePreset(kSplats, splats);
        auto& p = engine::particles();
        addEmitter("E1", 540, -200, 170, {{kRain, 80}, {kRainDistance, 80}}, layer3);
        addEmitter("E2", 360, 660, 0, {{kSplats, 40}}, nullptr);
        p.setEmissionPath("E2", {{550, 0}}, false);
        layer3->insert(p.emitterGroup("E2"));
        p.startUpdates();
    }

    void onExit(const engine::SceneEvent&) override { tuono().clean(); }

    void onTouch(const engine::TouchEvent& e) {
        if (falling_ || e.phaseKind() != engine::TouchPhase::Ended) return;
        auto* spot = dynamic_cast<Hotspot*>(e.target);
        if (!spot || (spot->id != 10105 && spot->id != 10106)) return;
        if (vhdb().getOggettoStato(10105) != 2) return;
        falling_ = true;
        unlockAchievement("dentroCasa");
        if (hasGameUI()) {
            gameUI().closeInventory(100);
            gameUI().hideAllButBoxTesto(100);
            gameUI().playAudio("trg_01_caduta");
        }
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
