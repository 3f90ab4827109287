// Every puzzle board is seen: on the shipped content, each puzzle frame is
// entered in the state a player plays it in, and every piece of its module
// (each picture of the module's container) and every object that takes a
// touch in the frame is hidden in turn. The frame is drawn with and without
// it on the software renderer: the pixels inside the object's bounds must
// change, or a picture above it (a mask, a frame, a cover) hides it from the
// player.
//
// The puzzle frames come from the module folders (minigame/<frame id>_<name>),
// so a new puzzle fails the table check until it has its row here.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "rooms/PuzzleHost.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"
#include "runtime/core/SceneChange.h"
#include "tests/runtime/scene/RoomFixture.h"
#include "support/GameSetup.h"

namespace {

namespace fs = std::filesystem;

struct PlayableFrame {
    int64_t frame;
    // The object states of a player who has brought every piece the board
    // needs (a fitted item, a knob in place, the board switched on).
    std::vector<std::pair<int64_t, int>> states;
    // The frame's progress record when a piece is fitted by the frame itself.
    std::string record = {};
    friend void PrintTo(const PlayableFrame& p, std::ostream* os) { *os << p.frame; }
};

const std::vector<PlayableFrame>& playableFrames() {
    static const std::vector<PlayableFrame> table = {
        {10400, {{10412, 0}}},
        {50100, {}},
        {50500, {}},
        {70200, {{70204, 1}}},
        {70300, {{70301, 1}}},
        {80100, {{80101, 1}}},
        {90100, {}},
        {100200, {{100202, -1}, {100203, -1}}},
        {100400, {{100402, 1}}},
        {110100, {{110106, 1}}},
        {110200, {{110212, 1}}},
        {120100, {{120111, 1}, {120112, 1}}},
        {140100, {}},
        {170300, {{170311, -1}}},
        {180400, {{180411, -1}, {180412, -1}}},
        {180500, {{180513, 1}}},
        {190100, {{190115, 1}}},
        {210300, {{210311, -1}, {210313, -1}}},
        {240200, {{240211, 1}}},
        {240400, {}, R"({"pestelloAttivo": 1})"},
        {250100, {}, R"({"canStart": 1})"},
        {250200, {}},
        {250400, {}},
        {260100, {{260114, 1}}},
        {260200, {{260211, 1}}},
        {260300, {{260312, -1}}},   // the sheet laid over the candles
        {270000, {}},
        {270100, {{270111, -1}}},   // the missing pin fitted
        {270300, {{270311, 1}}},
        {280100, {}},
    };
    return table;
}

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Pixels inside the box (clipped to the canvas) whose colour differs by more
// than a few steps between the two pictures, and how many the box holds.
std::pair<long, long> changedInside(SDL_Surface* a, SDL_Surface* b, const engine::Bounds& box) {
    const int x0 = std::max(0, static_cast<int>(std::floor(box.xMin))), y0 = std::max(0, static_cast<int>(std::floor(box.yMin)));
    const int x1 = std::min(a->w, static_cast<int>(std::ceil(box.xMax))), y1 = std::min(a->h, static_cast<int>(std::ceil(box.yMax)));
    long changed = 0, all = 0;
    for (int y = y0; y < y1; ++y) {
        const auto* pa = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const auto* pb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        for (int x = x0; x < x1; ++x) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(pa[x * 4 + c]) - int(pb[x * 4 + c])));
            changed += worst > 6;
            ++all;
        }
    }
    return {changed, all};
}

// What the player is meant to see and touch: every picture in the module's
// container, every object with a touch listener in the frame; neither the
// hotspots (clear by design), nor what is not shown now.
// A clear hot area (a touch layer drawn in a clear colour over a piece that
// the frame's picture shows) is counted in `hotAreas`: hiding it shows nothing.
void collect(engine::DisplayObject& o, bool inModule, const engine::DisplayObject* skip,
             std::vector<engine::DisplayObject*>& out, int& hotAreas) {
    if (&o == skip || o.removed() || !o.isVisible) return;
    const bool drawn = o.effectiveAlpha() * (dynamic_cast<engine::Image*>(&o) ? 1.0 : o.fill.a) > 0.05;
    const bool touched = (o.hasTouchListeners() || o.isHitTestable) && !dynamic_cast<engine::Group*>(&o);
    if (drawn && ((inModule && dynamic_cast<engine::Image*>(&o)) || touched)) out.push_back(&o);
    else if (touched) ++hotAreas;
    if (auto* g = dynamic_cast<engine::Group*>(&o))
        for (auto& c : g->children()) collect(*c, inModule, skip, out, hotAreas);
}

