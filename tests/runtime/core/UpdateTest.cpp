// What an update brings (a text table, a bundle of queries) never costs the
// player what they have: a text table is checked before it replaces theirs,
// a bundle holds the loop at most its one deadline, a bundle that keeps
// failing is put aside instead of being run at every start, and a bundle is
// never run twice on one database, even when a kill cut its record short. Time is the
// bundle's own clock, moved by the test.
#include <memory>

#include "Support.h"
#include "runtime/core/VHDB.h"

using namespace vhtest;

namespace {

const char* kRows = R"sql(
INSERT INTO tab_frame VALUES (10000, 'FR_01', NULL, 0, '', 1, 0, '');
INSERT INTO tab_oggetti VALUES (10001, 0, 10000);
INSERT INTO tab_stati VALUES (10001, 0, '', '', '13', '', '', 1, '', '', NULL, '', 'OB_01_a', 1, 2, 3, 4);
)sql";

// A query that runs for a while (many steps of SQLite's machine).
const char* kSlowQuery =
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 20000) SELECT count(*) FROM n";
const char* kEndlessQuery = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) FROM n";

class UpdateTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        shipGame(res, kRows);
    }
    void writeBundle(const nlohmann::json& b) { writeFile(tmp + "/temp_update.sql", b.dump()); }
    int consoleCount(const std::string& text) const {
        int n = 0;
        for (const auto& l : loop->consoleLines()) n += l.find(text) != std::string::npos;
        return n;
    }
    // A clock that moves on 1 ms each time it is read: a bundle's length is
    // how often its deadline was looked at while it ran.
    vh::VHDB::Clock countingClock() {
        auto r = reads;
        return [r] { return std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(++*r); };
    }
    std::shared_ptr<int64_t> reads = std::make_shared<int64_t>(0);
};

// ---- the text table of an update ------------------------------------------------------

