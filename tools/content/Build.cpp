/*
 * Turns the loaded content into the game's resource folder and remakes just the outputs whose
 * inputs changed. The build first gathers jobs, each pairing an output path with a key text of its
 * inputs and a function that writes the file. Hashes of the keys are compared with the manifest of
 * the last run, and the jobs that differ go to a pool of threads that read the content and collect
 * their results under one lock. Once the threads have joined, outputs that dropped out are
 * deleted, and the new manifest is written last.
 */
#include "Build.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "ParticleRecords.h"
#include "WeatherCheck.h"
#include "Pictures.h"
#include "Sheets.h"
#include "Sound.h"

namespace fs = std::filesystem;

namespace content {

namespace {

// Folds the bytes into 64 bits by xor and multiply, wrapping on overflow, and prints 16 hex
// digits, which with the closing zero fill the 17-byte buffer. The result has no spaces, which the
// manifest reader relies on. Any change to this function makes every stored hash differ, so the
// next build remakes everything.
std::string digest(const std::string& s) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// Stream formatting keeps keys short: 1.0 gives "1" and 0.25 gives "0.25", where std::to_string
// would pad both to six decimals.
std::string num(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// The frame's part of a picture key, used for its background and for an atlas whose sheet id is
// the frame's number. Object order counts, so the same objects listed in another order give
// another key and a repaint.
std::string frameKey(const Frame& f, const std::vector<const Object*>& objs) {
    std::string k = std::to_string(f.id) + "|" + f.grafica + "|" + f.title + "|" + f.mood;
    for (const Object* o : objs) {
        k += "|" + std::to_string(o->id) + ":" + o->name;
        for (const auto& l : o->looks)
            k += "," + std::to_string(l.x) + "," + std::to_string(l.y) + "," + std::to_string(l.w) + "," + std::to_string(l.h);
    }
    return k;
}

// One output file. The functions stored here hold references into the Content given to build,
// which therefore has to stay alive and unchanged until the workers have joined.
struct Job {
    std::string out;  // path in the resource folder
    // Whether an existing file is kept is judged by this text, not by the file's bytes, so a new
    // input of a make function has to be added here as well.
    std::string key;  // what it is made from
    // Runs on a worker thread, beside other jobs. It reports failure by returning false with err
    // filled; an exception that left it would end the whole program.
    std::function<bool(const std::string& full, std::string& err)> make;
};

// The message is allocated by SQLite and has to go back through sqlite3_free; it is copied into
// error first.
bool exec(sqlite3* db, const std::string& sql, std::string& error) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        error = msg ? msg : "sqlite error";
        sqlite3_free(msg);
        return false;
    }
    return true;
}

}  // namespace

