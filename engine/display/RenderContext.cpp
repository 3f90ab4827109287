// Batched drawing through SDL_RenderGeometry.
//
// Geometry is collected while the texture, the blend mode and the clip stay
// the same, and sent in one SDL_RenderGeometry call when one of them changes
// (or at flush()). Solid shapes use a 1 x 1 white texture, so a picture and a
// rectangle in a row of the same blend mode still cost two calls at most.
#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/display/Display.h"
#include "engine/display/RenderBatch.h"
#include "engine/display/SoftwareBlend.h"

namespace engine {

namespace {

// v in 0..1 to 0..255, rounded half up. Below 0.5 (and NaN) gives 0; above,
// adding 0.5 in double is exact for a float under 256, so the truncation
// rounds exactly as lround would, without its call.
Uint8 channel(float v) {
    float p = std::clamp(v, 0.0f, 1.0f) * 255.0f;
    if (!(p >= 0.5f)) return 0;
    return static_cast<Uint8>(static_cast<int>(static_cast<double>(p) + 0.5));
}


// The largest side, in pixels on screen and in texels, of a piece of a
// turned quad (see quad()).
constexpr double kMaxSpan = 256;

// How many pieces an edge of a turned quad is cut into: its length on
// screen (dx, dy) and in texels (du, dv), each at most kMaxSpan a piece.
int piecesAlong(double dx, double dy, double du, double dv) {
    // Squared lengths first: most turned quads (particles, small pictures)
    // are short, and need no square root.
    const double span2 = std::max(dx * dx + dy * dy, du * du + dv * dv);
    if (!(span2 > kMaxSpan * kMaxSpan)) return 1;
    return static_cast<int>(std::min(std::ceil(std::sqrt(span2) / kMaxSpan), 64.0));
}

}  // namespace

SDL_Color toSdl(const Color& c, bool premultiply) {
    float k = premultiply ? std::clamp(c.a, 0.0f, 1.0f) : 1.0f;
    return SDL_Color{channel(c.r * k), channel(c.g * k), channel(c.b * k), channel(c.a)};
}

RenderContext::RenderContext(SDL_Renderer* r) : impl_(std::make_unique<Impl>()), r_(r) {
    impl_->verts.reserve(4096);
    impl_->indices.reserve(6144);
    int w = 0, h = 0;
    if (r_ && SDL_GetRendererOutputSize(r_, &w, &h) == 0) impl_->output = SDL_Rect{0, 0, w, h};
    refreshViewStamp();
}

RenderContext::~RenderContext() { flush(); }

void RenderContext::setViewTransform(double scale, double offX, double offY) {
    flush();
    impl_->scale = scale;
    impl_->offX = offX;
    impl_->offY = offY;
    refreshViewStamp();
}

void RenderContext::setSolidTexture(SDL_Texture* white) { impl_->white = white; }

void RenderContext::setSoftwareTarget(SDL_Surface* target) {
    flush();
    impl_->target = target && target->format && target->format->format == SDL_PIXELFORMAT_ARGB8888 &&
                            target->pixels && !SDL_MUSTLOCK(target)
                        ? target
                        : nullptr;
}

void RenderContext::discardBatchesInto(BatchSink sink) {
    flush();
    impl_->sink = std::move(sink);
}

void RenderContext::quad(SDL_Texture* tex, int texW, int texH, const double u[4], const double v[4],
                         const double xs[4], const double ys[4], const Color& c, BlendMode mode) {
    Impl& m = *impl_;
    if (c.a <= 0 || m.clippedAway()) return;
    static const double kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
    bool solid = false;
    if (!tex && m.white) {
        tex = m.white;
        texW = texH = 1;
        u = kU;
        v = kV;
        solid = true;
    }
    double px[4], py[4], uu[4], vv[4];
    double iw = 0, ih = 0;
    if (tex) m.texelSize(texW, texH, iw, ih);
    for (int i = 0; i < 4; ++i) {
        px[i] = static_cast<float>(xs[i] * m.scale + m.offX);
        py[i] = static_cast<float>(ys[i] * m.scale + m.offY);
        uu[i] = tex ? u[i] * iw : 0;
        vv[i] = tex ? v[i] * ih : 0;
    }
    bool upright = px[0] == px[3] && px[1] == px[2] && py[0] == py[1] && py[2] == py[3];
    bool turned = !upright && px[0] == px[1] && px[2] == px[3] && py[0] == py[3] && py[1] == py[2];
    if (upright) {
        // Cut the quad to the clip (and the output) here: SDL's software
        // renderer loses a stretched picture that its own clip cuts to less
        // than one source pixel, which a 1 x 1 solid always is.
        SDL_Rect cr = m.clips.empty() ? m.output : m.clips.back().rect;
        double l = std::min(px[0], px[1]), r = std::max(px[0], px[1]);
        double t = std::min(py[0], py[2]), b = std::max(py[0], py[2]);
        double cl = std::max(l, double(cr.x)), crr = std::min(r, double(cr.x + cr.w));
        double ct = std::max(t, double(cr.y)), cb = std::min(b, double(cr.y + cr.h));
        if (cl >= crr || ct >= cb) return;
        if (cl > l || crr < r || ct > t || cb < b) {
            double x0 = px[0], x1 = px[1], y0 = py[0], y3 = py[3];
            double u0 = uu[0], u1 = uu[1], v0 = vv[0], v3 = vv[3];
            for (int i = 0; i < 4; ++i) {
                double nx = std::clamp(px[i], cl, crr), ny = std::clamp(py[i], ct, cb);
                if (!solid) {
                    uu[i] = x1 != x0 ? u0 + (nx - x0) * (u1 - u0) / (x1 - x0) : uu[i];
                    vv[i] = y3 != y0 ? v0 + (ny - y0) * (v3 - v0) / (y3 - y0) : vv[i];
                }
                px[i] = nx;
                py[i] = ny;
            }
        }
    }
    SDL_Color col = m.use(*this, tex, mode, c);
    auto put = [col](SDL_Vertex& vx, double x, double y, double tu, double tv) {
        vx.position.x = static_cast<float>(x);
        vx.position.y = static_cast<float>(y);
        vx.color = col;
        vx.tex_coord.x = static_cast<float>(tu);
        vx.tex_coord.y = static_cast<float>(tv);
    };
    int base = 0;
    int* idx = nullptr;
    if (turned) {
        // A quad turned by a quarter: SDL's software renderer would take the
        // two triangles for an upright rectangle and draw it unturned, so it
        // goes as a fan of four triangles around its centre.
        SDL_Vertex* vx = m.grow(5, 12, idx, base);
        for (int i = 0; i < 4; ++i) put(vx[i], px[i], py[i], uu[i], vv[i]);
        put(vx[4], (px[0] + px[2]) / 2, (py[0] + py[2]) / 2, (uu[0] + uu[2]) / 2, (vv[0] + vv[2]) / 2);
        static constexpr int q[12] = {4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0};
        for (int k = 0; k < 12; ++k) idx[k] = base + q[k];
        return;
    }
    // A quad at any other angle goes through SDL's software triangle filler,
    // which overflows and reads outside the texture once a triangle is both
    // large on screen and large in texels (a turned full-screen picture).
    // Such a quad is cut into a grid of pieces no larger than kMaxSpan either
    // way; the quad is a parallelogram mapped affinely, so the pieces draw
    // exactly the same picture.
    const int cols = upright ? 1 : piecesAlong(px[1] - px[0], py[1] - py[0], (uu[1] - uu[0]) * texW, (vv[1] - vv[0]) * texH);
    const int rows = upright ? 1 : piecesAlong(px[3] - px[0], py[3] - py[0], (uu[3] - uu[0]) * texW, (vv[3] - vv[0]) * texH);
    if (cols > 1 || rows > 1) {
        SDL_Vertex* vx = m.grow((cols + 1) * (rows + 1), 6 * cols * rows, idx, base);
        for (int r = 0; r <= rows; ++r) {
            const double b = double(r) / rows;
            for (int k = 0; k <= cols; ++k) {
                const double a = double(k) / cols;
                auto at = [a, b](const double* q) { return q[0] + a * (q[1] - q[0]) + b * (q[3] - q[0]); };
                put(vx[r * (cols + 1) + k], at(px), at(py), at(uu), at(vv));
            }
        }
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < cols; ++k) {
                const int i0 = base + r * (cols + 1) + k, i1 = i0 + 1, i3 = i0 + cols + 1, i2 = i3 + 1;
                const int q[6] = {i0, i1, i2, i0, i2, i3};
                std::copy(q, q + 6, idx);
                idx += 6;
            }
        return;
    }
    SDL_Vertex* vx = m.grow(4, 6, idx, base);
    for (int i = 0; i < 4; ++i) put(vx[i], px[i], py[i], uu[i], vv[i]);
    static constexpr int q[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 6; ++k) idx[k] = base + q[k];
}

