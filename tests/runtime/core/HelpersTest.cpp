// The shared helpers: JSON files, copies, rule strings, text wrapping and the
// text table lookups, on real files in a private folder.
#include "runtime/core/Funzioni.h"

#include "Support.h"

using namespace vhtest;
using vh::split;
using vh::textWrap;

namespace {

using Pieces = std::vector<std::string>;

// All rows fit one rule: cut at every separator, then drop the first piece if it is empty and the
// last if it is empty. So ";13" gives one piece, "a;;b" keeps its empty middle, and ";;" cuts into
// three empty pieces, of which one stays, while "" gives none.
TEST(CoreSplit, PiecesAtTheSeparator) {
    struct Case {
        std::string text;
        char sep;
        Pieces pieces;
    } cases[] = {
        {"6;7;8", ';', {"6", "7", "8"}},
        {"12;", ';', {"12"}},
        {";13", ';', {"13"}},
        {"a;;b", ';', {"a", "", "b"}},
        {"", ';', {}},
        {"010411=1", '=', {"010411", "1"}},
        {"stk_a,stk_b", ',', {"stk_a", "stk_b"}},
        {"alone", ';', {"alone"}},
        {";;", ';', {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(split(c.text, c.sep), c.pieces) << "text: \"" << c.text << "\"";
}

// A word stays on the line if the line, with it, is at most the width. In "aaa bbb ccc", "bbb"
// ends at byte 7: it fits width 7 but breaks at 6. In "aa\nbb cc" the count runs on over the
// existing break, so "cc" ends at 8 and passes 6, though "bb cc" alone is only 5 long.
TEST(CoreTextWrap, BreaksBeforeTheWordThatPassesTheWidth) {
    struct Case {
        std::string text;
        int width;
        std::string wrapped;
    } cases[] = {
        {"aaa bbb ccc", 7, "aaa bbb\nccc"},
        {"aaa bbb ccc", 6, "aaa\nbbb\nccc"},
        {"aaa bbb ccc", 11, "aaa bbb ccc"},
        // The first word is never moved, however long.
        {"abcdefghijkl mn", 5, "abcdefghijkl\nmn"},
        {"abcdefghijkl", 5, "abcdefghijkl"},
        // Two blanks at a break point: both become the one line break.
        {"aaa  bbb", 5, "aaa\nbbb"},
        // Existing line breaks do not restart the count.
        {"aa\nbb cc", 6, "aa\nbb\ncc"},
        // Widths count bytes: "è" takes two.
        {"èèè b", 6, "èèè\nb"},
        {"", 10, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(textWrap(c.text, c.width), c.wrapped) << "text: \"" << c.text << "\"";
}

TEST(CoreTextWrap, IndentsAndDefaults) {
    // The indent counts towards the width: "> aaa bbb" is 9 bytes and passes 8.
    EXPECT_EQ(textWrap("aaa bbb ccc", 8, "> "), "> aaa\n> bbb\n> ccc");
    // The fourth argument is the indent of the first line alone; without it the first line takes
    // the same indent as the rest, as in the case above.
    EXPECT_EQ(textWrap("aaa bbb ccc", 9, "  ", std::string_view("")), "aaa bbb\n  ccc");
    std::string longText;
    for (int i = 0; i < 20; ++i) longText += "word ";
    // With no width given, 72 is the limit. The 100 bytes must break: 14 words take 69 bytes, a
    // fifteenth would make 74.
    std::string w = textWrap(longText);
    for (auto& line : split(w, '\n')) EXPECT_LE(line.size(), 72u);
}

class CoreFilesTest : public CoreTest {};

TEST_F(CoreFilesTest, SaveAndLoadTable) {
    // The quote inside the value must be escaped on saving to survive the round trip.
    nlohmann::json rec = {{"a", 1}, {"b", "x\"y"}};
    ASSERT_TRUE(vh::saveTable(rec, "t.json"));
    EXPECT_EQ(vh::loadTable("t.json"), rec);
    // A missing file and one that does not parse give the same empty result, not an exception.
    EXPECT_FALSE(vh::loadTable("missing.json"));
    writeFile(docs + "/bad.json", "{not json");
    EXPECT_FALSE(vh::loadTable("bad.json"));
    writeFile(res + "/r.json", "[1,2]");
    EXPECT_EQ(vh::loadTable("r.json", engine::Folder::Resource), nlohmann::json::array({1, 2}));
}

TEST_F(CoreFilesTest, SaveTableFailingHalfWayKeepsTheOldFile) {
    ASSERT_TRUE(vh::saveTable({{"v", "old"}}, "settings.json"));
    // A record large enough for several chunks; the disk fails after the first.
    nlohmann::json big = {{"v", std::string(300000, 'n')}};
    // The hook is asked with the offset of each chunk; true lets it through. Offset 0 passes and
    // the next chunk fails, so the write stops with part of the data out.
    engine::Files::setWriteHook([](const std::string&, size_t offset) { return offset == 0; });
    EXPECT_FALSE(vh::saveTable(big, "settings.json"));
    // The hook belongs to engine::Files, not to one call, so it must be taken out before anything
    // else writes. The check above is an EXPECT, which carries on to this line even when it fails.
    engine::Files::setWriteHook(nullptr);
    EXPECT_EQ(readJson(docs + "/settings.json"), nlohmann::json({{"v", "old"}}));
    // The old file must be the only entry: a partly written one left beside it fails here.
    for (auto& e : fs::directory_iterator(docs)) EXPECT_EQ(e.path().filename(), "settings.json");
}

TEST_F(CoreFilesTest, SaveTableIntoAFolderThatCannotBeWrittenFails) {
    // A plain file in the folder's place blocks the path whatever rights the tests run with.
    writeFile(docs + "/blocked", "a file where a folder should be");
    EXPECT_FALSE(vh::saveTable({{"a", 1}}, "blocked/x.json"));
    EXPECT_EQ(readFile(docs + "/blocked"), "a file where a folder should be");
}

TEST_F(CoreFilesTest, CopyFileCopiesTheWholeFile) {
    std::string data(200000, '\0');
    // 7 and 256 share no factor, so the bytes run through all 256 values, zero and line breaks
    // included (i = 38 gives 266, which is 10). A copy that stops at a zero or translates line
    // ends would show.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    writeFile(res + "/src.bin", data);
    ASSERT_TRUE(vh::copyFile("src.bin", engine::Folder::Resource, "dst.bin", engine::Folder::Documents));
    EXPECT_EQ(readFile(docs + "/dst.bin"), data);
}

TEST_F(CoreFilesTest, CopyFileWithAMissingSourceLeavesTheDestination) {
    writeFile(docs + "/dst.txt", "keep me");
    EXPECT_FALSE(vh::copyFile("nothing.txt", engine::Folder::Resource, "dst.txt", engine::Folder::Documents));
    EXPECT_EQ(readFile(docs + "/dst.txt"), "keep me");
}

TEST_F(CoreFilesTest, CopyFileIntoAFolderThatCannotBeWritten) {
    writeFile(res + "/src.txt", "new");
    writeFile(docs + "/blocked", "not a folder");
    EXPECT_FALSE(vh::copyFile("src.txt", engine::Folder::Resource, "blocked/dst.txt", engine::Folder::Documents));
    EXPECT_TRUE(console("writeFileName open error!"));
    EXPECT_EQ(readFile(docs + "/blocked"), "not a folder");
}

TEST_F(CoreFilesTest, CopyFileIntoAReadOnlyFolder) {
    writeFile(res + "/src.txt", "new");
    writeFile(docs + "/dst.txt", "old");
    // Without the write right no entry can be made or replaced in the folder, though dst.txt
    // itself may still be writable. The copy must fail all the same and leave the old text.
    fs::permissions(docs, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(docs.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that ignore permissions";
    EXPECT_FALSE(vh::copyFile("src.txt", engine::Folder::Resource, "dst.txt", engine::Folder::Documents));
    EXPECT_TRUE(console("writeFileName open error!"));
    EXPECT_EQ(readFile(docs + "/dst.txt"), "old");
}

TEST_F(CoreFilesTest, CopyFileFailingHalfWayKeepsTheOldDestination) {
    writeFile(res + "/src.bin", std::string(300000, 'n'));
    writeFile(docs + "/dst.bin", "old content");
    engine::Files::setWriteHook([](const std::string&, size_t offset) { return offset == 0; });
    EXPECT_FALSE(vh::copyFile("src.bin", engine::Folder::Resource, "dst.bin", engine::Folder::Documents));
    engine::Files::setWriteHook(nullptr);
    // A failure after the file was opened has its own message, distinct from the open error in the
    // tests above.
    EXPECT_TRUE(console("write error!"));
    EXPECT_EQ(readFile(docs + "/dst.bin"), "old content");
}

TEST_F(CoreFilesTest, FileExists) {
    writeFile(res + "/a.txt", "x");
    writeFile(docs + "/b.txt", "x");
    EXPECT_TRUE(vh::fileExists("a.txt"));
    // With no folder named, only the resource folder is searched.
    EXPECT_FALSE(vh::fileExists("b.txt"));
    EXPECT_TRUE(vh::fileExists("b.txt", engine::Folder::Documents));
    fs::create_directories(res + "/dir");
    EXPECT_FALSE(vh::fileExists("dir"));
    EXPECT_FALSE(vh::fileExists("../documents/b.txt"));
    // An empty name is an error, not a plain false. The try block is used so that the message can
    // be checked too.
    try {
        vh::fileExists("");
        ADD_FAILURE() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "fileName does not exist");
    }
}

class CoreTextsTest : public CoreTest {};

TEST_F(CoreTextsTest, LookupsByNumberAndText) {
    writeFile(res + "/testi.json", makeTesti(20, kAllLangs).dump());
    // getTesto is given no table, so this one must be in place before the lookups.
    vh::testiJSON = vh::getTestiLingua("it");
    ASSERT_EQ(vh::testiJSON.size(), 20u);
    auto a = vh::getTesto("12"), b = vh::getTesto(12);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->text("it"), "it 12");
    EXPECT_EQ(a->texts, b->texts);
    EXPECT_EQ(a->durata, 12);
    // Numbers count from 1, so 0 and 21 lie just outside the 20 records.
    EXPECT_FALSE(vh::getTesto(0));
    EXPECT_FALSE(vh::getTesto(21));
    EXPECT_FALSE(vh::getTesto("x"));
    vh::settings.lang = "kr";
    EXPECT_EQ(vh::testoLingua("3"), "kr 3");
}

TEST_F(CoreTextsTest, InstalledLanguagesComeFromTheFirstRecordSorted) {
    auto t = makeTesti(3, {"it", "en", "kr", "zh", "xx"});
    t["RECORDS"][1]["fr"] = "only in the second record";
    t["RECORDS"][0]["ja"] = nullptr;
    writeFile(res + "/testi.json", t.dump());
    // "xx" is not a known language, "ja" is null in the first record and "fr" is only in the
    // second, so none of them is listed.
    EXPECT_EQ(vh::getLingueInstallate(), (std::vector<std::string>{"en", "it", "kr", "zh"}));

    writeFile(res + "/testi.json", makeTesti(1, kAllLangs).dump());
    // The rewritten file shows at once: the list is not kept from the call before.
    EXPECT_EQ(vh::getLingueInstallate(), (std::vector<std::string>{"de", "en", "es", "fr", "it", "ja", "kr", "nl",
                                                                  "pt", "ru", "sv", "zh"}));
}

TEST_F(CoreTextsTest, PlayersCopyWinsUnlessItDoesNotDecode) {
    writeFile(res + "/testi.json", makeTesti(2, {"en"}, " shipped").dump());
    writeFile(docs + "/testi.json", makeTesti(2, {"en", "it"}, " player").dump());
    EXPECT_EQ(vh::getTestiLingua()[0].text("en"), "en 1 player");
    EXPECT_EQ(vh::getLingueInstallate(), (std::vector<std::string>{"en", "it"}));

    // Cut-off JSON and, below, valid JSON without "RECORDS" both fall back to the shipped file,
    // for the texts and the language list alike.
    writeFile(docs + "/testi.json", "{\"RECORDS\": [");
    EXPECT_EQ(vh::getTestiLingua()[0].text("en"), "en 1 shipped");
    EXPECT_EQ(vh::getLingueInstallate(), (std::vector<std::string>{"en"}));
    writeFile(docs + "/testi.json", "{\"NOT_RECORDS\": 1}");
    EXPECT_EQ(vh::getTestiLingua()[0].text("en"), "en 1 shipped");
}

TEST_F(CoreTextsTest, RecordsOfTheWrongShapeAreTolerated) {
    writeFile(res + "/testi.json", R"({"RECORDS": [{"en": 5, "it": "ciao", "durata": "x"}, 7]})");
    auto t = vh::getTestiLingua();
    // The 7 still takes a place as an empty record; dropping it would shift the number of every
    // record after it.
    ASSERT_EQ(t.size(), 2u);
    EXPECT_FALSE(t[0].has("en"));
    EXPECT_EQ(t[0].text("it"), "ciao");
    EXPECT_EQ(t[0].durata, 0);
    EXPECT_TRUE(t[1].texts.empty());
}

}  // namespace
