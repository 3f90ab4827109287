// The rows drawn straight into a software surface, eight pixels a step
// where the processor allows, must give every pixel the one-pixel sums
// (which SoftwareBlitTest holds to SDL's own pixels): over rows that cross
// the eight-pixel steps, steps all clear and all opaque that skip the sums,
// every modulation, both modes, pictures and solid colours.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/display/SoftwareBlend.h"

namespace {

using engine::softblend::Rows;

enum class Pattern { Random, Clear, Opaque, ClearThenOpaque, EdgesOfAlpha };

struct Case {
    std::string name;
    Pattern pattern;
    int w, h;
    Uint32 mr, mg, mb, ma;
    bool solid;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A source row: its alpha as the pattern says, its colour random.
Uint32 sourcePixel(Pattern p, int x, std::mt19937& rng) {
    const Uint32 rgb = rng() & 0xFFFFFFu;
    switch (p) {
        case Pattern::Random: return rng();
        case Pattern::Clear: return rgb;
        case Pattern::Opaque: return 0xFF000000u | rgb;
        case Pattern::ClearThenOpaque: return (x < 16 ? 0u : 0xFF000000u) | rgb;
        case Pattern::EdgesOfAlpha: {
            static const Uint32 kAlpha[] = {0, 1, 127, 128, 254, 255};
            return (kAlpha[rng() % 6] << 24) | rgb;
        }
    }
    return 0;
}

const Case kCases[] = {
    // name, pattern, w, h, mr mg mb ma, solid
    {"random, as it is", Pattern::Random, 40, 5, 255, 255, 255, 255, false},
    {"random, faded", Pattern::Random, 40, 5, 255, 255, 255, 77, false},
    {"random, tinted and faded", Pattern::Random, 37, 4, 200, 13, 255, 180, false},
    {"clear steps", Pattern::Clear, 24, 3, 255, 255, 255, 255, false},
    {"opaque steps, as they are", Pattern::Opaque, 33, 3, 255, 255, 255, 255, false},
    {"opaque steps, faded", Pattern::Opaque, 33, 3, 255, 255, 255, 254, false},
    {"opaque steps, tinted", Pattern::Opaque, 33, 3, 254, 255, 255, 255, false},
    {"clear then opaque", Pattern::ClearThenOpaque, 35, 2, 255, 255, 255, 255, false},
    {"alpha at its edges", Pattern::EdgesOfAlpha, 64, 6, 255, 255, 255, 255, false},
    {"alpha at its edges, tinted", Pattern::EdgesOfAlpha, 64, 6, 1, 128, 254, 2, false},
    {"shorter than a step", Pattern::Random, 7, 3, 255, 255, 255, 200, false},
    {"one pixel", Pattern::Random, 1, 1, 90, 255, 255, 255, false},
    {"solid, opaque", Pattern::Opaque, 29, 4, 255, 255, 255, 255, true},
    {"solid, faded and tinted", Pattern::Random, 29, 4, 51, 102, 230, 128, true},
};

// The destination before: every colour and alpha.
std::vector<Uint32> destination(int w, int h, std::mt19937& rng) {
    std::vector<Uint32> d(size_t(w) * size_t(h) + 3);  // a guard past the end
    for (auto& px : d) px = rng();
    return d;
}

class SoftwareBlend : public ::testing::TestWithParam<Case> {};

TEST_P(SoftwareBlend, EveryPixelHasTheOnePixelSums) {
    const Case& k = GetParam();
    for (const bool add : {false, true}) {
        std::mt19937 rng(7);
        std::vector<Uint32> src(size_t(k.w) * size_t(k.h));
        for (int y = 0; y < k.h; ++y)
            for (int x = 0; x < k.w; ++x) src[size_t(y) * size_t(k.w) + size_t(x)] = sourcePixel(k.pattern, x, rng);
        const std::vector<Uint32> before = destination(k.w, k.h, rng);
        std::vector<Uint32> expected = before;
        for (int y = 0; y < k.h; ++y)
            for (int x = 0; x < k.w; ++x) {
                const size_t i = size_t(y) * size_t(k.w) + size_t(x);
                expected[i] = engine::softblend::pixel(add, k.solid ? src[0] : src[i], before[i], k.mr, k.mg, k.mb, k.ma);
            }
        for (const bool portable : {false, true}) {
            std::vector<Uint32> got = before;
            const Rows r{reinterpret_cast<Uint8*>(got.data()), k.w * 4, reinterpret_cast<const Uint8*>(src.data()),
                         k.solid ? 0 : k.w * 4, k.solid, k.w, k.h, k.mr, k.mg, k.mb, k.ma};
            portable ? engine::softblend::rowsPortable(r, add) : engine::softblend::rows(r, add);
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i], expected[i]) << (add ? "added" : "blended") << (portable ? ", one by one" : "")
                                               << ", pixel " << i % size_t(k.w) << " of row " << i / size_t(k.w);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SoftwareBlend, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// The sums themselves on pixels worked by hand from SDL's rules: the
// source modulated, premultiplied by its alpha, then over or onto the
// destination, every division by 255 truncated.
TEST(SoftwareBlendPixel, SdlsSumsWorkedByHand) {
    using engine::softblend::pixel;
    // Half-clear red over opaque blue: (255 * 128) / 255 = 128 of red, blue
    // kept to (127 * 255) / 255 = 127, alpha 128 + (127 * 255) / 255 = 255.
    EXPECT_EQ(pixel(false, 0x80FF0000u, 0xFF0000FFu, 255, 255, 255, 255), 0xFF80007Fu);
    // Faded to 51: alpha (255 * 51) / 255 = 51, green (200 * 51) / 255 = 40,
    // over clear black: alpha 51.
    EXPECT_EQ(pixel(false, 0xFF00C800u, 0x00000000u, 255, 255, 255, 51), 0x33002800u);
    // Added, saturating: 200 + 100 is 255, the destination's alpha kept.
    EXPECT_EQ(pixel(true, 0xFF640000u, 0x10C80000u, 255, 255, 255, 255), 0x10FF0000u);
    // A clear source leaves the destination as it is, in both modes.
    EXPECT_EQ(pixel(false, 0x00FFFFFFu, 0x12345678u, 255, 255, 255, 255), 0x12345678u);
    EXPECT_EQ(pixel(true, 0x00FFFFFFu, 0x12345678u, 255, 255, 255, 255), 0x12345678u);
}

}  // namespace
