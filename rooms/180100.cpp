// The fireplace close-up of room 18 (view 1): the fire with its embers and
// mantel glow, and the key glowing in the hearth. Putting the fire out
// (180111 := 1) quenches it; when the key cools (180112 := 2) the HUD goes
// out of sight while the glow fades over 2500 ms, then 180112 := 1 and the
// HUD comes back.
//
// The fade is the visit's. Leaving while it runs writes its end state at
// once, and when the way leads to another frame the HUD is shown again
// there, so that frame has its bag, back and menu buttons (the menu keeps
// the HUD hidden by itself).
#include <memory>

#include "engine/tween/Tween.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/GestioneCaminetto.h"

namespace vh::rooms {
namespace {

constexpr int64_t kFire = 180111, kKey = 180112;
constexpr engine::Ms kGlowFade = 2500;

class Fireplace180100 : public WeatherRoom {
    void onState(ObjectId id, int state) override {
        if (id == kFire && state == 1) {
            gestioneCaminetto().spegni();
            gameUI().closeInventory();
        } else if (id == kKey && state == 2) {
            gameUI().hide();
            fadeGlow();
        }
    }

    void ownCreate(const engine::SceneEvent&) override {
        glow_ = sheetPicture(*this, "incandescenza_chiave");
        const auto key = vhdb().getOggettoStato(kKey);
        if (glow_) {
            glow_->blendMode = engine::BlendMode::Add;
            if (key == 1 || key == -1) glow_->alpha = 0;
            layer3->insert(glow_);
        }
        if (key == 2) fadeGlow();
    }

    void onExit(const engine::SceneEvent& e) override {
        if (fade_) {
            engine::tweens().cancel(fade_);
            fade_ = 0;
            setState(kKey, 1);
            if (isFrameName(e.toScene)) gameUI().show();
        }
    }

    void fadeGlow() {
        if (fade_) return;
        if (!glow_) return cooled();
        fade_ = engine::tweens().to(glow_, {{"alpha", 0}}, {.time = kGlowFade, .onComplete = [this] {
                                                               fade_ = 0;
                                                               cooled();
                                                           }});
    }

    void cooled() {
        setState(kKey, 1);
        gameUI().show();
    }

    std::shared_ptr<engine::Image> glow_;
    engine::TweenId fade_ = 0;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_180100() { return std::make_unique<Fireplace180100>(); }

}  // namespace vh::rooms
