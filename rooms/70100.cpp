// The greenhouse door (room 7, view 1): thunder strikes below the object
// sprites, and a strike 200 ms after a rule of the frame sets object 70001
// to 1. The strike's timer belongs to the visit: a frame left within the
// 200 ms strikes nothing in the next one.
#include <memory>

#include "engine/timer/Timer.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/Tuono.h"

namespace vh::rooms {
namespace {

// The thunder is the frame's content line; opening the door strikes at once.
class GreenhouseDoor70100 : public WeatherRoom {
    void onState(ObjectId id, int state) override {
        if (id == 70001 && state == 1) engine::timers().performWithDelay(200, [] { tuono().accendiLampo(); });
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_70100() { return std::make_unique<GreenhouseDoor70100>(); }

}  // namespace vh::rooms
