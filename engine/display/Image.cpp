// Textures, atlases, images and sprites.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "engine/display/DisplayInternal.h"
#include "engine/display/PictureDecoder.h"
#include "engine/display/PngDecode.h"
#include "engine/display/RenderBatch.h"
#include "engine/files/Files.h"

namespace engine {

// Turns picture files into renderer textures and draws them as still images, sheet frames and
// timed sprites. A load goes from the name to a normalised path, then through the display's
// picture cache and its queue of pictures asked for ahead; only when both miss is the file decoded
// here, with its "@HD" sibling tried first at a content scale of 2 or more. Each texture is
// registered with its display in adopt and leaves it in the destructor. Drawing reuses a kept quad
// while the stamps for view, parent and own moves still match, so any change of size or frame must
// spoil that quad. A sprite keeps only the moment its clock started and works out its frame from
// the time elapsed.
std::string hdVariant(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "@HD";
    return path.substr(0, dot) + "@HD" + path.substr(dot);
}

namespace {

// Without a loop the clock stands at 0, so the times worked out from it still make sense.
double loopNow() { return Loop::exists() ? Loop::current().now() : 0.0; }

// Time one picture of a sequence stays, in ms.
double frameDuration(const SpriteSequence& s) {
    // A time of 800 over 8 frames gives 100 ms each. A time of 0 or less falls back to about 33.3
    // ms, which keeps the division in Sprite::update from being by zero. The sequence must have
    // frames, as Sprite::create checks.
    double d = s.time / static_cast<double>(s.frames.size());
    return d > 0 ? d : 1000.0 / 30.0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Texture

Texture::~Texture() {
    if (tex_) {
        // The display holds this texture as a raw pointer, put there by adopt, so it has to go
        // before the object does.
        if (owner_) owner_->impl_->textures.erase(this);
        SDL_DestroyTexture(tex_);
    }
}

namespace {

// The largest side of a picture the game decodes, in pixels: the smaller of
// this and the renderer's own texture limit. A picture past it is refused
// from its header, before a byte of it is decoded.
constexpr uint32_t kMaxPictureSide = 8192;

// The largest side the renderer takes (0 when it names none).
uint32_t rendererLimit() {
    SDL_RendererInfo info;
    if (!Display::exists() || !Display::current().renderer() ||
        SDL_GetRendererInfo(Display::current().renderer(), &info) != 0)
        return 0;
    // A side the renderer gives as 0 means no limit is named; INT32_MAX stands in for it so that
    // the other side decides. With 16384 and 0 the result is 16384, with 0 and 0 it is 0.
    const int m = std::min(info.max_texture_width > 0 ? info.max_texture_width : INT32_MAX,
                           info.max_texture_height > 0 ? info.max_texture_height : INT32_MAX);
    return m == INT32_MAX ? 0 : static_cast<uint32_t>(m);
}

}  // namespace

uint32_t pictureSideLimit() {
    uint32_t limit = kMaxPictureSide;
    // A renderer limit of 4096 lowers the result to 4096, one of 16384 leaves it at 8192.
    if (uint32_t r = rendererLimit(); r > 0) limit = std::min(limit, r);
    return limit;
}

namespace {

// A picture decoded: by the game's own PNG decoder straight into a texture
// of the current display, or by SDL_image into a surface.
struct Decoded {
    // At most one of the two pointers is set, and nothing here frees it: whoever receives the
    // struct has to adopt the texture or free the surface.
    SDL_Texture* texture = nullptr;
    SDL_Surface* surface = nullptr;
    int w = 0, h = 0;
    // Filled only by the game's own PNG path, and only for small pictures; when empty, the texture
    // keeps its whole area as visible.
    std::optional<Texture::PixelRect> visible;
    explicit operator bool() const { return texture || surface; }
};

// A missing renderer or a failed query counts as not software, which sends the caller down the
// upload path.
bool softwareRenderer(SDL_Renderer* r) {
    SDL_RendererInfo info;
    return r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

// The picture of `bytes` by the game's PNG decoder: nothing when the file
// is of another kind of PNG, or when it is damaged (SDL_image then has its
// say). On the software renderer the rows are decoded into the texture's
// own pixels; a GPU renderer gets them uploaded from a buffer.
// The pictures small enough to have their visible part found at decode.
constexpr long kVisibleScanLimit = 512L * 512L;

// On null the caller goes on to SDL_image. `visible` is written only after a successful decode.
SDL_Texture* decodeOwnPng(const std::string& bytes, std::optional<Texture::PixelRect>& visible) {
    png::Header header;
    // Kept local: the reason given here is dropped, since a failure only means that the other
    // decoder is tried.
    std::string why;
    if (png::parse(bytes, header, why) != png::Parse::Fast || !Display::exists()) return nullptr;
    SDL_Renderer* r = Display::current().renderer();
    const int w = static_cast<int>(header.width), h = static_cast<int>(header.height);
    // Only a streaming texture can be locked for writing its pixels in place, so the kind of
    // renderer decides the access asked for below.
    const bool software = softwareRenderer(r);
    SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_BGRA32,
                                         software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h);
    if (!tex) return nullptr;
    bool ok = false;
    if (software) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) == 0) {
            // The pitch comes from the lock and may be wider than w * 4, so the decoder is told it
            // rather than a packed row size.
            ok = png::decode(header, static_cast<uint8_t*>(pixels), pitch, why);
            // Measured before the unlock, because the pixel pointer is valid only while the
            // texture is locked. The limit is on the area, 262144 pixels: 1024 by 256 is still
            // scanned, 513 by 512 is not.
            if (ok && long(w) * h <= kVisibleScanLimit)
                visible = Texture::visiblePart(static_cast<const uint8_t*>(pixels), w, h, pitch);
            SDL_UnlockTexture(tex);
        }
    } else {
        // A picture of 8192 by 8192 needs 256 MB. The size is multiplied as size_t to stay clear
        // of int overflow, and a refused allocation gives null, which ends in the failure path
        // below instead of an exception.
        std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size_t(w) * size_t(h) * 4]);
        ok = pixels && png::decode(header, pixels.get(), w * 4, why) &&
             SDL_UpdateTexture(tex, nullptr, pixels.get(), w * 4) == 0;
        if (ok && long(w) * h <= kVisibleScanLimit) visible = Texture::visiblePart(pixels.get(), w, h, w * 4);
    }
    // Covers a failed lock, allocation, decode or upload alike: a half-filled texture is never
    // handed out.
    if (!ok) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    return tex;
}

