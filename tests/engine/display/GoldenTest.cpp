// Whole frames compared with the golden pictures in tests/golden/, drawn by
// the software renderer headless and by the opengl and opengles2 renderers
// in a window on a virtual X server (Xvfb with Mesa's GL) that the test
// starts itself. Every renderer is held to the same pictures, so a renderer
// that blends or places differently fails. A frame passes when at most a
// few pixels differ by more than a small amount (the GPU renderers filter
// scaled pictures, so they are allowed a little more); on failure the actual
// picture and a difference picture are written under
// <build>/test-output/golden/ (the comparer of support/Golden.h).
//
// To make the golden pictures again (after a deliberate change of the
// drawing), run the test with VH_UPDATE_GOLDEN=1 and look at every picture
// before committing it.
#include <cmath>
#include <cstdlib>

#include "engine/display/DisplayFixture.h"
#include "engine/display/XServer.h"
#include "support/Golden.h"

using namespace displaytest;
using engine::BlendMode;
using engine::Group;
using engine::Image;
using engine::Rect;

namespace {

constexpr int kTolerance = 24;           // channel difference that still matches
constexpr double kAllowedShare = 0.002;  // share of pixels allowed to differ
constexpr double kAllowedShareGpu = 0.01;  // the same for the filtering GPU renderers

// Mesa's GL driver keeps memory it never frees, allocated from a library
// it unloads (so no suppression can name it): leak checking is off while a
// GPU case runs. The software cases are checked as everywhere.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
void leakCheck(bool on) {
    if (on) __lsan_enable();
    else __lsan_disable();
}
#else
void leakCheck(bool) {}
#endif

void put(SDL_Surface* s, int x, int y, RGBA c) {
    Uint32 v = SDL_MapRGBA(s->format, Uint8(c[0]), Uint8(c[1]), Uint8(c[2]), Uint8(c[3]));
    std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, &v, 4);
}

// The painted canvas of a made-up frame: a dusk gradient, a floor, a wall.
void paintCanvas(SDL_Surface* s, int ox, int oy) {
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1280; ++x) {
            RGBA c{20 + x * 60 / 1280, 30 + y * 50 / 800, 90 - y * 40 / 800, 255};
            if (y > 600) c = {70, 50, 35, 255};
            if (x > 1000 && x < 1200 && y > 380 && y <= 600) c = {110, 100, 95, 255};
            put(s, ox + x, oy + y, c);
        }
}

// A disc with a soft edge and a darker quarter, so that turns show.
void paintWheel(SDL_Surface* s, int ox, int oy, int size) {
    double r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double dx = x + 0.5 - r, dy = y + 0.5 - r, d = std::hypot(dx, dy);
            int a = d < r - 2 ? 255 : d < r ? static_cast<int>(255 * (r - d) / 2) : 0;
            RGBA c = dx > 0 && dy < 0 ? RGBA{200, 60, 40, a} : RGBA{230, 200, 90, a};
            if (std::abs(dy) < 4 && dx < 0) c = {40, 40, 40, a};
            put(s, ox + x, oy + y, c);
        }
}

// An arrow pointing right, so that mirroring shows.
void paintArrow(SDL_Surface* s, int ox, int oy, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool shaft = x < w * 0.6 && std::abs(y - h / 2) < h / 6;
            bool head = x >= w * 0.6 && std::abs(y - h / 2) < (w - x) * h / (0.8 * w);
            put(s, ox + x, oy + y, shaft || head ? RGBA{80, 200, 255, 255} : RGBA{0, 0, 0, 0});
        }
}

// A radial glow: white in the middle, fading to transparent.
void paintGlow(SDL_Surface* s, int ox, int oy, int size, RGBA c) {
    double r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            int a = d >= 1 ? 0 : static_cast<int>(255 * (1 - d * d));
            put(s, ox + x, oy + y, {c[0], c[1], c[2], a});
        }
}

