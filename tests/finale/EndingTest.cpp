// The ending 290000: the finished game written once, the swing, the
// porthole, the strikes in order, the change to the credits, the closing
// music, and leaving it early.
#include "FinaleFixture.h"
#include "runtime/core/SceneChange.h"

#include <fstream>

#include "runtime/online/gn.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Settings.h"

namespace finaletest {
namespace {

class Ending : public Finale {
protected:
    // Leaves a settings file on disk without the finished game in it, so whatever a test finds
    // there later was written by the ending. The base SetUp() and start() must come first, since
    // they build the game whose settings are saved.
    void SetUp() override {
        Finale::SetUp();
        start();
        vh::settings.gameFinished.reset();
        ASSERT_TRUE(vh::saveSettings());
    }
    std::string settingsFile() const { return docs + "/settings.json"; }
    // The group that swings is reached through its child "dispensa". Null when the room or the
    // child is not there, so callers assert it before use.
    std::shared_ptr<engine::Group> view() const {
        auto d = inRoom("dispensa");
        return d && d->parent() ? std::static_pointer_cast<engine::Group>(d->parent()->shared_from_this()) : nullptr;
    }
    // Keeps the names that begin with the prefix, in the order they were started; a sound that has
    // finished stays in the list.
    std::vector<std::string> thunder() const {
        std::vector<std::string> out;
        for (const auto& s : sounds)
            if (s.rfind("rnd_thunder_", 0) == 0) out.push_back(s);
        return out;
    }
};

TEST_F(Ending, EndingWritesTheFinishedGameOnceAndAsksForTheAchievement) {
    enterAtCreate("290000");
    EXPECT_EQ(vh::settings.gameFinished, std::optional<bool>(true));
    auto j = vh::loadTable("settings.json");
    ASSERT_TRUE(j);
    EXPECT_EQ((*j)["gameFinished"], true);
    step(500);
    EXPECT_TRUE(vh::gn().earned("completato"));

    // A second visit writes nothing.
    enterFrame("110000");
    // With the file gone, any save would bring it back, so its absence after the second visit
    // shows that nothing was written.
    fs::remove(settingsFile());
    enterAtCreate("290000");
    step(500);
    EXPECT_FALSE(fs::exists(settingsFile()));
}

TEST_F(Ending, EndingAFailedSaveIsSaidOnTheConsole) {
    fs::remove(settingsFile());
    // A directory that is not empty, sitting at the file's path, can neither be opened for writing
    // nor be replaced by a file, so the save must fail. The flag in memory is set all the same and
    // the ending plays on.
    fs::create_directories(settingsFile() + "/keep");
    enterAtCreate("290000");
    EXPECT_EQ(consoleCount("the finished game could not be written"), 1);
    EXPECT_EQ(vh::settings.gameFinished, std::optional<bool>(true));
    step(2000);
    EXPECT_EQ(sceneName(), "290000");
}

TEST_F(Ending, EndingSwingsThenThePortholeSlamsAndTheViewComesToRest) {
    enterAtCreate("290000");
    auto v = view();
    ASSERT_TRUE(v);
    struct At {
        engine::Ms t;
        double x, rotation;
    };
    engine::Ms now = 0;
    // Times count from the creation of the scene. The swing goes to either side of 640 and gets
    // narrower, +30, -20, +20, -10, while the rotation keeps its 2 degrees.
    for (const At& a : {At{1990, 670, -2}, At{3990, 620, 2}, At{5990, 660, -2}, At{7990, 630, 2}}) {
        // step() takes a duration, so the time already run is subtracted: 3990 - 1990 = 2000.
        step(a.t - now);
        now = a.t;
        EXPECT_NEAR(v->x, a.x, 0.5) << a.t;
        EXPECT_NEAR(v->rotation, a.rotation, 0.05) << a.t;
    }
    auto oblo = inRoom("oblo");
    ASSERT_TRUE(oblo);
    step(8400 - now);
    EXPECT_EQ(oblo->alpha, 0);
    step(300);   // 8700
    EXPECT_EQ(oblo->alpha, 1);
    EXPECT_DOUBLE_EQ(oblo->xScale, 1);
    EXPECT_DOUBLE_EQ(oblo->x, 0);
    EXPECT_GT(v->x, 630);
    EXPECT_LT(v->x, 650);
    step(1000);   // 9700: at rest
    EXPECT_DOUBLE_EQ(v->x, 640);
    EXPECT_DOUBLE_EQ(v->rotation, 0);
    EXPECT_GE(count("fx_corda_andata"), 3);
    EXPECT_EQ(count("fx_corda_ritorno"), 2);
}

TEST_F(Ending, EndingStrikesInOrderThenCreditsThenTheClosingMusic) {
    enterAtCreate("290000");
    step(1100);
    EXPECT_EQ(thunder(), std::vector<std::string>{"rnd_thunder_vicino_01"});
    EXPECT_FALSE(playing("fx_porta_metallo"));
    step(1100);   // 2200
    EXPECT_TRUE(playing("fx_porta_metallo"));
    step(13000 - 2200);
    EXPECT_EQ(thunder(), (std::vector<std::string>{"rnd_thunder_vicino_01", "rnd_thunder_vicino_02",
                                                   "rnd_thunder_lontano_01", "rnd_thunder_lontano_02"}));
    auto logo = inRoom("logo");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->alpha, 1);
    // The checks at 20400 and 20600 bracket the moment of the change. They keep some distance from
    // it because enterAtCreate() is exact only to within one display frame.
    step(20400 - 13000);
    EXPECT_EQ(sceneName(), "290000");
    EXPECT_FALSE(vh::isChangingScene());
    step(200);   // 20600: the change is asked for
    EXPECT_TRUE(vh::isChangingScene());
    step(21400 - 20600);
    EXPECT_EQ(sceneName(), "creditsPage");
    EXPECT_FALSE(vh::sr().musicaFinaleChan);
    step(200);   // 21600
    ASSERT_TRUE(vh::sr().musicaFinaleChan);
    // Kept so that the volume at 25600 is read from the same channel as the one at 21600.
    const int ch = *vh::sr().musicaFinaleChan;
    EXPECT_TRUE(engine::audio().isChannelPlaying(ch));
    // The music has only begun to fade in. The added 1e-9 lets the strict comparison hold even if
    // the music volume is 0.
    EXPECT_LT(engine::audio().getVolume(ch), 0.05 * vh::settings.volumeMusic + 1e-9);
    step(25600 - 21600);
    EXPECT_NEAR(engine::audio().getVolume(ch), vh::settings.volumeMusic, 1e-6);
    EXPECT_EQ(count("trg_grammofono_musica_dentro"), 1);
    EXPECT_FALSE(playing("fx_porta_metallo"));
    EXPECT_FALSE(playing("amb_06_edit"));
}

// The closing music's timer fires 1000 ms after the change to the credits;
// it plays the music only when the credits or the end screen are shown then.
struct ClosingMusicCase {
    const char* shown;
    bool plays;
};
// GoogleTest finds this by the argument's type, so it has to stay in the namespace of
// ClosingMusicCase; a failing case is then reported by its screen.
void PrintTo(const ClosingMusicCase& c, std::ostream* os) { *os << c.shown; }

// Ending is a plain fixture, so the parameter comes in through WithParamInterface as a second
// base.
class EndingClosingMusic : public Ending, public ::testing::WithParamInterface<ClosingMusicCase> {};

TEST_P(EndingClosingMusic, PlaysOnlyUnderTheCreditsAndTheEndScreen) {
    const auto c = GetParam();
    enterAtCreate("290000");
    step(21400);
    ASSERT_EQ(sceneName(), "creditsPage");
    ASSERT_FALSE(vh::sr().musicaFinaleChan);
    // Another screen is shown before the timer fires (at 21600).
    if (sceneName() != c.shown) {
        // Goes straight to the engine's scene manager; the new screen must be up by 21500, ahead
        // of the timer.
        engine::scenes().gotoScene(c.shown);
        step(100);
        ASSERT_EQ(sceneName(), c.shown);
    }
    // Ends at 21700 for the credits and at 21800 for the other screens, which spent 100 ms more on
    // the change.
    step(300);   // past 21600
    EXPECT_EQ(vh::sr().musicaFinaleChan.has_value(), c.plays);
    EXPECT_EQ(count("trg_grammofono_musica_dentro"), c.plays ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, EndingClosingMusic,
                         ::testing::Values(ClosingMusicCase{"creditsPage", true}, ClosingMusicCase{"endmail", true},
                                           ClosingMusicCase{"110000", false}, ClosingMusicCase{"menu", false}));

TEST_F(Ending, EndingLeftAtOneSecondStartsNoDoorLoopLater) {
    enterAtCreate("290000");
    // Before the door loop begins: the test of the strikes finds it silent at 1100 and playing at
    // 2200.
    step(1000);
    vh::gotoScene("menu");
    step(5000);
    EXPECT_EQ(sceneName(), "menu");
    // 0 means that no channel holds the sound at all, which is stricter than its not playing.
    EXPECT_EQ(channelOf("fx_porta_metallo"), 0);
    EXPECT_EQ(count("rnd_thunder_vicino_02"), 0);
}

TEST_F(Ending, EndingLeftAtTenSecondsLeadsNowhereFromTheMenu) {
    enterAtCreate("290000");
    step(10000);
    vh::gotoScene("menu");
    // Runs to 30000, beyond both the change to the credits and the closing music, so a timer left
    // behind would show.
    step(20000);
    EXPECT_EQ(sceneName(), "menu");
    EXPECT_FALSE(vh::sr().musicaFinaleChan);
    EXPECT_EQ(count("trg_grammofono_musica_dentro"), 0);
    EXPECT_EQ(count("rnd_thunder_lontano_02"), 0);
}

TEST_F(Ending, EndingLifetimeAndItsSecondSheetGoesWithIt) {
    // An empty string means the counts of what is alive match before and after. All three stays
    // end before the change at about 20600, so each visit is cut short at a different stage of the
    // ending.
    EXPECT_EQ(visitAndLeave("290000", 1000), "");
    EXPECT_EQ(visitAndLeave("290000", 10000), "");
    EXPECT_EQ(visitAndLeave("290000", 17000), "");
}

}  // namespace
}  // namespace finaletest
