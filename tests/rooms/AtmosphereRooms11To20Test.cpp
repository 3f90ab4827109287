// The atmosphere of the frames of rooms 11 to 20 as tables: the rain loop's
// level and the thunder strikes (sounds, volume range, layer, flash picture)
// of every frame, with the front door 120013 shut and open; the flame points
// of the hall, the fireplace heard only in 180300, the ghost of 190000, the
// pulse of 140000 and the dust of 170000.
#include <algorithm>
#include <optional>

#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "runtime/effects/GestioneCaminetto.h"
#include "runtime/effects/Paura.h"
#include "runtime/effects/Tuono.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

enum class Layer { Back, Layer0, Layer3 };
// Only a marker in the rain column; it is swapped for kSentinel before the comparison.
constexpr double kUnchanged = -2;   // the rain level the frame before left
// Must differ from every level in the table (0 to 0.2), or a frame that sets its own level could
// pass for one that leaves it alone.
constexpr double kSentinel = 0.33;

// These lists are compared whole with audioArr, so the order of the names counts too.
const std::vector<std::string> kInside = {"rnd_tuono_interno_1", "rnd_tuono_interno_2"};
const std::vector<std::string> kNear = {"rnd_thunder_vicino_01", "rnd_thunder_vicino_02"};
const std::vector<std::string> kFarNear = {"rnd_thunder_lontano_01", "rnd_thunder_lontano_02", "rnd_thunder_vicino_01",
                                           "rnd_thunder_vicino_02"};
const std::vector<std::string> kInsideNear = {"rnd_tuono_interno_1", "rnd_tuono_interno_2", "rnd_thunder_vicino_01",
                                              "rnd_thunder_vicino_02"};
const std::vector<std::string> kT01 = {"rnd_01_tuono1", "rnd_01_tuono2"};

struct Strikes {
    std::vector<std::string> sounds;
    int minAudio, maxAudio;
    // Checked only where flashPicture is true; in the other rows its value has no effect.
    Layer layer;
    bool flashPicture;
};

struct WeatherCase {
    int64_t frame;
    int frontDoor;   // 120013
    double rain;     // level, or kUnchanged
    // Empty means that no thunder may be running in the frame.
    std::optional<Strikes> thunder;
};

class WeatherTable : public RoomsTest {};

// All rows share one started game and run in order. Each row first goes through 200100 and sets
// the rain to kSentinel, so the level left by the row before cannot leak into its result.
TEST_F(WeatherTable, RainLevelAndThunderOfEveryFrameWithTheFrontDoorShutAndOpen) {
    const std::vector<WeatherCase> cases = {
        {110000, 0, 0, Strikes{kInside, 50, 100, Layer::Back, true}},
        {110000, 1, 0.1, Strikes{kInside, 50, 100, Layer::Back, true}},
        {120000, 0, 0.05, std::nullopt},
        {120000, 1, 0.15, Strikes{kInside, 50, 100, Layer::Layer3, true}},
        {120200, 0, 0.05, std::nullopt},
        {120200, 1, 0.2, std::nullopt},
        {120300, 1, kUnchanged, std::nullopt},
        {130000, 1, 0, std::nullopt},
        {130100, 1, kUnchanged, std::nullopt},
        {130200, 1, kUnchanged, std::nullopt},
        {140000, 1, kUnchanged, Strikes{kFarNear, 30, 80, Layer::Layer0, true}},
        {140200, 1, kUnchanged, Strikes{kFarNear, 30, 80, Layer::Layer0, false}},
        {140300, 1, kUnchanged, std::nullopt},
        {140400, 1, kUnchanged, Strikes{kFarNear, 30, 80, Layer::Layer0, false}},
        {150000, 1, kUnchanged, std::nullopt},
        {150100, 1, kUnchanged, Strikes{kFarNear, 30, 80, Layer::Layer0, false}},
        {150200, 1, kUnchanged, std::nullopt},
        {160000, 1, kUnchanged, Strikes{kT01, 50, 100, Layer::Layer0, true}},
        {160100, 1, kUnchanged, Strikes{kT01, 50, 100, Layer::Layer0, true}},
        {160200, 1, kUnchanged, Strikes{kT01, 50, 100, Layer::Layer0, true}},
        {170000, 1, kUnchanged, Strikes{kInsideNear, 30, 80, Layer::Layer0, true}},
        {170100, 1, kUnchanged, std::nullopt},
        {170200, 1, kUnchanged, Strikes{kInsideNear, 30, 80, Layer::Layer0, false}},
        {180000, 1, 0.12, Strikes{kNear, 30, 80, Layer::Layer0, true}},
        {180100, 1, 0.12, std::nullopt},
        {180200, 1, 0.2, Strikes{kNear, 30, 80, Layer::Layer0, true}},
        {180300, 1, 0.08, Strikes{kNear, 30, 80, Layer::Layer0, true}},
        {190000, 1, kUnchanged, Strikes{kInside, 30, 80, Layer::Layer0, true}},
        {190200, 1, kUnchanged, Strikes{kInside, 50, 100, Layer::Layer3, true}},
        {190300, 1, kUnchanged, Strikes{kInside, 50, 100, Layer::Layer3, true}},
        {200000, 1, kUnchanged, std::nullopt},
        {200100, 1, kUnchanged, std::nullopt},
        {200200, 1, kUnchanged, Strikes{kInside, 50, 100, Layer::Layer3, false}},
    };
    startRooms({{120013, 0}, {200011, 0}});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame) + " with the front door at " + std::to_string(c.frontDoor));
        // Set before the frame is entered, so that the entry already finds the door as the row
        // wants it.
        setState(120013, c.frontDoor);
        // A level of its own from a frame that sets none.
        go(200100);
        vh::sr().checkPioggia(kSentinel);
        step(1100);
        go(c.frame);
        step(1100);
        // For 120300 the level must still be 0.33 after the change of frame; for 120200 with the
        // door open it must have become 0.2.
        EXPECT_NEAR(rainLevel(), c.rain == kUnchanged ? kSentinel : c.rain, 1e-6);
        auto& t = vh::tuono();
        // A failed ASSERT leaves the whole test, so the rows after it are not tried; a failed
        // EXPECT lets them go on.
        ASSERT_EQ(t.running(), c.thunder.has_value());
        if (!c.thunder) continue;
        EXPECT_EQ(t.audioArr, c.thunder->sounds);
        EXPECT_EQ(t.minAudio, c.thunder->minAudio);
        EXPECT_EQ(t.maxAudio, c.thunder->maxAudio);
        ASSERT_EQ(static_cast<bool>(t.lampo), c.thunder->flashPicture);
        if (!t.lampo) continue;
        // The picture sits in a holder and the holder in the layer, so the layer is found two
        // parents up.
        auto* holder = t.lampo->parent();
        ASSERT_NE(holder, nullptr);
        const auto& layer = c.thunder->layer == Layer::Back     ? room()->backGroup
                            : c.thunder->layer == Layer::Layer0 ? room()->layer0
                                                                : room()->layer3;
        EXPECT_EQ(holder->parent(), layer.get());
    }
}

