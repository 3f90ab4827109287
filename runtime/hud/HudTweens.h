#pragma once
// The fades and slides of the HUD's own objects.
//
// A new fade (or slide) of an object replaces the one running on it, so the
// last request wins; a time of 0 sets the value at once (and runs a slide's
// end callback at once). Every HUD piece moves its objects through the one
// instance the HUD owns: a slide of the book button asked for by the bag
// replaces one asked for by the controls.
//
// Lifetimes: the tweens are the HUD's own, started by callers that are in a
// detached scope. A slide's end callback runs only while this object exists.
#include <cstdint>
#include <functional>
#include <map>

#include "engine/display/Display.h"
#include "engine/loop/Lifetime.h"
#include "engine/timer/Timer.h"

namespace vh {

class HudTweens {
public:
    HudTweens() = default;
    HudTweens(const HudTweens&) = delete;
    HudTweens& operator=(const HudTweens&) = delete;

    // Fades obj's alpha to `alpha` over `time` (nothing for a null obj).
    void fadeAlpha(const engine::ObjectPtr& obj, double alpha, engine::Ms time);
    // Slides obj's x to `x` over `time`, easing in and out; onEnd runs when
    // the slide ends (not when a later slide replaces it).
    void slideX(const engine::ObjectPtr& obj, double x, engine::Ms time, std::function<void()> onEnd = {});
    // Whether a fade started here is still running on obj.
    bool fading(const engine::DisplayObject* obj) const;
    // Cancels the slide running on obj, without its end callback. True when
    // one was running.
    bool stopSlide(const engine::DisplayObject* obj);

private:
    std::map<const engine::DisplayObject*, uint64_t> fades_, slides_;
    engine::Liveness<HudTweens> live_{this};
};

// Cancels a pending timer of the HUD and sets its id to 0 (none).
void cancelTimer(engine::TimerId& id);

}  // namespace vh