std::string describe(const engine::DisplayObject& o) {
    auto b = o.contentBounds();
    std::ostringstream s;
    s << (o.name.empty() ? std::string("(unnamed)") : o.name) << " at " << b.xMin << "," << b.yMin << " - " << b.xMax
      << "," << b.yMax;
    return s.str();
}

class PuzzleVisibilityTest : public scenetest::RoomTest, public ::testing::WithParamInterface<PlayableFrame> {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        startShippedGame();
    }
    void TearDown() override {
        if (runtime) {
            vh::gotoScene("10000");
            step(1500);
        }
        RoomTest::TearDown();
    }
};

TEST_P(PuzzleVisibilityTest, EveryPieceAndTouchTargetIsSeen) {
    const PlayableFrame& p = GetParam();
    for (auto [object, st] : p.states) vh::vhdb().setOggettoStato(object, st);
    if (!p.record.empty()) vh::vhdb().setFrameParams(p.frame, nlohmann::json::parse(p.record));
    enterFrame(std::to_string(p.frame));
    // The frame's first texts and the opening curtain are gone.
    step(12000);
    ASSERT_EQ(sceneName(), std::to_string(p.frame));
    auto* host = dynamic_cast<vh::PuzzleHost*>(room());
    ASSERT_TRUE(host) << p.frame << " is not a puzzle frame";
    std::vector<engine::DisplayObject*> targets;
    int hotAreas = 0;
    // The module's pictures: in its container, or straight in the layer it was lent.
    if (auto c = host->module().mainContainer ? host->module().mainContainer : host->module().mainGrp)
        collect(*c, true, nullptr, targets, hotAreas);
    collect(*room()->group, false, room()->pulsantiOggetti.get(), targets, hotAreas);
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    ASSERT_FALSE(targets.empty() && hotAreas == 0) << "the puzzle shows nothing to play";

    Surface with(display->capture());
    ASSERT_TRUE(with);
    std::vector<std::string> unseen;
    for (auto* o : targets) {
        const auto box = o->contentBounds();
        if (box.xMax <= 0 || box.yMax <= 0 || box.xMin >= 1280 || box.yMin >= 800) continue;  // off the canvas
        o->isVisible = false;
        Surface without(display->capture());
        o->isVisible = true;
        ASSERT_TRUE(without);
        auto [changed, all] = changedInside(with.get(), without.get(), box);
        // A piece counts as seen when a twentieth of its box shows it (frames
        // and borders may lie over its edges), or 400 pixels of it (a large
        // picture with a small drawing on a clear ground).
        if (all > 0 && changed * 20 < all && changed < 400) unseen.push_back(describe(*o) + ": " + std::to_string(changed) + " of " + std::to_string(all) + " pixels change");
    }
    std::string list;
    for (auto& u : unseen) list += "\n  " + u;
    EXPECT_TRUE(unseen.empty()) << "frame " << p.frame << ": hidden from the player:" << list;
}

INSTANTIATE_TEST_SUITE_P(PuzzleFrames, PuzzleVisibilityTest, ::testing::ValuesIn(playableFrames()),
                         [](const ::testing::TestParamInfo<PlayableFrame>& i) { return std::to_string(i.param.frame); });

// Every puzzle module folder has its row above, so a new puzzle is checked.
TEST(PuzzleVisibilityTable, HoldsEveryPuzzleFrame) {
    std::set<int64_t> listed;
    for (const auto& p : playableFrames()) listed.insert(p.frame);
    std::vector<std::string> missing;
    for (const auto& e : fs::directory_iterator(std::string(VH_SOURCE_DIR) + "/minigame")) {
        const std::string name = e.path().filename().string();
        const size_t u = name.find('_');
        if (!e.is_directory() || u == std::string::npos || u == 0) continue;
        if (!std::all_of(name.begin(), name.begin() + static_cast<long>(u), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        if (!listed.count(std::stoll(name.substr(0, u)))) missing.push_back(name);
    }
    std::string list;
    for (auto& m : missing) list += " " + m;
    EXPECT_TRUE(missing.empty()) << "puzzle frames without a row in the visibility table:" << list;
}

}  // namespace
