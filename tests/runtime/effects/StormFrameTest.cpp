// A frame of the shipped content with the storm of the outdoor views: rain,
// distant rain and clouds through the presets, the night sky behind the
// frame picture and the thunder strikes lifting the darkness, built on the
// room scene base, in the real game headless.
#include <sys/stat.h>

#include "engine/timer/Timer.h"
#include "runtime/core/SceneChange.h"
#include "runtime/startup/Startup.h"
#include "runtime/effects/Cielo.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/Tuono.h"
#include "runtime/scene/VHScene.h"
#include "support/GameFixture.h"

namespace {

using vh::VHScene;

// Frame 10000 as an outdoor storm view.
class StormFrame : public vh::RoomScene {
public:
    void onCreate(const engine::SceneEvent&) override {
        vh::cielo().init(backGroup, std::nullopt, 320.0);
        auto& p = engine::particles();
        p.createEmitter("E1", 540, -200, 170, true);
        p.createEmitter("E2", 1000, 250, -90, true);
        vh::definePreset("Rain");
        vh::definePreset("RainDistance");
        vh::definePreset("Clouds");
        p.attach("E1", "Rain", 80, vh::presetDuration("Rain"));
        p.attach("E1", "RainDistance", 80, vh::presetDuration("RainDistance"));
        p.attach("E2", "Clouds", 2, vh::presetDuration("Clouds"));
        p.start("E1");
        p.start("E2");
        layer3->insert(p.emitterGroup("E1"));
        backGroup->insert(p.emitterGroup("E2"));
        p.startUpdates();
        vh::tuono().start(layer3, *this, VHScene::darkness->lampoCallback());
    }
};

class StormFrameTest : public vhtest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        content = std::string(VH_BUILD_DIR) + "/resources";
        struct stat st {};
        if (::stat((content + "/TP/10000.json").c_str(), &st) != 0) GTEST_SKIP() << "the content is not built";
        engine::files().setResourceDir(content);
        engine::scenes().registerScene("start", [] { return std::make_unique<vhtest::LoggingScene>(log_); });
        engine::scenes().registerScene("10000", [] { return std::make_unique<StormFrame>(); });
        engine::scenes().registerScene("10100", [] { return std::make_unique<vh::RoomScene>(); });
        vh::StartupOptions o;
        o.firstScene = "start";
        androidPhone(o);
        rt = vh::startup(o, {});
        stepTo(loop->now() + 1000);
    }
    static vhtest::SceneLog log_;
    std::string content;
};
vhtest::SceneLog StormFrameTest::log_;

TEST_F(StormFrameTest, RainCloudsSkyAndThunderInTheContentFrame) {
    vh::gotoScene(10000);
    stepTo(loop->now() + 1500);
    ASSERT_EQ(engine::scenes().currentName(), "10000");
    auto* frame = dynamic_cast<StormFrame*>(engine::scenes().currentScene());
    ASSERT_NE(frame, nullptr);
    // The sky behind the frame picture, the flash picture of the frame's sheet.
    ASSERT_TRUE(vh::cielo().stelle && vh::cielo().luna && vh::cielo().nubi.size() == 2);
    EXPECT_EQ(vh::cielo().cieloGrp->parent(), frame->backGroup.get());
    ASSERT_TRUE(vh::tuono().lampo);
    auto darkness = VHScene::darkness ? VHScene::darkness->gruppo() : nullptr;
    // Twelve seconds of storm: at least one strike, rain and clouds falling.
    int flashes = 0;
    double lowestDarkness = 1;
    for (int i = 0; i < 1200; ++i) {
        const engine::Ms before = vh::tuono().lampoSpeed;
        loop->step(10, 10);
        if (vh::tuono().lampoSpeed != before) ++flashes;
        if (darkness) lowestDarkness = std::min(lowestDarkness, darkness->alpha);
    }
    EXPECT_GE(flashes, 1);
    ASSERT_TRUE(darkness);
    EXPECT_LT(lowestDarkness, 0.5);   // the darkness lifted with the flash
    auto& p = engine::particles();
    std::map<std::string, int> byType;
    for (const auto& info : p.particles()) ++byType[info.type];
    EXPECT_GT(byType["Rain"], 50);
    EXPECT_GT(byType["RainDistance"], 50);
    EXPECT_GT(byType["Clouds"], 10);
    // Rain draws over the hotspots, clouds behind the frame picture.
    EXPECT_GT(p.batchCount(frame->layer3.get()), 0u);
    EXPECT_GT(p.batchCount(frame->backGroup.get()), 0u);
    display->render();
    // Leaving the frame releases the storm.
    vh::gotoScene(10100);
    stepTo(loop->now() + 1500);
    ASSERT_EQ(engine::scenes().currentName(), "10100");
    EXPECT_EQ(p.count(), 0u);
    EXPECT_FALSE(vh::tuono().running());
    EXPECT_FALSE(vh::tuono().lampo);
    EXPECT_FALSE(vh::cielo().stelle);
    EXPECT_EQ(engine::tweens().cancelTag("nubi"), 0);
}

}  // namespace
