/*
 * Draws shapes and text in software into an RGBA surface that each Canvas owns, then writes it out
 * through SDL_image. Translucent fills, soft shapes and glyphs end in blend, while opaque fills,
 * lines, copies and fades write the surface directly. SDL_ttf renders the text with fonts from one
 * cache that all canvases share under a mutex. initFonts has to run before the first text, and
 * shutdownFonts after the last.
 */
#include "Paint.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace content {

namespace {

std::mutex gFontMutex;
std::string gFontPath[2];
std::map<std::pair<int, int>, TTF_Font*> gFonts;  // (font, size) -> font

// The caller must hold gFontMutex. A failed open is cached as null too, so that size is not tried
// again until shutdownFonts clears the map. The cache owns the font, so callers must not close it.
TTF_Font* fontFor(Font f, int size) {
    auto key = std::make_pair(static_cast<int>(f), size);
    auto it = gFonts.find(key);
    if (it != gFonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(gFontPath[static_cast<int>(f)].c_str(), size);
    gFonts[key] = font;
    return font;
}

// Clamps first, then adds a half to round to nearest: 0.5 gives 128.
uint8_t to8(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

Rgba mix(const Rgba& a, const Rgba& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Hashes the name with 32-bit FNV-1a, whose unsigned wrap-around is intended, and turns the hash
// into a hue from 0 to below 6. With sat 0.5, val 0.8 and hue 1.5: c is 0.4, x 0.2 and m 0.4, so
// sector 1 gives (0.6, 0.8, 0.4).
Rgba hueColor(const std::string& key, float sat, float val, float alpha) {
    uint32_t h = 2166136261u;
    for (unsigned char c : key) h = (h ^ c) * 16777619u;
    float hue = (h % 360) / 60.0f;
    float c = val * sat, x = c * (1 - std::fabs(std::fmod(hue, 2.0f) - 1)), m = val - c;
    float r = 0, g = 0, b = 0;
    int sector = static_cast<int>(hue);
    switch (sector) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    return {r + m, g + m, b + m, alpha};
}

bool initFonts(const std::string& systemFont, const std::string& decorativeFont) {
    std::lock_guard<std::mutex> lock(gFontMutex);
    if (!TTF_WasInit() && TTF_Init() != 0) return false;
    gFontPath[0] = systemFont;
    gFontPath[1] = decorativeFont;
    // Opening one size of each font makes a bad path fail here; later, text would just paint
    // nothing.
    return fontFor(Font::System, 20) && fontFor(Font::Decorative, 20);
}

void shutdownFonts() {
    std::lock_guard<std::mutex> lock(gFontMutex);
    // Fonts must be closed before TTF_Quit, which takes down the library they depend on.
    for (auto& [k, f] : gFonts)
        if (f) TTF_CloseFont(f);
    gFonts.clear();
    if (TTF_WasInit()) TTF_Quit();
}

Canvas::Canvas(int w, int h) : w_(w), h_(h) {
    // The surface is at least 1x1, but w_ and h_ keep the requested size, so the bounds checks
    // still reject every pixel of an empty canvas.
    s_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_RGBA32);
    clear({0, 0, 0, 0});
}

Canvas::~Canvas() { SDL_FreeSurface(s_); }

// Does no bounds check; callers test first. The pitch counts bytes, so the row offset is added
// before the cast to pixels.
uint32_t* Canvas::px(int x, int y) const {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s_->pixels) + y * s_->pitch) + x;
}

void Canvas::clear(const Rgba& c) {
    SDL_FillRect(s_, nullptr, SDL_MapRGBA(s_->format, to8(c.r), to8(c.g), to8(c.b), to8(c.a)));
}

void Canvas::blend(int x, int y, const Rgba& c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || c.a <= 0) return;
    uint8_t* p = reinterpret_cast<uint8_t*>(px(x, y));  // RGBA32: bytes r, g, b, a
    float sa = std::min(1.0f, c.a), da = p[3] / 255.0f;
    // Dividing by the resulting alpha keeps colours unmultiplied. Half-transparent white over
    // opaque black gives 128 at full alpha; over an empty pixel the source colour stays as it is,
    // with its own alpha.
    float oa = sa + da * (1 - sa);
    if (oa <= 0) return;
    auto ch = [&](float s, uint8_t d) { return (s * sa + (d / 255.0f) * da * (1 - sa)) / oa; };
    p[0] = to8(ch(c.r, p[0]));
    p[1] = to8(ch(c.g, p[1]));
    p[2] = to8(ch(c.b, p[2]));
    p[3] = to8(oa);
}

