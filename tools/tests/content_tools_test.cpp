// Tests of the content pipeline on real files in a fresh temporary folder.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <nlohmann/json.hpp>

#include "Build.h"
#include "Check.h"
#include "Content.h"
#include "Paint.h"
#include "Pictures.h"
#include "Sheets.h"
#include "Sound.h"
#include "WeatherCheck.h"

namespace fs = std::filesystem;
using namespace content;

namespace {

// Exercises the content tools from end to end: text files are loaded, sheets are packed into JSON
// descriptors, and the database, text table, pictures and sounds are built from them and checked.
// The fixture gives a test its own small tree under /tmp, and many tests replace files in it to
// see what the tools then report. Order matters: packed() loads the tree and writes the
// descriptors, and build() and check() work afterwards on the Content it returns. The
// ShippedContent tests read the real source tree through VH_SOURCE_DIR instead.
class TempTree : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/vh_content_test_XXXXXX";
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an empty
        // root.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        fs::create_directories(root + "/content/rooms");
        fs::create_directories(root + "/content/texts");
        fs::create_directories(root + "/content/sheets");
        // The schema comes from the source tree, so the database test runs against the tables the
        // game really uses.
        fs::copy_file(std::string(VH_SOURCE_DIR) + "/content/schema.sql", root + "/content/schema.sql");
        write("content/items.txt", "item chiave pickup=3 text=3 label=key\n");
        write("content/code_frames.txt", "10000\n");
        write("content/assets.txt",
              "picture Grafica/pioggia.png 5x14 rain\n"
              "sound trg_click 0.2 click\n"
              "sound amb_rain 1 rain loop\n");
        // Ids 1 and 3 leave a gap at 2, and text 3 has English alone; the text table test relies
        // on both.
        write("content/texts/t.txt", "[1]\nen: One\nit: Uno\n\n[3] durata=4\nen: Three\n");
        // The door has a picture in state 0 and none ("-") in state 1, and both its rules belong
        // to state 0. The database test counts on this: two rows for state 0 and one for state 1,
        // which has no rule.
        write("content/rooms/r.txt",
              "frame 10000 grafica=bg_10000 title=Start mood=exterior back=0 testo=1\n"
              "frame 10100 grafica=bg_10100 back=10000\n"
              "object 10001 state=0 name=door\n"
              "  look 0 OB_01_porta 100 100 50 60\n"
              "  look 1 - 100 100 50 60\n"
              "  rule 0 item=chiave text=3 set=010001=1 items=chiave=0 audio=trg_click\n"
              "  rule 0 require=010001=0 text=1\n");
        // OB_01_porta gives no size, so the packer must find one elsewhere, while lampo is pinned
        // to a fixed atlas place. The 0x0 sheet covers a frame whose atlas is empty.
        write("content/sheets/s.txt",
              "sheet 10000 256x256\n  OB_01_porta\n  lampo 64x40 @10,10 at 2,2\n"
              "sheet 10100 0x0\n");
    }
    void TearDown() override {
        // With an error_code remove_all reports a failure there instead of throwing, so trouble in
        // the clean-up cannot end the test run.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // ASSERT_TRUE leaves this helper alone, not the test that called it: after a failed write the
    // test is marked failed but still runs on.
    void write(const std::string& rel, const std::string& text) { ASSERT_TRUE(writeFileAtomic(root + "/" + rel, text)); }
    // Uses EXPECT and not ASSERT because gtest's ASSERT macros return without a value, which does
    // not compile in a function that returns Content. A sheet that fails to pack is reported, gets
    // no descriptor file, and the others still go through.
    Content packed() {
        Content c = load(root);
        for (const auto& s : c.sheets) {
            std::string err;
            auto d = pack(s, c, err);
            EXPECT_TRUE(d) << err;
            if (d) {
                EXPECT_TRUE(writeFileAtomic(root + "/" + s.jsonPath(), toJson(*d)));
            }
        }
        return c;
    }
    std::string root;
};

// Puts the position before the message, as in "content/rooms/r.txt:1: back: ...", so that a test
// can match file, line and wording with one substring.
std::vector<std::string> messages(const std::vector<Problem>& ps) {
    std::vector<std::string> out;
    for (const auto& p : ps) out.push_back(p.pos.str() + ": " + p.message);
    return out;
}

}  // namespace

TEST(SplitRule, KeepsEmptyInnerPiecesAndDropsLeadingAndTrailingOnes) {
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {{"6;7;8", {"6", "7", "8"}}, {"12;", {"12"}}, {";13", {"13"}}, {"a;;b", {"a", "", "b"}}, {"", {}}};
    for (const auto& c : cases) EXPECT_EQ(splitKeep(c.text, ';'), c.pieces) << c.text;
}

TEST(Descriptor, JsonRoundTripKeepsFramesAndIndex) {
    Descriptor d;
    d.contentW = 64;
    d.contentH = 32;
    // After the name come the place and size in the atlas, the trimmed flag, then the place (600,
    // 300) on a source canvas of 1280x800.
    d.frames.push_back({"OB_05_D3_ruota", 2, 2, 40, 20, true, 600, 300, 1280, 800});
    // These numbers just meet the invariants checked below: the first frame ends at x = 2 + 40 =
    // 42, so starting at 44 leaves the required gap of 2 pixels. The names are in byte order too,
    // as capital O sorts before small l.
    d.frames.push_back({"lampo", 44, 2, 10, 10, false, 0, 0, 0, 0});
    std::string err;
    auto back = parseDescriptor(toJson(d), err);
    ASSERT_TRUE(back) << err;
    ASSERT_EQ(back->frames.size(), 2u);
    // Indices count from 1, so the second frame is 2 and 0 is free to mean "no such frame".
    EXPECT_EQ(back->index("lampo"), 2);
    EXPECT_EQ(back->index("missing"), 0);
    EXPECT_TRUE(back->frames[0].trimmed);
    EXPECT_EQ(back->frames[0].sx, 600);
    EXPECT_FALSE(back->frames[1].trimmed);
    EXPECT_TRUE(invariantProblems(*back, "x").empty());
}

