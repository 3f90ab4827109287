// Sprite-sheet descriptors: lookups, module paths, the placement rule on a
// rendered headless frame, and the released descriptor's error.
#include "runtime/core/Funzioni.h"
#include "runtime/core/Sheets.h"

#include "DisplaySupport.h"

using namespace vhtest;

namespace {

// Builds small sprite-sheet descriptors and checks them from the JSON file to the pixels on the
// canvas. The helpers here make the frame entries, and the fixture writes descriptors and atlas
// pictures into the resource folder before a test asks for a sheet. Tests then go from
// requireSheet to buildAtlas to an image, made directly or through newImageFromSheet, and look at
// its position or at a captured frame. The files must exist before the first request, since a
// loaded descriptor is kept.
nlohmann::json frame(int x, int y, int w, int h) { return {{"x", x}, {"y", y}, {"width", w}, {"height", h}}; }
// Adds to a packed rectangle its place on the uncropped canvas: sx and sy are the offset of the
// picture's top-left corner, sw and sh the canvas size. The presence of these keys is what makes a
// frame count as trimmed.
nlohmann::json trimmed(int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
    auto f = frame(x, y, w, h);
    f["sourceX"] = sx;
    f["sourceY"] = sy;
    f["sourceWidth"] = sw;
    f["sourceHeight"] = sh;
    return f;
}

// TP.10000 as its frame uses it: six OB_01_ pictures and the whole-canvas
// lightning picture `lampo`, indexed in byte order of the names.
nlohmann::json tp10000() {
    // The order matters: frame indices count from 1, so the first entry here is 1 and lampo, the
    // seventh, is 7. The index table below is written by hand and has to be changed together with
    // this list.
    nlohmann::json frames = {
        trimmed(2, 2, 60, 56, 1068, 429, 1280, 800),      // OB_01_cancello_aperto
        trimmed(64, 2, 40, 30, 10, 20, 1280, 800),        // OB_01_cancello_chiuso
        trimmed(2, 60, 20, 20, 600, 300, 1280, 800),      // OB_01_esterno_albero
        trimmed(2, 60, 20, 20, 900, 300, 1280, 800),      // OB_01_lanterna (shares a rectangle)
        trimmed(24, 60, 10, 10, 0, 0, 1280, 800),         // OB_01_pietra
        trimmed(36, 60, 10, 10, 1270, 790, 1280, 800),    // OB_01_zucca
        frame(2, 82, 1280, 800),                          // lampo
    };
    nlohmann::json index = {{"OB_01_cancello_aperto", 1}, {"OB_01_cancello_chiuso", 2}, {"OB_01_esterno_albero", 3},
                            {"OB_01_lanterna", 4},        {"OB_01_pietra", 5},          {"OB_01_zucca", 6},
                            {"lampo", 7}};
    return {{"sheet", {{"frames", frames}, {"sheetContentWidth", 2048}, {"sheetContentHeight", 1024}}},
            {"frameIndex", index}};
}

// Provides sheets of different kinds: a full one, one without lampo, an empty one and a puzzle's
// sheet in its own folder. Only the first and the puzzle's have an atlas picture, and only the
// first has colours to look for.
class CoreSheetsTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        writeFile(res + "/TP/10000.json", tp10000().dump());
        nlohmann::json tp60000 = {
            {"sheet", {{"frames", {trimmed(2, 2, 8, 8, 5, 5, 1280, 800)}}, {"sheetContentWidth", 32}, {"sheetContentHeight", 32}}},
            {"frameIndex", {{"OB_06_quadro", 1}}}};
        writeFile(res + "/TP/60000.json", tp60000.dump());
        // The empty array and object are spelt out because empty braces would not produce an empty
        // array. All required keys are present, so this descriptor is valid although it holds no
        // pictures.
        nlohmann::json empty = {{"sheet", {{"frames", nlohmann::json::array()}, {"sheetContentWidth", 0}, {"sheetContentHeight", 0}}},
                                {"frameIndex", nlohmann::json::object()}};
        writeFile(res + "/TP/100200.json", empty.dump());
        // A puzzle's own sheet: a wheel on its own 198 x 198 canvas and an
        // untrimmed tile of 190 x 190.
        nlohmann::json wheel = {
            {"sheet", {{"frames", {trimmed(2, 2, 180, 170, 10, 12, 198, 198), frame(2, 180, 190, 190)}},
                       {"sheetContentWidth", 256}, {"sheetContentHeight", 512}}},
            {"frameIndex", {{"ruota_sx", 1}, {"tile", 2}}}};
        writeFile(res + "/minigame/100300_ruote/ruote.json", wheel.dump());
        writePng(res + "/minigame/100300_ruote/ruote.png", 256, 512, {});
        // The atlas of TP.10000: the gate picture red, the lightning blue.
        writePng(res + "/TP/10000.png", 2048, 1024, {{2, 2, 60, 56, 255, 0, 0}, {2, 82, 1280, 800, 0, 0, 255}});
    }

    // Renders the stage and reads the colour of a canvas pixel.
    struct Pixel {
        uint8_t r, g, b;
    };
    // Finds the row through pitch, as rows may be padded, and steps 4 bytes per pixel, so the
    // surface must be a 32-bit one. SDL_GetRGBA applies the surface's own channel order. The
    // coordinates aren't checked and must lie inside the surface; alpha is dropped.
    Pixel pixel(SDL_Surface* s, int x, int y) {
        auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        Uint8 r, g, b, a;
        SDL_GetRGBA(*reinterpret_cast<Uint32*>(p), s->format, &r, &g, &b, &a);
        return {r, g, b};
    }
};

