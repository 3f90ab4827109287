#include "frontend/Frontend.h"

#include <memory>

#include "engine/scene/Scene.h"
#include "frontend/Intro.h"
#include "frontend/Menu.h"
#include "runtime/core/Startup.h"
#include "runtime/hud/GameUI.h"

namespace vh {

void registerFrontendScenes() {
    auto& m = engine::scenes();
    m.registerScene("intro", [] { return std::make_unique<IntroScene>(); });
    m.registerScene("titolo", [] { return std::make_unique<TitoloScene>(); });
    m.registerScene("menu", [] { return std::make_unique<MenuScene>(); });
}

void installFrontendScenes() {
    auto& hooks = startupHooks();
    auto before = hooks.registerScenes;
    hooks.registerScenes = [before] {
        if (before) before();
        registerFrontendScenes();
    };
    if (!hooks.playEffect)
        hooks.playEffect = [](const std::string& name, double volume) {
            if (hasGameUI()) gameUI().playAudio(name, volume);
        };
}

}  // namespace vh
