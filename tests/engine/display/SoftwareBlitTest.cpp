// Upright quads drawn straight into the software renderer's surface must
// land on the pixels SDL's own software renderer gives them: every case is
// drawn once through SDL and once with the surface given to the render
// context, over the same background, and the two pictures compared.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "engine/display/SoftwareBlend.h"

namespace {

constexpr int kW = 96, kH = 64;
constexpr int kTexW = 24, kTexH = 16;

// A background of every colour and alpha, so that both channels of a
// blend are seen.
void paintBackground(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const Uint32 r = (x * 37 + y * 11) & 0xFF, g = (x * 5 + y * 29) & 0xFF, b = (x * 13 ^ y * 7) & 0xFF;
            const Uint32 a = (x * 3 + y * 17) & 0xFF;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

// Rows of B, G, R, A bytes: transparent, half-transparent and opaque texels.
std::vector<Uint32> picturePixels() {
    std::vector<Uint32> px(kTexW * kTexH);
    for (int y = 0; y < kTexH; ++y)
        for (int x = 0; x < kTexW; ++x) {
            const Uint32 a = x < 3 ? 0 : (x < 12 ? (x * 23 + y * 9) & 0xFF : 255);
            const Uint32 r = (x * 41 + 7) & 0xFF, g = (y * 53 + 3) & 0xFF, b = (x * y * 7) & 0xFF;
            px[y * kTexW + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    return px;
}

// One side of the comparison: a surface, its software renderer, the
// picture as the game's decoder makes it (streaming, B, G, R, A) and the
// white texel solid shapes are drawn with.
struct Canvas {
    SDL_Surface* surface = nullptr;
    SDL_Surface* scratch = nullptr;   // where SDL draws when the context draws straight
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* picture = nullptr;
    SDL_Texture* white = nullptr;

    explicit Canvas(bool sdlDrawsElsewhere) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_BGRA32);
        scratch = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_BGRA32);
        renderer = SDL_CreateSoftwareRenderer(sdlDrawsElsewhere ? scratch : surface);
        picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STREAMING, kTexW, kTexH);
        const auto px = picturePixels();
        SDL_UpdateTexture(picture, nullptr, px.data(), kTexW * 4);
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
        SDL_Surface* w = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(w, nullptr, SDL_MapRGBA(w->format, 255, 255, 255, 255));
        white = SDL_CreateTextureFromSurface(renderer, w);
        SDL_FreeSurface(w);
        paintBackground(surface);
    }
    ~Canvas() {
        SDL_DestroyTexture(picture);
        SDL_DestroyTexture(white);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        SDL_FreeSurface(scratch);
    }
};

struct Case {
    std::string name;
    bool solid;
    engine::BlendMode mode;
    engine::Color color;
    double x0, y0, x1, y1;       // corners on screen: (x0, y0) is the first corner's
    double u0, v0, u1, v1;       // texels of the picture
    std::optional<engine::Bounds> clip;
    bool straight;               // drawn straight into the surface (else SDL draws it)
};

void draw(Canvas& c, const Case& k, bool straight) {
    engine::RenderContext rc(c.renderer);
    rc.setSolidTexture(c.white);
    if (straight) rc.setSoftwareTarget(c.surface);
    if (k.clip) rc.pushClip(*k.clip);
    const double xs[4] = {k.x0, k.x1, k.x1, k.x0}, ys[4] = {k.y0, k.y0, k.y1, k.y1};
    const double u[4] = {k.u0, k.u1, k.u1, k.u0}, v[4] = {k.v0, k.v0, k.v1, k.v1};
    rc.quad(k.solid ? nullptr : c.picture, kTexW, kTexH, u, v, xs, ys, k.color, k.mode);
    if (k.clip) rc.popClip();
    rc.flush();
    SDL_RenderFlush(c.renderer);
}

