/*
 * Remembers the last tween id of each object, fades and slides apart, so that a new request can
 * cancel the old tween while a fade and a slide of one object run side by side. Ids of finished
 * tweens stay until the next request, so whether something still moves is asked of the engine.
 */
#include "runtime/hud/HudTweens.h"

#include "engine/tween/Tween.h"

namespace vh {

void HudTweens::fadeAlpha(const engine::ObjectPtr& obj, double alpha, engine::Ms time) {
    if (!obj) return;
    auto& tw = engine::tweens();
    auto it = fades_.find(obj.get());
    if (it != fades_.end()) {
        tw.cancel(it->second);
        fades_.erase(it);
    }
    // The old fade is already cancelled here; left running, it would overwrite the value set at
    // once.
    if (time <= 0) {
        obj->alpha = alpha;
        return;
    }
    fades_[obj.get()] = tw.to(obj, {{"alpha", alpha}}, {.time = time});
}

void HudTweens::slideX(const engine::ObjectPtr& obj, double x, engine::Ms time, std::function<void()> onEnd) {
    if (!obj) return;
    stopSlide(obj.get());
    if (time <= 0) {
        obj->x = x;
        if (onEnd) onEnd();
        return;
    }
    engine::TweenOptions o;
    o.time = time;
    o.easing = engine::easing::inOutQuad;
    if (onEnd) o.onComplete = [ref = live_.ref(), onEnd](const engine::ObjectPtr&) {
        if (ref.get()) onEnd();
    };
    slides_[obj.get()] = engine::tweens().to(obj, {{"x", x}}, o);
}

bool HudTweens::fading(const engine::DisplayObject* obj) const {
    auto it = fades_.find(obj);
    return it != fades_.end() && engine::tweens().exists(it->second);
}

bool HudTweens::stopSlide(const engine::DisplayObject* obj) {
    auto it = slides_.find(obj);
    if (it == slides_.end()) return false;
    auto& tw = engine::tweens();
    // Read before the cancel, which ends the tween.
    const bool running = tw.exists(it->second);
    tw.cancel(it->second);
    slides_.erase(it);
    return running;
}

void cancelTimer(engine::TimerId& id) {
    if (id) engine::timers().cancel(id);
    id = 0;
}

}  // namespace vh
