/*
 * Cross-checks the loaded content and gathers what is wrong as a list of messages with their
 * places; nothing stops at the first problem. The list starts from the problems found while
 * loading, then one pass after another adds to it. The sheet pass must run before the object pass
 * and the pass over the built folder, because it fills the map of parsed descriptors that both
 * read. Some passes also scan the game's own source text for scene, picture and sound names. The
 * built folder is looked at only when its path is given.
 */
#include "Check.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>

#include "Build.h"
#include "ParticleRecords.h"
#include "Pictures.h"
#include "Sheets.h"
#include "Sound.h"
#include "WeatherCheck.h"

namespace fs = std::filesystem;

namespace content {

namespace {

// Holds the state shared by the passes. The content is held by reference and must outlive the
// checker; the passes read it and write only to the problem list and the descriptor map.
struct Checker {
    const Content& c;
    std::vector<Problem> out;
    // Keyed by sheet id, and holds only sheets whose descriptor could be read and parsed. A sheet
    // absent here has already been reported, so later passes skip it instead of reporting it
    // again.
    std::map<std::string, Descriptor> descriptors;

    void add(const SrcPos& p, const std::string& m) { out.push_back({p, m}); }

    // Every line of the game's code (the .cpp and .h files below these
    // folders of the tree), with its place (file from the root, line number).
    template <class F>
    void codeLines(std::initializer_list<const char*> dirs, F each) const {
        for (const char* dir : dirs) {
            std::error_code ec;
            fs::path base = fs::path(c.root) / dir;
            // A folder that does not exist is passed over without a problem.
            if (!fs::is_directory(base, ec)) continue;
            // Stepping with an error code keeps a failed step from throwing; the iterator then
            // becomes the end iterator and the walk of this folder stops.
            for (auto it = fs::recursive_directory_iterator(base, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
                auto ext = it->path().extension();
                if (ec || !it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
                std::istringstream in(readFile(it->path().string()));
                const std::string file = fs::relative(it->path(), c.root).string();
                std::string line;
                int n = 0;
                while (std::getline(in, line)) each(SrcPos{file, ++n}, line);
            }
        }
    }

    // Relies on emplace leaving an existing entry alone: the map keeps the first place, and a
    // failed insert marks a repeat. With id 7 written three times, the second and third are
    // reported, both naming the first.
    void duplicates() {
        std::map<int, SrcPos> f, o, t;
        std::map<std::string, SrcPos> i, a, s;
        for (const auto& x : c.frames)
            if (!f.emplace(x.id, x.pos).second) add(x.pos, "frame " + std::to_string(x.id) + " is written twice (first at " + f[x.id].str() + ")");
        for (const auto& x : c.objects)
            if (!o.emplace(x.id, x.pos).second) add(x.pos, "object " + std::to_string(x.id) + " is written twice");
        for (const auto& x : c.texts)
            if (!t.emplace(x.id, x.pos).second) add(x.pos, "text " + std::to_string(x.id) + " is written twice (first at " + t[x.id].str() + ")");
        for (const auto& x : c.items)
            if (!i.emplace(x.key, x.pos).second) add(x.pos, "item " + x.key + " is written twice");
        // The prefix keeps the two kinds apart, so a sound and a picture may have the same path
        // without counting as a repeat.
        for (const auto& x : c.assets)
            if (!a.emplace((x.sound ? "sound " : "picture ") + x.path, x.pos).second) add(x.pos, x.path + " is listed twice");
        for (const auto& x : c.sheets)
            if (!s.emplace(x.id, x.pos).second) add(x.pos, "sheet " + x.id + " is listed twice");
    }

    // Reads each catalogued descriptor and tests it twice: against its own invariants and against
    // its catalogue entry. A missing or unparsable one is reported and left out of the map.
    void sheets() {
        for (const auto& s : c.sheets) {
            std::string path = c.root + "/" + s.jsonPath();
            bool ok = false;
            std::string json = readFile(path, &ok);
            // Faults within a descriptor are placed at the descriptor itself, while a missing
            // descriptor is placed at its catalogue line, the only place there is to point at.
            SrcPos filePos{s.jsonPath(), 1};
            if (!ok) {
                add(s.pos, "descriptor " + s.jsonPath() + " is missing (vh_content pack writes it)");
                continue;
            }
            std::string err;
            auto d = parseDescriptor(json, err);
            if (!d) {
                add(filePos, err);
                continue;
            }
            // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole id is kept;
            // "minigame/abc" becomes "abc".
            std::string shortId = s.id.substr(s.id.rfind('/') + 1);
            for (auto& m : invariantProblems(*d, shortId)) add(filePos, m);
            for (auto& m : catalogueProblems(*d, s)) add(filePos, m + " (catalogue " + s.pos.str() + ")");
            // Stored even when the two tests above found problems, so the looks of its objects can
            // still be checked.
            descriptors[s.id] = *d;
        }
        // The sheet of a frame is found by the frame's number written as its id, so frame 100200
        // needs a sheet "100200".
        for (const auto& f : c.frames)
            if (!c.sheet(std::to_string(f.id))) add(f.pos, "frame " + std::to_string(f.id) + " has no sprite-sheet descriptor in the catalogue");
    }

    // Compares each object with its frame, its looks and the frame's sheet. Needs the descriptors
    // that sheets() collected.
    void objects() {
        for (const auto& o : c.objects) {
            // The loader derives the frame by dropping the last two digits, so an id ending in 00
            // would be the number of the frame itself and cannot name an object.
            if (o.id % 100 == 0 || !c.frame(o.frame)) add(o.pos, "object " + std::to_string(o.id) + " belongs to no frame");
            // State -1 is the one first state that needs no look.
            if (o.state != -1 && !o.look(o.state))
                add(o.pos, "object " + std::to_string(o.id) + " has no look for its first state " + std::to_string(o.state));
            auto it = descriptors.find(std::to_string(o.frame));
            for (const auto& l : o.looks) {
                // A look may have no picture; there is then no sheet frame to find and no picture
                // to compare the hotspot with.
                if (l.grafica.empty()) continue;
                if (it == descriptors.end()) continue;
                const SheetFrame* sf = it->second.find(l.grafica);
                if (!sf) {
                    add(l.pos, "'" + l.grafica + "' is not a sheet frame of TP/" + std::to_string(o.frame) + ".json");
                    continue;
                }
                // Top left corner of the picture on the 1280 by 800 screen. A trimmed frame
                // carries its offset; an untrimmed one is taken as centred, so 200 by 100 lands at
                // (1280-200)/2 = 540 and (800-100)/2 = 350.
                int px = sf->trimmed ? sf->sx : (1280 - sf->w) / 2, py = sf->trimmed ? sf->sy : (800 - sf->h) / 2;
                // The comparisons are strict, so rectangles that only touch do not overlap: a
                // hotspot with x 100 and width 50 ends at 150, and a picture starting at 150
                // misses it.
                bool overlap = l.w > 0 && l.h > 0 && px < l.x + l.w && l.x < px + sf->w && py < l.y + l.h && l.y < py + sf->h;
                // A hotspot of zero width is not compared at all.
                if (l.w > 0 && !overlap)
                    add(l.pos, "the hotspot of " + std::to_string(o.id) + " lies away from its picture '" + l.grafica + "'");
            }
        }
    }

    // Takes a list of text ids parted by ';' and goes on after a bad one, so each bad id gets its
    // own message. An empty list passes.
    bool textOk(const std::string& list, const SrcPos& pos, const std::string& what) {
        bool ok = true;
        for (const auto& p : splitKeep(list, ';')) {
            int id = 0;
            // Trimmed first because parseInt refuses blanks; this lets "12; 13" through.
            if (!parseInt(trim(p), id)) {
                add(pos, what + ": '" + p + "' is not a text id");
                ok = false;
                continue;
            }
            const Text* t = c.text(id);
            // The tests run in this order because at() throws for a missing language and t may be
            // null.
            if (!t || !t->lang.count("en") || t->lang.at("en").empty()) {
                add(pos, what + ": text " + std::to_string(id) + " has no English text");
                ok = false;
            }
        }
        return ok;
    }

    // Checks a list such as "100203=1;100204=0". An empty list has no pieces and reports nothing.
    // Pieces are not trimmed, so a blank around a number is reported.
    void pairs(const std::string& list, const SrcPos& pos, const std::string& what) {
        for (const auto& p : splitKeep(list, ';')) {
            auto kv = splitKeep(p, '=');
            int id = 0, st = 0;
            if (kv.size() != 2 || !parseInt(kv[0], id) || !parseInt(kv[1], st)) {
                add(pos, what + ": '" + p + "' is not OBJECT=STATE");
                continue;
            }
            // Measures the text and not the value, and does not skip the next test, so a short id
            // that names no object gives two messages.
            if (kv[0].size() != 6) add(pos, what + ": object ids are written with six digits ('" + kv[0] + "')");
            if (!c.object(id)) add(pos, what + ": object " + kv[0] + " does not exist");
        }
    }

    // Reports at most one problem: either the value is no number or the frame does not exist. An
    // empty value counts as no number, so callers with an optional frame test for that first.
    void frameRef(const std::string& v, const SrcPos& pos, const std::string& what) {
        int id = 0;
        if (!parseInt(v, id)) return add(pos, what + ": '" + v + "' is not a frame id");
        if (!c.frame(id)) add(pos, what + ": frame " + v + " has no row in tab_frame");
    }

    void sound(const std::string& name, const SrcPos& pos, const std::string& what) {
        if (!c.sound(name)) add(pos, what + ": sound '" + name + "' is not in content/assets.txt or content/assets/");
    }

    void rules() {
        for (const auto& r : c.rules) {
            const Object* o = c.object(r.objectId);
            // A rule for state -1 is allowed without a look, as in objects().
            if (o && !o->look(r.state) && r.state != -1)
                add(r.pos, "rule for state " + std::to_string(r.state) + " of " + std::to_string(r.objectId) + ", which has no look");
            pairs(r.richiedeStato, r.pos, "require");
            pairs(r.setStato, r.pos, "set");
            // The word "any" is accepted in place of an item key.
            if (!r.richiedeItem.empty() && r.richiedeItem != "any" && !c.item(r.richiedeItem))
                add(r.pos, "item: '" + r.richiedeItem + "' is not an item");
            if (!r.conTesto.empty()) textOk(r.conTesto, r.pos, "text");
            if (!r.conTestoEasy.empty()) textOk(r.conTestoEasy, r.pos, "easy");
            // The test for empty is needed here, since sound() would look up the empty name and
            // report it.
            if (!r.conAudio.empty()) sound(r.conAudio, r.pos, "audio");
            if (r.volume < 0 || r.volume > 1) add(r.pos, "volume lies outside 0 to 1");
            for (const auto& p : splitKeep(r.setItem, ';')) {
                auto kv = splitKeep(p, '=');
                int code = 0;
                if (kv.size() != 2 || !parseInt(kv[1], code)) add(r.pos, "items: '" + p + "' is not ITEM=CODE");
                else if (!c.item(kv[0])) add(r.pos, "items: '" + kv[0] + "' is not an item");
            }
            // The list is optional and is read only when the rule has a pages key. An empty value
            // after the key yields no pieces and passes.
            if (r.addPagine)
                for (const auto& p : splitKeep(*r.addPagine, ';')) {
                    int page = 0;
                    if (!parseInt(p, page) || page < 1 || page > 36) add(r.pos, "pages: '" + p + "' is not a clue page 1 to 36");
                }
            if (!r.vaiFrame.empty()) frameRef(r.vaiFrame, r.pos, "goto");
        }
    }

    void frames() {
        for (const auto& f : c.frames) {
            if (f.grafica.empty()) add(f.pos, "frame " + std::to_string(f.id) + " has no background");
            // Zero means that the frame names no frame to go back to.
            if (f.back != 0) frameRef(std::to_string(f.back), f.pos, "back");
            if (!f.testo.empty()) textOk(f.testo, f.pos, "testo");
            // Tracks are parted by commas, unlike the ';' lists of texts, pairs and pages.
            for (const auto& t : splitKeep(f.soundtrack, ',')) sound(t, f.pos, "soundtrack");
            if (f.volume < 0 || f.volume > 1) add(f.pos, "volume lies outside 0 to 1");
        }
        for (const auto& [id, pos] : c.codeFrames) frameRef(std::to_string(id), pos, "code goes to");
        // Frames the game's code names in its scene changes.
        codeLines({"runtime", "rooms", "minigame", "frontend"}, [&](const SrcPos& pos, const std::string& line) {
            // Searches on from one character past the last hit, so several calls on one line are
            // all seen.
            for (size_t at = line.find("gotoScene("); at != std::string::npos; at = line.find("gotoScene(", at + 1)) {
                // The searched text is ten characters long, so this is the start of the argument.
                // Blanks and an opening quote are skipped next.
                size_t i = at + 10;
                while (i < line.size() && (line[i] == ' ' || line[i] == '"')) ++i;
                size_t j = i;
                while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) ++j;
                // Only a run of five or six digits is taken as a frame id: gotoScene("100200")
                // checks 100200, while gotoScene(next) gives a run of length 0 and is ignored.
                if (j - i >= 5 && j - i <= 6) frameRef(line.substr(i, j - i), pos, "code goes to");
            }
        });
    }

    // Pictures and sounds that the game's code names by a string of its own.
    void namedInCode() {
        std::set<std::string> pictures;
        for (const auto& p : builtPictures(c)) pictures.insert(p);
        static const char* kFolders[] = {"Grafica/", "Libro/", "flashback/", "darkness/", "minigame/"};
        static const char* kSounds[] = {"trg_", "rnd_", "amb_", "sys_", "stk_", "mx_", "fx_"};
        codeLines({"runtime", "rooms", "minigame", "frontend", "Libs"}, [&](const SrcPos& pos, const std::string& line) {
            // Takes the quotes in pairs, the first opening and the second closing; after each pair
            // q moves to the next opening quote. A quote without a partner ends the line.
            for (size_t q = line.find('"'); q != std::string::npos;) {
                size_t e = line.find('"', q + 1);
                if (e == std::string::npos) break;
                std::string lit = line.substr(q + 1, e - q - 1);
                q = line.find('"', e + 1);
                bool picture = false, sound = false;
                for (const char* f : kFolders) picture = picture || lit.rfind(f, 0) == 0;
                // The length test comes first because size() - 4 would wrap on a shorter string. A
                // bare folder such as "Grafica/" has no picture ending and is passed over.
                picture = picture && (lit.size() > 4 && (lit.substr(lit.size() - 4) == ".png" || lit.substr(lit.size() - 4) == ".jpg"));
                for (const char* p : kSounds) sound = sound || lit.rfind(p, 0) == 0;
                // A name ending in '_' is a prefix to be completed by the code, so "trg_" alone is
                // not looked up. An empty string has no known prefix, so back() is not reached for
                // it.
                sound = sound && lit.back() != '_' &&
                        std::all_of(lit.begin(), lit.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; });
                if (picture && !pictures.count(lit)) add(pos, "picture '" + lit + "' is not made by the build (content/assets.txt or content/assets/)");
                if (sound && !c.sound(lit)) add(pos, "sound '" + lit + "' is not in content/assets.txt or content/assets/");
            }
        });
    }

