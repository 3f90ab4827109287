// The sprite-sheet descriptors as the game loads them: every exploration
// frame's own sheet, and every other descriptor of the resource folder,
// decodes with its atlas beside it, its frames in place in the atlas and on
// their canvas, and each picture drawn lands on its painted place; an
// object picture names its room and view; the pictures the code draws by
// name are in their sheets, cut as the code draws them.
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "runtime/core/Funzioni.h"
#include "runtime/core/Sheets.h"
#include "support/ShippedFrames.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

namespace fs = std::filesystem;

const std::string& resources() {
    static const std::string r = std::string(VH_BUILD_DIR) + "/resources";
    return r;
}

// The width and height a PNG file's header gives, or nothing.
std::optional<std::pair<int, int>> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[24] = {};
    if (!in.read(reinterpret_cast<char*>(b), sizeof b) || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return std::nullopt;
    auto be = [&](int at) { return (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]; };
    return std::pair{be(16), be(20)};
}

class Sheets : public ShippedRooms {
protected:
    // A descriptor decodes as the game reads it; its atlas picture lies
    // beside it with the sheet's size; every frame has a name and every
    // name a frame; each frame lies inside the atlas and, when trimmed,
    // inside its source canvas; and drawn at the centre of the view, each
    // picture covers its place on its canvas (an untrimmed one is centred).
    void checkDescriptor(const std::string& module, const std::string& atlasPath) {
        SCOPED_TRACE(module);
        const vh::SheetDescriptor* d = vh::requireSheet(module);
        ASSERT_TRUE(d);
        const auto& s = d->getSheet();
        const int n = static_cast<int>(s.frames.size());
        std::set<int> named;
        for (const auto& [name, index] : d->frameIndex) {
            EXPECT_TRUE(index >= 1 && index <= n) << name << " -> " << index;
            named.insert(index);
        }
        EXPECT_EQ(static_cast<int>(named.size()), n) << "a frame without a name";
        if (d->empty()) return;
        EXPECT_EQ(d->atlasPath, atlasPath);
        const auto size = pngSize(resources() + "/" + d->atlasPath);
        ASSERT_TRUE(size) << d->atlasPath;
        EXPECT_EQ(size->first, s.sheetContentWidth);
        EXPECT_EQ(size->second, s.sheetContentHeight);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            const auto& f = s.frames[static_cast<size_t>(i)];
            EXPECT_GT(f.width, 0);
            EXPECT_GT(f.height, 0);
            EXPECT_GE(f.x, 0);
            EXPECT_GE(f.y, 0);
            EXPECT_LE(f.x + f.width, s.sheetContentWidth);
            EXPECT_LE(f.y + f.height, s.sheetContentHeight);
            if (!f.trimmed) continue;
            EXPECT_GE(f.sourceX, 0);
            EXPECT_GE(f.sourceY, 0);
            EXPECT_LE(f.sourceX + f.width, f.sourceWidth);
            EXPECT_LE(f.sourceY + f.height, f.sourceHeight);
        }
        if (d->scale && *d->scale != 1) return;
        auto atlas = vh::buildAtlas(*d);
        ASSERT_TRUE(atlas);
        for (const auto& [name, index] : d->frameIndex) {
            SCOPED_TRACE(name);
            const auto* f = d->frame(index);
            auto img = vh::newImageFromSheet(*d, atlas, name);
            ASSERT_TRUE(img && f);
            img->x = 640;
            img->y = 400;
            const auto b = img->contentBounds();
            const double x0 = f->trimmed ? 640 - f->sourceWidth / 2.0 + f->sourceX : 640 - f->width / 2.0;
            const double y0 = f->trimmed ? 400 - f->sourceHeight / 2.0 + f->sourceY : 400 - f->height / 2.0;
            EXPECT_DOUBLE_EQ(b.xMin, x0);
            EXPECT_DOUBLE_EQ(b.yMin, y0);
            EXPECT_DOUBLE_EQ(b.xMax - b.xMin, f->width);
            EXPECT_DOUBLE_EQ(b.yMax - b.yMin, f->height);
        }
    }
};

class FrameSheet : public Sheets, public ::testing::WithParamInterface<int64_t> {};

