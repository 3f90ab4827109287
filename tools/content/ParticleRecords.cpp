/*
 * Loads the particle records from disk, then either reports their problems or joins them into one
 * JSON text. Both uses start from the list that readParticleSources returns and send each entry
 * through the same parse helper, so a record is judged by the same field rules in the check and in
 * the bundle. The helper hands back the raw JSON beside the typed form, and a missing typed form
 * is the signal to both callers to skip the record.
 */
#include "ParticleRecords.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "Build.h"
#include "engine/particles/ParticleRecord.h"

namespace fs = std::filesystem;

namespace content {

namespace {

using Json = nlohmann::json;

int lineAt(const std::string& text, size_t byte) {
    byte = std::min(byte, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(byte), '\n'));
}

// The line where a key of the record is written (its first "key":), else 1.
int lineOfKey(const std::string& text, const std::string& key) {
    const std::string quoted = "\"" + key + "\"";
    for (size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + 1)) {
        // A quoted match counts only when a colon follows, past any whitespace: in {"a": "b", "b":
        // 1} the first "b" is a value and is passed over.
        size_t after = text.find_first_not_of(" \t\r\n", at + quoted.size());
        if (after != std::string::npos && text[after] == ':') return lineAt(text, at);
    }
    return 1;
}

bool validName(const std::string& name) {
    if (name.empty()) return false;
    size_t start = 0;
    while (true) {
        size_t slash = name.find('/', start);
        std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // An empty part comes from a leading, trailing or doubled slash, as in "/a", "a/" or
        // "a//b".
        if (part.empty()) return false;
        for (unsigned char ch : part)
            if (!std::isalnum(ch) && ch != '_') return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

struct Parsed {
    std::optional<Json> record;           // the object as written
    std::optional<engine::ParticleType> type;
};

// Parses one record; every problem goes into `out` with its line.
Parsed parse(const ParticleSource& s, std::vector<Problem>& out) {
    auto at = [&](int line) { return SrcPos{s.file, line}; };
    Parsed p;
    std::map<std::string, int> seen;
    bool twice = false;
    Json::parser_callback_t keys = [&](int depth, Json::parse_event_t event, Json& parsed) {
        // Depth 1 is the outermost object, so keys of nested objects may repeat those of the
        // record or of each other.
        if (event == Json::parse_event_t::key && depth == 1) {
            const std::string k = parsed.get<std::string>();
            // Testing for exactly 2 reports a key once, even when it is written three times.
            if (++seen[k] == 2) {
                out.push_back({at(lineOfKey(s.text, k)), "field \"" + k + "\" is written twice"});
                twice = true;
            }
        }
        return true;
    };
    try {
        p.record = Json::parse(s.text, keys);
    } catch (const Json::parse_error& e) {
        // The parser counts bytes from 1, and 0 means no position, so byte 1 becomes offset 0.
        out.push_back({at(lineAt(s.text, e.byte == 0 ? 0 : e.byte - 1)), std::string("not JSON: ") + e.what()});
        return p;
    }
    std::vector<engine::ParticleRecordProblem> problems;
    p.type = engine::readParticleRecord(*p.record, problems);
    for (const auto& pr : problems) {
        if (pr.key.empty()) out.push_back({at(1), pr.message});
        else out.push_back({at(lineOfKey(s.text, pr.key)), "\"" + pr.key + "\": " + pr.message});
    }
    // The JSON parser accepts repeated keys, so the record may have been read without complaint;
    // dropping the type makes both callers skip it.
    if (twice) p.type.reset();
    return p;
}

}  // namespace

std::vector<ParticleSource> readParticleSources(const std::string& root) {
    std::vector<ParticleSource> out;
    const fs::path base = fs::path(root) / kParticleDir;
    std::error_code ec;
    // A missing folder gives an empty list, not an error.
    if (!fs::is_directory(base, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(base, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec || !it->is_regular_file() || it->path().extension() != ".json") continue;
        ParticleSource s;
        fs::path rel = fs::relative(it->path(), base);
        s.name = (rel.parent_path() / rel.stem()).generic_string();
        s.file = (fs::path(kParticleDir) / rel).generic_string();
        s.text = readFile(it->path().string());
        out.push_back(std::move(s));
    }
    // Directory iteration has no specified order, so sorting keeps the results the same from run
    // to run.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return out;
}

std::vector<Problem> checkParticleRecords(const Content& c, const std::vector<ParticleSource>& sources) {
    std::vector<Problem> out;
    const auto built = builtPictures(c);
    const std::set<std::string> pictures(built.begin(), built.end());
    for (const auto& s : sources) {
        if (!validName(s.name))
            out.push_back({SrcPos{s.file, 1}, "the name \"" + s.name + "\" has characters other than letters, digits, _ and /"});
        Parsed p = parse(s, out);
        if (!p.type) continue;
        for (const auto& pic : p.type->pictures)
            if (!pictures.count(pic))
                out.push_back({SrcPos{s.file, lineOfKey(s.text, "pictures")},
                               "picture " + pic + " is not made by the build (add it to content/assets.txt)"});
    }
    return out;
}

std::string particleBundle(const std::vector<ParticleSource>& sources, std::vector<std::string>& errors) {
    // Starting from an explicit object makes an empty list dump as {} and not null.
    Json bundle = Json::object();
    for (const auto& s : sources) {
        std::vector<Problem> problems;
        Parsed p = parse(s, problems);
        for (const auto& pr : problems) errors.push_back(pr.pos.str() + ": " + pr.message);
        // A type is set only after the JSON parsed, so the record dereferenced below exists.
        if (!p.type) continue;
        // The record as written: the game reads it with the same rules.
        bundle[s.name] = *p.record;
    }
    return bundle.dump(1) + "\n";
}

}  // namespace content
