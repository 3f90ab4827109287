#pragma once
// The game database layer `VHDB`: the one connection to "Corvellan.sqlite"
// and one method per query the game needs. One instance for the run
// (vh::vhdb()), made by the start-up.
//
// The connection is on the player's copy in the documents folder when there
// is one, else on the shipped copy in the resource folder (read only). The
// player's copy is checked when opened (PRAGMA quick_check, the tables and
// columns the game reads). Only a copy that is damaged (not a database, a
// failing quick_check, tables or columns missing) or is not a file is moved
// aside to "Corvellan.sqlite.damaged-<n>" (never deleted) with a console
// line; the next new game then starts from a fresh copy of the shipped one
// with the player's "update.sql" replayed. A copy that cannot be opened now
// (a disk error, a full disk, a lock, no permission) is left exactly where
// it is: the console says so, the game runs on the shipped copy, read only,
// and the next start (or new game) opens the player's copy again. A query or
// write that fails prints a console line; the game goes on. Ids and states
// are numbers: "010411" and 10411 name the same object. Every value reaches
// the SQL as a bound parameter. Every call runs synchronously on the loop.
//
// Steps: a write made outside a Step commits at once. The writes made while
// a Step is open (a tap rule, a puzzle's solve, a new game's set-up) land
// together when the outermost Step ends, or none of them does: a kill at any
// moment leaves the database before or after the whole step, and a write
// that fails inside a step undoes the step.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/files/Files.h"
#include "runtime/core/Globals.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vh {

// An object of the game database, by its number (the rules' "010411" is 10411).
using ObjectId = int64_t;

// A row of tab_frame.
struct FrameRow {
    int64_t id_frame = 0;
    std::string grafica;                  // background picture name
    std::optional<std::string> params;    // progress record as JSON text; absent = NULL
    int64_t last_visit = 0;               // seconds since the epoch; 0 = never entered
    std::string testo;                    // first-visit text id list
    double volume = 1;                    // soundtrack attenuation 0..1
    int64_t back = 0;                     // frame the back button leads to; 0 = none
    std::string soundtrack;               // track names joined by ","
};

// A row of tab_stati (a tap rule). Empty texts mean none.
struct StateRuleRow {
    int64_t id_oggetto = 0;
    int id_stato = 0;
    std::string richiedeStato;            // "010411=1;010412=0"
    std::string richiedeItem;             // "" none may be selected, "any", or an item key
    std::string conTesto;
    std::string conTestoEasy;
    std::string conAudio;
    double volume = 1;
    std::string setStato;
    std::string setItem;
    std::optional<std::string> addPagine; // absent = NULL
    std::string vaiFrame;
    // The look of the state, when the rule table carries it.
    std::string grafica;
    double X = 0, Y = 0, W = 0, H = 0;
};

// One row of the object query: an object of tab_oggetti with one rule of its
// current state (or none), and the look of its current state.
struct ObjectRow {
    int64_t id_oggetto = 0;               // always from tab_oggetti
    int id_stato = 0;                     // always from tab_oggetti
    int64_t id_frame = 0;
    std::string grafica;                  // sheet frame name of its sprite; "" = none
    double X = 0, Y = 0, W = 0, H = 0;    // hotspot rectangle on the canvas
    bool hasRule = false;                 // false: the rule columns are empty
    StateRuleRow rule;
};

// A row of tab_inventario.
struct InventoryRow {
    std::string grafica;                  // item key
    int presente = 0;
    int posizione = 0;
    std::string testo_pickup;
    std::string testo_inventario;
};

// A row of tab_libro.
struct BookPageRow {
    int64_t id = 0;
    int64_t id_pagina = 0;
};

class VHDB {
public:
    static constexpr const char* kDbFile = "Corvellan.sqlite";

    // Opens the player's copy when it exists, else the shipped copy, and
    // registers the listener that closes the connection on "applicationExit".
    VHDB();
    ~VHDB();
    VHDB(const VHDB&) = delete;
    VHDB& operator=(const VHDB&) = delete;

