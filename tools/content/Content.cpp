/*
 * Reads the content text files into one Content value and offers the lookups and small parsing
 * helpers the other tools share. The loader cuts files into lines, lines into words, and words
 * into records that are appended to the content's vectors. A bad line is noted as a problem with
 * its place and reading goes on, so one run shows many mistakes. Once the files are read, the
 * texts are sorted by id and the list of languages is taken from text 1.
 */
#include "Content.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace content {

// The codes a text line may use; others are reported. Their order here is also the order of the
// installed languages.
const std::vector<std::string> kLanguages = {"en", "it", "fr", "ja", "de", "es", "ru", "kr", "sv", "nl", "pt", "zh"};

// An id that starts with "minigame/" is already a path; others go under TP/. So "100200" gives
// "TP/100200.json" and "minigame/abc" gives "minigame/abc.json".
std::string SheetSpec::jsonPath() const {
    if (id.rfind("minigame/", 0) == 0) return id + ".json";
    return "TP/" + id + ".json";
}
// Must follow the same rule as jsonPath(), so that atlas and descriptor stay side by side.
std::string SheetSpec::pngPath() const {
    if (id.rfind("minigame/", 0) == 0) return id + ".png";
    return "TP/" + id + ".png";
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    // A string of blanks only has no first character to keep; without this return the npos would
    // go into substr, which throws.
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Accepts an optional sign and then digits to the very end, with no blanks. On failure out keeps
// its old value. Leading zeros are fine: "007" gives 7.
bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    // A sign alone is not a number.
    if (i == s.size()) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        // Tested after each digit, so v stays far from overflowing. The limit is on the size
        // without the sign, so the range is -2147483647 to 2147483647.
        if (v > 2147483647LL) return false;
    }
    out = static_cast<int>(s[0] == '-' ? -v : v);
    return true;
}

// Succeeds only if strtod used the whole string. Unlike parseInt, it writes out even when it
// fails: "0.5x" leaves 0.5 there and returns false.
bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

// With ';' the text ";a;;b;" gives "a", "" and "b". With '=' the text "=1" gives the single piece
// "1", so a caller that wants two pieces also catches a missing key.
std::vector<std::string> splitKeep(const std::string& text, char sep) {
    // Every separator ends a piece; an empty first piece is dropped and a
    // trailing separator adds nothing.
    std::vector<std::string> out;
    std::string cur;
    bool first = true;
    for (char c : text) {
        if (c == sep) {
            if (!(first && cur.empty())) out.push_back(cur);
            cur.clear();
            first = false;
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// Returns an empty string for a file that cannot be opened; pass ok to tell that from an empty
// file. Bytes are kept as they are, so a '\r' before a line end reaches the callers, which strip
// it.
std::string readFile(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    if (ok) *ok = static_cast<bool>(in);
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes the data beside the target and then renames it over the target, so a failed write leaves
// the old file as it was.
bool writeFileAtomic(const std::string& path, const std::string& data) {
    fs::path p(path);
    std::error_code ec;
    // An error here is not tested, because opening the file below then fails and reports it.
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    std::string tmp = path + ".tmp";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << data;
        // Pushes the buffered bytes out now, so that a write error shows in the next test and not
        // after the rename.
        out.flush();
        if (!out) return false;
    }
    fs::rename(tmp, path, ec);
    return !ec;
}

// Walks the vector and returns the first match, or null. The pointer goes into the vector, so it
// holds only while the vector is neither grown nor sorted; the same goes for the lookups below.
const Frame* Content::frame(int id) const {
    for (const auto& f : frames)
        if (f.id == id) return &f;
    return nullptr;
}
const Object* Content::object(int id) const {
    for (const auto& o : objects)
        if (o.id == id) return &o;
    return nullptr;
}
const Text* Content::text(int id) const {
    for (const auto& t : texts)
        if (t.id == id) return &t;
    return nullptr;
}
const Item* Content::item(const std::string& key) const {
    for (const auto& i : items)
        if (i.key == key) return &i;
    return nullptr;
}
// Sounds and pictures share one vector, so the kind is tested as well as the name.
const Asset* Content::sound(const std::string& name) const {
    for (const auto& a : assets)
        if (a.sound && a.path == name) return &a;
    return nullptr;
}
const SheetSpec* Content::sheet(const std::string& id) const {
    for (const auto& s : sheets)
        if (s.id == id) return &s;
    return nullptr;
}
// The objects vector is in reading order, so the result is sorted to give an order by id whatever
// file or line they came from.
std::vector<const Object*> Content::objectsOf(int frameId) const {
    std::vector<const Object*> out;
    for (const auto& o : objects)
        if (o.frame == frameId) out.push_back(&o);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->id < b->id; });
    return out;
}

// Returns the written rules followed by a bare rule for each look whose state has none. An object
// with looks 0 and 1 and a written rule for 1 gets one more, for 0, with no conditions or effects
// set.
std::vector<Rule> Content::storedRules() const {
    std::vector<Rule> out = rules;
    for (const auto& o : objects) {
        for (const auto& l : o.looks) {
            bool has = std::any_of(rules.begin(), rules.end(),
                                   [&](const Rule& r) { return r.objectId == o.id && r.state == l.state; });
            if (has) continue;
            Rule r;
            r.objectId = o.id;
            r.state = l.state;
            // An added rule has no line of its own, so it takes the place of its look.
            r.pos = l.pos;
            out.push_back(r);
        }
    }
    return out;
}

namespace {

// Splits a line into words; double quotes group words ("a b" or key="a b"),
// a '#' that starts a word starts a comment.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    // Tells an empty quoted word from no word at all: "" sets it and gives one empty word, while
    // two blanks in a row give nothing.
    bool inQuote = false, any = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (inQuote) {
            // The quotes are dropped but do not end the word, so key="a b" becomes the single word
            // key=a b.
            if (c == '"') inQuote = false;
            else cur += c;
            continue;
        }
        if (c == '"') {
            inQuote = true;
            any = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
            continue;
        }
        // Only a '#' at the start of a word opens a comment; one inside a word or in quotes is
        // kept.
        if (c == '#' && !any) break;
        cur += c;
        any = true;
    }
    if (any) out.push_back(cur);
    return out;
}