uint64_t RenderContext::newParentStamp() {
    thread_local uint64_t last = 0;
    return ++last;
}

void RenderContext::refreshViewStamp() {
    struct Key {
        double scale, offX, offY;
        SDL_Rect clip;
    };
    const Impl& m = *impl_;
    const SDL_Rect& cr = m.clips.empty() ? m.output : m.clips.back().rect;
    const Key key{m.scale, m.offX, m.offY, cr};
    // The mappings and clips seen last, with their numbers: a frame goes
    // back and forth between a few (the stage, a mask, the stage again).
    struct Seen {
        Key key;
        uint64_t stamp;
    };
    constexpr size_t kKept = 16;
    thread_local Seen seen[kKept];
    thread_local size_t used = 0, next = 0;
    thread_local uint64_t lastStamp = 0;
    for (size_t i = 0; i < used; ++i) {
        const Key& k = seen[i].key;
        if (k.scale == key.scale && k.offX == key.offX && k.offY == key.offY && k.clip.x == cr.x &&
            k.clip.y == cr.y && k.clip.w == cr.w && k.clip.h == cr.h) {
            viewStamp_ = seen[i].stamp;
            return;
        }
    }
    // A new one takes the place of the oldest; numbers are never reused.
    viewStamp_ = ++lastStamp;
    seen[next] = Seen{key, viewStamp_};
    next = (next + 1) % kKept;
    used = std::max(used, next == 0 ? kKept : next);
}