// The renderer a case draws with: "software" headless, else a window.
class Golden : public DisplayTest, public ::testing::WithParamInterface<std::string> {
protected:
    // Replaces the fixture's headless display by a 1280 x 800 window on the
    // virtual X server, drawn by the named renderer.
    void openWindow(const std::string& renderer) {
        const std::string& x = XServer::shared().display();
        if (x.empty()) FAIL() << XServer::shared().why();
        display.reset();
        const char* before = std::getenv("SDL_VIDEODRIVER");
        std::string kept = before ? before : "";
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("DISPLAY", x.c_str(), 1);
        // Mesa's software GL draws on the calling thread: its worker threads
        // end while the process ends, where the leak checker's pass can find
        // one half gone and abort a run whose case passed.
        setenv("LP_NUM_THREADS", "0", 0);
        engine::DisplayOptions o;
        o.renderer = renderer;
        o.renderEveryFrame = false;
        try {
            display = std::make_unique<engine::Display>(o);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        if (before) setenv("SDL_VIDEODRIVER", kept.c_str(), 1);
        else unsetenv("SDL_VIDEODRIVER");
        ASSERT_TRUE(display);
        ASSERT_EQ(display->rendererName(), renderer);
    }

    // Atlas: 1 the whole canvas, 2 a door and 3 a window cut from it, 4 a
    // wheel cut from its own 198 x 198 canvas, 5 an arrow, 6 a glow.
    void SetUp() override {
        if (GetParam() != "software") {
            leakCheck(false);
            leakCheckOff = true;
            openWindow(GetParam());
            if (HasFatalFailure()) return;
        }
        SDL_Surface* s = newSurface(2048, 1024);
        SDL_FillRect(s, nullptr, 0);
        paintCanvas(s, 2, 2);
        fillRect(s, 1290, 2, 60, 56, {150, 90, 40, 255});
        fillRect(s, 1296, 8, 48, 44, {60, 35, 20, 255});
        fillRect(s, 1360, 2, 120, 160, {200, 220, 255, 255});
        fillRect(s, 1366, 8, 52, 72, {40, 50, 90, 255});
        fillRect(s, 1424, 8, 50, 72, {40, 50, 90, 255});
        fillRect(s, 1366, 86, 52, 70, {40, 50, 90, 255});
        fillRect(s, 1424, 86, 50, 70, {40, 50, 90, 255});
        paintWheel(s, 1290, 200, 150);
        paintArrow(s, 1450, 200, 120, 60);
        paintGlow(s, 1590, 200, 128, {255, 255, 255, 255});
        std::string path = tmp.file("golden_atlas.png");
        ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
        SDL_FreeSurface(s);
        std::vector<engine::SheetFrame> frames(6);
        frames[0] = {2, 2, 1280, 800};
        frames[1] = {1290, 2, 60, 56, true, 1068, 429, 1280, 800};
        frames[2] = {1360, 2, 120, 160, true, 300, 180, 1280, 800};
        frames[3] = {1290, 200, 150, 150, true, 24, 24, 198, 198};
        frames[4] = {1450, 200, 120, 60};
        frames[5] = {1590, 200, 128, 128};
        sheet = engine::ImageSheet::load(path, frames);
        ASSERT_TRUE(sheet);
    }

    std::shared_ptr<Image> image(Group& g, int frame, double x, double y) {
        auto img = Image::create(sheet, frame);
        img->x = x;
        img->y = y;
        g.insert(img);
        return img;
    }

    std::shared_ptr<Rect> rect(Group& g, double x, double y, double w, double h, engine::Color c) {
        auto r = Rect::create(x, y, w, h);
        r->fill = c;
        g.insert(r);
        return r;
    }

    void expectGolden(const std::string& name) {
        SurfacePtr actual = capture();
        ASSERT_TRUE(actual);
        const bool gpu = GetParam() != "software";
        vhtest::GoldenCheck check;
        check.goldenPath = std::string(VH_SOURCE_DIR) + "/tests/golden/display_" + name + ".png";
        check.name = name + "-" + GetParam();
        check.tolerance = {kTolerance, gpu ? kAllowedShareGpu : kAllowedShare};
        check.mayWrite = !gpu;  // the GPU renderers are held to the software pictures
        EXPECT_TRUE(vhtest::matchesGolden(actual.get(), check));
    }

    void TearDown() override {
        sheet.reset();
        display.reset();
        if (leakCheckOff) leakCheck(true);
    }

    std::shared_ptr<engine::ImageSheet> sheet;
    bool leakCheckOff = false;
};

}  // namespace