// Cuts at the first '=', so the value may hold more of them: require=100203=1 gives "require" and
// "100203=1". An empty value is fine, an empty key is not.
bool splitKV(const std::string& w, std::string& k, std::string& v) {
    size_t eq = w.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    k = w.substr(0, eq);
    v = w.substr(eq + 1);
    return true;
}

// Reads "1280x800" as 1280 and 800. Zero and negative numbers pass, so a caller that needs a real
// size must test for it.
bool parseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    return parseInt(s.substr(0, x), w) && parseInt(s.substr(x + 1), h);
}

// Reads "10,-5" as 10 and -5; blanks around the comma are refused.
bool parsePair(const std::string& s, int& a, int& b) {
    size_t c = s.find(',');
    if (c == std::string::npos) return false;
    return parseInt(s.substr(0, c), a) && parseInt(s.substr(c + 1), b);
}

// Looks in the folder itself and not below it; a missing folder gives an empty list. Sorting
// matters because directory order is unspecified, and the reading order decides the order of the
// records.
std::vector<std::string> filesIn(const std::string& dir, const std::string& ext) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Fills the content it refers to. The methods each take one kind of file and append, so several
// files of a kind add up.
struct Reader {
    Content& c;
    std::string rel(const std::string& path) const { return fs::relative(path, c.root).string(); }
    void problem(const SrcPos& p, const std::string& m) { c.problems.push_back({p, m}); }

