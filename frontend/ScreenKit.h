#pragma once
// What the painted front-end screens (options, the clue book, the credits,
// the end and link screens) share: resource paths, invisible buttons placed
// by their top-left corner, the common back button, texts in the player's
// language, a sheet with its atlas, and the opener of web addresses.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/Display.h"
#include "engine/widget/Widget.h"
#include "runtime/core/Sheets.h"

namespace vh::screen {

// The absolute path of a resource ("" when the resource folder is unset).
std::string resourcePath(const std::string& name);

// An invisible image button ("Grafica/1px.png" stretched) of that size with
// its top-left corner at (left, top), named `id`, running onRelease (when
// given) on release. Null when the picture is missing.
std::shared_ptr<engine::ImageButton> invisibleButton(const std::string& id, double left, double top, double w,
                                                     double h, std::function<void()> onRelease = {});

// The back button of every screen but the menu and the cinematic: 175 x 180
// times the HUD scale at the top-left corner of the visible area, named
// `id`. On release it runs `leave` once: a press while a change of scene
// runs (the screen's own curtain still opening, or a change already asked
// for) does nothing.
std::shared_ptr<engine::ImageButton> backButton(const std::string& id, std::function<void()> leave);

// Whether a change of scene is under way now (the HUD's busy flag).
bool changingScene();

// The text of that id in the player's language; nothing when the record is
// missing or has no text in that language.
std::optional<std::string> textInLanguage(int id);
// The same, falling back to English.
std::optional<std::string> textOrEnglish(int id);

// A word of the text table (English when the player's language lacks it) in
// the screens' light lettering, centred on (x, y) and shrunk from `size` until
// it fits `maxWidth`, so it reads on the dark boards and plates it labels.
std::shared_ptr<engine::Text> boardWord(const char* name, int textId, double x, double y, double size,
                                        double maxWidth);

// Opens a web address. Only http and https addresses are opened; anything
// else (an empty text, another scheme) prints a console line and counts as
// a failure. False also when the platform cannot open it.
bool openAddress(const std::string& url);

// A sheet descriptor with its atlas, as a screen holds it for its visit.
struct LoadedSheet {
    const SheetDescriptor* descriptor = nullptr;
    std::shared_ptr<engine::ImageSheet> atlas;
    bool has(const std::string& frame) const;
};
LoadedSheet loadSheet(const std::string& modulePath);
// A new picture of a sheet frame at its place on the canvas, named after the
// frame; null when the sheet or the frame is missing.
std::shared_ptr<engine::Image> sheetImage(const LoadedSheet& sheet, const std::string& frame);

// Registers a custom font name from a font file of the resource folder;
// false (and a console line) when the file is missing.
bool registerResourceFont(const std::string& fontName, const std::string& file);

}  // namespace vh::screen
