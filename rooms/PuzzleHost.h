#pragma once
// The puzzle host scene: a room scene that hosts one minigame module
// (minigame/Minigame.h) and is the puzzle's link to the rest of the house.
//
// Everything a room scene has stays (background, object sprites, hotspots,
// tap rules, darkness, and the frame's atmosphere lines of content/rooms:
// rain, thunder, particles, fire, as a plain room runs them); the host adds,
// in its create step, after those lines (or at the frame's script line):
//   atmosphere()          what the frame builds of its own before the module
//   module()              the module of this visit: a member of the host,
//                         made and destroyed with it
//   the params            frameId, the record (frameParams), mainGrp
//                         (puzzleLayer(), layer3 by default), isSolved (the
//                         record's, else 0), the board (the record's under
//                         boardKey(), else a fresh startConfiguration()),
//                         itemFlags() read from the database, the solve's
//                         callbacks; then adjustParams() for what is the
//                         frame's own
//   module().init(params)
//   afterInit()           what the frame does once the module stands
// and in its exit step, before the base's: leaving(), then the module's
// onLeave(). Nothing else is owed at exit: timers, tweens, listeners and
// loops of the host and of its module belong to the visit and end with it,
// and the module itself goes with the host.
//
// The item hook: every pair written by a tap rule of the frame reaches the
// room scene's onState(object, state) ("070204=1" as 70204, 1). A host acts
// on its exact pairs only and ignores the rest; on a match it calls the
// module's insertion entry point.
//
// The solve (one rule for every puzzle): the module's solve() saves the
// record with isSolved 1 and runs worldEffects() in the same step, so the
// effects land exactly once even when the frame is left, the app suspended
// or killed during the end animation. worldEffects() writes the database
// only (object states with the writer's setState, in the order the puzzle
// needs, and keys of the record); nothing is redrawn yet. Later the module
// calls the host's presentation: the frame's objects are read again and
// redrawn once (they show the effects), then onSolve() plays the
// sounds and shows the texts. A solved puzzle re-entered draws its end state
// and writes nothing: neither runs again.
//
// A frame registers its host as any room scene: rooms/<frame id>.cpp with
// makeRoom_<id>() and X(<id>) in rooms/RoomList.h.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/loop/Lifetime.h"
#include "engine/scene/Scene.h"
#include "minigame/Minigame.h"
#include "rooms/PlainRoom.h"
#include "runtime/scene/VHScene.h"

namespace vh {

class PuzzleHost : public rooms::WeatherRoom {
public:
    // The module of this visit (a member of the host).
    virtual Minigame& module() = 0;

protected:
    // ---- what a frame gives -------------------------------------------------------
    // The start board when the record holds none (a new value every call).
    virtual nlohmann::json startConfiguration() { return nlohmann::json::array(); }
    // The record key of the board.
    virtual std::string boardKey() const { return "actualSolution"; }
    // The item flags, read from object states now.
    virtual std::map<std::string, int> itemFlags() { return {}; }
    // The layer lent to the module.
    virtual std::shared_ptr<engine::Group> puzzleLayer() { return layer3; }
    // What the frame builds before the module is loaded, after its
    // atmosphere lines (or at its script line).
    virtual void atmosphere() {}
    // Last changes to the params (a frame's own keys).
    virtual void adjustParams(MinigameParams&) {}
    virtual void afterInit() {}
    // The exit step's own work, before the module's onLeave.
    virtual void leaving() {}
    // The solve's database writes, once (see the top of this file).
    virtual void worldEffects(GameStateWriter& /*w*/, nlohmann::json& /*record*/) {}
    // The solve as the player sees it, after the objects were redrawn.
    virtual void onSolve() {}

    // The params as the host builds them (used by the create step; tests call it).
    MinigameParams buildParams();

    // The room base's create step: a host overrides the virtuals above
    // instead.
    void ownCreate(const engine::SceneEvent& e) override;
    void onExit(const engine::SceneEvent& e) override;

private:
    void showSolve();
    engine::Liveness<PuzzleHost> live_{this};
};

// The module of the puzzle frame shown now, as T; throws std::logic_error
// when the scene shown hosts no T (for the driver and the tests).
template <class T>
T& shownPuzzle() {
    auto* host = dynamic_cast<PuzzleHost*>(engine::scenes().currentScene());
    T* m = host ? dynamic_cast<T*>(&host->module()) : nullptr;
    if (!m) throw std::logic_error("the scene shown hosts no such puzzle");
    return *m;
}

}  // namespace vh
