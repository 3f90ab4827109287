// Particles on the software renderer: drawn in their emitter's layer by
// birth, between the objects inserted before and after them, with their
// colour, alpha and blend mode.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/display/Display.h"
#include "engine/files/Files.h"
#include "engine/loop/Loop.h"
#include "engine/particles/Particles.h"

using engine::Group;

namespace {

constexpr double kFrame = 1000.0 / 60.0;
using RGBA = std::array<int, 4>;

class ParticlesDraw : public ::testing::Test {
protected:
    ParticlesDraw() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vh-particles-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        dir = tmpl;
        std::filesystem::create_directories(dir + "/Grafica");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
        IMG_SavePNG(s, (dir + "/Grafica/white.png").c_str());
        SDL_FreeSurface(s);
        engine::files().setResourceDir(dir);
        engine::DisplayOptions o;
        o.headless = true;
        display = std::make_unique<engine::Display>(o);
        layer = Group::create();
        display->stage().insert(layer);
    }
    ~ParticlesDraw() override {
        display.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::shared_ptr<engine::Rect> rect(double x, double y, double w, double h, engine::Color c) {
        auto r = engine::Rect::create(x, y, w, h);
        r->anchorX = r->anchorY = 0;
        r->fill = c;
        layer->insert(r);
        return r;
    }
    // One particle of the type, born now at (x, y) in the layer.
    void one(const std::string& name, const engine::ParticleType& t, double x, double y) {
        ASSERT_TRUE(ps.defineType(name, t));
        ASSERT_TRUE(ps.createEmitter(name, x, y, 0, false));
        ASSERT_TRUE(ps.attach(name, name, 60, kFrame));
        layer->insert(ps.emitterGroup(name));
        ps.start(name);
        ps.advance(kFrame);
    }
    RGBA at(SDL_Surface* s, int x, int y) {
        Uint32 v = 0;
        SDL_LockSurface(s);
        std::memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                    s->format->BytesPerPixel);
        SDL_UnlockSurface(s);
        Uint8 r, g, b, a;
        SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
        return {r, g, b, a};
    }

    engine::Loop loop;
    std::string dir;
    std::unique_ptr<engine::Display> display;
    std::shared_ptr<Group> layer;
    engine::Particles& ps = engine::particles();
};

void expectColor(RGBA got, RGBA want, int tol, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " channel " << i;
}

}  // namespace

TEST_F(ParticlesDraw, ParticlesStackBetweenTheObjectsOfTheirLayer) {
    rect(0, 0, 1280, 800, {1, 0, 0, 1});  // red ground
    engine::ParticleType white;
    white.pictures = {"Grafica/white.png"};
    white.width = white.height = 40;
    white.killOutside = false;
    white.lifeTime = 10000;

    one("first", white, 600, 400);              // covers x 580 to 620
    rect(600, 380, 40, 40, {0, 0, 1, 1});       // blue, inserted after it: over its right half
    one("second", white, 640, 400);             // born after the blue square: over it, x 620 to 660

    // Rain's colour (100, 100, 125) shows as white; at alpha 0.5 over red.
    engine::ParticleType half = white;
    half.color = {100, 100, 125};
    half.alpha = 0.5;
    one("half", half, 300, 400);
    // Green added to red makes yellow.
    engine::ParticleType add = white;
    add.color = {0, 1, 0};
    add.blendMode = engine::BlendMode::Add;
    one("add", add, 900, 400);

    const std::string shot = dir + "/shot.png";
    ASSERT_TRUE(display->screenshot(shot));
    SDL_Surface* s = IMG_Load(shot.c_str());
    ASSERT_NE(s, nullptr);
    expectColor(at(s, 590, 400), {255, 255, 255, 255}, 2, "first particle");
    expectColor(at(s, 610, 400), {0, 0, 255, 255}, 2, "blue over the first particle");
    expectColor(at(s, 630, 400), {255, 255, 255, 255}, 2, "second particle over the blue");
    expectColor(at(s, 700, 400), {255, 0, 0, 255}, 2, "ground");
    expectColor(at(s, 300, 400), {255, 128, 128, 255}, 3, "half alpha, colour above 1 shows white");
    expectColor(at(s, 900, 400), {255, 255, 0, 255}, 2, "added green");
    SDL_FreeSurface(s);
}

