/*
 * Gives each test its own loop, display and folder, plus helpers that paint source pictures and
 * read frames back. A test typically paints a surface, saves it under the temporary folder, loads
 * it through the engine, then checks capture() with pixel() and distance(). Surfaces are raw SDL
 * pointers when made here, while captured frames free themselves.
 */
#pragma once
// Shared set-up of the display tests: a loop, a headless display, a fresh
// temporary folder, and pictures made in memory.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"

namespace displaytest {

using RGBA = std::array<int, 4>;

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vh-display-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs the string's own
        // writable buffer.
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir() {
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline SDL_Surface* newSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
}

inline void fillRect(SDL_Surface* s, int x, int y, int w, int h, RGBA c) {
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r, SDL_MapRGBA(s->format, Uint8(c[0]), Uint8(c[1]), Uint8(c[2]), Uint8(c[3])));
}

inline RGBA pixel(SDL_Surface* s, int x, int y) {
    Uint32 v = 0;
    SDL_LockSurface(s);
    // Rows are pitch bytes apart, which may exceed width * 4; the surface must have 4-byte pixels
    // and contain (x, y).
    std::memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
    SDL_UnlockSurface(s);
    Uint8 r, g, b, a;
    SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

// Channel distance of two colours (the largest of the four).
inline int distance(RGBA a, RGBA b) {
    int d = 0;
    for (int i = 0; i < 4; ++i) d = std::max(d, std::abs(a[i] - b[i]));
    return d;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A loop and a headless display; the console is kept quiet.
class DisplayTest : public ::testing::Test {
protected:
    DisplayTest() {
        loop.setConsoleEcho(false);
        engine::DisplayOptions o;
        o.headless = true;
        display = std::make_unique<engine::Display>(o);
    }
    // Members go in reverse order, so without this reset the folder would be removed while the
    // display still existed.
    ~DisplayTest() override { display.reset(); }

    SurfacePtr capture() { return SurfacePtr(display->capture()); }
    engine::Group& stage() { return display->stage(); }

    engine::Loop loop;
    std::unique_ptr<engine::Display> display;
    TempDir tmp;
};

}  // namespace displaytest
