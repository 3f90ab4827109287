// Crash reports on a real HTTP server: records appended to the log, uploads
// with the network up and down, what a failed or a concurrent upload keeps,
// the record outside any scene, and the released-descriptor exit.
#include <sys/stat.h>

#include <fstream>
#include <mutex>

#include "OnlineFixture.h"
#include "engine/scene/Scene.h"
#include "runtime/core/Settings.h"
#include "runtime/core/Sheets.h"
#include "runtime/online/CrashReport.h"

namespace onlinetest {
namespace {

// The records of a log: JSON objects one after the other.
std::vector<nlohmann::json> records(const std::string& text) {
    std::vector<nlohmann::json> out;
    int depth = 0;
    bool inString = false, escaped = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' && depth++ == 0) start = i;
        else if (c == '}' && --depth == 0) out.push_back(nlohmann::json::parse(text.substr(start, i - start + 1)));
    }
    return out;
}

class CrashReportTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        makeDisplay();
        set("productCode", "ZO2RIDE");
        vh::settings = vh::SettingsRecord{};
        vh::crashReporter().install();
        engine::scenes().registerScene("10000", [] { return std::make_unique<engine::Scene>(); });
    }
    void settingsLoaded() {
        vh::settings.versione = "1.8.1";
        vh::settings.lang = "it";
        vh::settings.lastUpdate = 3;
        vh::settings.lastTestiUpdate = 1700000000;
    }
    void showScene() {
        engine::scenes().gotoScene("10000");
        loop->step(50);
        ASSERT_EQ(engine::scenes().currentName(), "10000");
    }
    // An error escapes a handler of the next event.
    void raise(const std::string& message) {
        loop->post([message] { throw engine::Error(message); });
        loop->step(0);
    }
    std::string log() { return readFile(docs + "/crashReport.log"); }
    bool logExists() { return fs::exists(docs + "/crashReport.log"); }
    void downServer() {
        fd_ = testnet::bindLoopback(port_, false);
        set("productServer", "http://127.0.0.1:" + std::to_string(port_));
    }
    void TearDown() override {
        if (fd_ >= 0) ::close(fd_);
        OnlineTest::TearDown();
    }
    int fd_ = -1, port_ = 0;
};

TEST_F(CrashReportTest, ErrorInAFrameIsRecordedUploadedAndPlayGoesOn) {
    testnet::Server server(always(200));
    set("productServer", server.url(""));
    settingsLoaded();
    showScene();
    raise("attempt to index a nil value");
    EXPECT_FALSE(loop->quitting());
    ASSERT_TRUE(logExists());
    auto recs = records(log());
    ASSERT_EQ(recs.size(), 1u);
    const auto& r = recs[0];
    EXPECT_FALSE(r["date"].get<std::string>().empty());
    EXPECT_EQ(r["deviceID"], engine::device().deviceId());
    EXPECT_EQ(r["lang"], "it");
    EXPECT_EQ(r["versione"], "1.8.1");
    EXPECT_EQ(r["lastUpdate"], 3);
    EXPECT_EQ(r["lastTestiUpdate"], 1700000000);
    EXPECT_EQ(r["scena"], "10000");
    EXPECT_EQ(r["platform"], "android");
    EXPECT_EQ(r["error"], "attempt to index a nil value");
    EXPECT_TRUE(r["stackTrace"].is_string());
    // The members in the record's order.
    std::vector<std::string> keys;
    const auto ordered = nlohmann::ordered_json::parse(log());
    for (auto it = ordered.begin(); it != ordered.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"date", "deviceID", "lang", "versione", "lastUpdate", "lastTestiUpdate",
                                              "scena", "platform", "error", "stackTrace"}));
    const std::string sent = log();
    ASSERT_TRUE(settle());
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].target, "/product/ZO2RIDE/crashReport.php");
    EXPECT_EQ(reqs[0].header("content-type"), "text/plain");
    EXPECT_EQ(reqs[0].body, sent);
    EXPECT_FALSE(logExists());
    EXPECT_TRUE(console("Upload complete!"));
    EXPECT_TRUE(console("no exit"));
    // The frame is still shown and the loop still runs.
    loop->step(100);
    EXPECT_EQ(engine::scenes().currentName(), "10000");
    EXPECT_FALSE(loop->quitting());
}

TEST_F(CrashReportTest, NetworkDownKeepsRecordsForTheNextUpload) {
    settingsLoaded();
    showScene();
    downServer();
    raise("first");
    ASSERT_TRUE(settle());
    EXPECT_EQ(countConsole("Network error!"), 1);
    const std::string first = log();
    ASSERT_EQ(records(first).size(), 1u);
    raise("second");
    ASSERT_TRUE(settle());
    const std::string both = log();
    // The second record directly after the first.
    ASSERT_EQ(both.substr(0, first.size()), first);
    EXPECT_EQ(both[first.size()], '{');
    auto recs = records(both);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[1]["error"], "second");
    EXPECT_TRUE(console("no exit"));
    // The network is back: the next error sends all three.
    testnet::Server server(always(200));
    set("productServer", server.url(""));
    raise("third");
    const std::string all = log();
    ASSERT_TRUE(settle());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, all);
    EXPECT_EQ(records(all).size(), 3u);
    EXPECT_FALSE(logExists());
}

TEST_F(CrashReportTest, RefusedUploadKeepsTheLog) {
    testnet::Server server(always(500, "server error"));
    set("productServer", server.url(""));
    showScene();
    raise("boom");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(logExists());
    EXPECT_EQ(records(log()).size(), 1u);
    EXPECT_TRUE(console("Upload failed: status 500"));
    EXPECT_FALSE(console("Upload complete!"));
}

