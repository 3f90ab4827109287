// The sprite-sheet descriptors as the game loads them: every one of the
// resource folder decodes with its atlas and its frames in place; which
// sheets of rooms 1 to 10 flash a lit picture, where the named pictures land
// on the canvas, and the room in every exploration frame's object pictures.
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "runtime/core/Funzioni.h"
#include "runtime/core/Sheets.h"
#include "support/ShippedFrames.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

class Sheets : public ShippedRooms {
protected:
    const vh::SheetDescriptor& sheet(const std::string& frame) {
        const vh::SheetDescriptor* d = vh::requireFrameSheet(frame);
        EXPECT_TRUE(d) << frame;
        static const vh::SheetDescriptor none;
        return d ? *d : none;
    }
    // Where a sheet frame drawn at (640, 400) covers the canvas.
    engine::Bounds placed(const std::string& frame, const std::string& name) {
        const auto& d = sheet(frame);
        auto atlas = vh::buildAtlas(d);
        auto img = vh::newImageFromSheet(d, atlas, name);
        EXPECT_TRUE(img) << name;
        if (!img) return {};
        img->x = 640;
        img->y = 400;
        return img->contentBounds();
    }
};

// The width and height a PNG file's header gives, or nothing.
std::optional<std::pair<int, int>> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[24] = {};
    if (!in.read(reinterpret_cast<char*>(b), sizeof b) || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return std::nullopt;
    auto be = [&](int at) { return (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]; };
    return std::pair{be(16), be(20)};
}

// Every descriptor of the resource folder (TP/*.json and the puzzles'
// minigame/<folder>/*.json) decodes as the game reads it; its atlas picture
// lies beside it with the sheet's size; every frame has a name and every
// name a frame; each frame lies inside the atlas and, when trimmed, inside
// its source canvas.
TEST_F(Sheets, EveryShippedDescriptorDecodesWithItsAtlasAndItsFramesInPlace) {
    namespace fs = std::filesystem;
    const std::string res = std::string(VH_BUILD_DIR) + "/resources";
    // (module path, atlas path) of every descriptor file.
    std::vector<std::pair<std::string, std::string>> descriptors;
    for (const auto& e : fs::directory_iterator(res + "/TP"))
        if (e.path().extension() == ".json")
            descriptors.emplace_back("TP." + e.path().stem().string(), "TP/" + e.path().stem().string() + ".png");
    for (const auto& folder : fs::directory_iterator(res + "/minigame")) {
        if (!folder.is_directory()) continue;
        const std::string name = folder.path().filename().string();
        for (const auto& e : fs::directory_iterator(folder.path()))
            if (e.path().extension() == ".json")
                descriptors.emplace_back("minigame." + name + "." + e.path().stem().string(),
                                         "minigame/" + name + "/" + e.path().stem().string() + ".png");
    }
    ASSERT_FALSE(descriptors.empty());
    for (const auto& [module, atlasPath] : descriptors) {
        SCOPED_TRACE(module);
        const vh::SheetDescriptor* d = vh::requireSheet(module);
        ASSERT_TRUE(d);
        const auto& s = d->getSheet();
        const int n = static_cast<int>(s.frames.size());
        std::set<int> named;
        for (const auto& [name, index] : d->frameIndex) {
            EXPECT_TRUE(index >= 1 && index <= n) << name << " -> " << index;
            named.insert(index);
        }
        EXPECT_EQ(static_cast<int>(named.size()), n) << "a frame without a name";
        if (d->empty()) continue;
        EXPECT_EQ(d->atlasPath, atlasPath);
        const auto size = pngSize(res + "/" + d->atlasPath);
        ASSERT_TRUE(size) << d->atlasPath;
        EXPECT_EQ(size->first, s.sheetContentWidth);
        EXPECT_EQ(size->second, s.sheetContentHeight);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            const auto& f = s.frames[static_cast<size_t>(i)];
            EXPECT_GT(f.width, 0);
            EXPECT_GT(f.height, 0);
            EXPECT_GE(f.x, 0);
            EXPECT_GE(f.y, 0);
            EXPECT_LE(f.x + f.width, s.sheetContentWidth);
            EXPECT_LE(f.y + f.height, s.sheetContentHeight);
            if (!f.trimmed) continue;
            EXPECT_GE(f.sourceX, 0);
            EXPECT_GE(f.sourceY, 0);
            EXPECT_LE(f.sourceX + f.width, f.sourceWidth);
            EXPECT_LE(f.sourceY + f.height, f.sourceHeight);
        }
    }
}