    // The pickup text is optional, the description is required. The tests on the text table rely
    // on the loader having sorted it by id.
    void itemsAndTexts() {
        for (const auto& it : c.items) {
            if (!it.pickup.empty()) textOk(it.pickup, it.pos, "pickup");
            if (it.description.empty()) add(it.pos, "item " + it.key + " has no description text");
            else textOk(it.description, it.pos, "text");
        }
        // Ids start at 1 and the table is sorted, so the first entry has id 1 exactly when that
        // record exists.
        if (c.texts.empty() || c.texts.front().id != 1) add({"content/texts", 0}, "the text table has no first record");
        if (std::find(c.languages.begin(), c.languages.end(), "en") == c.languages.end())
            add({"content/texts", 0}, "the first text has no English");
        for (const auto& t : c.texts)
            if (!t.lang.count("en") || t.lang.at("en").empty()) add(t.pos, "text " + std::to_string(t.id) + " has no English");
    }

    void assets() {
        for (const auto& a : c.assets) {
            if (a.sound && !knownSoundRecipe(a.recipe)) add(a.pos, "unknown sound recipe '" + a.recipe + "'");
            if (!a.sound && !knownPictureRecipe(a.recipe)) add(a.pos, "unknown picture recipe '" + a.recipe + "'");
            if (!a.sound && a.path.find('.') == std::string::npos) add(a.pos, "a picture path ends in .png or .jpg");
            // An atlas path is already made from its sheet; a picture line for the same path would
            // give one output two sources.
            if (!a.sound)
                for (const auto& s : c.sheets)
                    if (s.pngPath() == a.path) add(a.pos, a.path + " is the atlas of a sheet; the sheet makes it");
            // Parsed only for the error message; the openings themselves are dropped.
            if (!a.sound && a.opts.count("open")) {
                Openings o;
                std::string why;
                if (!parseOpenings(a.opts.at("open"), o, &why)) add(a.pos, why);
            }
            if (!a.sound && a.recipe == "view") {
                bool background = false;
                // A background named "hall" is the picture "Grafica/hall.png"; the path must match
                // in full.
                for (const auto& f : c.frames) background = background || "Grafica/" + f.grafica + ".png" == a.path;
                if (!background) add(a.pos, a.path + " is no frame's background; a view line gives a background its openings");
                if (!a.opts.count("open")) add(a.pos, "a view line says where the background is see-through (open=...)");
            }
        }
    }