    // ---- game lifecycle --------------------------------------------------
    // Applies a pending update bundle ("temp_update.sql") and text table
    // ("temp_updateTesti.json") from the temporary folder. A bundle newer
    // than the one the database has runs as one step on the player's copy,
    // within one deadline for all its queries (bundleTimeLimit(), on
    // bundleClock()). Its number lands in the database with it, in its own
    // transaction, and tells what the database has (a database that predates
    // that record goes by settings.lastUpdate), so a run cut between the
    // bundle's commit and the settings' save never runs it again: the next
    // try only completes its record. It is
    // recorded (lastUpdate, "update.sql") only when every query succeeded in
    // time and the schema still holds; else undone, reported, and kept for
    // the next try. A bundle that failed twice is kept aside as
    // "temp_update.sql.failed-<n>", reported, and not tried again. A text
    // table is decoded and checked before it is installed (atomically) over
    // the player's "testi.json"; lastTestiUpdate moves only once it is in.
    void updateIfNeeded();
    // Makes the player's copy when it is missing and moves the connection to
    // it, then updateIfNeeded(). A copy that is there but damaged is moved
    // aside first (see above); one that cannot be opened now is left as it
    // is. False (and the connection kept where it was) when the copy cannot
    // be made or opened.
    bool createUserDataIfNeeded();
    // A new game's set-up as one step: createUserDataIfNeeded(), then the
    // help page added to the clue book. False when the player's copy cannot
    // be made or opened (nothing is written then).
    bool newGame(const NumId& helpPage);
    // Replaces the player's copy by a fresh copy of the shipped file, replays
    // "update.sql", saves the settings. False when the fresh copy cannot be
    // made: the connection then stays on a working database.
    bool resetData();

    // ---- clue book -------------------------------------------------------------
    // Adds a page to the book; a page already in it is not added again.
    // Without a page id prints "VHDB: Pagina non presente " and adds nothing.
    void addBookPage(std::optional<NumId> pageId);
    std::vector<BookPageRow> getBookPage();

    // ---- raw statement ---------------------------------------------------------
    // Runs a statement of an update bundle; false (and a console line) when
    // it fails. (Only bundle statements come here: game values never go
    // through it.)
    bool query(const std::string& sql);
    // How long all the queries of one update bundle may run together
    // (default 10 s), measured on bundleClock().
    void setBundleTimeLimit(std::chrono::milliseconds limit) { bundleTimeLimit_ = limit; }
    std::chrono::milliseconds bundleTimeLimit() const { return bundleTimeLimit_; }
    // The clock of the bundle deadline: the steady clock unless set (tests
    // give a clock of their own). Read while a query runs.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    void setBundleClock(Clock clock) { bundleClock_ = std::move(clock); }

    // ---- steps -------------------------------------------------------------------
    // One step of the game (see the top of this file). Steps nest: an inner
    // one is part of the outermost. end() (or the destructor) closes it; the
    // outermost commits, or undoes everything when a write failed or an
    // exception leaves the scope.
    class Step {
    public:
        explicit Step(VHDB& db);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;
        // False when the step's writes were undone (also for an inner step
        // whose outermost step has already failed).
        bool end();

    private:
        VHDB* db_;
        int uncaught_;
    };
    // Runs `work` once the outermost step now open has committed (never when
    // it is undone); at once when no step is open.
    void afterCommit(std::function<void()> work);
    bool inStep() const { return stepDepth_ > 0; }
    // Transactions committed on this connection (a write outside a step is
    // one, a step is one); for the tests and the benchmarks.
    uint64_t commits() const { return commits_; }
    // Called before every write the layer makes, with what it writes
    // ("setOggettoStato", "addItem", "query" ...); returning false makes that
    // write fail as a disk error would. Tests use it to fail the database or
    // to take the files as a kill would leave them. Empty = no hook.
    using WriteHook = std::function<bool(const char* what)>;
    void setWriteHook(WriteHook hook) { writeHook_ = std::move(hook); }

    // ---- frames ------------------------------------------------------------------
    std::optional<FrameRow> getFrame(const NumId& frameId);
    // Stores the visit time: now, or one second after the latest visit of
    // another frame when that is not earlier (frames entered within one
    // second keep their order).
    void setLastVisit(const NumId& frameId);
    void setFrameParams(const NumId& frameId, const nlohmann::json& record);
    // The frame entered last; 0 when none was ever entered.
    int64_t getLastFrame();

