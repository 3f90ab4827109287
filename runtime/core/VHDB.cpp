#include "runtime/core/VHDB.h"

#include "runtime/core/GameGeneration.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/loop/Loop.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Settings.h"
#include "runtime/core/Testi.h"

namespace vh {

namespace {

constexpr const char* kTempUpdate = "temp_update.sql";
constexpr const char* kTempTesti = "temp_updateTesti.json";
constexpr const char* kUpdateReplay = "update.sql";
// How often a pending bundle failed, beside it in the temporary folder.
constexpr const char* kUpdateTries = "temp_update.sql.tries";
constexpr int kBundleTries = 2;

enum StmtId {
    kGetFrame,
    kSetLastVisit,
    kSetFrameParams,
    kGetLastFrame,
    kGetOggetti,
    kGetStati,
    kGetInventario,
    kMaxPosizione,
    kAddItem,
    kRemoveItem,
    kSetStato,
    kGetStato,
    kAddBookPage,
    kGetBookPage,
    kStmtCount
};

// The rule columns, in the order the readers below take them.
constexpr const char* kRuleCols =
    "s.id_oggetto, s.id_stato, s.richiedeStato, s.richiedeItem, s.conTesto, s.conTestoEasy, s.conAudio, "
    "s.volume, s.setStato, s.setItem, s.addPagine, s.vaiFrame";
constexpr int kRuleColCount = 12;

std::string text(sqlite3_stmt* s, int col) {
    const unsigned char* t = sqlite3_column_text(s, col);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s, col)))
             : std::string();
}

std::optional<std::string> optText(sqlite3_stmt* s, int col) {
    if (sqlite3_column_type(s, col) == SQLITE_NULL) return std::nullopt;
    return text(s, col);
}

double number(sqlite3_stmt* s, int col, double whenNull) {
    if (sqlite3_column_type(s, col) == SQLITE_NULL) return whenNull;
    return sqlite3_column_double(s, col);
}

int64_t integer(sqlite3_stmt* s, int col) { return sqlite3_column_int64(s, col); }

// Reads the rule columns starting at `col`.
void readRule(sqlite3_stmt* s, int col, StateRuleRow& r) {
    r.id_oggetto = integer(s, col + 0);
    r.id_stato = static_cast<int>(integer(s, col + 1));
    r.richiedeStato = text(s, col + 2);
    r.richiedeItem = text(s, col + 3);
    r.conTesto = text(s, col + 4);
    r.conTestoEasy = text(s, col + 5);
    r.conAudio = text(s, col + 6);
    r.volume = number(s, col + 7, 1);
    r.setStato = text(s, col + 8);
    r.setItem = text(s, col + 9);
    r.addPagine = optText(s, col + 10);
    r.vaiFrame = text(s, col + 11);
}

void readLook(sqlite3_stmt* s, int col, std::string& grafica, double& X, double& Y, double& W, double& H) {
    grafica = text(s, col);
    X = number(s, col + 1, 0);
    Y = number(s, col + 2, 0);
    W = number(s, col + 3, 0);
    H = number(s, col + 4, 0);
}

int64_t nowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

// The tables and columns the game reads. The look of a state (grafica, X, Y,
// W, H) lives in tab_stati or in tab_oggetti.
struct TableColumns {
    const char* table;
    std::vector<std::string> columns;
};
const TableColumns kSchemaTables[] = {
    {"tab_frame", {"id_frame", "grafica", "params", "last_visit", "testo", "volume", "back", "soundtrack"}},
    {"tab_oggetti", {"id_oggetto", "id_stato", "id_frame"}},
    {"tab_stati",
     {"id_oggetto", "id_stato", "richiedeStato", "richiedeItem", "conTesto", "conTestoEasy", "conAudio", "volume",
      "setStato", "setItem", "addPagine", "vaiFrame"}},
    {"tab_inventario", {"grafica", "presente", "posizione", "testo_pickup", "testo_inventario"}},
    {"tab_libro", {"id", "id_pagina"}},
};
const std::vector<std::string> kLookColumns = {"grafica", "X", "Y", "W", "H"};

// Whether an SQLite result says that the file itself is damaged, as against
// a trouble of the moment (a disk error, a full disk, a lock, no permission,
// no memory), which leaves the file as good as it was.
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

// Why a file cannot be played on: damaged (to be set aside) or not now.
struct OpenFault {
    bool damaged;
    std::string why;
};

OpenFault faultOf(sqlite3* db) {
    const int rc = sqlite3_extended_errcode(db);
    return {isDamage(rc), sqlite3_errmsg(db)};
}

// The column names of a table (none when there is no such table); a fault
// when the schema cannot be read.
std::vector<std::string> columnsOf(sqlite3* db, const char* table, std::optional<OpenFault>* fault = nullptr) {
    std::vector<std::string> out;
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1)", -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(s, 1, table, -1, SQLITE_STATIC);
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) out.push_back(text(s, 0));
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE && fault) *fault = faultOf(db);
    sqlite3_finalize(s);
    return out;
}

bool hasAll(const std::vector<std::string>& have, const std::vector<std::string>& wanted) {
    return std::all_of(wanted.begin(), wanted.end(),
                       [&](const std::string& c) { return std::find(have.begin(), have.end(), c) != have.end(); });
}

