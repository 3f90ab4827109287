/*
 * Checks the Device service through a real Loop, first without a display and then with a headless
 * one in which alerts are drawn, tapped and answered by key. The fixture points the Files service
 * at a fresh temporary directory, and tests of saved state start a second Loop on that directory
 * as if the game ran again. Answers from alerts, push tokens and the game network are queued, so
 * the tests collect them in local vectors and call frame() before expecting them. Touches and keys
 * are injected directly and take effect without a frame.
 */
#include "engine/device/Device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/files/Files.h"

namespace fs = std::filesystem;
using engine::AlertEvent;
using engine::Device;
using engine::GameNetworkEvent;

namespace {

struct TempDir {
    TempDir() {
        // mkdtemp replaces the X characters inside this string's own buffer, so tmpl holds the
        // real directory name afterwards. If it fails, path stays empty.
        std::string tmpl = (fs::temp_directory_path() / "vh-device-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDir() {
        // With an error_code, remove_all reports a filesystem error instead of throwing it out of
        // the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

class DeviceTest : public ::testing::Test {
protected:
    // The directory is set before a test body can touch Device, so the device id and the unlocks
    // are read from and written to the temporary directory.
    DeviceTest() { loop_.service<engine::Files>().setDocumentsDir(dir_.path.string()); }
    Device& device() { return loop_.service<Device>(); }
    engine::GameNetwork& gn() { return device().gameNetwork(); }
    // One step of 1000 / 60, about 16.7 milliseconds, delivers what was queued before it.
    void frame() { loop_.step(1000.0 / 60.0); }

    // Declared before loop_, so the directory exists when the loop is built and is removed only
    // after the loop is gone.
    TempDir dir_;
    engine::Loop loop_;
};

struct ProfileCase {
    const char* profile;
    bool apple, google, android, ipad;
};
// GoogleTest finds this by argument-dependent lookup and prints the profile name in failure
// messages instead of raw bytes.
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.profile; }

class DeviceProfileTest : public DeviceTest, public ::testing::WithParamInterface<ProfileCase> {};

// In the apple row the second call sets the profile that is already active, and that must still
// return true.
TEST_P(DeviceProfileTest, FlagsFollowTheProfile) {
    const ProfileCase& c = GetParam();
    device().setProfile("apple");  // start away from the default
    ASSERT_TRUE(device().setProfile(c.profile));
    EXPECT_EQ(device().profile(), c.profile);
    EXPECT_EQ(device().isApple(), c.apple);
    EXPECT_EQ(device().isGoogle(), c.google);
    EXPECT_EQ(device().isAndroid(), c.android);
    EXPECT_EQ(device().is_iPad(), c.ipad);
}

// Desktop expects the same flags as google, and ipad counts as apple too. The profile strings
// become test name suffixes, so they must stay unique and use only characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Profiles, DeviceProfileTest,
                         ::testing::Values(ProfileCase{"desktop", false, true, true, false},
                                           ProfileCase{"google", false, true, true, false},
                                           ProfileCase{"apple", true, false, false, false},
                                           ProfileCase{"ipad", true, false, false, true}),
                         [](const auto& info) { return std::string(info.param.profile); });

// A refused name returns false and leaves the current profile and its flags as they were.
TEST_F(DeviceTest, DesktopIsTheDefaultAndUnknownProfilesAreRefused) {
    EXPECT_EQ(device().profile(), "desktop");
    EXPECT_TRUE(device().isGoogle());
    EXPECT_FALSE(device().setProfile("windows"));
    EXPECT_EQ(device().profile(), "desktop");
    EXPECT_TRUE(device().isAndroid());
}

TEST_F(DeviceTest, DeviceIdIsStableAcrossInstancesOfOneInstallation) {
    const std::string first = device().deviceId();
    // The pattern is a random (version 4) UUID in lowercase: the third group starts with 4 and the
    // fourth with 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << first;
    EXPECT_EQ(device().deviceId(), first);
    {
        // The second loop shares nothing with the first but the documents directory, so an equal
        // id must have come from the saved file.
        engine::Loop again;
        again.service<engine::Files>().setDocumentsDir(dir_.path.string());
        EXPECT_EQ(again.service<Device>().deviceId(), first);
    }
    // A fresh directory counts as another installation. The differing id shows that it does not
    // depend on the machine alone.
    TempDir other;
    engine::Loop elsewhere;
    elsewhere.service<engine::Files>().setDocumentsDir(other.path.string());
    EXPECT_NE(elsewhere.service<Device>().deviceId(), first);
}

TEST_F(DeviceTest, DamagedDeviceIdFileIsReplaced) {
    // The temporary stream closes at the end of the statement, so the bad content is on disk
    // before deviceId() is first called.
    std::ofstream(dir_.path / "device-id") << "\x01\x02 not an id";
    const std::string id = device().deviceId();
    // 32 hex digits and 4 hyphens make 36 characters. The second loop below then proves that the
    // replacement was saved and not just returned.
    EXPECT_EQ(id.size(), 36u);
    engine::Loop again;
    again.service<engine::Files>().setDocumentsDir(dir_.path.string());
    EXPECT_EQ(again.service<Device>().deviceId(), id);
}

struct LocaleCase {
    const char* lang;
    const char* expected;
};
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.lang; }

class DeviceLocaleTest : public DeviceTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(DeviceLocaleTest, LanguageIsTwoLettersWithEnglishFallback) {
    // By convention these variables outrank LANG, so a value inherited from the machine running
    // the tests would hide the one under test.
    for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) ::unsetenv(v);
    ::setenv("LANG", GetParam().lang, 1);
    EXPECT_EQ(device().language(), GetParam().expected);
}

