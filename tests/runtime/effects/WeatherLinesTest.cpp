// The reader of the frames' weather lines: what a line decodes to, and the
// lines it refuses whole (an unknown key, a bad value, a missing field).
#include <gtest/gtest.h>

#include "engine/particles/Particles.h"
#include "runtime/effects/WeatherLines.h"

namespace {

using vh::weather::Kind;
using vh::weather::Layer;

// Parses one line and returns its problems as one text, one per row. A line that decodes without
// complaint gives an empty text, so a search for an expected problem fails on it.
std::string problemsOf(const std::string& text) {
    std::vector<std::string> problems;
    auto line = vh::weather::parseLine(text, problems);
    std::string out;
    for (const auto& p : problems) out += p + "\n";
    // Refusing whole means that a line with a problem yields no value. This marker shows up when
    // the parser reports a problem and still returns a line.
    if (line && !problems.empty()) out += "decoded all the same\n";
    return out;
}

// Each case pairs a faulty line with a fragment of the message it must cause. The fragment is
// searched for anywhere in the text, so wording around it may change, but the named key or value
// may not.
TEST(WeatherLines, RefusesABadLineWholeAndSaysWhy) {
    struct Case {
        const char* line;
        const char* problem;
    };
    // Some limits show only in these cases. A volume pair must rise and stay within 100, so 80,30
    // and 0,120 both fail. A number can be well formed and still refused, as in maxDelay=10 or a
    // rate of -1. For a ghost, giving neither layer= nor group= and giving both lead to the same
    // message.
    const Case cases[] = {
        {"thunder 10000 layer=layer3 loudness=3", "unknown key 'loudness' for thunder"},
        {"thunder 10000", "thunder needs layer="},
        {"thunder 10000 layer=attic", "bad value for 'layer': 'attic'"},
        {"thunder 10000 layer=layer3 volume=80,30", "bad value for 'volume'"},
        {"thunder 10000 layer=layer3 volume=0,120", "bad value for 'volume'"},
        {"thunder 10000 layer=layer3 maxDelay=10", "bad value for 'maxDelay'"},
        {"emitter 10000 E1 x=1 y=two direction=3 types=Rain:5", "bad value for 'y': 'two'"},
        {"emitter 10000 E1 x=1 y=2 types=Rain:5", "emitter needs x=, y= and direction="},
        {"emitter 10000 E1 x=1 y=2 direction=0", "emitter needs types="},
        {"emitter 10000 E1 x=1 y=2 direction=0 types=Rain", "bad value for 'types'"},
        {"emitter 10000 E1 x=1 y=2 direction=0 types=Rain:-1", "bad value for 'types'"},
        {"emitter 10000 E1 x=1 y=2 direction=0 types=Rain:1 path=10", "bad value for 'path'"},
        {"emitter 10000 x=1 y=2 direction=0 types=Rain:1", "emitter needs a name"},
        {"emitter 10000 E-1 x=1 y=2 direction=0 types=Rain:1", "emitter needs a name"},
        {"emitter 10000 E1 x=1 x=2 y=2 direction=0 types=Rain:1", "'x' written twice"},
        {"particle 10000 Rain", "one of preset= or record="},
        {"particle 10000 Rain preset=Rain record=weather/Fountain", "one of preset= or record="},
        {"particle 10000 Rain preset=Rain speed=fast", "bad value for 'speed': 'fast', expected a number"},
        {"particle 10000 Rain preset=Rain shape=cloud", "shape"},
        {"particle 10000 Rain preset=Rain colour=1,1,1", "unknown key 'colour' for particle"},
        {"particle 10000 Rain preset=Rain color=1,1", "bad value for 'color'"},
        {"dust 10000 close=640", "bad value for 'close'"},
        {"rain 10000", "rain needs level= or doorOpen="},
        {"rain 10000 level=loud", "bad value for 'level'"},
        {"rain 10000 level=0.1 doorOpen=0.2", "either level= or the door's levels"},
        {"darkness 10000 alphaMin=0.9 alphaMax=0.5", "alphaMin no more than alphaMax"},
        {"darkness 10000 pulse=0", "bad value for 'pulse'"},
        {"stack 10000", "stack needs order="},
        {"stack 10000 order=E1,,E2", "bad value for 'order'"},
        {"sky ten", "sky needs a frame id"},
        {"sky -10000", "sky needs a frame id"},
        {"sky 10000 moon", "expected key=value, found 'moon'"},
        {"ghost 10000 after=500", "ghost needs one of layer= or group="},
        {"ghost 10000 layer=layer3 group=ghost", "ghost needs one of layer= or group="},
        {"group 10000 fog", "group needs layer="},
        {"picture 10000 serra", "picture needs layer="},
        {"picture 10000 layer=back", "picture needs a name"},
        {"picture 10000 serra layer=back scale=2", "unknown key 'scale' for picture"},
        {"group 10000 layer=back", "group needs a name"},
        {"group 10000 fog layer=back at=under", "bad value for 'at'"},
        {"emitter 10000 E1 x=1 y=2 direction=0 types=Rain:1 group=fog layer=back", "either layer= or group="},
        {"emitter 10000 E1 x=1 y=2 direction=0 types=Rain:1 group=fog-1", "bad value for 'group'"},
        {"thunder 10000 layer=layer3 when=10411", "bad value for 'when': '10411', expected OBJECT=STATE"},
        {"thunder 10000 layer=layer3 when=open=1", "bad value for 'when'"},
        {"thunder 10000 layer=layer3 when=0=1", "bad value for 'when'"},
        {"thunder 10000 layer=layer3 when=10411=1=2", "bad value for 'when'"},
        {"script 10000 when=10411=1", "a script line always runs"},
        {"weather 10000", "not a weather line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string got = problemsOf(c.line);
        EXPECT_NE(got.find(c.problem), std::string::npos) << got;
        // Checked apart from the message, since a parser could report the right problem and still
        // hand back a half-filled line.
        EXPECT_EQ(got.find("decoded all the same"), std::string::npos);
    }
}

// The lines below give their fields in mixed order, because only the kind, the frame id and, where
// there is one, the name go by position. One problems list serves all the lines, so a single
// complaint from any of them fails the empty checks.
TEST(WeatherLines, NamedFieldsDecodeWhateverTheirOrder) {
    std::vector<std::string> problems;
    auto e = vh::weather::parseLine(
        "emitter 210000 E3 layer=back path=200@0;600@-115 pathTurns=no run=long scale=0.5 types=Clouds2:2,Rain:0.3 "
        "direction=-90 y=400 x=1000",
        problems);
    ASSERT_TRUE(e) << (problems.empty() ? "" : problems.front());
    EXPECT_EQ(e->kind, Kind::Emitter);
    EXPECT_EQ(e->frame, 210000);
    EXPECT_EQ(e->name, "E3");
    EXPECT_EQ(e->layer, Layer::Back);
    EXPECT_DOUBLE_EQ(e->x, 1000);
    EXPECT_DOUBLE_EQ(e->y, 400);
    EXPECT_DOUBLE_EQ(e->direction, -90);
    // The list splits at commas and each entry at its colon: "Clouds2:2,Rain:0.3" gives two types,
    // the second being Rain at a rate of 0.3. The order written is kept.
    ASSERT_EQ(e->types.size(), 2u);
    EXPECT_EQ(e->types[1].type, "Rain");
    EXPECT_DOUBLE_EQ(e->types[1].rate, 0.3);
    // run= takes the word long here, which decodes to a named constant instead of a number in the
    // line.
    EXPECT_EQ(e->run, vh::weather::kLongRun);
    // Path legs are parted by semicolons and written length@angle, so "200@0;600@-115" ends with a
    // leg of 600 at -115. Angles may be negative.
    ASSERT_EQ(e->path.size(), 2u);
    EXPECT_DOUBLE_EQ(e->path[1].length, 600);
    EXPECT_DOUBLE_EQ(e->path[1].angle, -115);
    EXPECT_FALSE(e->pathTurns);

    // The pair volume=30,80 is split into the two audio limits. These are percentages, as the
    // thunder itself takes them.
    auto t = vh::weather::parseLine("thunder 80000 volume=30,80 maxDelay=20000 layer=layer3 sounds=a,b at=enter", problems);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->sounds, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(t->minAudio, 30);
    EXPECT_EQ(t->maxAudio, 80);
    EXPECT_EQ(t->maxDelay, 20000);
    EXPECT_TRUE(t->atEnter);
    // Without when= the condition stays empty, which keeps an unconditional line apart from one
    // that waits for an object's state.
    EXPECT_FALSE(t->when);
    EXPECT_TRUE(problems.empty());

    // The key at= depends on the kind of line: a thunder takes enter, a group takes bottom, and a
    // group refuses a word it does not know.
    auto g = vh::weather::parseLine("group 160000 balcony at=bottom picture=balcone y=400 x=640 layer=back", problems);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->kind, Kind::Group);
    EXPECT_EQ(g->name, "balcony");
    EXPECT_EQ(g->layer, Layer::Back);
    EXPECT_EQ(g->picture, "balcone");
    EXPECT_DOUBLE_EQ(g->x, 640);
    EXPECT_TRUE(g->atBottom);
    auto picture = vh::weather::parseLine("picture 110000 serra layer=back", problems);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->name, "serra");
    EXPECT_DOUBLE_EQ(picture->x, 640) << "a sheet picture sits at the canvas centre unless the line says";
    EXPECT_DOUBLE_EQ(picture->y, 400);
    // A written zero counts as given: y=0 stays 0 and does not fall back to 400, while the missing
    // x still becomes 640.
    auto placed = vh::weather::parseLine("picture 110000 serra layer=layer0 y=0", problems);
    ASSERT_TRUE(placed);
    EXPECT_DOUBLE_EQ(placed->x, 640);
    EXPECT_DOUBLE_EQ(placed->y, 0);
    // An emitter in a group has no layer of its own, so code that places it must look at inGroup
    // when the layer is None. Naming both is refused above.
    auto inGroup = vh::weather::parseLine("emitter 160000 E3 x=800 y=600 direction=90 types=Fog:4 group=fog", problems);
    ASSERT_TRUE(inGroup);
    EXPECT_EQ(inGroup->inGroup, "fog");
    EXPECT_EQ(inGroup->layer, Layer::None);

