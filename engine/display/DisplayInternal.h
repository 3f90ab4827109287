#pragma once
// Private parts of the display facility shared by its source files.
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "engine/display/Display.h"
#include "engine/display/PictureDecoder.h"
#include "engine/loop/Lifetime.h"
#include "engine/loop/Loop.h"

namespace engine {

struct Display::Impl {
    explicit Impl(Display* self) : live(self) {}
    // Weak references of the display for the ties of its listeners.
    Liveness<Display> live;
    // Every live texture made on this display's renderer; the display
    // destroys what is left when it goes, so a texture that outlives it
    // holds nothing.
    std::unordered_set<Texture*> textures;
    // The picture cache: one texture per file (by its absolute path), kept
    // while anyone holds it; see Texture::load.
    std::unordered_map<std::string, std::shared_ptr<Texture>> pictures;
    std::map<std::string, uint64_t> decodes;
    // Pictures asked for ahead (prefetchPictures) in the order asked, each
    // with its decode on the decoder threads and its keeping time; and the
    // ones in the cache so, held until the loop clock passes `until`.
    struct Ahead {
        std::string path;          // absolute, normalised: the cache's key
        PictureDecoder::Job job;
        double keepMs = 0;
    };
    std::deque<Ahead> prefetchQueue;
    std::unique_ptr<PictureDecoder> decoder;   // made with the first picture asked for
    struct Held {
        std::shared_ptr<Texture> tex;
        double until = 0;
    };
    // Puts a picture asked for ahead, already out of the queue, into the
    // cache and holds it: the texture of the decoder thread's pixels, the
    // decode waited for when under way (and when not begun yet, with
    // waitForThreads); else decoded in place, as when the thread could not
    // decode it (the load then says why).
    std::shared_ptr<Texture> takeAhead(const Ahead& a, double now, bool waitForThreads);
    // Makes textures of the decodes the threads have finished, a bounded
    // amount (the frame listener's step).
    void collectDecoded(double now);
    std::vector<Held> prefetched;
    // Open fonts by (file, synthetic bold, pixel size).
    std::map<std::tuple<std::string, bool, int>, TTF_Font*> fonts;
    std::set<std::string> warnedFonts;
    // A 1 x 1 white texture: solid shapes are drawn with it, so every
    // renderer applies the same blend modes to shapes and pictures.
    std::shared_ptr<Texture> white;
    Loop* loop = nullptr;
    ListenerId frameListener = 0;
    ListenerId sdlListener = 0;
    bool videoInit = false;
    bool ttfInit = false;
    // The resize listeners in the order they were added.
    std::vector<std::pair<ListenerId, std::function<void()>>> resizeListeners;
    ListenerId nextResizeListener = 1;
};

// Axis-aligned bounds of a local rectangle under a transform.
Bounds transformBounds(const Transform& t, const Bounds& b);

// The arithmetic of Transform and of an object's local transform, inline for
// the draw path (the out-of-line members use the same, so both agree to the
// last bit).
inline Transform composed(const Transform& l, const Transform& o) {
    Transform r;
    r.a = l.a * o.a + l.c * o.b;
    r.b = l.b * o.a + l.d * o.b;
    r.c = l.a * o.c + l.c * o.d;
    r.d = l.b * o.c + l.d * o.d;
    r.tx = l.a * o.tx + l.c * o.ty + l.tx;
    r.ty = l.b * o.tx + l.d * o.ty + l.ty;
    return r;
}

// Position, rotation (degrees, clockwise) and scale about the anchor point
// (ax, ay) of the object's geometry; no trigonometry when unturned.
inline Transform localTransformOf(double x, double y, double rotation, double xScale, double yScale, double ax,
                                  double ay) {
    Transform t;
    if (rotation == 0) {
        t.a = xScale;
        t.d = yScale;
    } else {
        double r = rotation * (M_PI / 180.0);
        double cs = std::cos(r), sn = std::sin(r);
        t.a = cs * xScale;
        t.b = sn * xScale;
        t.c = -sn * yScale;
        t.d = cs * yScale;
    }
    t.tx = x - (t.a * ax + t.c * ay);
    t.ty = y - (t.b * ax + t.d * ay);
    return t;
}

// The largest side of a picture the display decodes, in pixels (the
// smaller of 8192 and the current renderer's texture limit).
uint32_t pictureSideLimit();
// "dir/name.png" -> "dir/name@HD.png" (the high-resolution variant).
std::string hdVariant(const std::string& path);
// A texture of the current display holding what a decoder thread decoded;
// nullptr when the job has no pixels or no texture can be made.
std::shared_ptr<Texture> textureOfDecode(const DecodeJob& job);

// Registered font files by name ("" is the system font).
std::map<std::string, std::string>& fontRegistry();

}  // namespace engine
