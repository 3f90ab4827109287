// The main view of the grounds (room 1) in the storm. Its weather is the
// frame's content lines; its own are the lightning bolts of every strike
// and the tree in front of the flash.
#include <memory>

#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {
namespace {

class Storm10000 : public WeatherRoom {
    void ownCreate(const engine::SceneEvent&) override {
        if (auto tree = sheetPicture(*this, "OB_01_esterno_albero")) layer0->insert(tree);
    }

    FlashCallback thunderFlash() override {
        return [this](std::optional<engine::Ms>) { bolts_.strike(*this); };
    }

public:
    StormBolts bolts_{100, 900, 1200};
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_10000() { return std::make_unique<Storm10000>(); }

}  // namespace vh::rooms
