#include "frontend/Frontend.h"

#include <memory>

#include "engine/scene/Scene.h"
#include "frontend/Intro.h"
#include "frontend/Language.h"
#include "frontend/Menu.h"

namespace vh {

void registerFrontendScenes() {
    auto& m = engine::scenes();
    m.registerScene("intro", [] { return std::make_unique<IntroScene>(); });
    m.registerScene("titolo", [] { return std::make_unique<TitoloScene>(); });
    m.registerScene("menu", [] { return std::make_unique<MenuScene>(); });
    m.registerScene("language", [] { return std::make_unique<LanguageScene>(); });
}

}  // namespace vh
