// The puzzles' sheets and pictures as shipped: every puzzle frame's sheet
// and the sheets of its module folder decode and hold no lit picture (but
// where the frame flashes), the rows the pieces' places depend on stand as
// shipped, the components find their faces by name and place them on the
// canvas, and every piece of a visit is a real picture (no stand-in for a
// missing file or sheet frame).
// (Every descriptor's atlas, size and frames: tests/rooms/SheetsTest.cpp.)
#include <array>
#include <climits>
#include <filesystem>
#include <optional>
#include <set>
#include <tuple>

#include "engine/widget/Widget.h"
#include "minigame/170300_tessere_triangoli/TessereTriangoli.h"
#include "minigame/180400_planetario/Planetario.h"
#include "minigame/180500_anagramma/Anagramma.h"
#include "minigame/190100_ruota_colori/RuotaColori.h"
#include "rooms/PuzzleHost.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Sheets.h"
#include "support/ShippedFrames.h"
#include "tests/minigame/PuzzleFixture.h"

namespace puzzletest {
namespace {

namespace fs = std::filesystem;

// The puzzle frames whose own frame sheet holds the lightning's lit picture,
// and those whose frame sheet is bare (the module draws the whole view).
const std::set<int64_t> kFlashing = {250100};
// The check below is exact both ways: a frame listed here must have a TP sheet with no frames at
// all, and an unlisted one must have some, so filling or emptying a frame's sheet means changing
// this set.
const std::set<int64_t> kBare = {100200, 210300, 260200, 270100, 280100};

// The sheets of a puzzle: its frame's, and every descriptor of its module
// folder in the shipped resources.
std::vector<std::string> sheetsOf(int64_t frame) {
    std::vector<std::string> out = {"TP." + std::to_string(frame)};
    // The underscore closes the id, and rfind from position 0 matches only at the start of the
    // folder name: a folder of frame 250100 also contains "50100_", but at position 1, so it is
    // not taken for frame 50100.
    const std::string prefix = std::to_string(frame) + "_";
    // This iterator throws when the folder is missing, so an absent resource tree fails the test
    // instead of leaving only the frame's own sheet to check.
    for (const auto& dir : fs::directory_iterator(std::string(VH_BUILD_DIR) + "/resources/minigame")) {
        const std::string folder = dir.path().filename().string();
        if (folder.rfind(prefix, 0) != 0) continue;
        // The path becomes a dotted sheet name: 110100_lampadari/110100_candelabri.json is asked
        // for as minigame.110100_lampadari.110100_candelabri. Folders inside the module folder are
        // not searched.
        for (const auto& f : fs::directory_iterator(dir.path()))
            if (f.path().extension() == ".json") out.push_back("minigame." + folder + "." + f.path().stem().string());
    }
    return out;
}

class PuzzleSheet : public PuzzleTest, public ::testing::WithParamInterface<int64_t> {};

TEST_P(PuzzleSheet, ItsSheetsDecodeAndHoldNoLitPictureButWhereTheFrameFlashes) {
    startShipped();
    for (const std::string& name : sheetsOf(GetParam())) {
        const auto* d = vh::requireSheet(name);
        ASSERT_TRUE(d) << name;
        // Both sets speak of the frame's own sheet alone. A module sheet must hold pictures and no
        // lit one whatever the frame, so 250100 must have its lit picture in TP.250100 and nowhere
        // else.
        const bool frameSheet = name == "TP." + std::to_string(GetParam());
        EXPECT_EQ(d->empty(), frameSheet && kBare.count(GetParam()) > 0) << name;
        const bool flashes = frameSheet && kFlashing.count(GetParam());
        // The index is optional, so an absent name is an answer and not an error; the check fails
        // both when a flashing frame loses the picture and when another sheet gains it.
        EXPECT_EQ(d->getFrameIndex("lampo").has_value(), flashes) << name;
    }
}

// The id alone tells the cases apart and googletest wants unique names, so puzzleFrames() must
// give each frame once.
INSTANTIATE_TEST_SUITE_P(Puzzles, PuzzleSheet, ::testing::ValuesIn(vhtest::puzzleFrames()),
                         [](const ::testing::TestParamInfo<int64_t>& i) { return "frame" + std::to_string(i.param); });

using PuzzleSheets = PuzzleTest;

// The rows the pieces' places depend on (kAny: not compared).
constexpr int kAny = INT_MIN;
// One expected sheet entry: its index, its rectangle in the atlas (x, y, w, h), then where that
// cut lies in the untrimmed picture and how large that picture is. Zero is a real offset here (the
// chandeliers have sourceY 0), so an uncompared field needs kAny.
struct Row {
    const char* sheet;
    const char* name;
    int index, x, y, w, h, sourceX, sourceY, sourceW, sourceH;
};
// The frame count is compared for each sheet; a width of 0 leaves the atlas size out.
struct SheetSize {
    const char* sheet;
    size_t frames;
    int width, height;
};

TEST_F(PuzzleSheets, TheTellingRowsStandAsShipped) {
    startShipped();
    const char* wheels = "TP.50100";
    const char* dragons = "TP.50500";
    const char* friezes = "minigame.90100_fregi_tavolo.testbottoni";
    const char* lamps = "minigame.110100_lampadari.110100_candelabri";
    const char* door = "minigame.120100_portone.120100_portone";
    const char* tri = "minigame.170300_tessere_triangoli.170300_triangoli";
    const char* pla = "minigame.180400_planetario.180400_planetario";
    const int A = kAny;
    const Row rows[] = {
        {wheels, "OB_05_D1_ruota1", A, 566, 648, 186, 186, 6, 6, 198, 198},
        {wheels, "OB_05_D1_scantinato_ruote_bagliore", A, 2, 2, 644, 644, 336, 80, A, A},
        {dragons, "OB_05_D5_scantinato_scala_puzzle_matt10", 4, A, A, A, A, A, A, A, A},
        {dragons, "OB_05_D5_scantinato_scala_puzzle_matt2", 7, A, A, A, A, A, A, A, A},
        {dragons, "OB_05_D5_scantinato_scala_puzzle_matt1", A, 386, 1214, 190, 190, A, A, A, A},
        {friezes, "but6", A, 2, 2, 110, 116, 701, 261, A, A},
        {"TP.110100", "OB_11_D1_fuori_porta", A, A, A, 36, 88, 625, 212, A, A},
        {"TP.110200", "OB_11_D2_tappeto", A, A, A, 1280, 800, A, A, A, A},
        // The chandeliers hang from the top edge at their places.
        {lamps, "1_1", A, A, A, 196, 164, 120, 0, 1280, 800}, {lamps, "1_2", A, A, A, 192, 238, 131, 0, 1280, 800},
        {lamps, "1_3", A, A, A, 186, 332, 149, 0, 1280, 800}, {lamps, "2_1", A, A, A, 108, 162, 351, 0, 1280, 800},
        {lamps, "2_2", A, A, A, 108, 204, 354, 0, 1280, 800}, {lamps, "2_3", A, A, A, 104, 250, 361, 0, 1280, 800},
        {lamps, "3_1", A, A, A, 198, 166, 995, 0, 1280, 800}, {lamps, "3_2", A, A, A, 194, 240, 987, 0, 1280, 800},
        {lamps, "3_3", A, A, A, 186, 332, 976, 0, 1280, 800}, {lamps, "4_1", A, A, A, 106, 162, 840, 0, 1280, 800},
        {lamps, "4_2", A, A, A, 106, 204, 836, 0, 1280, 800}, {lamps, "4_3", A, A, A, 102, 250, 833, 0, 1280, 800},
        // The main door's seven rows in index order.
        {door, "chiave_dx", 1, 742, 2, 88, 166, 619, 342, 1280, 800},
        {door, "chiave_sx", 2, 832, 2, 86, 166, 549, 342, 1280, 800},
        {door, "leone_dx", 3, 920, 2, 62, 64, 3, 1, 68, 68},
        {door, "leone_sx", 4, 920, 68, 60, 62, 4, 2, 68, 68},
        {door, "maschera", 5, 2, 2, 738, 634, 270, 87, 1280, 800},
        {door, "ruota_dx", 6, 435, 638, 429, 429, 5, 5, 439, 439},
        {door, "ruota_sx", 7, 2, 638, 431, 431, 4, 3, 439, 439},
        {tri, "1_1", 1, 306, 518, 150, 170, 3, 15, 200, 200},
        {tri, "1_4", 4, 2, 2, 150, 172, 47, 12, 200, 200},
        {tri, "2_4", 9, 2, 692, 150, 168, 3, 17, 200, 200},
        {tri, "3_3", 13, 154, 2, 150, 170, 46, 14, 200, 200},
        {pla, "bagliore", 1, 2, 640, 662, 662, 309, 69, 1280, 800},
        {pla, "eclissi_solare", 3, 762, 66, 61, 63, 114, 61, 183, 183},
        {pla, "luna", 5, 887, 118, 44, 10, 49, 46, 100, 100},
        {pla, "planetario_acceso", 11, 2, 2, 692, 636, 8, 64, 720, 720},
        {pla, "sole_eclissi_rosso", 13, 696, 66, 64, 64, 708, 367, 1280, 800},
        {pla, "venere_stecca", 22, 999, 116, 18, 34, 350, 557, 720, 720},
    };
    for (const Row& r : rows) {
        // The expectations below print only a field number, so the trace adds the sheet and the
        // row to a failure.
        SCOPED_TRACE(std::string(r.sheet) + " " + r.name);
        const vh::SheetDescriptor* d = vh::requireSheet(r.sheet);
        ASSERT_NE(d, nullptr);
        if (r.index != kAny) {
            EXPECT_EQ(d->getFrameIndex(r.name), r.index);
        }
        const engine::SheetFrame* f = d->frame(r.name);
        ASSERT_NE(f, nullptr);
        // The two arrays must keep the same field order, as they are compared by position: fields
        // 0 to 3 are the atlas rectangle, 4 to 7 the source offset and size, so "field 5" in a
        // failure is sourceY.
        const std::array<int, 8> want{r.x, r.y, r.w, r.h, r.sourceX, r.sourceY, r.sourceW, r.sourceH};
        const std::array<int, 8> got{f->x, f->y, f->width, f->height, f->sourceX, f->sourceY, f->sourceWidth, f->sourceHeight};
        for (size_t i = 0; i < want.size(); ++i)
            if (want[i] != kAny) {
                EXPECT_EQ(got[i], want[i]) << "field " << i;
            }
    }
    // A tile of the dragons is packed whole.
    EXPECT_FALSE(vh::requireSheet(dragons)->frame("OB_05_D5_scantinato_scala_puzzle_matt1")->trimmed);
    // The counts catch an added picture that no row above names: the door's rows fill indexes 1 to
    // 7 and its sheet must hold exactly 7 frames.
    const SheetSize sizes[] = {{lamps, 12, 512, 1024}, {door, 7, 1024, 2048}, {tri, 13, 0, 0}, {pla, 22, 1024, 2048}};
    for (const SheetSize& s : sizes) {
        const auto* d = vh::requireSheet(s.sheet);
        ASSERT_TRUE(d) << s.sheet;
        EXPECT_EQ(d->sheet.frames.size(), s.frames) << s.sheet;
        if (s.width) {
            EXPECT_EQ(std::tie(d->sheet.sheetContentWidth, d->sheet.sheetContentHeight), std::tie(s.width, s.height)) << s.sheet;
        }
    }
}

TEST_F(PuzzleSheets, NewImageFromSheetPlacesTheWheelFaceAndTheGlow) {
    startShipped();
    const auto* d = vh::requireSheet("TP.50100");
    ASSERT_TRUE(d);
    auto atlas = vh::buildAtlas(*d);
    auto face = vh::newImageFromSheet(*d, atlas, "OB_05_D1_ruota1");
    ASSERT_TRUE(face);
    // The image is placed by the centre of its untrimmed picture, not of the cut: the 186 wide cut
    // starts at 6 in a picture of 198, and 198 / 2 = 99.
    EXPECT_EQ(face->x, 99);
    EXPECT_EQ(face->y, 99);
    auto glow = vh::newImageFromSheet(*d, atlas, "OB_05_D1_scantinato_ruote_bagliore");
    ASSERT_TRUE(glow);
    // Half of the 1280 wide canvas, though the glow's own pixels centre on 336 + 644 / 2 = 658.
    // Code that takes x for the visible middle of a trimmed picture would be 18 off here.
    EXPECT_EQ(glow->x, 640);
    // The bounds do follow the cut: 336 + 644 = 980 across and 80 + 644 = 724 down.
    const auto b = glow->contentBounds();
    EXPECT_EQ(std::tie(b.xMin, b.yMin, b.xMax, b.yMax), std::make_tuple(336.0, 80.0, 980.0, 724.0));
}

TEST_F(PuzzleSheets, TheComponentsFindEveryFaceByItsNameAndPlaceItOnTheCanvas) {
    startShipped();
    enterFrame("50500");
    const auto* d = vh::requireSheet("TP.50500");
    // Tiles 2 and 10 are the telling ones: their pictures have indexes 7 and 4 in the sheet, so a
    // component that used the tile's number as the frame index would show the wrong face.
    for (int n : {1, 2, 10, 12}) {
        auto* tile = dynamic_cast<engine::ImageButton*>(named("tessera" + std::to_string(n)));
        ASSERT_TRUE(tile) << n;
        EXPECT_EQ(tile->defaultImage()->frameIndex(), d->getFrameIndex("OB_05_D5_scantinato_scala_puzzle_matt" + std::to_string(n)));
    }
    // Tile centres: x = 356, 546, 736, 926; y = 150, 340, 530.
    EXPECT_EQ(centreOf("tessera1"), std::make_optional(std::make_pair(356.0, 150.0)));
    // Tiles run row by row, four to a row, so tile 12 is the fourth of the third row: 356 + 3 *
    // 190 = 926 and 150 + 2 * 190 = 530.
    EXPECT_EQ(centreOf("tessera12"), std::make_optional(std::make_pair(926.0, 530.0)));
    enterFrame("50100");
    // A failed ASSERT leaves only this lambda, so the wheels after a missing one are still
    // checked.
    auto near = [&](const std::string& name, double x, double y) {
        auto c = centreOf(name);
        ASSERT_TRUE(c) << name;
        EXPECT_NEAR(c->first, x, 0.1) << name;
        EXPECT_NEAR(c->second, y, 0.1) << name;
    };
    // Wheel 7 is the middle of the ring, and the others lie 197 from it: wheel 3 straight to the
    // left (657 - 197 = 460), wheel 1 at 60 degrees, 98.5 across and 170.6 down, and wheel 5 its
    // mirror above. The tolerance takes up the rounding of those figures.
    near("ruota1", 755.5, 572.6);
    near("ruota3", 460, 402);
    near("ruota5", 755.5, 231.4);
    near("ruota7", 657, 402);
}

TEST_F(PuzzleSheets, EveryPieceOfEachPuzzleIsARealPicture) {
    // The test is on the object's type: a display object that is not an engine::Image, or a null
    // pointer, fails the cast.
    auto picture = [](const engine::ObjectPtr& o) { return dynamic_cast<engine::Image*>(o.get()) != nullptr; };
    startPuzzles();
    enterFrame(170300);
    for (const auto& t : vh::shownPuzzle<vh::minigame::TessereTriangoli>().tessere) EXPECT_TRUE(picture(t)) << t->name;
    enterFrame(180400);
    // Fetched after the frame is entered, since shownPuzzle gives the puzzle now on show; the
    // reference is not used once the next frame is entered.
    auto& p = vh::shownPuzzle<vh::minigame::Planetario>();
    for (const auto& o : {p.baseEclissi, p.faseLunare, p.manopola, p.soleBianco, p.eclissi, p.soleInserito, p.mask, p.bagliore, p.luna})
        EXPECT_TRUE(picture(o)) << o->name;
    for (const auto& o : p.terraPics) EXPECT_TRUE(picture(o)) << o->name;
    enterFrame(180500);
    for (const auto& l : vh::shownPuzzle<vh::minigame::Anagramma>().lettere) EXPECT_TRUE(picture(l.picture)) << l.lettera;
    enterFrame(190100);
    auto& r = vh::shownPuzzle<vh::minigame::RuotaColori>();
    for (const auto& o : r.ruoteArr) EXPECT_TRUE(picture(o)) << o->name;
    // Each knob is three pictures, and all must exist even with the top piece not fitted, when the
    // top and the dot are only transparent.
    for (const auto& k : r.manopoleArr) {
        EXPECT_TRUE(picture(k.knob));
        EXPECT_TRUE(picture(k.top));
        EXPECT_TRUE(picture(k.dot));
    }
}

}  // namespace
}  // namespace puzzletest
