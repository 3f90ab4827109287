// The chest of six drawers in the study (room 23, view 1). The tap rules of
// the frame move the drawers through their states; the first time all six
// stand at 0 the chest gives up its secret: the achievement "tiretti",
// 230015 to 1, three drawers out of play (230129, 230119, 230136 to -1),
// 230141 to 0, 230111 to -1, and the door's sound.
//
// The test runs after every state pair a rule of the frame sets, so it fires
// at the first pair after which all six read 0, before the rule's later
// pairs. Three of the drawers it reads become -1, so it passes once a game as
// long as no rule brings them back.
#include <array>
#include <memory>
#include <utility>

#include "runtime/online/gn.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {
namespace {

constexpr std::array<int64_t, 6> kDrawers = {230126, 230132, 230130, 230129, 230119, 230136};
constexpr std::array<std::pair<int64_t, int>, 6> kSecret = {
    {{230015, 1}, {230129, -1}, {230119, -1}, {230136, -1}, {230141, 0}, {230111, -1}}};

class Drawers230100 : public RoomScene {
    void onState(ObjectId, int) override { checkDrawers(); }

    static void checkDrawers() {
        auto& db = vhdb();
        for (int64_t d : kDrawers)
            if (db.getOggettoStato(d) != 0) return;
        unlockAchievement("tiretti");
        for (const auto& [id, state] : kSecret) setState(id, state);
        gameUI().playAudio("trg_05_porta", 1);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_230100() { return std::make_unique<Drawers230100>(); }

}  // namespace vh::rooms
