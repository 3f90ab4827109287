#pragma once
// A test's own call into the puzzle of the frame shown (a strike, a hit, a
// sheet laid), made as the frame's own work: with the frame's visit current,
// so that what the call starts (a timer, a tween) belongs to the visit and
// ends with it, as it does when a touch or a step of the frame starts it.
#include <utility>

#include "engine/loop/Lifetime.h"
#include "engine/scene/Scene.h"

namespace puzzletest {

template <class F>
void asTheFrame(F&& f) {
    engine::Scene* shown = engine::scenes().currentScene();
    engine::Lifetime::Scope visit(shown ? shown->lifetime : nullptr);
    std::forward<F>(f)();
}

}  // namespace puzzletest
