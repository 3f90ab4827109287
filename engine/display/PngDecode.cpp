// The game's PNG decoder (see PngDecode.h).
#include "engine/display/PngDecode.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::png {

namespace {

// Decodes 8-bit RGBA PNGs into BGRA pixels. parse() walks the chunks and collects where the image
// data lies; decode() then joins that data, inflates it into a scratch buffer, and for each row
// swaps the channels into dst and undoes the row's filter there. Rows go from top to bottom, since
// a filter may need the finished row above. The filter helpers come in an SSE2 and a plain form
// giving the same bytes. The buffers and the inflater belong to the calling thread, so decodes on
// different threads share none of them.
uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Four bytes added lane by lane, each modulo 256.
inline uint32_t addBytes(uint32_t a, uint32_t b) {
    // The low seven bits of each lane are added so that no carry leaves it, and the top bit is put
    // back by exclusive or. For 0xff + 0x01 the lane gives 0x7f + 0x01 = 0x80, then 0x80 ^ 0x80 =
    // 0, with the next lane untouched.
    return ((a & 0x7f7f7f7fu) + (b & 0x7f7f7f7fu)) ^ ((a ^ b) & 0x80808080u);
}

inline uint32_t load4(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void store4(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Undoing the filters of one row of n bytes (4 a pixel) in place, the row
// above in `up` (zeros for the first row).
void unSub(uint8_t* row, size_t n) {
    uint32_t a = 0;
    for (size_t x = 0; x < n; x += 4) {
        a = addBytes(load4(row + x), a);
        store4(row + x, a);
    }
}

void unUp(uint8_t* row, const uint8_t* up, size_t n) {
    size_t x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= n; x += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_add_epi8(a, b));
    }
#endif
    // Takes the bytes left over by the 16-byte steps (4, 8 or 12 when n is no multiple of 16), or
    // the entire row without SSE2.
    for (; x < n; ++x) row[x] = static_cast<uint8_t>(row[x] + up[x]);
}

#if defined(__SSE2__)

// Four bytes to four 16-bit lanes and back.
inline __m128i widen(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(load4(p))), _mm_setzero_si128());
}
inline void narrow(uint8_t* p, __m128i v) {
    store4(p, static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v))));
}

void unAverage(uint8_t* row, const uint8_t* up, size_t n) {
    // narrow() clamps lanes above 255 instead of wrapping them: 200 + 150 = 350 has to become 94,
    // and would become 255 without this mask.
    const __m128i low = _mm_set1_epi16(0xff);
    __m128i a = _mm_setzero_si128();
    for (size_t x = 0; x < n; x += 4) {
        const __m128i b = widen(up + x);
        __m128i d = widen(row + x);
        // Sixteen-bit lanes keep the ninth bit of the sum: 200 + 101 = 301 halves to 150, while in
        // 8 bits it would wrap to 45 and give 22.
        d = _mm_and_si128(_mm_add_epi16(d, _mm_srli_epi16(_mm_add_epi16(a, b), 1)), low);
        narrow(row + x, d);
        a = d;
    }
}