TEST_P(Golden, TrimmedSheetFrames) {
    image(stage(), 1, 640, 400);           // the painting covers the canvas
    image(stage(), 2, 640, 400);           // the door on its painted place
    image(stage(), 3, 640, 400);           // the window too
    auto moved = image(stage(), 3, 800, 400);  // and a copy moved 160 to the right
    moved->alpha = 0.6;
    const double turns[] = {0, 30, 90, 180};
    for (int i = 0; i < 4; ++i) {
        auto w = image(stage(), 4, 150 + 200 * i, 650);
        w->rotation = turns[i];
    }
    auto g = Group::create(&stage());
    g->x = 1000;
    g->y = 650;
    g->xScale = g->yScale = 0.5;
    image(*g, 4, 0, 0)->rotation = 45;
    auto mirrored = image(stage(), 4, 1150, 650);
    mirrored->xScale = -1;
    expectGolden("trimmed_frames");
}

TEST_P(Golden, BlendModes) {
    // Left half light, right half dark, a grey band across.
    rect(stage(), 320, 400, 640, 800, {0.85f, 0.8f, 0.7f, 1});
    rect(stage(), 960, 400, 640, 800, {0.1f, 0.12f, 0.2f, 1});
    rect(stage(), 640, 400, 1280, 120, {0.5f, 0.5f, 0.5f, 1});
    const BlendMode modes[] = {BlendMode::Normal, BlendMode::Add, BlendMode::Multiply, BlendMode::Screen};
    for (int m = 0; m < 4; ++m) {
        for (int side = 0; side < 2; ++side) {
            double x = 100 + m * 150 + side * 640;
            auto glow = image(stage(), 6, x, 250);
            glow->fill = {1, 0.6f, 0.2f, 1};
            glow->blendMode = modes[m];
            auto half = image(stage(), 6, x, 400);
            half->fill = {0.3f, 0.8f, 1, 1};
            half->alpha = 0.5;
            half->blendMode = modes[m];
            auto box = rect(stage(), x, 560, 100, 100, {0.9f, 0.2f, 0.5f, 1});
            box->blendMode = modes[m];
        }
    }
    expectGolden("blend_modes");
}

