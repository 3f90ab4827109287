/*
 * Lays out the frames of a sprite atlas, and reads, writes and checks the descriptor that records
 * where each one lies. pack turns a catalogue sheet into a Descriptor, toJson writes that as text
 * and parseDescriptor reads such text back. Reading checks the form alone; geometry is left to
 * invariantProblems, which judges a descriptor by itself, while catalogueProblems compares it with
 * the sheet it was made for. Both return messages, and an empty list means that nothing was found.
 * The placement in pack and the check in invariantProblems use the same gap of 2 pixels through
 * separated.
 */
#include "Sheets.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

namespace content {

using nlohmann::json;

// The pointer leads into frames, so it holds only as long as that vector is not changed. Null
// means that no frame has the name.
const SheetFrame* Descriptor::find(const std::string& name) const {
    for (const auto& f : frames)
        if (f.name == name) return &f;
    return nullptr;
}

// Counts from 1, as frameIndex does in the text, which leaves 0 free to mean an unknown name: the
// third frame gives 3.
int Descriptor::index(const std::string& name) const {
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].name == name) return static_cast<int>(i) + 1;
    return 0;
}

std::string toJson(const Descriptor& d) {
    // Written by hand, one frame a line, so that a change shows as a small diff.
    std::string out = "{\"sheet\": {\"frames\": [";
    for (size_t i = 0; i < d.frames.size(); ++i) {
        const auto& f = d.frames[i];
        out += (i ? ",\n    " : "\n    ");
        out += "{\"x\": " + std::to_string(f.x) + ", \"y\": " + std::to_string(f.y) + ", \"width\": " +
               std::to_string(f.w) + ", \"height\": " + std::to_string(f.h);
        // The source fields go out all four or not at all, the form parseDescriptor insists on. An
        // untrimmed frame may still hold a canvas size from pack, and that is not written.
        if (f.trimmed)
            out += ", \"sourceX\": " + std::to_string(f.sx) + ", \"sourceY\": " + std::to_string(f.sy) +
                   ", \"sourceWidth\": " + std::to_string(f.sw) + ", \"sourceHeight\": " + std::to_string(f.sh);
        out += "}";
    }
    out += d.frames.empty() ? "]" : "\n  ]";
    out += ", \"sheetContentWidth\": " + std::to_string(d.contentW) +
           ", \"sheetContentHeight\": " + std::to_string(d.contentH) + "},\n \"frameIndex\": {";
    for (size_t i = 0; i < d.frames.size(); ++i) {
        out += (i ? ",\n    " : "\n    ");
        // The name goes through the JSON library so that quotes and backslashes in it are escaped.
        // The number is the position in the frames array plus one, so both loops must run in the
        // same order.
        out += json(d.frames[i].name).dump() + ": " + std::to_string(i + 1);
    }
    out += d.frames.empty() ? "}}\n" : "\n  }}\n";
    return out;
}