// Why the connection is not on a game database this version can play on;
// nothing when it is. Reads the whole file's structure (PRAGMA quick_check).
// A read that fails for a reason of the moment is not damage.
std::optional<OpenFault> schemaFault(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr) != SQLITE_OK) {
        OpenFault f = faultOf(db);
        sqlite3_finalize(s);
        return f;
    }
    int rc = sqlite3_step(s);
    std::optional<OpenFault> fault;
    if (rc == SQLITE_ROW) {
        const std::string first = text(s, 0);
        if (first != "ok") fault = OpenFault{true, "damaged: " + first};
    } else if (rc != SQLITE_DONE) {
        fault = faultOf(db);
    }
    sqlite3_finalize(s);
    if (fault) return fault;
    for (const auto& t : kSchemaTables) {
        auto have = columnsOf(db, t.table, &fault);
        if (fault) return fault;
        if (have.empty()) return OpenFault{true, std::string("no table ") + t.table};
        if (!hasAll(have, t.columns)) return OpenFault{true, std::string("a column of ") + t.table + " is missing"};
    }
    auto stati = columnsOf(db, "tab_stati", &fault);
    auto oggetti = columnsOf(db, "tab_oggetti", &fault);
    if (fault) return fault;
    if (!hasAll(stati, kLookColumns) && !hasAll(oggetti, kLookColumns))
        return OpenFault{true, "the look of the states (grafica, X, Y, W, H) is missing"};
    return std::nullopt;
}

// Ends a bundle statement once the bundle's deadline has passed.
struct BundleWatch {
    const VHDB::Clock* clock;
    std::chrono::steady_clock::time_point deadline;
};
int bundleProgress(void* p) {
    auto* w = static_cast<BundleWatch*>(p);
    const auto now = *w->clock ? (*w->clock)() : std::chrono::steady_clock::now();
    return now > w->deadline;
}

int countCommit(void* counter) {
    ++*static_cast<uint64_t*>(counter);
    return 0;
}

// A stable fingerprint of a file's bytes (FNV-1a), to know a bundle again.
std::string fingerprint(std::string_view data) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : data) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// The number of a bundle: a number or decimal text.
std::optional<double> bundleNumber(const nlohmann::json& b) {
    if (!b.is_object() || !b.contains("currentUpdate")) return std::nullopt;
    const auto& v = b["currentUpdate"];
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        try {
            const std::string s = v.get<std::string>();
            size_t used = 0;
            double d = std::stod(s, &used);
            if (used == s.size()) return d;
        } catch (...) {
        }
    }
    return std::nullopt;
}

}  // namespace

struct VHDB::Cache {
    sqlite3_stmt* stmts[kStmtCount] = {};
    int64_t lastVisitedThisRun = 0;
};

VHDB::VHDB() : cache_(std::make_unique<Cache>()) {
    openDefault();
    exitListener_ = engine::loop().addSystemListener([this](const std::string& type) {
        if (type == "applicationExit") close();
    });
}

VHDB::~VHDB() {
    if (exitListener_ && engine::Loop::exists()) engine::loop().removeSystemListener(exitListener_);
    close();
}

// ---- connection ----------------------------------------------------------

void VHDB::close() {
    for (auto& s : cache_->stmts) {
        if (s) sqlite3_finalize(s);
        s = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    onPlayerCopy_ = false;
    // A step open now loses its transaction with the connection.
    if (txnOpen_) stepFailed_ = true;
    txnOpen_ = false;
}

VHDB::Open VHDB::openPath(const std::string& path, bool readOnly, std::string* fault) {
    sqlite3* db = nullptr;
    // One connection used from the loop's thread only: no locking per call.
    int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        engine::print("VHDB: cannot open " + path + ": " + why);
        if (fault) *fault = why;
        if (db) sqlite3_close_v2(db);
        return isDamage(rc) ? Open::Damaged : Open::Unavailable;
    }
    sqlite3_extended_result_codes(db, 1);
    // A file that is not a database fails on its first read: check now, so a
    // failed open keeps the connection that works. A read that fails for a
    // reason of the moment (the disk, a lock) says nothing about the file.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        OpenFault f = faultOf(db);
        engine::print("VHDB: " + path + (f.damaged ? " is not a database: " : " cannot be read now: ") + f.why);
        if (fault) *fault = f.why;
        sqlite3_close_v2(db);
        return f.damaged ? Open::Damaged : Open::Unavailable;
    }
    // The player's copy must be a game database this version plays on: a
    // copy that is not keeps the connection where it was.
    if (!readOnly) {
        if (auto f = schemaFault(db)) {
            engine::print("VHDB: " + path + (f->damaged ? " is not a game database: " : " cannot be read now: ") + f->why);
            if (fault) *fault = f->why;
            sqlite3_close_v2(db);
            return f->damaged ? Open::Damaged : Open::Unavailable;
        }
    }
    close();
    db_ = db;
    onPlayerCopy_ = !readOnly;
    sqlite3_commit_hook(db_, countCommit, &commits_);
    prepareSchema();
    return Open::Ok;
}

VHDB::Open VHDB::openPlayerCopy(std::string* fault) {
    auto p = engine::files().path(engine::Folder::Documents, kDbFile);
    if (!p) return Open::Unavailable;
    // SQLite may delete or rewrite the journal files of a copy it finds is
    // not a database. They belong to that copy: keep what they held, so a
    // damaged copy is set aside with its journal whole.
    auto& files = engine::files();
    const auto docs = engine::Folder::Documents;
    std::vector<std::pair<std::string, std::string>> journal;
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string side = std::string(kDbFile) + suffix;
        if (files.exists(docs, side))
            if (auto bytes = files.read(docs, side)) journal.emplace_back(side, std::move(*bytes));
    }
    Open r = openPath(*p, false, fault);
    if (r == Open::Ok) playerCopyUnavailable_ = false;
    if (r == Open::Damaged)
        for (auto& [side, bytes] : journal)
            if (files.read(docs, side) != bytes) files.write(docs, side, bytes);
    return r;
}

bool VHDB::openShipped() {
    auto p = engine::files().path(engine::Folder::Resource, kDbFile);
    return p && openPath(*p, true) == Open::Ok;
}

bool VHDB::playerCopyPresent() {
    auto p = engine::files().path(engine::Folder::Documents, kDbFile);
    struct stat st {};
    return p && ::lstat(p->c_str(), &st) == 0;
}

