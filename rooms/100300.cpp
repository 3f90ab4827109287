// The gramophone (room 10, view 3): when a rule of the frame sets object
// 100306 to 1 the gramophone plays, with the achievement; the bag also
// closes when 100304 reaches 3. The music belongs to the sound director and
// outlives the frame.
#include <memory>

#include "runtime/online/gn.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/Tuono.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {
namespace {

// The rain, the gramophone's level and the thunder are the frame's content lines.
class Gramophone100300 : public WeatherRoom {
    void onState(ObjectId id, int state) override {
        if (id == 100304 && state == 3) {
            gameUI().closeInventory(200);
        } else if (id == 100306 && state == 1) {
            unlockAchievement("grammofono");
            gameUI().closeInventory(200);
            sr().suonaGrammofono();
        }
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_100300() { return std::make_unique<Gramophone100300>(); }

}  // namespace vh::rooms