TEST_F(CoreSheetsTest, LookupsByName) {
    auto* d = vh::requireSheet("TP.10000");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getFrameIndex("lampo"), 7);
    EXPECT_EQ(d->getFrameIndex("OB_01_cancello_aperto"), 1);
    EXPECT_FALSE(d->getFrameIndex("OB_99_nothing"));
    EXPECT_EQ(d->getSheet().frames.size(), 7u);
    EXPECT_EQ(d->getSheet().sheetContentWidth, 2048);
    EXPECT_EQ(d->atlasPath, "TP/10000.png");
    const auto* gate = d->frame("OB_01_cancello_aperto");
    ASSERT_TRUE(gate);
    EXPECT_TRUE(gate->trimmed);
    EXPECT_EQ(gate->sourceX, 1068);
    // The entry for lampo has no source keys, so it is read as untrimmed.
    EXPECT_FALSE(d->frame("lampo")->trimmed);
    EXPECT_FALSE(d->scale);

    auto* d6 = vh::requireFrameSheet("60000");
    ASSERT_TRUE(d6);
    EXPECT_FALSE(d6->getFrameIndex("lampo"));
}

// Deleting the file between the two calls shows that the second answer comes from memory. The same
// pointer is returned, so callers may hold on to it.
TEST_F(CoreSheetsTest, KeptForTheWholeRun) {
    auto* a = vh::requireSheet("TP.10000");
    fs::remove(res + "/TP/10000.json");
    EXPECT_EQ(vh::requireSheet("TP.10000"), a);
}

// "TP." takes exactly one name and "minigame." a folder and a name; the dots become slashes. An
// empty name, surplus or missing parts, a slash inside a name or another prefix gives no paths at
// all.
TEST_F(CoreSheetsTest, ModulePaths) {
    struct Case {
        std::string module;
        std::optional<std::string> data, atlas;
    } cases[] = {
        {"TP.10000", "TP/10000.json", "TP/10000.png"},
        {"TP.240100_effetti", "TP/240100_effetti.json", "TP/240100_effetti.png"},
        {"TP.menu_glow", "TP/menu_glow.json", "TP/menu_glow.png"},
        {"minigame.100200_hungarian.hungarian", "minigame/100200_hungarian/hungarian.json",
         "minigame/100200_hungarian/hungarian.png"},
        {"TP.", std::nullopt, std::nullopt},
        {"TP...", std::nullopt, std::nullopt},
        {"TP.a/b", std::nullopt, std::nullopt},
        {"minigame.x", std::nullopt, std::nullopt},
        {"minigame.a.b.c", std::nullopt, std::nullopt},
        {"Grafica.bag", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto p = vh::sheetPaths(c.module);
        // Data and atlas paths are set or absent together in the table, so testing one of them is
        // enough before both are dereferenced.
        ASSERT_EQ(p.has_value(), c.data.has_value()) << c.module;
        if (p) {
            EXPECT_EQ(p->dataFile, *c.data);
            EXPECT_EQ(p->atlasFile, *c.atlas);
        }
    }
    EXPECT_TRUE(vh::requireSheet("minigame.100300_ruote.ruote"));
    EXPECT_FALSE(vh::requireSheet("TP.99999"));
    EXPECT_TRUE(console("sheet TP.99999"));
}

// In order: no keys at all, no sheet height, a frame without its height, an index pointing past an
// empty frame list, an index given as text, and text that isn't JSON. Each makes the whole
// descriptor fail, not just the faulty entry.
TEST_F(CoreSheetsTest, DescriptorsThatAreNotValid) {
    struct Case {
        std::string text;
    } cases[] = {
        {"{}"},
        {R"({"sheet": {"frames": [], "sheetContentWidth": 0}})"},
        {R"({"sheet": {"frames": [{"x": 1, "y": 1, "width": 2}], "sheetContentWidth": 4, "sheetContentHeight": 4}})"},
        {R"({"sheet": {"frames": [], "sheetContentWidth": 4, "sheetContentHeight": 4}, "frameIndex": {"a": 1}})"},
        {R"({"sheet": {"frames": [{"x": 1, "y": 1, "width": 2, "height": 2}], "sheetContentWidth": 4,
             "sheetContentHeight": 4}, "frameIndex": {"a": "1"}})"},
        {"not json"},
    };
    int i = 0;
    for (const auto& c : cases) {
        // A separate name for each round, bad0 to bad5, keeps a result remembered for one text
        // from answering for the next.
        std::string name = "bad" + std::to_string(i++);
        writeFile(res + "/TP/" + name + ".json", c.text);
        EXPECT_FALSE(vh::requireSheet("TP." + name)) << c.text;
    }
}