TEST_P(Golden, Texts) {
    rect(stage(), 640, 400, 1280, 800, {0.12f, 0.1f, 0.1f, 1});
    auto add = [&](const std::string& s, double size, double x, double y, engine::TextAlign a, double width,
                   bool bold, const std::string& font, engine::Color c) {
        engine::TextOptions o;
        o.text = s;
        o.size = size;
        o.align = a;
        o.width = width;
        o.bold = bold;
        o.font = font;
        auto t = engine::Text::create(o);
        t->x = x;
        t->y = y;
        t->fill = c;
        stage().insert(t);
        return t;
    };
    const engine::Color white{1, 1, 1, 1}, gold{1, 0.85f, 0.4f, 1};
    add("System font 16", 16, 200, 60, engine::TextAlign::Left, 0, false, "", white);
    add("System font 24", 24, 200, 100, engine::TextAlign::Left, 0, false, "", white);
    add("Bold 40", 40, 200, 160, engine::TextAlign::Left, 0, true, "", gold);
    engine::Text::registerFont("Golden Serif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    add("Serif 32", 32, 200, 230, engine::TextAlign::Left, 0, false, "Golden Serif", white);
    const engine::TextAlign aligns[] = {engine::TextAlign::Left, engine::TextAlign::Center, engine::TextAlign::Right};
    for (int i = 0; i < 3; ++i) {
        double y = 330 + i * 70;
        auto box = rect(stage(), 900, y, 400, 50, {0.3f, 0.3f, 0.35f, 1});
        (void)box;
        add("aligned", 28, 900, y, aligns[i], 400, false, "", white);
    }
    auto para = add("The rain beats on the shutters of the old house, and somewhere upstairs a door "
                    "closes by itself.",
                    22, 350, 480, engine::TextAlign::Center, 480, false, "", {0.7f, 0.85f, 1, 1});
    auto frame = Rect::create(350, 480, 480, para->height());
    frame->fill = {0, 0, 0, 0};
    frame->stroke = {1, 1, 1, 0.5f};
    frame->strokeWidth = 2;
    stage().insert(frame);
    auto turned = add("turned", 36, 1100, 680, engine::TextAlign::Left, 0, false, "", gold);
    turned->rotation = -20;
    expectGolden("texts");
}

TEST_P(Golden, AnchorsRotationAndNegativeScale) {
    rect(stage(), 640, 400, 1280, 800, {0.15f, 0.15f, 0.18f, 1});
    // Three rectangles at one point with different anchors; the cross marks it.
    const double anchors[3][2] = {{0, 0}, {0.5, 0.5}, {1, 1}};
    const engine::Color colours[3] = {{0.9f, 0.3f, 0.3f, 0.8f}, {0.3f, 0.9f, 0.3f, 0.8f}, {0.3f, 0.3f, 0.9f, 0.8f}};
    for (int i = 0; i < 3; ++i) {
        auto r = rect(stage(), 200, 200, 120, 80, colours[i]);
        r->anchorX = anchors[i][0];
        r->anchorY = anchors[i][1];
    }
    rect(stage(), 200, 200, 30, 2, {1, 1, 1, 1});
    rect(stage(), 200, 200, 2, 30, {1, 1, 1, 1});
    // Arrows: plain, mirrored, flipped, turned, turned about a corner.
    auto a1 = image(stage(), 5, 500, 120);
    auto a2 = image(stage(), 5, 700, 120);
    a2->xScale = -1;
    auto a3 = image(stage(), 5, 900, 120);
    a3->yScale = -1.5;
    a3->rotation = 15;
    auto a4 = image(stage(), 5, 500, 300);
    a4->rotation = 90;
    auto a5 = image(stage(), 5, 700, 300);
    a5->anchorX = 0;
    a5->anchorY = 0;
    a5->rotation = 45;
    (void)a1;
    // A turned, scaled group with anchorChildren.
    auto g = Group::create(&stage());
    g->x = 1050;
    g->y = 330;
    g->anchorChildren = true;
    g->rotation = -30;
    g->xScale = 1.2;
    rect(*g, 0, 0, 100, 40, {1, 0.7f, 0.2f, 1});
    rect(*g, 60, 40, 40, 40, {0.2f, 0.7f, 1, 1});
    // Rounded rectangles, circles, strokes, lines.
    auto rr = Rect::create(200, 500, 200, 120, 24);
    rr->fill = {0.5f, 0.2f, 0.6f, 1};
    rr->stroke = {1, 1, 1, 1};
    rr->strokeWidth = 6;
    stage().insert(rr);
    auto c = engine::Circle::create(480, 500, 60);
    c->fill = {0.2f, 0.6f, 0.3f, 1};
    c->stroke = {1, 0.9f, 0.2f, 1};
    c->strokeWidth = 8;
    stage().insert(c);
    auto line = engine::Line::create(600, 450, 700, 560);
    line->append(800, 450);
    line->append(900, 560);
    line->strokeWidth = 8;
    line->fill = {1, 0.4f, 0.4f, 1};
    stage().insert(line);
    // A masked group: the circle is cut to the mask.
    auto masked = Group::create(&stage());
    masked->x = 1100;
    masked->y = 560;
    masked->mask = engine::Bounds{-80, -50, 80, 50};
    auto big = engine::Circle::create(0, 0, 90);
    big->fill = {0.9f, 0.9f, 0.9f, 1};
    masked->insert(big);
    // Alpha down the tree: a half-transparent group of half-transparent squares.
    auto faded = Group::create(&stage());
    faded->alpha = 0.5;
    for (int i = 0; i < 4; ++i) {
        auto sq = rect(*faded, 200 + i * 100, 720, 80, 80, {1, 1, 1, 1});
        sq->alpha = 1 - i * 0.25;
    }
    expectGolden("anchors_transforms");
}

INSTANTIATE_TEST_SUITE_P(Renderers, Golden, ::testing::Values("software", "opengl", "opengles2"),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });
