// The 31 sprite-sheet descriptors of rooms 11 to 20 as the game loads them
// from the resource folder: atlas sizes, frame names in index order, and the
// size and canvas place of every frame the code draws by name.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rooms1120 {
namespace {

nlohmann::json descriptor(const std::string& id) {
    std::ifstream in(std::string(VH_BUILD_DIR) + "/resources/TP/" + id + ".json");
    if (!in) return nullptr;
    return nlohmann::json::parse(in, nullptr, false);
}

struct SheetCase {
    std::string id;
    int w, h;
    std::vector<std::string> names;
};

TEST(Rooms11To20Sheets, EveryDescriptorHasItsAtlasAndItsFramesInIndexOrder) {
    const std::vector<SheetCase> cases = {
        {"110000", 1024, 2048, {"OB_11_lampadari_giu", "OB_11_lampadari_su", "OB_11_minigioco_aperto", "OB_11_porta_salone2_chiusa", "OB_11_tappeto_steso", "lampo", "serra"}},
        {"120000", 2048, 1024, {"OB_12_fuori_porta", "OB_12_ombrello", "OB_12_pomello", "OB_12_porta_chiusa", "lampo"}},
        {"120200", 256, 256, {"OB_12_D2_indizio", "OB_12_D2_ombrello"}},
        {"120300", 64, 64, {"OB_12_D3_sfera"}},
        {"130000", 2048, 2048, {"OB_13_luce_spenta", "OB_13_ombra_lampada", "OB_13_pannello_chiuso", "OB_13_porta_bagno_chiusa", "OB_13_porta_camera_chiusa", "OB_13_porta_sartoria_chiusa", "OB_13_scala", "OB_13_sfarfallio"}},
        {"130100", 1024, 1024, {"OB_13_D1_indizio", "OB_13_D1_pannello_chiuso", "base_occhi", "bocca", "occhio_dx", "occhio_sx"}},
        {"130200", 1024, 2048, {"OB_13_D2_bagno_chiuso", "OB_13_D2_lampada", "OB_13_D2_occhio", "OB_13_D2_pannello_chiuso", "OB_13_D2_sartoria_chiusa", "OB_13_D2_scala"}},
        {"140000", 1024, 2048, {"OB_14_acqua_vasca", "OB_14_mattonella_aperta", "OB_14_mattonella_chiave", "OB_14_minigame_non_risolto", "OB_14_sciacquone_chiuso", "OB_14_tappo_giu", "OB_14_tappo_su", "OB_14_tenda_aperta", "OB_14_tenda_chiusa", "OB_14_tenda_tagliata_aperta", "OB_14_tenda_tagliata_chiusa", "lampo"}},
        {"140200", 1024, 2048, {"OB_14_D2_acqua_scarico", "OB_14_D2_maniglia", "OB_14_D2_maschera_sciacquone", "OB_14_D2_sciacquone_chiuso", "OB_14_D2_tessera_triangolo"}},
        {"140300", 2048, 2048, {"OB_14_D3_lametta", "OB_14_D3_sangue", "OB_14_D3_tappo", "OB_14_D3_tappo_tolto", "OB_14_D3_tenda_aperta", "OB_14_D3_tenda_aperta_tagliata", "OB_14_D3_tenda_chiusa", "OB_14_D3_tenda_chiusa_tagliata"}},
        {"140300_acqua_vasca", 1024, 2048, {"acqua1", "acqua2", "acqua3", "acqua4"}},
        {"140400", 256, 512, {"OB_14_D4_indizio", "OB_14_D4_pappagallo"}},
        {"150000", 1024, 2048, {"OB_15_cassetto1", "OB_15_cassetto1_foglio", "OB_15_cassetto2", "OB_15_cassetto2_chiave", "OB_15_cassetto3", "OB_15_cassetto4", "OB_15_maniglia_inserita", "OB_15_occhio", "OB_15_porta_terrazzo_aperta", "OB_15_porta_terrazzo_chiusa", "OB_15_terrazzo", "lampo_porta_aperta", "lampo_porta_chiusa", "lampo_terrazzo"}},
        {"150100", 512, 512, {"OB_15_D1_occhio", "OB_15_D1_tenda"}},
        {"150200", 1024, 1024, {"OB_15_D2_cassetto_sopra", "OB_15_D2_cassetto_sotto", "OB_15_D2_domino", "OB_15_D2_ritaglio", "OB_15_D2_tessera_cimitero"}},
        {"160000", 2048, 2048, {"OB_16_chiave", "OB_16_scala", "balcone", "lampo"}},
        {"160100", 2048, 1024, {"OB_16_D1_chiave_baule1", "lampo"}},
        {"160200", 1024, 1024, {"OB_16_D2_scala", "lampo"}},
        {"170000", 2048, 1024, {"OB_17_baule1_aperto", "OB_17_baule2_aperto", "OB_17_ritaglio", "lampo"}},
        {"170100", 2048, 1024, {"OB_17_D1_baule_chiuso", "OB_17_D1_chiave", "OB_17_D1_chiave_open", "OB_17_D1_dx1", "OB_17_D1_dx2", "OB_17_D1_libro_aperto", "OB_17_D1_sx1", "OB_17_D1_sx2", "OB_17_D1_sx3"}},
        {"170200", 2048, 1024, {"OB_17_D2_baule_chiuso", "OB_17_D2_chiave", "OB_17_D2_chiave2", "OB_17_D2_chiave_girata", "OB_17_D2_indizio", "OB_17_D2_leone1", "OB_17_D2_leone2", "OB_17_D2_tessera_min_quad"}},
        {"180000", 512, 1024, {"OB_18_conchiglia_chiusa", "OB_18_corda_pianoforte", "OB_18_facilius_reverti", "OB_18_planetario_acceso", "OB_18_porta_chiusa", "OB_18_scatola_chiusa", "OB_18_sole_no", "OB_18_tasto_pianoforte", "interno_camino_acceso", "interno_camino_spento", "lampo"}},
        {"180100", 2048, 2048, {"OB_18_D1_anagramma", "OB_18_D1_chiave_biblioteca", "OB_18_D1_conchiglia_chiusa", "OB_18_D1_lettera_i", "OB_18_D1_piastrina", "OB_18_D1_porta_chiusa", "cornice_fuoco", "incandescenza_chiave", "interno_camino_acceso", "interno_camino_spento", "tizzoni1", "tizzoni2"}},
        {"180200", 1024, 2048, {"OB_18_D2_domino1", "OB_18_D2_domino2", "OB_18_D2_domino3", "OB_18_D2_meridiana", "OB_18_D2_porta_chiusa", "OB_18_D2_ritaglio", "OB_18_D2_scatola_chiusa", "OB_18_D2_termostato", "cornice_fuoco", "interno_camino_acceso", "interno_camino_spento", "lampo"}},
        {"180300", 2048, 1024, {"OB_18_D3_cassettino", "OB_18_D3_corda", "OB_18_D3_domino", "OB_18_D3_spartito_chiuso", "OB_18_D3_tasto_mancante", "OB_18_D3_tasto_pianoforte", "lampo"}},
        {"190000", 2048, 1024, {"OB_19_armadio_chiuso", "OB_19_minigioco_risolto", "OB_19_rotella", "OB_19_vestiti_aperti", "lampo"}},
        {"190200", 2048, 1024, {"OB_19_D2_placca", "OB_19_D2_spilla", "OB_19_D2_tassello_tomba", "lampo"}},
        {"190300", 1024, 2048, {"OB_19_D3_ago", "OB_19_D3_armadio_chiuso", "OB_19_D3_leva_ago", "OB_19_D3_minigioco_risolto", "OB_19_D3_rotella", "OB_19_D3_tassello_tomba", "OB_19_D3_vestiti_aperti", "lampo"}},
        {"200000", 2048, 1024, {"OB_20_carillon_aperto", "OB_20_separe_aperto", "lampo"}},
        {"200100", 256, 512, {"OB_20_D1_bozzo_materasso", "OB_20_D1_carillon_chiuso", "OB_20_D1_mandragola", "OB_20_D1_ritaglio"}},
        {"200200", 1024, 2048, {"OB_20_D2_coperchio_chiuso", "OB_20_D2_lettera_o", "OB_20_D2_manovella0", "OB_20_D2_manovella1", "OB_20_D2_manovella2", "OB_20_D2_nastro_carillon"}},
    };
    ASSERT_EQ(cases.size(), 31u);
    for (const auto& c : cases) {
        SCOPED_TRACE("TP." + c.id);
        auto d = descriptor(c.id);
        ASSERT_TRUE(d.is_object());
        EXPECT_EQ(d["sheet"]["sheetContentWidth"], c.w);
        EXPECT_EQ(d["sheet"]["sheetContentHeight"], c.h);
        EXPECT_EQ(d["sheet"]["frames"].size(), c.names.size());
        EXPECT_EQ(d["frameIndex"].size(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(d["frameIndex"].value(c.names[i], 0), static_cast<int>(i + 1)) << c.names[i];
    }
}

// A frame's rectangle size and its place on the canvas (nothing: untrimmed).
struct FrameCase {
    std::string sheet, name;
    int w, h;
    std::optional<std::pair<int, int>> corner;
    int canvasW = 1280, canvasH = 800;
};

TEST(Rooms11To20Sheets, TheFramesTheCodeDrawsHaveTheirSizesAndPlaces) {
    using P = std::pair<int, int>;
    const std::vector<FrameCase> cases = {
        {"110000", "serra", 602, 422, P{228, 0}},
        {"110000", "lampo", 580, 398, P{231, 9}},
        {"120000", "OB_12_fuori_porta", 80, 186, P{597, 551}},
        {"130000", "OB_13_sfarfallio", 102, 82, P{508, 54}},
        {"130000", "OB_13_scala", 524, 720, P{153, 80}},
        {"130100", "base_occhi", 124, 26, P{540, 369}},
        {"130100", "bocca", 70, 66, P{582, 466}},
        {"130100", "occhio_dx", 58, 44, P{620, 361}},
        {"130100", "occhio_sx", 58, 44, P{532, 356}},
        {"140200", "OB_14_D2_acqua_scarico", 550, 523, std::nullopt},
        {"140200", "OB_14_D2_maschera_sciacquone", 718, 526, P{413, 0}},
        {"140200", "OB_14_D2_sciacquone_chiuso", 780, 544, P{395, 0}},
        {"140000", "lampo", 884, 668, P{373, 0}},
        {"140300_acqua_vasca", "acqua1", 870, 556, P{0, 244}},
        {"140300_acqua_vasca", "acqua2", 806, 518, P{45, 282}},
        {"140300_acqua_vasca", "acqua3", 462, 316, P{303, 388}},
        {"140300_acqua_vasca", "acqua4", 398, 254, P{335, 437}},
        {"150000", "OB_15_terrazzo", 158, 370, P{621, 154}},
        {"150000", "lampo_terrazzo", 148, 364, P{627, 154}},
        {"150000", "lampo_porta_chiusa", 430, 766, P{399, 34}},
        {"150000", "lampo_porta_aperta", 430, 766, P{399, 34}},
        {"150100", "OB_15_D1_tenda", 354, 378, P{4, 4}, 358, 382},
        {"160000", "balcone", 1144, 778, P{136, 0}},
        {"160000", "lampo", 922, 800, P{358, 0}},
        {"160200", "lampo", 364, 800, P{916, 0}},
        {"180000", "interno_camino_acceso", 86, 52, P{523, 367}},
        {"180000", "interno_camino_spento", 84, 52, P{525, 367}},
        {"180000", "lampo", 408, 404, P{655, 146}},
        {"180100", "interno_camino_acceso", 1068, 552, P{105, 248}},
        {"180100", "interno_camino_spento", 1068, 602, P{105, 195}},
        {"180100", "cornice_fuoco", 1068, 608, P{105, 192}},
        {"180100", "tizzoni1", 452, 94, P{429, 604}},
        {"180100", "tizzoni2", 488, 94, P{431, 604}},
        {"180100", "incandescenza_chiave", 82, 62, P{631, 632}},
        {"180200", "interno_camino_acceso", 134, 118, P{694, 19}},
        {"180200", "interno_camino_spento", 134, 118, P{694, 19}},
        {"180200", "cornice_fuoco", 180, 144, P{666, 2}},
        {"180200", "lampo", 644, 800, P{636, 0}},
        {"190300", "lampo", 424, 536, P{229, 0}},
        {"200000", "lampo", 1226, 800, P{0, 0}},
        // Full-canvas untrimmed pictures.
        {"120000", "lampo", 1280, 800, std::nullopt},
        {"160100", "lampo", 1280, 800, std::nullopt},
        {"170000", "lampo", 1280, 800, std::nullopt},
        {"180300", "lampo", 1280, 800, std::nullopt},
        {"190000", "lampo", 1280, 800, std::nullopt},
        {"190200", "lampo", 1280, 800, std::nullopt},
        {"130000", "OB_13_luce_spenta", 1280, 800, std::nullopt},
        {"140300", "OB_14_D3_tenda_chiusa", 1280, 800, std::nullopt},
        {"140300", "OB_14_D3_tenda_chiusa_tagliata", 1280, 800, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("TP." + c.sheet + " " + c.name);
        auto d = descriptor(c.sheet);
        ASSERT_TRUE(d.is_object());
        const int index = d["frameIndex"].value(c.name, 0);
        ASSERT_GT(index, 0);
        const auto& f = d["sheet"]["frames"][static_cast<size_t>(index - 1)];
        EXPECT_EQ(f["width"], c.w);
        EXPECT_EQ(f["height"], c.h);
        if (!c.corner) {
            EXPECT_FALSE(f.contains("sourceX"));
            continue;
        }
        EXPECT_EQ(f["sourceX"], c.corner->first);
        EXPECT_EQ(f["sourceY"], c.corner->second);
        EXPECT_EQ(f["sourceWidth"], c.canvasW);
        EXPECT_EQ(f["sourceHeight"], c.canvasH);
    }
}

TEST(Rooms11To20Sheets, TheRoom15SheetHasThreeFlashFramesAndNoLampo) {
    auto d = descriptor("150000");
    ASSERT_TRUE(d.is_object());
    EXPECT_FALSE(d["frameIndex"].contains("lampo"));
    EXPECT_EQ(d["frameIndex"]["lampo_porta_chiusa"], 13);
    EXPECT_EQ(d["frameIndex"]["lampo_porta_aperta"], 12);
    EXPECT_EQ(d["frameIndex"]["lampo_terrazzo"], 14);
}

TEST(Rooms11To20Sheets, TheTwoEyesCutOneRectangleAndLandApart) {
    auto d = descriptor("130100");
    ASSERT_TRUE(d.is_object());
    const auto& frames = d["sheet"]["frames"];
    const auto& right = frames[static_cast<size_t>(d["frameIndex"]["occhio_dx"].get<int>() - 1)];
    const auto& left = frames[static_cast<size_t>(d["frameIndex"]["occhio_sx"].get<int>() - 1)];
    for (const char* k : {"x", "y", "width", "height"}) EXPECT_EQ(right[k], left[k]) << k;
    EXPECT_NE(right["sourceX"], left["sourceX"]);
    EXPECT_NE(right["sourceY"], left["sourceY"]);
}

TEST(Rooms11To20Sheets, TheSheetsWithoutLampoAreThoseTheCodeExpects) {
    for (const char* id : {"120200", "120300", "130000", "130100", "130200", "140200", "140300", "140400", "150000",
                           "150100", "150200", "170100", "170200", "180100", "200100", "200200"}) {
        auto d = descriptor(id);
        ASSERT_TRUE(d.is_object()) << id;
        EXPECT_FALSE(d["frameIndex"].contains("lampo")) << id;
    }
}

}  // namespace
}  // namespace rooms1120