    // The value of when= holds a second equals sign: after the key, 120013=-1 splits into object
    // 120013 and state -1. States may be negative, while an object of 0 is refused above.
    auto r = vh::weather::parseLine("rain 120000 when=120013=-1 level=0.15", problems);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->when, std::make_pair(int64_t{120013}, int64_t{-1}));
    EXPECT_TRUE(problems.empty());
}

// Every field set on the base differs from what the line asks for or is left out of the line, so
// each check can tell an override from an inherited value.
TEST(WeatherLines, AVariantIsItsBaseWithTheLineFieldsInPlace) {
    engine::ParticleType base;
    base.speed = 30;
    base.radius = 700;
    base.maxScale = 2;
    base.pictures = {"Grafica/nubi.png"};
    std::vector<std::string> problems;
    auto l = vh::weather::parseLine(
        "particle 210400 Clouds2 preset=Clouds speed=-10 maxScale=none shape=disc blendMode=add color=0.78,0.78,1 "
        "killOutside=no",
        problems);
    ASSERT_TRUE(l);
    // The merged type comes back as a separate value, and the checks below still compare it with
    // the base.
    auto t = vh::weather::applyOverrides(base, *l, problems);
    ASSERT_TRUE(t);
    EXPECT_TRUE(problems.empty());
    EXPECT_DOUBLE_EQ(t->speed, -10);
    // none is an override in its own right: it removes the base's limit of 2. It must not be
    // treated like a field the line leaves out, which would keep the 2.
    EXPECT_FALSE(t->maxScale);
    EXPECT_EQ(t->shape, engine::EmissionShape::Disc);
    EXPECT_EQ(t->blendMode, engine::BlendMode::Add);
    EXPECT_DOUBLE_EQ(t->color.r, 0.78);
    EXPECT_FALSE(t->killOutside);
    // What the line does not name is the base's.
    EXPECT_DOUBLE_EQ(t->radius, 700);
    EXPECT_EQ(t->pictures, base.pictures);
}

