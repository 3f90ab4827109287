#pragma once
// The global scene change. Every change of screen goes through gotoScene():
// it disables the back button, closes the black curtain (250 ms, then
// 100 ms) and only then asks the scene manager for the new scene. The new
// scene opens the curtain again from its enter step; the change is over once
// the curtain is open.
//
// The scene change owns its busy state (isChangingScene()): true from an
// accepted request until the curtain has opened again. A request made while
// a change is under way is refused here, with the console line
// "Cambio scena già in corso". A change to a scene the scene manager does
// not know is refused before the curtain closes, with the console line
// "scene not found: NAME ...".
//
// A change that must follow the one under way is asked for once with
// changeWhenOpen(): it runs as soon as the curtain is open again (at once
// when no change runs), with no timer that polls.
//
// The curtain itself is the HUD's: the scene change knows it only as a
// SceneCurtain, which the HUD's curtain registers while it exists. Without
// one (a test of one module) a change goes straight to the scene manager.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/loop/Loop.h"
#include "runtime/core/Globals.h"

namespace vh {

// A scene name: a module name ("menu") or a frame id given as a number or as
// decimal text; 100000 and "100000" name the same scene.
class SceneName {
public:
    SceneName(std::string_view s);
    SceneName(const char* s) : SceneName(std::string_view(s ? s : "")) {}
    SceneName(const std::string& s) : SceneName(std::string_view(s)) {}
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    SceneName(T id) : name_(std::to_string(static_cast<int64_t>(id))) {}
    const std::string& str() const { return name_; }

private:
    std::string name_;
};

inline constexpr const char* kDefaultSceneEffect = "crossFade";
inline constexpr engine::Ms kDefaultSceneTime = 100;

void gotoScene(const SceneName& name, std::string effect = kDefaultSceneEffect,
               engine::Ms time = kDefaultSceneTime, nlohmann::json params = nlohmann::json::object());

// Whether a change is under way: from an accepted request until the curtain
// has opened again.
bool isChangingScene();

// How a deferred change is made: through gotoScene (the curtain closes), or
// straight through the scene manager (no curtain, as a cinematic cut).
enum class ChangeVia { Curtain, SceneManager };

// Changes to `name` once no change is under way and the curtain is open:
// at once when that is so now, else right after the curtain has opened. One
// change waits at a time (a later call replaces it). Asked for during a
// visit, the wait belongs to that visit and ends with it; a new game or a
// reset drops it.
void changeWhenOpen(const SceneName& name, ChangeVia via = ChangeVia::Curtain);

// Whether the scene manager knows a scene of that name (true when there is
// no scene manager to ask). Controls of screens not built yet ask it.
bool sceneExists(const SceneName& name);

// The name of the scene shown now ("" before the first).
std::string currentSceneName();

// ---- the curtain ------------------------------------------------------------------

// What the scene change asks of the curtain that hides it.
class SceneCurtain {
public:
    // Closes; `closed` runs once it is black (and the pause after it).
    virtual void close(std::function<void()> closed) = 0;
    // Opens again (when no scene came to open it).
    virtual void open() = 0;
    virtual void setBackButtonEnabled(bool enabled) = 0;

protected:
    ~SceneCurtain() = default;
};

// The curtain registers itself when made, and leaves when destroyed; a new
// curtain starts with no change under way and none waiting.
void registerSceneCurtain(SceneCurtain* curtain);
void unregisterSceneCurtain(SceneCurtain* curtain);
// The registered curtain has opened after a change: the change is over, and
// the change waiting for it (changeWhenOpen) runs now.
void sceneCurtainOpened(SceneCurtain* curtain);

// ---- a change owed across a kill ----------------------------------------------------

// A frame that owes the player a change whatever happens next (the heart
// taken leads to the flashback) records it in its progress record, in the
// database step now open: a kill before the change is made does not lose it.
// The record holds for the visit that wrote it: entering the frame again or
// the owed frame ends it, and so does a new game's or a reset's fresh
// database.
void recordOwedChange(const NumId& fromFrame, const NumId& toFrame);
// Where Continue leads: the frame entered last, or the change that frame
// still owed when the game stopped (0: no frame was ever entered).
int64_t resumeFrame();

}  // namespace vh
