#pragma once
// The placeholder pictures: backgrounds, darkness overlays, sheet atlases,
// item icons and the pictures of the asset list.
#include <string>
#include <vector>

#include "Content.h"
#include "Paint.h"
#include "Sheets.h"

namespace content {

// Bumped whenever a painter changes, so that the build repaints.
constexpr int kPainterVersion = 9;

void paintBackground(Canvas& c, const Frame& f, const std::vector<const Object*>& objects, bool lit);
void paintDarkness(Canvas& c, const std::string& mood);
void paintAtlas(Canvas& c, const Descriptor& d, const std::string& sheetId, const Content& content);
void paintItemIcon(Canvas& c, const Item& item);
void paintSplash(Canvas& c);
// Returns false for a recipe it does not know.
bool paintAsset(Canvas& c, const Asset& a);
bool knownPictureRecipe(const std::string& recipe);

}  // namespace content
