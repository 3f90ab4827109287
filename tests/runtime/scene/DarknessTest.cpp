// The darkness overlay on the loop clock: its breathing, the per-frame
// settings, the lightning flash and what is left after a frame's exit.
#include "RoomFixture.h"

namespace scenetest {
namespace {

using vh::RoomScene;
using vh::VHScene;

constexpr engine::Ms kFrame = 5;

// A room scene that remembers when its enter step ran and may change the
// darkness settings and its group, as the frames do.
struct DarkRoom : RoomScene {
    struct Options {
        bool customGroup = false;
        std::optional<double> alphaMin, alphaMax;
        std::optional<engine::Ms> pulseIn, pulseOut;
    };
    Options o;
    std::shared_ptr<engine::Group> ownGroup;
    static inline engine::Ms enteredAt = -1;
    explicit DarkRoom(Options opts) : o(opts) {}
    void configure() override {
        if (o.customGroup) {
            ownGroup = engine::Group::create();
            ownGroup->name = "ownDarkness";
            customDarknessLevel = ownGroup;
        }
    }
    void onCreate(const engine::SceneEvent&) override {
        if (ownGroup) layer3->insert(ownGroup);
        auto& d = vh::darknessModule();
        if (o.alphaMin) d.alphaMin = *o.alphaMin;
        if (o.alphaMax) d.alphaMax = *o.alphaMax;
        if (o.pulseIn) d.pulseInTime = *o.pulseIn;
        if (o.pulseOut) d.pulseOutTime = *o.pulseOut;
    }
    void onEnter(const engine::SceneEvent&) override { enteredAt = engine::now(); }
};

class DarknessTest : public RoomTest {
protected:
    void startWith(const std::function<void(DarkRoom::Options&)>& set = {}) {
        DarkRoom::Options o;
        if (set) set(o);
        DarkRoom::enteredAt = -1;
        vh::registerRoom(10400, [o] { return std::make_unique<DarkRoom>(o); });
        startGame({Frame(10400), Frame(10500), Frame(10600).grafica("fx_nodark")},
                  objectSql(10401, 0) + Rule(10401, 0).area(100, 100, 100, 100));
        vh::gotoScene(10400);
        for (int i = 0; i < 200 && DarkRoom::enteredAt < 0; ++i) step(kFrame, kFrame);
        ASSERT_GE(DarkRoom::enteredAt, 0);
    }
    // The clock at `ms` after the frame's enter step.
    void at(engine::Ms ms) {
        engine::Ms t = DarkRoom::enteredAt + ms;
        if (t > loop->now()) step(t - loop->now(), kFrame);
    }
    double overlayAlpha() { return vh::darknessModule().luce()->alpha; }
};

TEST_F(DarknessTest, FadesInToAlphaMinThenBreathesBetweenTheBounds) {
    startWith();
    auto overlay = vh::darknessModule().luce();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->parent(), room()->darkness.get());
    auto b = overlay->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, 0);
    EXPECT_DOUBLE_EQ(b.yMax, 800);
    // 0 -> 0.8 over 2000 ms, 0.8 -> 1 over 3000 ms, 1 -> 0.8 over 2000 ms.
    const std::vector<std::pair<engine::Ms, double>> timeline = {
        {0, 0}, {1000, 0.4}, {2000, 0.8}, {3500, 0.9}, {5000, 1.0}, {6000, 0.9}, {7000, 0.8}, {8500, 0.9}};
    for (auto [ms, alpha] : timeline) {
        at(ms);
        EXPECT_NEAR(overlayAlpha(), alpha, 0.01) << "at " << ms << " ms";
    }
}

TEST_F(DarknessTest, AFrameMayChangeItsPulseSettingsForOneVisit) {
    startWith([](DarkRoom::Options& o) {
        o.alphaMin = 0.5;
        o.alphaMax = 0.8;
        o.pulseIn = 1000;
        o.pulseOut = 1000;
    });
    at(500);
    EXPECT_NEAR(overlayAlpha(), 0.25, 0.01);
    at(1000);
    EXPECT_NEAR(overlayAlpha(), 0.5, 0.01);
    at(1500);
    EXPECT_NEAR(overlayAlpha(), 0.65, 0.01);
    at(2000);
    EXPECT_NEAR(overlayAlpha(), 0.8, 0.01);
    // The next frame starts from the defaults again.
    enterFrame(10500);
    auto& d = vh::darknessModule();
    EXPECT_EQ(d.alphaMin, 0.8);
    EXPECT_EQ(d.alphaMax, 1);
    EXPECT_EQ(d.pulseInTime, 3000);
    EXPECT_EQ(d.pulseOutTime, 2000);
}

