// The small drawer (room 8, view 5): the drawer, the grave gear and the two
// flaps drawn behind the frame picture. The flaps open when object 80511
// reaches 5, the gear goes once 80512 is 1, and the bag closes on two states.
//
// A drawer already open at entry shows its flaps where the opening ends
// them, so the open drawer looks the same however it was reached.
#include <memory>

#include "engine/tween/Tween.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/Tuono.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {
namespace {

constexpr double kUpperOpenY = 380, kLowerOpenY = 420;
constexpr engine::Ms kFlapTime = 1500;

class Drawer80500 : public WeatherRoom {
    // The rain and the thunder are the frame's content lines.
    void ownCreate(const engine::SceneEvent&) override {
        auto base = sheetPicture(*this, "OB_08_D5_cassettino_base");
        gear_ = sheetPicture(*this, "OB_08_D5_ingranaggio_tomba");
        lower_ = sheetPicture(*this, "OB_08_D5_cassettino_sportello_down");
        upper_ = sheetPicture(*this, "OB_08_D5_cassettino_sportello_up");
        for (const auto& p : {base, gear_, lower_, upper_})
            if (p) backGroup->insert(p);
        if (gear_ && vhdb().getOggettoStato(80512) == 1) gear_->alpha = 0;
        if (vhdb().getOggettoStato(80511) == 5) {
            if (upper_) upper_->y = kUpperOpenY;
            if (lower_) lower_->y = kLowerOpenY;
        }
    }

    void onState(ObjectId id, int state) override {
        if (id == 80511 && state == 1) {
            gameUI().closeInventory();
        } else if (id == 80511 && state == 5) {
            if (upper_) engine::tweens().to(upper_, {{"y", kUpperOpenY}}, {.time = kFlapTime});
            if (lower_) engine::tweens().to(lower_, {{"y", kLowerOpenY}}, {.time = kFlapTime});
        } else if (id == 80512 && state == 1) {
            if (gear_) gear_->alpha = 0;
        } else if (id == 80513 && state == -1) {
            gameUI().closeInventory(100);
        }
    }

    std::shared_ptr<engine::Image> gear_, lower_, upper_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_80500() { return std::make_unique<Drawer80500>(); }

}  // namespace vh::rooms
