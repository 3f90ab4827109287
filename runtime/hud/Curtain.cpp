/*
 * Fades a black rectangle in and out around a scene change. Constructing a curtain makes it the
 * current one and registers it with the scene change; destruction undoes both. The fades return at
 * once and finish their work in tween and timer callbacks.
 */
#include "runtime/hud/Curtain.h"

#include "engine/tween/Tween.h"

namespace vh {

namespace {

Curtain* g_curtain = nullptr;

}  // namespace

Curtain::Curtain(engine::Group& hud) {
    fadeRect = engine::Rect::create(0, 0, 1280, 800);
    fadeRect->name = "fadeRect";
    fadeRect->anchorX = 0;
    fadeRect->anchorY = 0;
    fadeRect->fill = engine::Color{0, 0, 0, 1};
    fadeRect->alpha = 0;
    hud.insert(0, fadeRect);
    g_curtain = this;
    registerSceneCurtain(this);
}

Curtain::~Curtain() {
    // Destroying an older curtain leaves the pointer alone when a newer one has taken it.
    if (g_curtain == this) g_curtain = nullptr;
    unregisterSceneCurtain(this);
}

Curtain& curtain() {
    if (!g_curtain) throw engine::Error("the curtain used before the start-up made it");
    return *g_curtain;
}

bool hasCurtain() { return g_curtain != nullptr; }

void Curtain::sceneFadeIn(std::function<void()> callback) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    auto ref = live_.ref();
    engine::tweens().to(fadeRect, {{"alpha", 1}},
                        {.time = fadeInTime,
                         .tag = "GameUI",
                         .onComplete = [ref, cb = std::move(callback)]() mutable {
                             // The curtain may be destroyed during the fade or the 100 ms wait, so
                             // both steps check it; the callback is then dropped uncalled.
                             if (!ref.get()) return;
                             engine::timers().performWithDelay(100, [ref, cb = std::move(cb)] {
                                 if (ref.get() && cb) cb();
                             });
                         }});
}

void Curtain::sceneFadeOut() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    auto ref = live_.ref();
    // Counted from the call, not the tween's end: 250 + 50 gives 300 ms.
    engine::timers().performWithDelay(fadeOutTime + 50, [ref] {
        if (Curtain* self = ref.get()) self->setBackButtonEnabled(true);
    });
    engine::tweens().to(fadeRect, {{"alpha", 0}}, {.time = fadeOutTime, .tag = "GameUI", .onComplete = [ref] {
                                                       if (Curtain* self = ref.get()) sceneCurtainOpened(self);
                                                   }});
}

void Curtain::setBackButtonEnabled(bool enabled) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    // Stored before the handler runs, so the flag already holds the new value there, and changes
    // even with no handler set.
    backButtonEnabled = enabled;
    if (onBackButtonEnabled) onBackButtonEnabled(enabled);
}

}  // namespace vh