TEST(Descriptor, RejectsIndicesThatDoNotNameEveryFrameOnce) {
    std::string err;
    // One frame allows the index 1 alone; here "a" claims 2, which names no frame and leaves the
    // first without a name.
    EXPECT_FALSE(parseDescriptor(R"({"sheet":{"frames":[{"x":2,"y":2,"width":4,"height":4}],"sheetContentWidth":32,"sheetContentHeight":32},"frameIndex":{"a":2}})", err));
    // The index is right this time, so what is refused is a sourceX that comes without the rest of
    // the source fields.
    EXPECT_FALSE(parseDescriptor(R"({"sheet":{"frames":[{"x":2,"y":2,"width":4,"height":4,"sourceX":1}],"sheetContentWidth":32,"sheetContentHeight":32},"frameIndex":{"a":1}})", err));
    EXPECT_FALSE(parseDescriptor("not json", err));
}

TEST(Descriptor, InvariantsCatchOrderEdgesAndNeighbours) {
    Descriptor d;
    d.contentW = 100;
    d.contentH = 64;
    // Each number breaks one rule: "b" stands before "a"; x = 1 is within the edge margin; b ends
    // at 11 and a starts at 12, a gap of 1; c reaches 1275 + 10 = 1285 on a canvas 1280 wide. The
    // content width of 100 is no power of two.
    d.frames = {{"b", 1, 2, 10, 10, false, 0, 0, 0, 0}, {"a", 12, 2, 10, 10, false, 0, 0, 0, 0},
                {"c", 22, 2, 10, 10, true, 1275, 0, 1280, 800}};
    auto ps = invariantProblems(d, "t");
    // Looks for a fragment in any message, so the test depends neither on the order of the
    // problems nor on their full wording.
    auto has = [&](const std::string& w) {
        return std::any_of(ps.begin(), ps.end(), [&](const std::string& m) { return m.find(w) != std::string::npos; });
    };
    EXPECT_TRUE(has("out of byte order"));
    EXPECT_TRUE(has("not inside the atlas"));
    EXPECT_TRUE(has("closer than 2 pixels"));
    EXPECT_TRUE(has("source canvas"));
    EXPECT_TRUE(has("powers of two"));
}

TEST_F(TempTree, PackerKeepsFixedRowsTakesHotspotsAndMeetsTheInvariants) {
    Content c = packed();
    // gtest evaluates the streamed text only when the assertion fails, so [0] is never taken from
    // an empty list.
    ASSERT_TRUE(c.problems.empty()) << messages(c.problems)[0];
    std::string err;
    // Reads back the file that packed() wrote, so the path, the JSON text and the parser are
    // tested together with the packer.
    auto d = parseDescriptor(readFile(root + "/TP/10000.json"), err);
    ASSERT_TRUE(d) << err;
    EXPECT_TRUE(invariantProblems(*d, "10000").empty());
    EXPECT_TRUE(catalogueProblems(*d, *c.sheet("10000")).empty());
    const SheetFrame* lampo = d->find("lampo");
    ASSERT_NE(lampo, nullptr);
    // In the sheet line "64x40 @10,10 at 2,2" the pair after "at" is the place in the atlas and
    // the pair after "@" the place on the source canvas.
    EXPECT_EQ(std::make_tuple(lampo->x, lampo->y, lampo->sx, lampo->sy), std::make_tuple(2, 2, 10, 10));
    const SheetFrame* porta = d->find("OB_01_porta");  // sized and placed by the door's hotspot
    ASSERT_NE(porta, nullptr);
    // The look line of state 0 reads "100 100 50 60", that is x, y, width and height, and supplies
    // all four numbers.
    EXPECT_EQ(std::make_tuple(porta->w, porta->h, porta->sx, porta->sy), std::make_tuple(50, 60, 100, 100));
    // A sheet without frames must still give a descriptor that parses, not a missing file.
    auto empty = parseDescriptor(readFile(root + "/TP/10100.json"), err);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->frames.empty());
    EXPECT_EQ(empty->contentW, 0);
}

TEST_F(TempTree, PackerFailsWhenTheAtlasIsTooSmall) {
    // A 40x40 frame cannot go into a 32x32 atlas whatever the layout, so pack() has to return
    // nothing and put the reason in err.
    write("content/sheets/s.txt", "sheet 10000 32x32\n  big 40x40 @0,0\n");
    Content c = load(root);
    std::string err;
    EXPECT_FALSE(pack(c.sheets[0], c, err));
    EXPECT_NE(err.find("do not fit"), std::string::npos);
}