// The region and encoding are dropped, as in fr_FR.UTF-8 giving fr, and C names no language, so it
// falls back to en. Tests are named by index because locale strings contain characters that are
// not allowed in test names.
INSTANTIATE_TEST_SUITE_P(Locales, DeviceLocaleTest,
                         ::testing::Values(LocaleCase{"fr_FR.UTF-8", "fr"}, LocaleCase{"it_IT", "it"},
                                           LocaleCase{"ja_JP.UTF-8", "ja"}, LocaleCase{"C", "en"},
                                           LocaleCase{"", "en"}),
                         [](const auto& info) { return "Locale" + std::to_string(info.index); });

TEST_F(DeviceTest, LanguageCanBeSetByTheDriver) {
    device().setLanguage("sv");
    EXPECT_EQ(device().language(), "sv");
}

// A default size, wider than high, is returned even while displayInchesKnown() is false, so a
// caller that needs a real measurement has to ask that first.
TEST_F(DeviceTest, DisplayInchesHaveASaneDefault) {
    EXPECT_FALSE(device().displayInchesKnown());
    auto in = device().displayInches();
    EXPECT_GT(in.width, 5);
    EXPECT_GT(in.width, in.height);
    device().setDisplayInches(Device::Inches{4.1, 2.3});
    EXPECT_TRUE(device().displayInchesKnown());
    EXPECT_DOUBLE_EQ(device().displayInches().width, 4.1);
}

TEST_F(DeviceTest, SystemBarsAndIdleTimerAreRecorded) {
    device().setIdleTimer(false);
    device().setStatusBarHidden(true);
    device().setImmersive(true);
    // The repeated call changes nothing in the state but is still counted: immersiveCalls() counts
    // calls, not changes.
    device().setImmersive(true);
    EXPECT_FALSE(device().idleTimer());
    EXPECT_TRUE(device().statusBarHidden());
    EXPECT_TRUE(device().immersive());
    EXPECT_EQ(device().immersiveCalls(), 2);
    // Exiting only marks the loop as quitting; the process goes on, which lets the test look at
    // the flag.
    device().exitApplication();
    EXPECT_TRUE(loop_.quitting());
}

// Each pair holds an address and whether openURL should accept it.
class DeviceUrlTest : public DeviceTest, public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(DeviceUrlTest, OnlyWebAddressesAreOpened) {
    const auto& [url, ok] = GetParam();
    EXPECT_EQ(device().openURL(url), ok);
    if (ok)
        EXPECT_EQ(device().openedURLs(), std::vector<std::string>{url});
    else
        EXPECT_TRUE(device().openedURLs().empty());
}

INSTANTIATE_TEST_SUITE_P(Addresses, DeviceUrlTest,
                         ::testing::Values(std::make_pair("http://example.com/page", true),
                                           std::make_pair("HTTPS://example.com/?a=1&b=2", true),
                                           std::make_pair("file:///etc/passwd", false),
                                           std::make_pair("javascript:alert(1)", false),
                                           std::make_pair("tel:+123456", false), std::make_pair("https://", false),
                                           std::make_pair("https://a b", false),
                                           std::make_pair("https://a\n--flag", false), std::make_pair("", false)),
                         [](const auto& info) { return "Address" + std::to_string(info.index); });

