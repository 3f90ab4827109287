// Frame 10000 of the shipped content as the plain room scene draws it (the
// background, the object sprites of a new game and the darkness overlay at
// its lowest point), compared with tests/golden/room_10000.png.
//
// After a deliberate change of the drawing or of the content, run the test
// with VH_UPDATE_GOLDEN=1 to write the picture again, and look at it before
// committing it.
#include <SDL_image.h>

#include <cstdlib>

#include "RoomFixture.h"

namespace scenetest {
namespace {

struct EnterClock : vh::RoomScene {
    static inline engine::Ms enteredAt = -1;
    void onEnter(const engine::SceneEvent&) override { enteredAt = engine::now(); }
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface rgba(SDL_Surface* s) {
    if (!s) return nullptr;
    Surface out(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(s);
    return out;
}

TEST_F(RoomTest, GoldenFrame10000OfTheShippedContent) {
    EnterClock::enteredAt = -1;
    vh::registerRoom(10000, [] { return std::make_unique<EnterClock>(); });
    // The shipped database, opened read-only (no player's copy).
    runtime = vh::startup(vhtest::desktopStartup(shipped, docs, tmp, "10000"), vh::gameStartupSteps());
    for (int i = 0; i < 200 && EnterClock::enteredAt < 0; ++i) step(10, 10);
    ASSERT_GE(EnterClock::enteredAt, 0);
    ASSERT_EQ(sceneName(), "10000");
    step(EnterClock::enteredAt + 2000 - loop->now(), 10);

    Surface actual = rgba(display->capture());
    ASSERT_TRUE(actual);
    const std::string golden = std::string(VH_SOURCE_DIR) + "/tests/golden/room_10000.png";
    if (const char* u = std::getenv("VH_UPDATE_GOLDEN"); u && std::string(u) == "1") {
        ASSERT_EQ(IMG_SavePNG(actual.get(), golden.c_str()), 0);
        GTEST_SKIP() << "wrote " << golden;
    }
    Surface expected = rgba(IMG_Load(golden.c_str()));
    ASSERT_TRUE(expected) << "no golden picture " << golden;
    ASSERT_EQ(expected->w, actual->w);
    ASSERT_EQ(expected->h, actual->h);

    // Channel by channel with a tolerance; a few stray pixels may differ.
    constexpr int kTolerance = 6;
    Surface diff(SDL_CreateRGBSurfaceWithFormat(0, actual->w, actual->h, 32, SDL_PIXELFORMAT_RGBA32));
    long bad = 0;
    for (int y = 0; y < actual->h; ++y) {
        auto* a = static_cast<uint8_t*>(actual->pixels) + y * actual->pitch;
        auto* e = static_cast<uint8_t*>(expected->pixels) + y * expected->pitch;
        auto* d = static_cast<uint8_t*>(diff->pixels) + y * diff->pitch;
        for (int x = 0; x < actual->w * 4; x += 4) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[x + c] - e[x + c]));
            bad += worst > kTolerance;
            d[x] = d[x + 1] = d[x + 2] = static_cast<uint8_t>(std::min(255, worst * 8));
            d[x + 3] = 255;
        }
    }
    const long allowed = static_cast<long>(actual->w) * actual->h / 1000;
    if (bad > allowed) {
        std::string dir = std::string(VH_BUILD_DIR) + "/test-output/golden";
        fs::create_directories(dir);
        IMG_SavePNG(actual.get(), (dir + "/room_10000.actual.png").c_str());
        IMG_SavePNG(diff.get(), (dir + "/room_10000.diff.png").c_str());
        ADD_FAILURE() << bad << " pixels differ by more than " << kTolerance << " (allowed " << allowed
                      << "); actual and diff pictures in " << dir;
    }
}

}  // namespace
}  // namespace scenetest
