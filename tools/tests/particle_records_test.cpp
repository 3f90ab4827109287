// Tests of the particle type records in the content pipeline: the check's
// problems with their file and line, and the game's file the build makes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "Build.h"
#include "Check.h"
#include "Content.h"
#include "ParticleRecords.h"

namespace fs = std::filesystem;
using namespace content;

namespace {

// Gives each test its own temporary content tree on disk, holding just an asset list. A test
// writes its records there and reads them back through the pipeline's own loaders, so paths and
// line numbers in the results come from real files.
class ParticleTree : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/vh_particle_records_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        // Records may name these two pictures without a problem; another name is reported as not
        // made by the build.
        write("content/assets.txt", "picture Grafica/pioggia.png 5x14 rain\npicture Grafica/smoke3.png 256x256 smoke\n");
    }
    void TearDown() override {
        // With an error code, remove_all does not throw, so a failed cleanup doesn't fail the
        // test.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Returns void because ASSERT_TRUE needs it; a failed assertion leaves this helper, not the
    // calling test.
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories(fs::path(root + "/" + rel).parent_path());
        ASSERT_TRUE(writeFileAtomic(root + "/" + rel, text));
    }
    // Loads the tree again on every call, so it sees whatever was written last. Each problem
    // becomes "file:line: message".
    std::vector<std::string> problems() {
        Content c = load(root);
        std::vector<std::string> out;
        for (const auto& p : checkParticleRecords(c, readParticleSources(root))) out.push_back(p.pos.str() + ": " + p.message);
        return out;
    }
    std::string root;
};

// Mixes the kinds of value a record can hold: a list, numbers, a word, a null, a colour and a
// boolean.
const char* kGood =
    "{\n"
    "  \"pictures\": [\"Grafica/pioggia.png\"],\n"
    "  \"width\": 5,\n"
    "  \"shape\": \"circle\",\n"
    "  \"maxScale\": null,\n"
    "  \"color\": [1, 0.5, 0.25],\n"
    "  \"towardEmitter\": true,\n"
    "  \"randomMotionMode\": 1\n"
    "}\n";

TEST_F(ParticleTree, GoodRecordsHaveNoProblemAndAreNamedByTheirPath) {
    write("content/particles/intro/gocce.json", kGood);
    write("content/particles/presets/Clouds.json", "{\"pictures\": [\"Grafica/smoke3.png\"], \"blendMode\": \"screen\"}\n");
    EXPECT_TRUE(problems().empty());
    auto sources = readParticleSources(root);
    // Stops here on a wrong count, since the lines below index the list. They also rely on its
    // order, intro before presets.
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].name, "intro/gocce");
    EXPECT_EQ(sources[0].file, "content/particles/intro/gocce.json");
    EXPECT_EQ(sources[1].name, "presets/Clouds");
}

TEST_F(ParticleTree, CheckPointsAtEachBadFieldWithFileAndLine) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;  // the one problem, after "content/particles/presets/T.json:"
    };
    const std::vector<Case> cases = {
        {"unknown field", "{\n  \"width\": 8,\n  \"speeed\": 10\n}\n", "3: \"speeed\": unknown field"},
        {"number as text", "{\n  \"speed\": \"fast\"\n}\n", "2: \"speed\": expected a number"},
        {"boolean as number", "{\n\n  \"killOutside\": 0\n}\n", "3: \"killOutside\": expected true or false"},
        {"fraction for a whole number", "{\"randomMotionMode\": 1.5}", "1: \"randomMotionMode\": expected a whole number"},
        {"unknown shape", "{\n  \"shape\": \"square\"\n}", "2: \"shape\": expected one of \"point\", \"line\", \"circle\", \"disc\""},
        {"unknown blend mode", "{\n  \"blendMode\": \"Add\"\n}",
         "2: \"blendMode\": expected one of \"normal\", \"add\", \"multiply\", \"screen\""},
        {"colour of two", "{\n  \"color\": [1, 2]\n}", "2: \"color\": expected a colour of three numbers [r, g, b]"},
        {"picture that is not text", "{\n  \"pictures\": [\"Grafica/pioggia.png\", 3]\n}",
         "2: \"pictures\": expected a list of picture names"},
        {"text for a number or null", "{\n  \"maxScale\": \"none\"\n}", "2: \"maxScale\": expected a number or null"},
        {"written twice", "{\n  \"speed\": 1,\n  \"speed\": 2\n}", "2: field \"speed\" is written twice"},
        {"not an object", "[1, 2]\n", "1: a particle type is an object of fields"},
        {"picture not built", "{\n  \"width\": 1,\n  \"pictures\": [\"Grafica/nowhere.png\"]\n}",
         "3: picture Grafica/nowhere.png is not made by the build (add it to content/assets.txt)"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Overwrites the same file for each case, so the previous fault is gone and the count
        // stays at one.
        write("content/particles/presets/T.json", k.text);
        auto ps = problems();
        // The message is built also when the list is empty, hence the guard before ps[0].
        ASSERT_EQ(ps.size(), 1u) << (ps.empty() ? "" : ps[0]);
        EXPECT_EQ(ps[0], "content/particles/presets/T.json:" + k.expected);
    }
}