TEST_F(DeviceTest, AlertAnswerArrivesOnTheLoop) {
    std::vector<AlertEvent> answers;
    auto id = device().showAlert("Notice", "A new version", {"Ok", "Cancel"},
                                 [&](const AlertEvent& e) { answers.push_back(e); });
    auto pending = device().pendingAlert();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->id, id);
    EXPECT_EQ(pending->title, "Notice");
    EXPECT_EQ(pending->buttons, (std::vector<std::string>{"Ok", "Cancel"}));

    // Button numbers start at 1, so with two buttons 3 is out of range. The refusal leaves the
    // alert pending, and the next call can still answer it.
    EXPECT_FALSE(device().answerAlert(3));
    EXPECT_TRUE(device().answerAlert(2));
    EXPECT_TRUE(answers.empty());  // not inside the call
    // The alert stops being pending at once, although its listener has to wait for the frame.
    EXPECT_FALSE(device().pendingAlert());
    frame();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].id, id);
    EXPECT_EQ(answers[0].action, "clicked");
    EXPECT_EQ(answers[0].index, 2);
    // Nothing is pending any more, so even a number that was valid before is refused.
    EXPECT_FALSE(device().answerAlert(1));
}

TEST_F(DeviceTest, CancelledAlertReportsCancelled) {
    std::vector<AlertEvent> answers;
    auto first = device().showAlert("One", "", {"Ok"}, [&](const AlertEvent& e) { answers.push_back(e); });
    // Three buttons are passed but only two are kept, as the size check below shows.
    auto second = device().showAlert("Two", "", {"A", "B", "C"}, [&](const AlertEvent& e) { answers.push_back(e); });
    // Alerts stack: the newest is the pending one, and the earlier one comes back once it is
    // settled.
    EXPECT_EQ(device().pendingAlert()->id, second);
    EXPECT_EQ(device().pendingAlert()->buttons.size(), 2u);

    EXPECT_TRUE(device().cancelAlert(second));
    // An id can be cancelled only once; the second try finds no such alert.
    EXPECT_FALSE(device().cancelAlert(second));
    EXPECT_EQ(device().pendingAlert()->id, first);
    EXPECT_TRUE(device().answerAlert(1));
    frame();
    ASSERT_EQ(answers.size(), 2u);
    // Answers arrive in the order the alerts were settled, not shown. The cancelled one comes
    // first with index 0, which is no button, and then the older alert with button 1.
    EXPECT_EQ(answers[0].action, "cancelled");
    EXPECT_EQ(answers[0].index, 0);
    EXPECT_EQ(answers[1].id, first);
    EXPECT_EQ(answers[1].index, 1);
}

TEST_F(DeviceTest, PushTokenReachesListenersOnTheLoop) {
    std::vector<std::string> got;
    auto keep = device().addPushListener([&](const engine::PushEvent& e) { got.push_back(e.type + ":" + e.token); });
    // If removal failed, this listener would add a "removed" entry and the exact comparison below
    // would not hold.
    auto gone = device().addPushListener([&](const engine::PushEvent& e) { got.push_back("removed " + e.token); });
    device().removePushListener(gone);
    device().injectPushToken("a1b2c3");
    EXPECT_TRUE(got.empty());
    frame();
    EXPECT_EQ(got, std::vector<std::string>{"remoteRegistration:a1b2c3"});
    // The listener writes to a local vector, so it is taken off before that vector goes out of
    // scope.
    device().removePushListener(keep);
}