// A refused line costs its frame that line alone, the rest of the text is still read, and a frame
// the text does not mention has no entry at all.
TEST(WeatherLines, ATextKeysItsLinesByFrameAndNeverLendsThemOut) {
    std::vector<std::string> problems;
    auto table = vh::weather::parseText(
        "# a comment\n\nsky 10000\nthunder 20000 layer=layer0\nsky 10000 moon=1\nrain 10000 level=view\n", problems);
    ASSERT_EQ(problems.size(), 1u);
    // A search pinned to position 0 that returns 0 means the message begins with the number of its
    // line.
    EXPECT_EQ(problems[0].rfind("5: ", 0), 0u) << problems[0];
    // The size is checked before the table is indexed, because operator[] on a map adds an empty
    // entry for a frame that is not there.
    ASSERT_EQ(table.size(), 2u);
    ASSERT_EQ(table[10000].size(), 2u);
    EXPECT_EQ(table[10000][0].kind, Kind::Sky);
    EXPECT_EQ(table[10000][0].lineNo, 3);
    EXPECT_EQ(table[10000][1].kind, Kind::Rain);
    // level=view sets a flag in place of a number; another word, such as loud, is refused above.
    EXPECT_TRUE(table[10000][1].viewLevel);
    // count() asks without adding the frame, which indexing would do.
    EXPECT_EQ(table.count(30000), 0u);
}

}  // namespace
