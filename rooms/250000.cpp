// The window of room 25: the storm behind the window is the frame's content
// lines; its own is the view behind the window, under the weather.
#include <memory>

#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {
namespace {

class Window250000 : public WeatherRoom {
    void ownCreate(const engine::SceneEvent&) override {
        if (auto backdrop = sheetPicture(*this, "retro_finestra")) {
            backdrop->name = "retro_finestra";
            backGroup->insert(backdrop);
        }
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_250000() { return std::make_unique<Window250000>(); }

}  // namespace vh::rooms