TEST_F(DeviceTest, LocalGameNetworkKeepsUnlocksAcrossRuns) {
    std::vector<GameNetworkEvent> events;
    auto record = [&](const GameNetworkEvent& e) { events.push_back(e); };
    // With google, init alone does not sign in; that takes the separate login below. Game Center
    // differs, as its own test shows.
    ASSERT_TRUE(gn().init("google", record));
    frame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, "init");
    EXPECT_FALSE(events[0].isError);
    EXPECT_FALSE(gn().isLoggedIn());

    gn().login(false, record);
    frame();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].type, "login");
    EXPECT_FALSE(events[1].isError);
    EXPECT_TRUE(gn().isLoggedIn());

    gn().unlock("CgkI_contatore", record);
    gn().unlock("CgkI_sette", record);
    // The repeat still reports an event without an error, which makes five in all: init, login and
    // three unlocks.
    gn().unlock("CgkI_contatore", record);  // again: kept once
    frame();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[2].type, "unlock");
    EXPECT_EQ(events[2].identifier, "CgkI_contatore");
    EXPECT_FALSE(events[4].isError);

    // The new loop neither calls init nor signs in, so the list of unlocks can be read from the
    // saved file without either. The order of first unlock is kept.
    engine::Loop next;
    next.service<engine::Files>().setDocumentsDir(dir_.path.string());
    EXPECT_EQ(next.service<Device>().gameNetwork().unlocked(),
              (std::vector<std::string>{"CgkI_contatore", "CgkI_sette"}));
}

TEST_F(DeviceTest, OfflineGameNetworkRefusesSignInAndUnlock) {
    gn().setAvailable(false);
    std::vector<GameNetworkEvent> events;
    auto record = [&](const GameNetworkEvent& e) { events.push_back(e); };
    // Refused calls report through the listener as well. One frame delivers all four events in
    // call order: only init, at index 1, succeeds while the service is unavailable.
    gn().login(true, record);  // before init
    gn().init("google", record);
    gn().login(false, record);
    gn().unlock("CgkI_sette", record);
    frame();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_TRUE(events[0].isError);
    EXPECT_FALSE(events[1].isError);
    EXPECT_TRUE(events[2].isError);
    EXPECT_TRUE(events[3].isError);
    EXPECT_FALSE(gn().isLoggedIn());
    EXPECT_TRUE(gn().unlocked().empty());
    // A refused unlock must not even create the file, or a later run could read it back as
    // progress.
    EXPECT_FALSE(fs::exists(dir_.path / "gamenetwork.json"));
}

TEST_F(DeviceTest, GameCenterSignsInAtStart) {
    std::vector<GameNetworkEvent> events;
    // An unknown service name is refused through the return value alone and queues no event, which
    // is why exactly one event is expected after the frame.
    EXPECT_FALSE(gn().init("steam", [&](const GameNetworkEvent& e) { events.push_back(e); }));
    ASSERT_TRUE(gn().init("gamecenter", [&](const GameNetworkEvent& e) { events.push_back(e); }));
    frame();
    ASSERT_EQ(events.size(), 1u);
    // For Game Center the init event itself carries the sign-in result, so no login call is
    // needed.
    EXPECT_TRUE(events[0].data);
    EXPECT_TRUE(gn().isLoggedIn());
}

TEST_F(DeviceTest, DamagedGameNetworkFileCountsAsNoUnlocks) {
    // This is valid JSON with the wrong type, a number where a list belongs, so the parser accepts
    // it and the reader has to check the type itself.
    std::ofstream(dir_.path / "gamenetwork.json") << "{\"unlocked\": 7}";
    EXPECT_TRUE(gn().unlocked().empty());
    gn().init("google", {});
    gn().login(false, {});
    frame();
    // The damaged file must not block new unlocks. The listener may be left out, and the entry is
    // in the list at once, without another frame.
    gn().unlock("CgkI_sette");
    EXPECT_EQ(gn().unlocked(), std::vector<std::string>{"CgkI_sette"});
}

// Without a display nothing can be drawn, but the state and the count are still kept. Showing it
// twice counts 2, yet a single dismissal closes it.
TEST_F(DeviceTest, AchievementsScreenWithoutDisplayIsRecorded) {
    gn().showAchievements();
    gn().showAchievements();
    EXPECT_TRUE(gn().achievementsShown());
    EXPECT_EQ(gn().achievementsShownCount(), 2);
    gn().dismissAchievements();
    EXPECT_FALSE(gn().achievementsShown());
}

}  // namespace

// ---- dialogs drawn in the display tree --------------------------------------------

#include "engine/display/Display.h"
#include "engine/input/Input.h"

