// The launch picture `syncDB` of the start-up. No other scene enters it.
#include "runtime/startup/StartupScenes.h"

#include "runtime/scene/ScreenScene.h"

#include "engine/files/Files.h"
#include "engine/scene/Scene.h"
#include "runtime/core/Globals.h"
#include "runtime/core/SceneChange.h"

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
        if (isChangingScene()) engine::scenes().gotoScene("intro", kDefaultSceneEffect, kDefaultSceneTime);
        else gotoScene("intro");
    }
};

}  // namespace

void registerStartupScenes() {
    auto& m = engine::scenes();
    m.registerScene("syncDB", [] { return std::make_unique<SyncDBScene>(); });
}

}  // namespace vh
