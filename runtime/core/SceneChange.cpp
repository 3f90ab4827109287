#include "runtime/core/SceneChange.h"

#include "engine/scene/Scene.h"
#include "runtime/hud/GameUI.h"

namespace vh {

SceneName::SceneName(std::string_view s) : name_(engine::SceneManager::normalizeName(std::string(s))) {}

void gotoScene(const SceneName& name, std::string effect, engine::Ms time, nlohmann::json params) {
    if (effect.empty()) effect = kDefaultSceneEffect;
    if (params.is_null()) params = nlohmann::json::object();
    if (!hasGameUI()) {
        // No HUD (a test of one module): no curtain to close.
        engine::scenes().gotoScene(name.str(), effect, time, std::move(params));
        return;
    }
    GameUI& ui = gameUI();
    // Also when the request is dropped below: the running change enables it
    // again at its end.
    ui.setBackButtonEnabled(false);
    ui.sceneFadeIn([n = name.str(), effect = std::move(effect), time, params = std::move(params)]() mutable {
        // A scene that cannot be made (not built, not registered) would
        // leave the curtain shut and every later change refused: the
        // curtain opens again on the scene that is there.
        if (!engine::scenes().hasScene(n)) {
            engine::print("scene not found: " + n + "; the curtain opens again");
            if (hasGameUI()) gameUI().sceneFadeOut();
            return;
        }
        engine::scenes().gotoScene(n, effect, time, std::move(params));
    });
}

std::string currentSceneName() {
    if (auto* m = engine::loop().findService<engine::SceneManager>()) return m->currentName();
    return {};
}

}  // namespace vh
