// The stone bear of the garden (room 22, view 3), in the storm. Once object
// 10411 of room 1 has reached 1, the bear's paw turns: 1500 ms after the
// view is built, 220309 to 220312 become 1 and the paw turns to 15 degrees
// over a second. Afterwards 220312 is 1 and every visit shows the paw turned.
// The paw's own row may open it sooner (220309 to 220312 to 1 at a tap); the
// late write then changes nothing, so an Earth taken meanwhile stays taken.
//
// The four states land at 1500 ms even when the player has left sooner
// (afterFrame, which redraws the view when it is shown); the paw's turn
// belongs to the visit.
#include <array>
#include <memory>

#include "engine/loop/Lifetime.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"
#include "runtime/core/GameGeneration.h"

namespace vh::rooms {
namespace {

constexpr int64_t kTrigger = 10411, kPawTurned = 220312;
constexpr std::array<int64_t, 4> kPawStates = {220309, 220310, 220311, 220312};
constexpr engine::Ms kPawDelay = 1500, kPawTurn = 1000;
constexpr double kPawX = 649, kPawY = 382, kTurned = 15;

// The storm of the garden is the frame's content lines; the bear and its
// paw go in at its script line, over the thunder's flash.
class Bear220300 : public WeatherRoom {
    void ownCreate(const engine::SceneEvent&) override {
        // The paw turns about the centre of its own 200 x 200 canvas.
        paw_ = sheetPicture(*this, "OB_22_D3_zampa_orso");
        if (paw_) {
            paw_->name = "OB_22_D3_zampa_orso";
            paw_->x = kPawX;
            paw_->y = kPawY;
            layer3->insert(paw_);
        }
        if (auto bear = sheetPicture(*this, "OB_22_D3_orso")) {
            bear->name = "OB_22_D3_orso";
            layer3->insert(bear);
        }
        pawLogic();
    }

    void pawLogic() {
        auto& db = vhdb();
        const auto trigger = db.getOggettoStato(kTrigger);
        const auto turned = db.getOggettoStato(kPawTurned);
        if (turned == 1 && paw_) paw_->rotation = kTurned;
        if (trigger != 1 || turned != 0) return;
        // Written only while the paw has not turned yet: the paw's own row
        // may have opened it meanwhile, and an Earth taken since then stays
        // taken.
        afterFrame(kPawDelay, [](GameStateWriter& w) {
            if (w.getOggettoStato(kPawTurned) != 0) return;
            for (int64_t id : kPawStates) w.setState(id, 1);
        });
        // Due at the same time and made after the write, so it fires after
        // it (which has redrawn the frame): the visit turns the paw.
        engine::timers().performWithDelay(kPawDelay, [ref = live_.ref()] {
            auto* self = ref.get();
            if (!self) return;
            if (self->paw_ && vhdb().getOggettoStato(kPawTurned) == 1)
                engine::tweens().to(self->paw_, {{"rotation", kTurned}}, {.time = kPawTurn});
        });
    }

public:
    std::shared_ptr<engine::Image> paw_;
    engine::Liveness<Bear220300> live_{this};
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_220300() { return std::make_unique<Bear220300>(); }

}  // namespace vh::rooms
