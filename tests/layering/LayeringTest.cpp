// The build's direction, checked on the sources: engine <- runtime (with
// Libs/ and devtools/) <- minigame <- rooms, runtime <- frontend, and app/
// above them all. A file includes only what lies at its level or below, and
// a room never includes another room: a file of rooms/ may include the
// registry and the shared bases (sharedRoomFiles below) and its own header
// only. And no folder reaches itself through the includes of the folders it
// includes from: the folder graph has no cycle, at any depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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

// ---- no include cycle between folders -----------------------------------------------

// The folders whose files make the game: every include between two of their
// folders is an edge of the folder graph.
const std::vector<std::string>& sourceFolders() {
    static const std::vector<std::string> f = {"engine",   "runtime", "Libs", "devtools", "minigame",
                                               "rooms",    "frontend", "app", "tools"};
    return f;
}

// One edge of the folder graph, with an include that makes it.
struct FolderEdge {
    std::string from, to;
    std::string example;
};

// The folder a path stands for at `depth` folders below the root: "runtime"
// at depth 1, "runtime/core" at depth 2; a file with fewer folders above it
// stands for the folder it lies in.
std::string folderAt(const fs::path& file, size_t depth) {
    std::string out;
    size_t n = 0;
    const fs::path dir = file.parent_path();
    for (const auto& part : dir) {
        if (n++ == depth) break;
        out += (out.empty() ? "" : "/") + part.generic_string();
    }
    return out;
}

// The edges between the folders at `depth`, from the includes.
std::vector<FolderEdge> folderEdges(const std::vector<Include>& includes, size_t depth) {
    std::map<std::pair<std::string, std::string>, std::string> edges;
    for (const auto& i : includes) {
        if (i.target.find('/') == std::string::npos) continue;
        const std::string to = folderAt(i.target, depth);
        if (std::find(sourceFolders().begin(), sourceFolders().end(), topFolder(to)) == sourceFolders().end()) continue;
        const std::string from = folderAt(i.file, depth);
        if (from == to) continue;
        edges.emplace(std::pair{from, to}, describe(i));
    }
    std::vector<FolderEdge> out;
    for (auto& [k, example] : edges) out.push_back({k.first, k.second, example});
    return out;
}

// Every cycle of the graph, one for each group of folders that reach one
// another, written "a -> b -> a" with the include behind each step. Empty
// when the graph has none.
std::vector<std::string> cyclesOf(const std::vector<FolderEdge>& edges) {
    std::map<std::string, std::vector<const FolderEdge*>> out;
    for (const auto& e : edges) {
        out[e.from].push_back(&e);
        out[e.to];
    }
    // Tarjan's strongly connected components.
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::set<std::string>> groups;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        for (const FolderEdge* e : out[v]) {
            if (!index.count(e->to)) {
                visit(e->to);
                low[v] = std::min(low[v], low[e->to]);
            } else if (onStack.count(e->to)) {
                low[v] = std::min(low[v], index[e->to]);
            }
        }
        if (low[v] != index[v]) return;
        std::set<std::string> group;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            group.insert(w);
        } while (w != v);
        if (group.size() > 1) groups.push_back(std::move(group));
    };
    for (const auto& [v, _] : out)
        if (!index.count(v)) visit(v);

    // In each group, the shortest way from its first folder back to itself.
    std::vector<std::string> cycles;
    for (const auto& group : groups) {
        const std::string start = *group.begin();
        std::map<std::string, const FolderEdge*> cameBy;
        std::vector<std::string> queue = {start};
        const FolderEdge* closing = nullptr;
        for (size_t q = 0; q < queue.size() && !closing; ++q) {
            for (const FolderEdge* e : out[queue[q]]) {
                if (!group.count(e->to)) continue;
                if (e->to == start) {
                    closing = e;
                    break;
                }
                if (cameBy.count(e->to)) continue;
                cameBy[e->to] = e;
                queue.push_back(e->to);
            }
        }
        std::vector<const FolderEdge*> path = {closing};
        for (std::string v = closing->from; v != start; v = cameBy[v]->from) path.push_back(cameBy[v]);
        std::reverse(path.begin(), path.end());
        std::string s = start;
        for (const FolderEdge* e : path) s += " -> " + e->to;
        for (const FolderEdge* e : path) s += "\n    " + e->example;
        cycles.push_back(s);
    }
    return cycles;
}

// The finder on a small graph: a cycle of three folders beside a folder
// that only leads into it, and a pair that leads one way only.
TEST(Layering, TheCycleFinderNamesEachCycleWithItsIncludes) {
    auto edge = [](std::string from, std::string to) {
        return FolderEdge{from, to, from + "/x.cpp:1 includes " + to + "/y.h"};
    };
    const std::vector<FolderEdge> graph = {edge("a", "b"), edge("b", "c"), edge("c", "a"), edge("d", "a"),
                                           edge("e", "f")};
    const auto cycles = cyclesOf(graph);
    ASSERT_EQ(cycles.size(), 1u);
    EXPECT_EQ(cycles[0],
              "a -> b -> c -> a\n    a/x.cpp:1 includes b/y.h\n    b/x.cpp:1 includes c/y.h\n"
              "    c/x.cpp:1 includes a/y.h");
    EXPECT_TRUE(cyclesOf({edge("a", "b"), edge("b", "c"), edge("a", "c")}).empty());
    EXPECT_EQ(cyclesOf({edge("a", "b"), edge("b", "a"), edge("c", "d"), edge("d", "c")}).size(), 2u);
}

// Folders depend one way: no folder of the game reaches itself through its
// includes, neither between the top folders (runtime and Libs) nor between
// the folders within them (runtime/core and runtime/hud), at any depth.
TEST(Layering, NoIncludeCycleBetweenFolders) {
    std::vector<Include> all;
    size_t deepest = 1;
    for (const auto& folder : sourceFolders())
        for (auto& i : includesUnder(folder)) {
            deepest = std::max(deepest, static_cast<size_t>(std::distance(i.file.begin(), i.file.end())) - 1);
            all.push_back(std::move(i));
        }
    std::set<std::string> found;
    for (size_t depth = 1; depth <= deepest; ++depth)
        for (auto& c : cyclesOf(folderEdges(all, depth))) found.insert(c);
    EXPECT_TRUE(found.empty()) << [&] {
        std::string s = "include cycles between folders:\n";
        for (auto& c : found) s += "  " + c + "\n";
        return s;
    }();
}

}  // namespace
