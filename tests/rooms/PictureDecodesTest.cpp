// The picture cache on the shipped game: over a round trip of two frames
// that share their sky, clouds, rain and HUD, every picture is decoded at
// most once per stretch of frames that keep showing it, and the two cloud
// pictures of a storm view are one texture.
#include <algorithm>
#include <map>
#include <set>

#include "engine/files/Files.h"
#include "rooms/ShippedRooms.h"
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
    go("10000");
    ASSERT_EQ(vh::cielo().nubi.size(), 2u);
    EXPECT_EQ(vh::cielo().nubi[0]->texture(), vh::cielo().nubi[1]->texture());
    std::vector<std::set<std::string>> visits{shown()};
    std::vector<std::map<std::string, uint64_t>> counts{decodes()};
    for (const char* frame : {"10300", "10000", "10300"}) {
        go(frame);
        visits.push_back(shown());
        counts.push_back(decodes());
    }
    for (const char* shared : {"Grafica/NC_00_nubi.png", "Grafica/NC_00_cielo.png"}) {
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

}  // namespace
