/*
 * Joins one minigame module to a room visit, from the params built in the create step to the leave
 * call at exit. A solve comes back through two callbacks, one that writes states and one that
 * shows them. Both reach the host through live_, so a late call on a destroyed host does nothing.
 */
#include "rooms/PuzzleHost.h"

#include "runtime/effects/Tuono.h"
#include "runtime/sound/SoundDirector.h"

namespace vh {

MinigameParams PuzzleHost::buildParams() {
    MinigameParams p;
    p.frameId = frameId().value_or(0);
    p.frameparams = frameParams.is_object() ? frameParams : nlohmann::json::object();
    p.mainGrp = puzzleLayer();
    p.scene = this;
    const auto solved = p.frameparams.find("isSolved");
    // A JSON true does not equal the number 1, so both forms are tested; a missing key or 0 gives
    // 0.
    p.isSolved = solved != p.frameparams.end() && (*solved == 1 || *solved == true) ? 1 : 0;
    const auto board = p.frameparams.find(boardKey());
    p.actualSolution = board != p.frameparams.end() && board->is_array() ? *board : startConfiguration();
    p.flags = itemFlags();
    p.onSolveCallBack = [ref = live_.ref()] {
        if (PuzzleHost* self = ref.get()) self->showSolve();
    };
    p.worldEffects = [ref = live_.ref()](GameStateWriter& w, nlohmann::json& record) {
        // The states are drawn by the presentation (showSolve), once.
        if (PuzzleHost* self = ref.get()) writeStates({}, [&] { self->worldEffects(w, record); });
    };
    // Runs last, so a frame can replace any field set above.
    adjustParams(p);
    return p;
}

void PuzzleHost::ownCreate(const engine::SceneEvent&) {
    atmosphere();
    module().init(buildParams());
    afterInit();
}

void PuzzleHost::onExit(const engine::SceneEvent&) {
    leaving();
    module().onLeave();
}

void PuzzleHost::showSolve() {
    VHScene::reloadObjects(*this);
    onSolve();
}

}  // namespace vh
