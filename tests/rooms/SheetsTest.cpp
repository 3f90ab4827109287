// The sprite-sheet descriptors of the frames of rooms 1 to 10 as the game
// loads them: which sheets flash a lit picture, where the named pictures
// land on the canvas, and the room in every object picture's name.
#include "runtime/core/Funzioni.h"
#include "runtime/core/Sheets.h"
#include "ShippedRooms.h"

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
    for (const auto& frame : explorationFrames()) {
        const int64_t id = std::stoll(frame);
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
