#pragma once
// The global scene change. Every change of screen goes through gotoScene():
// it disables the HUD's back button, closes the HUD's black curtain
// (gameUI().sceneFadeIn: 250 ms, then 100 ms) and only then asks the scene
// manager for the new scene. The new scene opens the curtain again from its
// enter step with gameUI().sceneFadeOut(). A request made while a change is
// under way is dropped with the console line "Cambio scena già in corso".
// A change to a scene the scene manager does not know is refused before the
// curtain closes, with the console line "scene not found: NAME ...".
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/loop/Loop.h"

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

// Whether the scene manager knows a scene of that name (true when there is
// no scene manager to ask). Controls of screens not built yet ask it.
bool sceneExists(const SceneName& name);

// The name of the scene shown now ("" before the first).
std::string currentSceneName();

}  // namespace vh
