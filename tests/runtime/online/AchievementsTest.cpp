// Achievements on the local game network: "ach.json", pending and confirmed
// unlocks, the sign-in that reports pending ones again, failed unlocks and
// the achievements screen.
#include "runtime/online/gn.h"
#include "OnlineFixture.h"

namespace onlinetest {
namespace {

class AchievementsTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        for (const auto& k : vh::Achievements::keys()) {
            set("gn.google." + k, "CgkI_" + k);
            set("gn.apple." + k, "com.example.vh2." + k);
        }
    }
    void TearDown() override {
        engine::Files::setWriteHook(nullptr);
        OnlineTest::TearDown();
    }
    engine::GameNetwork& net() { return engine::device().gameNetwork(); }
    nlohmann::json achFile() { return vhtest::readJson(docs + "/ach.json"); }
    void writeAch(const nlohmann::json& j) { writeFile(docs + "/ach.json", j.dump()); }
    // A fresh run on the same folders: a new loop, the module loaded again.
    void restart() {
        loop.reset();
        loop = std::make_unique<engine::Loop>();
        loop->setConsoleEcho(false);
        engine::files().setResourceDir(res);
        engine::files().setDocumentsDir(docs);
        engine::files().setTempDir(tmp);
    }
    // Signs in on Google as the start does and lets the answers arrive.
    void signIn() {
        vh::gn().init();
        loop->step(100);
    }
    bool unlockedOnNetwork(const std::string& id) {
        auto u = net().unlocked();
        return std::find(u.begin(), u.end(), id) != u.end();
    }
    // Counts the writes of "ach.json" from now on.
    std::shared_ptr<int> countAchWrites() {
        auto n = std::make_shared<int>(0);
        engine::Files::setWriteHook([n](const std::string& target, std::size_t offset) {
            if (offset == 0 && target.size() >= 8 && target.compare(target.size() - 8, 8, "ach.json") == 0) ++*n;
            return true;
        });
        return n;
    }
};

TEST_F(AchievementsTest, FirstStartWritesAnEmptyRecord) {
    ASSERT_FALSE(fs::exists(docs + "/ach.json"));
    vh::gn().load();
    EXPECT_EQ(achFile(), nlohmann::json::object());
    EXPECT_FALSE(vh::gn().userIsLogged);
    EXPECT_EQ(vh::gn().achCodes.size(), 41u);
    EXPECT_EQ(vh::gn().achCodes.at("mortaio").google, "CgkI_mortaio");
    EXPECT_EQ(vh::gn().achCodes.at("mortaio").apple, "com.example.vh2.mortaio");
}

TEST_F(AchievementsTest, RecordIsReadTolerantly) {
    writeAch({{"sette", 1}, {"draghi", 0}, {"morse", "yes"}, {"tomba", 7}});
    vh::gn().load();
    EXPECT_EQ(vh::gn().earnedAch, (std::map<std::string, int>{{"draghi", 0}, {"sette", 1}}));
}

// 0 and 1 are read in any numeric form; other kinds of value (a flag, a
// text) and other numbers are bad entries.
TEST_F(AchievementsTest, ZeroAndOneAreReadInAnyNumericForm) {
    writeFile(docs + "/ach.json",
              R"({"sette": 1.0, "draghi": 0.0, "morse": 1e0, "tomba": -0.0, "braille": 1.5,)"
              R"( "bilancia": true, "carillon": "1", "pozione": 18446744073709551615})");
    vh::gn().load();
    EXPECT_EQ(vh::gn().earnedAch,
              (std::map<std::string, int>{{"draghi", 0}, {"morse", 1}, {"sette", 1}, {"tomba", 0}}));
}

// A record that does not decode is the player's: it is kept aside, and the
// next unlock writes a fresh record beside it.
TEST_F(AchievementsTest, DamagedRecordIsKeptAsideNotOverwritten) {
    const std::string damaged = R"({"sette":1,"draghi":1,"laLuce":1 "broken)";
    writeFile(docs + "/ach.json", damaged);
    vh::gn().load();
    EXPECT_TRUE(console("gn: ach.json does not decode; kept as ach.json.unreadable-1"));
    EXPECT_EQ(vhtest::readFile(docs + "/ach.json.unreadable-1"), damaged);
    EXPECT_EQ(achFile(), nlohmann::json::object());
    vh::unlockAchievement("dentroCasa");
    EXPECT_EQ(achFile(), (nlohmann::json{{"dentroCasa", 0}}));
    EXPECT_EQ(vhtest::readFile(docs + "/ach.json.unreadable-1"), damaged);
}

