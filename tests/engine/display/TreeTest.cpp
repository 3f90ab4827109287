// The display tree: order, removal, transforms, bounds, alpha, visibility,
// masks and the view rule.
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/display/DisplayFixture.h"

using namespace displaytest;
using engine::Group;
using engine::Rect;

namespace {

// Names run from back to front, the order in which the group holds its children: toBack() puts a
// child first and toFront() puts it last.
std::vector<std::string> names(const Group& g) {
    std::vector<std::string> n;
    for (auto& c : g.children()) n.push_back(c->name);
    return n;
}

// With the default anchors x and y are the centre, so a 20 x 20 rect at (0, 0) spans -10..10.
std::shared_ptr<Rect> rect(const std::string& name, double x, double y, double w, double h) {
    auto r = Rect::create(x, y, w, h);
    r->name = name;
    return r;
}

// What a drawing hands to the renderer: each batch's texture, vertices and
// indices, in order.
struct Sent {
    // One texture is noted per batch, while the vertices and indices of all batches run on in one
    // list each. Two drawings are equal only if their batches come in the same order, so a change
    // of stacking alone tells them apart.
    std::vector<SDL_Texture*> textures;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

// Fields are compared exactly, with no tolerance, since a quad sent again has to match a newly
// computed one to the last bit. Giving both ends to std::equal makes lists of different lengths
// unequal.
bool sameVertices(const std::vector<SDL_Vertex>& a, const std::vector<SDL_Vertex>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const SDL_Vertex& p, const SDL_Vertex& q) {
        return p.position.x == q.position.x && p.position.y == q.position.y && p.color.r == q.color.r &&
               p.color.g == q.color.g && p.color.b == q.color.b && p.color.a == q.color.a &&
               p.tex_coord.x == q.tex_coord.x && p.tex_coord.y == q.tex_coord.y;
    });
}
bool operator==(const Sent& a, const Sent& b) {
    return a.textures == b.textures && sameVertices(a.vertices, b.vertices) && a.indices == b.indices;
}

// A view of a few pictures: a sheet image and a sprite (trimmed frames) in
// a group inside a turned, scaled root, a plain image beside them, and an
// empty group for moving pictures into.
struct Pictures {
    // The root has no parent and is never put on the stage; send() draws it directly. The groups
    // inner and other have the same position and scale, so a picture moved from one to the other
    // keeps its place on the screen and changes only its parent and its turn in the drawing order.
    std::shared_ptr<Group> root, inner, other;
    std::shared_ptr<engine::Image> image, plain;
    std::shared_ptr<engine::Sprite> sprite;
    double scale = 1, offX = 0, offY = 0;  // the view

    // Every call builds the same tree from the same sheet. Two views can therefore be compared
    // even by texture pointer, and any difference between them comes from what was done to them
    // afterwards.
    explicit Pictures(const std::shared_ptr<engine::ImageSheet>& sheet) {
        root = Group::create();
        root->x = 20;
        root->xScale = 1.5;
        inner = Group::create(root.get());
        inner->x = 100;
        inner->y = 60;
        other = Group::create(root.get());
        other->x = 100;
        other->y = 60;
        image = engine::Image::create(sheet, 1);
        image->x = 30;
        image->y = 40;
        inner->insert(image);
        sprite = engine::Sprite::create(sheet, {});
        sprite->x = 200;
        sprite->y = 90;
        inner->insert(sprite);
        plain = engine::Image::create(sheet->texture(), 64, 32);
        plain->x = 400;
        plain->y = 300;
        root->insert(plain);
    }

    // Draws the tree through a fresh context whose batches go into the returned lists. The method
    // is const, but the pictures behind the pointers live on between calls, so a second send() on
    // one view meets pictures that have been drawn before.
    Sent send(SDL_Renderer* r) const {
        Sent out;
        engine::RenderContext rc(r);
        rc.setViewTransform(scale, offX, offY);
        rc.discardBatchesInto([&out](SDL_Texture* t, const SDL_Vertex* v, int n, const int* i, int ni) {
            out.textures.push_back(t);
            out.vertices.insert(out.vertices.end(), v, v + n);
            out.indices.insert(out.indices.end(), i, i + ni);
        });
        root->draw(rc, engine::Transform{}, 1.0);
        // The last batch is still pending when draw() returns. It has to be flushed before the
        // result is handed back, or it would be missing from the lists.
        rc.flush();
        return out;
    }
};

