/*
 * Builds a row of flag buttons and a text link back, placed from the left edge of the visible area
 * and moved with it when the view changes. Releasing a flag runs choose(), which writes the
 * settings before it leaves; the text link just leaves.
 */
#include "frontend/Language.h"

#include <optional>

#include "engine/files/Files.h"
#include "engine/widget/Widget.h"
#include "runtime/core/Globals.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/Settings.h"

namespace vh {

namespace {

// The path of a resource; nothing for a name the files service refuses.
std::optional<std::string> resourcePath(const std::string& name) {
    return engine::files().path(engine::Folder::Resource, name);
}

}  // namespace

void LanguageScene::onCreate(const engine::SceneEvent&) {
    static const char* const kCodes[] = {"it", "en", "fr", "ja", "de", "es"};
    for (int i = 0; i < 6; ++i) {
        std::string code = kCodes[i];
        auto path = resourcePath("Grafica/flag_" + code + ".png");
        // A flag whose picture has no path is skipped and its place stays empty, since x comes
        // from i: with "fr" (i = 2) missing, "ja" still stands 50 + 170 * 3 = 560 from the left
        // edge.
        if (!path) continue;
        engine::ImageButtonOptions o;
        o.id = code;
        o.defaultFace = engine::ButtonFace::file(*path);
        o.width = 150;
        o.height = 96;
        o.onRelease = [code](engine::ImageButton&, const engine::TouchEvent&) { choose(code); };
        auto b = engine::ImageButton::create(o);
        if (!b) continue;
        b->anchorX = 0;
        b->anchorY = 0;
        b->x = _viewOriginX + 50 + 170 * i;
        b->y = 350;
        view->insert(b);
        // The weak pointer keeps this callback from holding a removed flag alive.
        onViewChange([weak = std::weak_ptr<engine::ImageButton>(b), i] {
            if (auto p = weak.lock()) p->x = _viewOriginX + 50 + 170 * i;
        });
    }
    engine::TextOptions t;
    t.text = "Back";
    t.size = 40;
    auto back = engine::Text::create(t);
    back->anchorX = 0;
    back->x = _viewOriginX + 50;
    back->y = 550;
    onViewChange([weak = std::weak_ptr<engine::Text>(back)] {
        if (auto p = weak.lock()) p->x = _viewOriginX + 50;
    });
    back->addTouchListener([](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Ended) gotoScene("options");
        return true;
    });
    view->insert(back);
}

void LanguageScene::choose(const std::string& code) {
    settings.lang = code;
    saveSettings();
    gotoScene("options");
}

}  // namespace vh
