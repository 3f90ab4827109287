#pragma once
// Small helpers shared by the HUD's source files.
#include <memory>
#include <optional>
#include <string>

#include "engine/display/Display.h"
#include "engine/files/Files.h"
#include "engine/widget/Widget.h"

namespace vh::hud {

// The absolute path of a name in the resource folder ("" for a refused name).
inline std::string resourcePath(const std::string& name) {
    return engine::files().path(engine::Folder::Resource, name).value_or(std::string());
}

// An image button placed by its top-left corner, each face drawn at w x h.
// Null (and a console line) when its picture cannot be loaded.
inline std::shared_ptr<engine::ImageButton> makeButton(const std::string& id, const std::string& picture,
                                                       const std::string& pressed, double w, double h,
                                                       double left, double top) {
    engine::ImageButtonOptions o;
    o.id = id;
    o.defaultFace = engine::ButtonFace::file(resourcePath(picture));
    if (!pressed.empty()) o.overFace = engine::ButtonFace::file(resourcePath(pressed));
    o.width = w;
    o.height = h;
    auto b = engine::ImageButton::create(o);
    if (!b) return nullptr;
    b->anchorX = 0;
    b->anchorY = 0;
    b->x = left;
    b->y = top;
    b->name = id;
    return b;
}

}  // namespace vh::hud