void Canvas::fillRect(int x, int y, int w, int h, const Rgba& c) {
    int x0 = std::max(0, x), y0 = std::max(0, y), x1 = std::min(w_, x + w), y1 = std::min(h_, y + h);
    // An opaque colour needs no blending, so SDL can overwrite the clipped rectangle in one call.
    if (c.a >= 1) {
        SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
        if (r.w > 0 && r.h > 0) SDL_FillRect(s_, &r, SDL_MapRGBA(s_->format, to8(c.r), to8(c.g), to8(c.b), 255));
        return;
    }
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) blend(xx, yy, c);
}

void Canvas::strokeRect(int x, int y, int w, int h, int t, const Rgba& c) {
    fillRect(x, y, w, t, c);
    fillRect(x, y + h - t, w, t, c);
    // The side bars leave out the corners, which the top and bottom bars already cover; a
    // translucent colour would otherwise be blended there twice.
    fillRect(x, y + t, t, h - 2 * t, c);
    fillRect(x + w - t, y + t, t, h - 2 * t, c);
}

void Canvas::gradient(int x, int y, int w, int h, const Rgba& top, const Rgba& bottom) {
    // Dividing by h - 1 makes the last row exactly the bottom colour: 5 rows use 0, 0.25, 0.5,
    // 0.75 and 1. A single row takes the top colour and avoids dividing by zero.
    for (int yy = 0; yy < h; ++yy) fillRect(x, y + yy, w, 1, mix(top, bottom, h > 1 ? yy / float(h - 1) : 0));
}

void Canvas::blob(double cx, double cy, double rx, double ry, const Rgba& c, double softness) {
    if (rx <= 0 || ry <= 0) return;
    int x0 = static_cast<int>(std::floor(cx - rx)), x1 = static_cast<int>(std::ceil(cx + rx));
    int y0 = static_cast<int>(std::floor(cy - ry)), y1 = static_cast<int>(std::ceil(cy + ry));
    double hard = 1.0 - std::clamp(softness, 0.0, 1.0);
    for (int y = std::max(0, y0); y <= std::min(h_ - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(w_ - 1, x1); ++x) {
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            double d = std::sqrt(dx * dx + dy * dy);
            if (d >= 1) continue;
            // With softness 0, hard is 1 and each remaining d is below it, so the division by zero
            // is never reached. With softness 0.5, d = 0.875 gives 0.25, which the smoothing turns
            // into about 0.16.
            double a = d <= hard ? 1.0 : 1.0 - (d - hard) / (1.0 - hard);
            a = a * a * (3 - 2 * a);  // smooth edge
            Rgba cc = c;
            cc.a = static_cast<float>(c.a * a);
            blend(x, y, cc);
        }
}

void Canvas::fadeEdges(double inner) {
    // Staying below 1 keeps the divisor 1 - inner above zero.
    inner = std::clamp(inner, 0.0, 0.99);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            double dx = (x + 0.5) / (w_ / 2.0) - 1, dy = (y + 0.5) / (h_ / 2.0) - 1;
            double d = std::sqrt(dx * dx + dy * dy);
            double k = d <= inner ? 1.0 : d >= 1 ? 0.0 : 1.0 - (d - inner) / (1.0 - inner);
            k = k * k * (3 - 2 * k);
            uint8_t* p = reinterpret_cast<uint8_t*>(px(x, y));
            p[3] = static_cast<uint8_t>(std::lround(p[3] * k));
        }
}

void Canvas::fade(int x, int y, double k) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    uint8_t* p = reinterpret_cast<uint8_t*>(px(x, y));
    p[3] = static_cast<uint8_t>(std::lround(p[3] * std::clamp(k, 0.0, 1.0)));
}