// Decodes a PNG or a JPEG picture (see readPicture): a picture of another
// kind, or a size past the texture limit, is refused with `why` said and
// nothing decoded.
Decoded decodePicture(const std::string& path, std::string& why) {
    auto file = readPicture(path, pictureSideLimit(), why);
    if (!file) return {};
    const int w = static_cast<int>(file->width), h = static_cast<int>(file->height);
    if (file->kind == PictureKind::Png) {
        std::optional<Texture::PixelRect> visible;
        if (SDL_Texture* t = decodeOwnPng(file->bytes, visible)) return Decoded{t, nullptr, w, h, visible};
    }
    // The stream reads file->bytes where they lie without copying them, so `file` has to stay
    // alive until the decoding is done.
    SDL_RWops* rw = SDL_RWFromConstMem(file->bytes.data(), static_cast<int>(file->bytes.size()));
    if (!rw) {
        why = SDL_GetError();
        return {};
    }
    SDL_Surface* s = file->kind == PictureKind::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    // The loaders leave the stream open, so it is closed here before the result is looked at, on
    // success and failure alike.
    SDL_RWclose(rw);
    if (!s) {
        why = IMG_GetError();
        return {};
    }
    // The size is taken from the decoded surface, and `visible` stays empty.
    return Decoded{nullptr, s, s->w, s->h};
}

}  // namespace

// An absolute path passes unchanged and needs no loop. Any other name, the empty one included, is
// looked up in the resource folder and gives nothing without a loop.
std::optional<std::string> Texture::resolve(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    if (!Loop::exists()) return std::nullopt;
    return files().path(Folder::Resource, path);
}

std::shared_ptr<Texture> Texture::load(const std::string& name) {
    if (!Display::exists()) {
        print("display: no display to load the picture " + name);
        return nullptr;
    }
    const auto resolved = resolve(name);
    if (!resolved) {
        print("display: cannot load the picture " + name + ": not a name in the resource folder");
        return nullptr;
    }
    // Normalised by its text alone, so that "a/../b.png" and "b.png" share one cache entry. The
    // same string is the key for the prefetch queue and the decode count.
    const std::string path = std::filesystem::path(*resolved).lexically_normal().string();
    Display& d = Display::current();
    auto& cache = d.impl_->pictures;
    // An entry counts only while it still has its SDL texture; otherwise the picture is loaded
    // again and the entry replaced.
    if (auto it = cache.find(path); it != cache.end() && it->second && it->second->tex_) return it->second;

    // Asked for ahead: a decode under way is waited for, one not begun is
    // done here.
    auto& ahead = d.impl_->prefetchQueue;
    auto asked = std::find_if(ahead.begin(), ahead.end(), [&](const auto& a) { return a.path == path; });
    if (asked != ahead.end()) {
        // Moved out first, because erasing destroys the queue's element; the request is then gone
        // from the queue whatever comes of it.
        Display::Impl::Ahead a = std::move(*asked);
        ahead.erase(asked);
        return d.impl_->takeAhead(a, loopNow(), false);
    }

    Decoded pic;
    double scale = 1;
    std::string why;
    if (d.contentScale() >= 2) {
        std::string hd = hdVariant(path);
        std::error_code ec;
        // The error_code form does not throw: a path that cannot be examined counts as having no
        // HD picture.
        if (std::filesystem::is_regular_file(hd, ec)) {
            pic = decodePicture(hd, why);
            // An HD picture of 200 by 100 pixels thus measures 100 by 50 in content units. If it
            // fails to decode, the scale stays 1 and the plain picture is tried next.
            if (pic) scale = 2;
            else print("display: cannot load the picture " + hd + ": " + why);
        }
    }
    if (!pic) pic = decodePicture(path, why);
    if (!pic) {
        print("display: cannot load the picture " + path + ": " + why);
        return nullptr;
    }
    ++d.impl_->decodes[path];
    std::shared_ptr<Texture> t;
    // The texture becomes the property of the object adopt returns, while a surface is only copied
    // from and has to be freed here.
    if (pic.texture) {
        t = adopt(pic.texture, pic.w, pic.h, scale);
        if (t && pic.visible) t->visible_ = *pic.visible;
    } else {
        t = fromSurface(pic.surface, scale);
        SDL_FreeSurface(pic.surface);
    }
    if (!t) {
        print("display: cannot make a texture of " + path);
        return nullptr;
    }
    // Filed under the plain path even when the HD picture was used, so that later loads by the
    // same name find it.
    cache[path] = t;
    return t;
}

