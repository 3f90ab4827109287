// Room 20's main view: its weather is the frame's content lines; its own is
// the store link on the first visit.
#include <memory>

#include "engine/timer/Timer.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {
namespace {

constexpr engine::Ms kPopupDelay = 200;

class Room20000 : public WeatherRoom {
    void ownCreate(const engine::SceneEvent&) override {
        firstVisit_ = frame && frame->last_visit == 0;
    }

    void ownEnter(const engine::SceneEvent&) override {
        // The timer belongs to this visit: a player who leaves within the
        // delay sees no popup over the next screen.
        if (firstVisit_) engine::timers().performWithDelay(kPopupDelay, [] { showStoreLink(); });
    }

    bool firstVisit_ = false;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_200000() { return std::make_unique<Room20000>(); }

}  // namespace vh::rooms