TEST_F(TempTree, DatabaseStoresRulesInOrderWithTheLookOfTheirState) {
    Content c = packed();
    std::string path = root + "/db.sqlite", err;
    ASSERT_TRUE(writeDatabase(c, path, err)) << err;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Ordering by rowid shows the rows as they were inserted, which is what proves that the rules
    // keep their order. addPagine is asked for as IS NULL because sqlite3_column_text returns a
    // null pointer for NULL, and a std::string cannot be made from one.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT id_oggetto, id_stato, richiedeItem, conTesto, grafica, X, W, addPagine IS NULL, typeof(id_oggetto)"
                                 " FROM tab_stati ORDER BY rowid",
                                 -1, &st, nullptr),
              SQLITE_OK);
    std::vector<std::string> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string r;
        // The bound 9 has to match the number of columns in the SELECT above; change both
        // together.
        for (int i = 0; i < 9; ++i) r += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i))) + "|";
        rows.push_back(r);
    }
    // A statement must be finalized before st is used for the next one, and sqlite3_close refuses
    // to close a connection that still has open statements.
    sqlite3_finalize(st);
    // Both rules of state 0 carry that state's picture and hotspot, and the rule without an item
    // has an empty field. State 1 has no rule but still gets a row, with its hotspot and without a
    // picture.
    std::vector<std::string> want = {"10001|0|chiave|3|OB_01_porta|100|50|1|integer|", "10001|0||1|OB_01_porta|100|50|1|integer|",
                                     "10001|1||||100|50|1|integer|"};
    EXPECT_EQ(rows, want);
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT id_stato, id_frame FROM tab_oggetti WHERE id_oggetto = 10001", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    EXPECT_EQ(sqlite3_column_int(st, 1), 10000);
    sqlite3_finalize(st);
    // Frame 10100 sets neither title nor mood, so it shows what the writer stores for a frame with
    // few keys: params is NULL while last_visit is 0.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT params IS NULL, last_visit, back, testo FROM tab_frame WHERE id_frame = 10100", -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    EXPECT_EQ(sqlite3_column_int(st, 1), 0);
    EXPECT_EQ(sqlite3_column_int(st, 2), 10000);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(TempTree, TextTableFillsGapsAndMarksOnlyInstalledLanguages) {
    Content c = load(root);
    auto j = nlohmann::json::parse(textTableJson(c));
    const auto& recs = j["RECORDS"];
    // The highest id sets the length of the table, so that a record's position stays its id minus
    // 1; without the filler, text 3 would stand in the place of text 2.
    ASSERT_EQ(recs.size(), 3u);  // id 2 is an empty record between
    for (const auto& r : recs)
        for (const auto& l : kLanguages) EXPECT_TRUE(r.contains(l)) << l;
    EXPECT_EQ(recs[0]["it"], "Uno");
    // The key is there but null: French has no wording in this tree and does not get the English
    // one, unlike Italian in text 3 below.
    EXPECT_TRUE(recs[0]["fr"].is_null());
    EXPECT_EQ(recs[1]["en"], "");
    EXPECT_EQ(recs[2]["it"], "Three");  // no Italian wording: the English one
    EXPECT_EQ(recs[2]["durata"], 4.0);
}

TEST_F(TempTree, CheckPointsAtEachBrokenReferenceWithFileAndLine) {
    write("content/rooms/r.txt",
          "frame 10000 grafica=bg_10000 back=10300 testo=7\n"
          "object 10001 state=0\n"
          "  look 0 OB_01_nessuno 100 100 50 60\n"
          "  rule 0 require=10002=1 text=99 audio=trg_missing goto=20000 items=nulla=1 pages=40\n");
    write("content/sheets/s.txt", "sheet 10000 256x256\n  OB_01_porta\n");
    write("rooms/Room.cpp", "// a room\nplay(\"trg_click\"); play(\"trg_nowhere\"); show(\"Grafica/none.png\"); gotoScene(\"30000\");\n");
    Content c = packed();
    auto ps = messages(check(c, ""));
    auto has = [&](const std::string& w) {
        return std::any_of(ps.begin(), ps.end(), [&](const std::string& m) { return m.find(w) != std::string::npos; });
    };
    EXPECT_TRUE(has("content/rooms/r.txt:1: back: frame 10300 has no row"));
    EXPECT_TRUE(has("content/rooms/r.txt:1: testo: text 7 has no English"));
    EXPECT_TRUE(has("content/rooms/r.txt:3: 'OB_01_nessuno' is not a sheet frame"));
    // One value can raise two problems: 10002 is written with five digits instead of six, as in
    // 010001, and it also names no object.
    EXPECT_TRUE(has("r.txt:4: require: object ids are written with six digits"));
    EXPECT_TRUE(has("r.txt:4: require: object 10002 does not exist"));
    EXPECT_TRUE(has("r.txt:4: text: text 99 has no English"));
    EXPECT_TRUE(has("r.txt:4: audio: sound 'trg_missing'"));
    EXPECT_TRUE(has("r.txt:4: goto: frame 20000 has no row"));
    EXPECT_TRUE(has("r.txt:4: items: 'nulla' is not an item"));
    EXPECT_TRUE(has("r.txt:4: pages: '40'"));
    EXPECT_TRUE(has("rooms/Room.cpp:2: sound 'trg_nowhere' is not in content/assets.txt"));
    EXPECT_TRUE(has("rooms/Room.cpp:2: picture 'Grafica/none.png'"));
    EXPECT_TRUE(has("rooms/Room.cpp:2: code goes to: frame 30000 has no row"));
    EXPECT_FALSE(has("trg_click"));
    EXPECT_FALSE(has("content/code_frames.txt:1"));  // 10000 exists
}

