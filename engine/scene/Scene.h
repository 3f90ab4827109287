#pragma once
// The scene manager: a registry of scene factories and the change from one
// scene to the next.
//
// A change asked for with gotoScene() is carried out at a safe point, at the
// start of the next frame, never inside the caller's event. Its order:
//   1. the new scene object is made by its factory;
//   2. the old scene's exit();
//   3. the new scene's create(), then willEnter() (currentName() already
//      reports the new name);
//   4. the transition effect: "crossFade" (the old view fades out while the
//      new fades in, over the time), "fade" (the old view fades to black in
//      half the time, then the new fades in), anything else at once;
//   5. the new scene's enter();
//   6. the old scene's didExit() and destroy(); the old scene is discarded.
// Scenes are discarded on every change and built afresh on the next visit.
// Requests made while a change runs are carried out after it, in order.
// Names made only of digits are frame ids: "0100000", "100000" and 100000
// name the same scene. Every handler runs through the loop's error boundary.
//
// Each visit of a scene has its own Lifetime: every step of the scene runs
// with it current, so what the scene starts (timers, tweens, listeners,
// emitters...) belongs to the visit, and the lifetime ends right after the
// scene's exit step. didExit and destroy run with the ended lifetime
// current: they can release, never start.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"

namespace engine {

// The same event reaches every step of one change, old and new scene alike.
struct SceneEvent {
    // The parameters handed to gotoScene (an empty object when none).
    nlohmann::json params = nlohmann::json::object();
    std::string fromScene;  // the scene being left ("" for the first change)
    std::string toScene;    // the scene being entered
};

class Scene {
public:
    virtual ~Scene() = default;

    // The scene's display group, made by the manager before create().
    std::shared_ptr<Group> view;
    // The scene's (normalised) name, set before create().
    std::string name;
    // This visit's owner of what the scene starts, made before create() and
    // ended after exit().
    std::shared_ptr<Lifetime> lifetime;

    virtual void create(const SceneEvent&) {}
    virtual void willEnter(const SceneEvent&) {}
    virtual void enter(const SceneEvent&) {}
    virtual void exit(const SceneEvent&) {}
    virtual void didExit(const SceneEvent&) {}
    virtual void destroy(const SceneEvent&) {}
};

using SceneFactory = std::function<std::unique_ptr<Scene>()>;
// Maps a (normalised) name to a factory, or to an empty function when the
// name is no scene.
using SceneResolver = std::function<SceneFactory(const std::string& name)>;

class SceneManager {
public:
    explicit SceneManager(Loop& loop);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // "0100000" -> "100000"; names that are not all digits stay as they are.
    static std::string normalizeName(const std::string& name);

    void registerScene(const std::string& name, SceneFactory factory);
    void registerScene(int64_t id, SceneFactory factory) { registerScene(std::to_string(id), std::move(factory)); }
    // Consulted for names that have no registered factory.
    void setResolver(SceneResolver resolver);
    bool hasScene(const std::string& name) const;

    // Asks for a change to `name`. An unknown name prints a console line when
    // the change comes due, and nothing changes.
    void gotoScene(const std::string& name, const std::string& effect = "", Ms timeMs = 0,
                   nlohmann::json params = nlohmann::json::object());
    void gotoScene(const char* name, const std::string& effect = "", Ms timeMs = 0,
                   nlohmann::json params = nlohmann::json::object()) {
        gotoScene(std::string(name), effect, timeMs, std::move(params));
    }
    void gotoScene(int64_t id, const std::string& effect = "", Ms timeMs = 0,
                   nlohmann::json params = nlohmann::json::object()) {
        gotoScene(std::to_string(id), effect, timeMs, std::move(params));
    }

    // The scene shown now ("" before the first); already the new name from
    // the new scene's create step on.
    const std::string& currentName() const { return currentName_; }
    // The scene shown before the current one ("" when none).
    const std::string& previousName() const { return previousName_; }
    Scene* currentScene() const { return current_.get(); }
    // The current scene when it has that name, else nullptr.
    Scene* getScene(const std::string& name) const;
    Scene* getScene(int64_t id) const { return getScene(std::to_string(id)); }

    // Whether a change is under way (a transition running) or waiting.
    bool isChanging() const { return changing_ || !pending_.empty(); }
    // The group holding the scene views; it sits at the bottom of the stage.
    const std::shared_ptr<Group>& root() const { return root_; }

    // Asks the display to decode ahead, one a loop frame, the pictures the
    // scene showed when it was last shown (nothing for a scene not shown
    // yet): a caller that knows a change is coming (the game's curtain)
    // calls it before the change, so the change finds them decoded.
    void prefetch(const std::string& name);

    // The transition tick (registered as a Phase::Pre frame listener).
    void tick(Ms now);

private:
    struct Request {
        std::string name;
        std::string effect;
        Ms time = 0;
        nlohmann::json params;
    };
    enum class Effect { None, CrossFade, Fade };

    SceneFactory findFactory(const std::string& name) const;
    void schedule();
    void runNext();
    bool start(Request& req);
    void finish();
    void attachRoot();
    void call(Scene* s, void (Scene::*step)(const SceneEvent&));

    Loop& loop_;
    ListenerId listener_ = 0;
    std::shared_ptr<Group> root_;
    std::unordered_map<std::string, SceneFactory> factories_;
    SceneResolver resolver_;

    std::deque<Request> pending_;
    bool scheduled_ = false;
    bool changing_ = false;

    std::unique_ptr<Scene> current_;
    std::unique_ptr<Scene> old_;
    std::string currentName_, previousName_;
    SceneEvent event_;
    Effect effect_ = Effect::None;
    Ms effectStart_ = 0, effectTime_ = 0;
    // The pictures each scene showed when it was last left.
    std::unordered_map<std::string, std::vector<std::string>> pictures_;
};

// The scene manager of the current loop.
inline SceneManager& scenes() { return Loop::current().service<SceneManager>(); }

}  // namespace engine
