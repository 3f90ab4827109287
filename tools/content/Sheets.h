#pragma once
// Sprite-sheet descriptors: the data file the game loads, the packer that lays
// out atlas rectangles from the sheet catalogue, and the rules every
// descriptor keeps.
#include <optional>
#include <string>
#include <vector>

#include "Content.h"

namespace content {

struct SheetFrame {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    bool trimmed = false;
    int sx = 0, sy = 0, sw = 0, sh = 0;  // place on the source canvas (trimmed only)
};

struct Descriptor {
    int contentW = 0, contentH = 0;
    std::vector<SheetFrame> frames;  // index order (byte order of the names)
    const SheetFrame* find(const std::string& name) const;
    int index(const std::string& name) const;  // 1-based, 0 when absent
};

// JSON text of a descriptor, and its reading. parse returns nothing and sets
// error when the text is not a descriptor.
std::string toJson(const Descriptor& d);
std::optional<Descriptor> parseDescriptor(const std::string& json, std::string& error);

// Lays out the sheet of the catalogue. Sheet frames without a size and place
// take the look of the object row that names them (its hotspot), or a place of
// their own. Fails (returns nothing, error set) when they do not fit.
std::optional<Descriptor> pack(const SheetSpec& sheet, const Content& c, std::string& error);

// The invariants of a descriptor; each broken rule is one message.
std::vector<std::string> invariantProblems(const Descriptor& d, const std::string& id);

// Differences between a descriptor and what the catalogue states about it.
std::vector<std::string> catalogueProblems(const Descriptor& d, const SheetSpec& sheet);

}  // namespace content