TEST_F(ParticlesDraw, SizeAndPivotFollowScaleAndRotation) {
    rect(0, 0, 1280, 800, {0, 0, 0, 1});
    engine::ParticleType t;
    t.pictures = {"Grafica/white.png"};
    t.width = 20;
    t.height = 100;
    t.pivotY = 40;  // the particle's point lies 40 below the picture's centre
    t.killOutside = false;
    t.followEmitterRotation = true;
    ASSERT_TRUE(ps.defineType("T", t));
    ASSERT_TRUE(ps.createEmitter("E", 640, 400, 90, false));  // turned a quarter clockwise
    ASSERT_TRUE(ps.attach("E", "T", 60, kFrame));
    ps.setEmitterScale("E", 0.5);
    layer->insert(ps.emitterGroup("E"));
    ps.start("E");
    ps.advance(kFrame);
    // At half size the picture is 10 x 50 with its point 20 from the centre;
    // turned 90 degrees it lies across x 640 - 5 to 640 + 45, y 395 to 405.
    const std::string shot = dir + "/shot.png";
    ASSERT_TRUE(display->screenshot(shot));
    SDL_Surface* s = IMG_Load(shot.c_str());
    ASSERT_NE(s, nullptr);
    expectColor(at(s, 660, 400), {255, 255, 255, 255}, 2, "inside");
    expectColor(at(s, 637, 400), {255, 255, 255, 255}, 2, "just behind the point");
    expectColor(at(s, 630, 400), {0, 0, 0, 255}, 2, "before the picture");
    expectColor(at(s, 690, 400), {0, 0, 0, 255}, 2, "after the picture");
    expectColor(at(s, 660, 410), {0, 0, 0, 255}, 2, "beside the picture");
    SDL_FreeSurface(s);
}

// Additive particles of two pictures, born in turn: the quads of each
// picture reach the renderer together (one batch each, not one per quad),
// and what shows is the sum of all of them, as in birth order.
TEST_F(ParticlesDraw, AdditiveQuadsOfOnePictureGoTogether) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    IMG_SavePNG(s, (dir + "/Grafica/white2.png").c_str());
    SDL_FreeSurface(s);
    rect(0, 0, 1280, 800, {0, 0, 0, 1});
    engine::ParticleType t;
    t.pictures = {"Grafica/white.png"};
    t.width = t.height = 40;
    t.killOutside = false;
    t.lifeTime = 10000;
    t.blendMode = engine::BlendMode::Add;
    t.color = {0.25, 0, 0};
    engine::ParticleType u = t;
    u.pictures = {"Grafica/white2.png"};
    u.color = {0, 0.25, 0};
    ASSERT_TRUE(ps.defineType("A", t));
    ASSERT_TRUE(ps.defineType("B", u));
    ASSERT_TRUE(ps.createEmitter("E", 640, 400, 0, false));
    ASSERT_TRUE(ps.attach("E", "A", 60, 1000));
    ASSERT_TRUE(ps.attach("E", "B", 60, 1000));
    layer->insert(ps.emitterGroup("E"));
    ps.start("E");
    for (int i = 0; i < 6; ++i) ps.advance(kFrame);
    ASSERT_EQ(ps.count(), 12u);
    ASSERT_EQ(ps.batchCount(layer.get()), 1u);

    display->render();
    EXPECT_EQ(display->lastDrawCalls(), 3u);  // the ground, then one batch per picture
    SDL_Surface* out = display->capture();
    ASSERT_NE(out, nullptr);
    // Six times a quarter of red and of green, each capped at full.
    expectColor(at(out, 640, 400), {255, 255, 0, 255}, 3, "the sum of every quad");
    SDL_FreeSurface(out);
}

