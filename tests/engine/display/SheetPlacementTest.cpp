// Images of sheet frames: the object stands as its whole source canvas and
// the packed rectangle lands where it was cut from.
#include <cmath>

#include "engine/display/DisplayFixture.h"

using namespace displaytest;
using engine::Image;
using engine::SheetFrame;

namespace {

const RGBA kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

class SheetPlacement : public DisplayTest {
protected:
    void SetUp() override {
        // Atlas: a whole-canvas picture (green, 1280 x 800), a door cut from
        // the 1280 x 800 canvas (red, 60 x 56 at 1068, 429), a piece cut
        // from a 198 x 198 canvas (blue, 100 x 80 at 40, 60), and a second
        // name for the door's rectangle.
        SDL_Surface* s = newSurface(1290, 900);
        fillRect(s, 2, 2, 1280, 800, kGreen);
        fillRect(s, 2, 810, 60, 56, kRed);
        fillRect(s, 70, 810, 100, 80, kBlue);
        std::string path = tmp.file("atlas.png");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // missing sheet.
        ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
        SDL_FreeSurface(s);
        std::vector<SheetFrame> frames(4);
        frames[0] = {2, 2, 1280, 800};
        // The fields run: place and size in the atlas, the trimmed flag, the place on the source
        // canvas, then that canvas's size. The first frame gives only the atlas rectangle, so its
        // canvas is the rectangle itself.
        frames[1] = {2, 810, 60, 56, true, 1068, 429, 1280, 800};
        frames[2] = {70, 810, 100, 80, true, 40, 60, 198, 198};
        frames[3] = frames[1];
        sheet = engine::ImageSheet::load(path, frames);
        ASSERT_TRUE(sheet);
    }
    // Frame numbers count from 1, so 2 is the door held in frames[1]. The position is that of the
    // canvas's anchor, by default its centre, not the centre of the packed rectangle.
    std::shared_ptr<Image> place(int frame, double x, double y) {
        auto img = Image::create(sheet, frame);
        img->x = x;
        img->y = y;
        stage().insert(img);
        return img;
    }
    std::shared_ptr<engine::ImageSheet> sheet;
};

void expectBounds(const engine::Bounds& b, double x0, double y0, double x1, double y1) {
    EXPECT_NEAR(b.xMin, x0, 1e-9);
    EXPECT_NEAR(b.yMin, y0, 1e-9);
    EXPECT_NEAR(b.xMax, x1, 1e-9);
    EXPECT_NEAR(b.yMax, y1, 1e-9);
}

}  // namespace

TEST_F(SheetPlacement, TrimmedFrameOfTheCanvasLandsOnItsPaintedPlace) {
    auto door = place(2, 640, 400);
    // The size reported is that of the packed rectangle, although placement goes by the 1280 x 800
    // canvas.
    EXPECT_EQ(door->width(), 60);
    EXPECT_EQ(door->height(), 56);
    // The canvas's left edge is at 640 - 1280 / 2 = 0, so the door starts at 1068 and ends at 1068
    // + 60 = 1128. The upper bounds lie one past the last painted pixel, hence red at 1127 and
    // black at 1128.
    expectBounds(door->contentBounds(), 1068, 429, 1128, 485);
    auto out = capture();
    ASSERT_TRUE(out);
    EXPECT_EQ(pixel(out.get(), 1068, 429), kRed);
    EXPECT_EQ(pixel(out.get(), 1127, 484), kRed);
    EXPECT_EQ(pixel(out.get(), 1067, 429), kBlack);
    EXPECT_EQ(pixel(out.get(), 1068, 428), kBlack);
    EXPECT_EQ(pixel(out.get(), 1128, 484), kBlack);
    EXPECT_EQ(pixel(out.get(), 1127, 485), kBlack);
}

TEST_F(SheetPlacement, MovingTheImageMovesThePictureFromItsPlace) {
    auto door = place(2, 650, 400);
    expectBounds(door->contentBounds(), 1078, 429, 1138, 485);
    auto out = capture();
    EXPECT_EQ(pixel(out.get(), 1078, 429), kRed);
    // This point lies inside the door's unmoved place, so black here shows that the picture moved
    // rather than grew.
    EXPECT_EQ(pixel(out.get(), 1070, 430), kBlack);
}

TEST_F(SheetPlacement, UntrimmedWholeCanvasFrameCoversTheCanvas) {
    auto all = place(1, 640, 400);
    expectBounds(all->contentBounds(), 0, 0, 1280, 800);
    auto out = capture();
    EXPECT_EQ(pixel(out.get(), 0, 0), kGreen);
    EXPECT_EQ(pixel(out.get(), 1279, 799), kGreen);
    EXPECT_EQ(pixel(out.get(), 640, 400), kGreen);
}