struct TextCase {
    const char* name;
    std::string file;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class BadTextUpdate : public UpdateTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(BadTextUpdate, LeavesThePlayersTextsAndTheMarkAsTheyWere) {
    const std::string mine = makeTesti(12, {"en", "it"}, " player").dump();
    writeFile(docs + "/testi.json", mine);
    writeFile(tmp + "/temp_updateTesti.json", GetParam().file);
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    EXPECT_TRUE(console("VHDB: the text update is not installed"));
    EXPECT_EQ(readFile(docs + "/testi.json"), mine);
    EXPECT_EQ(vh::settings.lastTestiUpdate, 0);
    ASSERT_EQ(vh::testiJSON.size(), 12u);
    EXPECT_EQ(vh::testiJSON[0].text("en"), "en 1 player");
    EXPECT_FALSE(fs::exists(tmp + "/temp_updateTesti.json"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadTextUpdate,
    ::testing::Values(TextCase{"CutShort", R"({"RECORDS": [)"},
                      TextCase{"NotATable", "[1, 2, 3]"},
                      TextCase{"NoRecords", R"({"RECORDS": []})"},
                      TextCase{"RecordsNotRecords", R"({"RECORDS": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]})"},
                      TextCase{"FewerThanTheShippedTable", makeTesti(4, {"en", "it"}, " update").dump()},
                      TextCase{"NotInThePlayersLanguage", makeTesti(12, {"it"}, " update").dump()}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(UpdateTest, ATextUpdateThatCannotBeWrittenWaitsForTheNextTry) {
    const std::string mine = makeTesti(12, {"en", "it"}, " player").dump();
    writeFile(docs + "/testi.json", mine);
    const std::string update = makeTesti(13, {"en", "it"}, " update").dump();
    writeFile(tmp + "/temp_updateTesti.json", update);
    vh::VHDB db;
    engine::Files::setWriteHook([](const std::string& target, size_t) { return target.find("testi.json") == std::string::npos; });
    ASSERT_TRUE(db.createUserDataIfNeeded());
    engine::Files::setWriteHook(nullptr);
    EXPECT_EQ(readFile(docs + "/testi.json"), mine);
    EXPECT_EQ(vh::settings.lastTestiUpdate, 0);
    EXPECT_EQ(readFile(tmp + "/temp_updateTesti.json"), update);
    // The next new game installs it, and only then the mark moves.
    db.updateIfNeeded();
    EXPECT_EQ(readFile(docs + "/testi.json"), update);
    EXPECT_GT(vh::settings.lastTestiUpdate, 0);
    EXPECT_EQ(readJson(docs + "/settings.json")["lastTestiUpdate"], vh::settings.lastTestiUpdate);
    ASSERT_EQ(vh::testiJSON.size(), 13u);
    EXPECT_EQ(vh::testiJSON[0].text("en"), "en 1 update");
    EXPECT_FALSE(fs::exists(tmp + "/temp_updateTesti.json"));
}

// ---- the bundle's deadline ---------------------------------------------------------------

// The deadline is the bundle's, not each query's: four queries that each fit
// in it do not fit together, and the loop is let go at the deadline.
TEST_F(UpdateTest, OneDeadlineForTheWholeBundle) {
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    db.setBundleClock(countingClock());
    // How long one slow query takes on this clock.
    db.setBundleTimeLimit(std::chrono::hours(1));
    writeBundle({{"currentUpdate", 1}, {"query", {kSlowQuery}}});
    db.updateIfNeeded();
    ASSERT_EQ(vh::settings.lastUpdate, 1);
    const int64_t one = *reads;
    ASSERT_GT(one, 10);

    const int64_t limit = one * 5 / 2;
    db.setBundleTimeLimit(std::chrono::milliseconds(limit));
    *reads = 0;
    writeBundle({{"currentUpdate", 2},
                 {"query", {"UPDATE tab_oggetti SET id_stato = 7", kSlowQuery, kSlowQuery, kSlowQuery, kSlowQuery}}});
    db.updateIfNeeded();
    EXPECT_TRUE(console("interrupted"));
    EXPECT_EQ(vh::settings.lastUpdate, 1);
    EXPECT_EQ(db.getOggettoStato(10001), 0);   // undone
    // Let go at the deadline: well before the four queries' length.
    EXPECT_LE(*reads, limit + 2);
    EXPECT_LT(*reads, 4 * one);
}

// A bundle that cannot succeed holds the loop at two starts, no more: then
// it is kept aside, said on the console, and never run again.
TEST_F(UpdateTest, ABundleThatFailedTwiceIsKeptAsideAndNotTriedAgain) {
    const nlohmann::json bundle = {{"currentUpdate", 3},
                                   {"query", {"UPDATE tab_oggetti SET id_stato = 7", kEndlessQuery}}};
    writeBundle(bundle);
    std::vector<int64_t> held;
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        vh::VHDB db;   // a new start
        db.setBundleClock(countingClock());
        db.setBundleTimeLimit(std::chrono::milliseconds(100));
        *reads = 0;
        ASSERT_TRUE(db.createUserDataIfNeeded());
        held.push_back(*reads);
        EXPECT_EQ(db.getOggettoStato(10001), 0);
        EXPECT_EQ(vh::settings.lastUpdate, 0);
    }
    EXPECT_GE(held[0], 100);
    EXPECT_GE(held[1], 100);
    EXPECT_EQ(held[2], 0);   // not run at the third start
    EXPECT_EQ(consoleCount("it is tried again at the next new game"), 1);
    EXPECT_EQ(consoleCount("failed 2 times and is not tried again"), 1);
    EXPECT_FALSE(fs::exists(tmp + "/temp_update.sql"));
    EXPECT_EQ(readJson(tmp + "/temp_update.sql.failed-1"), bundle);
    EXPECT_FALSE(fs::exists(docs + "/update.sql"));

    // A new bundle from the server is applied as usual.
    writeBundle({{"currentUpdate", 3}, {"query", {"UPDATE tab_oggetti SET id_stato = 9"}}});
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    EXPECT_EQ(db.getOggettoStato(10001), 9);
    EXPECT_EQ(vh::settings.lastUpdate, 3);
}

// A failure of a bundle counts for that very bundle: another one that
// fails once starts its own count.
TEST_F(UpdateTest, TheFailuresAreCountedPerBundle) {
    for (const char* bad : {"THIS IS NOT SQL", "NOR IS THIS"}) {
        writeBundle({{"currentUpdate", 3}, {"query", {bad}}});
        vh::VHDB db;
        ASSERT_TRUE(db.createUserDataIfNeeded());
        EXPECT_TRUE(fs::exists(tmp + "/temp_update.sql")) << bad;
    }
    EXPECT_EQ(consoleCount("it is tried again at the next new game"), 2);
    EXPECT_EQ(consoleCount("is not tried again"), 0);
}

// ---- a kill between the bundle's commit and its record ---------------------------------

// Killed right after the bundle's step has committed, before the settings
// (lastUpdate) are saved: the next start finds the bundle still waiting and
// the settings without it. The database itself says the bundle is in: it is
// not run again, and its record is completed.
TEST_F(UpdateTest, AKillBetweenTheCommitAndTheSettingsSaveDoesNotApplyTheBundleTwice) {
    const std::string killDocs = root + "/kill/documents", killTmp = root + "/kill/temp";
    {
        vh::VHDB db;
        ASSERT_TRUE(db.createUserDataIfNeeded());
        writeBundle({{"currentUpdate", 5},
                     {"query", {"UPDATE tab_oggetti SET id_stato = id_stato + 1 WHERE id_oggetto = 10001"}}});
        // The kill: the files as they are when the settings are about to be
        // written, the first write after the commit.
        bool killed = false;
        engine::Files::setWriteHook([&](const std::string& target, size_t) {
            if (!killed && target.find("settings.json") != std::string::npos) {
                killed = true;
                snapshotDatabase(docs, killDocs);
                fs::create_directories(killTmp);
                fs::copy_file(tmp + "/temp_update.sql", killTmp + "/temp_update.sql");
                if (fs::exists(docs + "/settings.json")) fs::copy_file(docs + "/settings.json", killDocs + "/settings.json");
            }
            return true;
        });
        db.updateIfNeeded();
        engine::Files::setWriteHook(nullptr);
        ASSERT_TRUE(killed);
        ASSERT_EQ(db.getOggettoStato(10001), 1);
    }
    ASSERT_EQ(dbValue(killDocs + "/Corvellan.sqlite", "SELECT id_stato FROM tab_oggetti WHERE id_oggetto = 10001"), "1");
    EXPECT_FALSE(fs::exists(killDocs + "/update.sql"));

    // The next start, on what the kill left.
    engine::files().setDocumentsDir(killDocs);
    engine::files().setTempDir(killTmp);
    vh::settings = vh::SettingsRecord{};
    if (fs::exists(killDocs + "/settings.json"))
        if (auto r = vh::SettingsRecord::fromJson(readJson(killDocs + "/settings.json"))) vh::settings = *r;
    ASSERT_LT(vh::settings.lastUpdate, 5);
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    EXPECT_EQ(db.getOggettoStato(10001), 1);   // once, not twice
    EXPECT_TRUE(console("is in the database already"));
    EXPECT_EQ(vh::settings.lastUpdate, 5);
    EXPECT_EQ(readJson(killDocs + "/settings.json")["lastUpdate"], 5);
    EXPECT_EQ(readJson(killDocs + "/update.sql")["currentUpdate"], 5);
    EXPECT_FALSE(fs::exists(killTmp + "/temp_update.sql"));
}

// The record is the database's own: a fresh copy (a reset) replays the
// bundles it is given and records them; a bundle not newer than the record
// is not run, whatever the settings say.
TEST_F(UpdateTest, TheDatabaseRecordDecidesWhatIsApplied) {
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    writeBundle({{"currentUpdate", 4}, {"query", {"UPDATE tab_oggetti SET id_stato = id_stato + 1"}}});
    db.updateIfNeeded();
    ASSERT_EQ(db.getOggettoStato(10001), 1);
    vh::settings.lastUpdate = 0;   // settings that lost the mark
    writeBundle({{"currentUpdate", 4}, {"query", {"UPDATE tab_oggetti SET id_stato = id_stato + 1"}}});
    fs::remove(docs + "/update.sql");
    db.updateIfNeeded();
    EXPECT_EQ(db.getOggettoStato(10001), 1);
    EXPECT_EQ(vh::settings.lastUpdate, 4);
    writeBundle({{"currentUpdate", 3}, {"query", {"UPDATE tab_oggetti SET id_stato = 9"}}});
    db.updateIfNeeded();
    EXPECT_EQ(db.getOggettoStato(10001), 1);
    EXPECT_FALSE(fs::exists(tmp + "/temp_update.sql"));
    ASSERT_TRUE(db.resetData());
    EXPECT_EQ(db.getOggettoStato(10001), 1);   // replayed once on the fresh copy
    EXPECT_EQ(vh::settings.lastUpdate, 4);
    writeBundle({{"currentUpdate", 4}, {"query", {"UPDATE tab_oggetti SET id_stato = 9"}}});
    db.updateIfNeeded();
    EXPECT_EQ(db.getOggettoStato(10001), 1);
}

}  // namespace