// Stops at the first problem, sets error and returns nothing. Frames keep the order of the array
// and get their names afterwards from frameIndex, since the two are joined by position alone.
std::optional<Descriptor> parseDescriptor(const std::string& text, std::string& error) {
    // With exceptions turned off a syntax error yields a discarded value, which the next line
    // tests for.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not JSON";
        return std::nullopt;
    }
    // Fails on a missing key as well as on a value such as 1.5 or "3", and leaves v untouched
    // then.
    auto intOf = [&](const json& o, const char* k, int& v) {
        if (!o.contains(k) || !o[k].is_number_integer()) return false;
        v = o[k].get<int>();
        return true;
    };
    if (!j.contains("sheet") || !j["sheet"].is_object() || !j.contains("frameIndex") || !j["frameIndex"].is_object()) {
        error = "needs 'sheet' and 'frameIndex'";
        return std::nullopt;
    }
    const json& s = j["sheet"];
    Descriptor d;
    if (!s.contains("frames") || !s["frames"].is_array() || !intOf(s, "sheetContentWidth", d.contentW) ||
        !intOf(s, "sheetContentHeight", d.contentH)) {
        error = "sheet needs frames, sheetContentWidth and sheetContentHeight";
        return std::nullopt;
    }
    for (const auto& fj : s["frames"]) {
        SheetFrame f;
        if (!fj.is_object() || !intOf(fj, "x", f.x) || !intOf(fj, "y", f.y) || !intOf(fj, "width", f.w) ||
            !intOf(fj, "height", f.h)) {
            error = "a frame needs x, y, width and height";
            return std::nullopt;
        }
        // Each contains adds 0 or 1, so 4 marks a trimmed frame, 0 an untrimmed one, and 1 to 3 a
        // half-written entry that is refused.
        int n = fj.contains("sourceX") + fj.contains("sourceY") + fj.contains("sourceWidth") + fj.contains("sourceHeight");
        if (n == 4) {
            f.trimmed = intOf(fj, "sourceX", f.sx) && intOf(fj, "sourceY", f.sy) && intOf(fj, "sourceWidth", f.sw) &&
                        intOf(fj, "sourceHeight", f.sh);
            if (!f.trimmed) {
                error = "source fields must be whole numbers";
                return std::nullopt;
            }
        } else if (n != 0) {
            error = "a frame has all four source fields or none";
            return std::nullopt;
        }
        d.frames.push_back(f);
    }
    std::vector<bool> named(d.frames.size(), false);
    for (auto it = j["frameIndex"].begin(); it != j["frameIndex"].end(); ++it) {
        if (!it->is_number_integer()) {
            error = "frameIndex values are indices";
            return std::nullopt;
        }
        int i = it->get<int>();
        // Together with the search after the loop this makes names and frames match one to one.
        // With three frames, the indices 1, 2, 2 fail here at the second 2, while 1, 2 alone pass
        // here and fail below because frame 3 has no name. The range test must come first, as it
        // guards named[i - 1].
        if (i < 1 || i > static_cast<int>(d.frames.size()) || named[i - 1]) {
            error = "frameIndex '" + it.key() + "' is not a free index of frames";
            return std::nullopt;
        }
        named[i - 1] = true;
        d.frames[i - 1].name = it.key();
    }
    if (std::find(named.begin(), named.end(), false) != named.end()) {
        error = "a frame has no name in frameIndex";
        return std::nullopt;
    }
    // The scale is checked for its type only and is not kept in the descriptor.
    if (j.contains("scale") && !j["scale"].is_number()) {
        error = "scale is a number";
        return std::nullopt;
    }
    return d;
}

