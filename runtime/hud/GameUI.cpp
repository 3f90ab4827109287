#include "runtime/hud/GameUI.h"

#include "engine/loop/Lifetime.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "engine/widget/Widget.h"

namespace vh {

namespace {

// The HUD of this run.
GameUI* g_current = nullptr;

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
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (isChangingScene) {
        engine::print("Cambio scena già in corso");
        return;
    }
    isChangingScene = true;
    // The curtain's timer and tween reach this HUD only while it exists: a
    // HUD made later, even at the same address, is not this one.
    auto w = weak();
    engine::tweens().to(fadeRect, {{"alpha", 1}},
                        {.time = fadeInTime,
                         .tag = "GameUI",
                         .onComplete = [w, cb = std::move(callback)]() mutable {
                             if (!w.lock()) return;
                             engine::timers().performWithDelay(100, [w, cb = std::move(cb)] {
                                 if (w.lock() && cb) cb();
                             });
                         }});
}

void GameUI::sceneFadeOut() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    auto w = weak();
    engine::timers().performWithDelay(fadeOutTime + 50, [w] {
        if (auto t = w.lock()) t->ui->setBackButtonEnabled(true);
    });
    engine::tweens().to(fadeRect, {{"alpha", 0}}, {.time = fadeOutTime, .tag = "GameUI", .onComplete = [w] {
                                                       if (auto t = w.lock()) t->ui->isChangingScene = false;
                                                   }});
}

void GameUI::setBackButtonEnabled(bool enabled) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    backButtonEnabled = enabled;
    if (auto b = std::dynamic_pointer_cast<engine::ImageButton>(backButton)) b->setEnabled(enabled);
}

}  // namespace vh