inline __m128i absolute(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }
inline __m128i pick(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

void unPaeth(uint8_t* row, const uint8_t* up, size_t n) {
    const __m128i low = _mm_set1_epi16(0xff);
    __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
    for (size_t x = 0; x < n; x += 4) {
        const __m128i b = widen(up + x);
        __m128i d = widen(row + x);
        // pa = |b - c|, pb = |a - c|, pc = |a + b - 2c|; the first of a, b, c
        // whose distance is the smallest.
        const __m128i dbc = _mm_sub_epi16(b, c), dac = _mm_sub_epi16(a, c);
        const __m128i pa = absolute(dbc), pb = absolute(dac), pc = absolute(_mm_add_epi16(dbc, dac));
        // For a = 100, b = 50, c = 60 the distances are 10, 40 and 30, so a is taken. On a tie a
        // goes before b and b before c, an order the format fixes and the plain form keeps too.
        const __m128i least = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        const __m128i nearest = pick(_mm_cmpeq_epi16(least, pa), a, pick(_mm_cmpeq_epi16(least, pb), b, c));
        d = _mm_and_si128(_mm_add_epi16(d, nearest), low);
        narrow(row + x, d);
        a = d;
        // This pixel's upper neighbour is the upper left one of the next.
        c = b;
    }
}

#else

inline uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

void unAverage(uint8_t* row, const uint8_t* up, size_t n) {
    for (size_t x = 0; x < 4 && x < n; ++x) row[x] = static_cast<uint8_t>(row[x] + (up[x] >> 1));
    for (size_t x = 4; x < n; ++x) row[x] = static_cast<uint8_t>(row[x] + ((row[x - 4] + up[x]) >> 1));
}

void unPaeth(uint8_t* row, const uint8_t* up, size_t n) {
    // With a and c zero the predictor always comes out as b, the byte above.
    for (size_t x = 0; x < 4 && x < n; ++x) row[x] = static_cast<uint8_t>(row[x] + up[x]);
    for (size_t x = 4; x < n; ++x) row[x] = static_cast<uint8_t>(row[x] + paeth(row[x - 4], up[x], up[x - 4]));
}

#endif

// Pixels from R, G, B, A bytes to B, G, R, A.
#if defined(__SSE2__)
void toBgra(uint8_t* out, const uint8_t* in, size_t pixels) {
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xff00ff00u)), low = _mm_set1_epi32(0xff);
    size_t i = 0;
    for (; i + 4 <= pixels; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * i));
        // The bytes 11 22 33 44 load as 0x44332211: G and A stay as 0x44002200, B moves down to
        // 0x33, R moves up to 0x00110000, and the result is stored as 33 22 11 44.
        const __m128i swapped = _mm_or_si128(
            _mm_and_si128(v, keep),
            _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low), _mm_slli_epi32(_mm_and_si128(v, low), 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), swapped);
    }
    for (; i < pixels; ++i) {
        out[4 * i] = in[4 * i + 2];
        out[4 * i + 1] = in[4 * i + 1];
        out[4 * i + 2] = in[4 * i];
        out[4 * i + 3] = in[4 * i + 3];
    }
}
#else
void toBgra(uint8_t* out, const uint8_t* in, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i) {
        out[4 * i] = in[4 * i + 2];
        out[4 * i + 1] = in[4 * i + 1];
        out[4 * i + 2] = in[4 * i];
        out[4 * i + 3] = in[4 * i + 3];
    }
}
#endif

// A buffer kept between decodes of one thread, so that the inflated rows of
// the next picture land in memory already mapped. A very large one is let go.
struct Scratch {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    uint8_t* get(size_t n) {
        // The old contents are not carried over, so a caller has to fill what it asked for before
        // reading it.
        if (n > size) {
            bytes.reset(new uint8_t[n]);
            size = n;
        }
        return bytes.get();
    }
    void trim() {
        // kKeep is 20971520 bytes: the rows of 2048 x 2048 pixels take 16779264 and stay, those of
        // 4096 x 2048 take 33556480 and go.
        if (size > kKeep) {
            bytes.reset();
            size = 0;
        }
    }
    static constexpr size_t kKeep = size_t(20) << 20;
};

}  // namespace

Parse parse(std::string_view bytes, Header& out, std::string& why) {
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    out = Header{};
    if (n < 8 || !std::equal(kSig, kSig + 8, p)) {
        why = "not a PNG picture";
        return Parse::Broken;
    }
    bool header = false, fast = false, end = false;
    size_t i = 8;
    while (!end) {
        // A chunk is at least 12 bytes: length, type and checksum of 4 each. i never passes n, so
        // neither this subtraction nor the one in the length test below can wrap; a file with no
        // IEND ends up here too.
        if (n - i < 12) {
            why = "the file ends inside a chunk";
            return Parse::Broken;
        }
        const uint32_t len = be32(p + i);
        const std::string_view type(bytes.data() + i + 4, 4);
        if (len > n - i - 12) {
            why = "a chunk is longer than the file";
            return Parse::Broken;
        }
        const unsigned char* body = p + i + 8;
        if (!header) {
            // The first chunk has to be this one, and its 13 bytes cover the reads up to body[12].
            if (type != "IHDR" || len != 13) {
                why = "no picture header";
                return Parse::Broken;
            }
            header = true;
            out.width = be32(body);
            out.height = be32(body + 4);
            // 8 bits a channel, RGBA, deflate, the standard filters, no interlacing.
            fast = body[8] == 8 && body[9] == 6 && body[10] == 0 && body[11] == 0 && body[12] == 0;
            if (out.width == 0 || out.height == 0 || out.width > 0x7fffffffu || out.height > 0x7fffffffu) {
                why = "a picture of no size";
                return Parse::Broken;
            }
        } else if (type == "IDAT") {
            // The span points into the caller's bytes, which have to outlive any decode() with
            // this header.
            out.data.emplace_back(bytes.data() + i + 8, len);
        } else if (type == "IEND") {
            end = true;
        }
        i += 12 + size_t(len);
    }
    if (out.data.empty()) {
        why = "no image data";
        return Parse::Broken;
    }
    return fast ? Parse::Fast : Parse::Other;
}

