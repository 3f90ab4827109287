// Images from files: natural and given sizes, "@HD" variants, failures and
// textures that outlive their display, pictures decoded ahead on the
// decoder threads.
#include <libdeflate.h>

#include <cstring>
#include <vector>

#include "engine/display/DisplayFixture.h"
#include "engine/display/PictureDecoder.h"
#include "engine/files/Files.h"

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

// ---------------------------------------------------------------------------
// The picture cache: one texture per file, decoded once while it is shown.

TEST_F(ImageFiles, OneTexturePerFileDecodedOnceWhileShown) {
    writePng(tmp.file("sky.png"), 64, 32, {10, 20, 30, 255});
    const std::string path = tmp.file("sky.png");
    auto a = engine::Image::create(path);
    auto b = engine::Image::create(path, 10, 10);
    auto sheet = engine::ImageSheet::load(path, {{0, 0, 8, 8}});
    ASSERT_TRUE(a && b && sheet);
    EXPECT_EQ(a->texture(), b->texture());
    EXPECT_EQ(sheet->texture(), a->texture());
    EXPECT_EQ(display->pictureDecodes().at(path), 1u);
    const uint64_t withSky = display->textureBytes();
    // Released only when the last user goes.
    a.reset();
    b.reset();
    display->releaseUnusedTextures();
    EXPECT_EQ(display->textureBytes(), withSky);
    sheet.reset();
    display->releaseUnusedTextures();
    EXPECT_EQ(display->textureBytes(), withSky - 4u * 64 * 32);
    EXPECT_EQ(display->cachedPictureCount(), 0u);
    // Shown again after that: a new decode.
    auto c = engine::Image::create(path);
    ASSERT_TRUE(c);
    EXPECT_EQ(display->pictureDecodes().at(path), 2u);
}

TEST_F(ImageFiles, AFrameChangeKeepsWhatBothFramesShow) {
    // The old frame's pictures go before the new frame makes its own,
    // within one loop frame: the picture both show stays decoded.
    writePng(tmp.file("hud.png"), 16, 16, {200, 0, 0, 255});
    writePng(tmp.file("old.png"), 16, 16, {0, 200, 0, 255});
    auto hud = engine::Image::create(tmp.file("hud.png"));
    auto old = engine::Image::create(tmp.file("old.png"));
    loop.post([&] {
        hud.reset();
        old.reset();
        hud = engine::Image::create(tmp.file("hud.png"));
    });
    loop.step(16);
    EXPECT_EQ(display->pictureDecodes().at(tmp.file("hud.png")), 1u);
    EXPECT_EQ(display->cachedPictureCount(), 1u);  // the old frame's own picture is gone
}

TEST_F(ImageFiles, ATintOrBlendOfOneImageLeavesTheOthersOfItsTexture) {
    writePng(tmp.file("white.png"), 20, 20, {255, 255, 255, 255});
    auto plain = engine::Image::create(tmp.file("white.png"));
    auto tinted = engine::Image::create(tmp.file("white.png"));
    auto added = engine::Image::create(tmp.file("white.png"));
    ASSERT_EQ(plain->texture(), tinted->texture());
    tinted->fill = {1, 0, 0, 1};
    tinted->blendMode = engine::BlendMode::Multiply;
    added->alpha = 0.5;
    added->blendMode = engine::BlendMode::Add;
    for (auto [img, x] : {std::pair{tinted, 10}, std::pair{plain, 40}, std::pair{added, 70}}) {
        img->x = x;
        img->y = 10;
        stage().insert(img);
    }
    // Twice: the second frame draws from what the first worked out.
    for (int round = 0; round < 2; ++round) {
        auto out = capture();
        EXPECT_EQ(pixel(out.get(), 40, 10), (RGBA{255, 255, 255, 255}));
        EXPECT_EQ(pixel(out.get(), 10, 10), (RGBA{0, 0, 0, 255}));  // red times black
        EXPECT_LE(distance(pixel(out.get(), 70, 10), RGBA{128, 128, 128, 255}), 3);
    }
}