TEST_F(ParticleTree, BrokenJsonIsPointedAtItsLine) {
    write("content/particles/T.json", "{\n  \"width\": 8,\n  \"height\" 8\n}\n");
    auto ps = problems();
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].rfind("content/particles/T.json:3: not JSON", 0), 0u) << ps[0];
}

TEST_F(ParticleTree, NamesAreLettersDigitsAndUnderscores) {
    // An empty object is a valid record, so the space in the name is the only fault.
    write("content/particles/dust far.json", "{}");
    auto ps = problems();
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0], "content/particles/dust far.json:1: the name \"dust far\" has characters other than letters, digits, _ and /");
}

TEST_F(ParticleTree, TheWholeCheckReportsTheRecords) {
    write("content/particles/T.json", "{\n  \"speeed\": 1\n}\n");
    bool found = false;
    // Searches instead of counting, so other problems the whole check finds in this small tree
    // don't matter.
    for (const auto& p : check(load(root), ""))
        found = found || p.pos.str() + ": " + p.message == "content/particles/T.json:2: \"speeed\": unknown field";
    EXPECT_TRUE(found);
}

TEST_F(ParticleTree, TheGamesFileHoldsTheGoodRecordsByName) {
    write("content/particles/intro/gocce.json", kGood);
    write("content/particles/presets/Bad.json", "{\"speed\": true}");
    std::vector<std::string> errors;
    // The bad record goes to errors and is left out, while the good one is still bundled.
    auto bundle = nlohmann::json::parse(particleBundle(readParticleSources(root), errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "content/particles/presets/Bad.json:1: \"speed\": expected a number");
    ASSERT_TRUE(bundle.is_object());
    EXPECT_EQ(bundle.size(), 1u);
    // Compares parsed values, so spacing doesn't matter, but the null maxScale must be kept.
    EXPECT_EQ(bundle["intro/gocce"], nlohmann::json::parse(kGood));
}

TEST_F(ParticleTree, NoRecordsMakeAnEmptyFile) {
    std::vector<std::string> errors;
    // SetUp makes no content/particles folder, so this also covers reading when it is absent.
    EXPECT_EQ(nlohmann::json::parse(particleBundle(readParticleSources(root), errors)), nlohmann::json::object());
    EXPECT_TRUE(errors.empty());
}

// The shipped records pass the check and land in the built resource folder.
TEST(ShippedParticles, RecordsPassTheCheckAndAreBuilt) {
    const std::string src = VH_SOURCE_DIR;
    Content c = load(src);
    auto sources = readParticleSources(src);
    // Changes whenever a shipped record is added or removed.
    EXPECT_EQ(sources.size(), 40u);
    for (const auto& p : checkParticleRecords(c, sources)) ADD_FAILURE() << p.pos.str() << ": " << p.message;
    std::vector<std::string> errors;
    const std::string bundle = particleBundle(sources, errors);
    EXPECT_TRUE(errors.empty());
    // Compares the exact text, so the build has to be run again after a record changes or this
    // fails on the old file.
    EXPECT_EQ(readFile(std::string(VH_BUILD_DIR) + "/resources/" + kParticleBundlePath), bundle);
}

}  // namespace
