/*
 * Gives the scene manager a name and a factory for each front-end screen. Registering builds no
 * scene; a factory makes a new object each time it is run and passes its ownership to the caller.
 */
#include "frontend/Frontend.h"

#include <memory>

#include "engine/scene/Scene.h"
#include "frontend/Credits.h"
#include "frontend/Intro.h"
#include "frontend/Language.h"
#include "frontend/Libro.h"
#include "frontend/LinkScreens.h"
#include "frontend/Menu.h"
#include "frontend/Options.h"

namespace vh {

void registerFrontendScenes() {
    auto& m = engine::scenes();
    // These names are the strings given to gotoScene(), so a renamed scene needs its callers
    // changed too.
    m.registerScene("intro", [] { return std::make_unique<IntroScene>(); });
    m.registerScene("titolo", [] { return std::make_unique<TitoloScene>(); });
    m.registerScene("menu", [] { return std::make_unique<MenuScene>(); });
    m.registerScene("options", [] { return std::make_unique<OptionsScene>(); });
    m.registerScene("libro", [] { return std::make_unique<LibroScene>(); });
    m.registerScene("creditsPage", [] { return std::make_unique<CreditsScene>(); });
    // One class serves two scenes; the kind tells them apart.
    m.registerScene("endmail", [] { return std::make_unique<LinkScreen>(LinkScreenKind::EndMail); });
    m.registerScene("more", [] { return std::make_unique<LinkScreen>(LinkScreenKind::More); });
    m.registerScene("language", [] { return std::make_unique<LanguageScene>(); });
}

}  // namespace vh