// Builds the database under a temporary name and renames it at the end, so a failure on the way
// leaves the file at path as it was. False comes with a reason in error.
bool writeDatabase(const Content& c, const std::string& path, std::string& error) {
    std::string schema = readFile(c.root + "/content/schema.sql");
    if (schema.empty()) {
        error = "content/schema.sql is missing";
        return false;
    }
    std::string tmp = path + ".tmp";
    std::error_code ec;
    // SQLite would open a leftover temporary file and add to it, so it has to go first. A missing
    // file is no error here.
    fs::remove(tmp, ec);
    sqlite3* db = nullptr;
    if (sqlite3_open(tmp.c_str(), &db) != SQLITE_OK) {
        error = "cannot create " + tmp;
        // SQLite usually hands back a handle even when opening fails, and that handle still has to
        // be closed.
        sqlite3_close(db);
        return false;
    }
    // One transaction spans all the inserts; without it SQLite would commit every row separately,
    // which is far slower.
    bool ok = exec(db, schema, error) && exec(db, "BEGIN", error);
    // Runs one statement n times, with bindEach filling in the parameters before each step. After
    // a first failure ok stays false and later calls return at once, so the calls below need no
    // checks between them and error keeps the first cause.
    auto run = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& bindEach, size_t n) {
        if (!ok) return;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db);
            ok = false;
            return;
        }
        for (size_t i = 0; i < n && ok; ++i) {
            // A statement that has been stepped must be reset before it can be bound again.
            // Clearing the bindings makes a parameter the callback leaves out NULL instead of the
            // previous row's value.
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            bindEach(st);  // the callback binds row i; it keeps its own counter
            if (sqlite3_step(st) != SQLITE_DONE) {
                error = sqlite3_errmsg(db);
                ok = false;
            }
        }
        sqlite3_finalize(st);
    };
    // SQLITE_TRANSIENT makes SQLite copy the text during the call. That is needed where the
    // argument is a temporary string, gone before the statement is stepped. An empty string is
    // stored as '' and not as NULL.
    auto text = [](sqlite3_stmt* st, int i, const std::string& s) { sqlite3_bind_text(st, i, s.c_str(), -1, SQLITE_TRANSIENT); };

    // The row counter the callbacks share. It has to be back at 0 before each run, or the next
    // table would start in the middle of its list and read past the end.
    size_t i = 0;
    run("INSERT INTO tab_frame (id_frame, grafica, params, last_visit, testo, volume, back, soundtrack) VALUES (?,?,NULL,0,?,?,?,?)",
        [&](sqlite3_stmt* st) {
            const Frame& f = c.frames[i++];
            sqlite3_bind_int(st, 1, f.id);
            text(st, 2, f.grafica);
            text(st, 3, f.testo);
            sqlite3_bind_double(st, 4, f.volume);
            sqlite3_bind_int(st, 5, f.back);
            text(st, 6, f.soundtrack);
        },
        c.frames.size());
    i = 0;
    run("INSERT INTO tab_oggetti (id_oggetto, id_stato, id_frame) VALUES (?,?,?)",
        [&](sqlite3_stmt* st) {
            const Object& o = c.objects[i++];
            sqlite3_bind_int(st, 1, o.id);
            sqlite3_bind_int(st, 2, o.state);
            sqlite3_bind_int(st, 3, o.frame);
        },
        c.objects.size());
    // A local copy, because the callback refers to its elements and the row count comes from it;
    // it has to outlive the run below.
    std::vector<Rule> rules = c.storedRules();
    i = 0;
    run("INSERT INTO tab_stati (id_oggetto, id_stato, richiedeStato, richiedeItem, conTesto, conTestoEasy, conAudio, volume,"
        " setStato, setItem, addPagine, vaiFrame, grafica, X, Y, W, H) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        [&](sqlite3_stmt* st) {
            const Rule& r = rules[i++];
            sqlite3_bind_int(st, 1, r.objectId);
            sqlite3_bind_int(st, 2, r.state);
            text(st, 3, r.richiedeStato);
            text(st, 4, r.richiedeItem);
            text(st, 5, r.conTesto);
            text(st, 6, r.conTestoEasy);
            text(st, 7, r.conAudio);
            sqlite3_bind_double(st, 8, r.volume);
            text(st, 9, r.setStato);
            text(st, 10, r.setItem);
            // A rule without addPagine is stored as NULL, while one whose text is present but
            // empty is stored as ''.
            if (r.addPagine) text(st, 11, *r.addPagine);
            else sqlite3_bind_null(st, 11);
            text(st, 12, r.vaiFrame);
            // The picture and rectangle come from the object's look in the rule's own state, so
            // rules that share object and state repeat the same values. With no such object or
            // look, the row gets an empty name and zeros.
            const Object* o = c.object(r.objectId);
            const Look* l = o ? o->look(r.state) : nullptr;
            text(st, 13, l ? l->grafica : "");
            sqlite3_bind_int(st, 14, l ? l->x : 0);
            sqlite3_bind_int(st, 15, l ? l->y : 0);
            sqlite3_bind_int(st, 16, l ? l->w : 0);
            sqlite3_bind_int(st, 17, l ? l->h : 0);
        },
        rules.size());
    i = 0;
    run("INSERT INTO tab_inventario (grafica, presente, posizione, testo_pickup, testo_inventario) VALUES (?,0,0,?,?)",
        [&](sqlite3_stmt* st) {
            const Item& it = c.items[i++];
            text(st, 1, it.key);
            text(st, 2, it.pickup);
            text(st, 3, it.description);
        },
        c.items.size());
    // If an insert failed there is no commit, and closing the connection discards the open
    // transaction. The connection must be closed before the file is removed or renamed.
    if (ok) ok = exec(db, "COMMIT", error);
    sqlite3_close(db);
    if (!ok) {
        fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, path, ec);
    if (ec) error = "cannot rename " + tmp;
    return !ec;
}

