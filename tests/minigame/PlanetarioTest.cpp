// The planetarium of frame 180400.
#include <cmath>

#include "minigame/180400_planetario/Planetario.h"
#include "rooms/PuzzleHost.h"
#include "tests/minigame/PuzzleFixture.h"

namespace {

using vh::minigame::Planetario;
// The puzzle of the frame shown, made by its host.
vh::minigame::Planetario& planetario() { return vh::shownPuzzle<vh::minigame::Planetario>(); }

// ---- the day count and the angles ---------------------------------------------------------

struct DateCase {
    int anno, mese, giorno;
    // The count is signed: dates before May 1914 come out negative, and the angles are worked out
    // from this number, not from the date itself.
    int days;
    std::array<double, 4> angles;   // Mercury, Venus, Earth, Moon (NAN: not checked)
};

// The expected counts fit 365 for a year from 1914, 31 for a month from May and 1 for a day from
// the 1st, without real month lengths or leap days. So 5 January 1958 gives 44 * 365 - 4 * 31 + 4
// = 15940, 30 April 1914 gives -31 + 29 = -2, and 31 December 1913 gives -365 + 7 * 31 + 30 =
// -118, a higher number than 1 January 1914 has.
TEST(PlanetarioDates, TheDayCountAndTheTargetAnglesOfADate) {
    const DateCase cases[] = {
        {1958, 1, 5, 15940, {148.97, 304, 241.64, 235.86}},
        {1914, 5, 1, 0, {0, 0, 0, 0}},
        {1914, 5, 2, 1, {3.10, 1.6, 0.99, 12.41}},
        {1914, 2, 31, -63, {NAN, NAN, NAN, NAN}},
        {1914, 4, 30, -2, {353.79, 356.8, 358.03, 335.17}},
        {1914, 1, 1, -124, {NAN, NAN, NAN, NAN}},
        {1913, 12, 31, -118, {NAN, NAN, NAN, NAN}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Planetario::dayCount(c.anno, c.mese, c.giorno), c.days) << c.anno << "-" << c.mese << "-" << c.giorno;
        auto t = Planetario::targets(c.days);
        for (int i = 0; i < 4; ++i) {
            // A negative count must still give a positive angle: at -2 days the moon, moving about
            // 12.41 degrees a day, stands at 335.17. The upper bound lets 360 itself through, so a
            // target may need reducing modulo 360 before it is compared with an arm at rest.
            EXPECT_GE(t[i], 0);
            EXPECT_LE(t[i], 360);
            if (!std::isnan(c.angles[i])) {
                EXPECT_NEAR(t[i], c.angles[i], 0.01) << c.days << " body " << i;
            }
        }
    }
    // Only 1 May 1914 counts 0 within the ranges of the fields.
    int zeros = 0;
    // Month and day together run from -4 * 31 = -124 to 7 * 31 + 30 = 247, less than a year's 365
    // either way, so no other year can bring the count back to 0 and give a second date the count
    // of the goal.
    for (int a = 1900; a <= 2099; ++a)
        for (int m = 1; m <= 12; ++m)
            for (int g = 1; g <= 31; ++g) zeros += Planetario::dayCount(a, m, g) == 0;
    EXPECT_EQ(zeros, 1);
    EXPECT_EQ(Planetario::counterText(5), "05");
    EXPECT_EQ(Planetario::counterText(12), "12");
}

// ---- the frame ---------------------------------------------------------------------------

class PlanetarioTest : public puzzletest::PuzzleTest {
protected:
    // The first two records hold the same goal date and differ in isSolved alone, which separates
    // an entry that still has to solve the puzzle from one that just shows it solved. kDayOff is
    // one day past the goal, so a single step down solves it.
    static constexpr const char* kGoalUnsolved = R"({"actualSolution":[],"isSolved":0,"annoNum":1914,"meseNum":5,"giornoNum":1})";
    static constexpr const char* kGoalSolved = R"({"actualSolution":[],"isSolved":1,"annoNum":1914,"meseNum":5,"giornoNum":1})";
    static constexpr const char* kDayOff = R"({"actualSolution":[],"isSolved":0,"annoNum":1914,"meseNum":5,"giornoNum":2})";
    // With both pieces in place the date fields listen from the entry on; tests of the locked
    // planetarium leave these states out.
    const States fitted{{180411, -1}, {180412, -1}};

