// The front door seen from inside (room 12): the rain behind it (louder,
// with thunder, while the door stands open) is the frame's content lines;
// its own is the view outside, behind the frame's picture.
#include <memory>

#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {
namespace {

class FrontDoor120000 : public WeatherRoom {
    void ownCreate(const engine::SceneEvent&) override {
        if (auto outside = sheetPicture(*this, "OB_12_fuori_porta")) backGroup->insert(outside);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_120000() { return std::make_unique<FrontDoor120000>(); }

}  // namespace vh::rooms
