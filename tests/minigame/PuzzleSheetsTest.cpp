// The puzzles' own sheets and pictures: the descriptors hold the frames
// their pieces are cut from, and every piece of a visit is a real picture
// (no stand-in for a missing file or sheet frame).
#include "minigame/170300_tessere_triangoli/TessereTriangoli.h"
#include "rooms/PuzzleHost.h"
#include "minigame/180400_planetario/Planetario.h"
#include "minigame/180500_anagramma/Anagramma.h"
#include "minigame/190100_ruota_colori/RuotaColori.h"
#include "runtime/core/Sheets.h"
#include "tests/minigame/PuzzleFixtureRooms17To19.h"

namespace {

struct Row {
    const char* sheet;
    const char* name;
    int index, x, y, w, h, sourceX, sourceY, sourceW, sourceH;
};

class PuzzleSheets : public p19test::PuzzleTest {
protected:
    static bool picture(const engine::ObjectPtr& o) { return dynamic_cast<engine::Image*>(o.get()) != nullptr; }
};

TEST_F(PuzzleSheets, TellingRowsOfTheTriangleAndPlanetariumSheets) {
    startPuzzles();
    const char* tri = "minigame.170300_tessere_triangoli.170300_triangoli";
    const char* pla = "minigame.180400_planetario.180400_planetario";
    const Row rows[] = {
        {tri, "1_1", 1, 306, 518, 150, 170, 3, 15, 200, 200},   {tri, "1_4", 4, 2, 2, 150, 172, 47, 12, 200, 200},
        {tri, "2_4", 9, 2, 692, 150, 168, 3, 17, 200, 200},     {tri, "3_3", 13, 154, 2, 150, 170, 46, 14, 200, 200},
        {pla, "bagliore", 1, 2, 640, 662, 662, 309, 69, 1280, 800},
        {pla, "eclissi_solare", 3, 762, 66, 61, 63, 114, 61, 183, 183},
        {pla, "luna", 5, 887, 118, 44, 10, 49, 46, 100, 100},
        {pla, "planetario_acceso", 11, 2, 2, 692, 636, 8, 64, 720, 720},
        {pla, "sole_eclissi_rosso", 13, 696, 66, 64, 64, 708, 367, 1280, 800},
        {pla, "venere_stecca", 22, 999, 116, 18, 34, 350, 557, 720, 720},
    };
    for (const Row& r : rows) {
        const vh::SheetDescriptor* d = vh::requireSheet(r.sheet);
        ASSERT_NE(d, nullptr) << r.sheet;
        EXPECT_EQ(d->getFrameIndex(r.name), r.index) << r.name;
        const engine::SheetFrame* f = d->frame(r.name);
        ASSERT_NE(f, nullptr) << r.name;
        EXPECT_EQ((std::array<int, 8>{f->x, f->y, f->width, f->height, f->sourceX, f->sourceY, f->sourceWidth, f->sourceHeight}),
                  (std::array<int, 8>{r.x, r.y, r.w, r.h, r.sourceX, r.sourceY, r.sourceW, r.sourceH}))
            << r.name;
    }
    EXPECT_EQ(vh::requireSheet(tri)->sheet.frames.size(), 13u);
    EXPECT_EQ(vh::requireSheet(pla)->sheet.frames.size(), 22u);
    EXPECT_EQ(vh::requireSheet(pla)->sheet.sheetContentWidth, 1024);
    EXPECT_EQ(vh::requireSheet(pla)->sheet.sheetContentHeight, 2048);
}

TEST_F(PuzzleSheets, EveryPieceOfEachPuzzleIsARealPicture) {
    startPuzzles();
    enterFrame(170300);
    for (const auto& t : vh::shownPuzzle<vh::minigame::TessereTriangoli>().tessere) EXPECT_TRUE(picture(t)) << t->name;
    enterFrame(180400);
    auto& p = vh::shownPuzzle<vh::minigame::Planetario>();
    for (const auto& o : {p.baseEclissi, p.faseLunare, p.manopola, p.soleBianco, p.eclissi, p.soleInserito, p.mask, p.bagliore, p.luna})
        EXPECT_TRUE(picture(o)) << o->name;
    for (const auto& o : p.terraPics) EXPECT_TRUE(picture(o)) << o->name;
    enterFrame(180500);
    for (const auto& l : vh::shownPuzzle<vh::minigame::Anagramma>().lettere) EXPECT_TRUE(picture(l.picture)) << l.lettera;
    enterFrame(190100);
    auto& r = vh::shownPuzzle<vh::minigame::RuotaColori>();
    for (const auto& o : r.ruoteArr) EXPECT_TRUE(picture(o)) << o->name;
    for (const auto& k : r.manopoleArr) {
        EXPECT_TRUE(picture(k.knob));
        EXPECT_TRUE(picture(k.top));
        EXPECT_TRUE(picture(k.dot));
    }
}

}  // namespace
