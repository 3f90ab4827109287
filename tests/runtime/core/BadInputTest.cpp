// Damaged and hostile player files and update bundles: none of them locks
// the player out, loses their files without a word, or crashes the game.
#include <sys/stat.h>

#include <map>
#include <random>

#include "runtime/online/gn.h"
#include "Support.h"
#include "engine/loop/Loop.h"
#include "runtime/core/BuildSettings.h"
#include "runtime/core/VHDB.h"

using namespace vhtest;

namespace {

const char* kRows = R"sql(
INSERT INTO tab_frame VALUES (10000, 'FR_01', NULL, 0, '', 1, 0, '');
INSERT INTO tab_oggetti VALUES (10001, 0, 10000);
INSERT INTO tab_stati VALUES (10001, 0, '', '', '13', '', '', 1, '', '', NULL, '', 'OB_01_a', 1, 2, 3, 4);
INSERT INTO tab_inventario VALUES ('chiave', 0, 0, '30', '31');
)sql";

class BadInputTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        shipGame(res, kRows);
    }
    std::string player() const { return docs + "/Corvellan.sqlite"; }
    // The names in the documents folder that start with `prefix`.
    std::vector<std::string> named(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(docs)) {
            std::string n = e.path().filename().string();
            if (n.rfind(prefix, 0) == 0) out.push_back(n);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    void writeBundle(const nlohmann::json& b) { writeFile(tmp + "/temp_update.sql", b.dump()); }
};

// ---- the player's database ---------------------------------------------------------

struct DamagedCase {
    const char* name;
    std::function<void(const std::string& path)> damage;
};
// Test listings name a case by its name, not by its bytes.
inline void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

