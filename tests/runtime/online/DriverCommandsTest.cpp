// The driver's online commands, on the game executable run headless on a
// script in fresh folders, with the content the build ships and a local HTTP
// server: `server URL`, `expect achievement KEY 0|1|absent`, `crash TEXT`.
#include <sys/stat.h>
#include <unistd.h>

#include "OnlineFixture.h"
#include "scenario/RunDriver.h"

namespace onlinetest {
namespace {

const std::string kGame = std::string(VH_BUILD_DIR) + "/app/vesperhall";
const std::string kResources = std::string(VH_BUILD_DIR) + "/resources";

struct Run {
    scenario::RunResult result;
    std::string documents;
};

class DriverCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        struct stat st {};
        if (::access(kGame.c_str(), X_OK) != 0 || ::stat(kResources.c_str(), &st) != 0)
            GTEST_SKIP() << "the game or its resources are not built";
    }
    scenario::RunResult run(const std::string& script) {
        const std::string path = dir.path() + "/online.vhs";
        scenario::writeWhole(path, script);
        documents = dir.sub("documents");
        return scenario::runProgram(kGame,
                                    {"--headless", "--resources", kResources, "--documents", documents, "--temp",
                                     dir.sub("temp"), "--setting", "productCode=ZO2RIDE", "--script", path},
                                    dir.path());
    }
    scenario::TempDir dir;
    std::string documents;
};

TEST_F(DriverCommandsTest, CrashInAFrameReachesTheServerNamedByTheScript) {
    // The version check at the application start gets no notice; the crash
    // upload is held for 3 s, and a headless run waits for answers in real
    // time, so the script ends before the upload's answer.
    testnet::Server server([](const testnet::Request& q) {
        return q.target.find("crashReport") != std::string::npos ? testnet::reply(200, "", 3000)
                                                                  : testnet::reply(200, "{}");
    });
    auto r = run("server " + server.url("") +
                 "\n"
                 "wait 500\n"
                 "expect achievement sette absent\n"
                 "crash \"boom in a frame\"\n"
                 "expect file crashReport.log exists\n"
                 "wait 1000\n"
                 "quit\n");
    // Play went on; the upload is held by the server, so the log stays.
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<testnet::Request> uploads;
    for (auto& q : server.requests())
        if (q.target == "/product/ZO2RIDE/crashReport.php") uploads.push_back(q);
    ASSERT_EQ(uploads.size(), 1u) << r.err;
    auto rec = nlohmann::json::parse(uploads[0].body);
    EXPECT_EQ(rec["error"], "boom in a frame");
    EXPECT_TRUE(rec["scena"].is_string());
    EXPECT_TRUE(fs::exists(documents + "/crashReport.log"));
}

TEST_F(DriverCommandsTest, AchievementRecordExpectations) {
    struct Case {
        const char* script;
        int status;
        const char* inErr;
    };
    const Case cases[] = {
        {"wait 200\nexpect achievement sette absent\nexpect achievement CgkI_sette locked\nquit\n", 0, ""},
        {"wait 200\nexpect achievement sette 1\n", 1, "achievement sette is absent"},
        {"wait 200\nexpect achievement nosuchkey 0\n", 2, "no achievement key nosuchkey"},
        {"server ftp://example.com\n", 2, "usage: server URL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto r = run(c.script);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace onlinetest
