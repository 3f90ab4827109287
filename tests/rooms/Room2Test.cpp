// The arrival in the tunnel 20000: the blur, the blocker, the HUD's return
// and the light flicker on their timeline; and 20200's hook.
#include <algorithm>

#include "engine/widget/Widget.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

class Arrival : public ShippedRooms {
protected:
    // The blocker over the hotspots, or null.
    std::shared_ptr<engine::ImageButton> blocker() {
        for (const auto& c : room()->layer3->children())
            if (auto b = std::dynamic_pointer_cast<engine::ImageButton>(c); b && b->id() == "blocker") return b;
        return nullptr;
    }
    // The dark overlay's group (the first child of layer3), or null.
    std::shared_ptr<engine::DisplayObject> overlay() {
        const auto& kids = room()->layer3->children();
        if (kids.empty()) return nullptr;
        auto g = std::dynamic_pointer_cast<engine::Group>(kids.front());
        if (!g || g->numChildren() != 1 || !std::dynamic_pointer_cast<engine::Image>(g->children().front())) return nullptr;
        return g;
    }
    // Arrives as the fall does: the curtain closes and 20000 is entered.
    void arrive() {
        vh::gameUI().hideAllButBoxTesto(0);
        vh::gotoScene("20000", "fade", 1500);
        // Until the enter step, then to t = 0 of the arrival.
        for (int i = 0; i < 400 && (sceneName() != "20000" || engine::scenes().isChanging()); ++i) step(10, 10);
        ASSERT_EQ(sceneName(), "20000");
    }
    int flickerSounds() { return static_cast<int>(std::count(sounds.begin(), sounds.end(), "rnd_02_tuono1")); }
};

TEST_F(Arrival, NoHotspotAnswersBeforeTheSightHasCleared) {
    arrive();
    ASSERT_TRUE(blocker());
    EXPECT_DOUBLE_EQ(room()->backgroundGroup->alpha, 0);
    EXPECT_TRUE(overlay()) << "the tunnel light is off";
    step(5800);
    EXPECT_TRUE(blocker());
    // The back key does nothing while the HUD is hidden.
    engine::input().injectKey("back", "down");
    engine::input().injectKey("back", "up");
    step(100);
    EXPECT_EQ(sceneName(), "20000");
    EXPECT_FALSE(vh::gameUI().popupShown());
    step(300);
    EXPECT_FALSE(blocker());
    EXPECT_DOUBLE_EQ(room()->backgroundGroup->alpha, 1);
    step(600);
    EXPECT_DOUBLE_EQ(vh::gameUI().tuttoTranneBoxTesto->alpha, 1);
}

TEST_F(Arrival, TheFlickerStartsAt6500OnlyWhileTheLightIsOff) {
    arrive();
    auto dark = overlay();
    ASSERT_TRUE(dark);
    // Until 6500 ms the overlay rests fully shown and no thunder sounds.
    for (int i = 0; i < 640; ++i) {
        step(10, 10);
        ASSERT_DOUBLE_EQ(dark->alpha, 1) << i * 10 << " ms";
    }
    EXPECT_EQ(flickerSounds(), 0);
    // From then on it flickers, each flicker with its sound.
    bool flickered = false;
    for (int i = 0; i < 6000 && !flickered; ++i) {
        step(10, 10);
        flickered = dark->alpha != 1;
    }
    EXPECT_TRUE(flickered);
    EXPECT_GE(flickerSounds(), 1);

    // With the light on there is no overlay and no flicker at all.
    setState(20003, 1);
    go("20100");
    go("20000");
    EXPECT_FALSE(overlay());
    sounds.clear();
    step(30000);
    EXPECT_EQ(flickerSounds(), 0);
}

TEST_F(Arrival, LeavingBetween6000And6500EndsTheFlickerBeforeItStarts) {
    arrive();
    step(6100);
    vh::gotoScene("20100");
    step(1500);
    ASSERT_EQ(sceneName(), "20100");
    sounds.clear();
    step(30000);
    EXPECT_EQ(flickerSounds(), 0);
}

TEST_F(Arrival, ReenteringAtOnceRunsOneFlickerOnly) {
    arrive();
    step(7000);
    go("20100");
    go("20000");
    EXPECT_FALSE(blocker()) << "a later visit is entered directly";
    // One flicker chain: every flicker sound comes at least a loop delay
    // after the one before.
    std::vector<double> at;
    size_t seen = sounds.size();
    for (int i = 0; i < 6000; ++i) {
        step(10, 10);
        if (sounds.size() != seen) {
            at.push_back(loop->now());
            seen = sounds.size();
        }
    }
    ASSERT_GE(at.size(), 2u);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], 4000 - 1) << i;
}

TEST_F(Arrival, TheLandingWritesTheTrapdoorsStates) {
    setState(10105, 2);
    setState(10106, 0);
    arrive();
    EXPECT_EQ(state(10105), 3);
    EXPECT_EQ(state(10106), -1);
    // Later visits leave them alone.
    setState(10106, 7);
    go("20100");
    go("20000");
    EXPECT_EQ(state(10106), 7);
}

TEST_F(Arrival, TheViewBesideClosesTheBagOnlyAt6) {
    go("20200");
    auto* r = room();
    vh::gameUI().openInventory(0);
    step(100);
    r->onState(20202, 5);
    step(300);
    EXPECT_FALSE(vh::gameUI().inventory.closed);
    r->onState(20202, 6);
    step(300);
    EXPECT_TRUE(vh::gameUI().inventory.closed);
}

}  // namespace
}  // namespace roomstest