TEST_F(CoreSheetsTest, PlacementRuleOnTheCanvas) {
    auto* d = vh::requireSheet("TP.10000");
    auto atlas = vh::buildAtlas(*d);
    ASSERT_TRUE(atlas);
    auto gate = engine::Image::create(atlas, *d->getFrameIndex("OB_01_cancello_aperto"));
    ASSERT_TRUE(gate);
    // Half of the 1280 x 800 source canvas. With the image there, the picture lands exactly on its
    // source offset, so its left edge is 640 - 640 + 1068 = 1068.
    gate->x = 640;
    gate->y = 400;
    display->stage().insert(gate);
    SDL_Surface* s = display->capture();
    ASSERT_TRUE(s);
    EXPECT_EQ(pixel(s, 1068, 429).r, 255);   // its top-left pixel
    // The last covered pixel is offset plus size minus one: 1068 + 60 - 1 = 1127 and 429 + 56 - 1
    // = 484. The four checks that follow probe one pixel beyond each edge.
    EXPECT_EQ(pixel(s, 1127, 484).r, 255);   // its bottom-right pixel
    EXPECT_EQ(pixel(s, 1067, 429).r, 0);
    EXPECT_EQ(pixel(s, 1068, 428).r, 0);
    EXPECT_EQ(pixel(s, 1128, 484).r, 0);
    EXPECT_EQ(pixel(s, 1127, 485).r, 0);
    // The captured surface belongs to the caller and is freed before the next capture reuses the
    // variable.
    SDL_FreeSurface(s);

    // Moving the image moves the picture from its painted place.
    gate->x = 650;
    s = display->capture();
    // Ten to the right: the left edge goes from 1068 to 1078, which leaves column 1068 uncovered.
    EXPECT_EQ(pixel(s, 1078, 429).r, 255);
    EXPECT_EQ(pixel(s, 1068, 429).r, 0);
    SDL_FreeSurface(s);
    gate->removeSelf();

    // The whole-canvas lightning picture covers the canvas.
    auto lampo = engine::Image::create(atlas, 7);
    lampo->x = 640;
    lampo->y = 400;
    display->stage().insert(lampo);
    auto b = lampo->contentBounds();
    EXPECT_EQ(b.xMin, 0);
    EXPECT_EQ(b.yMin, 0);
    EXPECT_EQ(b.xMax, 1280);
    EXPECT_EQ(b.yMax, 800);
    s = display->capture();
    EXPECT_EQ(pixel(s, 0, 0).b, 255);
    EXPECT_EQ(pixel(s, 1279, 799).b, 255);
    SDL_FreeSurface(s);
}