TEST_F(DarknessTest, AFrameWithoutADarknessPictureHasNoOverlay) {
    startWith();
    enterFrame(10600);
    ASSERT_EQ(sceneName(), "10600");
    EXPECT_EQ(vh::darknessModule().luce(), nullptr);
    EXPECT_EQ(room()->darkness->numChildren(), 0);
    EXPECT_TRUE(console("no luce per tpfx_nodark.png"));
    // A flash only lightens the empty group.
    vh::darknessModule().lampoIn(300);
    EXPECT_NEAR(room()->darkness->alpha, 0.1, 1e-9);
    step(400);
    EXPECT_NEAR(room()->darkness->alpha, 1, 1e-9);
}

TEST_F(DarknessTest, CustomDarknessLevelTakesTheOverlayAndTheFlash) {
    startWith([](DarkRoom::Options& o) { o.customGroup = true; });
    auto* r = static_cast<DarkRoom*>(room());
    auto overlay = vh::darknessModule().luce();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->parent(), r->ownGroup.get());
    EXPECT_EQ(r->ownGroup->parent(), r->layer3.get());
    EXPECT_EQ(r->darkness->numChildren(), 0);
    at(1000);
    ASSERT_NE(VHScene::darkness, nullptr);
    VHScene::darkness->lampoIn(600);
    EXPECT_NEAR(r->ownGroup->alpha, 0.1, 1e-9);
    EXPECT_EQ(r->darkness->alpha, 1);
}

TEST_F(DarknessTest, AFlashBouncesTheGroupBackWhileTheBreathingGoesOn) {
    startWith();
    at(1000);
    auto group = room()->darkness;
    vh::darknessModule().lampoIn(600);
    EXPECT_NEAR(group->alpha, 0.1, 1e-9);
    at(1300);
    EXPECT_NEAR(overlayAlpha(), 0.52, 0.01);   // the overlay's own breathing is unaffected
    at(1600);
    EXPECT_NEAR(group->alpha, 1, 1e-9);
    // Without a duration the return takes the tween default of 500 ms.
    vh::darknessModule().lampoIn();
    at(1600 + 250);
    EXPECT_GT(group->alpha, 0.1);
    EXPECT_LT(group->alpha, 1);
    at(1600 + 500);
    EXPECT_NEAR(group->alpha, 1, 1e-9);
    // A flash during a running one drops the group to 0.1 again; its return
    // runs beside the first one's, and the group is back at 1 after both.
    vh::darknessModule().lampoIn(800);
    at(2100 + 400);
    vh::darknessModule().lampoIn(400);
    EXPECT_NEAR(group->alpha, 0.1, 1e-9);
    at(2100 + 800);
    EXPECT_NEAR(group->alpha, 1, 1e-9);
    vh::darknessModule().lampoIn(800);
    at(2900 + 200);
    vh::darknessModule().lampoIn(400);
    EXPECT_EQ(engine::tweens().cancelTag("lampo"), 2);
}

TEST_F(DarknessTest, LeavingDuringAFlashRemovesTheOverlayAndStopsEverything) {
    startWith();
    at(1000);
    auto overlay = vh::darknessModule().luce();
    auto group = room()->darkness;
    vh::darknessModule().lampoIn(800);
    vh::gotoScene(10600);
    step(450, kFrame);   // the change runs at 350 ms
    ASSERT_EQ(sceneName(), "10600");
    EXPECT_TRUE(overlay->removed());
    EXPECT_EQ(engine::tweens().cancelTag("darkness") + engine::tweens().cancelTag("lampo"), 0);
    const double frozen = group->alpha;
    step(1000, kFrame);
    EXPECT_EQ(group->alpha, frozen);
}

TEST_F(DarknessTest, ALateFlashAfterTheExitTouchesNothing) {
    startWith([](DarkRoom::Options& o) { o.customGroup = true; });
    auto* r = static_cast<DarkRoom*>(room());
    auto oldGroup = r->ownGroup;
    vh::FlashCallback bound = vh::darknessModule().lampoCallback();
    enterFrame(10500);
    ASSERT_EQ(sceneName(), "10500");
    auto newGroup = room()->darkness;
    step(500);
    // The module call after the old frame's exit, and the old frame's bound
    // callback in the next frame: neither touches either group.
    bound(400);
    EXPECT_EQ(newGroup->alpha, 1);
    EXPECT_EQ(oldGroup->alpha, 1);
    vh::Darkness& d = vh::darknessModule();
    d.clear();   // as after the exit of 10500
    d.lampoIn(400);
    EXPECT_EQ(newGroup->alpha, 1);
    // A callback taken for the frame served now works.
    enterFrame(10400);
    auto fresh = vh::darknessModule().lampoCallback();
    fresh(400);
    EXPECT_NEAR(static_cast<DarkRoom*>(room())->ownGroup->alpha, 0.1, 1e-9);
}

}  // namespace
}  // namespace scenetest