TEST(Sound, LoopsEndWhereTheyBeginAndDecodeToTheirLength) {
    Asset a;
    a.sound = true;
    a.path = "amb_test";
    a.recipe = "rain";
    a.seconds = 1.0;
    a.args = {"loop"};
    std::vector<float> s;
    ASSERT_TRUE(synthesize(a, s));
    // One second has to be exactly kSoundRate samples; a sample more or less would move the point
    // where the loop joins.
    ASSERT_EQ(s.size(), static_cast<size_t>(kSoundRate));
    // The step from the last sample back to the first is no bigger than the steps inside the sound.
    double maxStep = 0;
    // The largest step inside the sound is the measure for the join, so the test needs no fixed
    // threshold: a jump bigger than this could be heard as a click on each repeat.
    for (size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, double(std::fabs(s[i] - s[i - 1])));
    EXPECT_LE(std::fabs(s.back() - s.front()), maxStep);

    char tmpl[] = "/tmp/vh_ogg_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string path = std::string(tmpl) + "/a.ogg";
    ASSERT_TRUE(writeOgg(path, s, kSoundRate));
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen(path.c_str(), &vf), 0);
    // With -1 the total is that of the whole file. Vorbis codes in blocks, so the count equals
    // s.size() only if the end of the stream is marked at the exact sample.
    EXPECT_EQ(ov_pcm_total(&vf, -1), static_cast<ogg_int64_t>(s.size()));
    EXPECT_EQ(ov_info(&vf, -1)->rate, kSoundRate);
    // ov_clear also closes the file that ov_fopen opened, so it comes before the folder is
    // removed.
    ov_clear(&vf);
    fs::remove_all(tmpl);
}

TEST_F(TempTree, BuildMakesEverythingOnceAndThenOnlyWhatChanged) {
    Content c = packed();
    BuildOptions o;
    o.out = root + "/res";
    o.systemFont = findFont({"DejaVuSans.ttf"});
    o.decorativeFont = findFont({"FreeSerifBoldItalic.ttf", "FreeSerif.ttf"});
    ASSERT_FALSE(o.systemFont.empty());
    // The fonts stay loaded through all three builds and are released at the end of the test, so
    // the later builds differ from the first in nothing but their content.
    ASSERT_TRUE(initFonts(o.systemFont, o.decorativeFont));
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    BuildResult first = build(c, o);
    ASSERT_TRUE(first.ok) << first.errors[0];
    EXPECT_GT(first.made, 10);
    // Only the rain picture and the click are named in assets.txt. The others follow from the
    // frames, items and sheets or are made for every tree, so this list guards the outputs nobody
    // writes down.
    for (const char* p : {"Corvellan.sqlite", "testi.json", "TP/10000.json", "TP/10000.png", "Grafica/bg_10000.png",
                          "darkness/bg_10000.png", "Grafica/chiave.png", "Grafica/pioggia.png", "Audio/trg_click.ogg",
                          "Default_1280.png", "fonts/system.ttf", "fonts/TriniganFG.ttf", "TP/10100.json"})
        EXPECT_TRUE(fs::exists(o.out + "/" + p)) << p;
    EXPECT_FALSE(fs::exists(o.out + "/TP/10100.png"));  // an empty descriptor has no atlas
    // The untouched tree has to pass without a single problem; otherwise the tests that break it
    // could not tell their own faults from old ones.
    EXPECT_TRUE(check(c, o.out).empty());

    BuildResult again = build(c, o);
    EXPECT_EQ(again.made, 0);

    // Text 3 disappears as well, though the item and a rule still name it. build() is not expected
    // to mind; such references are the business of check().
    write("content/texts/t.txt", "[1]\nen: One more\nit: Uno\n");
    Content changed = load(root);
    BuildResult third = build(changed, o);
    // The database holds text ids, such as conTesto 3, and not the wording, so new words leave it
    // as it was.
    EXPECT_EQ(third.made, 1);  // the text table alone
    EXPECT_NE(readFile(o.out + "/testi.json").find("One more"), std::string::npos);
    IMG_Quit();
    shutdownFonts();
}

namespace {

// Builds the tree's resources into <root>/res with the system fonts.
BuildResult buildTree(const Content& c, const std::string& out) {
    // Loads the fonts and SDL_image for this one build and releases them again, so a test can call
    // it several times in a row, as the loop over identical pictures does.
    BuildOptions o;
    o.out = out;
    o.systemFont = findFont({"DejaVuSans.ttf"});
    o.decorativeFont = findFont({"FreeSerifBoldItalic.ttf", "FreeSerif.ttf"});
    EXPECT_TRUE(initFonts(o.systemFont, o.decorativeFont));
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    BuildResult r = build(c, o);
    IMG_Quit();
    shutdownFonts();
    return r;
}

// The alpha (0 to 255) of a pixel of a built picture; -1 when it cannot be read.
int alphaAt(const std::string& file, int x, int y) {
    // The caller must pass a point inside the picture, as x and y are not checked against its
    // size.
    SDL_Surface* raw = IMG_Load(file.c_str());
    if (!raw) return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return -1;
    // RGBA32 puts the bytes in the order R, G, B, A on any machine, so alpha is at offset 3. Rows
    // are stepped by pitch, which can be larger than width times 4; for x = 640 the offset in the
    // row is 640 * 4 + 3 = 2563.
    int a = static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3];
    SDL_FreeSurface(s);
    return a;
}

}  // namespace