    std::vector<int> date() { return {planetario().annoNum, planetario().meseNum, planetario().giornoNum}; }
    std::string shown(const std::vector<std::shared_ptr<engine::Text>>& counter) {
        std::string s;
        for (const auto& t : counter) s += t->text();
        return s;
    }
    // The day field stepped by one: down on its centre, two moves.
    void stepDay(int dir) {
        // The step comes on the second move because the previous move is what gets measured: when
        // the move to 24 arrives, the one before it lies 23 units from the anchor at 577, more
        // than the 20 a step takes.
        touch("began", 577, 488);
        touch("moved", 577 + 23 * dir, 488);
        touch("moved", 577 + 24 * dir, 488);
        touch("ended", 577 + 24 * dir, 488);
    }
    double arm(int i) {
        // The bodies stand in the order of Planetario::targets, so arm(i) can be compared with
        // t[i]; a new order in one needs the same in the other.
        const engine::ObjectPtr bodies[4] = {planetario().mercurioGrp, planetario().venereGrp, planetario().terraGrp,
                                             planetario().luna};
        return bodies[i]->rotation;
    }
};

TEST_F(PlanetarioTest, AFirstVisitShowsTheStartDateSavesItAndPutsTheBodiesThere) {
    startPuzzles(fitted);
    enterFrame(180400);
    ASSERT_EQ(sceneName(), "180400");
    EXPECT_EQ(date(), (std::vector<int>{1958, 1, 5}));
    EXPECT_EQ(shown(planetario().annoCounter), "1958");
    EXPECT_EQ(shown(planetario().meseCounter), "01");
    EXPECT_EQ(shown(planetario().giornoCounter), "05");
    EXPECT_EQ(planetario().annoCounter[0]->options().size, 28);
    EXPECT_NEAR(planetario().annoCounter[0]->contentBounds().xMin + planetario().annoCounter[0]->width() / 2, 595, 0.5);
    EXPECT_EQ(record(180400), nlohmann::json::parse(R"({"actualSolution":[],"isSolved":0,"annoNum":1958,"meseNum":1,"giornoNum":5})"));
    const auto t = Planetario::targets(15940);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(arm(i), t[i], 1e-6) << i;
    // The moon phase takes the moon's angle (index 3) and eclissi the Earth's (index 2); left out,
    // they would show another date than the arms.
    EXPECT_NEAR(planetario().faseLunare->rotation, t[3], 1e-6);
    EXPECT_NEAR(planetario().eclissi->rotation, t[2], 1e-6);
    EXPECT_EQ(planetario().gruppoPianeti->rotation, 43);
    // The drag handle rests on the canvas centre.
    auto b = planetario().dragObject->contentBounds();
    EXPECT_EQ((b.xMin + b.xMax) / 2, 640);
    EXPECT_EQ((b.yMin + b.yMax) / 2, 400);
}

// A slide: the touch events (phase, x, y) and the date after them.
struct SlideCase {
    const char* name;
    std::vector<std::tuple<const char*, double, double>> events;
    std::vector<int> date;
    bool turned;   // the turn of the planets saved another date
    friend void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.name; }
};

class PlanetarioSlides : public PlanetarioTest, public ::testing::WithParamInterface<SlideCase> {};

// The day's anchor is at first the centre of its field, not the point touched. In the first case
// the touch at 607 and the move to 608 are 1 unit apart, yet 608 - 577 = 31 makes the move to 609
// step the day.
TEST_P(PlanetarioSlides, AStepIsMeasuredFromThePreviousMoveAgainstTheAnchor) {
    const SlideCase& c = GetParam();
    startPuzzles(fitted, {{180400, R"({"annoNum":1958,"meseNum":1,"giornoNum":5,"isSolved":0,"actualSolution":[]})"}});
    enterFrame(180400);
    const auto before = record(180400);
    for (auto [phase, x, y] : c.events) touch(phase, x, y);
    EXPECT_EQ(date(), c.date);
    // A slide whose date ends where it began leaves the record as it was, even if it pushed
    // against a limit on the way.
    EXPECT_EQ(record(180400) != before, c.turned);
    EXPECT_EQ(record(180400)["giornoNum"], c.turned ? c.date[2] : 5);
    // The handle is parked off the screen and no touch is held.
    EXPECT_EQ(planetario().dragObject->x, -800);
    EXPECT_EQ(planetario().dragObject->y, -800);
    EXPECT_EQ(engine::input().focus(0), nullptr);
}