    // ---- objects and rules -----------------------------------------------------
    // The frame's objects, each with the rules of its current state (one row
    // per rule, one row without rule when there is none); by object id, then
    // in the rule table's storage order.
    std::vector<ObjectRow> getOggetti(const NumId& frameId);
    // The rules of the current states of the frame's objects, in the rule
    // table's storage order.
    std::vector<StateRuleRow> getStati(const NumId& frameId);
    void setOggettoStato(const NumId& objectId, const NumId& state);
    std::optional<int> getOggettoStato(const NumId& objectId);

    // ---- inventory ----------------------------------------------------------------
    // The items in the bag by position.
    std::vector<InventoryRow> getInventario();
    // Puts the item into the bag, last (the first item of an empty bag gets 2).
    void addItem(std::string_view itemKey);
    void removeItem(std::string_view itemKey);

    // ---- connection -------------------------------------------------------------
    bool isOpen() const { return db_ != nullptr; }
    // Whether the connection is on the player's copy (else the shipped one).
    bool onPlayerCopy() const { return onPlayerCopy_; }
    // Whether the player's copy is there but could not be opened at the last
    // try (the game then runs on the shipped copy; the file is untouched).
    bool playerCopyUnavailable() const { return playerCopyUnavailable_; }
    // Closes the connection (the exit listener does this).
    void close();

private:
    struct Cache;
    // How an attempt to open the player's copy ended.
    enum class Open { Ok, Damaged, Unavailable };
    bool openDefault();
    Open openPath(const std::string& path, bool readOnly, std::string* fault = nullptr);
    Open openPlayerCopy(std::string* fault = nullptr);
    bool openShipped();
    bool playerCopyPresent();
    bool playerCopyIsFile();
    bool setPlayerCopyAside(const std::string& why);
    // The connection on the player's copy, made when missing (the first
    // half of createUserDataIfNeeded).
    bool makePlayerCopy();
    bool done(int rc, const char* what);
    bool exec(const char* sql);
    // The write gate: the write hook, the transaction of the open step.
    bool beforeWrite(const char* what);
    void writeFailed();
    bool write(sqlite3_stmt* s, const char* what);
    bool beginStep();
    bool endStep(bool abandon);
    std::optional<std::pair<nlohmann::json, double>> readBundle(engine::Folder folder, const char* name);
    void replayUpdates();
    void prepareSchema();
    bool hasIndex(const std::string& table, const std::vector<std::string>& columns);
    sqlite3_stmt* stmt(int which);
    // Runs the bundle of that number as one step, its number recorded in the
    // database in the same transaction.
    bool runBundle(const nlohmann::json& bundle, double number);
    // The number the last bundle recorded in the database; nothing for a
    // database that predates the record.
    std::optional<double> recordedUpdate();
    void applyPendingBundle();
    void installPendingTexts();
    void reportOpenFailed(std::string_view name, engine::Folder folder);

    sqlite3* db_ = nullptr;
    bool onPlayerCopy_ = false;
    bool playerCopyUnavailable_ = false;
    bool lookInRules_ = true;     // where grafica, X, Y, W, H live
    bool replayOnNewCopy_ = false;  // a damaged copy was set aside this run
    std::chrono::milliseconds bundleTimeLimit_{10000};
    Clock bundleClock_;
    std::chrono::steady_clock::time_point bundleDeadline_{};
    // The open step: its depth, whether its transaction has begun, whether
    // one of its writes failed, and what waits for its commit.
    int stepDepth_ = 0;
    bool txnOpen_ = false;
    bool stepFailed_ = false;
    std::vector<std::function<void()>> onCommit_;
    uint64_t commits_ = 0;
    WriteHook writeHook_;
    std::unique_ptr<Cache> cache_;
    uint64_t exitListener_ = 0;
};

// The database layer of this run.
VHDB& vhdb();
// Whether the start-up has opened the database (and the run has not ended).
bool hasVhdb();

}  // namespace vh
