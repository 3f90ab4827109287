#pragma once
// The base of the front-end screens (the opening cinematic, the menu, the
// options, the clue book, the credits...).
//
// Like the room scene base it runs itself: its lifecycle steps are final and
// call the screen's hooks, and its enter step opens the HUD's curtain after
// the screen's own enter, so no screen can leave the curtain shut. What a
// screen starts belongs to its visit and ends right after its exit step
// (engine/loop/Lifetime.h).
#include "engine/scene/Scene.h"
#include "runtime/hud/GameUI.h"

namespace vh {

class ScreenScene : public engine::Scene {
public:
    void create(const engine::SceneEvent& e) final { onCreate(e); }
    void willEnter(const engine::SceneEvent& e) final { onWillEnter(e); }
    void enter(const engine::SceneEvent& e) final {
        onEnter(e);
        if (opensCurtain()) gameUI().sceneFadeOut();
    }
    void exit(const engine::SceneEvent& e) final { onExit(e); }
    void didExit(const engine::SceneEvent& e) final { onDidExit(e); }
    void destroy(const engine::SceneEvent& e) final { onDestroy(e); }

protected:
    // False for a screen that opens the curtain itself at a later moment.
    virtual bool opensCurtain() const { return true; }
    virtual void onCreate(const engine::SceneEvent&) {}
    virtual void onWillEnter(const engine::SceneEvent&) {}
    virtual void onEnter(const engine::SceneEvent&) {}
    virtual void onExit(const engine::SceneEvent&) {}
    virtual void onDidExit(const engine::SceneEvent&) {}
    virtual void onDestroy(const engine::SceneEvent&) {}
};

}  // namespace vh