// 300 moves give 299 chances of a step, as the first has no earlier move to be measured from. At
// 25 units a move that is far more than the 2099 - 1958 = 141 steps to the last year, so the slide
// runs into the limit.
std::vector<std::tuple<const char*, double, double>> farSlide(double x, double y, double dx) {
    std::vector<std::tuple<const char*, double, double>> e{{"began", x, y}};
    for (int i = 1; i <= 300; ++i) e.emplace_back("moved", x + dx * i, y);
    e.emplace_back("ended", x + dx * 300, y);
    return e;
}

// twoStepsDown steps at 520 (550 - 577 = -27) and again at 490 (520 - 550 = -30): the anchor
// follows the moves, and three moves give two days. Case names become part of the test names, so
// they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanetarioSlides,
    ::testing::Values(
        SlideCase{"dayUpOnTheSecondMove", {{"began", 607, 488}, {"moved", 608, 488}, {"moved", 609, 488}, {"ended", 609, 488}}, {1958, 1, 6}, true},
        SlideCase{"aSingleMoveNeverSteps", {{"began", 577, 488}, {"moved", 700, 488}, {"ended", 700, 488}}, {1958, 1, 5}, false},
        SlideCase{"aReleaseWithoutAStepTurnsNothing", {{"began", 577, 488}, {"moved", 580, 488}, {"moved", 590, 488}, {"ended", 590, 488}}, {1958, 1, 5}, false},
        SlideCase{"twoStepsDown", {{"began", 577, 488}, {"moved", 550, 488}, {"moved", 520, 488}, {"moved", 490, 488}, {"ended", 490, 488}}, {1958, 1, 3}, true},
        SlideCase{"theYearStopsAt2099", farSlide(640, 310, 25), {2099, 1, 5}, true},
        SlideCase{"theMonthStopsAt1", farSlide(703, 488, -25), {1958, 1, 5}, false},
        SlideCase{"cancelledEndsTheSlideAsEnded", {{"began", 703, 488}, {"moved", 730, 488}, {"moved", 760, 488}, {"cancelled", 760, 488}}, {1958, 2, 5}, true}),
    [](const ::testing::TestParamInfo<SlideCase>& i) { return std::string(i.param.name); });

TEST_F(PlanetarioTest, FromTheStartTheBodiesTurnForwardToTheGoal) {
    startPuzzles(fitted);
    enterFrame(180400);
    auto& m = planetario();
    // The date is set directly, without a slide; movePlanets then takes the days and the target
    // angles from these fields.
    m.annoNum = 1914;
    m.meseNum = 5;
    m.giornoNum = 1;
    const double from = arm(0);
    EXPECT_NEAR(from, 148.97, 0.01);
    m.movePlanets();
    double last = from;
    // 170 frames are about 2833 ms, just short of the end of the turn, so the last angle is read
    // before it is reduced to 0. The goal's angle is 0, yet Mercury climbs from 148.97 towards 360
    // instead of falling back.
    for (int f = 0; f < 170; ++f) {
        step(1000.0 / 60.0);
        EXPECT_GE(arm(0), last - 1e-9) << f;   // never backwards
        last = arm(0);
    }
    EXPECT_GT(last, 340);
    step(500);
    EXPECT_NEAR(arm(0), 0, 1e-6);   // 360 comes to rest as 0
    EXPECT_EQ(m.isSolved, 1);
}

