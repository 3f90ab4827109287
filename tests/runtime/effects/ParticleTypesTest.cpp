// The particle type records as the game reads them: a small folder of
// records (a good one, an unknown field, a wrong kind, no file at all) and
// what the presets, the fireplace and the start-up make of it.
#include <gtest/gtest.h>

#include "engine/particles/Particles.h"
#include "runtime/effects/GestioneCaminetto.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/ParticleTypes.h"
#include "tests/runtime/core/Support.h"

namespace {

using vhtest::writeFile;

class ParticleTypesTest : public vhtest::CoreTest {
protected:
    void records(const std::string& text) { writeFile(res + "/particles.json", text); }
    int lines(const std::string& text) const {
        int n = 0;
        for (const auto& l : loop->consoleLines()) n += l.find(text) != std::string::npos;
        return n;
    }
};

const char* kFixture = R"({
  "presets/Rain": {"pictures": ["Grafica/pioggia_01.png"], "speed": 1100, "shape": "line", "blendMode": "screen",
                   "color": [100, 100, 125], "maxScale": null, "killOutside": false},
  "presets/Clouds": {"pictures": ["Grafica/smoke3.png"], "speeed": 10},
  "presets/Splats": {"speed": "fast"},
  "fireplace/180000/Fire": {"pictures": ["Grafica/flame1.png"], "weight": -0.05},
  "fireplace/180000/Smoke": {"blendMode": "Screen"}
})";

TEST_F(ParticleTypesTest, AGoodRecordIsTakenWithItsValuesAndTheDefaultsForTheRest) {
    records(kFixture);
    EXPECT_EQ(vh::particleTypes().load(), 2u);
    const engine::ParticleType* rain = vh::findPreset("Rain");
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->pictures, std::vector<std::string>{"Grafica/pioggia_01.png"});
    EXPECT_EQ(rain->speed, 1100);
    EXPECT_EQ(rain->shape, engine::EmissionShape::Line);
    EXPECT_EQ(rain->blendMode, engine::BlendMode::Screen);
    EXPECT_EQ(rain->color.b, 125);
    EXPECT_FALSE(rain->killOutside);
    EXPECT_EQ(rain->maxScale, std::nullopt);
    EXPECT_EQ(rain->width, 16);        // not written: the facility's default
    EXPECT_EQ(rain->lifeTime, 1000);
    EXPECT_TRUE(vh::definePreset("Rain"));
    EXPECT_EQ(engine::particles().type("Rain")->speed, 1100);
    EXPECT_EQ(vh::particleTypes().names(), (std::vector<std::string>{"fireplace/180000/Fire", "presets/Rain"}));
}

TEST_F(ParticleTypesTest, ARecordWithAProblemIsSaidAndNotDefined) {
    records(kFixture);
    vh::loadParticleTypes();
    EXPECT_EQ(lines("particles.json: presets/Clouds: \"speeed\": unknown field; the type is not defined"), 1);
    EXPECT_EQ(lines("particles.json: presets/Splats: \"speed\": expected a number; the type is not defined"), 1);
    EXPECT_EQ(lines("particles.json: fireplace/180000/Smoke: \"blendMode\": expected one of"), 1);
    EXPECT_EQ(vh::findPreset("Clouds"), nullptr);
    EXPECT_EQ(vh::findPreset("Splats"), nullptr);
    // A frame using them runs on without the type.
    EXPECT_FALSE(vh::definePreset("Clouds"));
    auto splats = vh::preset("Splats");
    splats.radius = 140;
    EXPECT_FALSE(vh::definePreset("Splats", splats));
    EXPECT_FALSE(engine::particles().hasType("Clouds"));
    EXPECT_FALSE(engine::particles().hasType("Splats"));
    EXPECT_GE(lines("particle type presets/Splats: no record"), 1);
    // The fireplace of that view gets its fire and no smoke.
    ASSERT_TRUE(vh::GestioneCaminetto::fireType(180000));
    EXPECT_EQ(vh::GestioneCaminetto::fireType(180000)->weight, -0.05);
    EXPECT_FALSE(vh::GestioneCaminetto::smokeType(180000));
    EXPECT_EQ(lines("particle type fireplace/180000/Smoke: no record"), 1);
    // A view without fire asks for nothing and says nothing.
    EXPECT_FALSE(vh::GestioneCaminetto::smokeType(180300));
    EXPECT_EQ(lines("fireplace/180300"), 0);
}

TEST_F(ParticleTypesTest, NoFileOrABrokenOneDefinesNothing) {
    struct Case {
        const char* what;
        const char* text;  // nullptr: no file
        const char* line;
    };
    const Case cases[] = {
        {"no file", nullptr, "particles.json: missing; no particle types are defined"},
        {"not JSON", "{\"presets/Rain\": {", "particles.json: not an object of particle types; none is defined"},
        {"not an object", "[1, 2]", "particles.json: not an object of particle types; none is defined"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::error_code ec;
        std::filesystem::remove(res + "/particles.json", ec);
        if (k.text) records(k.text);
        loop->takeConsole();
        EXPECT_EQ(vh::particleTypes().load(), 0u);
        EXPECT_EQ(lines(k.line), 1);
        EXPECT_EQ(vh::findPreset("Rain"), nullptr);
        EXPECT_FALSE(vh::definePreset("Rain"));
        EXPECT_FALSE(engine::particles().hasType("Rain"));
        EXPECT_FALSE(vh::GestioneCaminetto::fireType(180000));
    }
}

TEST_F(ParticleTypesTest, ReadOnceAtTheStartUpOrAtTheFirstLookup) {
    records(kFixture);
    // The first lookup in a loop reads the file.
    EXPECT_FALSE(vh::particleTypes().loaded());
    EXPECT_NE(vh::findPreset("Rain"), nullptr);
    EXPECT_TRUE(vh::particleTypes().loaded());
    // Later changes to the file are not read again by lookups...
    records(R"({"presets/Clouds": {"speed": 10}})");
    EXPECT_NE(vh::findPreset("Rain"), nullptr);
    EXPECT_EQ(vh::findPreset("Clouds"), nullptr);
    // ...only by a new load, which replaces the records.
    vh::loadParticleTypes();
    EXPECT_EQ(vh::findPreset("Rain"), nullptr);
    ASSERT_NE(vh::findPreset("Clouds"), nullptr);
    EXPECT_EQ(vh::findPreset("Clouds")->speed, 10);
}

TEST_F(ParticleTypesTest, NamesThatAreNotPresets) {
    records(R"({"presets/Snow": {"speed": 1}, "Rain": {"speed": 1}})");
    EXPECT_EQ(vh::findPreset("Snow"), nullptr);  // a record, but not one of the nine
    EXPECT_THROW(vh::preset("Snow"), engine::Error);
    EXPECT_FALSE(vh::definePreset("Snow"));
    EXPECT_EQ(vh::findPreset("Rain"), nullptr);  // presets are "presets/<name>"
    EXPECT_NE(vh::particleTypes().find("Rain"), nullptr);
}

}  // namespace