TEST_F(AchievementsTest, OfflineUnlockIsPendingThenConfirmedAfterTheNextSignIn) {
    net().setAvailable(false);
    signIn();
    EXPECT_FALSE(vh::gn().userIsLogged);
    vh::unlockAchievement("hungarian");
    loop->step(50);
    EXPECT_EQ(achFile(), (nlohmann::json{{"hungarian", 0}}));
    EXPECT_FALSE(unlockedOnNetwork("CgkI_hungarian"));
    // The next start, online.
    restart();
    signIn();
    EXPECT_TRUE(vh::gn().userIsLogged);
    EXPECT_TRUE(console("gamenetwork inizializzato correttamente"));
    EXPECT_TRUE(unlockedOnNetwork("CgkI_hungarian"));
    EXPECT_EQ(achFile(), (nlohmann::json{{"hungarian", 1}}));
}

TEST_F(AchievementsTest, UnlockWithoutSaveConfirmsInMemoryOnly) {
    signIn();
    vh::gn().load();
    vh::unlockAchievement("telefono", false);
    loop->step(50);
    EXPECT_EQ(vh::gn().earned("telefono"), 1);
    EXPECT_EQ(achFile(), nlohmann::json::object());
    EXPECT_TRUE(unlockedOnNetwork("CgkI_telefono"));
}

TEST_F(AchievementsTest, FailedUnlockStaysPendingForTheNextSignIn) {
    signIn();
    // The network cannot store the unlock: its answer reports a failure.
    engine::Files::setWriteHook([](const std::string& target, std::size_t) {
        return target.find("gamenetwork.json") == std::string::npos;
    });
    vh::unlockAchievement("sette");
    loop->step(50);
    EXPECT_EQ(vh::gn().earned("sette"), 0);
    EXPECT_EQ(achFile(), (nlohmann::json{{"sette", 0}}));
    engine::Files::setWriteHook(nullptr);
    restart();
    signIn();
    EXPECT_EQ(achFile(), (nlohmann::json{{"sette", 1}}));
    EXPECT_TRUE(unlockedOnNetwork("CgkI_sette"));
}

TEST_F(AchievementsTest, ThreePendingAtSignInOnlyTheLastSaves) {
    writeAch({{"anagramma", 0}, {"braille", 0}, {"carillon", 0}, {"sette", 1}});
    auto writes = countAchWrites();
    signIn();
    EXPECT_EQ(net().unlocked(), (std::vector<std::string>{"CgkI_anagramma", "CgkI_braille", "CgkI_carillon"}));
    EXPECT_EQ(*writes, 1);
    EXPECT_EQ(achFile(), (nlohmann::json{{"anagramma", 1}, {"braille", 1}, {"carillon", 1}, {"sette", 1}}));
}

// The answers of the network's start, one per platform and outcome: what the
// handler prints, whether the player counts as signed in afterwards, and
// whether the pending achievement was reported.
TEST_F(AchievementsTest, SignInHandlerAnswers) {
    struct Case {
        const char* platform;
        bool isError;
        int errorCode;
        bool data;
        bool available;   // whether the silent log-in that follows succeeds
        const char* printed;
        bool logged;
    } cases[] = {
        {"google", false, 0, false, true, "gamenetwork inizializzato correttamente", true},
        {"google", false, 0, false, false, "gamenetwork inizializzato correttamente", false},
        {"google", true, 7, false, true, "Errore connessione gamenetwork: 7", false},
        {"apple", false, 0, true, true, nullptr, true},
        {"apple", false, 0, false, true, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + (c.isError ? " error" : c.data ? " data" : " plain") +
                     (c.available ? "" : " offline"));
        restart();
        setPlatform(c.platform);
        writeAch({{"morse", 0}});
        net().setAvailable(c.available);
        // The network is started, so that a log-in can answer.
        net().init(c.platform == std::string("apple") ? "gamecenter" : "google", {});
        loop->step(50);
        auto& gn = vh::gn();
        gn.load();
        // A state to be changed by the answer: a signed-in player for the
        // failures, a signed-out one for the successes.
        gn.userIsLogged = !c.logged;
        engine::GameNetworkEvent e;
        e.type = "init";
        e.isError = c.isError;
        e.errorCode = c.errorCode;
        e.data = c.data;
        gn.signInHandler(e);
        loop->step(100);
        if (c.printed) {
            EXPECT_TRUE(console(c.printed));
        }
        // After a start error no log-in is asked for.
        if (c.isError) {
            EXPECT_FALSE(console("gamenetwork inizializzato correttamente"));
        }
        // A start error only prints: the state is left as it stood.
        EXPECT_EQ(gn.userIsLogged, c.isError ? !c.logged : c.logged);
        EXPECT_EQ(gn.earned("morse"), c.logged ? 1 : 0);
        EXPECT_EQ(achFile(), (nlohmann::json{{"morse", c.logged ? 1 : 0}}));
    }
}