// Whether what stands at the player's copy is a regular file (or a link to one).
bool VHDB::playerCopyIsFile() {
    auto p = engine::files().path(engine::Folder::Documents, kDbFile);
    struct stat st {};
    return p && ::stat(p->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool VHDB::setPlayerCopyAside(const std::string& why) {
    auto& files = engine::files();
    const auto docs = engine::Folder::Documents;
    auto aside = files.moveAside(docs, kDbFile, "damaged");
    if (!aside) {
        engine::print("VHDB: the player's database (" + why + ") cannot be moved aside");
        return false;
    }
    // Its journal goes with it: it belongs to that file, not to a fresh copy.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string side = std::string(kDbFile) + suffix;
        if (files.exists(docs, side) && !files.moveAside(docs, side, "damaged")) files.remove(docs, side);
    }
    engine::print("VHDB: the player's database cannot be played (" + why + "); kept as " + *aside +
                  ", a new game starts from a fresh copy");
    replayOnNewCopy_ = true;
    return true;
}

bool VHDB::openDefault() {
    if (playerCopyPresent()) {
        std::string fault;
        Open r = Open::Damaged;
        if (playerCopyIsFile()) r = openPlayerCopy(&fault);
        else fault = "not a file";
        if (r == Open::Ok) return true;
        if (r == Open::Damaged) {
            setPlayerCopyAside(fault.empty() ? "cannot be opened" : fault);
        } else {
            // Nothing is wrong with the file: it stays where it is, whole,
            // and the next start opens it again.
            playerCopyUnavailable_ = true;
            engine::print("VHDB: the player's database cannot be opened now (" +
                          (fault.empty() ? std::string("cannot be opened") : fault) +
                          "); it is left as it is, and the game runs on the shipped copy, read only, until it "
                          "opens (free some space on the disk and start the game again)");
        }
    }
    return openShipped();
}

void VHDB::prepareSchema() {
    // Where the look of a state lives: the object table or the rule table.
    lookInRules_ = true;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name FROM pragma_table_info('tab_oggetti')", -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW)
            if (text(s, 0) == "grafica") lookInRules_ = false;
    }
    sqlite3_finalize(s);

    // The whole database fits in memory: a page once read stays in the
    // cache, so the queries of a tap read no file.
    sqlite3_exec(db_, "PRAGMA cache_size=-32768; PRAGMA mmap_size=67108864;", nullptr, nullptr, nullptr);

    if (onPlayerCopy_) {
        // Commits without waiting for the disk at each write: the journal
        // keeps every write atomic.
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
        // Lookups by id must not scan the tables: the indexes are made on the
        // player's copy when no index serves them yet (they add no meaning to
        // the schema).
        struct Wanted {
            const char* name;
            const char* table;
            std::vector<std::string> columns;
        } wanted[] = {
            {"vh_oggetti_frame", "tab_oggetti", {"id_frame", "id_oggetto", "id_stato"}},
            {"vh_oggetti_id", "tab_oggetti", {"id_oggetto"}},
            {"vh_stati_oggetto", "tab_stati", {"id_oggetto", "id_stato"}},
            {"vh_frame_id", "tab_frame", {"id_frame"}},
            {"vh_inventario_grafica", "tab_inventario", {"grafica"}},
        };
        for (const auto& w : wanted) {
            if (hasIndex(w.table, w.columns)) continue;
            std::string cols;
            for (const auto& c : w.columns) cols += (cols.empty() ? "" : ", ") + c;
            std::string sql = std::string("CREATE INDEX IF NOT EXISTS ") + w.name + " ON " + w.table + "(" + cols + ")";
            sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
        }
        // A page is in the book once. A copy made before the book had a key
        // may hold a page twice: the later rows go (the book keeps its
        // order), then the key holds it.
        if (!hasIndex("tab_libro", {"id_pagina"})) {
            sqlite3_exec(db_,
                         "BEGIN; DELETE FROM tab_libro WHERE id NOT IN (SELECT MIN(id) FROM tab_libro GROUP BY "
                         "id_pagina); CREATE UNIQUE INDEX IF NOT EXISTS vh_libro_pagina ON tab_libro(id_pagina); "
                         "COMMIT;",
                         nullptr, nullptr, nullptr);
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
}

// Whether the columns are the table's integer primary key, or the leading
// columns of one of its indexes.
bool VHDB::hasIndex(const std::string& table, const std::vector<std::string>& columns) {
    sqlite3_stmt* s = nullptr;
    if (columns.size() == 1 &&
        sqlite3_prepare_v2(db_, "SELECT name, type, pk FROM pragma_table_info(?1)", -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        int pkColumns = 0;
        bool integerKey = false;
        while (sqlite3_step(s) == SQLITE_ROW) {
            if (sqlite3_column_int(s, 2) == 0) continue;
            ++pkColumns;
            integerKey = text(s, 0) == columns[0] && sqlite3_stricmp(text(s, 1).c_str(), "INTEGER") == 0;
        }
        sqlite3_finalize(s);
        if (pkColumns == 1 && integerKey) return true;
    }
    std::vector<std::string> indexes;
    if (sqlite3_prepare_v2(db_, "SELECT name FROM pragma_index_list(?1)", -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW) indexes.push_back(text(s, 0));
    }
    sqlite3_finalize(s);
    for (const auto& index : indexes) {
        std::vector<std::string> cols;
        if (sqlite3_prepare_v2(db_, "SELECT name FROM pragma_index_info(?1) ORDER BY seqno", -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, index.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(s) == SQLITE_ROW) cols.push_back(text(s, 0));
        }
        sqlite3_finalize(s);
        if (cols.size() >= columns.size() && std::equal(columns.begin(), columns.end(), cols.begin())) return true;
    }
    return false;
}

sqlite3_stmt* VHDB::stmt(int which) {
    if (!db_) return nullptr;
    sqlite3_stmt*& s = cache_->stmts[which];
    if (s) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return s;
    }
    std::string look = lookInRules_ ? "s.grafica, s.X, s.Y, s.W, s.H" : "o.grafica, o.X, o.Y, o.W, o.H";
    std::string sql;
    switch (which) {
        case kGetFrame:
            sql = "SELECT id_frame, grafica, params, last_visit, testo, volume, back, soundtrack "
                  "FROM tab_frame WHERE id_frame = ?1 LIMIT 1";
            break;
        // At least a second after every other visit, so that frames entered
        // within one second keep their order for the next run too.
        case kSetLastVisit:
            sql = "UPDATE tab_frame SET last_visit = MAX(?1, (SELECT COALESCE(MAX(last_visit), 0) + 1 "
                  "FROM tab_frame WHERE id_frame <> ?2)) WHERE id_frame = ?2";
            break;
        case kSetFrameParams: sql = "UPDATE tab_frame SET params = ?1 WHERE id_frame = ?2"; break;
        case kGetLastFrame:
            sql = "SELECT id_frame FROM tab_frame WHERE last_visit <> 0 AND last_visit = "
                  "(SELECT MAX(last_visit) FROM tab_frame WHERE last_visit <> 0) ORDER BY rowid";
            break;
        case kGetOggetti:
            // Ordered by the caller (object id, then rule storage order):
            // sorting a few dozen rows here is cheaper than SQLite's sorter.
            sql = "SELECT o.id_oggetto, o.id_stato, o.id_frame, s.rowid, " + std::string(kRuleCols) + ", " + look +
                  " FROM tab_oggetti o LEFT JOIN tab_stati s ON s.id_oggetto = o.id_oggetto AND s.id_stato = "
                  "o.id_stato WHERE o.id_frame = ?1";
            break;
        case kGetStati:
            // Ordered by the caller (rule storage order).
            sql = "SELECT s.rowid, " + std::string(kRuleCols) + ", " +
                  (lookInRules_ ? "s.grafica, s.X, s.Y, s.W, s.H" : "'', 0, 0, 0, 0") +
                  " FROM tab_oggetti o JOIN tab_stati s ON s.id_oggetto = o.id_oggetto AND s.id_stato = o.id_stato "
                  "WHERE o.id_frame = ?1";
            break;
        case kGetInventario:
            sql = "SELECT grafica, presente, posizione, testo_pickup, testo_inventario FROM tab_inventario "
                  "WHERE presente = 1 ORDER BY posizione";
            break;
        case kMaxPosizione: sql = "SELECT MAX(posizione) FROM tab_inventario WHERE presente = 1"; break;
        case kAddItem: sql = "UPDATE tab_inventario SET presente = 1, posizione = ?1 WHERE grafica = ?2"; break;
        case kRemoveItem: sql = "UPDATE tab_inventario SET presente = 0, posizione = 0 WHERE grafica = ?1"; break;
        case kSetStato: sql = "UPDATE tab_oggetti SET id_stato = ?1 WHERE id_oggetto = ?2"; break;
        case kGetStato: sql = "SELECT id_stato FROM tab_oggetti WHERE id_oggetto = ?1 LIMIT 1"; break;
        case kAddBookPage:
            sql = "INSERT INTO tab_libro (id_pagina) SELECT ?1 WHERE NOT EXISTS "
                  "(SELECT 1 FROM tab_libro WHERE id_pagina = ?1)";
            break;
        case kGetBookPage: sql = "SELECT id, id_pagina FROM tab_libro ORDER BY id"; break;
        default: return nullptr;
    }
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        engine::print(std::string("VHDB: ") + sqlite3_errmsg(db_));
        sqlite3_finalize(s);
        s = nullptr;
    }
    return s;
}

// ---- plain queries -----------------------------------------------------------

bool VHDB::query(const std::string& sql) {
    if (!db_) return false;
    if (!beforeWrite("query")) return false;
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        engine::print("VHDB: query failed: " + std::string(err ? err : sqlite3_errstr(rc)));
        sqlite3_free(err);
        writeFailed();
        return false;
    }
    return true;
}

