// The front door seen from inside (room 12): the rain behind it and the
// view outside are the frame's content lines and picture; its own is the
// open door: the rain is louder then and the thunder strikes.
#include <memory>

#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {
namespace {

constexpr int64_t kFrontDoor = 120013;

class FrontDoor120000 : public WeatherRoom {
    void ownCreate(const engine::SceneEvent&) override {
        if (vhdb().getOggettoStato(kFrontDoor) == 1) {
            sr().checkPioggia(0.15);
            startThunder(*this, layer3, {{"rnd_tuono_interno_1", "rnd_tuono_interno_2"}, 50, 100, std::nullopt, std::nullopt});
        }
        if (auto outside = sheetPicture(*this, "OB_12_fuori_porta")) backGroup->insert(outside);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_120000() { return std::make_unique<FrontDoor120000>(); }

}  // namespace vh::rooms
