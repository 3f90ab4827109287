// The checksummed table store: round trips, refused files, folders, copies,
// failed writes and the SHA-1 it stands on.
#include <gtest/gtest.h>

#include "Libs/saveload2.h"
#include "runtime/core/BuildSettings.h"
#include "tests/runtime/core/Support.h"

namespace {

namespace fs = std::filesystem;
namespace sl = vh::saveload2;
using vhtest::readFile;
using vhtest::writeFile;

// The tests save this table, then look at the file on disk as well as at what the loader returns,
// which pins both the stored format and the reasons for refusing a file. A stored file holds the
// table as JSON text under "data" and, under "cs", the SHA-1 of the salt followed by that text.
// Console lines tell the outcomes apart, and they pile up until takeConsole empties them. The
// table mixes whole and fractional numbers, text, null, nesting and non-ASCII letters, so a round
// trip that bends one of these shows up.
const nlohmann::json kTable = {{"a", 1}, {"b", {1, 2.5, "x"}}, {"c", {{"d", nullptr}, {"e", "\u00e9t\u00e9"}}}};

class SaveLoad2Test : public vhtest::CoreTest {
protected:
    // The salt is set through a global function, not held by the fixture, so it is cleared here to
    // keep one test's salt out of the next test's checksums.
    void TearDown() override {
        vh::buildSettings().set(sl::kSaltSetting, "");
        CoreTest::TearDown();
    }
    // Only whole lines that are equal count, each adding 0 or 1, so a message printed twice gives
    // 2 and fails a check for exactly one.
    int count(const std::string& line) const {
        int n = 0;
        for (auto& l : loop->consoleLines()) n += l == line;
        return n;
    }
    // The saved file's object.
    nlohmann::json stored(const std::string& path) { return nlohmann::json::parse(readFile(path)); }
};

TEST_F(SaveLoad2Test, Sha1OfKnownTexts) {
    EXPECT_EQ(sl::sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // Empty input is still padded to a full block, so it has a digest of its own.
    EXPECT_EQ(sl::sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST_F(SaveLoad2Test, ASavedTableLoadsBackEqual) {
    ASSERT_TRUE(sl::save(kTable, "t.json"));
    auto back = sl::loadTable("t.json");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, kTable);
    EXPECT_TRUE(console("Save module Loaded"));
    EXPECT_TRUE(console("SALT NOT FOUND: using default salt"));
    EXPECT_EQ(count("Game Saved"), 1);
    // The checked file stays in the temporary folder beside the target's copy.
    EXPECT_EQ(readFile(tmp + "/t.json"), readFile(docs + "/t.json"));
}

TEST_F(SaveLoad2Test, TheFileCarriesTheDataTextAndTheSaltedChecksum) {
    vh::buildSettings().set(sl::kSaltSetting, "pepper-and-more");
    ASSERT_TRUE(sl::save(kTable, "t.json"));
    auto file = stored(docs + "/t.json");
    ASSERT_TRUE(file["data"].is_string());
    EXPECT_EQ(nlohmann::json::parse(file["data"].get<std::string>()), kTable);
    // The checksum covers the text exactly as stored, not a fresh dump of the parsed table, so key
    // order and spacing cannot change the answer.
    EXPECT_EQ(file["cs"], sl::sha1Hex("pepper-and-more" + file["data"].get<std::string>()));
    EXPECT_FALSE(console("SALT NOT FOUND"));
    // The search is for a part of the salt, so printing it cut short would fail too.
    for (auto& l : loop->consoleLines()) EXPECT_EQ(l.find("pepper"), std::string::npos) << l;
}

// Each case changes a saved file; the load refuses it and leaves it as it is.
TEST_F(SaveLoad2Test, AChangedFileDoesNotLoad) {
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
    };
    const std::vector<Case> cases = {
        {"one character of data", [](nlohmann::json& f) {
             std::string d = f["data"];
             // The first '1' is the value of "a", so {"a":1 becomes {"a":7. The text stays valid
             // JSON and only the checksum can give the change away.
             d[d.find('1')] = '7';
             f["data"] = d;
         }},
        {"written with another salt", [](nlohmann::json& f) { f["cs"] = sl::sha1Hex("another salt" + f["data"].get<std::string>()); }},
        {"no cs", [](nlohmann::json& f) { f.erase("cs"); }},
        {"no data", [](nlohmann::json& f) { f.erase("data"); }},
        {"data not a text", [](nlohmann::json& f) { f["data"] = nlohmann::json::parse(f["data"].get<std::string>()); }},
        {"upper-case checksum", [](nlohmann::json& f) {
             std::string cs = f["cs"];
             // The cast to unsigned char is needed because toupper is undefined for negative
             // values. The digest keeps its value, yet the load refuses it: the comparison is
             // case-sensitive.
             for (char& c : cs) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             f["cs"] = cs;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh save, since the case before it left a changed file behind.
        ASSERT_TRUE(sl::save(kTable, "t.json"));
        auto file = stored(docs + "/t.json");
        c.change(file);
        writeFile(docs + "/t.json", file.dump());
        // Without emptying the console here, the second case would count two failure messages
        // instead of one.
        loop->takeConsole();
        EXPECT_FALSE(sl::loadTable("t.json"));
        EXPECT_EQ(count("INTEGRITY FAILURE: file has been modified"), 1);
        EXPECT_EQ(readFile(docs + "/t.json"), file.dump());
    }
}

TEST_F(SaveLoad2Test, AFileThatIsNotJsonIsNil) {
    // The text breaks off after the "cs" key, so it fails as JSON and gets a message other than
    // the integrity one.
    writeFile(docs + "/t.json", "{\"data\": \"[1,2]\", \"cs\": ");
    EXPECT_FALSE(sl::loadTable("t.json"));
    EXPECT_TRUE(console("FILE IS NIL"));
}

TEST_F(SaveLoad2Test, AMissingFileIsNotFound) {
    EXPECT_FALSE(sl::loadTable("none.json"));
    EXPECT_TRUE(console("Error loading: File not found"));
}

TEST_F(SaveLoad2Test, TheResourceFolderIsRefused) {
    // Returns the text of the engine error. "no error" equals none of the expected messages, so a
    // call that does not throw fails its comparison.
    auto message = [](auto&& call) -> std::string {
        try {
            call();
        } catch (const engine::Error& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(message([] { sl::save(kTable, "t.json", sl::Folder::Resource); }),
              "Attempted to save a table to an invalid location");
    EXPECT_EQ(message([] { sl::loadTable("t.json", sl::Folder::Resource); }),
              "Attempted to load a table from an invalid location");
    // The default is moved away from Documents first, so the check below can tell a refused change
    // from a reset to Documents.
    sl::changeDefault(sl::Folder::Temporary);
    EXPECT_EQ(message([] { sl::changeDefault(sl::Folder::Resource); }),
              "Attempted to change the default location to an invalid location");
    EXPECT_EQ(sl::defaultFolder(), sl::Folder::Temporary);
    EXPECT_FALSE(fs::exists(res + "/t.json"));
}

TEST_F(SaveLoad2Test, SavingIntoTheCachesFolderWorks) {
    ASSERT_TRUE(sl::save(kTable, "c.json", sl::Folder::Caches));
    EXPECT_TRUE(fs::exists(tmp + "/caches/c.json"));
    EXPECT_FALSE(fs::exists(docs + "/c.json"));
    auto back = sl::loadTable("c.json", sl::Folder::Caches);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, kTable);
}

TEST_F(SaveLoad2Test, TheDefaultFolderServesCallsWithoutAFolder) {
    sl::changeDefault(sl::Folder::Caches);
    ASSERT_TRUE(sl::save(kTable, "d.json"));
    EXPECT_TRUE(fs::exists(tmp + "/caches/d.json"));
    EXPECT_FALSE(fs::exists(docs + "/d.json"));
    // An empty result compares unequal to the table, so no separate check is needed before
    // comparing.
    EXPECT_EQ(sl::loadTable("d.json"), kTable);
    sl::changeDefault();
    EXPECT_EQ(sl::defaultFolder(), sl::Folder::Documents);
    // The file is still in the caches folder; the same name is now looked up in Documents, where
    // nothing was saved.
    EXPECT_FALSE(sl::loadTable("d.json"));
}

TEST_F(SaveLoad2Test, SavingIntoTheTemporaryFolderKeepsTheFile) {
    // Here the target folder is also the one the checked file is written to first, so the save
    // must not lose the file when both paths are the same.
    ASSERT_TRUE(sl::save(kTable, "x.json", sl::Folder::Temporary));
    EXPECT_EQ(sl::loadTable("x.json", sl::Folder::Temporary), kTable);
}

TEST_F(SaveLoad2Test, CopyFile) {
    // The length 9 is given because the bytes start with a zero; without it the string would end
    // there and be empty. The three control bytes, "bytes" and the last byte make 9.
    writeFile(docs + "/a.bin", std::string("\0\1\2bytes\xff", 9));
    EXPECT_TRUE(sl::copyFile("a.bin", sl::Folder::Documents, "b.bin", sl::Folder::Caches));
    EXPECT_EQ(readFile(tmp + "/caches/b.bin"), readFile(docs + "/a.bin"));

    EXPECT_FALSE(sl::copyFile("missing.bin", sl::Folder::Documents, "c.bin", sl::Folder::Documents));
    EXPECT_FALSE(fs::exists(docs + "/c.bin"));

    // A copy into the resource folder returns false, whereas a save there throws.
    EXPECT_FALSE(sl::copyFile("a.bin", sl::Folder::Documents, "a.bin", sl::Folder::Resource));
    EXPECT_TRUE(console("writeFileName open error!"));
    EXPECT_FALSE(fs::exists(res + "/a.bin"));
}

// A write that fails leaves the file saved before, and the save says it failed.
TEST_F(SaveLoad2Test, AFailedWriteKeepsTheOldFileAndReportsFalse) {
    const nlohmann::json old = {{"old", true}};
    ASSERT_TRUE(sl::save(old, "t.json"));
    const std::string before = readFile(docs + "/t.json");

    // The hook is static and refuses every write while it is set, so it goes in only after the old
    // file has been saved.
    engine::Files::setWriteHook([](const std::string&, std::size_t) { return false; });
    loop->takeConsole();
    EXPECT_FALSE(sl::save(kTable, "t.json"));
    EXPECT_TRUE(console("ERROR: file creation failed"));
    EXPECT_FALSE(console("Game Saved"));
    // The checks above are EXPECT, not ASSERT, so a failed one still reaches this reset and later
    // tests can write again.
    engine::Files::setWriteHook(nullptr);
    EXPECT_EQ(readFile(docs + "/t.json"), before);
}

// The checked file cannot be copied to the target: no "Game Saved", false.
TEST_F(SaveLoad2Test, AFailedCopyToTheTargetIsNoSuccess) {
    const nlohmann::json old = {{"old", true}};
    ASSERT_TRUE(sl::save(old, "t.json"));
    const std::string before = readFile(docs + "/t.json");
    const std::string target = docs + "/t.json";
    // Only the target path is refused. The temporary file is written as usual, so the failure
    // comes in the copy step.
    engine::Files::setWriteHook([target](const std::string& path, std::size_t) { return path != target; });
    loop->takeConsole();
    EXPECT_FALSE(sl::save(kTable, "t.json"));
    EXPECT_TRUE(console("write error!"));
    EXPECT_FALSE(console("Game Saved"));
    engine::Files::setWriteHook(nullptr);
    EXPECT_EQ(readFile(docs + "/t.json"), before);
    // Loading proves more than equal bytes: the old file still passes its checksum.
    EXPECT_EQ(sl::loadTable("t.json"), old);
}

TEST_F(SaveLoad2Test, ATableThatIsNotUtf8IsNotSaved) {
    // These two bytes are never valid UTF-8, which the JSON library refuses to dump by default;
    // the save answers false and leaves no file.
    EXPECT_FALSE(sl::save(nlohmann::json{{"bad", std::string("\xff\xfe", 2)}}, "u.json"));
    EXPECT_FALSE(fs::exists(docs + "/u.json"));
}

}  // namespace