TEST_F(SheetPlacement, PieceOfItsOwnCanvasPlacedAtTheCanvasCentre) {
    auto piece = place(3, 99, 99);
    // Half of 198 is 99, which puts the canvas's corner at (0, 0) and leaves the piece at its own
    // offsets, 40 to 140 across and 60 to 140 down.
    expectBounds(piece->contentBounds(), 40, 60, 140, 140);
    auto out = capture();
    EXPECT_EQ(pixel(out.get(), 40, 60), kBlue);
    EXPECT_EQ(pixel(out.get(), 139, 139), kBlue);
    EXPECT_EQ(pixel(out.get(), 39, 60), kBlack);
}

TEST_F(SheetPlacement, RotationAndScaleTurnAboutTheCanvasCentre) {
    auto piece = place(3, 99, 99);
    piece->rotation = 90;  // (x, y) -> (198 - y, x) about (99, 99)
    // The old y range 60 to 140 becomes x from 198 - 140 = 58 to 198 - 60 = 138, and the old x
    // range becomes y unchanged. Turning about the piece's own centre (90, 100) would give other
    // bounds.
    expectBounds(piece->contentBounds(), 58, 40, 138, 140);
    piece->rotation = 0;
    piece->xScale = 2;     // x -> 99 + 2 (x - 99)
    expectBounds(piece->contentBounds(), -19, 60, 181, 140);
    // A group at the canvas centre scales its child about that point too.
    piece->xScale = 1;
    auto g = engine::Group::create(&stage());
    g->x = 99;
    g->y = 99;
    g->yScale = -1;
    g->insert(piece);
    // Inside the group the position counts from the group's origin, so zero puts the canvas centre
    // back on (99, 99). The flip then maps y to 198 - y, turning 60 to 140 into 58 to 138.
    piece->x = piece->y = 0;
    expectBounds(piece->contentBounds(), 40, 58, 140, 138);
}

TEST_F(SheetPlacement, AnchorsReferToTheWholeCanvas) {
    auto door = place(2, 0, 0);
    door->anchorX = 0;
    door->anchorY = 0;
    expectBounds(door->contentBounds(), 1068, 429, 1128, 485);
    // With the anchor at the far corner, the position must be that corner, (1280, 800), for the
    // canvas to cover the same area as before.
    door->anchorX = 1;
    door->anchorY = 1;
    door->x = 1280;
    door->y = 800;
    expectBounds(door->contentBounds(), 1068, 429, 1128, 485);
}

TEST_F(SheetPlacement, GivenSizeScalesTheCanvasAlong) {
    // The size asked for is the packed rectangle's, here twice 60 x 56. The canvas and the offset
    // within it double too, so the left edge is 640 - 1280 + 2 * 1068 = 1496.
    auto door = Image::create(sheet, 2, 120, 112);
    door->x = 640;
    door->y = 400;
    // Canvas 2560 x 1600 centred on (640, 400): picture at (2136, 858) of it.
    expectBounds(door->contentBounds(), 640 - 1280 + 2136, 400 - 800 + 858, 640 - 1280 + 2256, 400 - 800 + 970);
    door->setWidth(60);
    door->setHeight(56);
    expectBounds(door->contentBounds(), 1068, 429, 1128, 485);
}

TEST_F(SheetPlacement, TwoNamesOfOneRectangleGiveTheSamePicture) {
    auto a = place(2, 640, 400);
    auto b = place(4, 640, 300);
    // Placed 100 higher than the first, the copy spans 329 to 385 and clears the other's 429 to
    // 485, so each red pixel below can come from only one of them.
    expectBounds(b->contentBounds(), 1068, 329, 1128, 385);
    auto out = capture();
    EXPECT_EQ(pixel(out.get(), 1070, 431), kRed);
    EXPECT_EQ(pixel(out.get(), 1070, 331), kRed);
}

TEST_F(SheetPlacement, MissingFrameGivesNoImage) {
    EXPECT_EQ(Image::create(sheet, 9), nullptr);
    // Zero is refused too, since numbering starts at 1, and 5 is the first number past the four
    // frames.
    EXPECT_EQ(Image::create(sheet, 0), nullptr);
    EXPECT_EQ(sheet->frame(5), nullptr);
    EXPECT_EQ(sheet->frameCount(), 4);
}
