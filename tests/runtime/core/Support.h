#pragma once
// Shared set-up of the runtime core tests: a fresh loop, fresh folders in a
// private temporary directory, clean game globals, and small fixture files.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/files/Files.h"
#include "engine/loop/Loop.h"
#include "runtime/core/Globals.h"
#include "runtime/core/Settings.h"
#include "runtime/core/Sheets.h"
#include "runtime/core/Testi.h"
#include "support/GameSetup.h"

namespace vhtest {

namespace fs = std::filesystem;

inline void resetGameGlobals() {
    vh::settings = vh::SettingsRecord{};
    vh::testiJSON.clear();
    vh::lingueDB.clear();
    vh::lingueCodici = vh::lingueCodiciDefault();
    vh::deviceLang.clear();
    vh::firstRun = false;
    vh::devMode = false;
    vh::versione = "1.8.1";
    vh::clearSheetCache();
}

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "vhcore-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        res = root + "/resources";
        docs = root + "/documents";
        tmp = root + "/temp";
        fs::create_directories(res);
        loop = std::make_unique<engine::Loop>();
        loop->setConsoleEcho(false);
        engine::files().setResourceDir(res);
        engine::files().setDocumentsDir(docs);
        engine::files().setTempDir(tmp);
        resetGameGlobals();
    }
    void TearDown() override {
        engine::Files::setWriteHook(nullptr);
        loop.reset();
        resetGameGlobals();
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        // Links are left as they are: what they point to may lie outside.
        for (auto& p : fs::recursive_directory_iterator(root, ec))
            fs::permissions(p.path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
        fs::remove_all(root, ec);
    }

    bool console(const std::string& text) const {
        for (const auto& l : loop->consoleLines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    std::string root, res, docs, tmp;
    std::unique_ptr<engine::Loop> loop;
};

inline void writeFile(const std::string& path, const std::string& data) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline nlohmann::json readJson(const std::string& path) { return nlohmann::json::parse(readFile(path)); }

// A text table whose records carry the given languages; record i (1-based)
// says "<lang> <i><tag>".
inline nlohmann::json makeTesti(int records, std::vector<std::string> langs, const std::string& tag = "") {
    nlohmann::json j;
    j["RECORDS"] = nlohmann::json::array();
    for (int i = 1; i <= records; ++i) {
        nlohmann::json r;
        for (auto& l : langs) r[l] = l + " " + std::to_string(i) + tag;
        r["durata"] = i;
        j["RECORDS"].push_back(r);
    }
    return j;
}

inline const std::vector<std::string> kAllLangs = {"en", "it", "fr", "ja", "de", "es",
                                                   "ru", "kr", "sv", "nl", "pt", "zh"};

// Makes a database file with the schema and the given rows (SQL).
inline void makeDb(const std::string& path, const std::string& rows) {
    fs::create_directories(fs::path(path).parent_path());
    fs::remove(path);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    std::string sql = std::string(kSchema) + rows;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// The shipped game of a test in the resource folder `res`: a database of
// these rows and a text table of ten texts in English and Italian, for this
// version of the game.
inline void shipGame(const std::string& res, const std::string& rows) {
    makeDb(res + "/Corvellan.sqlite", rows);
    writeFile(res + "/testi.json", makeTesti(10, {"en", "it"}, " shipped").dump());
    vh::settings.versione = "1.8.1";
}

// One value of a database file, read with its own connection.
inline std::string dbValue(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    std::string out = "<none>";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(s, 0);
        out = t ? reinterpret_cast<const char*>(t) : "<null>";
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// The player's database as a kill at this moment leaves it: the file and
// its write-ahead log, copied to `dir`. The path of the copy (read it with
// dbValue(), which recovers the log as the next start would).
inline std::string snapshotDatabase(const std::string& docs, const std::string& dir) {
    fs::create_directories(dir);
    for (const char* suffix : {"", "-wal"}) {
        const fs::path from = docs + "/Corvellan.sqlite" + suffix;
        const fs::path to = dir + "/Corvellan.sqlite" + suffix;
        fs::remove(to);
        if (fs::exists(from)) fs::copy_file(from, to);
    }
    fs::remove(dir + "/Corvellan.sqlite-shm");
    return dir + "/Corvellan.sqlite";
}

}  // namespace vhtest
