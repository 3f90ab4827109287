// The settings record: first run, tolerant loading and the version migration.
#include "runtime/core/Settings.h"

#include "Support.h"

using namespace vhtest;

namespace {

// Checks how the settings record, settings.json in the docs folder, is created, read, migrated and
// saved. Each test first prepares the files and the globals vh::deviceLang and vh::lingueDB, then
// calls loadSettings and compares vh::settings, vh::firstRun and the file on disk. SetUp puts a
// text table marked " shipped" in the resource folder; tests that need a player's copy write one
// marked " player" to the docs folder, so the returned text tells which copy was used.
class CoreSettingsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        writeFile(res + "/testi.json", makeTesti(3, kAllLangs, " shipped").dump());
        vh::lingueDB = vh::getLingueInstallate();
    }
    std::string settingsPath() const { return docs + "/settings.json"; }
};

TEST_F(CoreSettingsTest, FirstRunCreatesTheRecord) {
    vh::deviceLang = "it";
    vh::loadSettings();
    EXPECT_TRUE(vh::firstRun);
    nlohmann::json expected = {{"versione", "1.8.1"}, {"lastUpdate", 0},   {"lastTestiUpdate", 0},
                               {"alertOnetimeData", 0}, {"volumeSfx", 1},  {"volumeMusic", 1},
                               {"GNlogged", false},     {"lang", "it"},    {"easy", false}};
    // Comparing the whole object makes a surplus key fail as well as a missing one. Numbers
    // compare by value, so a volume stored as 1.0 still equals 1.
    EXPECT_EQ(readJson(settingsPath()), expected);
    EXPECT_FALSE(readJson(settingsPath()).contains("gameFinished"));
    EXPECT_EQ(vh::settings.versione, "1.8.1");
}

// A player's text file without a settings record must survive: a first run stores the current
// version directly, without the migration that would put the shipped texts in its place.
TEST_F(CoreSettingsTest, FirstRunDoesNotMigrate) {
    writeFile(docs + "/testi.json", makeTesti(3, {"en"}, " player").dump());
    vh::loadSettings();
    EXPECT_TRUE(vh::firstRun);
    EXPECT_EQ(vh::getTestiLingua()[0].text("en"), "en 1 player");
}

TEST_F(CoreSettingsTest, LanguageOfTheDevice) {
    struct Case {
        std::string device;
        std::vector<std::string> installed;
        std::string lang;
    } cases[] = {
        {"it", kAllLangs, "it"},
        {"kr", kAllLangs, "kr"},
        {"ko", kAllLangs, "en"},   // the list writes Korean "kr"; the comparison is exact
        {"IT", kAllLangs, "en"},
        {"fr", {"en", "it"}, "en"},
        {"", kAllLangs, "en"},
    };
    for (const auto& c : cases) {
        // Without the removal, the second round would read back the language stored by the first
        // instead of deriving it from the device.
        fs::remove(settingsPath());
        vh::deviceLang = c.device;
        vh::lingueDB = c.installed;
        vh::loadSettings();
        EXPECT_EQ(vh::settings.lang, c.lang) << "device " << c.device;
        EXPECT_EQ(readJson(settingsPath())["lang"], c.lang);
    }
}

TEST_F(CoreSettingsTest, UndecodableFileIsAFirstRun) {
    writeFile(settingsPath(), "{\"versione\": ");
    vh::loadSettings();
    EXPECT_TRUE(vh::firstRun);
    EXPECT_EQ(readJson(settingsPath())["versione"], "1.8.1");
    // This is valid JSON but an array, not an object, and it overwrites the good record which the
    // load above has just created.
    writeFile(settingsPath(), "[1, 2]");
    vh::loadSettings();
    EXPECT_TRUE(vh::firstRun);
}