bool decode(const Header& h, uint8_t* dst, int pitch, std::string& why) {
    thread_local Scratch rows, joined;
    thread_local std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    const size_t stride = size_t(h.width) * 4;
    if (!inflater || !dst || pitch < 0 || size_t(pitch) < stride) {
        why = "no room to decode into";
        return false;
    }
    // The image data in one piece (most pictures have a single chunk).
    const uint8_t* in = reinterpret_cast<const uint8_t*>(h.data.front().data());
    // parse() returns Fast only with at least one span, so front() exists for a header it
    // accepted.
    size_t inSize = h.data.front().size();
    if (h.data.size() > 1) {
        size_t total = 0;
        for (auto d : h.data) total += d.size();
        uint8_t* all = joined.get(total);
        size_t at = 0;
        for (auto d : h.data) {
            std::memcpy(all + at, d.data(), d.size());
            at += d.size();
        }
        in = all;
        inSize = total;
    }
    // Each row carries a filter byte before its pixels: 3 x 2 pixels give 2 * (12 + 1) = 26 bytes,
    // and any other inflated size is refused.
    const size_t expected = size_t(h.height) * (stride + 1);
    uint8_t* raw = rows.get(expected);
    size_t got = 0;
    const auto r = libdeflate_zlib_decompress(inflater.get(), in, inSize, raw, expected, &got);
    bool ok = r == LIBDEFLATE_SUCCESS && got == expected;
    if (!ok) why = r == LIBDEFLATE_SUCCESS || r == LIBDEFLATE_SHORT_OUTPUT ? "the image data is short"
                   : r == LIBDEFLATE_INSUFFICIENT_SPACE                 ? "the image data is too long"
                                                                         : "the image data is damaged";
    for (uint32_t y = 0; ok && y < h.height; ++y) {
        const uint8_t* src = raw + size_t(y) * (stride + 1);
        uint8_t* row = dst + size_t(y) * size_t(pitch);
        // R, G, B, A to B, G, R, A: the filters work on each byte with the
        // same byte of the pixel before and of the row above, so they undo
        // alike on the bytes swapped within each pixel.
        toBgra(row, src + 1, h.width);
        if (y == 0) {
            // The row above the first is zeros: "up" adds nothing, "average"
            // halves the left neighbour, Paeth takes it.
            switch (src[0]) {
                case 0: case 2: break;
                case 1: case 4: unSub(row, stride); break;
                case 3:
                    for (size_t x = 4; x < stride; ++x) row[x] = static_cast<uint8_t>(row[x] + (row[x - 4] >> 1));
                    break;
                default: ok = false;
            }
        } else {
            // up is read from dst, so it is the finished row, already swapped like this one.
            const uint8_t* up = row - pitch;
            switch (src[0]) {
                case 0: break;
                case 1: unSub(row, stride); break;
                case 2: unUp(row, up, stride); break;
                case 3: unAverage(row, up, stride); break;
                case 4: unPaeth(row, up, stride); break;
                default: ok = false;
            }
        }
        if (!ok) why = "a row has an unknown filter";
    }
    // Reached on damaged data as well, so a large buffer is let go either way.
    rows.trim();
    joined.trim();
    return ok;
}

}  // namespace engine::png
