// The sprite-sheet descriptors of the frames of rooms 21 to 27 as the game
// loads them: which sheets have a lit picture, and where the pictures the
// code places land on the canvas (every descriptor's atlas and frames are
// checked in tests/rooms/SheetsTest.cpp).
#include <set>

#include "runtime/core/Funzioni.h"
#include "runtime/core/Sheets.h"
#include "support/ShippedFrames.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

// A sheet frame's size, its top-left on its source canvas and that canvas
// (whole: an untrimmed 1280 x 800 picture).
struct Telling {
    // Sheet id without the "TP." that sheet() puts in front. It may be an extra sheet such as
    // 240100_effetti, not just a frame number.
    const char* id;
    const char* name;
    // A cw of 0 marks an untrimmed picture, and then x, y and ch are not compared. Otherwise the
    // place is relative to the cw x ch canvas, which need not be the view: OB_22_D3_zampa_orso
    // sits at 21, 53 on a canvas of 200 x 200.
    int w, h, x, y, cw, ch;
};

const std::vector<Telling>& tellingRows() {
    static const std::vector<Telling> t = {
        {"210000", "lampo", 1280, 800, 0, 0, 0, 0},
        {"210200", "lampo", 1280, 800, 0, 0, 0, 0},
        {"220000", "lampo", 1280, 800, 0, 0, 0, 0},
        {"220100", "lampo", 1280, 800, 0, 0, 0, 0},
        {"220200", "lampo", 1280, 800, 0, 0, 0, 0},
        {"220300", "lampo", 1280, 800, 0, 0, 0, 0},
        {"260000", "lampo", 1280, 800, 0, 0, 0, 0},
        {"210100", "lampo", 524, 720, 281, 0, 1280, 800},
        {"210400", "lampo", 1280, 558, 0, 0, 1280, 800},
        {"230200", "lampo", 418, 306, 130, 0, 1280, 800},
        {"250000", "lampo", 734, 800, 546, 0, 1280, 800},
        {"210100", "OB_21_D1_grondaia_maschera", 1280, 800, 0, 0, 0, 0},
        {"220300", "OB_22_D3_zampa_orso", 88, 60, 21, 53, 200, 200},
        {"220300", "OB_22_D3_orso", 132, 154, 564, 302, 1280, 800},
        {"250000", "retro_finestra", 258, 436, 766, 21, 1280, 800},
        {"220100", "OB_22_D1_luce_dx", 84, 90, 795, 391, 1280, 800},
        {"220100", "OB_22_D1_luce_sx", 88, 96, 560, 317, 1280, 800},
        {"220100", "OB_22_D1_luce_up", 68, 68, 683, 267, 1280, 800},
        {"270200", "OB_27_D2_bagliore_luce1", 128, 134, 932, 240, 1280, 800},
        {"270200", "OB_27_D2_bagliore_luce2", 308, 138, 518, 327, 1280, 800},
        {"270200", "OB_27_D2_bagliore_luce3", 208, 114, 545, 350, 1280, 800},
        {"240100_effetti", "OB_24_D1_ampolla_fase1", 304, 220, 569, 318, 1280, 800},
        {"240100_effetti", "OB_24_D1_ampolla_pozione", 304, 220, 569, 318, 1280, 800},
        {"240100_effetti", "bicchiere_1", 78, 108, 797, 410, 1280, 800},
        {"240100_effetti", "bicchiere_2", 78, 108, 797, 410, 1280, 800},
        {"240100_effetti", "bicchiere_3", 78, 108, 797, 410, 1280, 800},
        {"240100_effetti", "fuoco_1", 86, 48, 640, 537, 1280, 800},
        {"240100_effetti", "fuoco_2", 86, 50, 640, 535, 1280, 800},
        {"240100_effetti", "fuoco_3", 90, 48, 636, 537, 1280, 800},
    };
    return t;
}

// The base set-up starts the shipped game before each test, so the descriptors come through the
// game's own loader instead of being parsed from JSON here.
class SheetsRooms21To27 : public ShippedRooms {
protected:
    const vh::SheetDescriptor* sheet(const std::string& id) { return vh::requireSheet("TP." + id); }
};

TEST_F(SheetsRooms21To27, OnlyTheSheetsOfFramesWithThunderHaveALitPicture) {
    const std::set<std::string> thunder = {"210000", "210100", "210200", "210400", "220000", "220100",
                                           "220200", "220300", "230200", "250000", "260000"};
    for (const int64_t frame : vhtest::explorationFrames()) {
        // Frame ids are room * 10000 + view * 100, so this range keeps rooms 21 to 27: 270200 is
        // view 2 of room 27.
        if (frame < 210000 || frame >= 280000) continue;
        const std::string id = std::to_string(frame);
        auto* s = sheet(id);
        ASSERT_TRUE(s) << id;
        // Comparing the two booleans catches both a thunder frame that lacks the picture and
        // another frame that has one. For 240100 both sides must be false.
        EXPECT_EQ(s->getFrameIndex("lampo").has_value(), thunder.count(id) == 1) << id;
    }
}

TEST_F(SheetsRooms21To27, TheTellingFramesHaveTheirSizesAndPlaces) {
    for (const auto& t : tellingRows()) {
        SCOPED_TRACE(std::string(t.id) + " " + t.name);
        auto* s = sheet(t.id);
        ASSERT_TRUE(s);
        // frame() can also be asked by number; the string_view picks the lookup by name.
        const engine::SheetFrame* f = s->frame(std::string_view(t.name));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->width, t.w);
        EXPECT_EQ(f->height, t.h);
        if (t.cw == 0) {
            EXPECT_FALSE(f->trimmed);
            continue;
        }
        ASSERT_TRUE(f->trimmed);
        EXPECT_EQ(f->sourceX, t.x);
        EXPECT_EQ(f->sourceY, t.y);
        EXPECT_EQ(f->sourceWidth, t.cw);
        EXPECT_EQ(f->sourceHeight, t.ch);
    }
}

// An image is placed by the centre of its whole source canvas, not of the trimmed cut. At 640, 400
// the 1280 x 800 canvas starts at 0, 0, so the left edge is 640 - 640 + 564 = 564 and the top is
// 400 - 400 + 302 = 302. Centring the 132 x 154 cut itself would put them at 574 and 323.
TEST_F(SheetsRooms21To27, TheBearDrawnAtTheCentreLandsOnItsPlace) {
    auto* s = sheet("220300");
    ASSERT_TRUE(s);
    auto atlas = vh::buildAtlas(*s);
    auto bear = vh::newImageFromSheet(*s, atlas, "OB_22_D3_orso");
    ASSERT_TRUE(bear);
    bear->x = 640;
    bear->y = 400;
    auto b = bear->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, 564);
    EXPECT_DOUBLE_EQ(b.yMin, 302);
    EXPECT_DOUBLE_EQ(b.xMax, 564 + 132);
    EXPECT_DOUBLE_EQ(b.yMax, 302 + 154);
}

}  // namespace
}  // namespace roomstest