    template <class F>
    void eachLine(const std::string& path, F f) {
        bool ok = false;
        std::string data = readFile(path, &ok);
        if (!ok) {
            problem({rel(path), 0}, "cannot read the file");
            return;
        }
        std::istringstream in(data);
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            f(SrcPos{rel(path), n}, line);
        }
    }

    // Reads frames, objects, looks, rules and weather lines. Looks and rules belong to the object
    // line above them, so the order of lines matters.
    void rooms(const std::string& path) {
        // Points at the newest entry of c.objects. Adding an object may move the vector, so it is
        // set again after each push; a frame line clears it.
        Object* obj = nullptr;
        eachLine(path, [&](const SrcPos& pos, const std::string& line) {
            auto w = words(line);
            if (w.empty()) return;
            std::string k, v;
            if (w[0] == "frame") {
                Frame f;
                f.pos = pos;
                // The helper returns nothing, so reporting and leaving the line can be one
                // statement.
                if (w.size() < 2 || !parseInt(w[1], f.id)) return problem(pos, "frame needs an id");
                for (size_t i = 2; i < w.size(); ++i) {
                    if (!splitKV(w[i], k, v)) return problem(pos, "expected key=value, found '" + w[i] + "'");
                    if (k == "grafica") f.grafica = v;
                    else if (k == "title") f.title = v;
                    else if (k == "mood") f.mood = v;
                    else if (k == "testo") f.testo = v;
                    else if (k == "soundtrack") f.soundtrack = v;
                    else if (k == "volume") { if (!parseDouble(v, f.volume)) problem(pos, "volume is not a number"); }
                    else if (k == "back") { if (!parseInt(v, f.back)) problem(pos, "back is not a frame id"); }
                    else problem(pos, "unknown frame key '" + k + "'");
                }
                // An unknown key is only reported and the frame is kept, but a word without '='
                // drops the whole line.
                c.frames.push_back(f);
                obj = nullptr;
            } else if (w[0] == "object") {
                Object o;
                o.pos = pos;
                if (w.size() < 2 || !parseInt(w[1], o.id)) return problem(pos, "object needs an id");
                // The last two digits number the object within its frame: 100203 - 3 gives frame
                // 100200.
                o.frame = o.id - o.id % 100;
                for (size_t i = 2; i < w.size(); ++i) {
                    if (!splitKV(w[i], k, v)) return problem(pos, "expected key=value, found '" + w[i] + "'");
                    if (k == "state") { if (!parseInt(v, o.state)) problem(pos, "state is not a number"); }
                    else if (k == "name") o.name = v;
                    else problem(pos, "unknown object key '" + k + "'");
                }
                c.objects.push_back(o);
                obj = &c.objects.back();
            } else if (w[0] == "look") {
                if (!obj) return problem(pos, "look outside an object");
                Look l;
                l.pos = pos;
                // Exactly seven words are needed: the word look, the state, the picture, and four
                // numbers for the hotspot.
                if (w.size() != 7 || !parseInt(w[1], l.state) || !parseInt(w[3], l.x) || !parseInt(w[4], l.y) ||
                    !parseInt(w[5], l.w) || !parseInt(w[6], l.h))
                    return problem(pos, "look needs: STATE GRAFICA X Y W H");
                // A '-' stands for no picture and is stored as an empty name.
                l.grafica = w[2] == "-" ? "" : w[2];
                // Asked before the push, since afterwards the look would find itself.
                if (obj->look(l.state)) problem(pos, "second look for state " + w[1]);
                obj->looks.push_back(l);
            } else if (w[0] == "rule") {
                if (!obj) return problem(pos, "rule outside an object");
                Rule r;
                r.pos = pos;
                r.objectId = obj->id;
                if (w.size() < 2 || !parseInt(w[1], r.state)) return problem(pos, "rule needs a state");
                for (size_t i = 2; i < w.size(); ++i) {
                    // Values that hold '=' themselves, as in require and set, survive because the
                    // cut is at the first one.
                    if (!splitKV(w[i], k, v)) return problem(pos, "expected key=value, found '" + w[i] + "'");
                    if (k == "require") r.richiedeStato = v;
                    else if (k == "item") r.richiedeItem = v;
                    else if (k == "text") r.conTesto = v;
                    else if (k == "easy") r.conTestoEasy = v;
                    else if (k == "audio") r.conAudio = v;
                    else if (k == "volume") { if (!parseDouble(v, r.volume)) problem(pos, "volume is not a number"); }
                    else if (k == "set") r.setStato = v;
                    else if (k == "items") r.setItem = v;
                    else if (k == "pages") r.addPagine = v;
                    else if (k == "goto") r.vaiFrame = v;
                    else problem(pos, "unknown rule key '" + k + "'");
                }
                c.rules.push_back(r);
            } else if (vh::weather::isWeatherWord(w[0])) {
                // Joins the words again with single blanks, so the stored text is free of
                // comments, quotes and extra spacing.
                std::string text;
                for (const auto& word : w) text += (text.empty() ? "" : " ") + word;
                std::vector<std::string> found;
                auto l = vh::weather::parseLine(text, found);
                for (const auto& p : found) problem(pos, p);
                // Kept whenever the parser returns a result, even if it also named problems.
                if (l) c.weather.push_back({pos, text, *l});
            } else {
                problem(pos, "unknown line '" + w[0] + "'");
            }
        });
    }

    // Reads blocks of an [id] line followed by "lang: text" lines. It does not use words() on the
    // text, so quotes and a '#' inside it are kept; only a '#' at the start of a line makes a
    // comment.
    void texts(const std::string& path) {
        Text* t = nullptr;
        eachLine(path, [&](const SrcPos& pos, const std::string& raw) {
            std::string line = trim(raw);
            if (line.empty() || line[0] == '#') return;
            if (line[0] == '[') {
                size_t close = line.find(']');
                Text nt;
                nt.pos = pos;
                if (close == std::string::npos || !parseInt(line.substr(1, close - 1), nt.id) || nt.id < 1)
                    return problem(pos, "a text starts with [id]");
                std::string k, v;
                for (auto& w : words(line.substr(close + 1))) {
                    // A duration that is no number fails this test and is reported as an unknown
                    // key.
                    if (splitKV(w, k, v) && k == "durata" && parseDouble(v, nt.durata)) continue;
                    problem(pos, "unknown text key '" + w + "'");
                }
                c.texts.push_back(nt);
                // Taken again for each new text, because the push may have moved the vector.
                t = &c.texts.back();
                return;
            }
            // Only the first colon parts the language from the text, so the text may contain
            // colons.
            size_t colon = line.find(':');
            if (!t || colon == std::string::npos) return problem(pos, "expected 'lang: text'");
            std::string lang = trim(line.substr(0, colon));
            if (std::find(kLanguages.begin(), kLanguages.end(), lang) == kLanguages.end())
                return problem(pos, "unknown language '" + lang + "'");
            std::string value = trim(line.substr(colon + 1));
            std::string out;
            // Turns a backslash followed by n into a line break and leaves other backslashes
            // alone. Trimming came first, so a break written at the end of the text is kept.
            for (size_t i = 0; i < value.size(); ++i) {
                if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
                    out += '\n';
                    ++i;
                } else {
                    out += value[i];
                }
            }
            // A second line for a language is reported and then replaces the first.
            if (t->lang.count(lang)) problem(pos, "second '" + lang + "' line");
            t->lang[lang] = out;
        });
    }

    void items(const std::string& path) {
        eachLine(path, [&](const SrcPos& pos, const std::string& line) {
            auto w = words(line);
            if (w.empty()) return;
            if (w[0] != "item" || w.size() < 2) return problem(pos, "expected: item KEY pickup=.. text=.. label=..");
            Item it;
            it.pos = pos;
            it.key = w[1];
            std::string k, v;
            for (size_t i = 2; i < w.size(); ++i) {
                if (!splitKV(w[i], k, v)) return problem(pos, "expected key=value, found '" + w[i] + "'");
                if (k == "pickup") it.pickup = v;
                else if (k == "text") it.description = v;
                else if (k == "label") it.label = v;
                else problem(pos, "unknown item key '" + k + "'");
            }
            c.items.push_back(it);
        });
    }

    // Reads both kinds of asset line. They share the layout kind, path, size or length, recipe, so
    // the first four words are required and their places are fixed.
    void assets(const std::string& path) {
        eachLine(path, [&](const SrcPos& pos, const std::string& line) {
            auto w = words(line);
            if (w.empty()) return;
            Asset a;
            a.pos = pos;
            if (w.size() < 4) return problem(pos, "expected: picture PATH WxH RECIPE ... or sound NAME SECONDS RECIPE ...");
            if (w[0] == "picture") {
                // parseSize lets zero and negative sizes through, so they are refused here.
                if (!parseSize(w[2], a.w, a.h) || a.w < 1 || a.h < 1) return problem(pos, "bad size '" + w[2] + "'");
            } else if (w[0] == "sound") {
                a.sound = true;
                if (!parseDouble(w[2], a.seconds) || a.seconds <= 0) return problem(pos, "bad length '" + w[2] + "'");
            } else {
                return problem(pos, "unknown line '" + w[0] + "'");
            }
            a.path = w[1];
            a.recipe = w[3];
            std::string k, v;
            // Words with '=' become options, where a repeated key keeps its last value; the others
            // are arguments for the recipe, in written order.
            for (size_t i = 4; i < w.size(); ++i) {
                if (splitKV(w[i], k, v)) a.opts[k] = v;
                else a.args.push_back(w[i]);
            }
            c.assets.push_back(a);
        });
    }

    // Reads sheet lines and the frame lines below them. The first word of a frame line is its name
    // and the rest may come in any order, a later word overriding an earlier one that sets the
    // same field.
    void sheets(const std::string& path) {
        SheetSpec* s = nullptr;
        eachLine(path, [&](const SrcPos& pos, const std::string& line) {
            auto w = words(line);
            if (w.empty()) return;
            if (w[0] == "sheet") {
                SheetSpec ns;
                ns.pos = pos;
                if (w.size() != 3 || !parseSize(w[2], ns.w, ns.h)) return problem(pos, "expected: sheet ID WxH");
                ns.id = w[1];
                c.sheets.push_back(ns);
                s = &c.sheets.back();
                return;
            }
            if (!s) return problem(pos, "sheet frame outside a sheet");
            SheetFrameSpec f;
            f.pos = pos;
            f.name = w[0];
            for (size_t i = 1; i < w.size(); ++i) {
                const std::string& x = w[i];
                int a = 0, b = 0;
                if (x == "untrimmed") {
                    f.untrimmed = true;
                } else if (x == "whole") {
                    f.untrimmed = true;
                    // The word whole is short for an untrimmed frame the size of the full screen.
                    f.size = {1280, 800};
                } else if (x == "at" && i + 1 < w.size() && parsePair(w[i + 1], a, b)) {
                    f.at = {{a, b}};
                    // The position is a word of its own after "at", so it is stepped over here.
                    ++i;
                } else if (x[0] == '@') {
                    // The canvas part is optional: "@10,20/300x200" gives place 10,20 and canvas
                    // 300 by 200, and "@10,20" gives the place alone.
                    std::string p = x.substr(1);
                    size_t slash = p.find('/');
                    if (slash != std::string::npos) {
                        int cw = 0, ch = 0;
                        if (!parseSize(p.substr(slash + 1), cw, ch)) return problem(pos, "bad canvas '" + x + "'");
                        f.canvas = {cw, ch};
                        p = p.substr(0, slash);
                    }
                    if (!parsePair(p, a, b)) return problem(pos, "bad place '" + x + "'");
                    f.place = {{a, b}};
                } else if (x.rfind("same=", 0) == 0) {
                    f.same = x.substr(5);
                } else if (parseSize(x, a, b)) {
                    // A bare size such as 64x32 is tried after the named forms; whatever fails
                    // here is unknown, and the whole frame line is dropped.
                    f.size = {{a, b}};
                } else {
                    return problem(pos, "unknown sheet frame word '" + x + "'");
                }
            }
            s->frames.push_back(f);
        });
    }

    // Takes the first word of each line as a frame id and ignores the rest. The place is kept so
    // the check can point at the line if the frame does not exist.
    void codeFrames(const std::string& path) {
        eachLine(path, [&](const SrcPos& pos, const std::string& line) {
            auto w = words(line);
            if (w.empty()) return;
            int id = 0;
            if (!parseInt(w[0], id)) return problem(pos, "expected a frame id");
            c.codeFrames.push_back({id, pos});
        });
    }
};

}  // namespace

