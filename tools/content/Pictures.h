#pragma once
// The placeholder pictures: backgrounds, darkness overlays, sheet atlases,
// item icons and the pictures of the asset list.
#include <array>
#include <string>
#include <vector>

#include "Content.h"
#include "Paint.h"
#include "Sheets.h"

namespace content {

// Bumped whenever a painter changes, so that the build repaints.
constexpr int kPainterVersion = 19;

// Where a picture is see-through, so that what the game draws behind it (the
// night sky, the storm at a window, a drawer, a cold room) or below it (the
// pieces under a puzzle's mask) shows there. Written "open=" on an asset
// line, items joined by ";" in the picture's own pixels:
//   sky             an exterior view's sky, above its ground (trees and house stay)
//   X,Y,W,H         a rectangle with a thin rim
//   w:X,Y,W,H       a window: a rectangle with a sash and panes
//   e:CX,CY,RX,RY   an ellipse with a soft rim
struct Openings {
    bool sky = false;
    std::vector<std::array<int, 4>> rects, windows;
    std::vector<std::array<double, 4>> ellipses;
    bool empty() const { return !sky && rects.empty() && windows.empty() && ellipses.empty(); }
};
// Reads an "open=" value; false (and `error` set) on a malformed item.
bool parseOpenings(const std::string& list, Openings& out, std::string* error = nullptr);
// Cuts the rectangles, windows and ellipses out of a painted picture.
void cutOpenings(Canvas& c, const Openings& o);

void paintBackground(Canvas& c, const Frame& f, const std::vector<const Object*>& objects, bool lit,
                     const Openings& open = {});
void paintDarkness(Canvas& c, const std::string& mood);
void paintAtlas(Canvas& c, const Descriptor& d, const std::string& sheetId, const Content& content);
void paintItemIcon(Canvas& c, const Item& item);
void paintSplash(Canvas& c);
// Returns false for a recipe it does not know.
bool paintAsset(Canvas& c, const Asset& a);
bool knownPictureRecipe(const std::string& recipe);

}  // namespace content
