// Multi-line texts: breaking at explicit line breaks and at the last blank
// that fits, and the block of one text object per line.
#include <gtest/gtest.h>

#include "Libs/multiline_text.h"
#include "engine/display/Display.h"
#include "engine/loop/Loop.h"

namespace {

// Text widths are measured on a headless display and passed to the line breaker as its limits, so
// the expectations follow the font instead of fixed pixel numbers. Two tests check the strings the
// breaker returns, and the last checks the text objects built from such lines. The loop is
// declared before the display so that it exists first and is destroyed last.
class MultiLineText : public ::testing::Test {
protected:
    engine::Loop loop;
    engine::Display display{[] {
        engine::DisplayOptions o;
        o.headless = true;
        return o;
    }()};

    // The breaker is called without a size, so this default has to agree with the size it measures
    // at, or the limits below mean nothing.
    double widthOf(const std::string& s, double size = 14) {
        engine::TextOptions t;
        t.text = s;
        t.size = size;
        return engine::Text::create(t)->width();
    }
};

TEST_F(MultiLineText, BreaksAtTheLastBlankThatFits) {
    // Room for "one two" but not for "one two three".
    const double w = (widthOf("one two") + widthOf("one two three")) / 2;
    // The limit lies halfway between the two widths: were they 50 and 90, it would be 70, leaving
    // slack on both sides for rounding.
    auto lines = vh::processTextWithNewLine("one two three four five", w);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "one two");
    std::string joined;
    for (auto& l : lines) {
        EXPECT_LE(widthOf(l), w) << l;
        joined += (joined.empty() ? "" : " ") + l;
    }
    // Joining with single blanks gives the input back only if no word is lost or doubled and the
    // blank at each break is dropped.
    EXPECT_EQ(joined, "one two three four five");
}

TEST_F(MultiLineText, ExplicitBreaksAndLongWords) {
    struct Case {
        std::string text;
        bool keepBreaks;
        std::vector<std::string> lines;
    } cases[] = {
        {"first\nsecond", true, {"first", "second"}},
        {"first\n\nthird", true, {"first", "", "third"}},
        {"first\nsecond", false, {"first second"}},
        {"", true, {""}},
    };
    for (auto& c : cases) {
        // At this width only the explicit breaks shape the result. An empty text still yields one
        // empty line, not an empty list.
        auto got = c.keepBreaks ? vh::processTextWithNewLine(c.text, 1000) : vh::processTextWithoutNewLine(c.text, 1000);
        EXPECT_EQ(got, c.lines) << c.text;
    }
    // A word wider than the whole line stands on a line of its own.
    auto lines = vh::processTextWithNewLine("a extraordinarily b", widthOf("a b"));
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "extraordinarily", "b"}));
}

TEST_F(MultiLineText, OneTextObjectPerLineStackedAndAligned) {
    vh::MultiLineTextOptions o;
    o.text = "alpha\nbeta\ngamma";
    o.width = 400;
    o.left = 100;
    o.top = 50;
    o.fontSize = 20;
    o.color = {1, 0, 0, 1};
    o.align = engine::TextAlign::Center;
    auto block = vh::newMultiLineText(o);
    ASSERT_EQ(block->numChildren(), 3);
    double y = 50;
    for (auto& child : block->children()) {
        auto* t = dynamic_cast<engine::Text*>(child.get());
        ASSERT_NE(t, nullptr);
        // Centred lines are placed by their middle: left 100 plus half of width 400 is 300.
        EXPECT_DOUBLE_EQ(t->x, 300);
        EXPECT_DOUBLE_EQ(t->y, y);
        EXPECT_DOUBLE_EQ(t->size(), 20);
        EXPECT_FLOAT_EQ(t->fill.g, 0);
        y += t->height();
    }
    EXPECT_EQ(dynamic_cast<engine::Text*>(block->children()[1].get())->text(), "beta");
}

}  // namespace