// Expects the job's rows packed without gaps, four bytes a pixel. A job that failed, or has no
// pixels or no size, gives null.
std::shared_ptr<Texture> textureOfDecode(const DecodeJob& job) {
    if (!job.ok || !job.pixels || job.pixelWidth <= 0 || job.pixelHeight <= 0) return nullptr;
    if (!Display::exists()) return nullptr;
    SDL_Renderer* r = Display::current().renderer();
    if (softwareRenderer(r)) {
        // A streaming texture, as a picture decoded in place has: the rows
        // copied straight into its pixels (the drawing reads them there).
        SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STREAMING, job.pixelWidth,
                                             job.pixelHeight);
        void* pixels = nullptr;
        int pitch = 0;
        if (tex && SDL_LockTexture(tex, nullptr, &pixels, &pitch) == 0) {
            const size_t row = size_t(job.pixelWidth) * 4;
            // Copied row by row, since the texture's pitch may be larger than the packed row; one
            // copy of the whole block would then shift every row after the first.
            for (int y = 0; y < job.pixelHeight; ++y)
                std::memcpy(static_cast<uint8_t*>(pixels) + size_t(y) * size_t(pitch), job.pixels.get() + size_t(y) * row,
                            row);
            SDL_UnlockTexture(tex);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            auto t = Texture::adopt(tex, job.pixelWidth, job.pixelHeight, job.pixelScale);
            if (t && long(job.pixelWidth) * job.pixelHeight <= kVisibleScanLimit)
                t->visible_ = Texture::visiblePart(job.pixels.get(), job.pixelWidth, job.pixelHeight, job.pixelWidth * 4);
            return t;
        }
        // When the lock fails this texture is dropped and the surface path below is tried instead.
        if (tex) SDL_DestroyTexture(tex);
    }
    // The rows as they lie, B, G, R, A bytes: the texture takes them in the
    // same order as a picture decoded in place.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(job.pixels.get(), job.pixelWidth, job.pixelHeight, 32,
                                                        job.pixelWidth * 4, SDL_PIXELFORMAT_BGRA32);
    if (!s) return nullptr;
    // The surface only borrows job.pixels and the texture gets its own copy, so freeing the
    // surface leaves the job's buffer untouched.
    auto t = Texture::fromSurface(s, job.pixelScale);
    SDL_FreeSurface(s);
    if (t && long(job.pixelWidth) * job.pixelHeight <= kVisibleScanLimit)
        t->visible_ = Texture::visiblePart(job.pixels.get(), job.pixelWidth, job.pixelHeight, job.pixelWidth * 4);
    return t;
}

// Finds the smallest rectangle around all pixels with a non-zero alpha, the fourth byte of each.
// Each row is searched inwards from both ends: alphas 0, 9, 9, 0 give first 1 and last 2, so x is
// 1 and the width 2.
Texture::PixelRect Texture::visiblePart(const uint8_t* pixels, int w, int h, int pitch) {
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = pixels + size_t(y) * size_t(pitch);
        int first = 0;
        while (first < w && row[4 * first + 3] == 0) ++first;
        if (first == w) continue;
        // The row is known to hold a visible pixel at `first`, so the search from the right stops
        // there at the latest.
        int last = w - 1;
        while (row[4 * last + 3] == 0) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        // y0 still being h means that no visible row came before, since y never reaches h.
        if (y0 == h) y0 = y;
        y1 = y;
    }
    // No row set x1: a fully transparent picture yields an empty rectangle at the origin.
    if (x1 < 0) return PixelRect{0, 0, 0, 0};
    return PixelRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The surface stays the caller's to free, whether or not a texture comes back.
