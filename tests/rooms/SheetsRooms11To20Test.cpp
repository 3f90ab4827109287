// The sprite-sheet descriptors of rooms 11 to 20 as the game loads them from
// the resource folder: the size and canvas place of every frame the code
// draws by name (every descriptor's atlas and frames are checked in
// tests/rooms/SheetsTest.cpp).
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rooms1120 {
namespace {

// Reads one sheet's JSON from disk anew on every call. A file that can't be opened gives a null
// value, and text that doesn't parse gives a discarded one, since the last argument of parse turns
// exceptions off. Neither is an object, so callers assert is_object() before they index the
// result.
nlohmann::json descriptor(const std::string& id) {
    std::ifstream in(std::string(VH_BUILD_DIR) + "/resources/TP/" + id + ".json");
    if (!in) return nullptr;
    return nlohmann::json::parse(in, nullptr, false);
}

// The frames the code draws by name are in their sheets (the flush's water
// untrimmed); those drawn over the whole view are untrimmed pictures of the
// whole canvas (their sizes and
// places otherwise are the sheets' own, checked as properties in
// tests/rooms/SheetsTest.cpp).
TEST(Rooms11To20Sheets, TheFramesTheCodeDrawsAreInTheirSheets) {
    using Named = std::pair<std::string, std::string>;
    // These rows are checked for presence only. The loop doesn't look at how a picture is cut, so
    // the flush's water can stand here although it is untrimmed.
    const std::vector<Named> trimmed = {
        {"110000", "serra"}, {"110000", "lampo"}, {"120000", "OB_12_fuori_porta"}, {"130000", "OB_13_sfarfallio"},
        {"130000", "OB_13_scala"}, {"130100", "base_occhi"}, {"130100", "bocca"}, {"130100", "occhio_dx"},
        {"130100", "occhio_sx"}, {"140200", "OB_14_D2_acqua_scarico"}, {"140200", "OB_14_D2_maschera_sciacquone"},
        {"140200", "OB_14_D2_sciacquone_chiuso"}, {"140000", "lampo"}, {"140300_acqua_vasca", "acqua1"},
        {"140300_acqua_vasca", "acqua2"}, {"140300_acqua_vasca", "acqua3"}, {"140300_acqua_vasca", "acqua4"},
        {"150000", "OB_15_terrazzo"}, {"150000", "lampo_terrazzo"}, {"150000", "lampo_porta_chiusa"},
        {"150000", "lampo_porta_aperta"}, {"150100", "OB_15_D1_tenda"}, {"160000", "balcone"}, {"160000", "lampo"},
        {"160200", "lampo"}, {"180000", "interno_camino_acceso"}, {"180000", "interno_camino_spento"},
        {"180000", "lampo"}, {"180100", "interno_camino_acceso"}, {"180100", "interno_camino_spento"},
        {"180100", "cornice_fuoco"}, {"180100", "tizzoni1"}, {"180100", "tizzoni2"},
        {"180100", "incandescenza_chiave"}, {"180200", "interno_camino_acceso"}, {"180200", "interno_camino_spento"},
        {"180200", "cornice_fuoco"}, {"180200", "lampo"}, {"190300", "lampo"}, {"200000", "lampo"}};
    const std::vector<Named> wholeCanvas = {
        {"120000", "lampo"}, {"160100", "lampo"}, {"170000", "lampo"},
        {"180300", "lampo"}, {"190000", "lampo"}, {"190200", "lampo"}, {"130000", "OB_13_luce_spenta"},
        {"140300", "OB_14_D3_tenda_chiusa"}, {"140300", "OB_14_D3_tenda_chiusa_tagliata"}};
    for (const auto& [sheet, name] : trimmed) {
        SCOPED_TRACE("TP." + sheet + " " + name);
        auto d = descriptor(sheet);
        ASSERT_TRUE(d.is_object());
        // Indices in frameIndex count from 1, which leaves 0 free to stand for a missing name.
        EXPECT_GT(d["frameIndex"].value(name, 0), 0);
    }
    auto flush = descriptor("140200");
    ASSERT_TRUE(flush.is_object());
    // The fallback 1 becomes slot 0, so a missing name reads the first frame rather than casting
    // -1 to a huge size_t. The loop above has already reported the missing name by then.
    EXPECT_FALSE(flush["sheet"]["frames"][static_cast<size_t>(flush["frameIndex"].value("OB_14_D2_acqua_scarico", 1) - 1)]
                     .contains("sourceX"));
    for (const auto& [sheet, name] : wholeCanvas) {
        SCOPED_TRACE("TP." + sheet + " " + name);
        auto d = descriptor(sheet);
        ASSERT_TRUE(d.is_object());
        const int index = d["frameIndex"].value(name, 0);
        // This has to stop the test: going on with 0 would index the array at size_t(-1).
        ASSERT_GT(index, 0);
        const auto& f = d["sheet"]["frames"][static_cast<size_t>(index - 1)];
        // Trimming is told by the sourceX key. Without it, width and height are those of the whole
        // picture, so they must equal the 1280 x 800 view.
        EXPECT_FALSE(f.contains("sourceX"));
        EXPECT_EQ(f["width"], 1280);
        EXPECT_EQ(f["height"], 800);
    }
}

TEST(Rooms11To20Sheets, TheRoom15SheetHasThreeFlashFramesAndNoLampo) {
    auto d = descriptor("150000");
    ASSERT_TRUE(d.is_object());
    EXPECT_FALSE(d["frameIndex"].contains("lampo"));
    // Exact positions are pinned here, so repacking the sheet in another order fails the test even
    // when the pictures are all still there. lampo_porta_aperta, for example, must be the 12th
    // entry of frames.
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
    // Both names point at the same pixels of the atlas, so the source offsets below are what sets
    // the eyes apart. Both axes must differ, not just one.
    for (const char* k : {"x", "y", "width", "height"}) EXPECT_EQ(right[k], left[k]) << k;
    EXPECT_NE(right["sourceX"], left["sourceX"]);
    EXPECT_NE(right["sourceY"], left["sourceY"]);
}

TEST(Rooms11To20Sheets, TheSheetsWithoutLampoAreThoseTheCodeExpects) {
    for (const char* id : {"120200", "120300", "130000", "130100", "130200", "140200", "140300", "140400", "150000",
                           "150100", "150200", "170100", "170200", "180100", "200100", "200200"}) {
        auto d = descriptor(id);
        ASSERT_TRUE(d.is_object()) << id;
        // contains matches the whole key, so 150000 passes although it has lampo_terrazzo,
        // lampo_porta_chiusa and lampo_porta_aperta.
        EXPECT_FALSE(d["frameIndex"].contains("lampo")) << id;
    }
}

}  // namespace
}  // namespace rooms1120
