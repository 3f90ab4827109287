#pragma once
// The batch a render context builds, shared by the display's drawers so
// that the draw of an unchanged picture adds its quad without a call.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/display/Display.h"

namespace engine {

// c in 0..1 as a vertex colour, its channels multiplied by its alpha when
// premultiply is set.
SDL_Color toSdl(const Color& c, bool premultiply);

// A growing array of plain values that hands out room for the next n
// without initialising it (the caller fills it at once).
template <class T>
struct Buffer {
    std::unique_ptr<T[]> items;
    size_t count = 0, room = 0;
    T* extend(size_t n) {
        if (count + n > room) regrow(count + n);
        T* p = items.get() + count;
        count += n;
        return p;
    }
    void regrow(size_t need) {
        size_t r = std::max(need, room * 2);
        std::unique_ptr<T[]> bigger(new T[r]);
        if (count) std::copy(items.get(), items.get() + count, bigger.get());
        items = std::move(bigger);
        room = r;
    }
    void reserve(size_t n) {
        if (n > room) regrow(n);
    }
    T* data() { return items.get(); }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    void clear() { count = 0; }
};

struct RenderContext::Impl {
    Buffer<SDL_Vertex> verts;
    Buffer<int> indices;
    SDL_Texture* tex = nullptr;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_Texture* white = nullptr;
    double scale = 1, offX = 0, offY = 0;
    struct Clip {
        SDL_Rect rect;
    };
    std::vector<Clip> clips;
    SDL_Rect output{0, 0, 0, 0};  // the renderer's whole output
    RenderContext::BatchSink sink;  // set: batches go here, not to the renderer
    SDL_Surface* target = nullptr;  // the software renderer's surface (see setSoftwareTarget)
    // A batch drawn straight into the target: every quad of it as SDL's
    // software renderer would blit it. False (nothing drawn) when the
    // batch is not all such quads, or SDL would take a path of its own.
    bool blitDirectly(SDL_Renderer* r);
    struct Blit {
        SDL_Rect src, dst;
        SDL_Color c;
        bool turned = false;     // a turned quad: its corners (src and dst unused)
        SDL_Vertex corners[4];
    };
    std::vector<Blit> blits;

    SDL_BlendMode sdlMode(BlendMode m) const {
        switch (m) {
            case BlendMode::Add: return SDL_BLENDMODE_ADD;
            case BlendMode::Multiply: return SDL_BLENDMODE_MUL;
            case BlendMode::Screen: return SDL_BLENDMODE_ADD;  // see Display.cpp
            case BlendMode::Normal: break;
        }
        return SDL_BLENDMODE_BLEND;
    }
    // "multiply" blends premultiplied colours.
    bool premultiplied(SDL_BlendMode m) const { return m == SDL_BLENDMODE_MUL; }
    bool clippedAway() const { return !clips.empty() && (clips.back().rect.w <= 0 || clips.back().rect.h <= 0); }
    // Makes the batch draw with this texture and blend mode, sending what it
    // holds first when either changes; the vertex colour of c in that mode.
    SDL_Color use(RenderContext& rc, SDL_Texture* t, BlendMode blend, const Color& c) {
        lastBlend = blend;
        SDL_BlendMode bm = sdlMode(blend);
        if (t != tex || bm != mode) {
            rc.flush();
            tex = t;
            mode = bm;
        }
        // Runs of one tint are the rule: convert a colour once per run.
        bool pm = premultiplied(bm);
        // (Compared bit for bit: equal bits convert alike.)
        if (!haveLast || pm != lastPremultiplied || std::memcmp(&c, &lastColor, sizeof c) != 0) {
            lastSdl = toSdl(c, pm);
            lastColor = c;
            lastPremultiplied = pm;
            haveLast = true;
        }
        return lastSdl;
    }
    // 1 / texW and 1 / texH (0 for a size of 0 or less), kept for the size
    // last asked: the quads of a batch share their texture.
    void texelSize(int texW, int texH, double& iw, double& ih) {
        if (texW != lastTexW || texH != lastTexH) {
            lastTexW = texW;
            lastTexH = texH;
            lastIw = texW > 0 ? 1.0 / texW : 0;
            lastIh = texH > 0 ? 1.0 / texH : 0;
        }
        iw = lastIw;
        ih = lastIh;
    }
    int lastTexW = 0, lastTexH = 0;
    double lastIw = 0, lastIh = 0;
    // The last colour use() converted, and what it gave.
    Color lastColor;
    SDL_Color lastSdl{255, 255, 255, 255};
    bool lastPremultiplied = false, haveLast = false;
    BlendMode lastBlend = BlendMode::Normal;  // the mode use() was last asked for
    // Room for n more vertices and ni more indices; returns the first new
    // vertex, whose index is base.
    SDL_Vertex* grow(int n, int ni, int*& idx, int& base) {
        base = static_cast<int>(verts.size());
        idx = indices.extend(ni);
        return verts.extend(n);
    }
    // Adds a quad prepared as Kind::Plain under the view in force (so it lies
    // inside the clip) to the batch when it continues the run as it is: the
    // texture, mode and colour of the batch's last quad, and room left. Then
    // use() would neither send the batch nor convert the colour. False,
    // adding nothing, otherwise. (The last colour never has an alpha of 0 or
    // less.)
    bool appendToRun(SDL_Texture* t, const PreparedQuad& q, const Color& c, BlendMode blend);
};

// A prepared quad's vertices in colour col, and its two triangles.
inline void appendPlain(SDL_Vertex* vx, int* idx, int base, const PreparedQuad& q, SDL_Color col) {
    vx[0] = SDL_Vertex{{q.x0, q.y0}, col, {q.u0, q.v0}};
    vx[1] = SDL_Vertex{{q.x1, q.y0}, col, {q.u1, q.v0}};
    vx[2] = SDL_Vertex{{q.x1, q.y1}, col, {q.u1, q.v1}};
    vx[3] = SDL_Vertex{{q.x0, q.y1}, col, {q.u0, q.v1}};
    idx[0] = base;
    idx[1] = base + 1;
    idx[2] = base + 2;
    idx[3] = base;
    idx[4] = base + 2;
    idx[5] = base + 3;
}

inline bool RenderContext::Impl::appendToRun(SDL_Texture* t, const PreparedQuad& q, const Color& c,
                                             BlendMode blend) {
    if (t != tex || blend != lastBlend || !haveLast || std::memcmp(&c, &lastColor, sizeof c) != 0 ||
        verts.count + 4 > verts.room || indices.count + 6 > indices.room)
        return false;
    const size_t base = verts.count;
    appendPlain(verts.items.get() + base, indices.items.get() + indices.count, static_cast<int>(base), q, lastSdl);
    verts.count = base + 4;
    indices.count += 6;
    return true;
}

}  // namespace engine