namespace {

// Adds a headless display with a rectangle over the whole view. Touches that get past a dialog
// land on it and are recorded in underTouches_, so an empty vector means the dialog swallowed
// them.
class DeviceDialogTest : public DeviceTest {
protected:
    DeviceDialogTest() {
        loop_.setConsoleEcho(false);
        engine::DisplayOptions o;
        o.headless = true;
        display_ = std::make_unique<engine::Display>(o);
        // Centred on 640, 400 with a size of 1280 by 800, it spans 0 to 1280 across and 0 to 800
        // down, so a tap at 100, 100 hits it when nothing lies above.
        under_ = engine::Rect::create(640, 400, 1280, 800);
        under_->addTouchListener([this](const engine::TouchEvent& e) {
            underTouches_.push_back(engine::touchPhaseName(e.phase));
            return true;
        });
        display_->stage().insert(under_);
    }
    // Left to themselves, members are destroyed in reverse order and underTouches_ would go before
    // the display. Resetting the display first means it never outlives the vector its touch
    // listener writes to.
    ~DeviceDialogTest() override { display_.reset(); }

    // Searches depth first and returns the first match, or null. The group passed in is not
    // compared itself, and the tree keeps ownership, so the pointer must not be used after the
    // object is removed.
    engine::DisplayObject* find(engine::Group& g, const std::string& name) {
        for (auto& c : g.children()) {
            if (c->name == name) return c.get();
            if (auto* sub = dynamic_cast<engine::Group*>(c.get()))
                if (auto* hit = find(*sub, name)) return hit;
        }
        return nullptr;
    }
    // Taps the middle of the bounds: an object spanning 100 to 200 is hit at 150. It must not be
    // null.
    void tapOn(engine::DisplayObject* o) {
        auto b = o->contentBounds();
        double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        engine::input().injectTouch("began", x, y);
        engine::input().injectTouch("ended", x, y);
    }
    void tapAt(double x, double y) {
        engine::input().injectTouch("began", x, y);
        engine::input().injectTouch("ended", x, y);
    }

    std::unique_ptr<engine::Display> display_;
    std::shared_ptr<engine::Rect> under_;
    std::vector<std::string> underTouches_;
};

TEST_F(DeviceDialogTest, AlertIsDrawnOnTopAndAnsweredByATap) {
    std::vector<AlertEvent> answers;
    device().showAlert("Notice", "A new version is out.", {"Ok", "Cancel"},
                       [&](const AlertEvent& e) { answers.push_back(e); });
    // Something added later still lies under the dialog once a frame ran.
    display_->stage().insert(engine::Rect::create(10, 10, 5, 5));
    frame();
    // Later children are drawn above earlier ones, so the last child is the one on top.
    auto& kids = display_->stage().children();
    ASSERT_FALSE(kids.empty());
    EXPECT_EQ(kids.back()->name, "dialog");

    tapAt(100, 100);  // on the backdrop: swallowed
    EXPECT_TRUE(underTouches_.empty());
    EXPECT_TRUE(device().pendingAlert());

    auto* button = find(display_->stage(), "dialog button 2");
    ASSERT_NE(button, nullptr);
    tapOn(button);
    // The tap settles the alert at once, but the listener still waits for the next frame, just as
    // with answerAlert().
    EXPECT_FALSE(device().pendingAlert());
    frame();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].index, 2);
    EXPECT_EQ(find(display_->stage(), "dialog"), nullptr);
    // The same point as before now reaches the rectangle, which shows that the backdrop went away
    // together with the dialog.
    tapAt(100, 100);
    EXPECT_EQ(underTouches_, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(DeviceDialogTest, DriverAnswerRemovesTheDrawnAlert) {
    int calls = 0;
    device().showAlert("Quit?", "", {"No", "Yes"}, [&](const AlertEvent&) { ++calls; });
    ASSERT_NE(find(display_->stage(), "dialog"), nullptr);
    EXPECT_TRUE(device().answerAlert(1));
    // An answer from code takes the drawn dialog off the stage before any frame runs; only the
    // listener call is deferred.
    EXPECT_EQ(find(display_->stage(), "dialog"), nullptr);
    frame();
    EXPECT_EQ(calls, 1);
}

// A notice of 2000 bytes (and a long title) would stand far below the view;
// the panel, its texts and its buttons stay inside it, the buttons answer.
TEST_F(DeviceDialogTest, LongAlertStaysInsideTheViewWithItsButtons) {
    std::string message;
    while (message.size() < 2000) message += "A new version of the game is out, with more rooms. ";
    // The loop overshoots by part of a sentence, so the message is cut to exactly 2000 bytes.
    message.resize(2000);
    std::string title;
    while (title.size() < 200) title += "Notice ";
    std::vector<AlertEvent> answers;
    device().showAlert(title, message, {"Ok", "Cancel"}, [&](const AlertEvent& e) { answers.push_back(e); });
    frame();
    auto* layer = dynamic_cast<engine::Group*>(find(display_->stage(), "dialog"));
    ASSERT_NE(layer, nullptr);
    // The limits come from the display's own view, and the small tolerance below absorbs rounding
    // in the bounds.
    const double top = display_->viewOriginY(), bottom = top + display_->viewH();
    for (auto& c : layer->children()) {
        auto b = c->contentBounds();
        EXPECT_GE(b.yMin, top - 1e-6) << c->name;
        EXPECT_LE(b.yMax, bottom + 1e-6) << c->name;
        // "Notice " has 7 characters, so the title stops at 29 * 7 = 203 and stays under 300. Only
        // the message can get past this check, and it must then be shortened and end in dots.
        if (auto* t = dynamic_cast<engine::Text*>(c.get()); t && t->text().size() > 300) {
            EXPECT_LT(t->text().size(), message.size());
            EXPECT_EQ(t->text().substr(t->text().size() - 3), "...");
        }
    }
    auto* button = find(*layer, "dialog button 1");
    ASSERT_NE(button, nullptr);
    tapOn(button);
    frame();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].index, 1);
}

