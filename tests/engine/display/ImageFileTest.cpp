// Images from files: natural and given sizes, "@HD" variants, failures and
// textures that outlive their display.
#include "engine/display/DisplayFixture.h"

using namespace displaytest;

namespace {

void writePng(const std::string& path, int w, int h, RGBA c) {
    SDL_Surface* s = newSurface(w, h);
    fillRect(s, 0, 0, w, h, c);
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
    SDL_FreeSurface(s);
}

}  // namespace

class ImageFiles : public DisplayTest {};

TEST_F(ImageFiles, NaturalAndGivenSize) {
    writePng(tmp.file("box.png"), 40, 30, {0, 0, 255, 255});
    auto img = engine::Image::create(tmp.file("box.png"));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width(), 40);
    EXPECT_EQ(img->height(), 30);
    auto big = engine::Image::create(tmp.file("box.png"), 200, 100);
    big->anchorX = big->anchorY = 0;
    stage().insert(big);
    auto out = capture();
    EXPECT_EQ(pixel(out.get(), 199, 99), (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(pixel(out.get(), 200, 50), (RGBA{0, 0, 0, 255}));
    big->setWidth(20);
    EXPECT_EQ(big->contentBounds().xMax, 20);
}

TEST_F(ImageFiles, MissingPictureGivesNothingAndAConsoleLine) {
    EXPECT_EQ(engine::Image::create(tmp.file("nope.png")), nullptr);
    ASSERT_FALSE(loop.consoleLines().empty());
    EXPECT_NE(loop.consoleLines().back().find("nope.png"), std::string::npos);
}

TEST(ImageFilesHD, HighResolutionVariantAtContentScaleTwo) {
    engine::Loop loop;
    loop.setConsoleEcho(false);
    TempDir tmp;
    writePng(tmp.file("button.png"), 40, 30, {255, 0, 0, 255});
    writePng(tmp.file("button@HD.png"), 80, 60, {0, 255, 0, 255});
    writePng(tmp.file("plain.png"), 40, 30, {255, 0, 0, 255});
    for (double scale : {1.0, 2.0}) {
        engine::DisplayOptions o;
        o.headless = true;
        o.contentScale = scale;
        engine::Display d(o);
        auto tex = engine::Texture::load(tmp.file("button.png"));
        ASSERT_TRUE(tex);
        EXPECT_EQ(tex->width(), 40);  // base pixels either way
        EXPECT_EQ(tex->height(), 30);
        EXPECT_EQ(tex->pixelWidth(), scale >= 2 ? 80 : 40);
        EXPECT_DOUBLE_EQ(tex->pixelScale(), scale >= 2 ? 2 : 1);
        auto img = engine::Image::create(tex, 40, 30);
        img->anchorX = img->anchorY = 0;
        d.stage().insert(img);
        SurfacePtr out(d.capture());
        EXPECT_EQ(pixel(out.get(), 20, 15), scale >= 2 ? (RGBA{0, 255, 0, 255}) : (RGBA{255, 0, 0, 255}));
        EXPECT_EQ(pixel(out.get(), 41, 15), (RGBA{0, 0, 0, 255}));
        auto plain = engine::Texture::load(tmp.file("plain.png"));  // no variant: the base picture
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->pixelWidth(), 40);
    }
}

TEST(ImageFilesLifetime, TextureOutlivingItsDisplayIsEmpty) {
    engine::Loop loop;
    std::shared_ptr<engine::Image> img;
    std::shared_ptr<engine::Text> txt;
    {
        engine::DisplayOptions o;
        o.headless = true;
        engine::Display d(o);
        SDL_Surface* s = newSurface(8, 8);
        img = engine::Image::create(engine::Texture::fromSurface(s), 8, 8);
        SDL_FreeSurface(s);
        d.stage().insert(img);
        engine::TextOptions to;
        to.text = "kept";
        txt = engine::Text::create(to);
        EXPECT_GT(txt->width(), 0);
    }
    ASSERT_TRUE(img);
    EXPECT_EQ(img->texture()->sdl(), nullptr);
    EXPECT_FALSE(engine::Display::exists());
    EXPECT_FALSE(img->inStage());
    EXPECT_EQ(engine::Texture::load("/nowhere.png"), nullptr);
    EXPECT_GT(txt->width(), 0);  // keeps its last measure
}