bool VHDB::exec(const char* sql) {
    if (!db_) return false;
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        engine::print(std::string("VHDB: ") + sql + " failed: " + (err ? err : sqlite3_errstr(rc)));
        sqlite3_free(err);
        return false;
    }
    return true;
}

bool VHDB::done(int rc, const char* what) {
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    engine::print(std::string("VHDB: ") + what + " failed: " + sqlite3_errmsg(db_));
    return false;
}

// ---- steps -----------------------------------------------------------------------

VHDB::Step::Step(VHDB& db) : db_(&db), uncaught_(std::uncaught_exceptions()) { db_->beginStep(); }

VHDB::Step::~Step() {
    if (db_) db_->endStep(std::uncaught_exceptions() > uncaught_);
}

bool VHDB::Step::end() {
    if (!db_) return false;
    VHDB* db = db_;
    db_ = nullptr;
    return db->endStep(false);
}

bool VHDB::beginStep() {
    ++stepDepth_;
    return true;
}

bool VHDB::endStep(bool abandon) {
    if (abandon) stepFailed_ = true;
    if (--stepDepth_ > 0) return !stepFailed_;
    bool ok = !stepFailed_;
    if (txnOpen_ && db_) {
        if (ok && !sqlite3_get_autocommit(db_)) {
            if (!exec("COMMIT")) ok = false;
        } else if (ok) {
            ok = false;   // the transaction ended under the step (a disk error)
        }
        if (!ok && !sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    }
    if (!ok) engine::print("VHDB: a step of the game could not be written whole; none of it was kept");
    txnOpen_ = false;
    stepFailed_ = false;
    std::vector<std::function<void()>> waiting;
    waiting.swap(onCommit_);
    if (ok)
        for (auto& w : waiting) w();
    return ok;
}

void VHDB::afterCommit(std::function<void()> work) {
    if (!work) return;
    if (stepDepth_ > 0) onCommit_.push_back(std::move(work));
    else work();
}

bool VHDB::beforeWrite(const char* what) {
    if (!db_) return false;
    if (stepDepth_ > 0 && stepFailed_) {
        // The step is lost already: the rest of it is not written either, so
        // that no part of it lands on its own.
        engine::print(std::string("VHDB: ") + what + " not written: its step failed");
        return false;
    }
    if (writeHook_ && !writeHook_(what)) {
        engine::print(std::string("VHDB: ") + what + " failed: the write was refused");
        writeFailed();
        return false;
    }
    if (stepDepth_ > 0 && !txnOpen_) {
        if (!exec("BEGIN IMMEDIATE")) {
            stepFailed_ = true;
            return false;
        }
        txnOpen_ = true;
    }
    return true;
}

void VHDB::writeFailed() {
    if (stepDepth_ > 0) stepFailed_ = true;
}

bool VHDB::write(sqlite3_stmt* s, const char* what) {
    if (!beforeWrite(what)) {
        sqlite3_reset(s);
        return false;
    }
    const bool ok = done(sqlite3_step(s), what);
    sqlite3_reset(s);
    if (!ok) writeFailed();
    return ok;
}

std::optional<FrameRow> VHDB::getFrame(const NumId& frameId) {
    if (!frameId) return std::nullopt;
    sqlite3_stmt* s = stmt(kGetFrame);
    if (!s) return std::nullopt;
    sqlite3_bind_int64(s, 1, *frameId.value());
    std::optional<FrameRow> out;
    int rc = sqlite3_step(s);
    done(rc, "getFrame");
    if (rc == SQLITE_ROW) {
        FrameRow r;
        r.id_frame = integer(s, 0);
        r.grafica = text(s, 1);
        r.params = optText(s, 2);
        r.last_visit = integer(s, 3);
        r.testo = text(s, 4);
        r.volume = number(s, 5, 1);
        r.back = integer(s, 6);
        r.soundtrack = text(s, 7);
        out = std::move(r);
    }
    sqlite3_reset(s);
    return out;
}

void VHDB::setLastVisit(const NumId& frameId) {
    if (!frameId) return;
    sqlite3_stmt* s = stmt(kSetLastVisit);
    if (!s) return;
    sqlite3_bind_int64(s, 1, nowSeconds());
    sqlite3_bind_int64(s, 2, *frameId.value());
    write(s, "setLastVisit");
    cache_->lastVisitedThisRun = *frameId.value();
}

void VHDB::setFrameParams(const NumId& frameId, const nlohmann::json& record) {
    if (!frameId) return;
    sqlite3_stmt* s = stmt(kSetFrameParams);
    if (!s) return;
    std::string j = record.dump();
    sqlite3_bind_text(s, 1, j.data(), static_cast<int>(j.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, *frameId.value());
    write(s, "setFrameParams");
}

int64_t VHDB::getLastFrame() {
    sqlite3_stmt* s = stmt(kGetLastFrame);
    if (!s) return 0;
    // Of frames entered in the same second, the one this run entered last
    // wins; else the first in table order.
    int64_t first = 0;
    bool any = false;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        int64_t id = integer(s, 0);
        if (!any) first = id;
        any = true;
        if (id == cache_->lastVisitedThisRun) {
            first = id;
            break;
        }
    }
    done(rc, "getLastFrame");
    sqlite3_reset(s);
    return first;
}

std::vector<ObjectRow> VHDB::getOggetti(const NumId& frameId) {
    std::vector<ObjectRow> out;
    if (!frameId) return out;
    sqlite3_stmt* s = stmt(kGetOggetti);
    if (!s) return out;
    sqlite3_bind_int64(s, 1, *frameId.value());
    std::vector<std::pair<int64_t, size_t>> order;   // rule rowid (-1: none), position in out
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        ObjectRow r;
        r.id_oggetto = integer(s, 0);
        r.id_stato = static_cast<int>(integer(s, 1));
        r.id_frame = integer(s, 2);
        r.hasRule = sqlite3_column_type(s, 3) != SQLITE_NULL;
        order.emplace_back(r.hasRule ? integer(s, 3) : -1, out.size());
        if (r.hasRule) readRule(s, 4, r.rule);
        readLook(s, 4 + kRuleColCount, r.grafica, r.X, r.Y, r.W, r.H);
        if (r.hasRule && lookInRules_) {
            r.rule.grafica = r.grafica;
            r.rule.X = r.X;
            r.rule.Y = r.Y;
            r.rule.W = r.W;
            r.rule.H = r.H;
        }
        out.push_back(std::move(r));
    }
    done(rc, "getOggetti");
    sqlite3_reset(s);
    // By object id; the rules of one object in the rule table's storage order.
    std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        int64_t ia = out[a.second].id_oggetto, ib = out[b.second].id_oggetto;
        return ia != ib ? ia < ib : a.first < b.first;
    });
    std::vector<ObjectRow> sorted;
    sorted.reserve(out.size());
    for (const auto& o : order) sorted.push_back(std::move(out[o.second]));
    return sorted;
}