TEST_F(Sheets, OnlyTheSheetsWithALitPictureHaveOne) {
    EXPECT_EQ(sheet("10000").getFrameIndex("lampo"), 7);
    for (const char* f : {"60100", "70000", "90200", "90300", "60000"}) EXPECT_FALSE(sheet(f).getFrameIndex("lampo")) << f;
    // The frames whose strikes flash a part of the view only.
    struct Cut {
        const char* frame;
        int w, h, x, y;
    };
    for (const Cut& c : {Cut{"20100", 542, 506, 382, 206}, Cut{"70100", 436, 712, 373, 88}, Cut{"80000", 1140, 800, 140, 0},
                         Cut{"80500", 1058, 132, 222, 0}, Cut{"90000", 316, 258, 343, 227},
                         Cut{"100000", 1174, 670, 106, 130}, Cut{"100100", 724, 418, 191, 0},
                         Cut{"100300", 1062, 686, 218, 0}}) {
        SCOPED_TRACE(c.frame);
        auto b = placed(c.frame, "lampo");
        EXPECT_DOUBLE_EQ(b.xMin, c.x);
        EXPECT_DOUBLE_EQ(b.yMin, c.y);
        EXPECT_DOUBLE_EQ(b.xMax - b.xMin, c.w);
        EXPECT_DOUBLE_EQ(b.yMax - b.yMin, c.h);
    }
}

TEST_F(Sheets, NamedPicturesLandOnTheirPaintedPlaces) {
    struct Place {
        const char* frame;
        const char* name;
        double x0, y0, x1, y1;
    };
    for (const Place& p : {Place{"10000", "OB_01_leva_tirata", 174, 487, 190, 547},
                           Place{"60200", "OB_06_D2_pulsazione", 645, 537, 695, 553},
                           Place{"20000", "OB_02_tunnel_acceso", 0, 0, 1280, 800},
                           Place{"10200", "lampo_porta_chiusa", 284, 32, 858, 738},
                           Place{"60300", "OB_06_D3_termostato", 998, 319, 1060, 367}}) {
        SCOPED_TRACE(p.name);
        auto b = placed(p.frame, p.name);
        EXPECT_DOUBLE_EQ(b.xMin, p.x0);
        EXPECT_DOUBLE_EQ(b.yMin, p.y0);
        EXPECT_DOUBLE_EQ(b.xMax, p.x1);
        EXPECT_DOUBLE_EQ(b.yMax, p.y1);
    }
}

TEST_F(Sheets, EveryObjectPictureNamesItsRoomAndView) {
    for (const int64_t id : vhtest::explorationFrames()) {
        const std::string frame = std::to_string(id);
        char prefix[16];
        const int view = static_cast<int>(id % 10000 / 100);
        if (view == 0) std::snprintf(prefix, sizeof prefix, "OB_%02d_", static_cast<int>(id / 10000));
        else std::snprintf(prefix, sizeof prefix, "OB_%02d_D%d_", static_cast<int>(id / 10000), view);
        for (const auto& [name, index] : sheet(frame).frameIndex) {
            if (name.rfind("OB_", 0) != 0) continue;
            EXPECT_EQ(name.rfind(prefix, 0), 0u) << frame << ": " << name;
        }
    }
    // The plain room 30300 has an empty descriptor.
    EXPECT_TRUE(sheet("30300").empty());
}

}  // namespace
}  // namespace roomstest