TEST_P(FrameSheet, DecodesInPlaceAndNamesItsObjectsByRoomAndView) {
    const int64_t id = GetParam();
    const std::string frame = std::to_string(id);
    checkDescriptor("TP." + frame, "TP/" + frame + ".png");
    const vh::SheetDescriptor* d = vh::requireFrameSheet(frame);
    ASSERT_TRUE(d);
    char prefix[16];
    const int view = static_cast<int>(id % 10000 / 100);
    if (view == 0) std::snprintf(prefix, sizeof prefix, "OB_%02d_", static_cast<int>(id / 10000));
    else std::snprintf(prefix, sizeof prefix, "OB_%02d_D%d_", static_cast<int>(id / 10000), view);
    for (const auto& [name, index] : d->frameIndex) {
        if (name.rfind("OB_", 0) != 0) continue;
        EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, FrameSheet, ::testing::ValuesIn(vhtest::explorationFrames()),
                         [](const ::testing::TestParamInfo<int64_t>& i) { return std::to_string(i.param); });

// The other descriptors: the frames' extra sheets (TP/<id>_<what>.json),
// the puzzles' (minigame/<folder>/*.json) and any other of TP/.
TEST_F(Sheets, EveryOtherDescriptorDecodesInPlace) {
    std::set<std::string> frameSheets;
    for (int64_t f : vhtest::explorationFrames()) frameSheets.insert("TP." + std::to_string(f));
    std::vector<std::pair<std::string, std::string>> descriptors;
    for (const auto& e : fs::directory_iterator(resources() + "/TP"))
        if (e.path().extension() == ".json")
            descriptors.emplace_back("TP." + e.path().stem().string(), "TP/" + e.path().stem().string() + ".png");
    for (const auto& folder : fs::directory_iterator(resources() + "/minigame")) {
        if (!folder.is_directory()) continue;
        const std::string name = folder.path().filename().string();
        for (const auto& e : fs::directory_iterator(folder.path()))
            if (e.path().extension() == ".json")
                descriptors.emplace_back("minigame." + name + "." + e.path().stem().string(),
                                         "minigame/" + name + "/" + e.path().stem().string() + ".png");
    }
    size_t others = 0;
    for (const auto& [module, atlasPath] : descriptors) {
        if (frameSheets.count(module)) continue;
        ++others;
        checkDescriptor(module, atlasPath);
    }
    EXPECT_GT(others, 0u);
}

// How the code draws a picture it names, so how its sheet must cut it.
enum class Cut {
    Any,           // anyhow
    Untrimmed,     // as a whole picture
    WholeCanvas,   // over the whole view: an untrimmed 1280 x 800 picture
    Absent,        // not there: the frame lights its own flash pictures
};
struct Drawn {
    const char* sheet;   // TP.<sheet>
    const char* name;
    Cut cut;
};

const std::vector<Drawn>& drawnByTheCode() {
    static const std::vector<Drawn> t = {
        {"10000", "OB_01_leva_tirata", Cut::Any},
        {"10200", "lampo_porta_chiusa", Cut::Any},
        {"20000", "OB_02_tunnel_acceso", Cut::Any},
        {"60200", "OB_06_D2_pulsazione", Cut::Any},
        {"60300", "OB_06_D3_termostato", Cut::Any},
        {"110000", "serra", Cut::Any},
        {"120000", "OB_12_fuori_porta", Cut::Any},
        {"130000", "OB_13_sfarfallio", Cut::Any},
        {"130000", "OB_13_scala", Cut::Any},
        {"130000", "OB_13_luce_spenta", Cut::WholeCanvas},
        {"130100", "base_occhi", Cut::Any},
        {"130100", "bocca", Cut::Any},
        {"130100", "occhio_dx", Cut::Any},
        {"130100", "occhio_sx", Cut::Any},
        {"140200", "OB_14_D2_acqua_scarico", Cut::Untrimmed},
        {"140200", "OB_14_D2_maschera_sciacquone", Cut::Any},
        {"140200", "OB_14_D2_sciacquone_chiuso", Cut::Any},
        {"140300", "OB_14_D3_tenda_chiusa", Cut::WholeCanvas},
        {"140300", "OB_14_D3_tenda_chiusa_tagliata", Cut::WholeCanvas},
        {"140300_acqua_vasca", "acqua1", Cut::Any},
        {"140300_acqua_vasca", "acqua2", Cut::Any},
        {"140300_acqua_vasca", "acqua3", Cut::Any},
        {"140300_acqua_vasca", "acqua4", Cut::Any},
        {"150000", "OB_15_terrazzo", Cut::Any},
        {"150000", "lampo_terrazzo", Cut::Any},
        {"150000", "lampo_porta_chiusa", Cut::Any},
        {"150000", "lampo_porta_aperta", Cut::Any},
        {"150000", "lampo", Cut::Absent},
        {"150100", "OB_15_D1_tenda", Cut::Any},
        {"160000", "balcone", Cut::Any},
        {"180000", "interno_camino_acceso", Cut::Any},
        {"180000", "interno_camino_spento", Cut::Any},
        {"180100", "interno_camino_acceso", Cut::Any},
        {"180100", "interno_camino_spento", Cut::Any},
        {"180100", "cornice_fuoco", Cut::Any},
        {"180100", "tizzoni1", Cut::Any},
        {"180100", "tizzoni2", Cut::Any},
        {"180100", "incandescenza_chiave", Cut::Any},
        {"180200", "interno_camino_acceso", Cut::Any},
        {"180200", "interno_camino_spento", Cut::Any},
        {"180200", "cornice_fuoco", Cut::Any},
        {"210100", "OB_21_D1_grondaia_maschera", Cut::WholeCanvas},
        {"220100", "OB_22_D1_luce_dx", Cut::Any},
        {"220100", "OB_22_D1_luce_sx", Cut::Any},
        {"220100", "OB_22_D1_luce_up", Cut::Any},
        {"220300", "OB_22_D3_zampa_orso", Cut::Any},
        {"220300", "OB_22_D3_orso", Cut::Any},
        {"240100_effetti", "OB_24_D1_ampolla_fase1", Cut::Any},
        {"240100_effetti", "OB_24_D1_ampolla_pozione", Cut::Any},
        {"240100_effetti", "bicchiere_1", Cut::Any},
        {"240100_effetti", "bicchiere_2", Cut::Any},
        {"240100_effetti", "bicchiere_3", Cut::Any},
        {"240100_effetti", "fuoco_1", Cut::Any},
        {"240100_effetti", "fuoco_2", Cut::Any},
        {"240100_effetti", "fuoco_3", Cut::Any},
        {"250000", "retro_finestra", Cut::Any},
        {"270200", "OB_27_D2_bagliore_luce1", Cut::Any},
        {"270200", "OB_27_D2_bagliore_luce2", Cut::Any},
        {"270200", "OB_27_D2_bagliore_luce3", Cut::Any},
    };
    return t;
}

TEST_F(Sheets, ThePicturesTheCodeDrawsAreInTheirSheetsCutAsItDrawsThem) {
    for (const auto& d : drawnByTheCode()) {
        SCOPED_TRACE(std::string("TP.") + d.sheet + " " + d.name);
        const vh::SheetDescriptor* s = vh::requireSheet(std::string("TP.") + d.sheet);
        ASSERT_TRUE(s);
        const engine::SheetFrame* f = s->frame(std::string_view(d.name));
        if (d.cut == Cut::Absent) {
            EXPECT_FALSE(f);
            continue;
        }
        ASSERT_TRUE(f);
        if (d.cut == Cut::Any) continue;
        EXPECT_FALSE(f->trimmed);
        if (d.cut != Cut::WholeCanvas) continue;
        EXPECT_EQ(f->width, 1280);
        EXPECT_EQ(f->height, 800);
    }
}

// The packer cuts identical pictures once: the two eyes of 130100 share
// one rectangle of the atlas and land apart on the canvas.
TEST_F(Sheets, TheTwoEyesCutOneRectangleAndLandApart) {
    const vh::SheetDescriptor* s = vh::requireSheet("TP.130100");
    ASSERT_TRUE(s);
    const auto* right = s->frame(std::string_view("occhio_dx"));
    const auto* left = s->frame(std::string_view("occhio_sx"));
    ASSERT_TRUE(right && left);
    EXPECT_EQ(right->x, left->x);
    EXPECT_EQ(right->y, left->y);
    EXPECT_EQ(right->width, left->width);
    EXPECT_EQ(right->height, left->height);
    EXPECT_NE(right->sourceX, left->sourceX);
    EXPECT_NE(right->sourceY, left->sourceY);
}

}  // namespace
}  // namespace roomstest