// Does not stop on bad content: the caller must look at the problems list. The main lists must
// exist or they are reported, while the folders may be absent.
Content load(const std::string& root) {
    Content c;
    // Set before reading, because the reader makes its paths relative to it.
    c.root = root;
    Reader r{c};
    for (auto& f : filesIn(root + "/content/rooms", ".txt")) r.rooms(f);
    for (auto& f : filesIn(root + "/content/texts", ".txt")) r.texts(f);
    r.items(root + "/content/items.txt");
    r.assets(root + "/content/assets.txt");
    // Frames and puzzles that name pictures and sounds of their own keep them
    // in a list of their own beside the main one.
    for (auto& f : filesIn(root + "/content/assets", ".txt")) r.assets(f);
    for (auto& f : filesIn(root + "/content/sheets", ".txt")) r.sheets(f);
    r.codeFrames(root + "/content/code_frames.txt");
    // Sorted only once the reading is over, since the text reader holds a pointer into this
    // vector. The language step below needs the order, as it expects text 1 at the front.
    std::sort(c.texts.begin(), c.texts.end(), [](const Text& a, const Text& b) { return a.id < b.id; });
    // Installed languages: those the first text provides.
    if (!c.texts.empty() && c.texts.front().id == 1)
        for (const auto& l : kLanguages)
            if (c.texts.front().lang.count(l) && !c.texts.front().lang.at(l).empty()) c.languages.push_back(l);
    return c;
}

}  // namespace content
