// The memory-leak logger and its viewer: log numbers, the graph and its
// labels, dragging, the way back, the memory figures, developer builds only.
#include <SDL.h>
#include <gtest/gtest.h>

#include "Libs/saveload2.h"
#include "devtools/LeakFinder.h"
#include "devtools/LeaksAnalyzer.h"
#include "devtools/MemoryFigures.h"
#include "devtools/Overlay.h"
#include "engine/input/Input.h"
#include "tests/runtime/core/DisplaySupport.h"

namespace {

namespace fs = std::filesystem;
using vh::LeakFinder;
using vh::LeakRecord;
using vh::LeaksAnalyzerScene;

class LeakFinderTest : public vhtest::DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        vh::devMode = true;
        registerLogging("a");
    }
    // Logs 0 .. count-1 on file, each of one record.
    void logsOnFile(int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(vh::saveload2::save(vh::leakRecordsToJson({{10000 + i, 1.5, 100}}), LeakFinder::logName(i)));
    }
    void go(const std::string& scene) {
        engine::scenes().gotoScene(scene);
        stepTo(loop->now() + 50);
        ASSERT_EQ(engine::scenes().currentName(), scene);
    }
    LeaksAnalyzerScene* viewer() { return dynamic_cast<LeaksAnalyzerScene*>(engine::scenes().currentScene()); }
    LeaksAnalyzerScene* openViewer() {
        go("leaksAnalyzer");
        return viewer();
    }
    // The texts of a sub-group of the graph, in order.
    static std::vector<std::string> texts(const engine::Group& g) {
        std::vector<std::string> out;
        for (auto& c : g.children())
            if (auto t = std::dynamic_pointer_cast<engine::Text>(c)) out.push_back(t->text());
        return out;
    }
    static engine::Group& sub(engine::Group& graph, double y) {
        for (auto& c : graph.children())
            if (auto g = std::dynamic_pointer_cast<engine::Group>(c); g && g->y == y) return *g;
        throw std::runtime_error("no sub-group at that y");
    }
};

TEST_F(LeakFinderTest, TheNewRunWritesTheFirstFreeLogAndTheViewerShowsTheOneTwoBelow) {
    logsOnFile(5);
    LeakFinder* f = vh::loadLeakFinder();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->n, 5);
    EXPECT_TRUE(console("NEW LEAK NUMBER 5"));

    auto* v = openViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->shownLog, 3);
    EXPECT_TRUE(console("SHOWING LEAK NUMBER 3"));

    f->insert(10000, 2, 120);
    ASSERT_TRUE(f->consoleLog());
    EXPECT_TRUE(fs::exists(docs + "/leaks_5.json"));
    go("a");
    v = openViewer();
    EXPECT_EQ(v->shownLog, 4);
    // A second log of the same run replaces the first with every record so far.
    f->insert(10001, 3, 130);
    ASSERT_TRUE(f->consoleLog());
    EXPECT_EQ(vh::leakRecordsFromJson(*vh::saveload2::loadTable("leaks_5.json")).size(), 2u);
    EXPECT_FALSE(fs::exists(docs + "/leaks_6.json"));
}

TEST_F(LeakFinderTest, FewerThanTwoLogsGiveAnEmptyGraph) {
    ASSERT_TRUE(vh::loadLeakFinder());
    for (int logs : {0, 1}) {
        SCOPED_TRACE(logs);
        logsOnFile(logs);
        auto* v = openViewer();
        ASSERT_NE(v, nullptr);
        EXPECT_FALSE(v->shownLog);
        ASSERT_TRUE(v->graph);
        EXPECT_EQ(v->graph->numChildren(), 0);
        go("a");
    }
}