std::shared_ptr<Texture> Texture::fromSurface(SDL_Surface* s, double pixelScale) {
    if (!s || !Display::exists()) return nullptr;
    Display& d = Display::current();
    SDL_Texture* tex = SDL_CreateTextureFromSurface(d.renderer(), s);
    if (!tex) {
        print(std::string("display: cannot create a texture: ") + SDL_GetError());
        return nullptr;
    }
    return adopt(tex, s->w, s->h, pixelScale);
}

// The returned object owns `tex` and destroys it at its end. Textures from every path here pass
// through this method, which is what puts them in the display's set.
std::shared_ptr<Texture> Texture::adopt(SDL_Texture* tex, int pixelW, int pixelH, double pixelScale) {
    if (!tex || !Display::exists()) return nullptr;
    Display& d = Display::current();
    if (!d.headless()) SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    // The scale is a divisor below, so zero or less is replaced by 1.
    if (pixelScale <= 0) pixelScale = 1;
    auto t = std::make_shared<Texture>();
    t->tex_ = tex;
    t->owner_ = &d;
    t->pw_ = pixelW;
    t->ph_ = pixelH;
    t->pixelScale_ = pixelScale;
    // Starts as the whole picture; loaders that have scanned the alpha narrow it afterwards.
    t->visible_ = PixelRect{0, 0, pixelW, pixelH};
    // Rounded to whole units, halves away from zero: 201 pixels at scale 2 give 101.
    t->w_ = static_cast<int>(std::lround(pixelW / pixelScale));
    t->h_ = static_cast<int>(std::lround(pixelH / pixelScale));
    d.impl_->textures.insert(t.get());
    return t;
}

// Hands back the plain texture except for Multiply, which gets a twin with its colours multiplied
// by alpha. The twin is made at the first such call and kept.
SDL_Texture* Texture::sdlFor(BlendMode mode) const {
    bool wantTwin = mode == BlendMode::Multiply;
    if (!wantTwin || !tex_ || !owner_) return tex_;
    if (!premultipliedTried_) {
        // Set before the work, so that a failure is not tried again at every draw; the plain
        // texture then serves instead.
        premultipliedTried_ = true;
        // Read the pixels back through a target texture (nothing of the
        // picture is kept in memory), premultiply, upload the twin.
        SDL_Renderer* r = owner_->renderer();
        SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, pw_, ph_);
        SDL_Surface* px = target ? SDL_CreateRGBSurfaceWithFormat(0, pw_, ph_, 32, SDL_PIXELFORMAT_RGBA32) : nullptr;
        // This can run in the middle of a frame that draws into another target, so the current one
        // is remembered and put back below.
        SDL_Texture* before = SDL_GetRenderTarget(r);
        bool ok = px && SDL_SetRenderTarget(r, target) == 0;
        if (ok) {
            SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_RenderClear(r);
            // Blending off and both mods at 255 make the copy carry the raw colours and alpha;
            // values left from an earlier draw would otherwise end up in the twin.
            SDL_SetTextureBlendMode(tex_, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(tex_, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex_, 255);
            // The pixels are read while `target` is still the render target, as the read takes
            // them from the current one.
            ok = SDL_RenderCopy(r, tex_, nullptr, nullptr) == 0 &&
                 SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, px->pixels, px->pitch) == 0;
            SDL_SetRenderTarget(r, before);
        }
        if (ok) {
            for (int y = 0; y < px->h; ++y) {
                Uint8* row = static_cast<Uint8*>(px->pixels) + y * px->pitch;
                for (int x = 0; x < px->w; ++x) {
                    Uint8* p = row + 4 * x;  // R G B A in memory
                    // Adding 127 rounds to the nearest: 200 at alpha 128 gives 25727 / 255, so
                    // 100. Alpha 255 leaves a colour unchanged, and alpha itself is not touched,
                    // as k stops at 2.
                    for (int k = 0; k < 3; ++k) p[k] = static_cast<Uint8>((p[k] * p[3] + 127) / 255);
                }
            }
            premultiplied_ = fromSurface(px, pixelScale_);
        }
        if (!ok) print(std::string("display: no premultiplied twin of a texture: ") + SDL_GetError());
        if (px) SDL_FreeSurface(px);
        if (target) SDL_DestroyTexture(target);
    }
    // The twin may be absent or have lost its SDL texture; in both cases the picture's own is
    // used.
    return premultiplied_ && premultiplied_->tex_ ? premultiplied_->tex_ : tex_;
}

// ---------------------------------------------------------------------------
// ImageSheet