TEST_F(CrashReportTest, RecordsAppendedDuringAnUploadStay) {
    // The first upload is accepted late; the second one is refused.
    std::mutex m;
    int n = 0;
    testnet::Server server([&](const testnet::Request&) {
        std::lock_guard<std::mutex> lk(m);
        return ++n == 1 ? testnet::reply(200, "", 300) : testnet::reply(500, "");
    });
    set("productServer", server.url(""));
    showScene();
    raise("one");
    const std::string one = log();
    // "two" comes while the server holds the first upload.
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }));
    raise("two");
    const std::string both = log();
    ASSERT_TRUE(settle());
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].body, one);
    EXPECT_EQ(reqs[1].body, both);
    // The accepted upload carried "one" only: "two" is still there.
    ASSERT_TRUE(logExists());
    EXPECT_EQ(log(), both.substr(one.size()));
    auto recs = records(log());
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0]["error"], "two");
}

TEST_F(CrashReportTest, OutsideAnySceneBeforeTheSettings) {
    testnet::Server server(always(200));
    set("productServer", server.url(""));
    setPlatform("apple");
    raise("during start-up");
    auto recs = records(log());
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0]["scena"], "no scena");
    EXPECT_EQ(recs[0]["platform"], "apple");
    EXPECT_FALSE(recs[0].contains("lang"));
    EXPECT_FALSE(recs[0].contains("lastUpdate"));
    EXPECT_FALSE(recs[0].contains("lastTestiUpdate"));
    EXPECT_EQ(recs[0]["versione"], "1.8.1");
    ASSERT_TRUE(settle());
}

TEST_F(CrashReportTest, ReleasedDescriptorErrorQuitsAfterTheUploadAnswered) {
    testnet::Server server(always(200, "", 300));
    set("productServer", server.url(""));
    showScene();
    raise(vh::kReleasedSheetError);
    // Handled at once; the game goes on until the answer.
    loop->step(100);
    EXPECT_FALSE(loop->quitting());
    ASSERT_TRUE(waitFor([&] { return loop->quitting(); }));
    EXPECT_TRUE(console("SHEET ERROR"));
    EXPECT_FALSE(console("no exit"));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CrashReportTest, NoProductServerKeepsTheLogAndDecides) {
    showScene();
    raise("offline build");
    loop->step(50);
    EXPECT_TRUE(logExists());
    EXPECT_TRUE(console("Network error!"));
    EXPECT_TRUE(console("no exit"));
}

// A log of 200 MB (sparse: an old record at its start, a hole, two records
// at its end) is cut to its newest whole records at the next error, and the
// new record follows them; the log stays within its cap from then on.
TEST_F(CrashReportTest, HugeLogIsCutToItsNewestRecords) {
    showScene();
    auto recordText = [](const std::string& error) { return vh::CrashRecord::now(error, "stack").text(); };
    const std::string path = docs + "/crashReport.log";
    const std::string tail = recordText("older") + recordText("newest before");
    {
        std::ofstream f(path, std::ios::binary);
        f << recordText("oldest");
        f.seekp(200LL * 1000 * 1000 - static_cast<long long>(tail.size()));
        f << tail;
    }
    ASSERT_EQ(fs::file_size(path), 200u * 1000 * 1000);
    raise("after the big log");
    const std::string cutLog = log();
    EXPECT_LE(cutLog.size(), vh::CrashReporter::kMaxLogBytes);
    EXPECT_EQ(cutLog.substr(0, tail.size()), tail);
    auto recs = records(cutLog);
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0]["error"], "older");
    EXPECT_EQ(recs[2]["error"], "after the big log");
    EXPECT_TRUE(console("crash report: the log is cut to its newest records"));
    // Many errors later the log is still within the cap and ends with the
    // last one.
    const std::string big(20000, 'x');
    for (int i = 0; i < 40; ++i) raise(big + std::to_string(i));
    EXPECT_LE(fs::file_size(path), vh::CrashReporter::kMaxLogBytes);
    recs = records(log());
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs.back()["error"], big + "39");
    loop->step(50);
}

// Below the cap a record is added at the end of the file: the file is not
// replaced (same inode), the earlier records are as they were; a message
// past the field limit is cut.
TEST_F(CrashReportTest, RecordIsAppendedInPlace) {
    showScene();
    raise("first");
    const std::string first = log();
    const auto inode = [&] {
        struct stat st {};
        ::stat((docs + "/crashReport.log").c_str(), &st);
        return st.st_ino;
    };
    const auto before = inode();
    raise(std::string(vh::CrashReporter::kMaxFieldBytes + 100, 'y'));
    EXPECT_EQ(inode(), before);
    const std::string both = log();
    EXPECT_EQ(both.substr(0, first.size()), first);
    auto recs = records(both);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[1]["error"].get<std::string>().size(), vh::CrashReporter::kMaxFieldBytes);
    loop->step(50);
}

TEST_F(CrashReportTest, UploadGoesOverHttpsForARealHost) {
    set("productServer", "products.example.com");
    EXPECT_EQ(vh::CrashReporter::uploadUrl(), "https://products.example.com/product/ZO2RIDE/crashReport.php");
    set("productServer", "http://products.example.com");
    EXPECT_EQ(vh::CrashReporter::uploadUrl(), std::nullopt);
}

}  // namespace
}  // namespace onlinetest
