#include "rooms/RoomRegistry.h"
#include "runtime/core/SceneChange.h"

#include <map>
#include <memory>

#include "engine/loop/Loop.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomList.h"
#include "runtime/core/Globals.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"
#include "runtime/scene/VHScene.h"

namespace vh {

namespace rooms {
#define VH_DECLARE_ROOM(id) std::unique_ptr<engine::Scene> makeRoom_##id();
VH_OWN_ROOMS(VH_DECLARE_ROOM)
#undef VH_DECLARE_ROOM
}  // namespace rooms

namespace {

using Table = std::map<int64_t, engine::SceneFactory>;

const Table& compiledRooms() {
    static const Table t = [] {
        Table m;
#define VH_LIST_ROOM(id) m[id] = [] { return rooms::makeRoom_##id(); };
        VH_OWN_ROOMS(VH_LIST_ROOM)
#undef VH_LIST_ROOM
        return m;
    }();
    return t;
}

Table& registeredRooms() {
    static Table t;
    return t;
}

// Names made only of digits are frame ids.
std::optional<int64_t> frameIdOf(const std::string& name) {
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return toInteger(name);
}

// A frame without a row cannot be shown: the change is given up, and when it
// came through gotoScene the curtain, which is shut by now, opens again over
// the frame still shown.
std::unique_ptr<engine::Scene> refuseFrame(int64_t id) {
    engine::print("VHScene: frame " + std::to_string(id) + " has no row in tab_frame; it is not entered");
    if (isChangingScene()) gameUI().sceneFadeOut();
    return nullptr;
}

}  // namespace

engine::SceneFactory roomSceneFactory(const std::string& name) {
    auto id = frameIdOf(name);
    if (!id) return {};
    engine::SceneFactory own;
    if (auto it = registeredRooms().find(*id); it != registeredRooms().end()) own = it->second;
    else if (auto c = compiledRooms().find(*id); c != compiledRooms().end()) own = c->second;
    const int64_t frameId = *id;
    return [frameId, own]() -> std::unique_ptr<engine::Scene> {
        if (!vhdb().getFrame(frameId)) return refuseFrame(frameId);
        if (own) return own();
        return rooms::makePlainRoom();
    };
}

void registerRoomScenes() { engine::scenes().setResolver(roomSceneFactory); }

void registerRoom(int64_t frameId, engine::SceneFactory factory) {
    if (factory) registeredRooms()[frameId] = std::move(factory);
    else registeredRooms().erase(frameId);
}

void clearRegisteredRooms() { registeredRooms().clear(); }

}  // namespace vh