TEST_F(PlanetarioTest, AReleaseDuringATurnStartsFromWhereTheBodiesStandWithoutAnExtraRevolution) {
    startPuzzles(fitted);
    enterFrame(180400);
    auto& m = planetario();
    auto setDays = [&](int month, int day) {   // dates of 1914 counted from 1 May
        m.annoNum = 1914;
        m.meseNum = month;
        m.giornoNum = day;
    };
    setDays(8, 21);   // 113 days: Mercury at about 350.7
    m.movePlanets(1);
    step(100);
    setDays(9, 3);    // 126 days: Mercury goes on past 360 to about 31.0
    m.movePlanets();
    step(2300);
    // Mercury is on its way to about 391.0, not 31.0, so that it keeps turning forward. The next
    // release has to bring it below 360 first, or the way to 40.3 would be measured from the wrong
    // turn.
    ASSERT_GT(arm(0), 360);   // past a whole turn, not yet at rest
    setDays(9, 6);    // 129 days: about 40.3, a few degrees on
    std::array<double, 4> travelled{}, prev{};
    for (int i = 0; i < 4; ++i) prev[i] = arm(i);
    m.movePlanets();
    for (int i = 0; i < 4; ++i) prev[i] = arm(i);   // normalised by the release
    EXPECT_LT(arm(0), 360);
    for (int f = 0; f < 200; ++f) {
        step(1000.0 / 60.0);
        for (int i = 0; i < 4; ++i) {
            const double now = arm(i);
            // The moon arm's end brings every body into 0..360: no travel.
            if (std::fabs(now - prev[i]) < 300) travelled[i] += std::fabs(now - prev[i]);
            prev[i] = now;
        }
    }
    for (int i = 0; i < 4; ++i) EXPECT_LT(travelled[i], 360) << "body " << i;
    // The two dates are 3 days apart, about 9.3 degrees for Mercury, plus what was left of the
    // turn cut short; a needless revolution would add 360.
    EXPECT_LT(travelled[0], 30);
    const auto t = Planetario::targets(129);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(arm(i), std::fmod(t[i], 360), 1e-6) << i;
}

TEST_F(PlanetarioTest, ARecordADayOffIsUnsolvedAndOneDayDownSolvesIt) {
    startPuzzles(fitted, {{180400, kDayOff}});
    enterFrame(180400);
    EXPECT_EQ(planetario().isSolved, 0);
    EXPECT_EQ(planetario().days, 1);
    EXPECT_EQ(state(180413), 2);
    EXPECT_FALSE(achieved("planetario"));
    stepDay(-1);
    // The record and the knob at once; the eclipse opens as the planets come to rest.
    EXPECT_EQ(record(180400), nlohmann::json::parse(kGoalSolved));
    EXPECT_EQ(state(180413), 0);
    EXPECT_TRUE(achieved("planetario"));
    EXPECT_FALSE(planetario().listening);
    // The turn takes about 3000 ms: at 2900 the eclipse is still shut, at 3100 its sound plays,
    // and by 5800 soleBianco has gone from 0 to -90 and eclissi from the goal's 0 to 90.
    step(2900);
    EXPECT_EQ(planetario().soleBianco->rotation, 0);
    step(200);
    EXPECT_TRUE(soundOn("trg_sportellino_metallo_slide"));
    step(2700);
    EXPECT_NEAR(planetario().soleBianco->rotation, -90, 1e-6);
    EXPECT_NEAR(planetario().eclissi->rotation, 90, 1e-6);
    // The field areas take no touches any more.
    stepDay(1);
    EXPECT_EQ(date(), (std::vector<int>{1914, 5, 1}));
}

// The date is right but isSolved is 0, so the entry itself solves the puzzle and shows the eclipse
// open without its movement. Clearing the achievement and setting the knob to 1 afterwards makes a
// second solve on the next visit visible, since it would change both.
TEST_F(PlanetarioTest, ARecordAtTheGoalNotYetSolvedSolvesOnEntryOnce) {
    startPuzzles(fitted, {{180400, kGoalUnsolved}});
    enterFrame(180400);
    EXPECT_EQ(planetario().isSolved, 1);
    EXPECT_EQ(record(180400), nlohmann::json::parse(kGoalSolved));
    EXPECT_EQ(state(180413), 0);
    EXPECT_TRUE(achieved("planetario"));
    EXPECT_EQ(planetario().soleBianco->alpha, 0);
    EXPECT_EQ(planetario().eclissi->alpha, 0);
    EXPECT_EQ(planetario().manopola->alpha, 1);
    forget("planetario");
    set(180413, 1);   // the knob taken meanwhile
    enterFrame(puzzletest::kElsewhere);
    enterFrame(180400);
    step(4000);
    EXPECT_FALSE(achieved("planetario"));
    EXPECT_EQ(state(180413), 1);
    EXPECT_EQ(planetario().manopola->alpha, 0);
}

