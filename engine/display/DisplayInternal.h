#pragma once
// Private parts of the display facility shared by its source files.
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>

#include "engine/display/Display.h"
#include "engine/loop/Lifetime.h"
#include "engine/loop/Loop.h"

namespace engine {

struct Display::Impl {
    explicit Impl(Display* self) : live(self) {}
    // Weak references of the display for the ties of its listeners.
    Liveness<Display> live;
    // Every live texture made on this display's renderer; the display
    // destroys what is left when it goes, so a texture that outlives it
    // holds nothing.
    std::unordered_set<Texture*> textures;
    // Open fonts by (file, synthetic bold, pixel size).
    std::map<std::tuple<std::string, bool, int>, TTF_Font*> fonts;
    std::set<std::string> warnedFonts;
    // A 1 x 1 white texture: solid shapes are drawn with it, so every
    // renderer applies the same blend modes to shapes and pictures.
    std::shared_ptr<Texture> white;
    Loop* loop = nullptr;
    ListenerId frameListener = 0;
    ListenerId sdlListener = 0;
    bool videoInit = false;
    bool ttfInit = false;
    // The resize listeners in the order they were added.
    std::vector<std::pair<ListenerId, std::function<void()>>> resizeListeners;
    ListenerId nextResizeListener = 1;
};

// Registered font files by name ("" is the system font).
std::map<std::string, std::string>& fontRegistry();

}  // namespace engine
