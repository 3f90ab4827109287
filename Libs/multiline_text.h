#pragma once
// Multi-line texts built line by line: one text object per line, breaking at
// explicit line breaks and at the last blank that still fits the width.
// Loaded with the runtime for screens that lay out their own paragraphs; the
// HUD's text box wraps its texts itself.
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Display.h"

namespace vh {

struct MultiLineTextOptions {
    std::string text;
    double width = 0;             // line width in content units (0: no wrapping)
    double left = 0, top = 0;     // top-left corner of the block
    std::string fontName;         // "" = the system font
    double fontSize = 14;
    engine::Color color{1, 1, 1, 1};
    engine::TextAlign align = engine::TextAlign::Left;
};

// Splits at explicit line breaks ("\n"), then wraps each paragraph to the width.
std::vector<std::string> processTextWithNewLine(const std::string& text, double width,
                                                const std::string& fontName = "", double fontSize = 14);
// Wraps the text as one paragraph: line breaks count as blanks.
std::vector<std::string> processTextWithoutNewLine(const std::string& text, double width,
                                                   const std::string& fontName = "", double fontSize = 14);

// A group holding one text object per line, stacked from (left, top); each line
// is aligned inside the width. The group is in no parent yet.
std::shared_ptr<engine::Group> newMultiLineText(const MultiLineTextOptions& o);

}  // namespace vh