    // No two pictures of different names are one picture, unless their
    // asset lines say they share it (the same "shares=" word) or they are
    // darkness overlays (made from the frame's mood alone): a placeholder
    // painted alike for two things shows the player neither.
    void identicalPictures(const std::string& res) {
        std::map<std::string, std::string> shares;
        std::map<std::string, SrcPos> where;
        for (const auto& a : c.assets)
            if (!a.sound) {
                where[a.path] = a.pos;
                if (a.opts.count("shares")) shares[a.path] = a.opts.at("shares");
            }
        shares["Default_1280.png"] = "splash";  // the launch picture is the title's
        // Groups paths by digest and byte length joined as text, so two files share a group only
        // when both agree.
        std::map<std::string, std::vector<std::string>> byContent;
        for (const auto& p : builtPictures(c)) {
            if (p.rfind("darkness/", 0) == 0) continue;
            bool ok = false;
            std::string bytes = readFile(res + "/" + p, &ok);
            // Missing files are reported by built(); empty ones are skipped because they would all
            // fall into one group.
            if (!ok || bytes.empty()) continue;
            uint64_t h = 1469598103934665603ULL;
            for (unsigned char ch : bytes) h = (h ^ ch) * 1099511628211ULL;
            byContent[std::to_string(h) + ":" + std::to_string(bytes.size())].push_back(p);
        }
        for (const auto& [key, paths] : byContent) {
            if (paths.size() < 2) continue;
            // The first picture's word is the measure for the group. An empty word counts as none.
            // With A and B marked "door" and C unmarked, the three are reported together.
            const std::string word = shares.count(paths[0]) ? shares[paths[0]] : "";
            bool declared = !word.empty();
            for (const auto& p : paths) declared = declared && shares.count(p) && shares[p] == word;
            if (declared) continue;
            std::string list;
            for (const auto& p : paths) list += (list.empty() ? "" : ", ") + p;
            // Points at the asset line of the second picture, or at the resource folder if it has
            // no line of its own, as with a sheet's atlas.
            add(where.count(paths[1]) ? where[paths[1]] : SrcPos{"resources", 0},
                "these pictures are identical: " + list + " (paint each its own, or give them one shares= word)");
        }
    }

