// The version and notice check on a real HTTP server: the request, the
// one-time notices, the buttons, the Google quit and the answers that are
// ignored.
#include <mutex>

#include "OnlineFixture.h"
#include "runtime/core/Settings.h"
#include "runtime/online/VersionNotice.h"

namespace onlinetest {
namespace {

// Builds the body of a well-formed answer. The outer status is fixed at OK, while the inner STATUS
// comes from the caller and decides whether there is a notice at all. Flags are passed as the
// strings "0" and "1"; title and text are fixed, so a test needing others builds its own JSON.
std::string notice(const std::string& status, const std::string& onetime, const std::string& data,
                   const std::string& ok, const std::string& cancel, const std::string& url = "") {
    nlohmann::json j;
    j["status"] = "OK";
    j["data"] = {{"STATUS", status}, {"ONETIME", onetime}, {"DATA", data},   {"OK", ok},
                 {"CANCEL", cancel}, {"URL", url},         {"TITLE", "News"}, {"TXT", "A new version"}};
    return j.dump();
}

// A product server whose answer the test changes between checks.
class ProductServer {
public:
    ProductServer()
        : server_([this](const testnet::Request&) {
              // Pairs with the lock in answer(), so a reply never combines the body of one answer
              // with the status of another.
              std::lock_guard<std::mutex> lk(m_);
              return testnet::reply(status_, body_);
          }) {}
    void answer(std::string body, int status = 200) {
        std::lock_guard<std::mutex> lk(m_);
        body_ = std::move(body);
        status_ = status;
    }
    testnet::Server& server() { return server_; }

private:
    std::mutex m_;
    std::string body_;
    int status_ = 200;
    // Declared last on purpose: members are built in declaration order and destroyed in reverse,
    // so the mutex, body and status that the handler uses exist before the server does and outlive
    // it.
    testnet::Server server_;
};

class VersionNoticeTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        // The settings are global. Without this reset, an identifier stored by an earlier test
        // could suppress a one-time notice here.
        vh::settings = vh::SettingsRecord{};
        vh::settings.versione = "1.8.1";
        set("productServer", ps.server().url(""));
        // Stands in for the connection test, so the checks do not depend on the machine's network;
        // NoConnectionNoRequest swaps in one that returns false.
        vh::popup().probe = [] { return true; };
    }
    // One check, answered.
    void check() {
        // A failed ASSERT in a helper leaves only the helper, not the test that called it, so
        // tests still assert alert() themselves before they dereference it.
        vh::popup().request();
        ASSERT_TRUE(settle());
    }
    std::optional<engine::PendingAlert> alert() { return engine::device().pendingAlert(); }
    nlohmann::json storedSettings() { return vhtest::readJson(docs + "/settings.json"); }

    ProductServer ps;
};

TEST_F(VersionNoticeTest, RequestAsksForThisVersionAndPlatform) {
    ps.answer("{}");
    check();
    // Only the platform flags change between the two checks, so the difference between and and ios
    // in the targets comes from them alone.
    vh::isApple = true;
    vh::isGoogle = false;
    check();
    auto reqs = ps.server().requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[0].target, "/product/checkver.php?os=and&n=ZO2RIDE&v=1.8.1");
    EXPECT_EQ(reqs[1].target, "/product/checkver.php?os=ios&n=ZO2RIDE&v=1.8.1");
}

TEST_F(VersionNoticeTest, NoConnectionNoRequest) {
    vh::popup().probe = [] { return false; };
    vh::popup().request();
    EXPECT_EQ(engine::net().pending(), 0);
    // Nothing was queued right after the request; these 200 ms also give a late one time to show
    // up at the server.
    loop->step(200);
    EXPECT_TRUE(ps.server().requests().empty());
}

TEST_F(VersionNoticeTest, OneTimeNoticeShowsOncePerIdentifier) {
    ps.answer(notice("1", "1", "7", "1", "1"));
    check();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title, "News");
    EXPECT_EQ(alert()->message, "A new version");
    EXPECT_EQ(vh::settings.alertOnetimeData, "7");
    // Read back from the file, which shows that the identifier was saved and not only set in
    // memory.
    EXPECT_EQ(storedSettings()["alertOnetimeData"], "7");
    // Buttons count from 1, so 2 is Cancel. The alert has to be closed here, or the check below
    // could not tell an old alert from a new one.
    ASSERT_TRUE(engine::device().answerAlert(2));
    loop->step(20);
    ASSERT_FALSE(alert());
    // The next resume: 7 is stored, nothing shows.
    check();
    EXPECT_FALSE(alert());
    // A later notice 8 shows.
    ps.answer(notice("1", "1", "8", "1", "1"));
    check();
    ASSERT_TRUE(alert());
    EXPECT_EQ(vh::settings.alertOnetimeData, "8");
}