TEST_F(PlanetarioTest, ASolvedRecordAtTheGoalShowsTheOpenEclipseAndWritesNothing) {
    startPuzzles({{180411, -1}, {180412, -1}, {180413, 0}}, {{180400, kGoalSolved}});
    enterFrame(180400);
    step(4000);
    EXPECT_EQ(planetario().isSolved, 1);
    EXPECT_FALSE(planetario().listening);
    EXPECT_EQ(planetario().soleBianco->alpha, 0);
    EXPECT_EQ(planetario().eclissi->alpha, 0);
    EXPECT_EQ(planetario().manopola->alpha, 1);
    EXPECT_FALSE(achieved("planetario"));
    EXPECT_FALSE(soundOn("trg_sportellino_metallo_slide"));
    EXPECT_EQ(state(180413), 0);
    // The lit planetarium comes back over 3000 ms.
    EXPECT_EQ(planetario().mask->alpha, 1);
    // Taking the knob hides it at once.
    tap(puzzletest::kKnobX, puzzletest::kKnobY);
    EXPECT_EQ(state(180413), 1);
    EXPECT_EQ(planetario().manopola->alpha, 0);
}

TEST_F(PlanetarioTest, LeavingWithinTheTurnAfterTheSolveCancelsTheEclipseAndTheNextVisitShowsItOpen) {
    startPuzzles(fitted, {{180400, kDayOff}});
    enterFrame(180400);
    stepDay(-1);
    // 1000 ms lie within the turn, so the opening is still pending when the frame is left, and the
    // 6000 ms that follow go well past its moment. The solve was saved on release, which is why
    // the next visit finds the eclipse open.
    step(1000);
    vh::gotoScene(std::to_string(puzzletest::kElsewhere));
    step(6000);
    ASSERT_EQ(sceneName(), std::to_string(puzzletest::kElsewhere));
    EXPECT_FALSE(soundOn("trg_sportellino_metallo_slide"));
    enterFrame(180400);
    EXPECT_EQ(planetario().soleBianco->alpha, 0);
    EXPECT_EQ(planetario().eclissi->alpha, 0);
    EXPECT_EQ(planetario().manopola->alpha, 1);
}

// The sun brings the light and its loop, but the date fields listen once the Earth is in as well.
// The step tried before that leaves 2 May in place; the same step afterwards solves the puzzle.
TEST_F(PlanetarioTest, LockedTheBodiesStillTakeTheDateAndTheSunAloneLightsThePlanetarium) {
    startPuzzles({}, {{180400, kDayOff}});
    enterFrame(180400);
    EXPECT_FALSE(planetario().listening);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(arm(i), Planetario::targets(1)[i], 1e-6);
    EXPECT_EQ(planetario().soleInserito->alpha, 0);
    EXPECT_EQ(planetario().terraPics[0]->alpha, 0);
    stepDay(-1);
    EXPECT_EQ(date(), (std::vector<int>{1914, 5, 2}));
    tap(puzzletest::kFitX, puzzletest::kFitY);   // the sun
    EXPECT_EQ(planetario().soleInserito->alpha, 1);
    EXPECT_TRUE(soundOn("trg_luce_planetario_loop"));
    EXPECT_FALSE(planetario().listening);
    step(3100);
    EXPECT_EQ(planetario().mask->alpha, 1);
    tap(puzzletest::kFit2X, puzzletest::kFitY);   // the Earth
    for (const auto& p : planetario().terraPics) EXPECT_EQ(p->alpha, 1);
    EXPECT_TRUE(planetario().listening);
    stepDay(-1);
    EXPECT_EQ(planetario().isSolved, 1);
}