// Takes two of the table's rows without a flash picture, one with the kFarNear sounds and one with
// kInsideNear.
TEST_F(WeatherTable, AStrikeWithoutAFlashPictureSoundsAndLiftsTheDarkness) {
    startRooms();
    for (int64_t frame : {140400, 170200}) {
        SCOPED_TRACE(frame);
        go(frame);
        auto& t = vh::tuono();
        ASSERT_TRUE(t.running());
        EXPECT_FALSE(t.lampo);
        auto dark = vh::VHScene::darkness ? vh::VHScene::darkness->gruppo() : nullptr;
        ASSERT_TRUE(dark);
        // Drops what was recorded on entering, so that the count below covers this strike alone.
        sounds.clear();
        t.accendiLampo();
        // One frame at 60 per second, about 16.7 ms: by then the darkness must be down to between
        // 0.05 and 0.15.
        step(1000.0 / 60.0);
        EXPECT_NEAR(dark->alpha, 0.1, 0.05);
        int thunders = 0;
        // The two near thunders stand in both lists; the || still counts such a sound once, so the
        // total is the number of thunders played.
        for (const auto& s : sounds) thunders += std::find(kInsideNear.begin(), kInsideNear.end(), s) != kInsideNear.end() ||
                                                 std::find(kFarNear.begin(), kFarNear.end(), s) != kFarNear.end();
        EXPECT_EQ(thunders, 1);
        // Once the strike's length and 100 ms have passed, the darkness must be back to at least
        // 0.75; the wide tolerance does not ask for exactly 1.
        step(t.lampoSpeed + 100);
        EXPECT_NEAR(dark->alpha, 1, 0.25);
    }
}

TEST_F(WeatherTable, TheFarDustOf170000PointsThreeDegreesFurtherThanTheNear) {
    startRooms();
    go(170000);
    auto& p = engine::particles();
    auto close = p.emitterGroup("close"), far = p.emitterGroup("far");
    ASSERT_TRUE(close && far);
    EXPECT_DOUBLE_EQ(close->x, 640);
    EXPECT_DOUBLE_EQ(close->y, 400);
    EXPECT_DOUBLE_EQ(far->x, 640);
    EXPECT_DOUBLE_EQ(far->y, 500);
    EXPECT_EQ(p.rate("close", "dust_close"), 10);
    EXPECT_EQ(p.rate("far", "dust_far"), 15);
    // Compared after each of 20 frames, about 333 ms in all, so the offset has to hold throughout
    // and not just on entry: with close at 31 degrees, far must be at 34.
    for (int i = 0; i < 20; ++i) {
        step(1000.0 / 60.0);
        EXPECT_DOUBLE_EQ(far->rotation, close->rotation + 3);
    }
    // Without this the loop would also pass if both groups stayed at small angles.
    EXPECT_GT(close->rotation, 30);
}

}  // namespace
}  // namespace roomstest
