// Atlases built from descriptors, and sheet frames placed on the canvas.
#include <SDL.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/files/Files.h"
#include "engine/loop/Loop.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Sheets.h"

namespace vh {

namespace {
// Every atlas built and still held by someone; the lifetime check counts them.
std::vector<std::weak_ptr<engine::ImageSheet>>& builtAtlases() {
    static std::vector<std::weak_ptr<engine::ImageSheet>> v;
    return v;
}

// The list holds weak pointers, so counting an atlas never keeps it alive. Entries that have
// expired are swept out here, on each new registration, which stops the list from growing over a
// long run. A null sheet is handed back without being recorded.
std::shared_ptr<engine::ImageSheet> remember(std::shared_ptr<engine::ImageSheet> sheet) {
    if (!sheet) return sheet;
    auto& v = builtAtlases();
    v.erase(std::remove_if(v.begin(), v.end(), [](const auto& w) { return w.expired(); }), v.end());
    v.push_back(sheet);
    return sheet;
}
}  // namespace

size_t liveAtlasCount() {
    size_t n = 0;
    // Atlases released since the last registration still have an entry here, so expired ones are
    // skipped; the list's size alone would count too many.
    for (const auto& w : builtAtlases()) n += !w.expired();
    return n;
}

// Nothing is cached: each successful call makes a new atlas, and this module keeps only a weak
// reference, so it lives as long as the caller or its images hold it.
std::shared_ptr<engine::ImageSheet> buildAtlas(const SheetDescriptor& descriptor) {
    auto path = engine::files().path(engine::Folder::Resource, descriptor.atlasPath);
    if (path && engine::files().exists(engine::Folder::Resource, descriptor.atlasPath))
        if (auto sheet = engine::ImageSheet::load(*path, descriptor.sheet.frames)) return remember(sheet);
    // Reached when the picture is absent or did not load. Only a descriptor that is not empty
    // treats that as a failure.
    if (!descriptor.empty()) {
        engine::print("sheet " + descriptor.modulePath + ": cannot load its atlas " + descriptor.atlasPath);
        return nullptr;
    }
    // The empty descriptor: an atlas without pictures, on a blank texture.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, 0);
    auto tex = engine::Texture::fromSurface(s);
    SDL_FreeSurface(s);
    return remember(engine::ImageSheet::create(tex, {}));
}

std::shared_ptr<engine::Image> newImageFromSheet(const SheetDescriptor& descriptor,
                                                 const std::shared_ptr<engine::ImageSheet>& loadedSheet,
                                                 std::string_view frameName) {
    auto index = descriptor.getFrameIndex(frameName);
    const engine::SheetFrame* f = index ? descriptor.frame(*index) : nullptr;
    // A found frame implies that the index has a value, so the index can be dereferenced below
    // without another check.
    if (!f || !loadedSheet) {
        engine::print("newImageFromSheet: no sheet frame " + std::string(frameName) + " in " + descriptor.modulePath);
        return nullptr;
    }
    // The image goes to the centre of its source canvas. An untrimmed frame is taken to fill 1280
    // by 800 and lands at 640, 400; a trimmed one with a 600 by 400 source lands at 300, 200.
    double sourceW = f->trimmed ? f->sourceWidth : 1280, sourceH = f->trimmed ? f->sourceHeight : 800;
    auto img = engine::Image::create(loadedSheet, *index, f->width, f->height);
    if (!img) return nullptr;
    img->x = sourceW / 2;
    img->y = sourceH / 2;
    return img;
}

}  // namespace vh