TEST_F(VersionNoticeTest, NoticeThatIsNotOneTimeShowsAtEveryCheck) {
    // ONETIME is "0", so the same DATA 7 must show on both rounds, unlike in the test above.
    ps.answer(notice("1", "0", "7", "1", "0"));
    vh::isGoogle = false;   // no quit
    for (int i = 0; i < 2; ++i) {
        check();
        ASSERT_TRUE(alert());
        engine::device().answerAlert(1);
        loop->step(20);
    }
}

TEST_F(VersionNoticeTest, OkOpensTheAddressAndCancelNothing) {
    ps.answer(notice("1", "0", "9", "1", "1", "https://example.com/update"));
    check();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->buttons, (std::vector<std::string>{"Ok", "Cancel"}));
    engine::device().answerAlert(2);   // Cancel
    loop->step(20);
    EXPECT_TRUE(engine::device().openedURLs().empty());
    // Answering closed the first alert, so a second check brings the notice back for the Ok case.
    check();
    engine::device().answerAlert(1);   // Ok
    loop->step(20);
    EXPECT_EQ(engine::device().openedURLs(), (std::vector<std::string>{"https://example.com/update"}));
    EXPECT_FALSE(loop->quitting());
}

TEST_F(VersionNoticeTest, OnlyWebAddressesAreOpened) {
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "market://details?id=x"}) {
        SCOPED_TRACE(url);
        ps.answer(notice("1", "0", "9", "1", "1", url));
        check();
        ASSERT_TRUE(alert());
        engine::device().answerAlert(1);
        loop->step(20);
    }
    EXPECT_TRUE(engine::device().openedURLs().empty());
    // One line for each of the three refused addresses; the alert itself was still shown each
    // time.
    EXPECT_EQ(countConsole("popup: not a web address, not opened"), 3);
}

TEST_F(VersionNoticeTest, OkAloneQuitsOnGoogleOnly) {
    struct Case {
        const char* profile;
        bool quits;
    };
    // The case that quits comes last, because it leaves the loop with quitting() true.
    for (const Case& c : {Case{"apple", false}, Case{"google", true}}) {
        SCOPED_TRACE(c.profile);
        setPlatform(c.profile);
        ps.answer(notice("1", "0", "3", "1", "0", "https://example.com/store"));
        check();
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->buttons, (std::vector<std::string>{"Ok"}));
        engine::device().answerAlert(1);
        loop->step(20);
        EXPECT_EQ(loop->quitting(), c.quits);
        EXPECT_EQ(engine::device().openedURLs().back(), "https://example.com/store");
    }
}

TEST_F(VersionNoticeTest, AnswersWithoutANoticeChangeNothing) {
    const std::string cases[] = {
        "this is not json",
        "[1, 2]",
        R"({"status": "KO", "data": {"STATUS": "1", "DATA": "5", "OK": "1", "CANCEL": "1"}})",
        notice("0", "0", "5", "1", "1"),
        R"({"status": "OK", "data": {"STATUS": 1, "DATA": "5"}})",   // a number: tolerated as "1"
    };
    // Stops before the last entry, which does show an alert and is checked on its own below: with
    // five entries, i runs from 0 to 3.
    for (size_t i = 0; i + 1 < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i]);
        ps.answer(cases[i]);
        check();
        EXPECT_FALSE(alert());
        // The reset value equals the number 0, whereas a stored identifier equals text such as
        // "7".
        EXPECT_EQ(vh::settings.alertOnetimeData, 0);
        EXPECT_FALSE(fs::exists(docs + "/settings.json"));
    }
    ps.answer(cases[std::size(cases) - 1]);
    check();
    EXPECT_TRUE(alert());
    // This answer has neither OK nor CANCEL, so the alert appears without buttons.
    EXPECT_EQ(alert()->buttons, std::vector<std::string>{});
}