void RenderContext::prepareQuad(int texW, int texH, const double u[4], const double v[4], const double xs[4],
                                const double ys[4], QuadVertices& out) const {
    // The same arithmetic as quad() for a textured quad, so that what
    // plainQuad() sends is what quad() would have sent, to the last bit.
    const Impl& m = *impl_;
    out.kind = QuadVertices::Kind::Other;
    double px[4], py[4];
    const double iw = texW > 0 ? 1.0 / texW : 0, ih = texH > 0 ? 1.0 / texH : 0;
    for (int i = 0; i < 4; ++i) {
        px[i] = static_cast<float>(xs[i] * m.scale + m.offX);
        py[i] = static_cast<float>(ys[i] * m.scale + m.offY);
    }
    const bool upright = px[0] == px[3] && px[1] == px[2] && py[0] == py[1] && py[2] == py[3];
    if (!upright) return;
    const SDL_Rect cr = m.clips.empty() ? m.output : m.clips.back().rect;
    const double l = std::min(px[0], px[1]), r = std::max(px[0], px[1]);
    const double t = std::min(py[0], py[2]), b = std::max(py[0], py[2]);
    const double cl = std::max(l, double(cr.x)), crr = std::min(r, double(cr.x + cr.w));
    const double ct = std::max(t, double(cr.y)), cb = std::min(b, double(cr.y + cr.h));
    if (cl >= crr || ct >= cb) {
        out.kind = QuadVertices::Kind::Culled;
        return;
    }
    if (cl > l || crr < r || ct > t || cb < b) return;  // cut by the clip: quad() does it
    // The texture's rectangle must be upright with the corners too.
    if (u[0] != u[3] || u[1] != u[2] || v[0] != v[1] || v[2] != v[3]) return;
    out.x0 = static_cast<float>(px[0]);
    out.y0 = static_cast<float>(py[0]);
    out.x1 = static_cast<float>(px[1]);
    out.y1 = static_cast<float>(py[2]);
    out.u0 = static_cast<float>(u[0] * iw);
    out.v0 = static_cast<float>(v[0] * ih);
    out.u1 = static_cast<float>(u[1] * iw);
    out.v1 = static_cast<float>(v[2] * ih);
    out.kind = QuadVertices::Kind::Plain;
}