void Canvas::line(double x0, double y0, double x1, double y1, double width, const Rgba& c) {
    double len = std::hypot(x1 - x0, y1 - y0);
    // About one step per pixel of length, and at least one, so a zero-length line still paints a
    // dot.
    int steps = std::max(1, static_cast<int>(len));
    for (int i = 0; i <= steps; ++i) {
        double t = i / double(steps);
        double x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
        // Each step stamps a square of side 2r + 1: width 1 gives 1 pixel, width 3 gives 3, and
        // width 4 gives 5.
        int r = std::max(0, static_cast<int>(width / 2));
        for (int yy = -r; yy <= r; ++yy)
            for (int xx = -r; xx <= r; ++xx) {
                // This local px hides the member function, hence the this-> in the call below.
                int px = static_cast<int>(x) + xx, py = static_cast<int>(y) + yy;
                if (px < 0 || py < 0 || px >= w_ || py >= h_) continue;
                // Lines are drawn opaque in their colour so that overlapping steps do not darken.
                uint8_t* p = reinterpret_cast<uint8_t*>(this->px(px, py));
                Rgba cc = c;
                if (p[3] > 0 && c.a < 1) {
                    p[0] = to8(c.r * c.a + p[0] / 255.0f * (1 - c.a));
                    p[1] = to8(c.g * c.a + p[1] / 255.0f * (1 - c.a));
                    p[2] = to8(c.b * c.a + p[2] / 255.0f * (1 - c.a));
                } else {
                    p[0] = to8(cc.r), p[1] = to8(cc.g), p[2] = to8(cc.b), p[3] = std::max(p[3], to8(cc.a));
                }
            }
    }
}

void Canvas::text(const std::string& s, int x, int y, int maxW, int size, const Rgba& c, Font f, Align a) {
    if (s.empty() || maxW < 4) return;
    std::vector<std::string> lines;
    {
        std::istringstream in(s);
        std::string l;
        while (std::getline(in, l)) lines.push_back(l);
    }
    std::vector<SDL_Surface*> rendered;
    {
        // The fonts are shared, so measuring and rendering stay under the lock; blending touches
        // only this canvas and runs after it is released.
        std::lock_guard<std::mutex> lock(gFontMutex);
        // Shrinks by a sixth with integer division: 24, 20, 16, 13, 10, 8, 6. At 6 or below the
        // text is taken even if too wide, which ends the loop.
        for (int sz = std::max(6, size);; sz = sz * 5 / 6) {
            TTF_Font* font = fontFor(f, sz);
            if (!font) return;
            int widest = 0;
            for (auto& l : lines) {
                int tw = 0, th = 0;
                // A blank line is measured and rendered as a space, so that it keeps its height.
                TTF_SizeUTF8(font, l.empty() ? " " : l.c_str(), &tw, &th);
                widest = std::max(widest, tw);
            }
            if (widest <= maxW || sz <= 6) {
                SDL_Color col{to8(c.r), to8(c.g), to8(c.b), 255};
                for (auto& l : lines) rendered.push_back(TTF_RenderUTF8_Blended(font, l.empty() ? " " : l.c_str(), col));
                break;
            }
        }
    }
    int yy = y;
    for (SDL_Surface* r : rendered) {
        if (!r) continue;
        int left = a == Align::Center ? x + (maxW - r->w) / 2 : x;
        // Converting puts the bytes in r, g, b, a order, as the loop below reads them.
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(r, SDL_PIXELFORMAT_RGBA32, 0);
        if (conv) {
            for (int py = 0; py < conv->h; ++py)
                for (int pxx = 0; pxx < conv->w; ++pxx) {
                    uint8_t* p = static_cast<uint8_t*>(conv->pixels) + py * conv->pitch + pxx * 4;
                    // Text still too wide at the smallest size is cut at the box edges, on both
                    // sides when centred.
                    if (p[3] == 0 || left + pxx < x || left + pxx >= x + maxW) continue;
                    blend(left + pxx, yy + py, {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f * c.a});
                }
            yy += conv->h;
            SDL_FreeSurface(conv);
        }
        SDL_FreeSurface(r);
    }
}

// Copies raw pixels, alpha included, without blending. Pixels outside either canvas are skipped
// one by one, so the rest keep their place.
void Canvas::copyFrom(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int ax = sx + x, ay = sy + y, bx = dx + x, by = dy + y;
            if (ax < 0 || ay < 0 || ax >= src.w_ || ay >= src.h_ || bx < 0 || by < 0 || bx >= w_ || by >= h_) continue;
            *px(bx, by) = *src.px(ax, ay);
        }
}

Rgba Canvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return {0, 0, 0, 0};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(px(x, y));
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool Canvas::save(const std::string& path) const {
    std::string tmp = path + ".tmp";
    int rc = -1;
    // Only a path ending in lower-case .jpg is written as JPEG, which stores no alpha; any other
    // becomes PNG.
    bool jpg = path.size() > 4 && path.substr(path.size() - 4) == ".jpg";
    if (jpg) rc = IMG_SaveJPG(s_, tmp.c_str(), 85);
    else rc = IMG_SavePNG(s_, tmp.c_str());
    if (rc != 0) return false;
    // The picture takes its final name only once fully written, so a failed save leaves no partial
    // file there.
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace content