// The position is half the source canvas, while the size is that of the cropped picture: the gate
// sits at 640, 400 but measures 60 x 56. The wheel's own canvas gives 198 / 2 = 99.
TEST_F(CoreSheetsTest, NewImageFromSheetPlacesAtHalfTheSourceCanvas) {
    auto* d = vh::requireSheet("TP.10000");
    auto atlas = vh::buildAtlas(*d);
    auto gate = vh::newImageFromSheet(*d, atlas, "OB_01_cancello_aperto");
    ASSERT_TRUE(gate);
    EXPECT_EQ(gate->x, 640);
    EXPECT_EQ(gate->y, 400);
    EXPECT_EQ(gate->width(), 60);
    EXPECT_EQ(gate->height(), 56);
    // The image comes back outside any group, so the caller has to insert it before it shows.
    EXPECT_EQ(gate->parent(), nullptr);
    EXPECT_EQ(vh::newImageFromSheet(*d, atlas, "lampo")->x, 640);

    auto* wheels = vh::requireSheet("minigame.100300_ruote.ruote");
    auto wheelAtlas = vh::buildAtlas(*wheels);
    ASSERT_TRUE(wheelAtlas);
    auto wheel = vh::newImageFromSheet(*wheels, wheelAtlas, "ruota_sx");
    EXPECT_EQ(wheel->x, 99);
    EXPECT_EQ(wheel->y, 99);
    // An untrimmed frame of any size counts as a 1280 x 800 canvas.
    auto tile = vh::newImageFromSheet(*wheels, wheelAtlas, "tile");
    EXPECT_EQ(tile->x, 640);
    EXPECT_EQ(tile->y, 400);
    EXPECT_EQ(tile->width(), 190);

    // An unknown name gives no image instead of raising an error.
    EXPECT_FALSE(vh::newImageFromSheet(*d, atlas, "OB_01_none"));
}

// Both names use the packed rectangle at 2, 60 and differ only in sourceX, 600 against 900. A
// rectangle therefore can't identify a picture, and each name needs its own frame entry.
TEST_F(CoreSheetsTest, TwoNamesSharingARectangle) {
    auto* d = vh::requireSheet("TP.10000");
    auto atlas = vh::buildAtlas(*d);
    auto a = vh::newImageFromSheet(*d, atlas, "OB_01_esterno_albero");
    auto b = vh::newImageFromSheet(*d, atlas, "OB_01_lanterna");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    const auto* fa = d->frame("OB_01_esterno_albero");
    const auto* fb = d->frame("OB_01_lanterna");
    EXPECT_EQ(fa->x, fb->x);
    EXPECT_EQ(fa->y, fb->y);
    EXPECT_NE(fa->sourceX, fb->sourceX);
}

TEST_F(CoreSheetsTest, EmptyDescriptor) {
    auto* d = vh::requireFrameSheet("100200");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->empty());
    EXPECT_TRUE(d->getSheet().frames.empty());
    EXPECT_EQ(d->getSheet().sheetContentWidth, 0);
    EXPECT_EQ(d->getSheet().sheetContentHeight, 0);
    EXPECT_FALSE(d->getFrameIndex("lampo"));
    // The fixture writes no picture file for this sheet, yet an atlas must still come back, with a
    // frame count of 0.
    auto atlas = vh::buildAtlas(*d);
    ASSERT_TRUE(atlas);   // an atlas without pictures
    EXPECT_EQ(atlas->frameCount(), 0);
}

// Using a released SheetInfo must throw an engine::Error with a recognisable message, which tells
// this case apart from other errors.
TEST_F(CoreSheetsTest, ReleasedDescriptorRaisesItsOwnError) {
    vh::SheetInfo info(vh::requireSheet("TP.10000"));
    EXPECT_EQ(info->getFrameIndex("lampo"), 7);
    info.release();
    EXPECT_FALSE(info);
    try {
        (void)info->getFrameIndex("lampo");
        // Reached only when the access above returns without throwing.
        ADD_FAILURE() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_TRUE(vh::isReleasedSheetError(e.what()));
    }
    EXPECT_FALSE(vh::isReleasedSheetError("attempt to index a nil value"));
    // The message must match in full; a single added character is enough to be rejected.
    EXPECT_FALSE(vh::isReleasedSheetError(std::string(vh::kReleasedSheetError) + "!"));

    // Through the loop's error boundary, as the crash handler sees it.
    std::string seen;
    // The listener copies the message and marks the error as handled. As seen starts empty, the
    // final check also fails if the listener is never called.
    loop->addUnhandledErrorListener([&](engine::UnhandledError& e) {
        seen = e.message;
        e.handled = true;
    });
    // guard catches what the lambda throws and passes it to the listener, so the test goes on
    // after the error.
    loop->guard([&] { (void)info->frame("lampo"); });
    EXPECT_TRUE(vh::isReleasedSheetError(seen));
}

}  // namespace