std::vector<StateRuleRow> VHDB::getStati(const NumId& frameId) {
    std::vector<StateRuleRow> out;
    if (!frameId) return out;
    sqlite3_stmt* s = stmt(kGetStati);
    if (!s) return out;
    sqlite3_bind_int64(s, 1, *frameId.value());
    std::vector<std::pair<int64_t, size_t>> order;   // rule rowid, position in out
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        StateRuleRow r;
        order.emplace_back(integer(s, 0), out.size());
        readRule(s, 1, r);
        readLook(s, 1 + kRuleColCount, r.grafica, r.X, r.Y, r.W, r.H);
        out.push_back(std::move(r));
    }
    done(rc, "getStati");
    sqlite3_reset(s);
    // The rule table's storage order; a rule reached twice (an object listed
    // twice in the frame) is given once.
    std::sort(order.begin(), order.end());
    std::vector<StateRuleRow> sorted;
    sorted.reserve(out.size());
    for (size_t i = 0; i < order.size(); ++i)
        if (i == 0 || order[i].first != order[i - 1].first) sorted.push_back(std::move(out[order[i].second]));
    return sorted;
}

void VHDB::setOggettoStato(const NumId& objectId, const NumId& state) {
    if (!objectId || !state) {
        engine::print("VHDB: setOggettoStato needs an object id and a state as numbers");
        return;
    }
    sqlite3_stmt* s = stmt(kSetStato);
    if (!s) return;
    sqlite3_bind_int64(s, 1, *state.value());
    sqlite3_bind_int64(s, 2, *objectId.value());
    write(s, "setOggettoStato");
}