std::shared_ptr<ImageSheet> ImageSheet::create(std::shared_ptr<Texture> tex, std::vector<SheetFrame> frames) {
    if (!tex) return nullptr;
    auto s = std::make_shared<ImageSheet>();
    s->tex_ = std::move(tex);
    s->frames_ = std::move(frames);
    return s;
}

std::shared_ptr<ImageSheet> ImageSheet::load(const std::string& path, std::vector<SheetFrame> frames) {
    auto tex = Texture::load(path);
    if (!tex) return nullptr;
    return create(std::move(tex), std::move(frames));
}

// Frames count from 1: index 0 and anything past the last give null. The pointer leads into the
// sheet's own vector, so it is good only as long as the sheet lives.
const SheetFrame* ImageSheet::frame(int index1) const {
    if (index1 < 1 || index1 > static_cast<int>(frames_.size())) return nullptr;
    return &frames_[index1 - 1];
}

// ---------------------------------------------------------------------------
// Image

std::shared_ptr<Image> Image::create(const std::string& path) {
    auto tex = Texture::load(path);
    if (!tex) return nullptr;
    // Read before the call, because moving `tex` leaves it empty.
    double w = tex->width(), h = tex->height();
    return create(std::move(tex), w, h);
}

std::shared_ptr<Image> Image::create(const std::string& path, double w, double h) {
    auto tex = Texture::load(path);
    if (!tex) return nullptr;
    return create(std::move(tex), w, h);
}

std::shared_ptr<Image> Image::create(std::shared_ptr<Texture> tex, double w, double h) {
    if (!tex) {
        print("display: an image needs a texture");
        return nullptr;
    }
    auto img = std::shared_ptr<Image>(new Image());
    // Tells Group::draw that it may cast this object to Image and call drawHere directly, past the
    // virtual draw.
    img->drawsAsImage_ = true;
    img->tex_ = std::move(tex);
    img->w_ = img->canvasW_ = w;
    img->h_ = img->canvasH_ = h;
    return img;
}

std::shared_ptr<Image> Image::create(std::shared_ptr<ImageSheet> sheet, int frameIndex) {
    if (!sheet || !sheet->frame(frameIndex)) {
        print("display: no sheet frame " + std::to_string(frameIndex));
        return nullptr;
    }
    const SheetFrame* f = sheet->frame(frameIndex);
    // The move only hands the sheet over, so `f`, which points into it, is still valid here.
    return create(std::move(sheet), frameIndex, f->width, f->height);
}

std::shared_ptr<Image> Image::create(std::shared_ptr<ImageSheet> sheet, int frameIndex, double w, double h) {
    if (!sheet || !sheet->frame(frameIndex)) {
        print("display: no sheet frame " + std::to_string(frameIndex));
        return nullptr;
    }
    auto img = std::shared_ptr<Image>(new Image());
    img->drawsAsImage_ = true;
    // Taken before the sheet pointer is moved away on the next line.
    img->tex_ = sheet->texture();
    img->sheet_ = std::move(sheet);
    img->setSheetFrame(frameIndex, w, h);
    return img;
}

// An unknown frame, or an image without a sheet, changes nothing. The size given is that of the
// frame's rectangle, not of its canvas.
void Image::setSheetFrame(int frameIndex, double w, double h) {
    const SheetFrame* f = sheet_ ? sheet_->frame(frameIndex) : nullptr;
    if (!f) return;
    // Size and frame are not among the values drawHere compares, so the kept quad is marked as one
    // it cannot reuse.
    cache_.quad.kind = PreparedQuad::Kind::Other;
    frameIndex_ = frameIndex;
    w_ = w;
    h_ = h;
    if (f->trimmed) {
        // The object stands as its whole source canvas; a size other than
        // the rectangle's scales the canvas along with the picture.
        double sx = f->width > 0 ? w / f->width : 1;
        double sy = f->height > 0 ? h / f->height : 1;
        // A 40 by 20 rectangle at (12, 6) in a 64 by 32 source, set to 80 by 20, has factors 2 and
        // 1: the canvas becomes 128 by 32 and the offset (24, 6). A rectangle side of 0 takes the
        // factor 1.
        canvasW_ = f->sourceWidth * sx;
        canvasH_ = f->sourceHeight * sy;
        offX_ = f->sourceX * sx;
        offY_ = f->sourceY * sy;
    } else {
        canvasW_ = w;
        canvasH_ = h;
        offX_ = offY_ = 0;
    }
}

void Image::setWidth(double w) {
    // With a sheet the canvas and offset have to be scaled along, so the frame is set again with
    // the other side kept.
    if (sheet_)
        setSheetFrame(frameIndex_, w, h_);
    else
        w_ = canvasW_ = w;
    cache_.quad.kind = PreparedQuad::Kind::Other;
}

void Image::setHeight(double h) {
    if (sheet_)
        setSheetFrame(frameIndex_, w_, h);
    else
        h_ = canvasH_ = h;
    cache_.quad.kind = PreparedQuad::Kind::Other;
}

