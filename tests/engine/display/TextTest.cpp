// Texts: measurement, wrapping, alignment, fonts, colour and changes.
#include "engine/display/DisplayFixture.h"

using namespace displaytest;
using engine::Text;
using engine::TextAlign;
using engine::TextOptions;

namespace {

std::shared_ptr<Text> text(const std::string& s, double size = 20, double width = 0, TextAlign a = TextAlign::Left) {
    TextOptions o;
    o.text = s;
    o.size = size;
    o.width = width;
    o.align = a;
    return Text::create(o);
}

// Columns of the output that hold lit pixels in rows y0..y1.
std::pair<int, int> litColumns(SDL_Surface* s, int y0, int y1) {
    int first = -1, last = -1;
    for (int x = 0; x < s->w; ++x)
        for (int y = y0; y <= y1; ++y)
            if (pixel(s, x, y)[0] > 100) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

}  // namespace

class Texts : public DisplayTest {};

TEST_F(Texts, MeasuredSizeFollowsTextAndFontSize) {
    auto a = text("Vesper");
    auto b = text("Vesper Hall");
    EXPECT_GT(a->width(), 30);
    EXPECT_GT(b->width(), a->width());
    EXPECT_NEAR(a->height(), b->height(), 1e-9);
    EXPECT_GT(a->height(), 18);
    EXPECT_LT(a->height(), 30);
    double w20 = a->width(), h20 = a->height();
    a->setSize(40);
    EXPECT_NEAR(a->width(), 2 * w20, 4);
    EXPECT_NEAR(a->height(), 2 * h20, 3);
    EXPECT_DOUBLE_EQ(*a->property("size"), 40);
    EXPECT_TRUE(a->setProperty("size", 20));
    EXPECT_NEAR(a->width(), w20, 1e-9);
    a->setText("Vesper Hall");
    EXPECT_NEAR(a->width(), b->width(), 1e-9);
    EXPECT_EQ(a->text(), "Vesper Hall");
}

TEST_F(Texts, FixedWidthWrapsAtSpacesWithAutomaticHeight) {
    auto one = text("word");
    auto t = text("the rain falls on the old house and the gate is shut", 20, 200);
    EXPECT_DOUBLE_EQ(t->width(), 200);
    int lines = t->lineCount();
    EXPECT_GE(lines, 3);
    EXPECT_GT(t->height(), (lines - 1) * one->height());
    EXPECT_LT(t->height(), (lines + 0.5) * one->height());
    // Every line fits: the text never draws past its box.
    t->anchorX = 0;
    t->anchorY = 0;
    t->x = 100;
    t->y = 100;
    stage().insert(t);
    auto out = capture();
    auto [first, last] = litColumns(out.get(), 100, static_cast<int>(100 + t->height()));
    EXPECT_GE(first, 100);
    EXPECT_LE(last, 300);
    EXPECT_GT(last, 250);  // and the lines use the width
}

TEST_F(Texts, NewlinesAndLongWords) {
    auto t = text("one\ntwo\n\nfour");
    EXPECT_EQ(t->lineCount(), 4);
    auto w = text("Supercalifragilisticexpialidocious", 20, 60);
    EXPECT_GE(w->lineCount(), 4);
    auto empty = text("");
    EXPECT_EQ(empty->lineCount(), 1);
    EXPECT_EQ(empty->width(), 0);
    EXPECT_GT(empty->height(), 0);
}

TEST_F(Texts, AlignmentInsideTheBox) {
    struct Row {
        TextAlign align;
        int expectFirstMin, expectFirstMax, expectLastMin, expectLastMax;
    };
    // A short word in a 600 wide box from x 100 to 700.
    const Row rows[] = {{TextAlign::Left, 100, 104, 100, 200},
                        {TextAlign::Center, 330, 400, 400, 470},
                        {TextAlign::Right, 600, 700, 694, 700}};
    for (const Row& r : rows) {
        stage().removeAll();
        auto t = text("Hall", 30, 600, r.align);
        t->anchorX = 0;
        t->x = 100;
        t->y = 400;
        stage().insert(t);
        auto out = capture();
        auto [first, last] = litColumns(out.get(), 380, 420);
        EXPECT_GE(first, r.expectFirstMin);
        EXPECT_LE(first, r.expectFirstMax);
        EXPECT_GE(last, r.expectLastMin);
        EXPECT_LE(last, r.expectLastMax);
    }
}

TEST_F(Texts, FillColoursTheText) {
    auto t = text("IIIIIIII", 60);
    t->fill = {1, 0, 0, 1};
    t->x = 640;
    t->y = 400;
    stage().insert(t);
    auto out = capture();
    int red = 0, other = 0;
    for (int x = 500; x < 780; ++x) {
        RGBA p = pixel(out.get(), x, 400);
        if (p[0] > 200) red += p[1] < 30 && p[2] < 30;
        if (p[1] > 30 || p[2] > 30) ++other;
    }
    EXPECT_GT(red, 20);
    EXPECT_EQ(other, 0);
}

TEST_F(Texts, BoldAndNamedFonts) {
    auto plain = text("Vesper Hall", 30);
    TextOptions o;
    o.text = "Vesper Hall";
    o.size = 30;
    o.bold = true;
    auto bold = Text::create(o);
    EXPECT_GT(bold->width(), plain->width());

    Text::registerFont("Serif Test", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    o.bold = false;
    o.font = "Serif Test";
    auto serif = Text::create(o);
    EXPECT_NE(serif->width(), plain->width());

    // An unknown name falls back to the system font and says so once.
    o.font = "No Such Font";
    auto fallback = Text::create(o);
    EXPECT_DOUBLE_EQ(fallback->width(), plain->width());
    Text::registerFont("Gone Font", "/nowhere/Gone.ttf");  // a file that cannot be opened
    TextOptions g = o;
    g.font = "Gone Font";
    EXPECT_DOUBLE_EQ(Text::create(g)->width(), plain->width());
    auto again = Text::create(o);
    again->width();
    int lines = 0;
    for (auto& l : loop.consoleLines()) lines += l.find("No Such Font") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(Texts, FixedHeightClipsTheLinesBelow) {
    TextOptions o;
    o.text = "one\ntwo\nthree\nfour";
    o.size = 20;
    o.height = 30;
    auto t = Text::create(o);
    EXPECT_DOUBLE_EQ(t->height(), 30);
    t->anchorY = 0;
    t->y = 100;
    t->x = 640;
    stage().insert(t);
    auto out = capture();
    int lit = 0;
    for (int y = 135; y < 200; ++y)
        for (int x = 600; x < 680; ++x) lit += pixel(out.get(), x, y)[0] > 100;
    EXPECT_EQ(lit, 0);
}

// A word of a megabyte without a blank (a text table or a server answer can
// hold one) is cut into pieces that each fill the width: as many lines as
// the word needs, every one as long as the box takes.
TEST_F(Texts, AWordOfAMegabyteWrapsIntoFullLines) {
    const double width = 200;
    // How many of the letter fill a line.
    size_t perLine = 1;
    while (text(std::string(perLine + 1, 'x'))->width() <= width) ++perLine;
    const size_t n = 1 << 20;
    auto t = text(std::string(n, 'x'), 20, width);
    EXPECT_EQ(static_cast<size_t>(t->lineCount()), (n + perLine - 1) / perLine);
    EXPECT_DOUBLE_EQ(t->width(), width);
    // Some of it is drawn, inside the box.
    t->anchorX = 0;
    t->anchorY = 0;
    stage().insert(t);
    auto out = capture();
    auto [first, last] = litColumns(out.get(), 0, 100);
    EXPECT_GE(first, 0);
    EXPECT_LE(last, static_cast<int>(width));
    EXPECT_GT(last, static_cast<int>(width) - 20);
}

// Characters of several bytes are never cut in the middle.
TEST_F(Texts, ALongWordOfWideCharactersBreaksBetweenCharacters) {
    std::string word;
    for (int i = 0; i < 3000; ++i) word += "\xC3\xA8";   // e with grave accent, two bytes
    size_t perLine = 1;
    std::string probe = "\xC3\xA8";
    while (text(probe + "\xC3\xA8")->width() <= 120) {
        probe += "\xC3\xA8";
        ++perLine;
    }
    auto t = text(word, 20, 120);
    EXPECT_EQ(static_cast<size_t>(t->lineCount()), (3000 + perLine - 1) / perLine);
}