// A particle picture is held from the type that names it until the last
// type that names it goes: a frame change that defines the same rain again
// decodes nothing, and a picture no type names is let go.
TEST_F(ParticlesDraw, APictureIsHeldWhileATypeNamesIt) {
    const std::string path = *engine::files().path(engine::Folder::Resource, "Grafica/white.png");
    auto cached = [this, &path] {
        auto v = display->cachedPictures();
        return std::count(v.begin(), v.end(), path) == 1;
    };
    engine::ParticleType t;
    t.pictures = {"Grafica/white.png"};
    ASSERT_TRUE(ps.defineType("Rain", t));
    EXPECT_TRUE(cached());  // held before anything is drawn
    ASSERT_TRUE(ps.defineType("RainDistance", t));
    EXPECT_EQ(display->pictureDecodes().at(path), 1u);
    ps.removeType("Rain");
    loop.step(kFrame);
    EXPECT_TRUE(cached());  // the other type still names it

    // The frame's exit clears everything and the next frame defines its
    // rain again within the same loop frame.
    loop.post([&] {
        ps.clear();
        ps.defineType("Rain", t);
    });
    loop.step(kFrame);
    EXPECT_TRUE(cached());
    EXPECT_EQ(display->pictureDecodes().at(path), 1u);

    ps.clear();
    loop.step(kFrame);
    EXPECT_FALSE(cached());
}

// A particle fills only the part of its picture that is not transparent:
// its quad shrinks to that part, and the pixels are those of the whole
// picture drawn as an image at the same place.
TEST_F(ParticlesDraw, AParticleFillsOnlyThePartOfItsPictureThatShows) {
    // 32 x 32, clear but for a band x 12 to 19, y 4 to 27, in colours and alphas of its own.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0);
    for (int y = 4; y < 28; ++y)
        for (int x = 12; x < 20; ++x) {
            SDL_Rect r{x, y, 1, 1};
            SDL_FillRect(s, &r, SDL_MapRGBA(s->format, Uint8(x * 13), Uint8(y * 9), 200, Uint8(60 + y * 7)));
        }
    IMG_SavePNG(s, (dir + "/Grafica/band.png").c_str());
    SDL_FreeSurface(s);
    rect(0, 0, 1280, 800, {0.2f, 0.3f, 0.4f, 1});

    engine::ParticleType t;
    t.pictures = {"Grafica/band.png"};
    t.width = t.height = 32;
    t.killOutside = false;
    t.lifeTime = 10000;
    t.alpha = 0.8;
    one("band", t, 600, 400);

    // The particle's quad: the band's 8 x 24 pixels around the point, not the 32 x 32 square.
    {
        engine::RenderContext rc(display->renderer());
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        const SDL_Texture* band = engine::Texture::load("Grafica/band.png")->sdl();
        rc.discardBatchesInto([&](SDL_Texture* tex, const SDL_Vertex* v, int n, const int*, int) {
            if (tex != band) return;
            for (int i = 0; i < n; ++i) {
                x0 = std::min(x0, v[i].position.x);
                x1 = std::max(x1, v[i].position.x);
                y0 = std::min(y0, v[i].position.y);
                y1 = std::max(y1, v[i].position.y);
            }
        });
        display->stage().draw(rc, engine::Transform{}, 1.0);
        rc.flush();
        EXPECT_FLOAT_EQ(x0, 596);
        EXPECT_FLOAT_EQ(x1, 604);
        EXPECT_FLOAT_EQ(y0, 388);
        EXPECT_FLOAT_EQ(y1, 412);
    }

    SDL_Surface* asParticle = display->capture();
    ASSERT_NE(asParticle, nullptr);
    ps.clear();
    auto image = engine::Image::create("Grafica/band.png", 32, 32);
    ASSERT_TRUE(image);
    image->x = 600;
    image->y = 400;
    image->alpha = 0.8;
    layer->insert(image);
    SDL_Surface* asImage = display->capture();
    ASSERT_NE(asImage, nullptr);
    int worst = 0;
    for (int y = 380; y < 420; ++y)
        for (int x = 580; x < 620; ++x) {
            const RGBA a = at(asParticle, x, y), b = at(asImage, x, y);
            for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(a[k] - b[k]));
        }
    EXPECT_LE(worst, 1);
    EXPECT_NE(at(asParticle, 600, 400), at(asParticle, 590, 400)) << "the band shows";
    SDL_FreeSurface(asParticle);
    SDL_FreeSurface(asImage);
}
