// The tunnel under the house (room 2, main view), where the fall through the
// trapdoor lands. On the first visit the player's sight clears from a blur
// over six seconds while a blocker keeps every hotspot from answering; then
// the HUD comes back. While the tunnel light (object 20003) is off a dark
// overlay flickers as if lit by lightning. Dust floats and animals cry (the
// frame's content lines, around its script line).
//
// Landing here is also what completes the fall: the trapdoor's states
// (10106 at -1, 10105 at 3) are written at the very start of the visit that
// the fall leads to, so that a game killed during the fall comes back to a
// trapdoor that can still be fallen through.
#include <memory>

#include "engine/tween/Tween.h"
#include "engine/widget/Widget.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"
#include "runtime/core/Funzioni.h"

namespace vh::rooms {
namespace {

constexpr engine::Ms kClearing = 6000;
constexpr engine::Ms kFlickerAfterArrival = 6500;

class Tunnel20000 : public WeatherRoom {
    void ownConfigure() override {
        if (vhdb().getOggettoStato(10105) == 2) {
            setState(10106, -1);
            setState(10105, 3);
        }
    }

    void ownCreate(const engine::SceneEvent&) override {
        if (vhdb().getOggettoStato(20003) == 0) {
            overlay_ = engine::Group::create();
            if (auto dark = resourcePicture("Grafica/NC_02_tunnel_buio.png", 1280, 800)) {
                dark->anchorX = dark->anchorY = 0;
                dark->blendMode = engine::BlendMode::Multiply;
                overlay_->insert(dark);
            }
            layer3->insert(overlay_);
        }
        firstVisit_ = frame && frame->last_visit == 0;
        if (firstVisit_) {
            backgroundGroup->alpha = 0;
            graficaOggetti->alpha = 0;
            blur_ = resourcePicture("Grafica/NC_02_tunnel_buio_blur.png", 1280, 800);
            if (blur_) {
                blur_->anchorX = blur_->anchorY = 0;
                layer3->insert(blur_);
            }
            engine::ImageButtonOptions o;
            o.id = "blocker";
            o.defaultFace = engine::ButtonFace::file(resourceFile("Grafica/1px.png"));
            o.width = 1280;
            o.height = 800;
            blocker_ = engine::ImageButton::create(o);
            if (blocker_) {
                blocker_->x = 640;
                blocker_->y = 400;
                layer3->insert(blocker_);
            }
        }
    }

    void ownEnter(const engine::SceneEvent&) override {
        if (!firstVisit_) {
            if (overlay_) startFlicker();
            return;
        }
        engine::tweens().to(backgroundGroup, {{"alpha", 1}}, {.time = 1000});
        engine::tweens().to(graficaOggetti, {{"alpha", 1}}, {.time = 1000});
        auto sightCleared = [this] {
            if (blocker_) blocker_->removeSelf();
            blocker_.reset();
            gameUI().show();
        };
        if (blur_) engine::tweens().to(blur_, {{"alpha", 0}}, {.time = kClearing, .onComplete = sightCleared});
        else engine::timers().performWithDelay(kClearing, sightCleared);
        if (overlay_) engine::timers().performWithDelay(kFlickerAfterArrival, [this] { startFlicker(); });
    }

    void startFlicker() {
        flicker_ = std::make_shared<ThunderParams>();
        flicker_->thunderChance = 0.5;
        flicker_->thunderDurationMin = 1;
        flicker_->thunderDurationMax = 2.5;
        flicker_->thunderLoopDelay = 4;
        flicker_->thunderInverted = true;
        flicker_->audio = "rnd_02_tuono1";
        flicker_->sceneName = "20000";
        flicker_->timerArray = std::make_shared<std::vector<engine::TimerId>>();
        start_thunder(overlay_, flicker_);
    }

public:
    bool firstVisit_ = false;
    std::shared_ptr<engine::Group> overlay_;
    std::shared_ptr<engine::Image> blur_;
    std::shared_ptr<engine::ImageButton> blocker_;
    std::shared_ptr<ThunderParams> flicker_;
};

// The view beside the tunnel: the bag closes when a rule sets 20202 to 6.
class Beside20200 : public RoomScene {
    void onState(ObjectId id, int state) override {
        if (id == 20202 && state == 6) gameUI().closeInventory(100);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_20000() { return std::make_unique<Tunnel20000>(); }
std::unique_ptr<engine::Scene> makeRoom_20200() { return std::make_unique<Beside20200>(); }

}  // namespace vh::rooms