// Two pictures painted alike under two names show the player neither thing:
// the check names them, unless their lines say they share one picture.
TEST_F(TempTree, CheckNamesIdenticalPicturesUnlessTheyShare) {
    // Each case replaces the whole assets file, so the lines the rest of the tree depends on have
    // to be written again with it.
    const std::string base = "picture Grafica/pioggia.png 5x14 rain\nsound trg_click 0.2 click\nsound amb_rain 1 rain loop\n";
    struct Case {
        const char* lines;
        bool flagged;
    };
    // Sharing counts only when both lines declare it: the third case has it on one line and is
    // still flagged. The last case differs in its motif, so the pictures are not alike at all.
    const Case cases[] = {
        {"picture flashback/a.png 64x64 scene motif=darkness\npicture flashback/b.png 64x64 scene motif=darkness\n", true},
        {"picture flashback/a.png 64x64 scene motif=darkness shares=sky\npicture flashback/b.png 64x64 scene motif=darkness shares=sky\n", false},
        {"picture flashback/a.png 64x64 scene motif=darkness shares=sky\npicture flashback/b.png 64x64 scene motif=darkness\n", true},
        {"picture flashback/a.png 64x64 scene motif=darkness\npicture flashback/b.png 64x64 scene motif=bloodsky\n", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.lines);
        write("content/assets.txt", base + k.lines);
        Content c = packed();
        ASSERT_TRUE(buildTree(c, root + "/res").ok);
        // Both the word and the file name must be in one message, so other problems with these
        // extra pictures do not decide the result.
        bool flagged = false;
        for (const auto& m : messages(check(c, root + "/res")))
            flagged = flagged || (m.find("identical") != std::string::npos && m.find("flashback/a.png") != std::string::npos);
        EXPECT_EQ(flagged, k.flagged);
    }
}

// A view line opens a frame background where the frame draws behind it: the
// sky of an exterior, a window's panes, a rectangle; the rest stays opaque.
TEST_F(TempTree, ViewLinesOpenTheBackgroundWhereTheySay) {
    // A rectangle is x, y, width, height: 100,100,200,150 covers x from 100 to 300 and y from 100
    // to 250, and the probe at (200, 175) is its centre. The w: form is a window from 600 to 1000
    // and 100 to 400, so (650, 150) lies in a corner pane and (640, 600) below it.
    write("content/assets.txt",
          "picture Grafica/pioggia.png 5x14 rain\nsound trg_click 0.2 click\nsound amb_rain 1 rain loop\n"
          "picture Grafica/bg_10000.png 1280x800 view open=sky\n"
          "picture Grafica/bg_10100.png 1280x800 view open=100,100,200,150;w:600,100,400,300\n");
    Content c = packed();
    ASSERT_TRUE(buildTree(c, root + "/res").ok);
    EXPECT_TRUE(check(c, root + "/res").empty());
    const std::string sky = root + "/res/Grafica/bg_10000.png", room = root + "/res/Grafica/bg_10100.png";
    EXPECT_EQ(alphaAt(sky, 640, 40), 0);      // the sky
    EXPECT_EQ(alphaAt(sky, 640, 760), 255);   // the ground
    EXPECT_EQ(alphaAt(room, 200, 175), 0);    // the rectangle
    EXPECT_EQ(alphaAt(room, 650, 150), 0);    // a pane of the window
    EXPECT_EQ(alphaAt(room, 640, 600), 255);  // the floor
    // The picture is written under a temporary name first; a leftover would mean that the last
    // rename did not happen.
    EXPECT_FALSE(fs::exists(root + "/res/Grafica/bg_10000.png.tmp"));

    // No frame has nowhere.png as its grafica, so opening it makes no sense, and 1,2,3 is one
    // number short of a rectangle. Neither needs a build: load() and check() are enough to find
    // them.
    write("content/assets.txt",
          "picture Grafica/pioggia.png 5x14 rain\nsound trg_click 0.2 click\nsound amb_rain 1 rain loop\n"
          "picture Grafica/nowhere.png 1280x800 view open=sky\npicture Grafica/x.png 64x64 glow open=1,2,3\n");
    std::string all;
    for (const auto& m : messages(check(load(root), ""))) all += m + "\n";
    EXPECT_NE(all.find("nowhere.png is no frame's background"), std::string::npos) << all;
    EXPECT_NE(all.find("not '1,2,3'"), std::string::npos) << all;
}

// A sound that must last longer than its tune plays the tune again and
// again, to its very end.
TEST(Sound, ALongTuneRepeatsItsPhraseToTheEnd) {
    Asset a;
    a.sound = true;
    a.path = "trg_long";
    a.recipe = "notes";
    a.seconds = 12;
    a.args = {"C4", "E4", "G4"};
    // The phrase lasts 3 seconds, so a sound of 12 seconds has to hold it four times, starting at
    // 0, 3, 6 and 9.
    a.opts["phrase"] = "3";
    std::vector<float> s;
    ASSERT_TRUE(synthesize(a, s));
    ASSERT_EQ(s.size(), static_cast<size_t>(12 * kSoundRate));
    // Mean of the squared samples over a span of seconds; dividing by the span lets windows of 3
    // and 2.5 seconds be compared.
    auto loudness = [&](double from, double to) {
        double e = 0;
        for (size_t i = static_cast<size_t>(from * kSoundRate); i < static_cast<size_t>(to * kSoundRate); ++i) e += s[i] * s[i];
        return e / ((to - from) * kSoundRate);
    };
    const double first = loudness(0, 3);
    // Without repeats the sound would fall silent after the first phrase and these windows would
    // be near 0. The factor 0.3 leaves room for differences between the repeats, and stopping at
    // 2.5 seconds keeps the next phrase out of the window.
    for (double at : {3.0, 6.0, 9.0}) EXPECT_GT(loudness(at, at + 2.5), first * 0.3) << "phrase at " << at << " s";
}

