// The shipped sheets of the five puzzle frames of rooms 5, 7, 8 and 9, and
// how the wheel and tile components find their faces in them.
#include "ShippedPuzzleFixture.h"
#include "engine/widget/Widget.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Sheets.h"

namespace shippedpuzzles {
namespace {

using SheetsRooms5To9 = PuzzleTest;

// (Every descriptor's atlas, size and frames: tests/rooms/SheetsTest.cpp.)
TEST_F(SheetsRooms5To9, NoPuzzleSheetHasALitPicture) {
    for (const char* module : {"TP.50100", "TP.50500", "TP.70300", "TP.80100", "TP.90100",
                               "minigame.90100_fregi_tavolo.testbottoni"}) {
        const auto* d = vh::requireSheet(module);
        ASSERT_TRUE(d) << module;
        EXPECT_FALSE(d->empty()) << module;
        EXPECT_FALSE(d->getFrameIndex("lampo")) << module;
    }
}

TEST_F(SheetsRooms5To9, TheTellingRowsStandAsShipped) {
    // The wheel's margins are equal: 6 + 186 + 6 = 198. Its picture therefore shares its centre
    // with its canvas, which matters wherever the face is turned or placed by its centre.
    const auto* wheels = vh::requireSheet("TP.50100");
    ASSERT_TRUE(wheels);
    const auto* w1 = wheels->frame("OB_05_D1_ruota1");
    ASSERT_TRUE(w1);
    EXPECT_EQ(std::tie(w1->x, w1->y, w1->width, w1->height, w1->sourceX, w1->sourceY, w1->sourceWidth, w1->sourceHeight),
              std::make_tuple(566, 648, 186, 186, 6, 6, 198, 198));
    const auto* glow = wheels->frame("OB_05_D1_scantinato_ruote_bagliore");
    ASSERT_TRUE(glow);
    EXPECT_EQ(std::tie(glow->x, glow->y, glow->width, glow->height, glow->sourceX, glow->sourceY),
              std::make_tuple(2, 2, 644, 644, 336, 80));
    const auto* tiles = vh::requireSheet("TP.50500");
    ASSERT_TRUE(tiles);
    // Index and tile number differ: matt10 stands at 4, ahead of matt2 at 7. A face must be found
    // by its name, as the tile number used as an index would pick another picture.
    EXPECT_EQ(tiles->getFrameIndex("OB_05_D5_scantinato_scala_puzzle_matt10"), 4);
    EXPECT_EQ(tiles->getFrameIndex("OB_05_D5_scantinato_scala_puzzle_matt2"), 7);
    const auto* t1 = tiles->frame("OB_05_D5_scantinato_scala_puzzle_matt1");
    ASSERT_TRUE(t1);
    EXPECT_EQ(std::tie(t1->x, t1->y, t1->width, t1->height), std::make_tuple(386, 1214, 190, 190));
    EXPECT_FALSE(t1->trimmed);
    const auto* friezes = vh::requireSheet("minigame.90100_fregi_tavolo.testbottoni");
    ASSERT_TRUE(friezes);
    const auto* b6 = friezes->frame("but6");
    ASSERT_TRUE(b6);
    EXPECT_EQ(std::tie(b6->x, b6->y, b6->width, b6->height, b6->sourceX, b6->sourceY),
              std::make_tuple(2, 2, 110, 116, 701, 261));
}

TEST_F(SheetsRooms5To9, NewImageFromSheetPlacesTheWheelFaceAndTheGlow) {
    const auto* d = vh::requireSheet("TP.50100");
    auto atlas = vh::buildAtlas(*d);
    auto face = vh::newImageFromSheet(*d, atlas, "OB_05_D1_ruota1");
    ASSERT_TRUE(face);
    // 99 is half the 198 canvas, so the image is placed by the centre of its canvas, with the
    // canvas corner at 0,0.
    EXPECT_EQ(face->x, 99);
    EXPECT_EQ(face->y, 99);
    auto glow = vh::newImageFromSheet(*d, atlas, "OB_05_D1_scantinato_ruote_bagliore");
    ASSERT_TRUE(glow);
    // Half of 1280: the position is the canvas centre and not the middle of the trimmed picture,
    // which lies at 336 + 322 = 658. The bounds below do follow the trimmed picture: 336 + 644 =
    // 980 and 80 + 644 = 724.
    EXPECT_EQ(glow->x, 640);
    const auto b = glow->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, 336);
    EXPECT_DOUBLE_EQ(b.yMin, 80);
    EXPECT_DOUBLE_EQ(b.xMax, 980);
    EXPECT_DOUBLE_EQ(b.yMax, 724);
}

TEST_F(SheetsRooms5To9, TheComponentsFindEveryFaceByItsNameAndPlaceItOnTheCanvas) {
    enterFrame("50500");
    const auto* d = vh::requireSheet("TP.50500");
    // 1, 10 and 12 begin with the same digit, so a lookup by the start of a name would be caught
    // here.
    for (int n : {1, 2, 10, 12}) {
        // The cast gives null both for a missing object and for one that is no ImageButton; the
        // assert stops on either.
        auto* tile = dynamic_cast<engine::ImageButton*>(named("tessera" + std::to_string(n)));
        ASSERT_TRUE(tile) << n;
        EXPECT_EQ(tile->defaultImage()->frameIndex(),
                  d->getFrameIndex("OB_05_D5_scantinato_scala_puzzle_matt" + std::to_string(n)));
    }
    // Tile centres: x = 356, 546, 736, 926; y = 150, 340, 530.
    auto centre = [&](const std::string& name) {
        // The object must be in the frame shown, as the result of the search is used directly. The
        // search runs anew on each call, so the helper still works after the change of frame
        // below.
        auto b = named(name)->contentBounds();
        return std::make_pair((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    };
    // The first and last tiles fix the grid: four columns and three rows, 190 apart, which is also
    // the width of a tile.
    EXPECT_EQ(centre("tessera1"), std::make_pair(356.0, 150.0));
    EXPECT_EQ(centre("tessera12"), std::make_pair(926.0, 530.0));
    enterFrame("50100");
    auto near = [&](const std::string& name, double x, double y) {
        auto [cx, cy] = centre(name);
        EXPECT_NEAR(cx, x, 0.1) << name;
        EXPECT_NEAR(cy, y, 0.1) << name;
    };
    // The places are not whole numbers, hence the tolerance. Wheels 1, 3 and 5 each lie about 197
    // from wheel 7: wheel 3 straight to the left, wheels 1 and 5 at 98.5 across and 170.6 down or
    // up.
    near("ruota1", 755.5, 572.6);
    near("ruota3", 460, 402);
    near("ruota5", 755.5, 231.4);
    near("ruota7", 657, 402);
}

}  // namespace
}  // namespace shippedpuzzles
