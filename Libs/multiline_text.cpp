/*
 * Breaks a text into lines by measuring trial lines as real text objects, then stacks one text
 * object per line in a group. Both splitting functions feed the same greedy wrapper, which appends
 * to the caller's list; newMultiLineText takes its lines from the one that honours line breaks. No
 * state is kept between calls.
 */
#include "Libs/multiline_text.h"

#include <sstream>

namespace vh {

namespace {

double measure(const std::string& line, const std::string& font, double size) {
    engine::TextOptions t;
    t.text = line;
    t.font = font;
    t.size = size;
    return engine::Text::create(t)->width();
}

// Any run of whitespace parts two words, so tabs, line breaks and repeated or leading blanks are
// lost in the wrapped result.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Greedy wrap: each line takes words while it still fits; a word wider than
// the whole width stands on a line of its own.
void wrapParagraph(const std::string& para, double width, const std::string& font, double size,
                   std::vector<std::string>& out) {
    auto ws = words(para);
    // A paragraph without words still gives one empty line, so "a\n\nb" comes out as three lines.
    if (ws.empty()) {
        out.emplace_back();
        return;
    }
    std::string line;
    for (auto& w : ws) {
        std::string candidate = line.empty() ? w : line + " " + w;
        // With a width of 100, if "one two" measures 90 and "one two six" 120, "one two" is pushed
        // and "six" opens the next line. Without the check for an empty line, a too-wide first
        // word would push an empty line ahead of itself.
        if (!line.empty() && width > 0 && measure(candidate, font, size) > width) {
            out.push_back(line);
            line = w;
        } else {
            line = std::move(candidate);
        }
    }
    out.push_back(line);
}

}  // namespace

std::vector<std::string> processTextWithNewLine(const std::string& text, double width, const std::string& fontName,
                                                double fontSize) {
    std::vector<std::string> out;
    std::string::size_type start = 0;
    while (true) {
        auto nl = text.find('\n', start);
        wrapParagraph(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start), width, fontName,
                      fontSize, out);
        if (nl == std::string::npos) break;
        // A text that ends in a line break goes round once more with an empty rest: "a\n" gives
        // "a" and an empty line.
        start = nl + 1;
    }
    return out;
}

std::vector<std::string> processTextWithoutNewLine(const std::string& text, double width, const std::string& fontName,
                                                   double fontSize) {
    std::vector<std::string> out;
    wrapParagraph(text, width, fontName, fontSize, out);
    return out;
}

std::shared_ptr<engine::Group> newMultiLineText(const MultiLineTextOptions& o) {
    auto group = engine::Group::create();
    double y = o.top;
    for (auto& line : processTextWithNewLine(o.text, o.width, o.fontName, o.fontSize)) {
        engine::TextOptions t;
        t.text = line.empty() ? " " : line;
        t.font = o.fontName;
        t.size = o.fontSize;
        auto label = engine::Text::create(t);
        label->fill = o.color;
        label->anchorY = 0;
        // The anchor and x move together: with left 10 and width 200, centred lines sit around 110
        // and right-aligned ones end at 210. With width 0 all three use x = left.
        switch (o.align) {
            case engine::TextAlign::Left: label->anchorX = 0; label->x = o.left; break;
            case engine::TextAlign::Center: label->anchorX = 0.5; label->x = o.left + o.width / 2; break;
            case engine::TextAlign::Right: label->anchorX = 1; label->x = o.left + o.width; break;
        }
        label->y = y;
        y += label->height();
        group->insert(label);
    }
    return group;
}

}  // namespace vh