TEST(ShippedContent, DescriptorsCarryTheGivenRows) {
    // x = -1 means that the atlas place is not pinned and only index, size and trimming are
    // compared. The source place is compared for trimmed rows alone, so the 0, 0 in untrimmed rows
    // is filler.
    struct Row {
        const char* sheet;
        const char* name;
        int index, x, y, w, h, sx, sy;
        bool trimmed;
    } rows[] = {
        {"TP/10000.json", "OB_01_cancello_aperto", 1, 70, 804, 60, 56, 1068, 429, true},
        {"TP/10000.json", "lampo", 7, 2, 2, 1280, 800, 0, 0, false},
        {"TP/60300.json", "OB_06_D3_termostato", 9, 926, 288, 62, 48, 998, 319, true},
        {"TP/60200.json", "OB_06_D2_pulsazione", 7, 2, 990, 50, 16, 645, 537, true},
        {"TP/50100.json", "OB_05_D1_ruota1", 1, 566, 648, 186, 186, 6, 6, true},
        {"TP/50500.json", "OB_05_D5_scantinato_scala_puzzle_matt10", 4, -1, -1, 190, 190, 0, 0, false},
        {"TP/190100.json", "OB_19_D1_vestiti_aperti", 1, 2, 804, 1280, 800, 0, 0, false},
        {"TP/280000.json", "luce5", 16, 1970, 1156, 66, 72, 907, 267, true},
        {"TP/290000_lampo.json", "logo", 3, 2, 954, 684, 684, 294, 71, true},
        {"TP/150000.json", "lampo_porta_chiusa", 13, -1, -1, 430, 766, 399, 34, true},
        {"TP/ghost.json", "ghost_redman", 2, 480, 2, 534, 704, 376, 96, true},
        {"minigame/120100_portone/120100_portone.json", "ruota_sx", 7, 2, 638, 431, 431, 4, 3, true},
        {"minigame/70200_fornelli/fornelli.json", "piastra", 16, 2, 2, 904, 316, 166, 191, true},
        {"minigame/180400_planetario/180400_planetario.json", "venere_stecca", 22, 999, 116, 18, 34, 350, 557, true},
        {"minigame/10400_tessere_cancello/10400.json", "OB_01_D4_matt12", 5, -1, -1, 190, 190, 0, 0, false},
    };
    for (const auto& r : rows) {
        std::string err;
        // Reads the descriptors in the source tree as they are, without packing first, so a new
        // packing that moves one of these frames or shifts its index fails here.
        auto d = parseDescriptor(readFile(std::string(VH_SOURCE_DIR) + "/" + r.sheet), err);
        ASSERT_TRUE(d) << r.sheet << ": " << err;
        EXPECT_EQ(d->index(r.name), r.index) << r.sheet << " " << r.name;
        const SheetFrame* f = d->find(r.name);
        ASSERT_NE(f, nullptr);
        if (r.x >= 0) {
            EXPECT_EQ(std::make_pair(f->x, f->y), std::make_pair(r.x, r.y)) << r.name;
        }
        EXPECT_EQ(std::make_pair(f->w, f->h), std::make_pair(r.w, r.h)) << r.name;
        EXPECT_EQ(f->trimmed, r.trimmed) << r.name;
        if (r.trimmed) {
            EXPECT_EQ(std::make_pair(f->sx, f->sy), std::make_pair(r.sx, r.sy)) << r.name;
        }
    }
    std::string err;
    auto empty = parseDescriptor(readFile(std::string(VH_SOURCE_DIR) + "/TP/30300.json"), err);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->frames.empty());
}

// The adventure of rooms 1 to 10 holds together (content/PROGRESSION.md): every
// frame of those rooms can be reached from the first frame of a new game by
// the rows' frame changes, the back buttons and the trapdoor fall, and so can
// the way into room 11; every item a rule asks for is handed out by a rule (or
// by the code that gives it), and every item handed out is asked for.
TEST(ShippedContent, TheRoomsOneToTenHoldTogether) {
    Content c = load(VH_SOURCE_DIR);
    ASSERT_TRUE(c.problems.empty());
    // A frame id is the room number times 10000 plus a part within the room, so rooms 1 to 10 run
    // from 10000 to 109999.
    const auto inRooms1To10 = [](int frame) { return frame >= 10000 && frame < 110000; };

    // A directed graph, from a frame to the frames it leads to; a way there does not imply a way
    // back.
    std::map<int, std::set<int>> ways;
    for (const auto& f : c.frames)
        if (f.back) ways[f.id].insert(f.back);
    // The last two digits of an object id count within its frame, so 10001 belongs to frame 10000.
    // An empty vaiFrame means that the rule changes no frame, and std::stoi would throw on it.
    for (const auto& r : c.rules)
        if (!r.vaiFrame.empty()) ways[r.objectId - r.objectId % 100].insert(std::stoi(r.vaiFrame));
    ways[10100].insert(20000);   // the trapdoor fall, a scene change of the frame's code
    ways[300100].insert(60000);  // the first flashback ends in the pantry
    std::set<int> reached{10000};
    std::vector<int> todo{10000};
    while (!todo.empty()) {
        int f = todo.back();
        todo.pop_back();
        // Frames outside rooms 1 to 10 can be marked as reached but are not walked through, except
        // the flashback 300100; a room reachable only by way of room 11 would therefore fail. A
        // frame is pushed only when newly inserted, so loops between frames end.
        for (int next : ways[f])
            if ((inRooms1To10(f) || f == 300100) && reached.insert(next).second) todo.push_back(next);
    }
    for (const auto& f : c.frames) {
        if (!inRooms1To10(f.id)) continue;
        EXPECT_TRUE(reached.count(f.id)) << "frame " << f.id << " cannot be reached";
    }
    // Room 11 can be entered directly or through the flashback 300200, which leads on to 110000 in
    // the whole-house test.
    EXPECT_TRUE(reached.count(110000) || reached.count(300200)) << "no way into room 11";

    const std::set<std::string> givenByCode{"sbarra_cancello"};     // torn off the gate by a drag (10300)
    const std::set<std::string> keptForLater{"ingranaggio_tomba"};  // used beyond room 10
    std::set<std::string> asked, given;
    for (const auto& r : c.rules) {
        if (!inRooms1To10(r.objectId - r.objectId % 100)) continue;
        // "any" is a wildcard and no item key, so asking for it demands nothing that a rule must
        // hand out.
        if (!r.richiedeItem.empty() && r.richiedeItem != "any") asked.insert(r.richiedeItem);
        for (const auto& pair : splitKeep(r.setItem, ';')) {
            auto eq = pair.find('=');
            if (eq == std::string::npos) continue;
            const std::string code = pair.substr(eq + 1);
            // Only the codes 1, 2 and 3 count as handing an item out; a piece such as chiave=0
            // does not.
            if (code == "1" || code == "2" || code == "3") given.insert(pair.substr(0, eq));
        }
    }
    // The two loops look in opposite directions: the first finds a puzzle that cannot be solved,
    // the second an item that has no use.
    for (const auto& key : asked)
        EXPECT_TRUE(given.count(key) || givenByCode.count(key)) << "item " << key << " is asked for and found nowhere";
    for (const auto& key : given)
        EXPECT_TRUE(asked.count(key) || keptForLater.count(key)) << "item " << key << " is found and used nowhere";
}

