#pragma once
// The pixel arithmetic of the quads the render context draws straight into
// a software renderer's surface: SDL's generic blitter for ARGB8888 onto
// ARGB8888, pixel for pixel, so that a picture lands as SDL would put it.
#include <SDL.h>

namespace engine::softblend {

// One pixel: the source modulated by the colour (mr, mg, mb) and alpha (ma),
// premultiplied by its alpha, then blended ("blend") or added ("add") onto
// the destination. The reference every row below must equal.
Uint32 pixel(bool add, Uint32 s, Uint32 d, Uint32 mr, Uint32 mg, Uint32 mb, Uint32 ma);

// A rectangle of pixels: w x h from src onto dst. Solid: src is one pixel
// that every destination pixel takes.
struct Rows {
    Uint8* dst;
    int dstPitch;
    const Uint8* src;
    int srcPitch;
    bool solid;
    int w, h;
    Uint32 mr, mg, mb, ma;
};

// The rows, the fastest way the processor allows.
void rows(const Rows& r, bool add);
// The rows one pixel at a time, on any processor.
void rowsPortable(const Rows& r, bool add);

// A picture's pixels (a solid colour is one white pixel) and a surface's,
// with the rectangle drawing is clipped to.
struct Picture {
    const Uint8* pixels;
    int pitch, w, h;
};
struct Surface {
    Uint8* pixels;
    int pitch, w, h;
    SDL_Rect clip;
};

// Whether the four corners of a quad (first, its right, opposite, its
// below) make a parallelogram on screen whose texture coordinates follow
// it: the quads of a turned, scaled or sheared image.
bool isParallelogram(const SDL_Vertex* v);
// Such a quad filled onto the surface, one colour: every pixel whose centre
// lies inside takes the texel under its centre, by the same sums as the
// rows. The edges are half open (a centre on the far edges is outside), so
// quads side by side do not both fill the pixels along their shared edge.
void parallelogram(const Surface& s, const Picture& p, const SDL_Vertex* v, bool add);

}  // namespace engine::softblend
