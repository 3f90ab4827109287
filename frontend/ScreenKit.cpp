/*
 * Builds the buttons, labels and sheet pictures that screens put on show, looks up texts and opens
 * web addresses. resourcePath turns resource names into paths for the button factories and the
 * font registration. The button and picture factories return null when they cannot build, so
 * callers test the result. The back button also depends on state kept outside this namespace: the
 * HUD scale for its size, the view origin for its place and the scene-change flag for whether a
 * press counts. A sheet is loaded once with loadSheet and then passed to sheetImage for each
 * picture.
 */
#include "frontend/ScreenKit.h"
#include "runtime/core/SceneChange.h"

#include "engine/device/Device.h"
#include "engine/files/Files.h"
#include "engine/loop/Loop.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Globals.h"
#include "runtime/core/Settings.h"
#include "runtime/core/Testi.h"
#include "runtime/hud/GameUI.h"

namespace vh::screen {

std::string resourcePath(const std::string& name) {
    return engine::files().path(engine::Folder::Resource, name).value_or(std::string());
}

std::shared_ptr<engine::ImageButton> invisibleButton(const std::string& id, double left, double top, double w,
                                                     double h, std::function<void()> onRelease) {
    engine::ImageButtonOptions o;
    o.id = id;
    o.defaultFace = engine::ButtonFace::file(resourcePath("Grafica/1px.png"));
    o.width = w;
    o.height = h;
    // An empty std::function throws when called, so the release handler is set only when there is
    // something to run.
    if (onRelease)
        o.onRelease = [onRelease = std::move(onRelease)](engine::ImageButton&, const engine::TouchEvent&) { onRelease(); };
    auto b = engine::ImageButton::create(o);
    if (!b) return nullptr;
    b->name = id;
    // With both anchors at 0, x and y mean the top-left corner, which is what left and top hold.
    b->anchorX = 0;
    b->anchorY = 0;
    b->x = left;
    b->y = top;
    return b;
}

bool changingScene() { return isChangingScene(); }

std::shared_ptr<engine::ImageButton> backButton(const std::string& id, std::function<void()> leave) {
    const double s = gameUI().scale;
    engine::ImageButtonOptions o;
    o.id = id;
    o.defaultFace = engine::ButtonFace::file(resourcePath("Grafica/button_back.png"));
    o.overFace = engine::ButtonFace::file(resourcePath("Grafica/button_back_glow.png"));
    o.width = 175 * s;
    o.height = 180 * s;
    // The flag lives on the heap because the handler captures by value: every copy of the handler
    // then sees the same flag.
    auto used = std::make_shared<bool>(false);
    o.onRelease = [leave = std::move(leave), used](engine::ImageButton&, const engine::TouchEvent&) {
        if (*used || changingScene()) return;
        *used = true;
        // The flag is set before this call, so a release that arrives while leave is still running
        // does nothing.
        leave();
        // A change that was refused leaves the button usable again.
        if (!changingScene()) *used = false;
    };
    auto b = engine::ImageButton::create(o);
    if (!b) return nullptr;
    b->name = id;
    b->anchorX = 0;
    b->anchorY = 0;
    // At the top-left corner of the visible area, there again after every
    // window resize (for as long as the screen that made it lasts).
    auto place = [weak = std::weak_ptr<engine::ImageButton>(b)] {
        // The weak pointer lets the resize callback outlive the button: once the button is gone,
        // the callback does nothing.
        if (auto p = weak.lock()) {
            p->x = _viewOriginX;
            p->y = _viewOriginY;
        }
    };
    // The first call places the button now; the registration below covers only later changes of
    // the view.
    place();
    onViewChange(place);
    return b;
}

std::optional<std::string> textInLanguage(int id) {
    auto r = getTesto(id);
    if (!r) return std::nullopt;
    const std::string& t = r->text(settings.lang);
    if (t.empty()) return std::nullopt;
    return t;
}

std::optional<std::string> textOrEnglish(int id) {
    auto r = getTesto(id);
    // Unlike textInLanguage, this asks shown(), which falls back to English, so an empty result
    // means there is nothing to show in either language.
    if (!r || r->shown(settings.lang).empty()) return std::nullopt;
    return r->shown(settings.lang);
}

// The size drops by 1 until the word fits or is no longer above 12, so a very long word may still
// be wider than maxWidth. A missing text gives an empty label, not null.
std::shared_ptr<engine::Text> boardWord(const char* name, int textId, double x, double y, double size,
                                        double maxWidth) {
    engine::TextOptions o;
    o.text = textOrEnglish(textId).value_or("");
    o.font = isAndroid ? "TriniganFG" : "Trinigan FG";
    o.size = size;
    o.align = engine::TextAlign::Center;
    auto t = engine::Text::create(o);
    t->name = name;
    t->fill = {0.93f, 0.87f, 0.74f, 1};
    while (t->width() > maxWidth && t->size() > 12) t->setSize(t->size() - 1);
    t->x = x;
    t->y = y;
    return t;
}

bool openAddress(const std::string& url) {
    // The scheme is checked before the device sees the address, so no other kind of link reaches
    // openURL.
    if (!engine::Device::isWebAddress(url)) {
        engine::print("links: \"" + url + "\" is not an http or https address; not opened");
        return false;
    }
    return engine::device().openURL(url);
}

bool LoadedSheet::has(const std::string& frame) const {
    // A frame counts as present only when the atlas was built too, since sheetImage needs both.
    return descriptor && atlas && descriptor->getFrameIndex(frame).has_value();
}

LoadedSheet loadSheet(const std::string& modulePath) {
    LoadedSheet s;
    s.descriptor = requireSheet(modulePath);
    // The atlas is cut from the descriptor, so a missing sheet leaves both fields null; has and
    // sheetImage accept that state.
    if (s.descriptor) s.atlas = buildAtlas(*s.descriptor);
    return s;
}

std::shared_ptr<engine::Image> sheetImage(const LoadedSheet& sheet, const std::string& frame) {
    if (!sheet.descriptor || !sheet.atlas) return nullptr;
    auto img = newImageFromSheet(*sheet.descriptor, sheet.atlas, frame);
    if (img) img->name = frame;
    return img;
}

bool registerResourceFont(const std::string& fontName, const std::string& file) {
    // Checked first so that a missing file is reported and its name is never registered.
    if (!engine::files().exists(engine::Folder::Resource, file)) {
        engine::print("fonts: " + file + " is missing; \"" + fontName + "\" shows in the system font");
        return false;
    }
    engine::Text::registerFont(fontName, resourcePath(file));
    return true;
}

}  // namespace vh::screen