void RenderContext::plainQuad(SDL_Texture* tex, const QuadVertices& q, const Color& c, BlendMode mode) {
    Impl& m = *impl_;
    if (c.a <= 0 || m.clippedAway()) return;
    const SDL_Color col = m.use(*this, tex, mode, c);
    int base = 0;
    int* idx = nullptr;
    SDL_Vertex* vx = m.grow(4, 6, idx, base);
    appendPlain(vx, idx, base, q, col);
}

void RenderContext::triangles(SDL_Texture* tex, const float* xy, const float* uv, int nverts, const Color& c,
                              BlendMode mode) {
    Impl& m = *impl_;
    if (nverts < 3 || c.a <= 0 || m.clippedAway()) return;
    bool solid = !tex;
    if (solid && m.white) tex = m.white;
    SDL_Color col = m.use(*this, tex, mode, c);
    int base = 0;
    int n = nverts - nverts % 3;
    int* idx = nullptr;
    SDL_Vertex* out = m.grow(n, n, idx, base);
    for (int i = 0; i < n; ++i) {
        SDL_Vertex& vx = out[i];
        vx.position.x = static_cast<float>(xy[2 * i] * m.scale + m.offX);
        vx.position.y = static_cast<float>(xy[2 * i + 1] * m.scale + m.offY);
        vx.color = col;
        if (solid) {
            vx.tex_coord = SDL_FPoint{0.5f, 0.5f};
        } else {
            vx.tex_coord = SDL_FPoint{uv[2 * i], uv[2 * i + 1]};
        }
        idx[i] = base + i;
    }
}

void RenderContext::pushClip(const Bounds& b) {
    flush();
    Impl& m = *impl_;
    int x0 = static_cast<int>(std::lround(b.xMin * m.scale + m.offX));
    int y0 = static_cast<int>(std::lround(b.yMin * m.scale + m.offY));
    int x1 = static_cast<int>(std::lround(b.xMax * m.scale + m.offX));
    int y1 = static_cast<int>(std::lround(b.yMax * m.scale + m.offY));
    if (!m.clips.empty() || m.output.w > 0) {
        const SDL_Rect& p = m.clips.empty() ? m.output : m.clips.back().rect;
        x0 = std::max(x0, p.x);
        y0 = std::max(y0, p.y);
        x1 = std::min(x1, p.x + p.w);
        y1 = std::min(y1, p.y + p.h);
    }
    SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    m.clips.push_back({r});
    refreshViewStamp();
    if (r.w > 0 && r.h > 0) SDL_RenderSetClipRect(r_, &r);
}

void RenderContext::popClip() {
    flush();
    Impl& m = *impl_;
    if (m.clips.empty()) return;
    m.clips.pop_back();
    refreshViewStamp();
    // Find the clip in force below (skipping empty ones, which draw nothing).
    if (m.clips.empty()) {
        SDL_RenderSetClipRect(r_, nullptr);
    } else if (m.clips.back().rect.w > 0 && m.clips.back().rect.h > 0) {
        SDL_RenderSetClipRect(r_, &m.clips.back().rect);
    }
}