std::string randomBytes(size_t n) {
    std::mt19937 rng(7);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

class DamagedPlayerDatabase : public BadInputTest, public ::testing::WithParamInterface<DamagedCase> {};

// Whatever is in the place of the player's copy, a new game plays on a fresh
// copy of the shipped database, and what was there is kept aside whole.
TEST_P(DamagedPlayerDatabase, IsKeptAsideAndANewGamePlays) {
    fs::create_directories(docs);
    GetParam().damage(player());
    const bool wasFile = fs::is_regular_file(player());
    const std::string before = wasFile ? readFile(player()) : "";

    vh::VHDB db;
    EXPECT_TRUE(db.isOpen());
    EXPECT_FALSE(db.onPlayerCopy());
    EXPECT_TRUE(console("VHDB: the player's database cannot be played"));
    // Kept aside under another name, as it was.
    ASSERT_EQ(named("Corvellan.sqlite.damaged-"), std::vector<std::string>{"Corvellan.sqlite.damaged-1"});
    const std::string aside = docs + "/Corvellan.sqlite.damaged-1";
    EXPECT_EQ(fs::is_regular_file(aside), wasFile);
    if (wasFile) {
        EXPECT_EQ(readFile(aside), before);
    }
    // Nothing to continue; a new game makes a fresh copy and writes to it.
    EXPECT_EQ(db.getLastFrame(), 0);
    ASSERT_TRUE(db.createUserDataIfNeeded());
    EXPECT_TRUE(db.onPlayerCopy());
    EXPECT_EQ(db.getOggetti(10000).size(), 1u);
    db.setOggettoStato(10001, 2);
    db.setLastVisit(10000);
    EXPECT_EQ(dbValue(player(), "SELECT id_stato FROM tab_oggetti WHERE id_oggetto = 10001"), "2");
    EXPECT_EQ(db.getLastFrame(), 10000);
    // The next run continues on it.
    db.close();
    vh::VHDB next;
    EXPECT_TRUE(next.onPlayerCopy());
    EXPECT_EQ(next.getOggettoStato(10001), 2);
    EXPECT_EQ(named("Corvellan.sqlite.damaged-").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPlayerDatabase,
    ::testing::Values(
        DamagedCase{"EmptyFile", [](const std::string& p) { writeFile(p, ""); }},
        DamagedCase{"OneByte", [](const std::string& p) { writeFile(p, "S"); }},
        DamagedCase{"FrameTableDropped",
                    [](const std::string& p) {
                        makeDb(p, kRows);
                        sqlite3* db = nullptr;
                        sqlite3_open(p.c_str(), &db);
                        sqlite3_exec(db, "DROP TABLE tab_frame", nullptr, nullptr, nullptr);
                        sqlite3_close(db);
                    }},
        DamagedCase{"ColumnMissing",
                    [](const std::string& p) {
                        makeDb(p, kRows);
                        sqlite3* db = nullptr;
                        sqlite3_open(p.c_str(), &db);
                        sqlite3_exec(db, "ALTER TABLE tab_stati DROP COLUMN vaiFrame", nullptr, nullptr, nullptr);
                        sqlite3_close(db);
                    }},
        DamagedCase{"RandomBytes", [](const std::string& p) { writeFile(p, randomBytes(8192)); }},
        DamagedCase{"ZeroedHeader",
                    [](const std::string& p) {
                        makeDb(p, kRows);
                        std::string data = readFile(p);
                        std::fill(data.begin(), data.begin() + 100, '\0');
                        writeFile(p, data);
                    }},
        DamagedCase{"DamagedPages",
                    [](const std::string& p) {
                        makeDb(p, kRows);
                        std::string data = readFile(p);
                        // Every page after the first (the schema) overwritten.
                        for (size_t i = 4096; i < data.size(); ++i) data[i] = static_cast<char>(0xA5);
                        writeFile(p, data);
                    }},
        DamagedCase{"AFolderInItsPlace", [](const std::string& p) { fs::create_directories(p + "/inside"); }}),
    [](const auto& i) { return std::string(i.param.name); });

// The journal files of a damaged copy belong to it: they are kept aside with
// it, whole, and none is left beside the fresh copy under its own name.
TEST_F(BadInputTest, DamagedCopyKeepsItsJournalFilesAsideWithIt) {
    fs::create_directories(docs);
    writeFile(player(), randomBytes(8192));
    const std::string wal = "wal of the damaged copy", shm = "shm of the damaged copy";
    writeFile(player() + "-wal", wal);
    writeFile(player() + "-shm", shm);
    {
        vh::VHDB db;
        EXPECT_FALSE(db.onPlayerCopy());
        std::map<std::string, std::string> aside;
        for (auto& e : fs::directory_iterator(docs)) {
            const std::string n = e.path().filename().string();
            if (n.find("damaged") != std::string::npos && fs::is_regular_file(e.path())) aside[readFile(e.path().string())] = n;
        }
        EXPECT_EQ(aside.count(wal), 1u);
        EXPECT_EQ(aside.count(shm), 1u);
        EXPECT_EQ(aside.size(), 3u);   // the copy and its two journal files
        ASSERT_TRUE(db.createUserDataIfNeeded());
        db.setOggettoStato(10001, 2);
        for (const char* side : {"-wal", "-shm"})
            if (fs::exists(player() + side)) {
                EXPECT_NE(readFile(player() + side), side == std::string("-wal") ? wal : shm);
            }
    }
    vh::VHDB next;
    EXPECT_TRUE(next.onPlayerCopy());
    EXPECT_EQ(next.getOggettoStato(10001), 2);
}

TEST_F(BadInputTest, ASecondDamagedCopyDoesNotReplaceTheFirstOneKeptAside) {
    fs::create_directories(docs);
    writeFile(docs + "/Corvellan.sqlite.damaged-1", "first");
    writeFile(player(), "second");
    vh::VHDB db;
    EXPECT_EQ(readFile(docs + "/Corvellan.sqlite.damaged-1"), "first");
    EXPECT_EQ(readFile(docs + "/Corvellan.sqlite.damaged-2"), "second");
}

// The fresh copy gets again the updates the damaged one had.
TEST_F(BadInputTest, FreshCopyReplaysThePlayersUpdates) {
    fs::create_directories(docs);
    writeFile(player(), "not a database");
    writeFile(docs + "/update.sql",
              nlohmann::json({{"currentUpdate", 5}, {"query", {"UPDATE tab_oggetti SET id_stato = 4"}}}).dump());
    vh::settings.lastUpdate = 5;
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    EXPECT_EQ(db.getOggettoStato(10001), 4);
    EXPECT_EQ(vh::settings.lastUpdate, 5);
}

TEST_F(BadInputTest, AWriteThatFailsIsReported) {
    vh::VHDB db;   // the shipped copy: read only
    db.setOggettoStato(10001, 3);
    EXPECT_TRUE(console("VHDB: setOggettoStato failed: "));
    EXPECT_EQ(db.getOggettoStato(10001), 0);
    db.addItem("chiave");
    EXPECT_TRUE(console("VHDB: addItem failed: "));
}

// ---- update bundles -------------------------------------------------------------------

struct BundleCase {
    const char* name;
    std::vector<std::string> queries;
    const char* console;
};
// Test listings name a case by its name, not by its bytes.
inline void PrintTo(const BundleCase& c, std::ostream* os) { *os << c.name; }

class FailingBundle : public BadInputTest, public ::testing::WithParamInterface<BundleCase> {};

// A bundle that fails is rolled back whole, not recorded, and kept for the
// next try; the game goes on.
TEST_P(FailingBundle, IsRolledBackAndKept) {
    vh::VHDB db;
    // The bundle's clock moves 1 ms at each look: no real time is waited for.
    db.setBundleClock([n = std::make_shared<int64_t>(0)] {
        return std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(++*n);
    });
    db.setBundleTimeLimit(std::chrono::milliseconds(200));
    nlohmann::json bundle = {{"currentUpdate", 3}, {"query", GetParam().queries}};
    writeBundle(bundle);
    ASSERT_TRUE(db.createUserDataIfNeeded());
    EXPECT_TRUE(console(GetParam().console));
    EXPECT_TRUE(console("VHDB: the update 3 failed and was rolled back"));
    EXPECT_EQ(db.getOggettoStato(10001), 0);                   // the first query undone
    EXPECT_EQ(db.getOggetti(10000).size(), 1u);
    EXPECT_TRUE(db.getFrame(10000).has_value());
    EXPECT_EQ(vh::settings.lastUpdate, 0);
    EXPECT_FALSE(fs::exists(docs + "/update.sql"));
    EXPECT_EQ(readJson(tmp + "/temp_update.sql"), bundle);     // kept for the next try
    // Once the server sends a good one, it is applied.
    writeBundle({{"currentUpdate", 3}, {"query", {"UPDATE tab_oggetti SET id_stato = 9"}}});
    db.updateIfNeeded();
    EXPECT_EQ(db.getOggettoStato(10001), 9);
    EXPECT_EQ(vh::settings.lastUpdate, 3);
    EXPECT_FALSE(fs::exists(tmp + "/temp_update.sql"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingBundle,
    ::testing::Values(
        BundleCase{"FailingQuery", {"UPDATE tab_oggetti SET id_stato = 7", "THIS IS NOT SQL"}, "VHDB: query failed: "},
        BundleCase{"QueryThatNeverEnds",
                   {"UPDATE tab_oggetti SET id_stato = 7",
                    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) FROM n"},
                   "interrupted"},
        BundleCase{"TableDropped", {"UPDATE tab_oggetti SET id_stato = 7", "DROP TABLE tab_frame"},
                   "VHDB: the update leaves no game database (no table tab_frame)"}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- JSON nested too deep -----------------------------------------------------------------

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Every reader of a JSON document from outside refuses one nested 80,000
// deep as not decoding, without a crash.
TEST_F(BadInputTest, DeeplyNestedDocumentsDoNotDecodeInAnyReader) {
    const std::string deep = nested(80000);
    const std::string deepValue = R"({"versione": "1.8.1", "lang": "it", "unknown": )" + deep + "}";

    // settings.json: a first run, the file kept aside.
    writeFile(docs + "/settings.json", deepValue);
    vh::lingueDB = vh::getLingueInstallate();
    vh::loadSettings();
    EXPECT_TRUE(vh::firstRun);
    EXPECT_EQ(readFile(docs + "/settings.json.unreadable-1"), deepValue);

    // build_settings.json of the documents folder: ignored.
    writeFile(docs + "/build_settings.json", deepValue);
    vh::buildSettings().load({});
    EXPECT_TRUE(console("build settings: the documents file does not decode; ignored"));
    EXPECT_FALSE(vh::buildSettings().has("unknown"));

    // testi.json of the player: the shipped one stands in.
    writeFile(docs + "/testi.json", R"({"RECORDS": )" + deep + "}");
    EXPECT_EQ(vh::getTestiLingua().size(), 10u);

    // ach.json: an empty record.
    writeFile(docs + "/ach.json", deepValue);
    vh::Achievements ach(*loop);
    ach.load();
    EXPECT_TRUE(console("gn: ach.json does not decode"));

    // An update bundle: not applied, deleted.
    vh::VHDB db;
    writeFile(tmp + "/temp_update.sql", R"({"currentUpdate": 9, "query": )" + deep + "}");
    ASSERT_TRUE(db.createUserDataIfNeeded());
    EXPECT_FALSE(fs::exists(tmp + "/temp_update.sql"));
    EXPECT_EQ(vh::settings.lastUpdate, 0);

    EXPECT_TRUE(console("nests deeper than"));
}

// ---- settings.json and the languages ---------------------------------------------------------

TEST_F(BadInputTest, SettingsThatDoNotDecodeAreKeptAside) {
    const std::string damaged = R"({"versione": "1.8.1", "volumeMusic": 0.2, "lastUpdate": 4)";   // cut short
    writeFile(docs + "/settings.json", damaged);
    vh::lingueDB = vh::getLingueInstallate();
    vh::loadSettings();
    EXPECT_TRUE(vh::firstRun);
    EXPECT_TRUE(console("settings: settings.json does not decode; kept as settings.json.unreadable-1"));
    EXPECT_EQ(readFile(docs + "/settings.json.unreadable-1"), damaged);
    EXPECT_EQ(readJson(docs + "/settings.json")["versione"], "1.8.1");
}

TEST_F(BadInputTest, ALanguageThatIsNotInstalledFallsBack) {
    struct Case {
        const char* stored;
        const char* device;
        const char* lang;
    } cases[] = {
        {"zz", "it", "it"},           // the device's language when installed
        {"zz", "fr", "en"},           // else English
        {"../../etc", "en", "en"},    // a path is no language
        {"it", "en", "it"},           // an installed one is kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        writeFile(docs + "/settings.json", nlohmann::json({{"versione", "1.8.1"}, {"lang", c.stored}}).dump());
        vh::deviceLang = c.device;
        vh::lingueDB = vh::getLingueInstallate();
        vh::loadSettings();
        EXPECT_FALSE(vh::firstRun);
        EXPECT_EQ(vh::settings.lang, c.lang);
        vh::testiJSON = vh::getTestiLingua(vh::settings.lang);
        EXPECT_EQ(vh::testoLingua(1), std::string(c.lang) + " 1 shipped");
    }
}

// A player's text table that decodes but cannot serve is passed over.
TEST_F(BadInputTest, AShortPlayersTextTableIsPassedOver) {
    struct Case {
        const char* name;
        nlohmann::json table;
        const char* lang;
        bool used;
    } cases[] = {
        {"no records", nlohmann::json{{"RECORDS", nlohmann::json::array()}}, "en", false},
        {"too few", makeTesti(4, {"en", "it"}, " player"), "en", false},
        {"lacks the language", makeTesti(10, {"en"}, " player"), "it", false},
        {"a whole one", makeTesti(12, {"en", "it"}, " player"), "it", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(docs + "/testi.json", c.table.dump());
        vh::settings.lang = c.lang;
        auto t = vh::getTestiLingua(c.lang);
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(t[0].text(c.lang), std::string(c.lang) + (c.used ? " 1 player" : " 1 shipped"));
    }
    EXPECT_TRUE(console("testi.json in the documents folder is passed over (it has fewer texts"));
}

TEST_F(BadInputTest, ATextMissingInTheLanguageIsTheEnglishOne) {
    auto r = vh::TextRecord::fromJson({{"en", "door"}, {"it", ""}, {"fr", "porte"}});
    EXPECT_EQ(r.shown("fr"), "porte");
    EXPECT_EQ(r.shown("it"), "door");
    EXPECT_EQ(r.shown("ja"), "door");
    EXPECT_TRUE(r.showable("ja"));
    auto none = vh::TextRecord::fromJson({{"fr", "porte"}});
    EXPECT_EQ(none.shown("ja"), "");
    EXPECT_FALSE(none.showable("ja"));
}

}  // namespace