// A notice is shown only from a successful (2xx) answer: the same body
// with an error status shows nothing and stores nothing.
TEST_F(VersionNoticeTest, OnlyASuccessfulAnswerShowsItsNotice) {
    // ONETIME is "1", so showing this notice would also store 5; that gives the storage checks
    // below something to catch.
    const std::string body = notice("1", "1", "5", "1", "1");
    for (int status : {500, 404, 302, 300}) {
        SCOPED_TRACE(status);
        ps.answer(body, status);
        check();
        EXPECT_FALSE(alert());
        EXPECT_EQ(vh::settings.alertOnetimeData, 0);
        EXPECT_FALSE(fs::exists(docs + "/settings.json"));
    }
    // Uses the same body with a success status other than 200. It can show only because none of
    // the refused answers stored 5.
    ps.answer(body, 203);
    check();
    EXPECT_TRUE(alert());
    EXPECT_EQ(vh::settings.alertOnetimeData, "5");
}

// An answer whose DATA nests 80,000 arrays deep (about 160 KB) does not
// decode: no notice, nothing stored, no crash.
TEST_F(VersionNoticeTest, DeeplyNestedAnswerIsIgnored) {
    const int depth = 80000;
    // The brackets and braces balance, so the text is well-formed JSON and only its depth can be
    // the reason to refuse it.
    std::string deep = R"({"status": "OK", "data": {"STATUS": "1", "OK": "1", "DATA": )" + std::string(depth, '[') +
                       std::string(depth, ']') + "}}";
    ps.answer(deep);
    check();
    EXPECT_FALSE(alert());
    EXPECT_EQ(vh::settings.alertOnetimeData, 0);
    EXPECT_FALSE(vh::VersionNoticeRecord::fromText(deep));
    // Nesting the game's own answers use still decodes.
    EXPECT_TRUE(vh::VersionNoticeRecord::fromText(R"({"status": "OK", "data": {"DATA": [[1]]}})"));
}

// The alert shows a bounded part of what the server sends, cut between
// characters.
TEST_F(VersionNoticeTest, LongTextsOfTheServerAreShortened) {
    std::string title;
    // Long, but within the version check's answer limit: 20 KB of two-byte
    // characters without a blank, and 30 KB of text.
    for (int i = 0; i < 10000; ++i) title += "\xC3\xA8";
    nlohmann::json j;
    j["status"] = "OK";
    j["data"] = {{"STATUS", "1"}, {"ONETIME", "0"}, {"DATA", "7"}, {"OK", "1"}, {"CANCEL", "1"},
                 {"TITLE", title}, {"TXT", std::string(30000, 'x')}};
    ps.answer(j.dump());
    check();
    auto a = alert();
    ASSERT_TRUE(a);
    // The 3 extra bytes are the "..." added after the cut.
    EXPECT_LE(a->title.size(), vh::VersionNoticeRecord::kMaxTitleBytes + 3);
    EXPECT_LE(a->message.size(), vh::VersionNoticeRecord::kMaxTextBytes + 3);
    EXPECT_EQ(a->title.substr(a->title.size() - 3), "...");
    // dump() throws on invalid UTF-8, so a two-byte character cut in half would fail here.
    EXPECT_TRUE(nlohmann::json::accept(nlohmann::json(a->title).dump()));   // still valid UTF-8
    EXPECT_EQ(a->title.substr(0, 4), "\xC3\xA8\xC3\xA8");
    // A short text is shown whole.
    ps.answer(notice("1", "0", "8", "1", "1"));
    check();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title, "News");
}

TEST_F(VersionNoticeTest, NetworkErrorIsPrinted) {
    int port = 0;
    // The socket keeps the port taken until the check is over, so no other program can answer on
    // it.
    int fd = testnet::bindLoopback(port, false);
    set("productServer", "http://127.0.0.1:" + std::to_string(port));
    check();
    ::close(fd);
    EXPECT_EQ(countConsole("Network error!"), 1);
    EXPECT_FALSE(alert());
}

TEST_F(VersionNoticeTest, NewNoticeReplacesTheOpenOne) {
    vh::isGoogle = false;
    ps.answer(notice("1", "0", "1", "1", "1"));
    check();
    auto first = alert();
    ASSERT_TRUE(first);
    check();
    auto second = alert();
    ASSERT_TRUE(second);
    // Different ids prove that the second check opened a new alert and did not leave the first one
    // standing.
    EXPECT_NE(first->id, second->id);
    EXPECT_EQ(countConsole("cancelalert"), 1);
    // A single answer must leave nothing open, so the replaced alert is not waiting behind the new
    // one.
    engine::device().answerAlert(2);
    loop->step(20);
    EXPECT_FALSE(alert());
}

}  // namespace
}  // namespace onlinetest