std::optional<int> VHDB::getOggettoStato(const NumId& objectId) {
    if (!objectId) return std::nullopt;
    sqlite3_stmt* s = stmt(kGetStato);
    if (!s) return std::nullopt;
    sqlite3_bind_int64(s, 1, *objectId.value());
    std::optional<int> out;
    int rc = sqlite3_step(s);
    done(rc, "getOggettoStato");
    if (rc == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL)
        out = static_cast<int>(integer(s, 0));
    sqlite3_reset(s);
    return out;
}

std::vector<InventoryRow> VHDB::getInventario() {
    std::vector<InventoryRow> out;
    sqlite3_stmt* s = stmt(kGetInventario);
    if (!s) return out;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        InventoryRow r;
        r.grafica = text(s, 0);
        r.presente = static_cast<int>(integer(s, 1));
        r.posizione = static_cast<int>(integer(s, 2));
        r.testo_pickup = text(s, 3);
        r.testo_inventario = text(s, 4);
        out.push_back(std::move(r));
    }
    done(rc, "getInventario");
    sqlite3_reset(s);
    return out;
}

void VHDB::addItem(std::string_view itemKey) {
    sqlite3_stmt* s = stmt(kMaxPosizione);
    if (!s) return;
    int64_t maxPos = 1;
    int rc = sqlite3_step(s);
    done(rc, "addItem");
    if (rc == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL) maxPos = integer(s, 0);
    sqlite3_reset(s);
    s = stmt(kAddItem);
    if (!s) return;
    sqlite3_bind_int64(s, 1, maxPos + 1);
    sqlite3_bind_text(s, 2, itemKey.data(), static_cast<int>(itemKey.size()), SQLITE_TRANSIENT);
    write(s, "addItem");
}

void VHDB::removeItem(std::string_view itemKey) {
    sqlite3_stmt* s = stmt(kRemoveItem);
    if (!s) return;
    sqlite3_bind_text(s, 1, itemKey.data(), static_cast<int>(itemKey.size()), SQLITE_TRANSIENT);
    write(s, "removeItem");
}

void VHDB::addBookPage(std::optional<NumId> pageId) {
    if (!pageId || !*pageId) {
        engine::print("VHDB: Pagina non presente ");
        return;
    }
    sqlite3_stmt* s = stmt(kAddBookPage);
    if (!s) return;
    sqlite3_bind_int64(s, 1, *pageId->value());
    write(s, "addBookPage");
}

std::vector<BookPageRow> VHDB::getBookPage() {
    std::vector<BookPageRow> out;
    sqlite3_stmt* s = stmt(kGetBookPage);
    if (!s) return out;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) out.push_back(BookPageRow{integer(s, 0), integer(s, 1)});
    done(rc, "getBookPage");
    sqlite3_reset(s);
    return out;
}

// ---- game lifecycle ----------------------------------------------------------

void VHDB::reportOpenFailed(std::string_view name, engine::Folder folder) {
    std::string reason = std::string(name) + ": cannot be opened";
    if (auto p = engine::files().path(folder, name)) {
        struct stat st {};
        if (::stat(p->c_str(), &st) != 0) reason = *p + ": " + std::strerror(errno);
        else reason = *p + ": not a readable file";
    }
    engine::print("Reason open failed: " + reason);
}