// Covers the picture only, not the transparent margin of a trimmed frame, whereas anchorBox covers
// the whole canvas. Anchoring on the canvas keeps differently trimmed frames of one source size in
// place.
Bounds Image::localBounds() const { return Bounds{offX_, offY_, offX_ + w_, offY_ + h_}; }

Bounds Image::anchorBox() const { return Bounds{0, 0, canvasW_, canvasH_}; }

bool Image::hitTest(double cx, double cy) const { return DisplayObject::hitTest(cx, cy); }

void Image::draw(RenderContext& rc, const Transform& parentT, double parentAlpha) const {
    drawHere(rc, parentT, parentAlpha);
}

// Decides between drawing the kept quad again, skipping it, and working it out anew in
// drawChanged. Colour, alpha and blend mode play no part in the test, as they are passed along
// with each draw.
[[gnu::always_inline]] inline void Image::drawHere(RenderContext& rc, const Transform& parentT,
                                                   double parentAlpha) const {
    const Texture* tex = tex_.get();
    if (!isVisible || !tex || !tex->sdl()) return;
    // (std::clamp's result, without its branches.)
    double a = parentAlpha * std::min(std::max(alpha, 0.0), 1.0) * fill.a;
    if (a <= 0) return;
    const Color c{fill.r, fill.g, fill.b, static_cast<float>(a)};
    // Only "multiply" draws with a twin; skip the call for the rest.
    SDL_Texture* sdl = blendMode == BlendMode::Multiply ? tex->sdlFor(blendMode) : tex->sdl();
    const uint64_t view = rc.viewStamp();
    DrawCache& k = cache_;
    const Transform& p = parentT;
    // Without branching: most images are unmoved from the last frame, and
    // the test runs for every one of them every frame.
    uint64_t differ = (k.viewStamp ^ view) | (k.moves ^ moves_);
    const RenderContext::ParentStamp& ps = rc.parentStamp();
    // The stamp speaks only for the transform at that address. Any other parent, such as one
    // passed without a stamp, is compared number by number.
    if (ps.transform == &parentT) {
        differ |= ps.stamp ^ k.parentStamp;
    } else {
        // Bit for bit: numbers equal with other bits (0 and -0) only cost a
        // quad worked out again.
        auto bits = [](double d) { return std::bit_cast<uint64_t>(d); };
        const Transform& q = k.parent;
        // A non-zero kept stamp counts as a difference here, so this way matches only quads that
        // were themselves kept without a stamp.
        differ |= k.parentStamp | (bits(p.a) ^ bits(q.a)) | (bits(p.b) ^ bits(q.b)) | (bits(p.c) ^ bits(q.c)) |
                  (bits(p.d) ^ bits(q.d)) | (bits(p.tx) ^ bits(q.tx)) | (bits(p.ty) ^ bits(q.ty));
    }
    const bool same = differ == 0;
    if (same && k.quad.kind == PreparedQuad::Kind::Plain) {
        // Adding to the run already open is tried first; plainQuad takes the quad when that is
        // refused.
        if (!rc.impl().appendToRun(sdl, k.quad, c, blendMode)) rc.plainQuad(sdl, k.quad, c, blendMode);
        return;
    }
    // Nothing of it was in view last time and nothing has moved since, so there is nothing to
    // draw.
    if (same && k.quad.kind == PreparedQuad::Kind::Culled) return;
    drawChanged(rc, parentT, c, sdl);
}