TEST_F(PlanetarioTest, TheGlowsPulseNeverCutsTheLitPlanetariumsFadeIn) {
    startPuzzles();
    enterFrame(180400);
    tap(puzzletest::kFitX, puzzletest::kFitY);   // the sun: both fade in over 3000 ms
    // The clock reaches 3200 ms after the first tap, past the 3000 ms of its fade-ins, then 3700
    // ms after the second, past the restarted ones. A pulse that cancelled more than the glow's
    // own fade would leave the mask short of 1.
    step(1000);
    tap(puzzletest::kFit2X, puzzletest::kFitY);  // the Earth: the fade-ins start again
    step(2200);                             // the first fade-ins would have ended here
    step(1500);
    EXPECT_EQ(planetario().mask->alpha, 1);
    // The glow goes on pulsing between 0.2 and 1.
    double lo = 1, hi = 0;
    for (int f = 0; f < 300; ++f) {
        step(1000.0 / 60.0);
        lo = std::min(lo, planetario().bagliore->alpha);
        hi = std::max(hi, planetario().bagliore->alpha);
    }
    EXPECT_NEAR(lo, 0.2, 0.05);
    EXPECT_NEAR(hi, 1, 0.05);
    EXPECT_EQ(planetario().mask->alpha, 1);
}

// The first visit selects the day and saves the 6th. On the second no field is touched: the move
// to 700 steps for 670 - 640 and the move to 730 for 700 - 670, so 6 becomes 8.
TEST_F(PlanetarioTest, TheFieldTouchedLastIsKeptFromVisitToVisit) {
    startPuzzles(fitted);
    enterFrame(180400);
    EXPECT_EQ(planetario().selectedElement(), "");
    stepDay(1);
    step(3100);
    enterFrame(puzzletest::kElsewhere);
    enterFrame(180400);
    EXPECT_EQ(planetario().selectedElement(), "giorno");
    // A slide on the handle at rest, where no field covers it, steps the
    // day touched in the visit before: two steps of more than 20 units.
    touch("began", 640, 380);
    touch("moved", 670, 380);
    touch("moved", 700, 380);
    touch("moved", 730, 380);
    touch("ended", 730, 380);
    EXPECT_EQ(date(), (std::vector<int>{1958, 1, 8}));
    EXPECT_EQ(record(180400).value("giornoNum", 0), 8);
    EXPECT_EQ(planetario().dragObject->x, -800);
}

TEST_F(PlanetarioTest, TheLoopsStopOnTheirChannelsAndTheirSoundsStayUsable) {
    startPuzzles(fitted);
    // Another owner plays the light loop's sound on a channel of its own.
    std::optional<vh::PlayedSound> other;
    {
        // The detached lifetime keeps this loop from belonging to the frame, so leaving the frame
        // must not end it. Stopping loops by their sound instead of their channel would silence
        // this one too.
        engine::Lifetime::Detached run;
        other = vh::gameUI().loopAudio("trg_luce_planetario_loop", 0.3);
    }
    ASSERT_TRUE(other);
    engine::audio().resume(other->channel);
    enterFrame(180400);
    step(500);
    EXPECT_TRUE(soundOn("trg_luce_planetario_loop"));
    enterFrame(puzzletest::kElsewhere);
    step(500);
    EXPECT_FALSE(other->sound->disposed());
    EXPECT_TRUE(engine::audio().isChannelPlaying(other->channel));
    EXPECT_EQ(engine::audio().soundOn(other->channel), other->sound);
    // The frame's own loops are gone; back in the frame they play again.
    engine::audio().stop(other->channel);
    // The other channel had to be stopped first, as its playing would hide whether the frame's own
    // loop is gone.
    EXPECT_FALSE(soundOn("trg_luce_planetario_loop", true)) << busySounds();
    enterFrame(180400);
    step(500);
    EXPECT_TRUE(soundOn("trg_luce_planetario_loop")) << busySounds();
    EXPECT_TRUE(soundOn("trg_meccanismo_gira_loop_01", true)) << busySounds();
}

}  // namespace