int largestDifference(SDL_Surface* a, SDL_Surface* b, std::string& where) {
    int worst = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Uint32 pa = reinterpret_cast<Uint32*>(static_cast<Uint8*>(a->pixels) + y * a->pitch)[x];
            const Uint32 pb = reinterpret_cast<Uint32*>(static_cast<Uint8*>(b->pixels) + y * b->pitch)[x];
            for (int k = 0; k < 32; k += 8) {
                const int d = std::abs(int((pa >> k) & 0xFF) - int((pb >> k) & 0xFF));
                if (d > worst) {
                    worst = d;
                    where = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        }
    return worst;
}

using engine::BlendMode;

const Case kCases[] = {
    // name, solid, mode, colour, x0 y0 x1 y1, u0 v0 u1 v1, clip, straight
    {"as it is", false, BlendMode::Normal, {1, 1, 1, 1}, 10, 8, 34, 24, 0, 0, kTexW, kTexH, {}, true},
    {"faded", false, BlendMode::Normal, {1, 1, 1, 0.5f}, 10, 8, 34, 24, 0, 0, kTexW, kTexH, {}, true},
    {"tinted", false, BlendMode::Normal, {0.5f, 0.8f, 1, 1}, 30, 20, 54, 36, 0, 0, kTexW, kTexH, {}, true},
    {"tinted and faded", false, BlendMode::Normal, {1, 0.3f, 0.6f, 0.7f}, 2, 40, 26, 56, 0, 0, kTexW, kTexH, {}, true},
    {"added", false, BlendMode::Add, {1, 1, 1, 0.7f}, 40, 4, 64, 20, 0, 0, kTexW, kTexH, {}, true},
    {"added at full strength", false, BlendMode::Add, {1, 1, 1, 1}, 60, 30, 84, 46, 0, 0, kTexW, kTexH, {}, true},
    {"screen is added", false, BlendMode::Screen, {0.9f, 0.9f, 1, 0.4f}, 12, 30, 36, 46, 0, 0, kTexW, kTexH, {}, true},
    {"sub-pixel place", false, BlendMode::Normal, {1, 1, 1, 0.6f}, 10.5, 5.25, 34.5, 21.25, 0, 0, kTexW, kTexH, {}, true},
    {"over the top left edge", false, BlendMode::Normal, {1, 1, 1, 0.8f}, -8, -5, 16, 11, 0, 0, kTexW, kTexH, {}, true},
    {"over the bottom right edge", false, BlendMode::Add, {1, 1, 1, 0.9f}, 80, 55, 104, 71, 0, 0, kTexW, kTexH, {}, true},
    {"clipped", false, BlendMode::Normal, {1, 1, 1, 0.75f}, 20, 10, 44, 26, 0, 0, kTexW, kTexH,
     engine::Bounds{25.4, 12.6, 39.5, 22.2}, true},
    {"part of the picture", false, BlendMode::Normal, {1, 1, 1, 0.5f}, 50, 40, 66, 48, 4, 3, 20, 11, {}, true},
    {"solid, faded", true, BlendMode::Normal, {0.2f, 0.4f, 0.9f, 0.5f}, 5.5, 6.25, 70.75, 50.5, 0, 0, 1, 1, {}, true},
    {"solid, opaque", true, BlendMode::Normal, {0, 0, 0, 1}, 0, 0, kW, kH, 0, 0, 1, 1, {}, true},
    {"solid, added", true, BlendMode::Add, {0.3f, 0.1f, 0.2f, 0.8f}, 20, 20, 90, 60, 0, 0, 1, 1, {}, true},
    {"solid, clipped", true, BlendMode::Normal, {1, 0.5f, 0, 0.3f}, 0, 0, kW, kH, 0, 0, 1, 1,
     engine::Bounds{10.5, 20.5, 50.2, 40.7}, true},
    // What SDL keeps drawing itself.
    // A width or a cut that is not whole pixels: SDL stretches the
    // texels it truncated onto the pixels it truncated.
    {"sub-pixel width", false, BlendMode::Normal, {1, 1, 1, 0.6f}, 10.6, 5.3, 34.6, 21.3, 0, 0, kTexW, kTexH, {}, false},
    {"cut by the edge inside a texel", false, BlendMode::Normal, {1, 1, 1, 0.8f}, -8.25, -5.5, 15.75, 10.5, 0, 0, kTexW,
     kTexH, {}, false},
    {"flipped", false, BlendMode::Normal, {1, 1, 1, 0.5f}, 34, 8, 10, 24, 0, 0, kTexW, kTexH, {}, false},
    {"scaled", false, BlendMode::Normal, {1, 1, 1, 0.5f}, 10, 8, 58, 40, 0, 0, kTexW, kTexH, {}, false},
    {"multiplied", true, BlendMode::Multiply, {0.5f, 0.5f, 0.5f, 0.5f}, 10, 8, 58, 40, 0, 0, 1, 1, {}, false},
};

class SoftwareBlit : public ::testing::TestWithParam<Case> {};

TEST_P(SoftwareBlit, LandsOnSdlsPixels) {
    const Case& k = GetParam();
    Canvas viaSdl(false);
    // Drawn straight, SDL's own drawing goes to another surface: a quad
    // that should be drawn straight and is not leaves this one untouched.
    Canvas straight(k.straight);
    draw(viaSdl, k, false);
    draw(straight, k, true);
    Canvas untouched(false);
    std::string where;
    EXPECT_GT(largestDifference(viaSdl.surface, untouched.surface, where), 0) << "the case draws nothing";
    // SDL's blitters round a little differently from one another (its
    // own fast path for a picture neither faded nor tinted by up to 2).
    EXPECT_LE(largestDifference(viaSdl.surface, straight.surface, where), 2) << "largest difference at " << where;
}

INSTANTIATE_TEST_SUITE_P(Quads, SoftwareBlit, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// Turned pictures are filled straight too: each pixel whose centre lies
// inside the quad takes the texel under its centre, by the same sums (the
// nearest texel at the pixel's centre, as a GL renderer samples); nothing
// outside is touched.
struct TurnedCase {
    std::string name;
    double degrees, scale;
    bool mirrored;
    BlendMode mode;
    float alpha;
};

const TurnedCase kTurned[] = {
    {"a twelfth of a turn", 30, 2, false, BlendMode::Normal, 1},
    {"a little, faded", 10, 1.5, false, BlendMode::Normal, 0.6f},
    {"steeply, added", 70, 1.25, false, BlendMode::Add, 0.8f},
    {"mirrored", -25, 2, true, BlendMode::Normal, 0.8f},
};

void PrintTo(const TurnedCase& c, std::ostream* os) { *os << c.name; }

class TurnedBlit : public ::testing::TestWithParam<TurnedCase> {};

TEST_P(TurnedBlit, EachPixelInsideTakesTheTexelUnderItsCentre) {
    const TurnedCase& k = GetParam();
    // Corners: the picture's top left, top right, bottom right, bottom
    // left, turned about the canvas's centre.
    const double cx = kW / 2.0, cy = kH / 2.0, hw = kTexW * k.scale / 2, hh = kTexH * k.scale / 2;
    const double cs = std::cos(k.degrees * M_PI / 180), sn = std::sin(k.degrees * M_PI / 180);
    double xs[4], ys[4];
    const double lx[4] = {-hw, hw, hw, -hw}, ly[4] = {-hh, -hh, hh, hh};
    for (int i = 0; i < 4; ++i) {
        xs[i] = cx + lx[i] * cs - ly[i] * sn;
        ys[i] = cy + lx[i] * sn + ly[i] * cs;
    }
    double u[4] = {0, double(kTexW), double(kTexW), 0};
    const double v[4] = {0, 0, double(kTexH), double(kTexH)};
    if (k.mirrored) std::swap(u[0], u[1]), std::swap(u[2], u[3]);
    const engine::Color color{1, 1, 1, k.alpha};
    // SDL's own drawing goes to another surface: a quad left to SDL leaves
    // this one untouched.
    auto drawOn = [&](Canvas& c, bool straight) {
        engine::RenderContext rc(c.renderer);
        rc.setSolidTexture(c.white);
        if (straight) rc.setSoftwareTarget(c.surface);
        rc.quad(c.picture, kTexW, kTexH, u, v, xs, ys, color, k.mode);
        rc.flush();
        SDL_RenderFlush(c.renderer);
    };
    Canvas straight(true), untouched(false);
    drawOn(straight, true);

    const auto texels = picturePixels();
    auto at = [](SDL_Surface* s, int x, int y) {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
    };
    // Where a point lies in the picture: the inverse of the corners' map.
    const double e1x = xs[1] - xs[0], e1y = ys[1] - ys[0], e3x = xs[3] - xs[0], e3y = ys[3] - ys[0];
    const double det = e1x * e3y - e1y * e3x;
    const double margin = 1.0 / (std::min(kTexW, kTexH) * k.scale);  // a pixel, in parts of a side
    int inside = 0, checked = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double px = x + 0.5 - xs[0], py = y + 0.5 - ys[0];
            const double a = (px * e3y - py * e3x) / det, b = (e1x * py - e1y * px) / det;
            const Uint32 before = at(untouched.surface, x, y), got = at(straight.surface, x, y);
            inside += a >= 0 && a < 1 && b >= 0 && b < 1;
            if (a < -2 * margin || a > 1 + 2 * margin || b < -2 * margin || b > 1 + 2 * margin) {
                ASSERT_EQ(got, before) << "outside the quad at (" << x << ", " << y << ")";
                continue;
            }
            // Well inside, and away from a texel's side: the texel under
            // the centre, by the one-pixel sums.
            const double tu = (u[0] + a * (u[1] - u[0])), tv = b * kTexH;
            const double fu = tu - std::floor(tu), fv = tv - std::floor(tv);
            if (a < margin || a > 1 - margin || b < margin || b > 1 - margin || fu < 0.2 || fu > 0.8 || fv < 0.2 ||
                fv > 0.8)
                continue;
            const Uint32 texel = texels[size_t(std::floor(tv)) * kTexW + size_t(std::floor(tu))];
            const Uint32 c = Uint32(std::lround(k.alpha * 255));
            ASSERT_EQ(got, engine::softblend::pixel(k.mode == BlendMode::Add, texel, before, 255, 255, 255, c))
                << "at (" << x << ", " << y << ")";
            ++checked;
        }
    EXPECT_GT(checked, inside / 4) << "too few pixels away from the edges to tell";
}

INSTANTIATE_TEST_SUITE_P(Quads, TurnedBlit, ::testing::ValuesIn(kTurned), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

}  // namespace