// Writes a record for every id from 1 to the last, gaps included, so that the record of an id
// stands at position id - 1. Ids 1 and 3 give three records, the second with empty wording and a
// duration of 3.
std::string textTableJson(const Content& c) {
    using oj = nlohmann::ordered_json;
    // Takes the last text's id as the highest, so the texts have to be sorted by id; anything with
    // a larger id earlier in the list would be left out.
    int maxId = c.texts.empty() ? 0 : c.texts.back().id;
    // Where two texts share an id, the later one wins.
    std::map<int, const Text*> byId;
    for (const auto& t : c.texts) byId[t.id] = &t;
    oj records = oj::array();
    for (int id = 1; id <= maxId; ++id) {
        const Text* t = byId.count(id) ? byId[id] : nullptr;
        oj rec = oj::object();
        std::string en = t && t->lang.count("en") ? t->lang.at("en") : "";
        for (const auto& l : kLanguages) {
            bool installed = std::find(c.languages.begin(), c.languages.end(), l) != c.languages.end();
            if (!installed) {
                rec[l] = nullptr;  // not a language of the game
            } else if (t && t->lang.count(l)) {
                rec[l] = t->lang.at(l);
            } else {
                rec[l] = en;  // an installed language without its own wording reads the English one
            }
        }
        double durata = t ? t->durata : 0;
        // Without a positive duration of its own, a text gets two seconds plus one for every 18
        // bytes of English, held between 3 and 10. 90 bytes give 2 + 5 = 7; 9 bytes give 2.5,
        // raised to 3; 200 bytes give about 13.1, cut to 10.
        if (durata <= 0) durata = std::clamp(2.0 + en.size() / 18.0, 3.0, 10.0);
        // Rounded to tenths: 40 bytes give 4.222..., stored as 4.2.
        rec["durata"] = std::round(durata * 10) / 10;
        records.push_back(rec);
    }
    oj root = oj::object();
    root["RECORDS"] = records;
    // Put together by hand to get one record on each line, which a plain dump would not give; the
    // comma is left off after the last one.
    std::string out = "{\"RECORDS\": [\n";
    for (size_t k = 0; k < records.size(); ++k) out += records[k].dump() + (k + 1 < records.size() ? ",\n" : "\n");
    out += "]}\n";
    return out;
}

// Finds the first "view" asset for a picture path, or null. The pointer leads into c.assets and is
// good as long as that list is unchanged.
const Asset* viewOf(const Content& c, const std::string& path) {
    for (const auto& a : c.assets)
        if (!a.sound && a.recipe == "view" && a.path == path) return &a;
    return nullptr;
}

// The set sorts the paths and merges repeats, such as frames that share a background or a "view"
// asset that names the same picture as its frame.
std::vector<std::string> builtPictures(const Content& c) {
    std::set<std::string> out;
    for (const auto& f : c.frames) {
        out.insert("Grafica/" + f.grafica + ".png");
        out.insert("darkness/" + f.grafica + ".png");
    }
    for (const auto& s : c.sheets) out.insert(s.pngPath());
    for (const auto& it : c.items) out.insert("Grafica/" + it.key + ".png");
    for (const auto& a : c.assets)
        if (!a.sound) out.insert(a.path);
    out.insert("Default_1280.png");
    return {out.begin(), out.end()};
}

// Searches one directory completely, for the names in their order of preference, before it turns
// to the next. A second choice under /usr/share/fonts thus beats a first choice under
// /usr/local/share/fonts. Empty when nothing matches, which build reports as an error.
std::string findFont(const std::vector<std::string>& names) {
    for (const char* dir : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        for (const auto& name : names)
            for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
                if (!ec && it->is_regular_file() && it->path().filename() == name) return it->path().string();
    }
    return {};
}

