// The two small scenes of the start-up: the launch picture `syncDB` and the
// old language chooser `language`. No other scene enters them.
#include "runtime/core/StartupScenes.h"

#include "runtime/scene/ScreenScene.h"

#include "engine/files/Files.h"
#include "engine/scene/Scene.h"
#include "engine/widget/Widget.h"
#include "runtime/core/Globals.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/Settings.h"
#include "runtime/hud/GameUI.h"

namespace vh {

namespace {

// The path of a resource; nothing for a name the files service refuses.
std::optional<std::string> resourcePath(const std::string& name) {
    return engine::files().path(engine::Folder::Resource, name);
}

class SyncDBScene : public ScreenScene {
protected:
    void onCreate(const engine::SceneEvent&) override {
        auto path = resourcePath("Default_1280.png");
        if (auto img = path ? engine::Image::create(*path, 1280, 800) : nullptr) {
            img->anchorX = 0;
            img->anchorY = 0;
            view->insert(img);
        }
        // Entered through gotoScene the curtain is already shut and the
        // change still under way: ask the scene manager straight away, or
        // the request would be dropped as a second change.
        if (hasGameUI() && gameUI().isChangingScene) engine::scenes().gotoScene("intro", kDefaultSceneEffect, kDefaultSceneTime);
        else gotoScene("intro");
    }
};

class LanguageScene : public ScreenScene {
protected:
    void onCreate(const engine::SceneEvent&) override {
        static const char* const kCodes[] = {"it", "en", "fr", "ja", "de", "es"};
        for (int i = 0; i < 6; ++i) {
            std::string code = kCodes[i];
            auto path = resourcePath("Grafica/flag_" + code + ".png");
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
        }
        engine::TextOptions t;
        t.text = "Back";
        t.size = 40;
        auto back = engine::Text::create(t);
        back->anchorX = 0;
        back->x = _viewOriginX + 50;
        back->y = 550;
        back->addTouchListener([](const engine::TouchEvent& e) {
            if (e.phase == "ended") gotoScene("options");
            return true;
        });
        view->insert(back);
    }

private:
    static void choose(const std::string& code) {
        settings.lang = code;
        saveSettings();
        gotoScene("options");
    }
};

}  // namespace

void registerStartupScenes() {
    auto& m = engine::scenes();
    m.registerScene("syncDB", [] { return std::make_unique<SyncDBScene>(); });
    m.registerScene("language", [] { return std::make_unique<LanguageScene>(); });
}

}  // namespace vh