// The whole adventure holds together (content/PROGRESSION.md): from the first
// frame of a new game every frame of rooms 11 to 30 can be reached by the rows'
// frame changes, the back buttons and the scene changes that frames and
// puzzles make in their code; every item a rule of any room asks for is handed
// out by a rule (or by the code that gives it), and every item handed out is
// asked for.
TEST(ShippedContent, TheWholeHouseHoldsTogether) {
    Content c = load(VH_SOURCE_DIR);
    ASSERT_TRUE(c.problems.empty());
    std::map<int, std::set<int>> ways;
    for (const auto& f : c.frames)
        if (f.back) ways[f.id].insert(f.back);
    for (const auto& r : c.rules)
        if (!r.vaiFrame.empty()) ways[r.objectId - r.objectId % 100].insert(std::stoi(r.vaiFrame));
    // Scene changes made by code: the trapdoor fall, the front door opening, the
    // Braille cell's heart, the music box and the manhole going back to their
    // rooms, the final sequence, and the ends of the four flashbacks.
    const std::vector<std::pair<int, int>> byCode{{10100, 20000},  {120100, 120000}, {260200, 300400},
                                                  {270100, 270000}, {280100, 280000}, {280000, 290000},
                                                  {300100, 60000},  {300200, 110000}, {300300, 230000},
                                                  {300400, 260200}};
    for (const auto& [from, to] : byCode) ways[from].insert(to);
    std::set<int> reached{10000};
    std::vector<int> todo{10000};
    while (!todo.empty()) {
        int f = todo.back();
        todo.pop_back();
        // Here no room limits the walk, so a way may lead through any part of the house and come
        // back.
        for (int next : ways[f])
            if (reached.insert(next).second) todo.push_back(next);
    }
    for (const auto& f : c.frames) {
        // Lower ids belong to the test of rooms 1 to 10; the flashbacks, at 300100 and above, are
        // included here.
        if (f.id < 110000) continue;
        EXPECT_TRUE(reached.count(f.id)) << "frame " << f.id << " cannot be reached";
    }
    // The loop above looks only at frames that have a row; this asks for the ending by its id and
    // so fails even if the row itself is gone.
    EXPECT_TRUE(reached.count(290000)) << "no way to the ending";

    // Given by code: the gate bar (a drag of 10300) and the mortar's compound.
    const std::set<std::string> givenByCode{"sbarra_cancello", "composto"};
    std::set<std::string> asked, given;
    for (const auto& r : c.rules) {
        if (!r.richiedeItem.empty() && r.richiedeItem != "any") asked.insert(r.richiedeItem);
        for (const auto& pair : splitKeep(r.setItem, ';')) {
            auto eq = pair.find('=');
            if (eq == std::string::npos) continue;
            const std::string code = pair.substr(eq + 1);
            if (code == "1" || code == "2" || code == "3") given.insert(pair.substr(0, eq));
        }
    }
    for (const auto& key : asked)
        EXPECT_TRUE(given.count(key) || givenByCode.count(key)) << "item " << key << " is asked for and found nowhere";
    // Nothing is kept for later here, since the rules of all rooms are read: an item excused in
    // the first ten rooms must be asked for somewhere in the house.
    for (const auto& key : given) EXPECT_TRUE(asked.count(key)) << "item " << key << " is found and used nowhere";
    // Starts from the item list, so it also finds an item that no rule mentions, which the two
    // sets above cannot show.
    for (const auto& it : c.items)
        EXPECT_TRUE(given.count(it.key) || givenByCode.count(it.key)) << "item " << it.key << " is never handed out";
}

