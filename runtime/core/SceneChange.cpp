#include "runtime/core/SceneChange.h"

#include "engine/scene/Scene.h"
#include "runtime/hud/Curtain.h"

namespace vh {

SceneName::SceneName(std::string_view s) : name_(engine::SceneManager::normalizeName(std::string(s))) {}

namespace {

// Whether the scene manager knows the scene; without a manager nothing can
// be checked and the request goes on as asked.
bool sceneExists(const std::string& name) {
    auto* m = engine::loop().findService<engine::SceneManager>();
    return !m || m->hasScene(name);
}

}  // namespace

bool sceneExists(const SceneName& name) { return sceneExists(name.str()); }

void gotoScene(const SceneName& name, std::string effect, engine::Ms time, nlohmann::json params) {
    // A scene that does not exist is refused here, before the curtain
    // closes: a change that cannot end would leave the HUD busy for ever.
    if (!sceneExists(name.str())) {
        engine::print("scene not found: " + name.str() + " (the change is refused)");
        return;
    }
    if (effect.empty()) effect = kDefaultSceneEffect;
    if (params.is_null()) params = nlohmann::json::object();
    if (!hasCurtain()) {
        // No HUD (a test of one module): no curtain to close.
        engine::scenes().gotoScene(name.str(), effect, time, std::move(params));
        return;
    }
    // The frame's pictures decode while the curtain closes.
    engine::scenes().prefetch(name.str());
    Curtain& ui = curtain();
    // Also when the request is dropped below: the running change enables it
    // again at its end.
    ui.setBackButtonEnabled(false);
    ui.sceneFadeIn([n = name.str(), effect = std::move(effect), time, params = std::move(params)]() mutable {
        engine::scenes().gotoScene(n, effect, time, std::move(params));
        // The scene could still fail to be made; then no scene opens the
        // curtain, so the HUD opens it again once the manager has given up.
        engine::loop().post([n] {
            auto* m = engine::loop().findService<engine::SceneManager>();
            if (!m || m->isChanging() || m->currentName() == n || !hasCurtain()) return;
            curtain().sceneFadeOut();
        });
    });
}

std::string currentSceneName() {
    if (auto* m = engine::loop().findService<engine::SceneManager>()) return m->currentName();
    return {};
}

}  // namespace vh
