// The great hall (room 11): its candles, rain and thunder are the frame's
// content lines; its own is the greenhouse seen through the glass, behind
// the frame picture.
#include <memory>

#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {
namespace {

class Hall110000 : public WeatherRoom {
    void ownCreate(const engine::SceneEvent&) override {
        if (auto greenhouse = sheetPicture(*this, "serra")) backGroup->insert(greenhouse);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_110000() { return std::make_unique<Hall110000>(); }

}  // namespace vh::rooms