    // Looks for the files a finished build leaves behind. Uses the descriptors from sheets() to
    // learn which sheets are empty.
    void built(const std::string& res) {
        std::error_code ec;
        auto need = [&](const std::string& p, const SrcPos& pos) {
            if (!fs::exists(res + "/" + p, ec)) add(pos, p + " is missing from " + res);
        };
        SrcPos none{"resources", 0};
        for (const char* p : {"Corvellan.sqlite", "testi.json", kSystemFontPath, kDecorativeFontPath}) need(p, none);
        for (const StandInFont& f : bookFonts()) need(f.path, none);
        for (const auto& p : builtPictures(c)) {
            // A sheet whose descriptor lists no frames needs no atlas file, though its descriptor
            // is still required below.
            bool emptySheet = false;
            for (const auto& s : c.sheets)
                if (s.pngPath() == p && descriptors.count(s.id) && descriptors[s.id].frames.empty()) emptySheet = true;
            if (!emptySheet) need(p, none);
        }
        identicalPictures(res);
        for (const auto& s : c.sheets) need(s.jsonPath(), s.pos);
        need(kParticleBundlePath, none);
        need(kWeatherPath, none);
        for (const auto& a : c.assets)
            if (a.sound) need("Audio/" + a.path + ".ogg", a.pos);
    }
};

}  // namespace

// The problem list is seeded with a copy of those from loading, so callers get both in one list.
// Keep sheets() ahead of objects() and built().
std::vector<Problem> check(const Content& c, const std::string& resources) {
    Checker k{c, c.problems, {}};
    k.duplicates();
    k.sheets();
    k.objects();
    k.rules();
    k.frames();
    k.itemsAndTexts();
    k.namedInCode();
    k.assets();
    for (auto& p : checkParticleRecords(c, readParticleSources(c.root))) k.out.push_back(std::move(p));
    for (auto& p : checkWeather(c)) k.out.push_back(std::move(p));
    if (!resources.empty()) k.built(resources);
    return k.out;
}

}  // namespace content