// Every relative picture name is a name in the resource folder, whatever
// the working folder; the working folder is never looked in.
TEST_F(ImageFiles, RelativeNamesAreResourceNamesWhateverTheWorkingFolder) {
    TempDir resources, work;
    std::filesystem::create_directories(resources.file("minigame/tiles"));
    writePng(resources.file("minigame/tiles/mask.png"), 12, 12, {0, 0, 255, 255});
    std::filesystem::create_directories(work.file("minigame/tiles"));
    writePng(work.file("minigame/tiles/only_here.png"), 12, 12, {0, 0, 255, 255});
    engine::files().setResourceDir(resources.path());
    const auto kept = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    auto found = engine::Image::create("minigame/tiles/mask.png", 30, 30);
    auto notThere = engine::Image::create("minigame/tiles/only_here.png");
    auto outside = engine::Image::create("../escape.png");
    std::filesystem::current_path(kept);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->texture()->width(), 12);
    EXPECT_EQ(notThere, nullptr);
    EXPECT_EQ(outside, nullptr);
    // The same file by its name and by its path is one texture.
    EXPECT_EQ(engine::Image::create(resources.file("minigame/tiles/mask.png"))->texture(), found->texture());
}

// Pictures are refused from their header: past the texture limit, or not
// of the kind their name says, nothing of them is decoded.
TEST_F(ImageFiles, PicturesAreCheckedBeforeTheyAreDecoded) {
    // A PNG's signature and IHDR chunk saying w x h, then nothing: 33 bytes
    // that would ask for gigabytes.
    auto pngHeader = [](uint32_t w, uint32_t h) {
        std::string b("\x89PNG\r\n\x1a\n", 8);
        b += std::string("\0\0\0\x0dIHDR", 8);
        for (uint32_t v : {w, h})
            for (int k = 3; k >= 0; --k) b += static_cast<char>((v >> (8 * k)) & 0xFF);
        b += std::string("\x08\x06\0\0\0", 5);
        b += std::string(4, '\0');  // the chunk's CRC
        return b;
    };
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24000\" height=\"24000\">"
        "<rect width=\"24000\" height=\"24000\" fill=\"red\"/></svg>";
    std::string jpeg;
    {
        SDL_Surface* s = newSurface(8, 8);
        fillRect(s, 0, 0, 8, 8, {0, 255, 0, 255});
        ASSERT_EQ(IMG_SaveJPG(s, tmp.file("real.jpg").c_str(), 90), 0);
        SDL_FreeSurface(s);
        jpeg = *engine::Files::readPath(tmp.file("real.jpg"));
    }
    writePng(tmp.file("real.png"), 8, 8, {0, 255, 0, 255});
    const std::string png = *engine::Files::readPath(tmp.file("real.png"));
    struct Case {
        const char* name;
        std::string bytes;
        const char* said;  // in the console line
    } cases[] = {
        {"huge.png", pngHeader(24000, 24000), "past the limit"},
        {"wide.png", pngHeader(40000, 1), "past the limit"},
        {"svg.png", svg, "not a PNG"},
        {"jpeg_inside.png", jpeg, "not a PNG"},
        {"png_inside.jpg", png, "not a JPEG"},
        {"empty.png", "", "not a PNG"},
        {"drawing.svg", svg, "neither a PNG nor a JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(engine::Files::writePath(tmp.file(c.name), c.bytes));
        const size_t before = loop.consoleLines().size();
        EXPECT_EQ(engine::Image::create(tmp.file(c.name)), nullptr);
        EXPECT_EQ(display->pictureDecodes().count(tmp.file(c.name)), 0u);
        ASSERT_GT(loop.consoleLines().size(), before);
        EXPECT_NE(loop.consoleLines().back().find("cannot load the picture"), std::string::npos);
        EXPECT_NE(loop.consoleLines().back().find(c.said), std::string::npos) << loop.consoleLines().back();
    }
    // At the limit, and of the right kind, a picture loads.
    EXPECT_TRUE(engine::Image::create(tmp.file("real.png")));
    EXPECT_TRUE(engine::Image::create(tmp.file("real.jpg")));
}

// ---------------------------------------------------------------------------
// The game's own PNG decoder: every row filter, odd sizes, image data in
// several chunks, each picture the same pixels as SDL_image decodes; damaged
// files give nothing rather than pixels read from outside the file.

namespace {

// A PNG of 8-bit RGBA rows written by hand: row y filtered with
// filters[y % n], the image data deflated and cut into `chunks` IDAT chunks.
std::string handPng(int w, int h, const std::vector<uint8_t>& rgba, const std::vector<int>& filters, int chunks) {
    auto be = [](std::string& s, uint32_t v) {
        for (int k = 3; k >= 0; --k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    auto chunk = [&be](std::string& out, const char* type, const std::string& body) {
        be(out, static_cast<uint32_t>(body.size()));
        std::string typed = std::string(type, 4) + body;
        out += typed;
        be(out, static_cast<uint32_t>(libdeflate_crc32(0, typed.data(), typed.size())));
    };
    const size_t stride = size_t(w) * 4;
    std::string raw;
    for (int y = 0; y < h; ++y) {
        const int f = filters[size_t(y) % filters.size()];
        raw += static_cast<char>(f);
        const uint8_t* row = rgba.data() + size_t(y) * stride;
        for (size_t x = 0; x < stride; ++x) {
            const int a = x >= 4 ? row[x - 4] : 0, b = y > 0 ? row[x - stride] : 0,
                      c = x >= 4 && y > 0 ? row[x - stride - 4] : 0;
            int pred = 0;
            if (f == 1) pred = a;
            if (f == 2) pred = b;
            if (f == 3) pred = (a + b) / 2;
            if (f == 4) {
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            raw += static_cast<char>((row[x] - pred) & 0xFF);
        }
    }
    libdeflate_compressor* z = libdeflate_alloc_compressor(6);
    std::string packed(libdeflate_zlib_compress_bound(z, raw.size()), '\0');
    packed.resize(libdeflate_zlib_compress(z, raw.data(), raw.size(), packed.data(), packed.size()));
    libdeflate_free_compressor(z);
    std::string out("\x89PNG\r\n\x1a\n", 8), ihdr;
    be(ihdr, static_cast<uint32_t>(w));
    be(ihdr, static_cast<uint32_t>(h));
    ihdr += std::string("\x08\x06\0\0\0", 5);
    chunk(out, "IHDR", ihdr);
    const size_t piece = (packed.size() + size_t(chunks) - 1) / size_t(chunks);
    for (size_t at = 0; at < packed.size(); at += piece) chunk(out, "IDAT", packed.substr(at, piece));
    chunk(out, "IEND", "");
    return out;
}

// The pixels of a texture, read back through a target texture (RGBA bytes).
std::vector<uint8_t> texturePixels(const engine::Texture& t) {
    SDL_Renderer* r = engine::Display::current().renderer();
    const int w = t.pixelWidth(), h = t.pixelHeight();
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    SDL_SetRenderTarget(r, target);
    SDL_SetTextureBlendMode(t.sdl(), SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r, t.sdl(), nullptr, nullptr);
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4);
    SDL_SetRenderTarget(r, nullptr);
    SDL_DestroyTexture(target);
    return px;
}

}  // namespace

TEST_F(ImageFiles, OwnPngDecoderGivesWhatSdlImageGives) {
    struct Case {
        int w, h;
        std::vector<int> filters;
        int chunks;
    } cases[] = {
        {1, 1, {0}, 1},
        {1, 7, {4, 3, 2, 1, 0}, 1},
        {3, 5, {1, 2, 3, 4, 0}, 2},
        {37, 9, {4}, 1},
        {64, 40, {0, 1, 2, 3, 4}, 5},
        {300, 3, {3, 4}, 3},
    };
    uint32_t seed = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // Smooth runs with noise and every alpha, so that each filter has
        // both small and wrapping differences to undo.
        std::vector<uint8_t> rgba(size_t(c.w) * size_t(c.h) * 4);
        for (size_t i = 0; i < rgba.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? seed >> 24 : (i / 4 % 7) * 30 + (seed >> 29));
        }
        const std::string name = "hand_" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
        ASSERT_TRUE(engine::Files::writePath(tmp.file(name), handPng(c.w, c.h, rgba, c.filters, c.chunks)));
        SurfacePtr byLibrary(IMG_Load(tmp.file(name).c_str()));
        ASSERT_TRUE(byLibrary) << IMG_GetError();
        SurfacePtr asBytes(SDL_ConvertSurfaceFormat(byLibrary.get(), SDL_PIXELFORMAT_RGBA32, 0));
        ASSERT_EQ(std::memcmp(asBytes->pixels, rgba.data(), rgba.size()), 0) << "the hand-made file itself";
        auto tex = engine::Texture::load(tmp.file(name));
        ASSERT_TRUE(tex);
        EXPECT_EQ(tex->pixelWidth(), c.w);
        EXPECT_EQ(tex->pixelHeight(), c.h);
        EXPECT_EQ(texturePixels(*tex), rgba);
    }
}

TEST_F(ImageFiles, ADamagedPngGivesNoPicture) {
    std::vector<uint8_t> rgba(size_t(40) * 30 * 4, 200);
    const std::string good = handPng(40, 30, rgba, {1, 4}, 1);
    const size_t idat = good.find("IDAT") - 4;
    auto with = [&](size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        // The image data's chunk says it is longer than the whole file.
        {"long_chunk.png", with(idat, std::string("\x7f\xff\xff\xf0", 4))},
        // The file ends inside the image data.
        {"cut.png", good.substr(0, idat + 20)},
        // A row filter that does not exist (its chunk's CRC made anew).
        {"bad_filter.png", handPng(40, 30, rgba, {9}, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(engine::Files::writePath(tmp.file(c.name), c.bytes));
        const size_t before = loop.consoleLines().size();
        EXPECT_EQ(engine::Texture::load(tmp.file(c.name)), nullptr);
        ASSERT_GT(loop.consoleLines().size(), before);
        EXPECT_NE(loop.consoleLines().back().find(c.name), std::string::npos) << loop.consoleLines().back();
    }
}

// ---------------------------------------------------------------------------
// Pictures decoded ahead on the decoder threads: the same pixels as a decode
// in place, however the load finds the decode (finished, under way or not
// begun); a damaged picture asked for ahead fails as a load does; a decoder
// or a display that goes with decodes queued joins its threads.

namespace {

struct AheadPicture {
    std::string ahead, inPlace;   // two files of the same bytes
    std::vector<uint8_t> rgba;
};

std::vector<AheadPicture> aheadPictures(const TempDir& tmp, int count) {
    std::vector<AheadPicture> out;
    uint32_t seed = 11;
    for (int i = 0; i < count; ++i) {
        const int w = 33 + 29 * i, h = 17 + 5 * i;
        AheadPicture p;
        p.rgba.resize(size_t(w) * size_t(h) * 4);
        for (size_t k = 0; k < p.rgba.size(); ++k) {
            seed = seed * 1664525u + 1013904223u;
            p.rgba[k] = static_cast<uint8_t>(k % 4 == 3 ? seed >> 24 : (k / 4 % 9) * 25 + (seed >> 29));
        }
        const std::string bytes = handPng(w, h, p.rgba, {0, 1, 2, 3, 4}, 1 + i % 3);
        p.ahead = tmp.file("ahead_" + std::to_string(i) + ".png");
        p.inPlace = tmp.file("in_place_" + std::to_string(i) + ".png");
        EXPECT_TRUE(engine::Files::writePath(p.ahead, bytes));
        EXPECT_TRUE(engine::Files::writePath(p.inPlace, bytes));
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<std::string> aheadNames(const std::vector<AheadPicture>& pics) {
    std::vector<std::string> names;
    for (const auto& p : pics) names.push_back(p.ahead);
    return names;
}

}  // namespace

TEST_F(ImageFiles, APictureDecodedAheadIsThePixelsOfOneDecodedInPlace) {
    enum class Reached { WaitedForTheThreads, LoadedAtOnce, LoadedAfterAFrame };
    for (Reached how : {Reached::WaitedForTheThreads, Reached::LoadedAtOnce, Reached::LoadedAfterAFrame}) {
        SCOPED_TRACE(static_cast<int>(how));
        TempDir dir;
        const auto pics = aheadPictures(dir, 6);
        const uint64_t onThreads = engine::PictureDecoder::decodedAhead();
        display->prefetchPictures(aheadNames(pics), 1000);
        EXPECT_EQ(display->prefetchPending(), pics.size());
        if (how == Reached::WaitedForTheThreads) {
            // Each waited for until the decoder has done it.
            while (display->prefetchNext()) {
            }
            EXPECT_EQ(engine::PictureDecoder::decodedAhead() - onThreads, pics.size());
        }
        if (how == Reached::LoadedAfterAFrame) loop.step(16);
        for (const auto& p : pics) {
            auto ahead = engine::Texture::load(p.ahead);
            auto inPlace = engine::Texture::load(p.inPlace);
            ASSERT_TRUE(ahead && inPlace);
            EXPECT_EQ(display->pictureDecodes().at(p.ahead), 1u);
            EXPECT_EQ(ahead->pixelWidth(), inPlace->pixelWidth());
            EXPECT_EQ(ahead->pixelHeight(), inPlace->pixelHeight());
            EXPECT_EQ(texturePixels(*ahead), p.rgba);
            EXPECT_EQ(texturePixels(*inPlace), p.rgba);
        }
        EXPECT_EQ(display->prefetchPending(), 0u);
    }
}

TEST_F(ImageFiles, ADamagedPictureAskedForAheadFailsAsALoadDoes) {
    std::vector<uint8_t> rgba(size_t(40) * 30 * 4, 200);
    ASSERT_TRUE(engine::Files::writePath(tmp.file("bad_filter.png"), handPng(40, 30, rgba, {9}, 1)));
    ASSERT_TRUE(engine::Files::writePath(tmp.file("not_a_png.png"), std::string("GIF89a, not a PNG")));
    for (const char* name : {"bad_filter.png", "not_a_png.png"}) {
        SCOPED_TRACE(name);
        display->prefetchPictures({tmp.file(name)}, 1000);
        const size_t before = loop.consoleLines().size();
        while (display->prefetchNext()) {
        }
        EXPECT_EQ(display->cachedPictureCount(), 0u);
        ASSERT_GT(loop.consoleLines().size(), before);
        EXPECT_NE(loop.consoleLines().back().find(name), std::string::npos) << loop.consoleLines().back();
        EXPECT_EQ(engine::Texture::load(tmp.file(name)), nullptr);
    }
}

TEST(ImageFilesDecoder, GoingWithDecodesQueuedFinishesTheOneUnderWayAndDropsTheRest) {
    TempDir tmp;
    const auto pics = aheadPictures(tmp, 12);
    std::vector<engine::PictureDecoder::Job> jobs;
    bool withdrawn = false;
    {
        engine::PictureDecoder decoder(1);
        for (const auto& p : pics) {
            auto job = std::make_shared<engine::DecodeJob>();
            job->path = p.ahead;
            job->limit = 8192;
            jobs.push_back(job);
            decoder.submit(job);
        }
        EXPECT_EQ(decoder.threadCount(), 1u);
        decoder.wait(jobs.front());
        EXPECT_TRUE(decoder.done(jobs.front()));
        // Taken back before the thread began it, a job is left alone for
        // good; else the decoder finishes it before it goes.
        withdrawn = decoder.withdraw(jobs.back());
        if (withdrawn) {
            EXPECT_FALSE(decoder.withdraw(jobs.back()));
            EXPECT_FALSE(decoder.done(jobs.back()));
        }
    }
    if (withdrawn) {
        EXPECT_FALSE(jobs.back()->ok);
    }
    // Every job is either done, with its pixels, or was never begun.
    ASSERT_TRUE(jobs.front()->ok);
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        if (!jobs[i]->ok) {
            EXPECT_FALSE(jobs[i]->pixels);
            continue;
        }
        const auto& rgba = pics[i].rgba;
        ASSERT_EQ(size_t(jobs[i]->pixelWidth) * size_t(jobs[i]->pixelHeight) * 4, rgba.size());
        for (size_t k = 0; k < rgba.size(); k += 4) {
            // B, G, R, A rows.
            const uint8_t* px = jobs[i]->pixels.get() + k;
            ASSERT_TRUE(px[0] == rgba[k + 2] && px[1] == rgba[k + 1] && px[2] == rgba[k] && px[3] == rgba[k + 3])
                << "pixel " << k / 4;
        }
    }
}

TEST(ImageFilesDecoder, ADisplayGoingWithPicturesAskedForAheadJoinsItsThreads) {
    engine::Loop loop;
    loop.setConsoleEcho(false);
    TempDir tmp;
    const auto pics = aheadPictures(tmp, 16);
    engine::DisplayOptions o;
    o.headless = true;
    for (bool dropFirst : {false, true}) {
        SCOPED_TRACE(dropFirst ? "dropped first" : "gone at once");
        auto display = std::make_unique<engine::Display>(o);
        display->prefetchPictures(aheadNames(pics), 1000);
        EXPECT_EQ(display->prefetchPending(), pics.size());
        if (dropFirst) {
            display->dropPrefetched();
            EXPECT_EQ(display->prefetchPending(), 0u);
            // What was dropped loads in place.
            auto t = engine::Texture::load(pics.front().ahead);
            ASSERT_TRUE(t);
            EXPECT_EQ(texturePixels(*t), pics.front().rgba);
        }
        display.reset();
    }
    // A new display after them decodes ahead again.
    engine::Display display(o);
    display.prefetchPictures({pics.back().ahead}, 1000);
    while (display.prefetchNext()) {
    }
    EXPECT_EQ(display.cachedPictureCount(), 1u);
}

// The part of a picture that shows: the smallest rectangle holding every
// pixel not wholly transparent (the rows may be longer than the picture).
TEST(ImageFilesVisiblePart, SmallestRectangleOfThePixelsThatShow) {
    struct Case {
        const char* name;
        std::vector<std::array<int, 3>> pixels;  // x, y, alpha
        engine::Texture::PixelRect want;
    };
    constexpr int w = 7, h = 5, pitch = 4 * 9;
    const Case cases[] = {
        {"all clear", {}, {0, 0, 0, 0}},
        {"one pixel", {{3, 2, 1}}, {3, 2, 1, 1}},
        {"two corners", {{0, 0, 255}, {6, 4, 10}}, {0, 0, 7, 5}},
        {"a band", {{2, 1, 128}, {4, 1, 128}, {3, 3, 40}}, {2, 1, 3, 3}},
        {"the last column", {{6, 0, 5}, {6, 3, 5}}, {6, 0, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> rows(size_t(pitch) * h, 0xAB);  // colour everywhere, alpha set below
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w + 2; ++x) rows[size_t(y) * pitch + 4 * x + 3] = x < w ? 0 : 255;
        for (const auto& p : c.pixels) rows[size_t(p[1]) * pitch + 4 * p[0] + 3] = uint8_t(p[2]);
        const auto r = engine::Texture::visiblePart(rows.data(), w, h, pitch);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
    }
}
