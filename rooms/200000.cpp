// Room 20's main view: drops and rain behind the frame picture, in a group
// 450 px left of their emitters' places (their types are the frame's content
// lines, as is the thunder once object 200011 is 1); the store link on the
// first visit.
#include <memory>

#include "engine/particles/Particles.h"
#include "engine/timer/Timer.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {
namespace {

constexpr engine::Ms kPopupDelay = 200;

class Room20000 : public WeatherRoom {
    void ownCreate(const engine::SceneEvent&) override {
        auto weather = engine::Group::create();
        weather->x = -450;
        addEmitter("E2", 700, 200, 182, {{"ScreenDrops", 45}}, weather);
        addEmitter("E3", 650, 20, 175, {{"Rain", 25}}, weather);
        backgroundGroup->insert(0, weather);
        engine::particles().startUpdates();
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
