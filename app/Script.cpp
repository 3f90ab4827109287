#include "app/Script.h"

#include <sys/stat.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string_view>

namespace vh::app {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace

std::optional<std::vector<std::string>> splitWords(const std::string& line, std::string* error) {
    std::vector<std::string> words;
    std::string cur;
    bool inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '#') break;
        if (isBlank(c)) {
            if (inWord) words.push_back(std::move(cur));
            cur.clear();
            inWord = false;
            continue;
        }
        if (c == '"') {
            inWord = true;
            bool closed = false;
            for (++i; i < line.size(); ++i) {
                char q = line[i];
                if (q == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    cur += line[++i];
                } else if (q == '"') {
                    closed = true;
                    break;
                } else {
                    cur += q;
                }
            }
            if (!closed) {
                if (error) *error = "unclosed quote";
                return std::nullopt;
            }
            continue;
        }
        inWord = true;
        cur += c;
    }
    if (inWord) words.push_back(std::move(cur));
    return words;
}

std::optional<Script> parseScript(const std::string& path, const std::string& content, ScriptError* error) {
    Script script;
    script.path = path;
    std::string_view text(content);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::istringstream in{std::string(text)};
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::string why;
        auto words = splitWords(raw, &why);
        if (!words) {
            if (error) *error = ScriptError{number, path, trim(raw), why};
            return std::nullopt;
        }
        if (words->empty()) continue;
        if (script.lines.size() >= kMaxExpandedLines) {
            if (error)
                *error = ScriptError{number, path, trim(raw),
                                     "the script is longer than " + std::to_string(kMaxExpandedLines) + " lines"};
            return std::nullopt;
        }
        script.lines.push_back(ScriptLine{number, path, trim(raw), std::move(*words)});
    }
    return script;
}

namespace {

std::optional<Script> readScript(const std::string& path, ScriptError* error) {
    auto refuse = [&](const std::string& why) {
        if (error) *error = ScriptError{0, {}, {}, why};
        return std::nullopt;
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return refuse("cannot read the script " + path);
    if (!S_ISREG(st.st_mode)) return refuse("the script " + path + " is not a file");
    const std::string tooLarge = "the script " + path + " is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
    if (static_cast<unsigned long long>(st.st_size) > kMaxScriptBytes) return refuse(tooLarge);
    std::ifstream f(path, std::ios::binary);
    if (!f) return refuse("cannot read the script " + path);
    // Read in pieces up to one byte past the limit, so that a file that grew
    // since stat() is still found too large, and a small file (read again
    // for every include of it) costs only its own size.
    std::string content;
    char piece[1 << 16];
    while (content.size() <= kMaxScriptBytes && f) {
        f.read(piece, sizeof piece);
        content.append(piece, static_cast<size_t>(f.gcount()));
    }
    if (f.bad()) return refuse("cannot read the script " + path);
    if (content.size() > kMaxScriptBytes) return refuse(tooLarge);
    return parseScript(path, content, error);
}

// The folder part of a path, with its slash ("" for a bare name).
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// What the expanded script holds so far: every line that is not an include,
// counted once, where it lands.
struct Expanded {
    size_t lines = 0;
    size_t bytes = 0;
};

// Replaces the include lines of a script by the lines of their files. Stops
// as soon as the expanded script passes its bounds, so that includes that
// multiply (a file including the next one many times, five deep) are refused
// after reading a bounded amount, not when memory runs out.
bool expandIncludes(Script& script, int depth, Expanded& size, ScriptError* error) {
    std::vector<ScriptLine> out;
    for (ScriptLine& line : script.lines) {
        auto fail = [&](const std::string& why) {
            if (error) *error = ScriptError{line.number, line.file, line.text, why};
            return false;
        };
        if (line.words.empty() || line.words[0] != "include") {
            size.lines += 1;
            size.bytes += line.text.size() + 1;
            if (size.lines > kMaxExpandedLines)
                return fail("the script with its includes is longer than " + std::to_string(kMaxExpandedLines) + " lines");
            if (size.bytes > kMaxScriptBytes)
                return fail("the script with its includes is larger than " + std::to_string(kMaxScriptBytes) + " bytes");
            out.push_back(std::move(line));
            continue;
        }
        if (line.words.size() != 2) return fail("usage: include NAME");
        const std::string& name = line.words[1];
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            return fail("an included script is named by its file name beside the script");
        if (depth >= kMaxIncludeDepth) return fail("includes nest deeper than " + std::to_string(kMaxIncludeDepth));
        auto part = readScript(folderOf(line.file) + name, error);
        if (!part || !expandIncludes(*part, depth + 1, size, error)) return false;
        for (ScriptLine& l : part->lines) out.push_back(std::move(l));
    }
    script.lines = std::move(out);
    return true;
}

}  // namespace

std::optional<Script> loadScript(const std::string& path, ScriptError* error) {
    auto script = readScript(path, error);
    Expanded size;
    if (!script || !expandIncludes(*script, 0, size, error)) return std::nullopt;
    return script;
}

void printScriptError(std::ostream& out, const std::string& path, const ScriptError& err) {
    if (err.line > 0)
        out << (err.file.empty() ? path : err.file) << ":" << err.line << ": malformed line: " << err.text << "\n  " << err.message << "\n";
    else
        out << err.message << "\n";
    out.flush();
}

}  // namespace vh::app