// A problem with one output is added to res.errors and the rest is still made; ok is true just
// when that list stays empty.
BuildResult build(const Content& c, const BuildOptions& o) {
    BuildResult res;
    std::vector<Job> jobs;
    // Part of the picture and sound keys: raising kPainterVersion remakes those even though the
    // content is the same. The database, text and font keys do without it.
    const std::string ver = "v" + std::to_string(kPainterVersion) + "|";

    // The database and the text table.
    {
        std::string k = readFile(c.root + "/content/schema.sql");
        for (const auto& f : c.frames)
            k += "F" + std::to_string(f.id) + f.grafica + "|" + f.testo + "|" + num(f.volume) + "|" + std::to_string(f.back) + "|" + f.soundtrack;
        for (const auto& ob : c.objects) {
            k += "O" + std::to_string(ob.id) + ":" + std::to_string(ob.state);
            for (const auto& l : ob.looks)
                k += "L" + std::to_string(l.state) + l.grafica + std::to_string(l.x) + "," + std::to_string(l.y) + "," +
                     std::to_string(l.w) + "," + std::to_string(l.h);
        }
        // The "P" and "N" marks keep an empty addPagine apart from a missing one, since the
        // database stores the two differently.
        for (const auto& r : c.storedRules())
            k += "R" + std::to_string(r.objectId) + ":" + std::to_string(r.state) + "|" + r.richiedeStato + "|" + r.richiedeItem +
                 "|" + r.conTesto + "|" + r.conTestoEasy + "|" + r.conAudio + "|" + num(r.volume) + "|" + r.setStato + "|" +
                 r.setItem + "|" + (r.addPagine ? "P" + *r.addPagine : "N") + "|" + r.vaiFrame;
        for (const auto& it : c.items) k += "I" + it.key + "|" + it.pickup + "|" + it.description;
        jobs.push_back({"Corvellan.sqlite", k, [&c](const std::string& full, std::string& err) { return writeDatabase(c, full, err); }});
        // The finished text serves as both key and file content. It is captured by value because
        // this local is gone by the time the job runs.
        std::string texts = textTableJson(c);
        jobs.push_back({"testi.json", texts, [texts](const std::string& full, std::string& err) {
                            if (writeFileAtomic(full, texts)) return true;
                            err = "cannot write";
                            return false;
                        }});
    }

    // Backgrounds and darkness overlays, one per background name; a "view"
    // line of the asset list gives a background its see-through openings.
    std::set<std::string> seen;
    // The first frame that names a background decides its picture: a later frame with the same
    // grafica is skipped, and its objects do not enter the key.
    for (const auto& f : c.frames) {
        if (!seen.insert(f.grafica).second) continue;
        auto objs = c.objectsOf(f.id);
        Openings open;
        std::string openKey;
        // A "view" asset without an "open" option leaves the openings empty and the key unchanged.
        // The option's raw text goes into the key, so editing it repaints the background.
        if (const Asset* v = viewOf(c, "Grafica/" + f.grafica + ".png"); v && v->opts.count("open")) {
            openKey = "|open=" + v->opts.at("open");
            parseOpenings(v->opts.at("open"), open);
        }
        jobs.push_back({"Grafica/" + f.grafica + ".png", ver + frameKey(f, objs) + openKey, [&c, &f, open](const std::string& full, std::string& err) {
                            Canvas cv(1280, 800);
                            paintBackground(cv, f, c.objectsOf(f.id), false, open);
                            if (cv.save(full)) return true;
                            err = "cannot save";
                            return false;
                        }});
        // The overlay depends on the mood alone, so moving an object repaints the background but
        // keeps this file.
        jobs.push_back({"darkness/" + f.grafica + ".png", ver + f.mood, [&f](const std::string& full, std::string& err) {
                            Canvas cv(1280, 800);
                            paintDarkness(cv, f.mood);
                            if (cv.save(full)) return true;
                            err = "cannot save";
                            return false;
                        }});
    }

    // Descriptors and their atlases.
    for (const auto& s : c.sheets) {
        std::string src = c.root + "/" + s.jsonPath();
        bool okRead = false;
        std::string json = readFile(src, &okRead);
        std::string perr;
        auto d = okRead ? parseDescriptor(json, perr) : std::nullopt;
        // A descriptor that is missing or does not parse gets neither of its two jobs, and the
        // loop goes on to the next sheet so that one run reports all such errors.
        if (!d) {
            res.errors.push_back(s.jsonPath() + ": " + (okRead ? perr : "missing (run: vh_content pack)"));
            continue;
        }
        jobs.push_back({s.jsonPath(), json, [json](const std::string& full, std::string& err) {
                            if (writeFileAtomic(full, json)) return true;
                            err = "cannot write";
                            return false;
                        }});
        std::string bgKey;
        // When the sheet id is the number of a known frame, that frame's key joins the atlas key,
        // so a change to the scenery or its objects repaints the atlas too. For other ids this
        // part stays empty.
        int fid = 0;
        if (parseInt(s.id, fid))
            if (const Frame* f = c.frame(fid)) bgKey = frameKey(*f, c.objectsOf(fid));
        if (d->frames.empty()) continue;  // an empty descriptor has no atlas picture
        // The job outlives this pass of the loop, so it needs its own hold on the descriptor;
        // sharing it spares a deep copy whenever the function object is copied.
        auto desc = std::make_shared<Descriptor>(*d);
        std::string id = s.id;
        jobs.push_back({s.pngPath(), ver + json + bgKey, [&c, desc, id](const std::string& full, std::string& err) {
                            Canvas cv(desc->contentW, desc->contentH);
                            paintAtlas(cv, *desc, id, c);
                            if (cv.save(full)) return true;
                            err = "cannot save";
                            return false;
                        }});
    }

    // Item icons.
    for (const auto& it : c.items)
        jobs.push_back({"Grafica/" + it.key + ".png", ver + it.key + "|" + it.label, [&it](const std::string& full, std::string& err) {
                            Canvas cv(100, 80);
                            paintItemIcon(cv, it);
                            if (cv.save(full)) return true;
                            err = "cannot save";
                            return false;
                        }});

    // The pictures and sounds of the asset list.
    for (const auto& a : c.assets) {
        // For a background in use, a second job here would write the same path as the first,
        // possibly at the same moment on another thread.
        if (!a.sound && a.recipe == "view") continue;  // a frame background, made above
        std::string key = ver + a.recipe + "|" + std::to_string(a.w) + "x" + std::to_string(a.h) + "|" + num(a.seconds);
        for (auto& w : a.args) key += "|" + w;
        for (auto& [k2, v] : a.opts) key += "|" + k2 + "=" + v;
        if (a.sound) {
            jobs.push_back({"Audio/" + a.path + ".ogg", key, [&a](const std::string& full, std::string& err) {
                                std::vector<float> s;
                                if (!synthesize(a, s)) {
                                    err = "unknown sound recipe " + a.recipe;
                                    return false;
                                }
                                if (writeOgg(full, s, kSoundRate)) return true;
                                err = "cannot write";
                                return false;
                            }});
        } else {
            jobs.push_back({a.path, key, [&a](const std::string& full, std::string& err) {
                                Canvas cv(a.w, a.h);
                                if (!paintAsset(cv, a)) {
                                    err = "unknown picture recipe " + a.recipe;
                                    return false;
                                }
                                if (cv.save(full)) return true;
                                err = "cannot save";
                                return false;
                            }});
        }
    }
    // The key is constant apart from the painter version, so that version is what brings a
    // repaint.
    jobs.push_back({"Default_1280.png", ver + "splash", [](const std::string& full, std::string& err) {
                        Canvas cv(1280, 800);
                        paintSplash(cv);
                        if (cv.save(full)) return true;
                        err = "cannot save";
                        return false;
                    }});

    // The particle type records, joined into the game's one file.
    {
        // Faults found in the sources go straight into res.errors and fail the build, but the
        // bundle that could be joined is still queued.
        std::string bundle = particleBundle(readParticleSources(c.root), res.errors);
        jobs.push_back({kParticleBundlePath, bundle, [bundle](const std::string& full, std::string& err) {
                            if (writeFileAtomic(full, bundle)) return true;
                            err = "cannot write";
                            return false;
                        }});
    }

    // The frames' weather lines, in one file.
    {
        std::string lines = weatherFile(c);
        jobs.push_back({kWeatherPath, lines, [lines](const std::string& full, std::string& err) {
                            if (writeFileAtomic(full, lines)) return true;
                            err = "cannot write";
                            return false;
                        }});
    }

    // Fonts.
    std::vector<std::pair<std::string, std::string>> fonts = {{o.systemFont, kSystemFontPath},
                                                              {o.decorativeFont, kDecorativeFontPath}};
    for (const StandInFont& f : bookFonts()) fonts.push_back({findFont(f.candidates), f.path});
    for (auto [src, dst] : fonts) {
        std::error_code ec;
        if (src.empty() || !fs::exists(src, ec)) {
            res.errors.push_back(std::string(dst) + ": no font file found");
            continue;
        }
        // The source path and file size stand for the font, which saves reading its bytes on every
        // build.
        std::string key = src + "|" + std::to_string(fs::file_size(src, ec));
        jobs.push_back({dst, key, [src](const std::string& full, std::string& err) {
                            std::error_code e;
                            // Copying beside the target and renaming afterwards means the target's
                            // name does not show a half-copied font.
                            fs::copy_file(src, full + ".tmp", fs::copy_options::overwrite_existing, e);
                            if (!e) fs::rename(full + ".tmp", full, e);
                            if (e) err = e.message();
                            return !e;
                        }});
    }

    // What the last build made.
    std::map<std::string, std::string> before, after;
    {
        // Each line holds a hash and a path parted by a space, as written at the end of the build.
        // Since both are read as words, output paths must contain no whitespace. With an empty
        // manifest every job runs.
        std::istringstream in(readFile(o.out + "/.manifest"));
        std::string h, p;
        while (in >> h >> p) before[p] = h;
    }
    std::vector<Job*> todo;
    for (auto& j : jobs) {
        std::string d = digest(j.key);
        std::error_code ec;
        // A file is kept when its path was recorded, its hash is the same and it still exists, so
        // deleting an output by hand is enough to have it made again.
        if (before.count(j.out) && before[j.out] == d && fs::exists(o.out + "/" + j.out, ec)) {
            after[j.out] = d;
            ++res.kept;
        } else {
            // These pointers lead into jobs, which must not grow from here on.
            todo.push_back(&j);
        }
    }
    std::mutex m;
    std::atomic<size_t> next{0};
    auto worker = [&]() {
        // The atomic counter gives each index to one worker. With three jobs and two threads, 0, 1
        // and 2 are worked on, and the draws of 3 and 4 end the two loops.
        for (size_t i; (i = next++) < todo.size();) {
            Job& j = *todo[i];
            std::string full = o.out + "/" + j.out;
            std::error_code ec;
            // Several workers may create the same folder at once, which is harmless since an
            // existing folder is no error. A real failure shows when the job tries to write.
            fs::create_directories(fs::path(full).parent_path(), ec);
            std::string err;
            bool ok = j.make(full, err);
            // Taken after make has returned, so the slow work runs in parallel and just the shared
            // map, counters and error list are guarded.
            std::lock_guard<std::mutex> lock(m);
            if (ok) {
                after[j.out] = digest(j.key);
                ++res.made;
            } else {
                res.errors.push_back(j.out + ": " + err);
            }
        }
    };
    std::vector<std::thread> pool;
    // No more threads than jobs, and at least one: 8 threads for 3 jobs give 3, and with nothing
    // to do a single thread starts and ends at once.
    int n = std::max(1, std::min<int>(o.threads, static_cast<int>(todo.size())));
    for (int t = 0; t < n; ++t) pool.emplace_back(worker);
    // After the joins the results can be read without the lock.
    for (auto& t : pool) t.join();

    // Files the content no longer names.
    for (const auto& [p, h] : before)
        if (!after.count(p)) {
            // This also covers an output whose job failed or could not be queued: it is absent
            // from the new map, so its old file goes too instead of passing for a current one.
            std::error_code ec;
            if (fs::remove(o.out + "/" + p, ec)) ++res.removed;
        }
    // Failed jobs have no line here, so the next build tries them again. The map keeps the lines
    // sorted by path, whatever order the threads finished in.
    std::string man;
    for (const auto& [p, h] : after) man += h + " " + p + "\n";
    writeFileAtomic(o.out + "/.manifest", man);
    res.ok = res.errors.empty();
    return res;
}

}  // namespace content
