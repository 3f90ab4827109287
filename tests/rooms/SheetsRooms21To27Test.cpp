// The sprite-sheet descriptors of the frames of rooms 21 to 27 as the game
// loads them: atlas sizes, frame names in index order, which sheets have a
// lit picture, and where the pictures the code places land on the canvas.
#include <set>

#include "runtime/core/Funzioni.h"
#include "runtime/core/Sheets.h"
#include "Rooms2127.h"

namespace rooms2127 {
namespace {

struct Descriptor {
    const char* id;
    int w, h;
    std::vector<const char*> names;   // in index order
};

const std::vector<Descriptor>& descriptors() {
    static const std::vector<Descriptor> t = {
        {"210000", 2048, 1024, {"lampo"}},
        {"210100", 2048, 1024, {"OB_21_D1_grondaia_maschera", "lampo"}},
        {"210200", 2048, 1024,
         {"OB_21_D2_cespuglio_fungo1", "OB_21_D2_cespuglio_fungo2", "OB_21_D2_cespuglio_meridiana1",
          "OB_21_D2_cespuglio_meridiana2", "OB_21_D2_fungo", "OB_21_D2_meridiana", "lampo"}},
        {"210400", 2048, 1024,
         {"OB_21_D4_lancia_staccionata", "OB_21_D4_lettera_i", "OB_21_D4_lettera_i_giu", "OB_21_D4_lettera_o", "lampo"}},
        {"220000", 2048, 1024, {"OB_22_casetta_aperta", "OB_22_cripta_aperta", "lampo"}},
        {"220100", 2048, 1024,
         {"OB_22_D1_luce_dx", "OB_22_D1_luce_sx", "OB_22_D1_luce_up", "OB_22_D1_placca_destra", "OB_22_D1_placca_sinistra",
          "OB_22_D1_porta_aperta", "OB_22_D1_slot_placca_destra", "OB_22_D1_slot_placca_sinistra", "lampo"}},
        {"220200", 2048, 1024,
         {"OB_22_D2_casetta_aperta", "OB_22_D2_casetta_chiusa", "OB_22_D2_lucchetto_chiave", "OB_22_D2_secchio",
          "OB_22_D2_tronchesi", "OB_22_D2_zappetta", "lampo"}},
        {"220300", 2048, 1024, {"OB_22_D3_orso", "OB_22_D3_pianeta_terra", "OB_22_D3_zampa_orso", "lampo"}},
        {"230000", 1024, 1024,
         {"OB_23_cassettini", "OB_23_laboratorio_chiuso", "OB_23_leggio_piega", "OB_23_scala", "OB_23_segreta_chiusa",
          "OB_23_studio_chiuso"}},
        {"230100", 1024, 2048,
         {"OB_23_D1_cassetto1_aperto", "OB_23_D1_cassetto1_chiuso", "OB_23_D1_cassetto1_mid", "OB_23_D1_cassetto2_aperto",
          "OB_23_D1_cassetto2_chiuso", "OB_23_D1_cassetto2_mid", "OB_23_D1_cassetto3_aperto", "OB_23_D1_cassetto3_chiuso",
          "OB_23_D1_cassetto3_mid", "OB_23_D1_cassetto4_aperto", "OB_23_D1_cassetto4_chiuso", "OB_23_D1_cassetto4_mid",
          "OB_23_D1_cassetto5_aperto", "OB_23_D1_cassetto5_chiuso", "OB_23_D1_cassetto5_mid", "OB_23_D1_cassetto6_aperto",
          "OB_23_D1_cassetto6_chiuso", "OB_23_D1_cassetto6_mid", "OB_23_D1_foglio4", "OB_23_D1_tiretti_dx"}},
        {"230200", 512, 1024,
         {"OB_23_D2_pagina_libro", "OB_23_D2_pin", "OB_23_D2_ritaglio", "OB_23_D2_studio_chiuso", "lampo"}},
        {"230300", 1024, 2048,
         {"OB_23_D3_chiave_studio", "OB_23_D3_libreria_aperta", "OB_23_D3_molla_aperta", "OB_23_D3_molla_chiusa",
          "OB_23_D3_scala", "OB_23_D3_scala_sx"}},
        {"240000", 256, 512,
         {"OB_24_ampolla_pozione_rossa", "OB_24_ampolla_pozione_viola", "OB_24_ampolla_vuota", "OB_24_barattoli_girati",
          "OB_24_lavagna_giu", "OB_24_lavagna_su", "OB_24_manopola_girata", "OB_24_manopola_inserita",
          "OB_24_minigioco_ok_ampolla_no", "OB_24_minigioco_ok_ampolla_si"}},
        {"240100", 1024, 1024,
         {"OB_24_D1_ampolla", "OB_24_D1_ampolla_acqua", "OB_24_D1_ampolla_fase1", "OB_24_D1_ampolla_pozione",
          "OB_24_D1_ampolla_vuota", "OB_24_D1_bicchiere_ampolla", "OB_24_D1_bicchiere_pieno", "OB_24_D1_bicchiere_vuoto",
          "OB_24_D1_molletta"}},
        {"240100_effetti", 512, 512,
         {"OB_24_D1_ampolla_fase1", "OB_24_D1_ampolla_pozione", "bicchiere_1", "bicchiere_2", "bicchiere_3", "fuoco_1",
          "fuoco_2", "fuoco_3"}},
        {"240300", 1024, 1024,
         {"OB_24_D3_lavagna_aperta", "OB_24_D3_lavagna_chiusa", "OB_24_D3_maniglia_forno", "OB_24_D3_maniglia_girata",
          "OB_24_D3_maniglia_inserita"}},
        {"250000", 1024, 1024,
         {"OB_25_cavo_ok", "OB_25_cavo_rotto", "OB_25_fiammiferi", "OB_25_foglio1", "OB_25_foglio2",
          "OB_25_minigioco_quadro_risolto", "OB_25_molletta_cavo_rotto", "OB_25_molletta_dx", "OB_25_molletta_sx",
          "OB_25_placca", "OB_25_ritaglio", "OB_25_telegrafo_senza_molla", "lampo", "lampo_foglio1", "lampo_foglio2",
          "retro_finestra"}},
        {"250300", 256, 512, {"OB_25_D3_lampadina", "OB_25_D3_libro1", "OB_25_D3_libro2", "OB_25_D3_peso"}},
        {"260000", 2048, 1024,
         {"OB_26_braille", "OB_26_carta_piattino", "OB_26_cuore", "OB_26_foglio", "OB_26_lampadine_giu",
          "OB_26_lampadine_su", "OB_26_pesetti", "OB_26_peso_aggiunto", "OB_26_quadro", "OB_26_ritaglio", "lampo"}},
        {"270200", 512, 512,
         {"OB_27_D2_bagliore_luce1", "OB_27_D2_bagliore_luce2", "OB_27_D2_bagliore_luce3", "OB_27_D2_tessera"}},
    };
    return t;
}

// A sheet frame's size, its top-left on its source canvas and that canvas
// (whole: an untrimmed 1280 x 800 picture).
struct Telling {
    const char* id;
    const char* name;
    int w, h, x, y, cw, ch;
};

const std::vector<Telling>& tellingRows() {
    static const std::vector<Telling> t = {
        {"210000", "lampo", 1280, 800, 0, 0, 0, 0},
        {"210200", "lampo", 1280, 800, 0, 0, 0, 0},
        {"220000", "lampo", 1280, 800, 0, 0, 0, 0},
        {"220100", "lampo", 1280, 800, 0, 0, 0, 0},
        {"220200", "lampo", 1280, 800, 0, 0, 0, 0},
        {"220300", "lampo", 1280, 800, 0, 0, 0, 0},
        {"260000", "lampo", 1280, 800, 0, 0, 0, 0},
        {"210100", "lampo", 524, 720, 281, 0, 1280, 800},
        {"210400", "lampo", 1280, 558, 0, 0, 1280, 800},
        {"230200", "lampo", 418, 306, 130, 0, 1280, 800},
        {"250000", "lampo", 734, 800, 546, 0, 1280, 800},
        {"210100", "OB_21_D1_grondaia_maschera", 1280, 800, 0, 0, 0, 0},
        {"220300", "OB_22_D3_zampa_orso", 88, 60, 21, 53, 200, 200},
        {"220300", "OB_22_D3_orso", 132, 154, 564, 302, 1280, 800},
        {"250000", "retro_finestra", 258, 436, 766, 21, 1280, 800},
        {"220100", "OB_22_D1_luce_dx", 84, 90, 795, 391, 1280, 800},
        {"220100", "OB_22_D1_luce_sx", 88, 96, 560, 317, 1280, 800},
        {"220100", "OB_22_D1_luce_up", 68, 68, 683, 267, 1280, 800},
        {"270200", "OB_27_D2_bagliore_luce1", 128, 134, 932, 240, 1280, 800},
        {"270200", "OB_27_D2_bagliore_luce2", 308, 138, 518, 327, 1280, 800},
        {"270200", "OB_27_D2_bagliore_luce3", 208, 114, 545, 350, 1280, 800},
        {"240100_effetti", "OB_24_D1_ampolla_fase1", 304, 220, 569, 318, 1280, 800},
        {"240100_effetti", "OB_24_D1_ampolla_pozione", 304, 220, 569, 318, 1280, 800},
        {"240100_effetti", "bicchiere_1", 78, 108, 797, 410, 1280, 800},
        {"240100_effetti", "bicchiere_2", 78, 108, 797, 410, 1280, 800},
        {"240100_effetti", "bicchiere_3", 78, 108, 797, 410, 1280, 800},
        {"240100_effetti", "fuoco_1", 86, 48, 640, 537, 1280, 800},
        {"240100_effetti", "fuoco_2", 86, 50, 640, 535, 1280, 800},
        {"240100_effetti", "fuoco_3", 90, 48, 636, 537, 1280, 800},
    };
    return t;
}

class Sheets : public ShippedRooms2127 {
protected:
    const vh::SheetDescriptor* sheet(const std::string& id) { return vh::requireSheet("TP." + id); }
};

TEST_F(Sheets, EveryDescriptorHasItsAtlasAndItsFramesInIndexOrder) {
    for (const auto& d : descriptors()) {
        SCOPED_TRACE(d.id);
        auto* s = sheet(d.id);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->atlasPath, std::string("TP/") + d.id + ".png");
        EXPECT_EQ(s->getSheet().sheetContentWidth, d.w);
        EXPECT_EQ(s->getSheet().sheetContentHeight, d.h);
        ASSERT_EQ(s->getSheet().frames.size(), d.names.size());
        for (size_t i = 0; i < d.names.size(); ++i) EXPECT_EQ(s->getFrameIndex(d.names[i]), static_cast<int>(i + 1)) << d.names[i];
    }
}

TEST_F(Sheets, OnlyTheSheetsOfFramesWithThunderHaveALitPicture) {
    const std::set<std::string> thunder = {"210000", "210100", "210200", "210400", "220000", "220100",
                                           "220200", "220300", "230200", "250000", "260000"};
    for (const auto& d : descriptors()) {
        if (std::string(d.id) == "240100_effetti") continue;
        EXPECT_EQ(sheet(d.id)->getFrameIndex("lampo").has_value(), thunder.count(d.id) == 1) << d.id;
    }
}

TEST_F(Sheets, TheTellingFramesHaveTheirSizesAndPlaces) {
    for (const auto& t : tellingRows()) {
        SCOPED_TRACE(std::string(t.id) + " " + t.name);
        auto* s = sheet(t.id);
        ASSERT_TRUE(s);
        const engine::SheetFrame* f = s->frame(std::string_view(t.name));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->width, t.w);
        EXPECT_EQ(f->height, t.h);
        if (t.cw == 0) {
            EXPECT_FALSE(f->trimmed);
            continue;
        }
        ASSERT_TRUE(f->trimmed);
        EXPECT_EQ(f->sourceX, t.x);
        EXPECT_EQ(f->sourceY, t.y);
        EXPECT_EQ(f->sourceWidth, t.cw);
        EXPECT_EQ(f->sourceHeight, t.ch);
    }
}

TEST_F(Sheets, TheBearDrawnAtTheCentreLandsOnItsPlace) {
    auto* s = sheet("220300");
    ASSERT_TRUE(s);
    auto atlas = vh::buildAtlas(*s);
    auto bear = vh::newImageFromSheet(*s, atlas, "OB_22_D3_orso");
    ASSERT_TRUE(bear);
    bear->x = 640;
    bear->y = 400;
    auto b = bear->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, 564);
    EXPECT_DOUBLE_EQ(b.yMin, 302);
    EXPECT_DOUBLE_EQ(b.xMax, 564 + 132);
    EXPECT_DOUBLE_EQ(b.yMax, 302 + 154);
}

}  // namespace
}  // namespace rooms2127