TEST_F(AchievementsTest, AppleSignedOutLeavesTheFileUntilALaterSave) {
    setPlatform("apple");
    net().setAvailable(false);
    signIn();
    EXPECT_FALSE(vh::gn().userIsLogged);
    vh::unlockAchievement("planetario");
    loop->step(50);
    EXPECT_EQ(vh::gn().earned("planetario"), 0);
    EXPECT_EQ(achFile(), nlohmann::json::object());
    // Signed in later: the pending one is reported with its Game Center id.
    net().setAvailable(true);
    signIn();
    EXPECT_TRUE(vh::gn().userIsLogged);
    EXPECT_TRUE(unlockedOnNetwork("com.example.vh2.planetario"));
    EXPECT_EQ(achFile(), (nlohmann::json{{"planetario", 1}}));
}

TEST_F(AchievementsTest, UnknownKeysAndOtherDevicesAreIgnored) {
    signIn();
    vh::unlockAchievement("noSuchKey");
    loop->step(50);
    EXPECT_FALSE(vh::gn().earned("noSuchKey"));
    setPlatform("other");
    vh::unlockAchievement("tomba");
    loop->step(50);
    EXPECT_EQ(vh::gn().earned("tomba"), 0);
    EXPECT_FALSE(unlockedOnNetwork("CgkI_tomba"));
    EXPECT_EQ(achFile(), nlohmann::json::object());
}

TEST_F(AchievementsTest, ConfirmedKeyIsReportedAgainAndStaysConfirmed) {
    writeAch({{"morse", 1}});
    signIn();
    net().setAvailable(false);
    net().login(false, {});   // signed out now
    loop->step(50);
    vh::unlockAchievement("morse");
    loop->step(50);
    EXPECT_EQ(vh::gn().earned("morse"), 1);
    EXPECT_EQ(achFile(), (nlohmann::json{{"morse", 1}}));
}

TEST_F(AchievementsTest, ShowAchievementsSignsInFirstWhenNeeded) {
    // Google, not connected: asked at once, and again after the player's sign-in.
    vh::gn().load();
    net().init("google", {});
    loop->step(20);
    ASSERT_FALSE(net().isLoggedIn());
    vh::showAchievements();
    EXPECT_EQ(net().achievementsShownCount(), 1);
    loop->step(50);
    EXPECT_EQ(net().achievementsShownCount(), 2);
    // Connected: asked twice at once.
    vh::showAchievements();
    EXPECT_EQ(net().achievementsShownCount(), 4);
}

TEST_F(AchievementsTest, ShowAchievementsOnAppleStartsGameCenterWhenSignedOut) {
    setPlatform("apple");
    vh::gn().load();
    vh::showAchievements();
    EXPECT_EQ(net().achievementsShownCount(), 1);
    loop->step(50);
    EXPECT_TRUE(vh::gn().userIsLogged);
    vh::showAchievements();
    EXPECT_EQ(net().achievementsShownCount(), 3);
}

TEST_F(AchievementsTest, PlayerLoginRunsTheCallbackOnSuccessOnly) {
    vh::gn().load();
    net().init("google", {});
    loop->step(20);
    int calls = 0;
    net().setAvailable(false);
    vh::gnDoLogin([&] { ++calls; });
    loop->step(20);
    EXPECT_EQ(calls, 0);
    net().setAvailable(true);
    vh::gnDoLogin([&] { ++calls; });
    loop->step(20);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace onlinetest
