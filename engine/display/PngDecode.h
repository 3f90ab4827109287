#pragma once
// The game's own decoder of the pictures it ships: 8-bit RGBA PNGs without
// interlacing (what every picture of the resource folder is). It inflates
// the whole image data in one call and undoes the row filters straight into
// the pixels of the texture, as 32-bit BGRA bytes (SDL_PIXELFORMAT_BGRA32,
// the renderers' own format), with no surface in between. Every other kind
// of PNG is left to SDL_image.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::png {

// What the chunks of a PNG say, and where its image data lies.
struct Header {
    uint32_t width = 0, height = 0;
    // Spans of the IDAT chunks' data inside the file's bytes, in order.
    std::vector<std::string_view> data;
};

enum class Parse {
    Fast,       // a picture of the kind this decoder takes: header filled in
    Other,      // a well-formed PNG of another kind (palette, 16 bits, interlaced...)
    Broken,     // not a well-formed PNG: `why` says what is wrong
};

// Reads the chunks of `bytes` (the whole file). Every chunk length is checked
// against the file's end before it is used.
Parse parse(std::string_view bytes, Header& out, std::string& why);

// Inflates the image data of `h` and writes its rows of pixels to dst, row y
// at dst + y * pitch (pitch >= 4 * width), as B, G, R, A bytes. False, with
// `why` said, when the data is damaged (then dst holds garbage).
bool decode(const Header& h, uint8_t* dst, int pitch, std::string& why);

}  // namespace engine::png