// A log changed outside the game is refused by the store and left as it is:
// the logger takes the next free number, the viewer counts it as a log.
TEST_F(LeakFinderTest, AChangedLogIsLeftAsItIs) {
    logsOnFile(5);
    const std::string changed = "{\"data\":\"[]\",\"cs\":\"0\"}";
    vhtest::writeFile(docs + "/leaks_2.json", changed);
    LeakFinder* f = vh::loadLeakFinder();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->n, 5);
    EXPECT_EQ(openViewer()->shownLog, 3);
    f->insert(20000, 1, 1);
    ASSERT_TRUE(f->consoleLog());
    EXPECT_EQ(vhtest::readFile(docs + "/leaks_2.json"), changed);
    EXPECT_TRUE(vh::saveload2::loadTable("leaks_5.json"));
    // The refused log two below the count: an empty graph.
    go("a");
    vhtest::writeFile(docs + "/leaks_4.json", changed);
    auto* v = openViewer();
    EXPECT_FALSE(v->shownLog);
    EXPECT_EQ(v->graph->numChildren(), 0);
}

// Figures far outside a device's range (a log edited by hand, signed with the
// salt) read within bounds, and a frame id that is no whole number reads 0.
TEST_F(LeakFinderTest, OutOfRangeFiguresAreBounded) {
    auto records = vh::leakRecordsFromJson(nlohmann::json::parse(
        R"([{"scene": 1e300, "textMem": 1e300, "sysMem": -1e300}, {"scene": -1e300, "textMem": 2.5, "sysMem": 1e20}])"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].scene, 0);
    EXPECT_EQ(records[0].textMem, vh::kMaxLeakFigureMB);
    EXPECT_EQ(records[0].sysMem, 0);
    EXPECT_EQ(records[1].scene, 0);
    EXPECT_EQ(records[1].textMem, 2.5);
    EXPECT_EQ(records[1].sysMem, vh::kMaxLeakFigureMB);
    // The viewer draws such a log, with figures as labels.
    ASSERT_TRUE(vh::saveload2::save(nlohmann::json::parse(R"([{"scene": 1e300, "textMem": 1e300, "sysMem": 1e300}])"),
                                    LeakFinder::logName(0)));
    ASSERT_TRUE(vh::saveload2::save(vh::leakRecordsToJson({}), LeakFinder::logName(1)));
    ASSERT_TRUE(vh::loadLeakFinder());
    auto* v = openViewer();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->shownLog, 0);
    EXPECT_EQ(texts(sub(*v->graph, 400)), (std::vector<std::string>{"10000000Mb", "mf: 0"}));
    // Labels of figures past 64 bits (not from a log) are still written.
    auto graph = vh::buildLeakGraph({{1, 1e300, 5}});
    EXPECT_EQ(texts(sub(*graph, 300)).at(0).substr(0, 4), "1000");
}

TEST_F(LeakFinderTest, TheGraphAndItsLabels) {
    auto graph = vh::buildLeakGraph({{10000, 1.99, 250.7}, {20100, 12.5, 99.99}});
    auto& red = sub(*graph, 400);
    auto& green = sub(*graph, 300);
    EXPECT_EQ(texts(red), (std::vector<std::string>{"250Mb", "mf: 10000", "99Mb", "mf: 20100"}));
    EXPECT_EQ(texts(green), (std::vector<std::string>{"1Mb", "12Mb"}));

    auto redText = [&](int k) { return std::dynamic_pointer_cast<engine::Text>(red.children()[k]); };
    // The red line first, then per record its figure and its frame.
    ASSERT_TRUE(std::dynamic_pointer_cast<engine::Line>(red.children()[0]));
    EXPECT_DOUBLE_EQ(redText(1)->x, 85);
    EXPECT_DOUBLE_EQ(redText(1)->y, -250.7 + 50);
    EXPECT_DOUBLE_EQ(redText(2)->y, -250.7 - 150);
    EXPECT_DOUBLE_EQ(redText(3)->x, 170);
    EXPECT_FLOAT_EQ(redText(1)->fill.r, 1);
    EXPECT_FLOAT_EQ(redText(2)->fill.r, 0);
    EXPECT_DOUBLE_EQ(redText(1)->size(), 16);
    EXPECT_TRUE(redText(1)->options().bold);

    // The white back lies under everything and covers the whole graph.
    auto back = std::dynamic_pointer_cast<engine::Rect>(graph->children()[0]);
    ASSERT_TRUE(back);
    const engine::Bounds all = graph->localBounds();
    const engine::Bounds b = back->contentBounds();
    EXPECT_LE(b.xMin, all.xMin + 1e-9);
    EXPECT_GE(b.xMax, all.xMax - 1e-9);
    EXPECT_LE(b.yMin, all.yMin + 1e-9);
    EXPECT_GE(b.yMax, all.yMax - 1e-9);
}

