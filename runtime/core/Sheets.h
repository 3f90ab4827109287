#pragma once
// Sprite-sheet descriptors: which rectangle of an atlas picture holds which
// named sheet frame, and where it was cut from on its source canvas.
//
// Descriptors are data files in the resource folder, found by their module
// path and kept loaded for the whole run (every visit gets the same record):
//   TP.<frame id>                       -> TP/<frame id>.json,  atlas TP/<frame id>.png
//   TP.<frame id>_<suffix>, TP.<name>   -> TP/<...>.json,       atlas TP/<...>.png
//   minigame.<id>_<name>.<sheet>        -> minigame/<id>_<name>/<sheet>.json,
//                                          atlas minigame/<id>_<name>/<sheet>.png
// File format: {"sheet": {"frames": [{x, y, width, height [, sourceX,
// sourceY, sourceWidth, sourceHeight]}...], "sheetContentWidth",
// "sheetContentHeight"}, "frameIndex": {name: 1-based index}[, "scale"]}.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/Display.h"

namespace vh {

struct Sheet {
    std::vector<engine::SheetFrame> frames;   // index 1 is frames[0]
    int sheetContentWidth = 0, sheetContentHeight = 0;
};

// One immutable descriptor.
struct SheetDescriptor {
    std::string modulePath;       // "TP.10000"
    std::string atlasPath;        // "TP/10000.png", relative to the resource folder
    Sheet sheet;
    std::map<std::string, int, std::less<>> frameIndex;   // name -> 1-based index
    std::optional<double> scale;

    const Sheet& getSheet() const { return sheet; }
    // The 1-based index of the name, or nothing.
    std::optional<int> getFrameIndex(std::string_view name) const;
    // The record at a 1-based index, or nullptr.
    const engine::SheetFrame* frame(int index) const;
    // The record of a name, or nullptr.
    const engine::SheetFrame* frame(std::string_view name) const;
    bool empty() const { return sheet.frames.empty(); }

    // Decodes a descriptor file; nothing (and a console line) when it is not
    // a valid descriptor.
    static std::optional<SheetDescriptor> fromJson(const nlohmann::json& j, std::string modulePath,
                                                   std::string atlasPath);
};

// The resource-relative data file and atlas picture of a module path;
// nothing for a path that is not a descriptor path.
struct SheetPaths {
    std::string dataFile, atlasFile;
};
std::optional<SheetPaths> sheetPaths(std::string_view modulePath);

// The descriptor of a module path, loaded on first use and kept for the run
// (nullptr and a console line when it cannot be loaded). Pointers stay valid
// for the whole run.
const SheetDescriptor* requireSheet(std::string_view modulePath);
// Shorthand: requireSheet("TP." + frame id).
const SheetDescriptor* requireFrameSheet(std::string_view frameId);
// Forgets every loaded descriptor (start-up of a new run).
void clearSheetCache();

// Builds the atlas of a descriptor from its picture in the resource folder.
// The empty descriptor gives an atlas without pictures. nullptr when the
// picture cannot be loaded.
std::shared_ptr<engine::ImageSheet> buildAtlas(const SheetDescriptor& descriptor);
// How many atlases made by buildAtlas are still held by anyone.
size_t liveAtlasCount();

// The error message raised when a frame's descriptor is reached after the
// frame released it. The crash handler tells this error apart by its whole
// message.
inline constexpr const char* kReleasedSheetError = "sheetInfo reached after its release";
bool isReleasedSheetError(std::string_view message);

// A scene's hold on its frame's descriptor (`sheetInfo`). Reaching the
// descriptor after release() throws engine::Error(kReleasedSheetError).
class SheetInfo {
public:
    SheetInfo() = default;
    explicit SheetInfo(const SheetDescriptor* d) : d_(d) {}
    const SheetDescriptor& operator*() const { return get(); }
    const SheetDescriptor* operator->() const { return &get(); }
    const SheetDescriptor& get() const;
    // Whether a descriptor is held (and not released).
    explicit operator bool() const { return d_ != nullptr && !released_; }
    bool released() const { return released_; }
    void release() { released_ = true; }

private:
    const SheetDescriptor* d_ = nullptr;
    bool released_ = false;
};

}  // namespace vh
