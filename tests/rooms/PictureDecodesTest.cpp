// The picture cache on the shipped game: over a round trip of two frames
// that share their sky, clouds, rain (the particles' pictures) and HUD, every picture is decoded at
// most once per stretch of frames that keep showing it, and the two cloud
// pictures of a storm view are one texture; over rounds of frames, the
// textures held on arriving at a frame are the same every time.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/files/Files.h"
#include "runtime/core/SceneChange.h"
#include "tests/rooms/RoomsFixture.h"
#include "engine/scene/Scene.h"
#include "runtime/effects/Cielo.h"

namespace {

class PictureDecodes : public roomstest::ShippedRooms {
protected:
    std::map<std::string, uint64_t> decodes() const { return display->pictureDecodes(); }
    std::set<std::string> shown() const {
        auto v = display->cachedPictures();
        return {v.begin(), v.end()};
    }
};

TEST_F(PictureDecodes, ARoundTripOfTwoFramesDecodesEachPictureOncePerStretch) {
    // Each frame is looked at on arriving, so its particles draw too.
    go("10000");
    display->render();
    ASSERT_EQ(vh::cielo().nubi.size(), 2u);
    EXPECT_EQ(vh::cielo().nubi[0]->texture(), vh::cielo().nubi[1]->texture());
    std::vector<std::set<std::string>> visits{shown()};
    std::vector<std::map<std::string, uint64_t>> counts{decodes()};
    for (const char* frame : {"10300", "10000", "10300"}) {
        go(frame);
        display->render();
        visits.push_back(shown());
        counts.push_back(decodes());
    }
    // The rain streaks of both frames' particles are one picture too.
    for (const char* shared : {"Grafica/NC_00_nubi.png", "Grafica/NC_00_cielo.png", "Grafica/pioggia_01.png"}) {
        const std::string path = *engine::files().path(engine::Folder::Resource, shared);
        for (const auto& v : visits) {
            std::string all;
            for (const auto& p : v) all += p + "\n";
            EXPECT_TRUE(v.count(path)) << path << " not among:\n" << all;
        }
        ASSERT_TRUE(counts.back().count(path)) << path;
        EXPECT_EQ(counts.back().at(path), 1u) << path;
    }
    for (size_t i = 1; i < visits.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        for (const auto& [path, total] : counts[i]) {
            const uint64_t before = counts[i - 1].count(path) ? counts[i - 1].at(path) : 0;
            // A frame change decodes a picture once at most, and not at all
            // when the frame before showed it too.
            EXPECT_LE(total - before, 1u) << path;
            if (visits[i - 1].count(path) && visits[i].count(path)) EXPECT_EQ(total, before) << path;
        }
    }
}

// On a frame's first visit the scene manager knows none of its pictures, so
// the change itself asks for its two largest ahead while the curtain closes:
// its atlas and its darkness overlay, each decoded once, not again when the
// frame is built.
TEST_F(PictureDecodes, AFirstVisitHasItsAtlasAndDarknessDecodedAhead) {
    go("10000");
    display->render();
    const auto path = [](const char* name) { return *engine::files().path(engine::Folder::Resource, name); };
    const std::vector<std::string> ahead{path("TP/10300.png"), path("darkness/sfondo_10300.png")};
    for (const auto& p : ahead) ASSERT_FALSE(decodes().count(p)) << p << " already seen";
    vh::gotoScene("10300");
    EXPECT_EQ(display->prefetchPending(), ahead.size());
    while (display->prefetchNext()) {
    }
    const auto cached = display->cachedPictures();
    for (const auto& p : ahead) EXPECT_NE(std::find(cached.begin(), cached.end(), p), cached.end()) << p;
    for (int i = 0; i < 300 && (vh::isChangingScene() || engine::scenes().isChanging()); ++i) step(5, 5);
    ASSERT_EQ(sceneName(), "10300");
    for (const auto& p : ahead) {
        ASSERT_TRUE(decodes().count(p)) << p;
        EXPECT_EQ(decodes().at(p), 1u) << p;
    }
}

// Entering the frames in turn, as a player does, each time looked at as soon
// as the change is over: the pictures decoded ahead for a frame (one seen
// before has its pictures decoded while the curtain closes) are let go with
// the change, so on arriving nothing is held that the frame does not show,
// and once every frame has been seen the textures are the same every round.
TEST_F(PictureDecodes, TheTexturesHeldOnArrivingAtAFrameAreTheSameEveryRound) {
    const std::vector<std::string> round{"10000", "10300", "10100", "10300"};
    auto arrive = [this](const std::string& frame) {
        for (int i = 0; i < 100 && vh::isChangingScene(); ++i) step(1000.0 / 60.0, 1000.0 / 60.0);
        vh::gotoScene(frame);
        step(1000.0 / 60.0, 1000.0 / 60.0);
        for (int i = 0; i < 300 && (engine::scenes().isChanging() || vh::isChangingScene()); ++i)
            step(1000.0 / 60.0, 1000.0 / 60.0);
        ASSERT_EQ(sceneName(), frame);
    };
    std::vector<std::vector<uint64_t>> bytes(3);
    std::vector<std::vector<std::vector<std::string>>> held(3);
    for (int r = 0; r < 3; ++r) {
        for (const std::string& f : round) {
            SCOPED_TRACE("round " + std::to_string(r + 1) + ", frame " + f);
            arrive(f);
            bytes[r].push_back(display->textureBytes());
            held[r].push_back(display->cachedPictures());
            EXPECT_EQ(display->cachedPictures(), display->shownPictures());
        }
    }
    for (size_t i = 0; i < round.size(); ++i) {
        SCOPED_TRACE("frame " + round[i]);
        EXPECT_EQ(bytes[2][i], bytes[1][i]);
        EXPECT_EQ(held[2][i], held[1][i]);
    }
}

}  // namespace
