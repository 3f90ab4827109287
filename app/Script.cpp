#include "app/Script.h"

#include <fstream>
#include <sstream>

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
    std::istringstream in(content);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::string why;
        auto words = splitWords(raw, &why);
        if (!words) {
            if (error) *error = ScriptError{number, trim(raw), why};
            return std::nullopt;
        }
        if (words->empty()) continue;
        script.lines.push_back(ScriptLine{number, trim(raw), std::move(*words)});
    }
    return script;
}

std::optional<Script> loadScript(const std::string& path, ScriptError* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error) *error = ScriptError{0, {}, "cannot read the script " + path};
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    if (f.bad()) {
        if (error) *error = ScriptError{0, {}, "cannot read the script " + path};
        return std::nullopt;
    }
    return parseScript(path, ss.str(), error);
}

}  // namespace vh::app
