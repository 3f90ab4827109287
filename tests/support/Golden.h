#pragma once
// The one comparison of a drawn picture with a golden picture, shared by
// every golden test, and the one reading of VH_UPDATE_GOLDEN.
//
// Two pictures match when at most `maxShare` of the pixels differ, a pixel
// differing when one of its four channels (red, green, blue, alpha) is more
// than `channelTolerance` away from the golden's. A golden that is missing,
// unreadable or of another size is a failure. On a mismatch the actual
// picture and a difference picture (differing pixels red, the rest the
// golden darkened) are written as <build>/test-output/golden/<name>-actual.png
// and <name>-diff.png.
//
// VH_UPDATE_GOLDEN=1 makes the comparer write the actual picture as the
// golden instead of comparing (where the test allows it: a renderer that is
// only held to the pictures never writes them); any other value, or none,
// compares. Look at every picture written before committing it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace vhtest {

struct GoldenTolerance {
    int channelTolerance = 24;  // largest channel difference that still matches
    double maxShare = 0.002;    // share of the pixels allowed to differ
};

struct GoldenCheck {
    std::string goldenPath;     // the golden picture's file
    std::string name;           // names the failure pictures
    GoldenTolerance tolerance;
    bool mayWrite = true;       // VH_UPDATE_GOLDEN=1 writes the golden
};

// True when VH_UPDATE_GOLDEN asks for the goldens to be written again.
inline bool updatingGoldens() {
    const char* v = std::getenv("VH_UPDATE_GOLDEN");
    return v && std::string(v) == "1";
}

namespace golden_detail {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

inline Surface rgba(SDL_Surface* s) {
    if (!s) return nullptr;
    Surface out(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0));
    return out;
}

}  // namespace golden_detail

// Compares `actual` with the golden, or writes it as the golden (see above;
// the result then says "wrote").
inline ::testing::AssertionResult matchesGolden(SDL_Surface* actual, const GoldenCheck& check) {
    using golden_detail::Surface;
    if (!actual) return ::testing::AssertionFailure() << "no picture to compare with " << check.goldenPath;
    Surface a = golden_detail::rgba(actual);
    if (!a) return ::testing::AssertionFailure() << "cannot convert the picture: " << SDL_GetError();
    if (check.mayWrite && updatingGoldens()) {
        if (IMG_SavePNG(a.get(), check.goldenPath.c_str()) != 0)
            return ::testing::AssertionFailure() << "cannot write " << check.goldenPath << ": " << IMG_GetError();
        return ::testing::AssertionSuccess() << "wrote " << check.goldenPath;
    }
    Surface loaded(IMG_Load(check.goldenPath.c_str()));
    Surface g = golden_detail::rgba(loaded.get());
    if (!g)
        return ::testing::AssertionFailure() << "no golden picture " << check.goldenPath
                                             << " (VH_UPDATE_GOLDEN=1 writes it)";
    if (a->w != g->w || a->h != g->h)
        return ::testing::AssertionFailure() << check.name << ": size " << a->w << "x" << a->h << ", golden "
                                             << g->w << "x" << g->h;
    Surface diff(SDL_CreateRGBSurfaceWithFormat(0, a->w, a->h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!diff) return ::testing::AssertionFailure() << "cannot make the difference picture";
    long differing = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* pa = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const auto* pg = static_cast<const Uint8*>(g->pixels) + y * g->pitch;
        auto* pd = static_cast<Uint8*>(diff->pixels) + y * diff->pitch;
        for (int x = 0; x < a->w * 4; x += 4) {
            int worst = 0;
            for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(pa[x + c]) - int(pg[x + c])));
            const bool differs = worst > check.tolerance.channelTolerance;
            differing += differs;
            pd[x] = differs ? 255 : pg[x] / 4;
            pd[x + 1] = differs ? 0 : pg[x + 1] / 4;
            pd[x + 2] = differs ? 0 : pg[x + 2] / 4;
            pd[x + 3] = 255;
        }
    }
    const long allowed = static_cast<long>(check.tolerance.maxShare * a->w * a->h);
    if (differing <= allowed) return ::testing::AssertionSuccess();
    const std::string dir = std::string(VH_BUILD_DIR) + "/test-output/golden";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string act = dir + "/" + check.name + "-actual.png", dif = dir + "/" + check.name + "-diff.png";
    IMG_SavePNG(a.get(), act.c_str());
    IMG_SavePNG(diff.get(), dif.c_str());
    return ::testing::AssertionFailure() << check.name << ": " << differing << " pixels differ from "
                                         << check.goldenPath << " by more than "
                                         << check.tolerance.channelTolerance << " (at most " << allowed
                                         << " may); see " << act << " and " << dif;
}

}  // namespace vhtest