// The back key answers the alert on top as its cancel button, before any
// screen hears it, also a screen whose key listener came after the alert;
// other keys go on to the screens, and once the alert is gone so does back.
struct BackKeyCase {
    // The buttons are the input; action and index are what the listener should receive.
    std::vector<std::string> buttons;
    std::string action;
    int index;
};
class DeviceBackKeyTest : public DeviceDialogTest, public ::testing::WithParamInterface<BackKeyCase> {};

TEST_P(DeviceBackKeyTest, BackKeyAnswersTheAlertOnTop) {
    std::vector<AlertEvent> answers;
    device().showAlert("Notice", "Text", GetParam().buttons, [&](const AlertEvent& e) { answers.push_back(e); });
    std::vector<std::string> screenKeys;
    // Added after the alert and claiming every key it gets, this listener would take back first if
    // the newest or the oldest listener simply won. Only presses are recorded, so a release that
    // came through would not show here.
    engine::input().addKeyListener([&](const engine::KeyEvent& e) {
        if (e.phase == "down") screenKeys.push_back(e.keyName);
        return true;
    });
    frame();
    engine::input().injectKey("x", "down");
    engine::input().injectKey("back", "down");
    engine::input().injectKey("back", "up");
    frame();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].action, GetParam().action);
    EXPECT_EQ(answers[0].index, GetParam().index);
    EXPECT_FALSE(device().pendingAlert());
    EXPECT_EQ(find(display_->stage(), "dialog"), nullptr);
    EXPECT_EQ(screenKeys, (std::vector<std::string>{"x"}));
    // With the alert gone, the same key reaches the screen directly, without a frame in between.
    engine::input().injectKey("back", "down");
    EXPECT_EQ(screenKeys, (std::vector<std::string>{"x", "back"}));
}

// With two buttons, back acts as a click on the second one. With one or none there is no cancel
// button, so the alert is cancelled with index 0.
INSTANTIATE_TEST_SUITE_P(Buttons, DeviceBackKeyTest,
                         ::testing::Values(BackKeyCase{{"Ok", "Cancel"}, "clicked", 2},
                                           BackKeyCase{{"Ok"}, "cancelled", 0},
                                           BackKeyCase{{}, "cancelled", 0}));

TEST_F(DeviceDialogTest, AchievementsListIsDismissedByATap) {
    gn().init("google", {});
    gn().login(false, {});
    // The sign-in is given a frame to complete before the unlock, which is refused when signed
    // out.
    frame();
    gn().unlock("CgkI_sette");
    gn().showAchievements();
    EXPECT_TRUE(gn().achievementsShown());
    ASSERT_NE(find(display_->stage(), "dialog"), nullptr);
    // The middle of the view is enough to close the list; no button has to be hit. The touch must
    // not pass through to the rectangle below.
    tapAt(640, 400);
    EXPECT_TRUE(underTouches_.empty());
    frame();
    EXPECT_FALSE(gn().achievementsShown());
    EXPECT_EQ(find(display_->stage(), "dialog"), nullptr);
}

}  // namespace