bool RenderContext::Impl::blitDirectly(SDL_Renderer* r) {
    if (mode != SDL_BLENDMODE_BLEND && mode != SDL_BLENDMODE_ADD) return false;
    if (!tex) return false;
    // Quads, each two triangles (a, b, c) and (a, c, d): the pictures of
    // the tree, one quad each, and the pieces of a large turned picture,
    // which share their corners.
    const size_t nq = indices.size() / 6;
    if (nq == 0 || indices.size() != nq * 6) return false;
    Uint32 fmt = 0;
    int access = 0, tw = 0, th = 0;
    if (SDL_QueryTexture(tex, &fmt, &access, &tw, &th) != 0 || tw <= 0 || th <= 0) return false;
    // A solid colour is SDL's stretched blit of one white texel: every
    // pixel takes the colour. A picture is read where it lies, which only
    // a streaming texture of the target's format lets us do.
    const bool solid = tex == white;
    if (!solid && (fmt != SDL_PIXELFORMAT_ARGB8888 || access != SDL_TEXTUREACCESS_STREAMING)) return false;
    const SDL_Rect clip = clips.empty() ? output : clips.back().rect;
    blits.clear();
    const int nv = static_cast<int>(verts.size());
    for (size_t q = 0; q < nq; ++q) {
        const int* ix = indices.data() + 6 * q;
        if (ix[3] != ix[0] || ix[4] != ix[2]) return false;
        const int corner[4] = {ix[0], ix[1], ix[2], ix[5]};
        SDL_Vertex v[4];
        for (int k = 0; k < 4; ++k) {
            if (corner[k] < 0 || corner[k] >= nv) return false;
            v[k] = verts.data()[corner[k]];
        }
        const SDL_Color c = v[0].color;
        for (int k = 1; k < 4; ++k)
            if (v[k].color.r != c.r || v[k].color.g != c.g || v[k].color.b != c.b || v[k].color.a != c.a) return false;
        const bool axisAligned = (v[0].position.x == v[3].position.x && v[1].position.x == v[2].position.x &&
                                  v[0].position.y == v[1].position.y && v[2].position.y == v[3].position.y) ||
                                 (v[0].position.x == v[1].position.x && v[2].position.x == v[3].position.x &&
                                  v[0].position.y == v[3].position.y && v[1].position.y == v[2].position.y);
        if (!axisAligned) {
            // Turned: a picture mapped affinely onto a parallelogram (what
            // the tree makes of a turned image) is filled here; anything
            // else SDL fills.
            if (!softblend::isParallelogram(v)) return false;
            Blit t{};
            t.c = c;
            t.turned = true;
            std::copy(v, v + 4, t.corners);
            blits.push_back(t);
            continue;
        }
        // Upright, its first corner top left (a mirrored quad is drawn
        // flipped by SDL).
        if (!(v[0].position.x < v[1].position.x && v[0].position.y < v[3].position.y)) return false;
        // The rectangles as SDL makes them of the two triangles: the source
        // in whole texels, the destination truncated to whole pixels.
        SDL_Rect sr;
        sr.x = static_cast<int>(v[0].tex_coord.x * tw);
        sr.y = static_cast<int>(v[0].tex_coord.y * th);
        sr.w = static_cast<int>(v[2].tex_coord.x * tw - sr.x);
        sr.h = static_cast<int>(v[2].tex_coord.y * th - sr.y);
        if (sr.w <= 0 || sr.h <= 0) return false;
        const SDL_Rect whole{0, 0, tw, th};
        SDL_Rect s2;
        if (!SDL_IntersectRect(&sr, &whole, &s2)) return false;
        const float fw = v[2].position.x - v[0].position.x, fh = v[2].position.y - v[0].position.y;
        SDL_Rect dr{static_cast<int>(v[0].position.x), static_cast<int>(v[0].position.y), static_cast<int>(fw),
                    static_cast<int>(fh)};
        if (!solid) {
            // Only a blit of one texel a pixel (SDL stretches the others).
            if (s2.w != dr.w || s2.h != dr.h) return false;
            // The part inside the clip, the source cut alike.
            int dx = clip.x - dr.x;
            if (dx > 0) dr.x += dx, dr.w -= dx, s2.x += dx, s2.w -= dx;
            dx = dr.x + dr.w - (clip.x + clip.w);
            if (dx > 0) dr.w -= dx, s2.w -= dx;
            int dy = clip.y - dr.y;
            if (dy > 0) dr.y += dy, dr.h -= dy, s2.y += dy, s2.h -= dy;
            dy = dr.y + dr.h - (clip.y + clip.h);
            if (dy > 0) dr.h -= dy, s2.h -= dy;
        } else {
            SDL_Rect cut;
            if (!SDL_IntersectRect(&dr, &clip, &cut)) cut = SDL_Rect{0, 0, 0, 0};
            dr = cut;
        }
        const SDL_Rect surf{0, 0, target->w, target->h};
        SDL_Rect inside;
        if (dr.w <= 0 || dr.h <= 0 || !SDL_IntersectRect(&dr, &surf, &inside) || inside.w != dr.w || inside.h != dr.h) {
            if (dr.w <= 0 || dr.h <= 0) continue;  // nothing to draw
            return false;
        }
        Blit upright{};
        upright.src = s2;
        upright.dst = dr;
        upright.c = c;
        blits.push_back(upright);
    }
    // What SDL has queued lands first.
    SDL_RenderFlush(r);
    const bool add = mode == SDL_BLENDMODE_ADD;
    auto* dstBase = static_cast<Uint8*>(target->pixels);
    const int dpitch = target->pitch;
    auto rows = [&](const Blit& b, const Uint8* src, int spitch) {
        softblend::Rows r{dstBase + size_t(b.dst.y) * size_t(dpitch) + size_t(b.dst.x) * 4, dpitch, src, spitch, solid,
                          b.dst.w, b.dst.h, b.c.r, b.c.g, b.c.b, b.c.a};
        softblend::rows(r, add);
    };
    static const Uint32 kWhite = 0xFFFFFFFFu;
    const Uint8* srcBase = reinterpret_cast<const Uint8*>(&kWhite);
    int spitch = 0;
    void* pixels = nullptr;
    if (!solid) {
        if (SDL_LockTexture(tex, nullptr, &pixels, &spitch) != 0) return false;
        srcBase = static_cast<const Uint8*>(pixels);
    }
    const softblend::Picture picture{srcBase, spitch, solid ? 1 : tw, solid ? 1 : th};
    const softblend::Surface surface{dstBase, dpitch, target->w, target->h, clip};
    for (const Blit& b : blits) {
        if (b.turned)
            softblend::parallelogram(surface, picture, b.corners, add);
        else if (solid)
            rows(b, srcBase, 0);
        else
            rows(b, srcBase + size_t(b.src.y) * size_t(spitch) + size_t(b.src.x) * 4, spitch);
    }
    if (!solid) SDL_UnlockTexture(tex);
    return true;
}

void RenderContext::flush() {
    Impl& m = *impl_;
    if (m.indices.empty()) return;
    if (m.sink) {
        m.sink(m.tex, m.verts.data(), static_cast<int>(m.verts.size()), m.indices.data(),
               static_cast<int>(m.indices.size()));
        ++calls_;
        m.verts.clear();
        m.indices.clear();
        return;
    }
    if (m.target && m.blitDirectly(r_)) {
        ++calls_;
        m.verts.clear();
        m.indices.clear();
        return;
    }
    if (m.tex)
        SDL_SetTextureBlendMode(m.tex, m.mode);
    else
        SDL_SetRenderDrawBlendMode(r_, m.mode);
    SDL_RenderGeometry(r_, m.tex, m.verts.data(), static_cast<int>(m.verts.size()), m.indices.data(),
                       static_cast<int>(m.indices.size()));
    ++calls_;
    m.verts.clear();
    m.indices.clear();
}

}  // namespace engine