void Image::drawChanged(RenderContext& rc, const Transform& parentT, const Color& c, SDL_Texture* sdl) const {
    const Texture* tex = tex_.get();
    DrawCache& k = cache_;
    double ps = tex->pixelScale();
    double u0 = 0, v0 = 0, u1 = tex->pixelWidth(), v1 = tex->pixelHeight();
    if (sheet_) {
        const SheetFrame* f = sheet_->frame(frameIndex_);
        if (!f) return;
        // Frames are given in content units and the texture is addressed in pixels: x 10 and width
        // 40 at scale 2 span 20 to 100.
        u0 = f->x * ps;
        v0 = f->y * ps;
        u1 = (f->x + f->width) * ps;
        v1 = (f->y + f->height) * ps;
    }
    // The anchor as anchorOffset() finds it, the transform as
    // parentT * localTransform(), computed here without the calls.
    Bounds ab = anchorBox();
    double ax = ab.xMin + anchorX * (ab.xMax - ab.xMin), ay = ab.yMin + anchorY * (ab.yMax - ab.yMin);
    Transform t = composed(parentT, localTransformOf(x, y, rotation, xScale, yScale, ax, ay));
    double x0 = offX_, y0 = offY_, x1 = offX_ + w_, y1 = offY_ + h_;
    // The corners run from (x0, y0) by (x1, y0) and (x1, y1) to (x0, y1). The u and v arrays
    // follow the same order and have to be changed together with these.
    const double xs[4] = {t.a * x0 + t.c * y0 + t.tx, t.a * x1 + t.c * y0 + t.tx, t.a * x1 + t.c * y1 + t.tx,
                          t.a * x0 + t.c * y1 + t.tx};
    const double ys[4] = {t.b * x0 + t.d * y0 + t.ty, t.b * x1 + t.d * y0 + t.ty, t.b * x1 + t.d * y1 + t.ty,
                          t.b * x0 + t.d * y1 + t.ty};
    const double u[4] = {u0, u1, u1, u0}, v[4] = {v0, v0, v1, v1};
    // Kept for the next draw: with the picture's own size and frame, the
    // vertices depend on nothing else.
    k.moves = moves_;
    const RenderContext::ParentStamp& stamped = rc.parentStamp();
    // Zero stands for "no stamp", which makes the next draw compare the parent's numbers instead.
    k.parentStamp = stamped.transform == &parentT ? stamped.stamp : 0;
    k.parent = parentT;
    k.viewStamp = rc.viewStamp();
    rc.prepareQuad(tex->pixelWidth(), tex->pixelHeight(), u, v, xs, ys, k.quad);
    // A culled quad draws nothing. One of kind Other goes through the general quad call, and since
    // drawHere has no shortcut for it, it is worked out again at every draw.
    if (k.quad.kind == PreparedQuad::Kind::Plain)
        rc.plainQuad(sdl, k.quad, c, blendMode);
    else if (k.quad.kind == PreparedQuad::Kind::Other)
        rc.quad(sdl, tex->pixelWidth(), tex->pixelHeight(), u, v, xs, ys, c, blendMode);
}

// ---------------------------------------------------------------------------
// Group drawing, beside the image's so that the loop over the children
// draws an unchanged image without a call.

void Group::draw(RenderContext& rc, const Transform& parentT, double parentAlpha) const {
    if (!isVisible) return;
    // Alpha multiplies down the tree: 0.5 inside a parent at 0.5 gives 0.25. At 0 the whole
    // subtree is skipped.
    double a = parentAlpha * std::clamp(alpha, 0.0, 1.0);
    if (a <= 0) return;
    Transform t = composed(parentT, localTransform());
    // The children's transform gets a new number whenever its value changes,
    // so that a child tells that it is unchanged from the number alone.
    if (drawnStamp_ == 0 || std::memcmp(&t, &drawnT_, sizeof t) != 0) {
        drawnT_ = t;
        drawnStamp_ = RenderContext::newParentStamp();
    }
    // The context now holds the address of the local `t`, so the outer stamp has to be back before
    // this method returns; the siblings drawn next are compared against it too.
    const RenderContext::ParentStamp outer = rc.swapParentStamp({&t, drawnStamp_});
    if (mask) rc.pushClip(transformBounds(t, *mask));
    for (size_t i = 0; i < children_.size(); ++i) {
        // The objects lie apart on the heap: ask for the ones a few children
        // on while this one draws.
        const size_t on = std::min(i + 8, children_.size() - 1);
        // Near the end the index stops at the last child: with 10 children, child 5 asks for child
        // 9.
        const char* ahead = reinterpret_cast<const char*>(children_[on].get());
        for (int line : {0, 4, 5}) __builtin_prefetch(ahead + 64 * line);
        const DisplayObject* c = children_[i].get();
        // Images and sprites both set this flag, so the cast holds for either and the inlined
        // drawHere replaces a virtual call.
        if (c->drawsAsImage_)
            static_cast<const Image*>(c)->drawHere(rc, t, a);
        else
            c->draw(rc, t, a);
    }
    if (mask) rc.popClip();
    rc.swapParentStamp(outer);
}

// ---------------------------------------------------------------------------
// Sprite

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<ImageSheet> sheet, std::vector<SpriteSequence> seqs) {
    if (!sheet) {
        print("display: a sprite needs a sheet");
        return nullptr;
    }
    // With no sequences given, one named "default" runs through the whole sheet. A sheet without
    // frames leaves it empty, and the check below refuses it.
    if (seqs.empty()) {
        SpriteSequence all;
        all.name = "default";
        for (int i = 1; i <= sheet->frameCount(); ++i) all.frames.push_back(i);
        seqs.push_back(std::move(all));
    }
    // Later code divides by the frame count and clamps to 1..n without testing for zero, which
    // relies on these checks.
    for (auto& s : seqs) {
        if (s.frames.empty()) {
            print("display: sprite sequence '" + s.name + "' has no frames");
            return nullptr;
        }
        for (int f : s.frames) {
            if (!sheet->frame(f)) {
                print("display: sprite sequence '" + s.name + "' names no sheet frame " + std::to_string(f));
                return nullptr;
            }
        }
    }
    auto sp = std::shared_ptr<Sprite>(new Sprite());
    sp->drawsAsImage_ = true;
    sp->tex_ = sheet->texture();
    sp->sheet_ = std::move(sheet);
    sp->seqs_ = std::move(seqs);
    sp->seq_ = sp->seqs_.front().name;
    sp->showFrame();
    if (Display::exists()) Display::current().registerSprite(sp);
    return sp;
}