TEST_F(LeakFinderTest, TheTextureFigureIsRoundedDownToTwoDecimals) {
    struct Case {
        double in, out;
    };
    for (auto c : {Case{1.239, 1.23}, Case{0.29, 0.29}, Case{2, 2}, Case{0.999, 0.99}, Case{0, 0}}) {
        SCOPED_TRACE(c.in);
        EXPECT_DOUBLE_EQ(vh::roundDownTwoDecimals(c.in), c.out);
    }
    LeakFinder* f = vh::loadLeakFinder();
    f->insert(10000, 1.239, 250.7);
    EXPECT_DOUBLE_EQ(f->records.back().textMem, 1.23);
    EXPECT_DOUBLE_EQ(f->records.back().sysMem, 250.7);
}

TEST_F(LeakFinderTest, FiguresNotGivenAreMeasuredNow) {
    const uint64_t before = vh::textureMemoryBytes();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 500, 400, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    auto tex = engine::Texture::fromSurface(s);
    SDL_FreeSurface(s);
    ASSERT_TRUE(tex);
    EXPECT_EQ(vh::textureMemoryBytes(), before + 4ull * 500 * 400);

    LeakFinder* f = vh::loadLeakFinder();
    f->insert(10000);
    EXPECT_DOUBLE_EQ(f->records.back().textMem,
                     vh::roundDownTwoDecimals(static_cast<double>(before + 800000) / 1000000.0));
    EXPECT_GT(f->records.back().sysMem, 1);   // the process holds more than 1 MB
    tex.reset();
    EXPECT_EQ(vh::textureMemoryBytes(), before);
}

TEST_F(LeakFinderTest, TheGraphFollowsTheFinger) {
    logsOnFile(2);
    ASSERT_TRUE(vh::loadLeakFinder());
    auto* v = openViewer();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->shownLog, 0);
    // Record 1 of log 0: red point at (85, 400 - 100), green at (85, 300 - 1.5).
    auto& in = engine::input();
    in.injectTouch("began", 60, 330);
    in.injectTouch("moved", 90, 350);
    in.injectTouch("moved", 100, 345);
    in.injectTouch("ended", 100, 345);
    EXPECT_DOUBLE_EQ(v->graph->x, 40);
    EXPECT_DOUBLE_EQ(v->graph->y, 15);
    EXPECT_EQ(in.focus(0), nullptr);
}

TEST_F(LeakFinderTest, TheButtonOpensTheViewerAndTheBackKeyLeavesIt) {
    go("a");
    LeakFinder* f = vh::loadLeakFinder();
    ASSERT_TRUE(f->button);
    EXPECT_EQ(f->button->parent(), &vh::developerOverlay().group());
    stepTo(loop->now() + 20);
    EXPECT_EQ(display->stage().children().back(), vh::developerOverlay().groupPtr());

    auto& in = engine::input();
    in.injectTouch("began", 180, 180);
    in.injectTouch("ended", 180, 180);
    stepTo(loop->now() + 200);
    ASSERT_EQ(engine::scenes().currentName(), "leaksAnalyzer");

    EXPECT_TRUE(in.injectKey("back", "down"));
    EXPECT_TRUE(in.injectKey("back", "up"));
    stepTo(loop->now() + 200);
    EXPECT_EQ(engine::scenes().currentName(), "a");
    // Gone with the viewer: the key is no longer taken.
    EXPECT_FALSE(in.injectKey("back", "up"));
}

TEST_F(LeakFinderTest, ReleaseBuildsHaveNoLoggerAndNoViewer) {
    vh::devMode = false;
    EXPECT_EQ(vh::loadLeakFinder(), nullptr);
    EXPECT_EQ(vh::leakFinder(), nullptr);
    EXPECT_FALSE(engine::scenes().hasScene("leaksAnalyzer"));
    EXPECT_EQ(loop->findService<vh::DeveloperOverlay>(), nullptr);
}

}  // namespace