std::optional<double> VHDB::recordedUpdate() {
    if (!db_) return std::nullopt;
    sqlite3_stmt* s = nullptr;
    std::optional<double> number;
    // A database without the table predates the record: the prepare fails.
    if (sqlite3_prepare_v2(db_, "SELECT numero FROM vh_update WHERE id = 1", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL)
        number = sqlite3_column_double(s, 0);
    sqlite3_finalize(s);
    return number;
}

bool VHDB::runBundle(const nlohmann::json& bundle, double number) {
    if (!db_ || !bundle.contains("query") || !bundle["query"].is_array()) return false;
    // Part of the step open now (a new game's set-up), else a step of its
    // own; a savepoint undoes the bundle alone when it fails.
    Step step(*this);
    if (stepFailed_) return false;
    const bool earlierWrites = txnOpen_;
    if (!txnOpen_) {
        if (!exec("BEGIN IMMEDIATE")) return false;
        txnOpen_ = true;
    }
    if (!exec("SAVEPOINT vh_bundle")) return false;
    bool ok = true;
    // One deadline for the whole bundle: the loop waits for it at most that long.
    BundleWatch watch{&bundleClock_, (bundleClock_ ? bundleClock_() : std::chrono::steady_clock::now()) + bundleTimeLimit_};
    sqlite3_progress_handler(db_, 1000, bundleProgress, &watch);
    for (const auto& q : bundle["query"]) {
        if (!q.is_string()) continue;
        if (writeHook_ && !writeHook_("query")) {
            engine::print("VHDB: query failed: the write was refused");
            ok = false;
            break;
        }
        char* err = nullptr;
        const int rc = sqlite3_exec(db_, q.get_ref<const std::string&>().c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            engine::print("VHDB: query failed: " + std::string(err ? err : sqlite3_errstr(rc)));
            sqlite3_free(err);
            ok = false;
            break;
        }
    }
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    // A bundle that leaves no game database behind (a table dropped) is
    // refused like a failing one.
    if (ok && !sqlite3_get_autocommit(db_)) {
        if (auto why = schemaFault(db_)) {
            engine::print("VHDB: the update leaves no game database (" + why->why + ")");
            ok = false;
        }
    }
    // The bundle's number lands with the bundle, in its transaction: what
    // the database has is told by the database itself.
    if (ok && !sqlite3_get_autocommit(db_)) {
        sqlite3_stmt* s = nullptr;
        ok = exec("CREATE TABLE IF NOT EXISTS vh_update (id INTEGER PRIMARY KEY CHECK (id = 1), numero REAL NOT NULL)") &&
             sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO vh_update (id, numero) VALUES (1, ?1)", -1, &s, nullptr) ==
                 SQLITE_OK &&
             sqlite3_bind_double(s, 1, number) == SQLITE_OK && sqlite3_step(s) == SQLITE_DONE;
        if (!ok) engine::print(std::string("VHDB: the update's number cannot be recorded: ") + sqlite3_errmsg(db_));
        sqlite3_finalize(s);
    }
    if (ok && !sqlite3_get_autocommit(db_) && exec("RELEASE vh_bundle")) return step.end();
    if (!sqlite3_get_autocommit(db_)) {
        if (!exec("ROLLBACK TO vh_bundle") || !exec("RELEASE vh_bundle"))
            engine::print("VHDB: the update cannot be rolled back");
    } else {
        // The failure ended the whole transaction: a step that had written
        // before the bundle has lost those writes too.
        txnOpen_ = false;
        if (earlierWrites) stepFailed_ = true;
    }
    step.end();
    return false;
}

namespace {

// The record beside the database of the bundle that landed in it: the
// settings' mark, the copy replayed on a fresh database ("update.sql"), the
// pending file and its count of failures gone.
void keepBundleRecord(double number) {
    auto& f = engine::files();
    settings.lastUpdate = number;
    saveSettings();
    copyFile(kTempUpdate, engine::Folder::Temporary, kUpdateReplay, engine::Folder::Documents);
    f.remove(engine::Folder::Temporary, kTempUpdate);
    f.remove(engine::Folder::Temporary, kUpdateTries);
}

}  // namespace

// The bundle of a file, or nothing when it does not decode or has no number.
std::optional<std::pair<nlohmann::json, double>> VHDB::readBundle(engine::Folder folder, const char* name) {
    auto raw = engine::files().read(folder, name);
    if (!raw) {
        reportOpenFailed(name, folder);
        return std::nullopt;
    }
    auto bundle = engine::parseJson(*raw);
    auto n = bundle ? bundleNumber(*bundle) : std::nullopt;
    if (!n) {
        engine::print(std::string("VHDB: ") + name + " does not decode");
        return std::nullopt;
    }
    return std::make_pair(std::move(*bundle), *n);
}

// Replays the player's "update.sql" on a fresh copy; lastUpdate tells what
// the copy now has.
void VHDB::replayUpdates() {
    settings.lastUpdate = 0;
    if (engine::files().exists(engine::Folder::Documents, kUpdateReplay)) {
        if (auto b = readBundle(engine::Folder::Documents, kUpdateReplay); b && b->second > 0) {
            if (runBundle(b->first, b->second)) settings.lastUpdate = b->second;
            else engine::print("VHDB: the update " + b->first["currentUpdate"].dump() + " cannot be replayed");
        }
    } else {
        reportOpenFailed(kUpdateReplay, engine::Folder::Documents);
    }
    saveSettings();
}

void VHDB::applyPendingBundle() {
    auto& files = engine::files();
    const auto tmp = engine::Folder::Temporary, docs = engine::Folder::Documents;
    if (!files.exists(tmp, kTempUpdate)) {
        reportOpenFailed(kTempUpdate, tmp);
        return;
    }
    // The database update bundle: applied whole or not at all. One already
    // applied, or that does not decode, is deleted. One that fails is kept
    // for the next try, and after its second failure kept aside.
    auto b = readBundle(tmp, kTempUpdate);
    // What the database has: the number its last bundle recorded in it; a
    // database that predates the record goes by the settings.
    const std::optional<double> recorded = onPlayerCopy_ ? recordedUpdate() : std::nullopt;
    if (b && recorded && b->second == *recorded) {
        // This very bundle is in the database, and the run that applied it
        // was cut before its record beside the database was kept: keep it
        // now, and never run the bundle again.
        engine::print("VHDB: the update " + b->first["currentUpdate"].dump() +
                      " is in the database already; its record is completed");
        keepBundleRecord(*recorded);
        return;
    }
    if (!b || !(b->second > recorded.value_or(settings.lastUpdate)) || !onPlayerCopy_) {
        files.remove(tmp, kTempUpdate);
        files.remove(tmp, kUpdateTries);
        return;
    }
    const double number = b->second;
    const std::string name = b->first["currentUpdate"].dump();
    const std::string print = fingerprint(files.read(tmp, kTempUpdate).value_or(""));
    if (runBundle(b->first, number)) {
        // Recorded beside the database once the step it is part of has landed.
        afterCommit([number] { keepBundleRecord(number); });
        return;
    }
    // The failures of this very bundle (its bytes), across runs.
    int failures = 1;
    if (auto tries = files.loadJson(tmp, kUpdateTries);
        tries && tries->is_object() && tries->value("bundle", std::string()) == print) {
        const auto& n = (*tries)["failures"];
        if (n.is_number_integer()) failures = static_cast<int>(std::clamp<int64_t>(n.get<int64_t>(), 0, 1000)) + 1;
    }
    if (failures < kBundleTries) {
        files.saveJson(tmp, kUpdateTries, {{"bundle", print}, {"failures", failures}});
        engine::print("VHDB: the update " + name + " failed and was rolled back; it is tried again at the next new game");
        return;
    }
    auto aside = files.moveAside(tmp, kTempUpdate, "failed");
    files.remove(tmp, kUpdateTries);
    engine::print("VHDB: the update " + name + " failed and was rolled back; it failed " + std::to_string(failures) +
                  " times and is not tried again" + (aside ? " (kept as " + *aside + ")" : std::string()));
    (void)docs;
}

namespace {

// Why a text table from an update cannot stand in for the player's: the
// rules the text loader takes a player's copy by (records, not fewer than
// the shipped table, the language of the settings in the first record when
// the shipped table has it there). Nothing when it can.
std::optional<std::string> textUpdateFault(const std::optional<nlohmann::json>& j) {
    if (!j) return "it does not decode";
    if (!j->is_object() || !j->contains("RECORDS") || !(*j)["RECORDS"].is_array()) return "it is not a text table";
    const auto& records = (*j)["RECORDS"];
    if (records.empty()) return "it has no texts";
    for (const auto& r : records)
        if (!r.is_object()) return "a record of it is not a text record";
    auto shipped = engine::files().loadJson(engine::Folder::Resource, kTestiFile);
    if (!shipped || !shipped->is_object() || !shipped->contains("RECORDS") || !(*shipped)["RECORDS"].is_array())
        return std::nullopt;
    return unusableBeside(*j, shipped);
}

}  // namespace

void VHDB::installPendingTexts() {
    auto& files = engine::files();
    const auto tmp = engine::Folder::Temporary, docs = engine::Folder::Documents;
    if (files.exists(tmp, kTempTesti)) {
        engine::print("temp_updateTesti.json presente");
        // Decoded and checked before anything is replaced; installed whole
        // (atomically); the mark moves only once it is in.
        auto raw = files.read(tmp, kTempTesti);
        std::optional<nlohmann::json> table = raw ? engine::parseJson(*raw) : std::nullopt;
        if (!raw) {
            engine::print("VHDB: temp_updateTesti.json cannot be read; it is tried again at the next new game");
        } else if (auto why = textUpdateFault(table)) {
            engine::print("VHDB: the text update is not installed (" + *why + "); the player's texts stay");
            files.remove(tmp, kTempTesti);
        } else if (!files.write(docs, kTestiFile, *raw)) {
            engine::print("VHDB: the text update cannot be installed now; it is tried again at the next new game");
        } else {
            settings.lastTestiUpdate = static_cast<double>(nowSeconds());
            saveSettings();
            files.remove(tmp, kTempTesti);
        }
    } else {
        engine::print("temp_updateTesti.json NON presente.");
        std::string reason = "cannot be opened";
        if (auto p = files.path(tmp, kTempTesti)) {
            struct stat st {};
            reason = *p + ": " + (::stat(p->c_str(), &st) != 0 ? std::strerror(errno) : "not a readable file");
        }
        engine::print(reason);
    }
    if (!fileExists(kTestiFile, docs)) copyFile(kTestiFile, engine::Folder::Resource, kTestiFile, docs);
    lingueDB = getLingueInstallate();
    testiJSON = getTestiLingua(settings.lang);
}

void VHDB::updateIfNeeded() {
    applyPendingBundle();
    installPendingTexts();
}

bool VHDB::createUserDataIfNeeded() {
    if (!makePlayerCopy()) return false;
    updateIfNeeded();
    return true;
}

bool VHDB::makePlayerCopy() {
    const auto docs = engine::Folder::Documents;
    // A copy that is there but damaged (not a database, not a game database,
    // not a file) is moved aside, never deleted; one that cannot be opened
    // now is left as it is, and no new copy is made over it.
    if (!onPlayerCopy_ && playerCopyPresent()) {
        std::string fault;
        Open r = Open::Damaged;
        if (playerCopyIsFile()) r = openPlayerCopy(&fault);
        else fault = "not a file";
        if (r == Open::Unavailable) {
            playerCopyUnavailable_ = true;
            engine::print("VHDB: the player's database cannot be opened now (" +
                          (fault.empty() ? std::string("cannot be opened") : fault) +
                          "); it is left as it is and no new game is made over it");
            return false;
        }
        if (r == Open::Damaged && !setPlayerCopyAside(fault.empty() ? "cannot be opened" : fault)) return false;
    }
    bool made = false;
    if (!onPlayerCopy_ && !playerCopyPresent()) {
        if (!copyFile(kDbFile, engine::Folder::Resource, kDbFile, docs)) {
            engine::print("VHDB: the player's copy of the database cannot be made");
            return false;
        }
        made = true;
    }
    if (!onPlayerCopy_ && openPlayerCopy() != Open::Ok) {
        // The connection stays where it was. A copy made just now that does
        // not open is removed, so that the next new game makes it again.
        engine::print("VHDB: the player's copy of the database cannot be opened");
        if (made) engine::files().remove(docs, kDbFile);
        return false;
    }
    // A fresh copy in place of one set aside gets the updates the old one had.
    if (made && replayOnNewCopy_) {
        replayOnNewCopy_ = false;
        replayUpdates();
    }
    return true;
}

bool VHDB::newGame(const NumId& helpPage) {
    // The copy is made (a whole file, atomically) before the step: a step
    // lives on one connection.
    if (!makePlayerCopy()) return false;
    Step step(*this);
    updateIfNeeded();
    addBookPage(helpPage);
    return step.end();
}

bool VHDB::resetData() {
    // Whatever an old game still has pending must not reach the fresh copy.
    startNewGameGeneration();
    auto& files = engine::files();
    const auto docs = engine::Folder::Documents;
    bool wasPlayerCopy = onPlayerCopy_;
    close();
    // A write-ahead log of the old copy must not be applied to the new one.
    files.remove(docs, std::string(kDbFile) + "-wal");
    files.remove(docs, std::string(kDbFile) + "-shm");
    // The copy replaces the old file only once it is whole. Something that
    // is not a file in its place is moved aside first.
    if (playerCopyPresent() && !files.exists(docs, kDbFile)) setPlayerCopyAside("not a file");
    bool copied = copyFile(kDbFile, engine::Folder::Resource, kDbFile, docs);
    if (!copied || openPlayerCopy() != Open::Ok) {
        engine::print("VHDB: the database cannot be reset");
        if (!openDefault() && wasPlayerCopy) engine::print("VHDB: no database can be opened");
        return false;
    }
    replayOnNewCopy_ = false;
    replayUpdates();
    return true;
}

}  // namespace vh