// Versions are compared as text, character by character: "1.10.0" against "1.8.1" is decided at
// the third character, where '1' sorts before '8', so it migrates although its number is higher.
TEST_F(CoreSettingsTest, MigrationTable) {
    struct Case {
        std::optional<std::string> stored;   // absent: no versione key
        bool migrates;
    } cases[] = {
        {"1.10.0", true},   // sorts before "1.8.1" as text
        {"1.9", false},     // sorts after it
        {"1.8.1", false},
        {"1.8", true},      // a prefix sorts first
        {std::nullopt, true},  // missing counts as "1.0"
    };
    for (const auto& c : cases) {
        std::string label = c.stored.value_or("<missing>");
        // Written anew each round, because a migrating case replaces the player's texts and would
        // leave the next case without them.
        writeFile(docs + "/testi.json", makeTesti(3, {"en", "it"}, " player").dump());
        nlohmann::json stored = {{"lang", "it"}, {"easy", true}, {"volumeSfx", 0.5}};
        if (c.stored) stored["versione"] = *c.stored;
        writeFile(settingsPath(), stored.dump());
        vh::loadSettings();
        EXPECT_FALSE(vh::firstRun) << label;
        auto saved = readJson(settingsPath());
        if (c.migrates) {
            EXPECT_EQ(vh::settings.versione, "1.8.1") << label;
            EXPECT_EQ(saved["versione"], "1.8.1") << label;
            EXPECT_EQ(saved["lastUpdate"], 0) << label;
            EXPECT_EQ(saved["lastTestiUpdate"], 0) << label;
            EXPECT_EQ(saved["easy"], true) << label;
            EXPECT_EQ(saved["volumeSfx"], 0.5) << label;
            // The player's copy of the texts is replaced by the shipped one.
            EXPECT_EQ(vh::getTestiLingua()[0].text("en"), "en 1 shipped") << label;
            EXPECT_EQ(vh::lingueDB.size(), 12u) << label;
        } else {
            // Dereferencing is fine here: the one case without a stored version migrates and takes
            // the other branch.
            EXPECT_EQ(vh::settings.versione, *c.stored) << label;
            EXPECT_EQ(saved, stored) << label;   // nothing written
            EXPECT_EQ(vh::getTestiLingua()[0].text("en"), "en 1 player") << label;
        }
    }
}

// With no player's copy to replace, the migration must not create one; the texts then come from
// the shipped file.
TEST_F(CoreSettingsTest, MigrationWithoutPlayersTextsOnlyStoresTheVersion) {
    writeFile(settingsPath(), R"({"versione": "1.7", "lang": "en"})");
    vh::loadSettings();
    EXPECT_FALSE(fs::exists(docs + "/testi.json"));
    EXPECT_EQ(readJson(settingsPath())["versione"], "1.8.1");
    EXPECT_EQ(vh::getTestiLingua()[0].text("en"), "en 1 shipped");
}

// Each key is judged alone, so one bad value doesn't discard the rest. Text holding a number is
// converted for lastUpdate ("3" gives 3), while "soon" falls back to 0.
TEST_F(CoreSettingsTest, KeysOfTheWrongTypeTakeTheirDefaults) {
    writeFile(settingsPath(), nlohmann::json({{"versione", 181},
                                              {"lastUpdate", "3"},
                                              {"lastTestiUpdate", "soon"},
                                              {"alertOnetimeData", "7"},
                                              {"volumeSfx", "loud"},
                                              {"volumeMusic", 0.25},
                                              {"GNlogged", 1},
                                              {"lang", 5},
                                              {"easy", "yes"},
                                              {"gameFinished", true},
                                              {"futureKey", {1, 2}}})
                                  .dump());
    // "fr" differs from the "en" fallback, so the check on lang shows that the default comes from
    // the device.
    vh::deviceLang = "fr";
    vh::loadSettings();
    const auto& s = vh::settings;
    EXPECT_EQ(s.lastUpdate, 3);   // a number an older version stored as text
    EXPECT_EQ(s.lastTestiUpdate, 0);
    EXPECT_EQ(s.alertOnetimeData, "7");
    EXPECT_EQ(s.volumeSfx, 1);
    EXPECT_EQ(s.volumeMusic, 0.25);
    // The number 1 isn't taken as true; the field keeps its default.
    EXPECT_FALSE(s.GNlogged);
    EXPECT_EQ(s.lang, "fr");
    EXPECT_FALSE(s.easy);
    EXPECT_EQ(s.gameFinished, true);
    // versione of the wrong type counts as "1.0": migrated and written whole.
    auto saved = readJson(settingsPath());
    EXPECT_EQ(saved["versione"], "1.8.1");
    // A key the record doesn't know is carried through the rewrite unchanged.
    EXPECT_EQ(saved["futureKey"], nlohmann::json({1, 2}));
    EXPECT_EQ(saved["lastUpdate"], 3);
}

TEST_F(CoreSettingsTest, SaveWritesTheWholeRecord) {
    vh::loadSettings();
    vh::settings.easy = true;
    vh::settings.gameFinished = true;
    ASSERT_TRUE(vh::saveSettings());
    auto saved = readJson(settingsPath());
    EXPECT_EQ(saved["easy"], true);
    EXPECT_EQ(saved["gameFinished"], true);
    // Nine keys of a first run plus gameFinished, which is written only once it has a value.
    EXPECT_EQ(saved.size(), 10u);
}

}  // namespace
