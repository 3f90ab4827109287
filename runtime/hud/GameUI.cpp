#include "runtime/hud/GameUI.h"

#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "engine/widget/Widget.h"

namespace vh {

namespace {

// The HUD of this run; timers and tweens of the curtain reach it only while
// it is this one.
GameUI* g_current = nullptr;

bool alive(const GameUI* ui) { return ui != nullptr && ui == g_current; }

}  // namespace

GameUI::GameUI(engine::Group& stage) {
    group = engine::Group::create();
    group->name = "gameUI";
    group->alpha = 0;   // hidden until the first show()
    stage.insert(group);

    fadeRect = engine::Rect::create(0, 0, 1280, 800);
    fadeRect->name = "fadeRect";
    fadeRect->anchorX = 0;
    fadeRect->anchorY = 0;
    fadeRect->fill = engine::Color{0, 0, 0, 1};
    fadeRect->alpha = 0;
    group->insert(0, fadeRect);

    g_current = this;
}

GameUI::~GameUI() {
    if (g_current == this) g_current = nullptr;
    if (group) group->removeSelf();
}

GameUI& gameUI() {
    if (!g_current) throw engine::Error("gameUI used before the start-up made it");
    return *g_current;
}

bool hasGameUI() { return g_current != nullptr; }

// ---- scene change handshake ------------------------------------------------

void GameUI::sceneFadeIn(std::function<void()> callback) {
    if (isChangingScene) {
        engine::print("Cambio scena già in corso");
        return;
    }
    isChangingScene = true;
    GameUI* self = this;
    engine::tweens().to(fadeRect, {{"alpha", 1}},
                        {.time = fadeInTime,
                         .tag = "GameUI",
                         .onComplete = [self, cb = std::move(callback)]() mutable {
                             if (!alive(self)) return;
                             engine::timers().performWithDelay(100, [self, cb = std::move(cb)] {
                                 if (alive(self) && cb) cb();
                             });
                         }});
}

void GameUI::sceneFadeOut() {
    GameUI* self = this;
    engine::timers().performWithDelay(fadeOutTime + 50, [self] {
        if (alive(self)) self->setBackButtonEnabled(true);
    });
    engine::tweens().to(fadeRect, {{"alpha", 0}}, {.time = fadeOutTime, .tag = "GameUI", .onComplete = [self] {
                                                       if (alive(self)) self->isChangingScene = false;
                                                   }});
}

void GameUI::setBackButtonEnabled(bool enabled) {
    backButtonEnabled = enabled;
    if (auto b = std::dynamic_pointer_cast<engine::ImageButton>(backButton)) b->setEnabled(enabled);
}

}  // namespace vh
