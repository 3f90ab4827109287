// Files, rule strings and text wrapping: the helpers that need no display.
#include "runtime/core/Funzioni.h"

#include "engine/loop/Loop.h"

namespace vh {

bool saveTable(const nlohmann::json& record, std::string_view fileName) {
    return engine::files().saveJson(engine::Folder::Documents, fileName, record);
}

std::optional<nlohmann::json> loadTable(std::string_view fileName, engine::Folder folder) {
    return engine::files().loadJson(folder, fileName);
}

bool copyFile(std::string_view sourceName, engine::Folder sourceFolder, std::string_view destinationName,
              engine::Folder destinationFolder) {
    // A source that cannot be opened returns false without a console line, while the three later
    // failures each print one, so a caller that must report a missing source has to do so itself.
    switch (engine::files().copy(sourceFolder, sourceName, destinationFolder, destinationName)) {
        case engine::CopyResult::Ok: return true;
        case engine::CopyResult::SourceOpenFailed: return false;
        case engine::CopyResult::DestinationOpenFailed: engine::print("writeFileName open error!"); return false;
        case engine::CopyResult::ReadFailed: engine::print("read error!"); return false;
        case engine::CopyResult::WriteFailed: engine::print("write error!"); return false;
    }
    // Reached only by a result that none of the cases names; it counts as a failure.
    return false;
}

bool fileExists(std::string_view fileName, engine::Folder folder) {
    if (fileName.empty()) throw engine::Error("fileName does not exist");
    return engine::files().exists(folder, fileName);
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    bool first = true;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != separator) continue;
        std::string_view piece = text.substr(start, i - start);
        // Only an empty piece before the first separator is dropped: ",a" gives just "a", while
        // ",,a" gives an empty piece and then "a". The flag is cleared at the first separator
        // whether or not a piece was stored, so later empty pieces are kept.
        if (!(first && piece.empty())) out.emplace_back(piece);
        first = false;
        start = i + 1;
    }
    // What follows the last separator is stored only when it is not empty, so "a,b," gives two
    // pieces.
    if (start < text.size()) out.emplace_back(text.substr(start));
    return out;
}

namespace {

// White space as the rule strings and texts know it: blank, tab, line
// breaks, vertical tab, form feed.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string textWrap(std::string_view text, int width, std::string_view indent,
                     std::optional<std::string_view> firstIndent) {
    std::string_view first = firstIndent ? *firstIndent : indent;
    std::string out(first);
    out.reserve(first.size() + text.size() + 16);
    // Positions are 1-based byte positions in `text`.
    long lineStart = 1 - static_cast<long>(first.size());
    size_t i = 0;
    // The first word (no white space before it) is never moved.
    while (i < text.size() && !isSpace(text[i])) out.push_back(text[i++]);
    while (i < text.size()) {
        size_t spaceBegin = i;
        while (i < text.size() && isSpace(text[i])) ++i;
        size_t wordBegin = i;
        while (i < text.size() && !isSpace(text[i])) ++i;
        std::string_view spaces = text.substr(spaceBegin, wordBegin - spaceBegin);
        std::string_view word = text.substr(wordBegin, i - wordBegin);
        if (word.empty()) {  // trailing white space: no word follows it
            out.append(spaces);
            break;
        }
        long wordPos = static_cast<long>(wordBegin) + 1;
        long end = static_cast<long>(i) + 1;  // the position just after the word
        // The difference is the length the line would have with this word. With width 10 and no
        // indent, "hello brave new" gives 12 - 1 = 11 at "brave", which moves to a new line; "new"
        // then gives 16 - 7 = 9 and stays.
        if (end - lineStart > width) {
            out.push_back('\n');
            out.append(indent);
            // Setting the line's start back by the indent's size makes the indent count towards
            // the width of the new line.
            lineStart = wordPos - static_cast<long>(indent.size());
        } else {
            out.append(spaces);
        }
        out.append(word);
    }
    return out;
}

engine::TweenId tweenTo(const engine::ObjectPtr& target, std::vector<engine::TweenProp> props, engine::Ms time,
                        engine::Ms delay, engine::Easing easing, std::string tag, std::function<void()> onComplete) {
    if (!target) return 0;
    engine::TweenOptions o;
    o.time = time;
    o.delay = delay;
    o.easing = easing;
    o.tag = std::move(tag);
    // Set only for a callback that exists: the wrapper would otherwise call an empty
    // std::function, which throws.
    if (onComplete) o.onComplete = [done = std::move(onComplete)] { done(); };
    return engine::tweens().to(target, std::move(props), std::move(o));
}

}  // namespace vh
