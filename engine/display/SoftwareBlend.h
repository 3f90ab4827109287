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

}  // namespace engine::softblend
