// The main door (room 1, view 2): while the door was shut at entry, every
// strike of the frame's thunder also lights the closed door over the lit
// view. The thunder itself is the frame's content line.
#include <memory>

#include "engine/tween/Tween.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/Tuono.h"

namespace vh::rooms {
namespace {

constexpr int64_t kDoor = 10201;

class MainDoor10200 : public WeatherRoom {
    void ownCreate(const engine::SceneEvent&) override {
        doorShut_ = vhdb().getOggettoStato(kDoor) == 0;
        litDoor_ = sheetPicture(*this, "lampo_porta_chiusa");
        if (litDoor_) {
            litDoor_->alpha = 0;
            layer3->insert(litDoor_);
        }
    }

    FlashCallback thunderFlash() override {
        return [this](std::optional<engine::Ms>) {
            if (doorShut_ && litDoor_) {
                litDoor_->toFront();
                engine::print("lampoSpeed " + std::to_string(tuono().lampoSpeed));
                litDoor_->alpha = 0.8;
                engine::tweens().to(litDoor_, {{"alpha", 0}},
                                    {.time = tuono().lampoSpeed, .easing = "inOutBounce", .tag = Darkness::kFlashTag});
            }
            if (auto flash = darknessFlash()) flash(std::nullopt);
        };
    }

    bool doorShut_ = false;
    std::shared_ptr<engine::Image> litDoor_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_10200() { return std::make_unique<MainDoor10200>(); }

}  // namespace vh::rooms