TEST_F(TempTree, CheckPointsAtEachBadWeatherLineWithFileAndLine) {
    fs::create_directories(root + "/content/particles/presets");
    write("content/particles/presets/Rain.json", "{\"pictures\": [\"Grafica/pioggia.png\"]}\n");
    write("content/rooms/w.txt",
          "particle 10000 Rain preset=Rain speed=10\n"
          "emitter 10000 E1 x=1 y=2 direction=3 types=Rain:5 layer=layer3\n"
          "thunder 10000 layer=layer3 loudness=3\n"
          "emitter 10000 E2 x=1 y=two direction=3 types=Rain:5\n"
          "particle 10000 Snow preset=Snow\n"
          "dust 20000 close=1,2\n"
          "emitter 10000 E3 x=1 y=2 direction=3 types=Hail:5\n"
          "particle 10000 Fog preset=Rain shape=cloud\n"
          "stack 10000 order=E1,E9\n"
          "thunder 10000 layer=layer0 sounds=rnd_nowhere volume=80,30\n"
          "sky 10000 # the night sky\n"
          "emitter 10000 E4 x=1 y=2 direction=3 types=Rain:5 group=fog\n"
          "group 10000 door layer=back picture=nowhere\n"
          "picture 10000 nothing layer=back\n");
    Content c = packed();
    auto ps = messages(check(c, ""));
    auto has = [&](const std::string& w) {
        return std::any_of(ps.begin(), ps.end(), [&](const std::string& m) { return m.find(w) != std::string::npos; });
    };
    EXPECT_TRUE(has("content/rooms/w.txt:3: unknown key 'loudness' for thunder"));
    EXPECT_TRUE(has("content/rooms/w.txt:4: bad value for 'y': 'two'"));
    EXPECT_TRUE(has("content/rooms/w.txt:5: unknown preset 'Snow'"));
    EXPECT_TRUE(has("content/rooms/w.txt:6: frame 20000 has no frame row"));
    EXPECT_TRUE(has("content/rooms/w.txt:7: emitter E3: type Hail is defined by no particle line"));
    EXPECT_TRUE(has("content/rooms/w.txt:8: shape"));
    EXPECT_TRUE(has("content/rooms/w.txt:9: stack names E9"));
    EXPECT_TRUE(has("content/rooms/w.txt:10: bad value for 'volume': '80,30'"));
    EXPECT_TRUE(has("content/rooms/w.txt:12: emitter E4: group fog is made by no group line"));
    EXPECT_TRUE(has("content/rooms/w.txt:13: group door: picture nowhere is not in frame 10000's sheet"));
    EXPECT_TRUE(has("content/rooms/w.txt:14: picture nothing is not in frame 10000's sheet"));
    for (const char* fine : {"w.txt:1:", "w.txt:2:", "w.txt:11:"}) EXPECT_FALSE(has(fine)) << fine;
    // The lines the check takes are the game's file, in the order read.
    ASSERT_EQ(c.weather.size(), 10u);
    const std::string file = weatherFile(c);
    EXPECT_NE(file.find("particle 10000 Rain preset=Rain speed=10\nemitter 10000 E1"), std::string::npos);
    // The line was written with "# the night sky" behind it; the game's file must carry it without
    // the comment.
    EXPECT_NE(file.find("sky 10000\n"), std::string::npos);
}

// A picture of one language (a menu entry's place, a flag of the options)
// carries no lettering: what a player reads is a text of the text table, in
// the player's language. The screens' sheets painted with the fonts and
// without them come out alike in every frame of one language; a flag is its
// language's own.
TEST(ShippedContent, PicturesOfOneLanguageCarryNoLettering) {
    const std::set<std::string> languages = {"en", "it", "de", "fr", "es", "pt", "ru", "ja", "kr", "nl", "sv", "zh"};
    // Takes what follows the last underscore as the language, so a name ending in _it counts as
    // Italian; a name without an underscore belongs to no language.
    auto ofOneLanguage = [&](const std::string& name) {
        const size_t u = name.rfind('_');
        return u != std::string::npos && languages.count(name.substr(u + 1));
    };
    // The painter gets an empty Content, so the only thing that differs between the two passes is
    // whether the fonts are loaded.
    const Content none;
    for (const char* sheet : {"opzioni", "menu_testi"}) {
        SCOPED_TRACE(sheet);
        std::string err;
        auto d = parseDescriptor(readFile(std::string(VH_SOURCE_DIR) + "/TP/" + sheet + ".json"), err);
        ASSERT_TRUE(d) << err;
        Canvas lettered(d->contentW, d->contentH), plain(d->contentW, d->contentH);
        ASSERT_TRUE(initFonts(findFont({"DejaVuSans.ttf"}), findFont({"FreeSerifBoldItalic.ttf", "FreeSerif.ttf"})));
        paintAtlas(lettered, *d, sheet, none);
        shutdownFonts();
        // Has to come after shutdownFonts(): with the fonts still loaded both canvases would carry
        // the same lettering and the comparison would prove nothing.
        paintAtlas(plain, *d, sheet, none);
        std::map<std::string, std::vector<float>> flags;
        int frames = 0;
        for (const auto& f : d->frames) {
            if (!ofOneLanguage(f.name)) continue;
            ++frames;
            long differ = 0;
            std::vector<float> looks;
            for (int y = f.y; y < f.y + f.h; ++y)
                for (int x = f.x; x < f.x + f.w; ++x) {
                    const Rgba a = lettered.pixel(x, y), b = plain.pixel(x, y);
                    // Adds up the differences of the four channels and counts the pixel once if
                    // the sum is above 0.01, so rounding noise passes: 0.002 in each channel makes
                    // 0.008 and is ignored.
                    differ += std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) + std::fabs(a.a - b.a) > 0.01f;
                    looks.insert(looks.end(), {a.r, a.g, a.b});
                }
            EXPECT_EQ(differ, 0) << f.name << " is lettered";
            // Kept under the frame's name for the comparison after the loop; looks is not used
            // again in this round, so it can be moved.
            if (f.name.find("_flag_") != std::string::npos) flags[f.name] = std::move(looks);
        }
        // If the naming changed and no frame matched a language, the loop would check nothing and
        // pass; this makes that a failure.
        EXPECT_GT(frames, 0);
        // Starting b after a compares each pair of flags once and never a flag with itself. A
        // sheet without flags leaves the map empty and the loop does nothing.
        for (auto a = flags.begin(); a != flags.end(); ++a)
            for (auto b = std::next(a); b != flags.end(); ++b) EXPECT_NE(a->second, b->second) << a->first << " and " << b->first;
    }
}
