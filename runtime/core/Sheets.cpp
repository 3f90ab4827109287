// Sprite-sheet descriptors: decoding, module paths and the run's cache.
#include "runtime/core/Sheets.h"

#include <unordered_map>

#include "engine/files/Files.h"
#include "engine/loop/Loop.h"

namespace vh {

namespace {

// Gives a value only for a whole number within a billion of zero. 12 and 12.0 both give 12, while
// 12.5, text and a missing key give nothing.
std::optional<int> intField(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return std::nullopt;
    double d = it->get<double>();
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined behaviour.
    if (d < -1.0e9 || d > 1.0e9 || d != static_cast<double>(static_cast<int>(d))) return std::nullopt;
    return static_cast<int>(d);
}

// A module path segment: a plain file name part.
bool safeSegment(std::string_view s) {
    // The segment is joined into a resource path, so separators and the two dot names are refused:
    // they would lead to another directory. Other dots are allowed.
    if (s.empty() || s == "." || s == "..") return false;
    for (char c : s)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

// Owns the descriptors that requireSheet hands out as raw pointers. Adding further sheets does not
// move them.
std::unordered_map<std::string, std::unique_ptr<SheetDescriptor>>& cache() {
    static std::unordered_map<std::string, std::unique_ptr<SheetDescriptor>> c;
    return c;
}

}  // namespace

std::optional<int> SheetDescriptor::getFrameIndex(std::string_view name) const {
    auto it = frameIndex.find(name);
    if (it == frameIndex.end()) return std::nullopt;
    return it->second;
}

const engine::SheetFrame* SheetDescriptor::frame(int index) const {
    // Indexes count from 1, as in the descriptor data: 1 is the first element of the vector, while
    // 0 or one past the size gives null. The pointer refers into this descriptor and must not
    // outlive it.
    if (index < 1 || index > static_cast<int>(sheet.frames.size())) return nullptr;
    return &sheet.frames[static_cast<size_t>(index - 1)];
}

const engine::SheetFrame* SheetDescriptor::frame(std::string_view name) const {
    auto i = getFrameIndex(name);
    return i ? frame(*i) : nullptr;
}

// Decoding is all or nothing: the first malformed frame or index rejects the whole sheet, so
// callers never see a partly filled descriptor. Optional parts (frames, frameIndex, scale) may be
// missing.
std::optional<SheetDescriptor> SheetDescriptor::fromJson(const nlohmann::json& j, std::string modulePath,
                                                         std::string atlasPath) {
    auto bad = [&](const std::string& why) -> std::optional<SheetDescriptor> {
        engine::print("sheet " + modulePath + ": " + why);
        return std::nullopt;
    };
    if (!j.is_object() || !j.contains("sheet") || !j["sheet"].is_object()) return bad("no sheet record");
    const auto& sj = j["sheet"];
    SheetDescriptor d;
    d.modulePath = std::move(modulePath);
    d.atlasPath = std::move(atlasPath);
    auto w = intField(sj, "sheetContentWidth"), h = intField(sj, "sheetContentHeight");
    // A size of zero is accepted; only a missing, fractional or negative one is refused.
    if (!w || !h || *w < 0 || *h < 0) return bad("no content size");
    d.sheet.sheetContentWidth = *w;
    d.sheet.sheetContentHeight = *h;
    if (sj.contains("frames")) {
        if (!sj["frames"].is_array()) return bad("frames is not a list");
        for (const auto& fj : sj["frames"]) {
            if (!fj.is_object()) return bad("a frame is not a record");
            engine::SheetFrame f;
            auto x = intField(fj, "x"), y = intField(fj, "y");
            auto fw = intField(fj, "width"), fh = intField(fj, "height");
            if (!x || !y || !fw || !fh) return bad("a frame lacks x, y, width or height");
            f.x = *x;
            f.y = *y;
            f.width = *fw;
            f.height = *fh;
            auto sx = intField(fj, "sourceX"), sy = intField(fj, "sourceY");
            auto sw = intField(fj, "sourceWidth"), sh = intField(fj, "sourceHeight");
            // Trimming needs all four source fields. With only some of them the frame stays
            // untrimmed and the partial values are ignored, without rejecting the sheet.
            if (sx && sy && sw && sh) {
                f.trimmed = true;
                f.sourceX = *sx;
                f.sourceY = *sy;
                f.sourceWidth = *sw;
                f.sourceHeight = *sh;
            }
            d.sheet.frames.push_back(f);
        }
    }
    // This must follow the frames loop, since each index is checked against the number of frames
    // decoded. With 3 frames, 1 to 3 pass and 0 or 4 reject the sheet; with no frames, any entry
    // does.
    if (j.contains("frameIndex")) {
        const auto& ij = j["frameIndex"];
        if (!ij.is_object()) return bad("frameIndex is not a record");
        for (auto it = ij.begin(); it != ij.end(); ++it) {
            // Stricter than intField: an index written as 2.0 is refused here.
            if (!it->is_number_integer()) return bad("index of " + it.key() + " is not a whole number");
            int idx = it->get<int>();
            if (idx < 1 || idx > static_cast<int>(d.sheet.frames.size()))
                return bad("index of " + it.key() + " is out of range");
            d.frameIndex.emplace(it.key(), idx);
        }
    }
    if (j.contains("scale") && j["scale"].is_number()) {
        double s = j["scale"].get<double>();
        // A scale of zero or less, like one that is not a number, leaves the default in place
        // instead of failing the sheet.
        if (s > 0) d.scale = s;
    }
    return d;
}

// Maps a dotted module path to its data and picture files without checking that they exist. Any
// head other than the two below gives nothing.
std::optional<SheetPaths> sheetPaths(std::string_view modulePath) {
    auto dot = modulePath.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string_view head = modulePath.substr(0, dot), rest = modulePath.substr(dot + 1);
    if (head == "TP") {
        // Only the first dot separates, so the rest may hold dots: "TP.a.b" gives "TP/a.b.json"
        // and "TP/a.b.png".
        if (!safeSegment(rest)) return std::nullopt;
        std::string base = "TP/" + std::string(rest);
        return SheetPaths{base + ".json", base + ".png"};
    }
    if (head == "minigame") {
        auto dot2 = rest.find('.');
        if (dot2 == std::string_view::npos) return std::nullopt;
        std::string_view puzzle = rest.substr(0, dot2), sheet = rest.substr(dot2 + 1);
        // Exactly two parts must follow the head: "minigame.a.b" gives "minigame/a/b.json", while
        // "minigame.a" and "minigame.a.b.c" give nothing.
        if (!safeSegment(puzzle) || !safeSegment(sheet) || sheet.find('.') != std::string_view::npos)
            return std::nullopt;
        std::string base = "minigame/" + std::string(puzzle) + "/" + std::string(sheet);
        return SheetPaths{base + ".json", base + ".png"};
    }
    return std::nullopt;
}

// Reads and decodes a sheet on its first request and answers later ones from the cache. The cache
// keeps ownership of the result. Failures are not remembered, so asking again reads the file and
// prints the message again.
const SheetDescriptor* requireSheet(std::string_view modulePath) {
    std::string key(modulePath);
    auto& c = cache();
    if (auto it = c.find(key); it != c.end()) return it->second.get();
    auto paths = sheetPaths(modulePath);
    if (!paths) {
        engine::print("sheet " + key + ": not a descriptor module path");
        return nullptr;
    }
    auto j = engine::files().loadJson(engine::Folder::Resource, paths->dataFile);
    if (!j) {
        engine::print("sheet " + key + ": cannot read " + paths->dataFile);
        return nullptr;
    }
    auto d = SheetDescriptor::fromJson(*j, key, paths->atlasFile);
    if (!d) return nullptr;
    // The slot is created only once decoding has succeeded. Made earlier, a failure would leave a
    // null entry that later calls would return as a hit.
    auto& slot = c[key];
    slot = std::make_unique<SheetDescriptor>(std::move(*d));
    return slot.get();
}

const SheetDescriptor* requireFrameSheet(std::string_view frameId) {
    return requireSheet("TP." + std::string(frameId));
}

// Destroys the cached descriptors, so pointers obtained earlier from requireSheet dangle
// afterwards; the next request reads the file again.
void clearSheetCache() { cache().clear(); }

// The whole text must match; a message with anything added around it is not recognised.
bool isReleasedSheetError(std::string_view message) { return message == kReleasedSheetError; }

const SheetDescriptor& SheetInfo::get() const {
    // Release is tested first, so a released holder reports that error even when it has no
    // descriptor either.
    if (released_) throw engine::Error(kReleasedSheetError);
    if (!d_) throw engine::Error("sheetInfo holds no descriptor");
    return *d_;
}

}  // namespace vh