// The first sequence of that name wins when names repeat, and the very first stands in when none
// matches.
const SpriteSequence* Sprite::current() const {
    for (auto& s : seqs_)
        if (s.name == seq_) return &s;
    return seqs_.empty() ? nullptr : &seqs_.front();
}

void Sprite::showFrame() {
    const SpriteSequence* s = current();
    if (!s) return;
    int i = std::clamp(frameInSeq_, 1, static_cast<int>(s->frames.size()));
    int idx = s->frames[i - 1];
    // Leaving early keeps a size set by the caller as long as the frame stays the same. A new
    // frame brings its own size; a fresh sprite has no width yet and so passes on.
    if (idx == frameIndex_ && w_ > 0) return;
    const SheetFrame* f = sheet_->frame(idx);
    if (f) setSheetFrame(idx, f->width, f->height);
}

void Sprite::setSequence(const std::string& name) {
    bool found = false;
    for (auto& s : seqs_) found = found || s.name == name;
    if (!found) {
        print("display: sprite has no sequence '" + name + "'");
        return;
    }
    // The new sequence starts stopped at its first frame, with loops and pause forgotten, so
    // play() has to be called again.
    seq_ = name;
    frameInSeq_ = 1;
    loopsDone_ = 0;
    pausedAt_ = -1;
    playing_ = false;
    showFrame();
}

void Sprite::play() {
    const SpriteSequence* s = current();
    if (!s || playing_) return;
    int n = static_cast<int>(s->frames.size());
    if (s->loopCount > 0 && loopsDone_ >= s->loopCount) {  // ended: start over
        loopsDone_ = 0;
        frameInSeq_ = 1;
        pausedAt_ = -1;
        showFrame();
    }
    // The clock's start is set back so that update lands on the right frame. With 4 frames of 100
    // ms, 2 loops done and frame 3, it lies (2 * 4 + 2) * 100 = 1000 ms back, and update finds
    // step 10, again frame 3.
    if (pausedAt_ >= 0)
        startMs_ = loopNow() - pausedAt_;  // on from the very moment of the pause
    else
        startMs_ = loopNow() - (static_cast<double>(loopsDone_) * n + (frameInSeq_ - 1)) * frameDuration(*s);
    pausedAt_ = -1;
    playing_ = true;
}

void Sprite::pause() {
    if (!playing_) return;
    double now = loopNow();
    // Brings the frame up to this moment first. That may end the sequence, hence the second look
    // at playing_: an ended one keeps no pause time, and play() starts it over.
    update(now);
    if (playing_) pausedAt_ = std::max(0.0, now - startMs_);
    playing_ = false;
}

void Sprite::setFrame(int indexInSequence) {
    const SpriteSequence* s = current();
    if (!s) return;
    int n = static_cast<int>(s->frames.size());
    frameInSeq_ = std::clamp(indexInSequence, 1, n);
    // Drops the paused moment, so that play() goes on from the start of the chosen frame.
    pausedAt_ = -1;
    showFrame();
    // Moves the clock to the chosen frame; without this the next update would jump back to where
    // the old start leads.
    if (playing_) startMs_ = loopNow() - (static_cast<double>(loopsDone_) * n + (frameInSeq_ - 1)) * frameDuration(*s);
}

void Sprite::update(double nowMs) {
    if (!playing_) return;
    const SpriteSequence* s = current();
    if (!s) return;
    int n = static_cast<int>(s->frames.size());
    // A time before the start counts as 0, which shows the first frame.
    double elapsed = std::max(0.0, nowMs - startMs_);
    // The tiny addition makes up for rounding: a quotient of 2.9999999999 that should be 3 counts
    // as step 3. Steps come from the total time, so a late update skips frames instead of slowing
    // down.
    long long k = static_cast<long long>(std::floor(elapsed / frameDuration(*s) + 1e-9));
    long long loops = k / n;
    // A loopCount of 0 or less runs without end. With 4 frames and 2 loops, step 8 stops the
    // sprite on frame 4, not back on frame 1.
    if (s->loopCount > 0 && loops >= s->loopCount) {
        frameInSeq_ = n;
        loopsDone_ = s->loopCount;
        playing_ = false;
    } else {
        // Step 9 of 4 frames is 2 loops done and frame 2.
        frameInSeq_ = static_cast<int>(k % n) + 1;
        loopsDone_ = static_cast<int>(loops);
    }
    showFrame();
}

}  // namespace engine