// A sheet of two trimmed frames and a plain one.
std::shared_ptr<engine::ImageSheet> pictureSheet() {
    // The frames lie side by side in the 128 pixels: 0..40, 40..70 and 70..128. The first two are
    // trimmed from 64 x 48 canvases at different offsets, so changing frame moves the quad as well
    // as its texture coordinates.
    SDL_Surface* s = newSurface(128, 64);
    fillRect(s, 0, 0, 128, 64, {200, 40, 40, 255});
    auto tex = engine::Texture::fromSurface(s);
    SDL_FreeSurface(s);
    return engine::ImageSheet::create(tex, {{0, 0, 40, 30, true, 5, 7, 64, 48},
                                            {40, 0, 30, 30, true, 10, 2, 64, 48},
                                            {70, 0, 58, 64}});
}

}  // namespace

class Tree : public DisplayTest {};

TEST_F(Tree, InsertAtIndexAndRestack) {
    auto g = Group::create(&stage());
    auto a = rect("a", 0, 0, 1, 1), b = rect("b", 0, 0, 1, 1), c = rect("c", 0, 0, 1, 1);
    g->insert(a);
    g->insert(b);
    // Index 0 is the back. Child indices count from 0, unlike the frame numbers of sheets and
    // sprites.
    g->insert(0, c);
    EXPECT_EQ(names(*g), (std::vector<std::string>{"c", "a", "b"}));
    g->insert(99, c);  // clamped: moves on top
    EXPECT_EQ(names(*g), (std::vector<std::string>{"a", "b", "c"}));
    c->toBack();
    EXPECT_EQ(names(*g), (std::vector<std::string>{"c", "a", "b"}));
    c->toFront();
    EXPECT_EQ(names(*g), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(g->indexOf(b.get()), 1);
    // Inserting into another group moves the object.
    auto h = Group::create(&stage());
    // No removal from g is needed first: insert() takes the object out of its old parent, so it
    // never has two.
    h->insert(b);
    EXPECT_EQ(names(*g), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(b->parent(), h.get());
}

TEST_F(Tree, RemovedObjectsAreInertForGood) {
    auto g = Group::create(&stage());
    // The rect covers the whole 1280 x 800 content, so the black pixel checked below can only mean
    // that it wasn't drawn.
    auto r = rect("r", 640, 400, 1280, 800);
    r->fill = {1, 1, 1, 1};
    g->insert(r);
    EXPECT_TRUE(r->inStage());
    // The pointer held here keeps the object alive after it leaves the tree, so its state can
    // still be asked for. Being removed is final, which is why the later insert() is refused.
    r->removeSelf();
    EXPECT_TRUE(r->removed());
    EXPECT_EQ(r->parent(), nullptr);
    EXPECT_FALSE(r->inStage());
    EXPECT_EQ(g->numChildren(), 0);
    g->insert(r);  // refused
    EXPECT_EQ(g->numChildren(), 0);
    EXPECT_EQ(pixel(capture().get(), 640, 400), (RGBA{0, 0, 0, 255}));
    r->removeSelf();  // twice is harmless
}

TEST_F(Tree, RemovingAGroupTakesItsChildrenOutOfTheStage) {
    auto g = Group::create(&stage());
    auto r = rect("r", 0, 0, 1, 1);
    g->insert(r);
    g->removeSelf();
    // Removing the group marks only the group itself. The child still has its parent and is merely
    // off the stage, because the path up from it no longer ends there.
    EXPECT_FALSE(r->removed());
    EXPECT_FALSE(r->inStage());
    g.reset();  // the group goes; the child held here is left removed
    EXPECT_TRUE(r->removed());
    EXPECT_EQ(r->parent(), nullptr);
}

TEST_F(Tree, RemoveAllAndCycles) {
    auto g = Group::create(&stage());
    auto inner = Group::create(g.get());
    auto a = rect("a", 0, 0, 1, 1);
    inner->insert(a);
    inner->insert(g);  // a group into its own child: refused
    EXPECT_EQ(g->parent(), &stage());
    // A group can't hold itself either; the one child counted below is inner.
    g->insert(g);
    EXPECT_EQ(g->numChildren(), 1);
    g->removeAll();
    EXPECT_EQ(g->numChildren(), 0);
    // Only the direct children are marked removed. The rect stays inside inner and just loses its
    // way to the stage.
    EXPECT_TRUE(inner->removed());
    EXPECT_FALSE(a->inStage());
}

TEST_F(Tree, TransformsAndLocalCoordinates) {
    auto g = Group::create(&stage());
    g->x = 100;
    g->y = 50;
    g->rotation = 90;
    g->xScale = 2;
    auto r = rect("r", 10, 0, 20, 10);  // centred on (10, 0) of the group
    g->insert(r);
    double cx, cy;
    r->localToContent(0, 0, cx, cy);  // its centre: group (10, 0) -> scaled 20, turned to (0, 20)
    EXPECT_NEAR(cx, 100, 1e-9);
    EXPECT_NEAR(cy, 70, 1e-9);
    double lx, ly;
    // The way back has to undo scale, turn and shift in reverse order, so the centre returns to
    // (0, 0).
    r->contentToLocal(cx, cy, lx, ly);
    EXPECT_NEAR(lx, 0, 1e-9);
    EXPECT_NEAR(ly, 0, 1e-9);
    g->localToContent(10, 0, cx, cy);
    EXPECT_NEAR(cx, 100, 1e-9);
    EXPECT_NEAR(cy, 70, 1e-9);
    // The turn swaps the sides: the height of 10 gives x 100 ± 5, and the width of 20 scaled to 40
    // gives y 70 ± 20.
    auto b = r->contentBounds();  // 40 x 10 after scale, turned: 10 wide, 40 high
    EXPECT_NEAR(b.xMin, 95, 1e-9);
    EXPECT_NEAR(b.xMax, 105, 1e-9);
    EXPECT_NEAR(b.yMin, 50, 1e-9);
    EXPECT_NEAR(b.yMax, 90, 1e-9);
    // Local coordinates have the anchor point as origin.
    r->anchorX = 0;
    // x and y place the anchor point, so a new anchor shifts the drawn box but not the spot where
    // local (0, 0) lands. That is why the same (100, 70) is expected as before.
    r->anchorY = 0;
    r->localToContent(0, 0, cx, cy);
    EXPECT_NEAR(cx, 100, 1e-9);
    EXPECT_NEAR(cy, 70, 1e-9);
}

TEST_F(Tree, GroupBoundsAndAnchorChildren) {
    auto g = Group::create(&stage());
    g->insert(rect("a", 0, 0, 20, 20));    // -10..10
    g->insert(rect("b", 100, 50, 20, 20)); // 90..110, 40..60
    g->x = 200;
    g->y = 200;
    // The union of the two children is -10..110 by -10..60 in the group, and the group's position
    // adds 200 to each.
    auto b = g->contentBounds();
    EXPECT_NEAR(b.xMin, 190, 1e-9);
    EXPECT_NEAR(b.yMin, 190, 1e-9);
    EXPECT_NEAR(b.xMax, 310, 1e-9);
    EXPECT_NEAR(b.yMax, 260, 1e-9);
    g->anchorChildren = true;  // the children's centre (50, 25) comes to (200, 200)
    // The union is 120 x 70, so centring it on (200, 200) puts its corner at 200 - 60 = 140 and
    // 200 - 35 = 165.
    b = g->contentBounds();
    EXPECT_NEAR(b.xMin, 140, 1e-9);
    EXPECT_NEAR(b.yMin, 165, 1e-9);
    g->anchorX = 0;
    g->anchorY = 0;  // their top-left corner does
    b = g->contentBounds();
    EXPECT_NEAR(b.xMin, 200, 1e-9);
    EXPECT_NEAR(b.yMin, 200, 1e-9);
}

TEST_F(Tree, NegativeScaleMirrorsAboutTheAnchor) {
    auto r = rect("r", 100, 100, 40, 20);
    r->anchorX = 0;
    stage().insert(r);
    // With the anchor on its left edge the rect spans 100..140. Mirroring keeps the anchor at x
    // 100 and throws the width to the other side, giving 60..100.
    r->xScale = -1;
    auto b = r->contentBounds();
    EXPECT_NEAR(b.xMin, 60, 1e-9);
    EXPECT_NEAR(b.xMax, 100, 1e-9);
}

TEST_F(Tree, AlphaMultipliesDownTheTree) {
    auto g = Group::create(&stage());
    g->alpha = 0.5;
    auto r = rect("r", 640, 400, 100, 100);
    r->alpha = 0.5;
    g->insert(r);
    // 0.5 * 0.5 = 0.25, and white at a quarter over black is about 64 of 255. The tolerance of 2
    // leaves room for rounding in the blend.
    EXPECT_NEAR(r->effectiveAlpha(), 0.25, 1e-9);
    auto out = capture();
    RGBA p = pixel(out.get(), 640, 400);
    EXPECT_NEAR(p[0], 64, 2);
    EXPECT_NEAR(p[1], 64, 2);
    g->isVisible = false;
    // The rect's own isVisible is still true; a hidden ancestor is enough to bring its effective
    // alpha to 0.
    EXPECT_EQ(r->effectiveAlpha(), 0);
    EXPECT_FALSE(r->onStage());
    EXPECT_EQ(pixel(capture().get(), 640, 400), (RGBA{0, 0, 0, 255}));
}

TEST_F(Tree, FillTintsAndColours) {
    auto r = rect("r", 100, 100, 50, 50);
    r->fill = {0.2f, 0.4f, 1.0f, 1};
    stage().insert(r);
    RGBA p = pixel(capture().get(), 100, 100);
    // 0.2 and 0.4 of 255 are 51 and 102, with one step allowed for rounding.
    EXPECT_LE(distance(p, RGBA{51, 102, 255, 255}), 1);
}

TEST_F(Tree, MaskClipsTheGroupsDrawing) {
    auto g = Group::create(&stage());
    g->x = 100;
    g->y = 100;
    // The mask is in the group's own coordinates and moves with it. The pixels tested at 149 and
    // 151, and at 99, lie just either side of its edges.
    g->mask = engine::Bounds{0, 0, 50, 50};  // content 100..150
    auto r = rect("r", 50, 50, 200, 200);    // would cover -50..150 of the group
    g->insert(r);
    auto out = capture();
    EXPECT_EQ(pixel(out.get(), 120, 120), (RGBA{255, 255, 255, 255}));
    EXPECT_EQ(pixel(out.get(), 149, 149), (RGBA{255, 255, 255, 255}));
    EXPECT_EQ(pixel(out.get(), 151, 120), (RGBA{0, 0, 0, 255}));
    EXPECT_EQ(pixel(out.get(), 99, 120), (RGBA{0, 0, 0, 255}));
    // Nested masks intersect; an empty one hides everything.
    auto inner = Group::create(g.get());
    // Alone this would clip to 40..140 of the group, but the outer mask ends at 50. What is left
    // is 40..50, which is content 140..150: 145 is lit and 130 is not.
    inner->mask = engine::Bounds{40, 40, 100, 100};
    inner->insert(rect("s", 50, 50, 200, 200));
    // The first rect also fills the outer mask, so it has to be hidden for the pixels to tell
    // about the nested mask alone.
    r->isVisible = false;
    out = capture();
    EXPECT_EQ(pixel(out.get(), 145, 145), (RGBA{255, 255, 255, 255}));
    EXPECT_EQ(pixel(out.get(), 130, 130), (RGBA{0, 0, 0, 255}));
    inner->mask = engine::Bounds{0, 0, 0, 0};
    EXPECT_EQ(pixel(capture().get(), 145, 145), (RGBA{0, 0, 0, 255}));
}

TEST_F(Tree, WholeOutputIsClearedEveryFrame) {
    auto r = rect("r", 640, 400, 100, 100);
    stage().insert(r);
    EXPECT_EQ(pixel(capture().get(), 640, 400), (RGBA{255, 255, 255, 255}));
    // Without the clear, the white of the last frame would still be at the old place.
    r->x = 100;
    EXPECT_EQ(pixel(capture().get(), 640, 400), (RGBA{0, 0, 0, 255}));
}

TEST_F(Tree, PropertiesByName) {
    auto r = rect("r", 0, 0, 10, 20);
    for (const char* p : {"x", "y", "rotation", "alpha", "xScale", "yScale", "width", "height", "anchorX", "anchorY"}) {
        EXPECT_TRUE(r->setProperty(p, 0.25)) << p;
        EXPECT_DOUBLE_EQ(*r->property(p), 0.25) << p;
    }
    // An unknown name is reported by false when setting and by an empty result when reading.
    EXPECT_FALSE(r->setProperty("colour", 1));
    EXPECT_FALSE(r->property("colour"));
}

TEST_F(Tree, ShapesHitTheirOwnArea) {
    auto c = engine::Circle::create(300, 300, 50);
    stage().insert(c);
    EXPECT_TRUE(c->hitTest(300, 300));
    EXPECT_TRUE(c->hitTest(349, 300));
    // The point is 40 to the right and 40 down, about 56.6 from the centre, which is more than the
    // radius of 50.
    EXPECT_FALSE(c->hitTest(340, 340));  // inside the box, outside the circle
    auto r = Rect::create(100, 100, 40, 40, 10);
    // The stroke is centred on the edge: the rect spans 80..120, so a width of 4 covers 78..82 at
    // the top, and (100, 80) falls in it.
    r->strokeWidth = 4;
    r->stroke = {1, 0, 0, 1};
    stage().insert(r);
    auto out = capture();
    EXPECT_EQ(pixel(out.get(), 300, 300), (RGBA{255, 255, 255, 255}));
    EXPECT_EQ(pixel(out.get(), 338, 338), (RGBA{0, 0, 0, 255}));
    EXPECT_EQ(pixel(out.get(), 100, 100), (RGBA{255, 255, 255, 255}));
    EXPECT_EQ(pixel(out.get(), 79, 79), (RGBA{0, 0, 0, 255}));  // the rounded corner stays empty
    EXPECT_EQ(pixel(out.get(), 100, 80), (RGBA{255, 0, 0, 255}));  // the stroke on the edge
}

TEST_F(Tree, LinesWithAppendedPoints) {
    auto l = engine::Line::create(100, 100, 200, 100);
    l->append(200, 200);
    l->strokeWidth = 4;
    l->fill = {0, 1, 0, 1};
    stage().insert(l);
    // The stroke reaches half its width past the points, and past the ends too: 100 - 2 = 98 and
    // 200 + 2 = 202.
    auto b = l->contentBounds();
    EXPECT_NEAR(b.xMin, 98, 1e-9);
    EXPECT_NEAR(b.yMax, 202, 1e-9);
    // x is the first point's position and the others are kept relative to it, so the corner goes
    // from (200, 100) to (210, 100). The pixel at (210, 150) checks the second leg there.
    l->x = 110;  // the whole line moves with its first point
    b = l->contentBounds();
    EXPECT_NEAR(b.xMin, 108, 1e-9);
    auto out = capture();
    EXPECT_EQ(pixel(out.get(), 150, 100), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(pixel(out.get(), 210, 150), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(pixel(out.get(), 150, 150), (RGBA{0, 0, 0, 255}));
}

TEST_F(Tree, CustomDrawGetsItsTransformAndAlpha) {
    auto g = Group::create(&stage());
    g->x = 10;
    g->alpha = 0.5;
    // Both start at -1, a value that the expected results can't be mistaken for, so a callback
    // that never ran would show.
    double seenX = -1, seenA = -1;
    auto c = engine::CustomDraw::create([&](engine::RenderContext&, const engine::Transform& t, double a) {
        seenX = t.tx;
        seenA = a;
    });
    c->x = 5;
    g->insert(c);
    capture();
    // The transform handed over already includes the object's own position as well as its
    // parent's: 10 + 5 = 15. The alpha likewise comes multiplied down the tree.
    EXPECT_DOUBLE_EQ(seenX, 15);
    EXPECT_DOUBLE_EQ(seenA, 0.5);
}

// ---------------------------------------------------------------------------

struct ViewCase {
    // The first pair is the window size. The rest is what the view should then show, in content
    // units: its top-left corner and its width and height.
    int w, h;
    double x, y, vw, vh;
};
// A case is named by its window size ("1280x800").
inline std::string nameOf(const ViewCase& c) { return std::to_string(c.w) + "x" + std::to_string(c.h); }
// GoogleTest finds this by argument type and uses it when it prints a parameter, in place of a
// dump of the struct's bytes.
inline void PrintTo(const ViewCase& c, std::ostream* os) { *os << nameOf(c); }

class View : public DisplayTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(View, ZoomEvenFillsTheWindowAndCropsCentred) {
    const ViewCase& c = GetParam();
    // The 1280 x 800 content is scaled by the larger of w / 1280 and h / 800, and what overflows
    // is cropped equally on both sides. For 1024 x 768 that is the larger of 0.8 and 0.96: 1024 /
    // 0.96 = 3200 / 3 units are visible, and half of the missing 640 / 3 is the origin x of 320 /
    // 3.
    display->setWindowSize(c.w, c.h);
    EXPECT_NEAR(display->viewOriginX(), c.x, 1e-9);
    EXPECT_NEAR(display->viewOriginY(), c.y, 1e-9);
    EXPECT_NEAR(display->viewW(), c.vw, 1e-9);
    EXPECT_NEAR(display->viewH(), c.vh, 1e-9);
    double cx, cy;
    display->windowToContent(0, 0, cx, cy);
    EXPECT_NEAR(cx, c.x, 1e-9);
    EXPECT_NEAR(cy, c.y, 1e-9);
    // The far corner checks the scale as well, which the corner at (0, 0) can't do because only
    // the origin enters there.
    display->windowToContent(c.w, c.h, cx, cy);
    EXPECT_NEAR(cx, c.x + c.vw, 1e-9);
    EXPECT_NEAR(cy, c.y + c.vh, 1e-9);
}

// The name generator has to give each case a different name made of letters, digits and
// underscores, so two cases can't share one window size.
INSTANTIATE_TEST_SUITE_P(Sizes, View,
                         ::testing::Values(ViewCase{1280, 800, 0, 0, 1280, 800},
                                           ViewCase{2560, 1600, 0, 0, 1280, 800},
                                           ViewCase{1280, 720, 0, 40, 1280, 720},
                                           ViewCase{1920, 1080, 0, 40, 1280, 720},
                                           ViewCase{1024, 768, 320.0 / 3, 0, 3200.0 / 3, 800},
                                           ViewCase{2048, 1536, 320.0 / 3, 0, 3200.0 / 3, 800},
                                           ViewCase{800, 1280, 390, 0, 500, 800}),
                         [](const auto& i) { return nameOf(i.param); });

TEST_F(Tree, HeadlessDisplayRendersOnlyWhenAsked) {
    EXPECT_TRUE(display->headless());
    EXPECT_FALSE(display->renderEveryFrame());
    EXPECT_FALSE(display->hasScreenBlend());  // "screen" is drawn as "add" on every renderer
    EXPECT_EQ(display->rendererName(), "software");
    EXPECT_EQ(&engine::Display::current(), display.get());
    // A second display stacks over the first and hands back at its end.
    {
        engine::DisplayOptions o;
        o.headless = true;
        // Its lifetime is the enclosing block. The check after the block relies on its destructor
        // having made the first display current again.
        engine::Display second(o);
        EXPECT_EQ(&engine::Display::current(), &second);
    }
    EXPECT_EQ(&engine::Display::current(), display.get());
}

namespace {

// A w x h picture, its left half red and its right half blue.
std::shared_ptr<engine::Image> redLeftBlueRight(int w, int h) {
    SDL_Surface* s = newSurface(w, h);
    fillRect(s, 0, 0, w / 2, h, {255, 0, 0, 255});
    // The right half takes w - w / 2 columns, so an odd width leaves no column unfilled.
    fillRect(s, w / 2, 0, w - w / 2, h, {0, 0, 255, 255});
    auto img = engine::Image::create(engine::Texture::fromSurface(s), w, h);
    SDL_FreeSurface(s);
    return img;
}

}  // namespace

// A picture turned by exactly a quarter lands turned, pixel for pixel: a
// 40 x 20 picture, red left half and blue right half, about (200, 200)
// turned by 90 degrees covers x 190..210 with red above y 200 and blue
// below, and nothing of its unturned place around it.
TEST_F(Tree, AQuarterTurnedPictureLandsTurnedPixelForPixel) {
    auto img = redLeftBlueRight(40, 20);
    ASSERT_TRUE(img);
    img->x = 200;
    img->y = 200;
    img->rotation = 90;
    stage().insert(img);
    auto out = capture();
    long wrong = 0;
    // The scanned square reaches 20 pixels or more past the picture on every side, so stray pixels
    // count as wrong too. Mismatches are summed into one number to avoid a failure message for
    // each of the 6400 pixels.
    for (int y = 160; y < 240; ++y)
        for (int x = 160; x < 240; ++x) {
            RGBA want{0, 0, 0, 255};
            // Turning swaps the sides to 20 wide and 40 high. With y pointing down, 90 degrees is
            // clockwise, so the left half ends up on top.
            if (x >= 190 && x < 210 && y >= 180 && y < 220) want = y < 200 ? RGBA{255, 0, 0, 255} : RGBA{0, 0, 255, 255};
            if (pixel(out.get(), x, y) != want) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

// A large picture turned a little (the ending's swinging room: 1406 x 950,
// turned 1.4 degrees, past every edge of the screen) draws as it should: the
// software triangle filler used to read outside the texture and crash on it.
// Left half red, right half blue: the screen's left and right stay so.
TEST_F(Tree, ALargeSlightlyTurnedPictureDrawsWhole) {
    auto img = redLeftBlueRight(1406, 950);
    ASSERT_TRUE(img);
    img->x = 661.5;
    img->y = 400;
    img->rotation = -1.44;
    // Full red or blue at 0.4 over black gives about 102, clear of the bound of 80, while the
    // other channel stays near 0.
    img->alpha = 0.4;
    stage().insert(img);
    auto out = capture();
    for (int y : {100, 400, 700}) {
        // The seam passes x 661.5 at mid-height and leans by about 7.5 pixels over the 300 rows to
        // the outer samples, so 600 and 740 are well clear of it.
        for (int x : {40, 400, 600}) {
            const RGBA p = pixel(out.get(), x, y);
            EXPECT_GT(p[0], 80) << x << "," << y;
            EXPECT_LT(p[2], 20) << x << "," << y;
        }
        for (int x : {740, 1000, 1240}) {
            const RGBA p = pixel(out.get(), x, y);
            EXPECT_GT(p[2], 80) << x << "," << y;
            EXPECT_LT(p[0], 20) << x << "," << y;
        }
    }
}

TEST_F(Tree, BatchesDrawCallsByTextureAndBlendMode) {
    for (int i = 0; i < 50; ++i) stage().insert(rect("r", 10 + i * 20, 100, 10, 10));
    capture();
    // Fifty rects with the same texture and blend mode fit in one batch.
    EXPECT_EQ(display->lastDrawCalls(), 1u);
    auto add = rect("add", 500, 500, 10, 10);
    add->blendMode = engine::BlendMode::Add;
    stage().insert(add);
    // This one uses the same state as the first fifty, but it can't join them across the Add rect
    // without changing the drawing order. That makes three calls: normal, add, normal.
    stage().insert(rect("after", 600, 500, 10, 10));
    capture();
    EXPECT_EQ(display->lastDrawCalls(), 3u);
}

// A picture keeps the quad it drew while nothing that places it changes.
// Each case changes one thing of a view drawn before, and the view must then
// send what the same view made anew with that change sends.
TEST_F(Tree, APictureDrawnAgainFollowsWhateverChangedSinceItsLastDraw) {
    // All views share this one sheet, so the texture pointers in their batches can be compared.
    const auto sheet = pictureSheet();
    using P = Pictures;
    // Each change is a function because it is applied twice, to a view already drawn and to a new
    // one. The several ways of writing x and y (plain, +=, -=, *=, /= and a copy from another
    // picture) are separate cases, since each has to be noticed on its own.
    const std::vector<std::pair<std::string, std::function<void(P&)>>> cases = {
        {"x", [](P& p) { p.image->x += 0.25; }},
        {"x lessened", [](P& p) { p.image->x -= 1; }},
        {"x from another picture's", [](P& p) { p.image->x = p.plain->x; }},
        {"y", [](P& p) { p.image->y = -3; }},
        {"y multiplied", [](P& p) { p.image->y *= 2; }},
        {"y divided", [](P& p) { p.image->y /= 2; }},
        {"rotation", [](P& p) { p.image->rotation = 30; }},
        {"xScale", [](P& p) { p.image->xScale = -1; }},
        {"yScale", [](P& p) { p.image->yScale = 2; }},
        {"anchorX", [](P& p) { p.image->anchorX = 0; }},
        {"anchorY", [](P& p) { p.image->anchorY = 1; }},
        {"width", [](P& p) { p.image->setWidth(80); }},
        {"height", [](P& p) { p.plain->setHeight(10); }},
        {"sprite frame", [](P& p) { p.sprite->setFrame(2); }},
        {"parent moved", [](P& p) { p.inner->y += 1; }},
        {"grandparent turned", [](P& p) { p.root->rotation = 90; }},
        {"grandparent scaled", [](P& p) { p.root->yScale = 0.5; }},
        {"moved to a group placed alike", [](P& p) { p.other->insert(p.image); }},
        {"moved to the root", [](P& p) { p.root->insert(p.image); }},
        {"view zoomed", [](P& p) { p.scale = 2; }},
        {"view moved", [](P& p) { p.offX = 7; }},
        {"clip cutting it", [](P& p) { p.inner->mask = engine::Bounds{0, 0, 50, 200}; }},
        {"clip hiding it", [](P& p) { p.inner->mask = engine::Bounds{0, 0, 0, 0}; }},
        {"alpha", [](P& p) { p.image->alpha = 0.5; }},
        {"tint", [](P& p) { p.image->fill = engine::Color{0.5f, 1, 1, 1}; }},
        {"blend mode", [](P& p) { p.image->blendMode = engine::BlendMode::Add; }},
        {"hidden", [](P& p) { p.image->isVisible = false; }},
    };
    const Sent before = P(sheet).send(display->renderer());
    // Empty drawings would compare equal and prove nothing.
    ASSERT_FALSE(before.vertices.empty());
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        P drawn(sheet);
        // The result isn't needed. This draw is there so that the pictures have quads to keep when
        // the change comes.
        drawn.send(display->renderer());
        change(drawn);
        const Sent again = drawn.send(display->renderer());
        P anew(sheet);
        // This view is changed before its first draw, so it can't hold anything out of date and
        // serves as the reference.
        change(anew);
        EXPECT_TRUE(again == anew.send(display->renderer()));
        // This guards against a case that changes nothing visible, which would pass the comparison
        // above even with stale quads. Moving the image to the group placed alike still shows,
        // because it is then drawn after the sprite.
        EXPECT_FALSE(again == before);  // the change shows
    }
    // Nothing changed: the same quads again.
    P still(sheet);
    still.send(display->renderer());
    EXPECT_TRUE(still.send(display->renderer()) == before);
}

// A picture drawn outside a group (straight, with a transform of the
// caller's) looks at the transform itself.
TEST_F(Tree, APictureDrawnStraightFollowsTheTransformItIsGiven) {
    const auto sheet = pictureSheet();
    auto image = engine::Image::create(sheet, 1);
    image->x = 300;
    image->y = 200;
    // Each call uses a new context with no view set, so the transform passed in is the only thing
    // that differs between calls.
    auto sendWith = [&](const engine::Transform& t) {
        Sent out;
        engine::RenderContext rc(display->renderer());
        rc.discardBatchesInto([&out](SDL_Texture*, const SDL_Vertex* v, int n, const int*, int) {
            out.vertices.insert(out.vertices.end(), v, v + n);
        });
        image->draw(rc, t, 1.0);
        rc.flush();
        return out;
    };
    const Sent first = sendWith(engine::Transform{1, 0, 0, 1, 10, 10});
    const Sent moved = sendWith(engine::Transform{1, 0, 0, 1, 11, 10});
    ASSERT_EQ(first.vertices.size(), 4u);
    ASSERT_EQ(moved.vertices.size(), 4u);
    // Only tx differs, by 1, so the corner has to move by exactly that. A quad kept from the first
    // call would fail here.
    EXPECT_EQ(moved.vertices[0].position.x, first.vertices[0].position.x + 1);
    // In a group after that, and straight again.
    auto g = Group::create();
    g->insert(image);
    Sent inGroup;
    {
        // There is no flush() in this block: the pending batch is handed over when the context
        // ends with the scope, so the vertices are read only after it.
        engine::RenderContext rc(display->renderer());
        rc.discardBatchesInto([&inGroup](SDL_Texture*, const SDL_Vertex* v, int n, const int*, int) {
            inGroup.vertices.insert(inGroup.vertices.end(), v, v + n);
        });
        g->draw(rc, engine::Transform{1, 0, 0, 1, 10, 10}, 1.0);
    }
    EXPECT_TRUE(sameVertices(inGroup.vertices, first.vertices));
    // The image now has a parent and was last drawn through it with tx 10. Drawn directly with tx
    // 11, it must not reuse that quad.
    EXPECT_TRUE(sameVertices(sendWith(engine::Transform{1, 0, 0, 1, 11, 10}).vertices, moved.vertices));
}

TEST_F(Tree, LoopFramesAdvanceSpritesAndRenderOnlyWhenAsked) {
    stage().insert(rect("r", 100, 100, 10, 10));
    loop.step(50);
    EXPECT_EQ(display->lastDrawCalls(), 0u);  // headless: nothing drawn by the frames
    display->setRenderEveryFrame(true);
    // The same kind of step now draws, and the single rect makes one call.
    loop.step(20);
    EXPECT_EQ(display->lastDrawCalls(), 1u);
}

TEST(WindowedDisplay, ResizeEventsKeepTheViewRule) {
    // The loop is declared before the display, so it is destroyed after it and is still there
    // while the display shuts down. No fixture is used because this display has to open a real
    // window.
    engine::Loop loop;
    loop.setConsoleEcho(false);
    engine::DisplayOptions o;
    o.windowWidth = 1280;
    o.windowHeight = 720;
    std::unique_ptr<engine::Display> d;
    try {
        // The constructor throws where no window can be opened, for instance on a machine without
        // a screen. The test is then skipped, not failed.
        d = std::make_unique<engine::Display>(o);
    } catch (const std::exception& e) {
        GTEST_SKIP() << "no window here: " << e.what();
    }
    EXPECT_FALSE(d->headless());
    EXPECT_TRUE(d->renderEveryFrame());
    EXPECT_NEAR(d->viewOriginY(), 40, 1e-9);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    SDL_Window* w = SDL_RenderGetWindow(d->renderer());
    ASSERT_TRUE(w);
    // The event has to carry this window's id to count as its own. The real window isn't resized;
    // the new size comes only from data1 and data2.
    e.window.windowID = SDL_GetWindowID(w);
    e.window.data1 = 1024;
    e.window.data2 = 768;
    SDL_PushEvent(&e);
    // A pushed event just waits in SDL's queue; the view changes when the loop pumps it. At 1024 x
    // 768 the scale is 0.96, which shows the full height of 800 and crops 320 / 3 from each side.
    loop.pumpSdl();
    EXPECT_NEAR(d->viewOriginX(), 320.0 / 3, 1e-9);
    EXPECT_NEAR(d->viewH(), 800, 1e-9);
    auto r = engine::Rect::create(640, 400, 100, 100);
    d->stage().insert(r);
    loop.step(20);  // draws and presents through the frame listener
    EXPECT_EQ(d->lastDrawCalls(), 1u);
}