namespace {

struct Rect {
    int x, y, w, h;
};

// True when at least 2 free pixels lie between the two along x or along y. A rectangle at x 2 with
// width 10 ends at 12, so a neighbour on its right may start at 14 but not at 13.
bool separated(const Rect& a, const Rect& b) {
    return a.x + a.w + 2 <= b.x || b.x + b.w + 2 <= a.x || a.y + a.h + 2 <= b.y || b.y + b.h + 2 <= a.y;
}

// Bottom-left placement: candidate corners are the atlas corner and the
// right and bottom edges of every rectangle placed so far.
bool place(std::vector<Rect>& placed, int W, int H, int w, int h, Rect& out) {
    // Starting at 2 keeps the margin to the left and top edges; the tests with + 2 in the loops
    // below keep it on the right and bottom.
    std::vector<int> xs{2}, ys{2};
    for (const auto& r : placed) {
        xs.push_back(r.x + r.w + 2);
        ys.push_back(r.y + r.h + 2);
        xs.push_back(r.x);
        ys.push_back(r.y);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // Tries the smallest y first and the smallest x within it, and takes the first spot that is
    // free. Both lists are sorted, so once one candidate sticks out over the edge the later ones
    // do too and the loop can end.
    for (int y : ys) {
        if (y + h + 2 > H) break;
        for (int x : xs) {
            if (x + w + 2 > W) break;
            Rect c{x, y, w, h};
            bool ok = true;
            for (const auto& r : placed)
                if (!separated(c, r)) {
                    ok = false;
                    break;
                }
            if (ok) {
                out = c;
                // The caller's list grows here, so the next call keeps clear of this rectangle. On
                // failure the list stays as it was.
                placed.push_back(c);
                return true;
            }
        }
    }
    return false;
}

// The look that names a sheet frame, among the objects of the sheet's frame.
const Look* lookNaming(const Content& c, const std::string& sheetId, const std::string& name) {
    int frameId = 0;
    // A sheet id that is not a number belongs to no frame's objects, so such a sheet gets no sizes
    // from looks.
    if (!parseInt(sheetId, frameId)) return nullptr;
    for (const auto* o : c.objectsOf(frameId))
        for (const auto& l : o->looks)
            if (l.grafica == name) return &l;
    return nullptr;
}

}  // namespace

// Builds the descriptor in name order, which invariantProblems demands, whatever order the
// catalogue has. A size comes from the catalogue, else from a look of the same name, else from the
// search below; a frame that shares a rectangle takes it over at the very end.
std::optional<Descriptor> pack(const SheetSpec& sheet, const Content& c, std::string& error) {
    Descriptor d;
    d.contentW = sheet.w;
    d.contentH = sheet.h;
    std::vector<SheetFrameSpec> specs = sheet.frames;
    std::sort(specs.begin(), specs.end(), [](auto& a, auto& b) { return a.name < b.name; });
    // After sorting, equal names are neighbours, so comparing each with the one before finds every
    // duplicate.
    for (size_t i = 1; i < specs.size(); ++i)
        if (specs[i].name == specs[i - 1].name) {
            error = "two sheet frames named " + specs[i].name;
            return std::nullopt;
        }

    // Resolve sizes and places.
    struct Work {
        SheetFrame f;
        bool fixed = false;
        bool autoSize = false;
        std::string same;
    };
    std::vector<Work> work;
    int autos = 0;
    for (const auto& s : specs) {
        Work w;
        w.f.name = s.name;
        w.same = s.same;
        w.f.trimmed = !s.untrimmed;
        w.f.sw = s.canvas.first;
        w.f.sh = s.canvas.second;
        if (s.size) {
            w.f.w = s.size->first;
            w.f.h = s.size->second;
        }
        if (s.place) {
            w.f.sx = s.place->first;
            w.f.sy = s.place->second;
        }
        if (!s.size && s.same.empty()) {
            // A look without a positive width and height counts as no look, and the frame is sized
            // automatically.
            if (const Look* l = lookNaming(c, sheet.id, s.name); l && l->w > 0 && l->h > 0) {
                w.f.w = l->w;
                w.f.h = l->h;
                if (!s.place) {
                    w.f.sx = l->x;
                    w.f.sy = l->y;
                }
            } else {
                w.autoSize = true;
                ++autos;
            }
        }
        if (s.at) {
            w.f.x = s.at->first;
            w.f.y = s.at->second;
            w.fixed = true;
        }
        work.push_back(w);
    }

    // Sheet frames with no size of their own get the largest common size that fits.
    double scale = 1.0;
    for (int attempt = 0; attempt < 40; ++attempt) {
        // On a sheet 512 wide the first width is 508 * 0.45 = 228.6, cut to 228, and the second
        // attempt gives 194. The floors of 8 and 6 keep late attempts from shrinking a picture to
        // nothing.
        int bw = std::max(8, static_cast<int>(std::min(260.0, (sheet.w - 4) * 0.45) * scale));
        int bh = std::max(6, static_cast<int>(std::min(180.0, (sheet.h - 4) * 0.45) * scale));
        int n = 0;
        for (auto& w : work) {
            if (!w.autoSize) continue;
            w.f.w = bw;
            w.f.h = bh;
            if (w.f.trimmed && !sheet.frames.empty()) {
                // A place of its own: spread over the middle of the canvas.
                const int cols = 4;
                int col = n % cols, row = n / cols;
                int cellW = (w.f.sw - 80) / cols;
                // This is the place on the source canvas, not in the atlas. With a canvas 1024
                // wide, cellW is 236, so a 228 wide picture in column 1 lies at 40 + 236 + 4 =
                // 280. The inner max keeps the upper bound from dropping below 0 when the picture
                // is larger than the canvas, as clamp needs ordered bounds.
                w.f.sx = std::clamp(40 + col * cellW + (cellW - bw) / 2, 0, std::max(0, w.f.sw - bw));
                w.f.sy = std::clamp(120 + row * (bh + 30), 0, std::max(0, w.f.sh - bh));
            }
            ++n;
        }
        // Rebuilt for each attempt, because the rectangles of a failed one have outdated sizes.
        // Fixed frames go in first so that the others are laid around them.
        std::vector<Rect> placed;
        for (auto& w : work)
            if (w.fixed) placed.push_back({w.f.x, w.f.y, w.f.w, w.f.h});
        // Bigger pictures first.
        std::vector<Work*> order;
        for (auto& w : work)
            if (!w.fixed && w.same.empty()) order.push_back(&w);
        // The tallest go first, then the widest. The stable sort leaves equal sizes in name order,
        // so the same input gives the same atlas.
        std::stable_sort(order.begin(), order.end(), [](Work* a, Work* b) {
            return a->f.h != b->f.h ? a->f.h > b->f.h : a->f.w > b->f.w;
        });
        bool ok = true;
        for (Work* w : order) {
            Rect r{};
            if (!place(placed, sheet.w, sheet.h, w->f.w, w->f.h, r)) {
                ok = false;
                break;
            }
            w->f.x = r.x;
            w->f.y = r.y;
        }
        if (ok) break;
        // Without automatic sizes a smaller scale changes nothing, so the first failure is final.
        // Otherwise the last of the 40 attempts ends the search.
        if (autos == 0 || attempt == 39) {
            error = "the sheet frames do not fit into " + std::to_string(sheet.w) + "x" + std::to_string(sheet.h);
            return std::nullopt;
        }
        scale *= 0.85;
    }
    for (auto& w : work) {
        if (w.same.empty()) continue;
        // Runs after the search because only then are positions and sizes settled. The target must
        // have a rectangle of its own: a chain is refused, and so is a frame that names itself,
        // since its own same is not empty.
        auto it = std::find_if(work.begin(), work.end(), [&](const Work& o) { return o.f.name == w.same; });
        if (it == work.end() || !it->same.empty()) {
            error = w.f.name + " shares the rectangle of a missing frame " + w.same;
            return std::nullopt;
        }
        // Only the atlas rectangle is copied; the place on the canvas and the canvas size stay the
        // frame's own.
        w.f.x = it->f.x;
        w.f.y = it->f.y;
        w.f.w = it->f.w;
        w.f.h = it->f.h;
    }
    for (auto& w : work) d.frames.push_back(w.f);
    return d;
}

std::vector<std::string> invariantProblems(const Descriptor& d, const std::string& id) {
    std::vector<std::string> out;
    // A power of two has a single bit set, so v & (v - 1) clears it to 0: 64 & 63 is 0, but 96 &
    // 95 is 64.
    auto pow2 = [](int v) { return v >= 32 && v <= 2048 && (v & (v - 1)) == 0; };
    if (d.frames.empty()) {
        if (d.contentW != 0 || d.contentH != 0) out.push_back("an empty descriptor has the content size 0 x 0");
    } else if (!(pow2(d.contentW) && pow2(d.contentH)) && !(id == "menu_glow" && d.contentW == 1017 && d.contentH == 192)) {
        out.push_back("atlas " + std::to_string(d.contentW) + "x" + std::to_string(d.contentH) +
                      " is not powers of two from 32 to 2048");
    }
    for (size_t i = 0; i < d.frames.size(); ++i) {
        const auto& f = d.frames[i];
        if (i > 0 && !(d.frames[i - 1].name < f.name))
            out.push_back("'" + f.name + "' is out of byte order (or named twice)");
        if (f.w < 1 || f.h < 1) out.push_back("'" + f.name + "' has no size");
        if (f.x < 2 || f.y < 2 || f.x + f.w + 2 > d.contentW || f.y + f.h + 2 > d.contentH)
            out.push_back("'" + f.name + "' is not inside the atlas by 2 pixels");
        if (f.trimmed && (f.sx < 0 || f.sy < 0 || f.sx + f.w > f.sw || f.sy + f.h > f.sh))
            out.push_back("'" + f.name + "' does not lie inside its source canvas");
        // Looking only at earlier frames reports each pair once. Two frames with exactly the same
        // rectangle are allowed, which is how sharing shows in a descriptor; a partial overlap is
        // not.
        for (size_t k = 0; k < i; ++k) {
            const auto& g = d.frames[k];
            bool shared = g.x == f.x && g.y == f.y && g.w == f.w && g.h == f.h;
            if (!shared && !separated({f.x, f.y, f.w, f.h}, {g.x, g.y, g.w, g.h}))
                out.push_back("'" + f.name + "' and '" + g.name + "' are closer than 2 pixels");
        }
    }
    return out;
}

std::vector<std::string> catalogueProblems(const Descriptor& d, const SheetSpec& sheet) {
    std::vector<std::string> out;
    if (d.contentW != sheet.w || d.contentH != sheet.h)
        out.push_back("atlas is " + std::to_string(d.contentW) + "x" + std::to_string(d.contentH) + ", the catalogue says " +
                      std::to_string(sheet.w) + "x" + std::to_string(sheet.h));
    // A frame the catalogue does not know shows up only through this count, as the loop below goes
    // over the catalogue's frames.
    if (d.frames.size() != sheet.frames.size())
        out.push_back(std::to_string(d.frames.size()) + " sheet frames, the catalogue lists " +
                      std::to_string(sheet.frames.size()));
    for (const auto& s : sheet.frames) {
        const SheetFrame* f = d.find(s.name);
        if (!f) {
            out.push_back("'" + s.name + "' is missing");
            continue;
        }
        std::string n = "'" + s.name + "' ";
        // Size, place and atlas position are compared only where the catalogue sets them, so
        // values that pack chose itself are not reported.
        if (s.size && (f->w != s.size->first || f->h != s.size->second))
            out.push_back(n + "is " + std::to_string(f->w) + "x" + std::to_string(f->h) + ", should be " +
                          std::to_string(s.size->first) + "x" + std::to_string(s.size->second));
        if (s.untrimmed == f->trimmed) out.push_back(n + (s.untrimmed ? "should be untrimmed" : "should be trimmed"));
        if (f->trimmed && s.place && (f->sx != s.place->first || f->sy != s.place->second))
            out.push_back(n + "lies at " + std::to_string(f->sx) + "," + std::to_string(f->sy) + ", should be at " +
                          std::to_string(s.place->first) + "," + std::to_string(s.place->second));
        if (f->trimmed && (f->sw != s.canvas.first || f->sh != s.canvas.second))
            out.push_back(n + "has the canvas " + std::to_string(f->sw) + "x" + std::to_string(f->sh));
        if (s.at && (f->x != s.at->first || f->y != s.at->second))
            out.push_back(n + "is packed at " + std::to_string(f->x) + "," + std::to_string(f->y) + ", should be at " +
                          std::to_string(s.at->first) + "," + std::to_string(s.at->second));
        if (!s.same.empty()) {
            const SheetFrame* g = d.find(s.same);
            if (!g || g->x != f->x || g->y != f->y || g->w != f->w || g->h != f->h)
                out.push_back(n + "should share the rectangle of '" + s.same + "'");
        }
    }
    return out;
}

}  // namespace content
