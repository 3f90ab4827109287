// The build's direction, checked on the sources: engine <- runtime (with
// Libs/ and devtools/) <- minigame <- rooms, runtime <- frontend, and app/
// above them all. A file includes only what lies at its level or below, and
// a room never includes another room: a file of rooms/ may include the
// registry and the shared bases (sharedRoomFiles below) and its own header
// only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = VH_SOURCE_DIR;

// The folders a file of each top folder may include from (besides its own
// folder and the system's headers).
const std::map<std::string, std::set<std::string>>& allowed() {
    static const std::map<std::string, std::set<std::string>> a = {
        {"engine", {"engine"}},
        {"runtime", {"engine", "runtime", "Libs", "devtools"}},
        {"Libs", {"engine", "runtime", "Libs", "devtools"}},
        {"devtools", {"engine", "runtime", "Libs", "devtools"}},
        {"minigame", {"engine", "runtime", "Libs", "devtools", "minigame"}},
        {"rooms", {"engine", "runtime", "Libs", "devtools", "minigame", "rooms"}},
        {"frontend", {"engine", "runtime", "Libs", "devtools", "frontend"}},
    };
    return a;
}

struct Include {
    fs::path file;        // relative to the root
    std::string target;   // the included path relative to the root (or as written)
    int line;
};

bool isSource(const fs::path& p) {
    const auto e = p.extension();
    return e == ".cpp" || e == ".h" || e == ".hpp" || e == ".inl";
}

// Every quoted include of the sources under `folder`, resolved the way the
// compiler does: beside the including file first, then from the root.
std::vector<Include> includesUnder(const std::string& folder) {
    std::vector<Include> out;
    const fs::path dir = kRoot / folder;
    if (!fs::exists(dir)) return out;
    static const std::regex inc(R"(^\s*#\s*include\s*"([^"]+)\")");
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file() || !isSource(e.path())) continue;
        std::ifstream in(e.path());
        std::string text;
        int n = 0;
        while (std::getline(in, text)) {
            ++n;
            std::smatch m;
            if (!std::regex_search(text, m, inc)) continue;
            const fs::path written = m[1].str();
            const fs::path beside = e.path().parent_path() / written;
            fs::path target = fs::exists(beside) ? fs::relative(fs::weakly_canonical(beside), kRoot) : written;
            out.push_back({fs::relative(e.path(), kRoot), target.generic_string(), n});
        }
    }
    return out;
}

std::string topFolder(const std::string& path) { return path.substr(0, path.find('/')); }

std::string describe(const Include& i) {
    return i.file.generic_string() + ":" + std::to_string(i.line) + " includes " + i.target;
}

TEST(Layering, EveryFolderIncludesOnlyDownward) {
    std::vector<std::string> wrong;
    for (const auto& [folder, may] : allowed()) {
        for (const auto& i : includesUnder(folder)) {
            const std::string top = topFolder(i.target);
            // A path with no folder of the game (a third-party header) is not ours.
            if (i.target.find('/') == std::string::npos) continue;
            static const std::set<std::string> ours = {"engine", "runtime", "Libs", "devtools", "minigame",
                                                       "rooms", "frontend", "app", "tests", "tools"};
            if (ours.count(top) && !may.count(top)) wrong.push_back(describe(i));
        }
    }
    EXPECT_TRUE(wrong.empty()) << [&] {
        std::string s;
        for (auto& w : wrong) s += w + "\n";
        return s;
    }();
}

// The files of rooms/ that every room may include: the registry, the
// bases rooms share and the room parts (dust, thunder, bolts). A new shared base goes on this list; a room's own file
// never does.
const std::set<std::string>& sharedRoomFiles() {
    static const std::set<std::string> s = {"RoomList", "RoomRegistry", "PlainRoom", "PuzzleHost", "RoomParts"};
    return s;
}

TEST(Layering, NoRoomIncludesAnotherRoom) {
    std::vector<std::string> wrong;
    for (const auto& i : includesUnder("rooms")) {
        if (topFolder(i.target) != "rooms") continue;
        const std::string from = i.file.stem().string(), to = fs::path(i.target).stem().string();
        if (sharedRoomFiles().count(to)) continue;
        if (to == from) continue;   // a room's own header
        wrong.push_back(describe(i));
    }
    EXPECT_TRUE(wrong.empty()) << [&] {
        std::string s;
        for (auto& w : wrong) s += w + "\n";
        return s;
    }();
}

}  // namespace
