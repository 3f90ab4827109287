// The shipped sheets of the four puzzle frames of rooms 11, 12 and 14 and
// of their puzzles: no lit picture, and the rows the pieces' places depend
// on, given exactly.
#include <tuple>

#include "runtime/core/Sheets.h"
#include "tests/minigame/PuzzleFixtureRooms11To14.h"

namespace puzzles1114 {
namespace {

// Compares rows of the shipped sheet descriptors with literal numbers. Each test gets a descriptor
// by module name, asserts that it is there before reading it, then looks rows up by frame name and
// compares their fields. The tests share no state beyond the game the set-up starts, and they read
// the descriptors without entering a puzzle frame.
class SheetsRooms11To14 : public scenetest::RoomTest {
protected:
    // A game whose only fixture frame is the rest frame: the puzzle frames
    // keep their shipped descriptors.
    void SetUp() override {
        RoomTest::SetUp();
        startGame({Frame(PuzzleTest::kRest)}, "");
    }
};

// (Every descriptor's atlas, size and frames: tests/rooms/SheetsTest.cpp.)
TEST_F(SheetsRooms11To14, TheFrameSheetsHaveNoLitPictureAndTheirTellingRows) {
    for (const char* module : {"TP.110100", "TP.110200", "TP.120100", "TP.140100"}) {
        const auto* d = vh::requireSheet(module);
        ASSERT_TRUE(d) << module;
        // Checked before the name below, since a sheet without rows would also have no "lampo" and
        // pass for the wrong reason.
        EXPECT_FALSE(d->empty()) << module;
        EXPECT_FALSE(d->getFrameIndex("lampo")) << module;
    }
    const auto* door = vh::requireSheet("TP.110100")->frame("OB_11_D1_fuori_porta");
    ASSERT_TRUE(door);
    // The tuples compare in order, so one changed number fails the row. The door covers x 625 to
    // 661 and y 212 to 300 of its canvas.
    EXPECT_EQ(std::tie(door->width, door->height, door->sourceX, door->sourceY), std::make_tuple(36, 88, 625, 212));
    const auto* rug = vh::requireSheet("TP.110200")->frame("OB_11_D2_tappeto");
    ASSERT_TRUE(rug);
    EXPECT_EQ(std::tie(rug->width, rug->height), std::make_tuple(1280, 800));
}

TEST_F(SheetsRooms11To14, TheChandeliersHangFromTheTopEdgeAtTheirPlaces) {
    const auto* d = vh::requireSheet("minigame.110100_lampadari.110100_candelabri");
    ASSERT_TRUE(d);
    EXPECT_EQ(std::tie(d->sheet.sheetContentWidth, d->sheet.sheetContentHeight), std::make_tuple(512, 1024));
    struct Row {
        const char* name;
        int w, h, left;
    };
    // Columns are name, width, height and left offset. Within each group of three the height grows
    // (164, 238, 332), so the later pictures reach lower. The left offset grows in groups 1 and 2
    // and shrinks in groups 3 and 4.
    const Row rows[] = {{"1_1", 196, 164, 120}, {"1_2", 192, 238, 131}, {"1_3", 186, 332, 149}, {"2_1", 108, 162, 351},
                        {"2_2", 108, 204, 354}, {"2_3", 104, 250, 361}, {"3_1", 198, 166, 995}, {"3_2", 194, 240, 987},
                        {"3_3", 186, 332, 976}, {"4_1", 106, 162, 840}, {"4_2", 106, 204, 836}, {"4_3", 102, 250, 833}};
    // The loop looks up only the names it knows, so this count is what catches an extra row.
    ASSERT_EQ(d->sheet.frames.size(), 12u);
    for (const Row& r : rows) {
        const auto* f = d->frame(r.name);
        ASSERT_TRUE(f) << r.name;
        EXPECT_EQ(std::tie(f->width, f->height, f->sourceX, f->sourceY, f->sourceWidth, f->sourceHeight),
                  std::make_tuple(r.w, r.h, r.left, 0, 1280, 800))
            << r.name;
    }
}

TEST_F(SheetsRooms11To14, TheMainDoorSheetHasItsSevenRowsInIndexOrder) {
    const auto* d = vh::requireSheet("minigame.120100_portone.120100_portone");
    ASSERT_TRUE(d);
    EXPECT_EQ(std::tie(d->sheet.sheetContentWidth, d->sheet.sheetContentHeight), std::make_tuple(1024, 2048));
    struct Row {
        const char* name;
        int x, y, w, h, cw, ch, sx, sy;
    };
    // Keys and mask are placed on the full 1280x800 canvas, lions and wheels on small canvases of
    // their own. For ruota_dx, 5 + 429 + 5 = 439, an equal margin on both sides.
    const Row rows[] = {{"chiave_dx", 742, 2, 88, 166, 1280, 800, 619, 342}, {"chiave_sx", 832, 2, 86, 166, 1280, 800, 549, 342},
                        {"leone_dx", 920, 2, 62, 64, 68, 68, 3, 1},           {"leone_sx", 920, 68, 60, 62, 68, 68, 4, 2},
                        {"maschera", 2, 2, 738, 634, 1280, 800, 270, 87},     {"ruota_dx", 435, 638, 429, 429, 439, 439, 5, 5},
                        {"ruota_sx", 2, 638, 431, 431, 439, 439, 4, 3}};
    ASSERT_EQ(d->sheet.frames.size(), 7u);
    // Frame indexes count from 1, and the order of the table is itself the expectation: moving a
    // row changes the index asked of it.
    int index = 1;
    for (const Row& r : rows) {
        EXPECT_EQ(d->getFrameIndex(r.name), index++) << r.name;
        const auto* f = d->frame(r.name);
        ASSERT_TRUE(f) << r.name;
        EXPECT_EQ(std::tie(f->x, f->y, f->width, f->height, f->sourceWidth, f->sourceHeight, f->sourceX, f->sourceY),
                  std::make_tuple(r.x, r.y, r.w, r.h, r.cw, r.ch, r.sx, r.sy))
            << r.name;
    }
}

}  // namespace
}  // namespace puzzles1114
