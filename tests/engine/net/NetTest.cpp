/*
 * Tests HTTP requests and connection probes against a small server or bare sockets on the local
 * machine. A request is started through the loop's Net service, and its callback runs in a later
 * loop frame, so a test has to keep stepping the loop until the answer is there. Helpers in the
 * base fixture do this while real time passes, and the fixtures built on it add probes, size
 * limits and invalid requests. The headless tests step the loop themselves, because there
 * time-outs follow the loop's clock and the loop waits for answers that are due.
 */
#include "engine/net/Net.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "TestHttpServer.h"

namespace fs = std::filesystem;
using engine::HttpBody;
using engine::HttpResponse;
using engine::Net;

namespace {

class NetTest : public ::testing::Test {
protected:
    // The service belongs to the loop, which creates it on first use and destroys it at its own
    // end, so calls within a test share one instance and its pending requests.
    Net& net() { return loop_.service<Net>(); }

    // Runs loop frames until the predicate holds (real time passes between
    // frames, as the server answers in real time). False when it never did.
    template <class P>
    bool runUntil(P pred, int realMs = 20000) {
        // Measured on the real clock, not the loop's, so a missing answer fails the test instead
        // of hanging it.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            loop_.step(1000.0 / 60.0);
            // Gives the server time to work; without the pause the loop would spin through frames
            // while nothing could arrive.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Starts a request and waits for its answer.
    HttpResponse fetch(const std::string& method, const std::string& url, const engine::HttpHeaders& headers = {},
                       const HttpBody& body = {}, int timeoutMs = 10000) {
        // Empty means no answer yet, which a default HttpResponse could not be told from.
        std::optional<HttpResponse> answer;
        int calls = 0;
        net().request(method, url, headers, body, timeoutMs, [&](const HttpResponse& r) {
            answer = r;
            ++calls;
        });
        // Callers may rely on the callback coming after request() has returned, also when the
        // request is refused at once.
        EXPECT_FALSE(answer.has_value()) << "answered inside request()";
        EXPECT_TRUE(runUntil([&] { return answer.has_value(); }));
        // A few more frames, so that a second answer to the same request would be counted by the
        // check below.
        loop_.step(100);
        EXPECT_EQ(calls, 1);
        // Without an answer the caller gets an empty response and its own checks fail too, instead
        // of the test reading an empty optional.
        return answer.value_or(HttpResponse{});
    }

    engine::Loop loop_;
};

TEST_F(NetTest, GetDeliversStatusBodyAndHeaders) {
    testnet::Server server([](const testnet::Request&) {
        return testnet::Reply{200, "{\"status\":\"OK\"}", {{"X-Answer", "42"}}};
    });
    auto r = fetch("GET", server.url("/product/checkver.php?os=and&n=APP&v=1.8.1"), {{"X-Client", "game"}});
    EXPECT_FALSE(r.isError) << r.errorMessage;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "{\"status\":\"OK\"}");
    EXPECT_NE(std::find(r.headers.begin(), r.headers.end(), std::make_pair(std::string("X-Answer"), std::string("42"))),
              r.headers.end());

    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "GET");
    // The query has to arrive exactly as written, neither encoded again nor cut at the question
    // mark.
    EXPECT_EQ(reqs[0].target, "/product/checkver.php?os=and&n=APP&v=1.8.1");
    EXPECT_EQ(reqs[0].header("x-client"), "game");
}

TEST_F(NetTest, PostSendsFileBodyWithHeaders) {
    testnet::Server server([](const testnet::Request& q) { return testnet::reply(200, "got " + std::to_string(q.body.size())); });
    std::string tmpl = (fs::temp_directory_path() / "vh-net-XXXXXX").string();
    // mkdtemp() replaces the X characters in place, so from here on tmpl holds the real directory
    // name.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path file = fs::path(tmpl) / "crashReport.log";
    std::string content;
    // Comes to 68,890 bytes: ten characters and the number on each of the 5000 lines. The
    // comparison with what the server received covers the whole content.
    for (int i = 0; i < 5000; ++i) content += "{\"line\":" + std::to_string(i) + "}\n";
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the request reads it.
    std::ofstream(file, std::ios::binary) << content;

    auto r = fetch("POST", server.url("/product/DI2/crashReport.php"), {{"Content-Type", "text/plain"}},
                   HttpBody::file(file.string()));
    // Not before fetch() has returned, since the body is read from this file while the request
    // runs.
    fs::remove_all(tmpl);
    EXPECT_FALSE(r.isError) << r.errorMessage;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "got " + std::to_string(content.size()));
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].body, content);
    EXPECT_EQ(reqs[0].header("content-type"), "text/plain");
    // Some HTTP clients announce larger bodies with an Expect header and wait for the server's
    // go-ahead; none may be sent here.
    EXPECT_EQ(reqs[0].count("expect"), 0);
}

TEST_F(NetTest, PostTextBodyWithExplicitLengthSendsOneLength) {
    testnet::Server server([](const testnet::Request&) { return testnet::reply(201, "{}"); });
    const std::string body = R"({"deviceType": "ios","deviceToken": "abc","channels": [""]})";
    // The caller gives the length itself, in lower case. It must not be sent next to a second one,
    // as a request with two lengths is ambiguous to a server.
    auto r = fetch("POST", server.url("/1/installations"),
                   {{"content-length", std::to_string(body.size())}, {"Content-Type", "application/json"}},
                   HttpBody::text(body));
    EXPECT_FALSE(r.isError) << r.errorMessage;
    EXPECT_EQ(r.status, 201);
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].body, body);
    EXPECT_EQ(reqs[0].count("content-length"), 1);
}

TEST_F(NetTest, ServerErrorStatusIsAnAnswer) {
    testnet::Server server([](const testnet::Request&) { return testnet::reply(500, "oops"); });
    auto r = fetch("GET", server.url("/collect?v=1"));
    // isError stands for a failure to get an answer. A status of 500 is an answer, so callers have
    // to check the status as well.
    EXPECT_FALSE(r.isError);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, "oops");
}

TEST_F(NetTest, RefusedConnectionIsANetworkError) {
    int port = 0;
    // Bound but not listening: connections are refused, and holding the socket keeps another
    // process from taking the port meanwhile.
    int fd = testnet::bindLoopback(port, /*listen=*/false);
    ASSERT_GE(fd, 0);
    auto r = fetch("GET", "http://127.0.0.1:" + std::to_string(port) + "/");
    ::close(fd);
    EXPECT_TRUE(r.isError);
    EXPECT_FALSE(r.timedOut);
    EXPECT_FALSE(r.errorMessage.empty());
    // No answer came, so there is no HTTP status; 0 together with isError is how callers recognise
    // this.
    EXPECT_EQ(r.status, 0);
}

TEST_F(NetTest, SlowServerTimesOut) {
    testnet::Server server([](const testnet::Request&) { return testnet::reply(200, "late", 30000); });
    // The time-out of 300 ms ends the wait long before the server replies.
    auto r = fetch("GET", server.url("/slow"), {}, {}, 300);
    EXPECT_TRUE(r.isError);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
}

TEST_F(NetTest, CancelledRequestNeverAnswers) {
    testnet::Server server([](const testnet::Request&) { return testnet::reply(200, "late", 1000); });
    bool answered = false;
    auto id = net().get(server.url("/slow"), [&](const HttpResponse&) { answered = true; });
    // Waits until the server has seen the request, so that the cancel meets one that is really
    // under way rather than one not yet sent.
    ASSERT_TRUE(runUntil([&] { return !server.requests().empty(); }));
    EXPECT_EQ(net().pending(), 1);
    EXPECT_TRUE(net().cancel(id));
    // The first cancel has already taken the id out of the pending ones, so the second finds
    // nothing and says so.
    EXPECT_FALSE(net().cancel(id));
    EXPECT_EQ(net().pending(), 0);
    loop_.step(2000);
    EXPECT_FALSE(answered);
}

TEST_F(NetTest, CallbackMayStartTheNextRequest) {
    testnet::Server server([](const testnet::Request& q) { return testnet::reply(200, q.target); });
    std::vector<std::string> bodies;
    net().get(server.url("/first"), [&](const HttpResponse& r) {
        bodies.push_back(r.body);
        // Started while the first answer is still being delivered, so Net has to accept new
        // requests from inside a callback.
        net().get(server.url("/second"), [&](const HttpResponse& r2) { bodies.push_back(r2.body); });
    });
    ASSERT_TRUE(runUntil([&] { return bodies.size() == 2; }));
    EXPECT_EQ(bodies, (std::vector<std::string>{"/first", "/second"}));
}

struct BadRequest {
    const char* label;
    const char* url;  // nullptr = the test server's address
    engine::HttpHeaders headers;
    HttpBody body;
};
void PrintTo(const BadRequest& b, std::ostream* os) { *os << b.label; }

// NetTest is already a gtest fixture, so only the parameter part is added; TestWithParam would
// bring in a second Test base.
class NetBadRequestTest : public NetTest, public ::testing::WithParamInterface<BadRequest> {};

TEST_P(NetBadRequestTest, AnswersWithAnErrorAndSendsNothing) {
    testnet::Server server([](const testnet::Request&) { return testnet::reply(200, "ok"); });
    const BadRequest& b = GetParam();
    // Only a null pointer selects the server's address. The empty string of EmptyAddress is passed
    // on as it is, since it is the input under test.
    const std::string url = b.url ? std::string(b.url) : server.url("/collect");
    // fetch() also checks that the refusal comes through the callback in a later frame and not
    // inside request().
    auto r = fetch("POST", url, b.headers, b.body);
    EXPECT_TRUE(r.isError);
    EXPECT_FALSE(r.errorMessage.empty());
    EXPECT_TRUE(server.requests().empty());
}

// The server would answer 200 to whatever reached it, so an error shows that the request was
// stopped before sending. A line break in a header value, for one, would turn a single header into
// two on the wire.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetBadRequestTest,
    ::testing::Values(BadRequest{"HeaderWithLineBreak", nullptr, {{"X-Token", "abc\r\nX-Injected: 1"}}, HttpBody::text("x")},
                      BadRequest{"HeaderNameWithBlank", nullptr, {{"Bad Name", "v"}}, HttpBody::text("x")},
                      BadRequest{"FileScheme", "file:///etc/hostname", {}, HttpBody::none()},
                      BadRequest{"EmptyAddress", "", {}, HttpBody::none()},
                      BadRequest{"MissingBodyFile", nullptr, {}, HttpBody::file("/nonexistent/crashReport.log")}),
    [](const auto& info) { return std::string(info.param.label); });

class NetProbeTest : public NetTest {
protected:
    // Starts a probe, checks that it does not answer inside probe(), and
    // runs frames until it answers.
    std::optional<bool> probe(const std::string& host, int port, int timeoutMs) {
        // Keeps "no answer yet" apart from the answer false.
        std::optional<bool> answer;
        net().probe(host, port, timeoutMs, [&](bool ok) { answer = ok; });
        EXPECT_FALSE(answer.has_value()) << "answered inside probe()";
        EXPECT_TRUE(runUntil([&] { return answer.has_value(); }));
        return answer;
    }
};

TEST_F(NetProbeTest, OpensAListeningPortAndFailsOnARefusedOne) {
    int open = 0, closed = 0;
    int lfd = testnet::bindLoopback(open, true);
    int cfd = testnet::bindLoopback(closed, false);
    ASSERT_GE(lfd, 0);
    ASSERT_GE(cfd, 0);
    EXPECT_EQ(probe("127.0.0.1", open, 2000), true);
    EXPECT_EQ(probe("localhost", open, 2000), true);
    EXPECT_EQ(probe("127.0.0.1", closed, 2000), false);
    // This and the next four are bad arguments: an empty host, ports outside 1..65535, and hosts
    // with a user or a path part. The last two name the open port, so a true would mean that the
    // extra part had been dropped silently.
    EXPECT_EQ(probe("", open, 2000), false);
    EXPECT_EQ(probe("127.0.0.1", 0, 2000), false);
    EXPECT_EQ(probe("127.0.0.1", 70000, 2000), false);
    EXPECT_EQ(probe("user@127.0.0.1", open, 2000), false);
    EXPECT_EQ(probe("127.0.0.1/x", open, 2000), false);
    // Probes count as pending like requests do, and refused ones must not stay behind.
    EXPECT_EQ(net().pending(), 0);
    ::close(lfd);
    ::close(cfd);
}

TEST_F(NetProbeTest, GivesUpWhenTheServerNeverAnswers) {
    // A listening socket whose accept queue is full drops new connection
    // attempts, so the probe waits for its time-out.
    int port = 0;
    int fd = testnet::bindLoopback(port, true, /*backlog=*/0);
    ASSERT_GE(fd, 0);
    // Its result is not checked, because whether this connection still gets in is up to the
    // system; what counts is that the queue is full afterwards.
    probe("127.0.0.1", port, 300);  // fills the queue
    EXPECT_EQ(probe("127.0.0.1", port, 300), false);
    ::close(fd);
}

TEST_F(NetProbeTest, CancelledProbeNeverAnswers) {
    int port = 0;
    int fd = testnet::bindLoopback(port, true);
    ASSERT_GE(fd, 0);
    bool answered = false;
    auto id = net().probe("127.0.0.1", port, 2000, [&](bool) { answered = true; });
    // No frame has run since the start, so nothing can have been answered yet, and the cancel has
    // to find the probe.
    EXPECT_TRUE(net().cancel(id));
    loop_.step(200);
    EXPECT_FALSE(answered);
    ::close(fd);
}

// ---- answer size limits --------------------------------------------------------

struct LimitCase {
    const char* label;
    bool endless;
    size_t bodyBytes;   // the answer's body (a piece of it, when endless)
    size_t limit;       // 0: the default
    // Whether the answer should arrive whole or end as an error.
    bool fits;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.label; }

class NetLimitTest : public NetTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(NetLimitTest, AnswerPastItsLimitIsANetworkError) {
    const LimitCase& c = GetParam();
    testnet::Server server([&](const testnet::Request&) {
        testnet::Reply r = testnet::reply(200, std::string(c.bodyBytes, 'x'));
        r.endless = c.endless;
        return r;
    });
    std::optional<HttpResponse> answer;
    // Calls get() directly, because fetch() has no parameter for the limit.
    net().get(server.url("/big"), [&](const HttpResponse& r) { answer = r; }, {}, 10000, c.limit);
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    if (c.fits) {
        EXPECT_FALSE(answer->isError) << answer->errorMessage;
        EXPECT_EQ(answer->body.size(), c.bodyBytes);
    } else {
        EXPECT_TRUE(answer->isError);
        // Going past the limit must be reported as such and not show up as a time-out, which would
        // make an endless answer look like a slow server.
        EXPECT_FALSE(answer->timedOut);
        EXPECT_NE(answer->errorMessage.find("larger than"), std::string::npos) << answer->errorMessage;
        // What had arrived before the limit was reached is not handed over, so a cut-off body
        // can't be mistaken for a whole one.
        EXPECT_TRUE(answer->body.empty());
    }
}

// The limit itself is still allowed and one byte more is not. EndlessSmallAnswer sends pieces of
// 1000 bytes, each within the limit, so it can end only if the bytes are added up over the whole
// answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetLimitTest,
    ::testing::Values(LimitCase{"EndlessAnswer", true, 65536, 0, false},
                      LimitCase{"EndlessSmallAnswer", true, 1000, Net::kSmallMaxAnswerBytes, false},
                      LimitCase{"HugeAnswer", false, Net::kDefaultMaxAnswerBytes + 1, 0, false},
                      LimitCase{"PastTheSmallLimit", false, Net::kSmallMaxAnswerBytes + 1, Net::kSmallMaxAnswerBytes, false},
                      LimitCase{"LargeAnswerWithinTheDefault", false, 1u << 20, 0, true},
                      LimitCase{"ExactlyTheDefaultLimit", false, Net::kDefaultMaxAnswerBytes, 0, true},
                      LimitCase{"ExactlyTheSmallLimit", false, Net::kSmallMaxAnswerBytes, Net::kSmallMaxAnswerBytes, true},
                      LimitCase{"SmallAnswer", false, 1000, Net::kSmallMaxAnswerBytes, true}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- a headless loop: time-outs on the loop clock, waits for answers due ----------

class NetHeadlessTest : public NetTest {
protected:
    // Set before a test first calls net(), so the service never runs with the loop in its normal
    // mode.
    void SetUp() override { loop_.setHeadless(true); }
};

// The clock runs 2 s in one go, far faster than real time; the answer of a
// server that answers at once still comes within it.
TEST_F(NetHeadlessTest, AnswerDueByAFrameIsWaitedFor) {
    testnet::Server server([](const testnet::Request&) { return testnet::reply(200, "ok"); });
    std::optional<HttpResponse> answer;
    net().get(server.url("/"), [&](const HttpResponse& r) { answer = r; });
    // About 120 frames without a pause between them. The real time spent is tiny, so the answer
    // can arrive only if the loop waits for it.
    loop_.step(2000);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->isError) << answer->errorMessage;
    EXPECT_EQ(answer->body, "ok");
}

TEST_F(NetHeadlessTest, TimeOutIsCountedOnTheLoopClock) {
    int port = 0;
    int fd = testnet::bindLoopback(port, true);  // accepts, never answers
    ASSERT_GE(fd, 0);
    std::optional<HttpResponse> answer;
    engine::Ms answeredAt = -1;
    net().get("http://127.0.0.1:" + std::to_string(port) + "/", [&](const HttpResponse& r) {
        answer = r;
        // Taken inside the callback, since the loop's clock runs on to 1000 before the test looks
        // at it again.
        answeredAt = loop_.now();
    }, {}, 300);
    // Stops short of the 300 ms, so an answer here would mean a time-out that came too early.
    loop_.step(250);
    EXPECT_FALSE(answer.has_value());
    loop_.step(750);
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->isError);
    EXPECT_TRUE(answer->timedOut);
    EXPECT_GE(answeredAt, 300);
    // A time-out can be noticed only when a frame runs, so it may come up to one frame of 16.67 ms
    // late; the last term leaves room for rounding.
    EXPECT_LT(answeredAt, 300 + 1000.0 / 60.0 + 1e-6);
    EXPECT_EQ(net().pending(), 0);
    ::close(fd);
}

TEST_F(NetHeadlessTest, ProbeOfAFullQueueAnswersFalseOnTheLoopClock) {
    int port = 0;
    int fd = testnet::bindLoopback(port, true, /*backlog=*/0);
    ASSERT_GE(fd, 0);
    std::optional<bool> first, second;
    // Takes the place in the queue. Below it is only required to have answered, either way.
    net().probe("127.0.0.1", port, 300, [&](bool ok) { first = ok; });
    loop_.step(1000);
    net().probe("127.0.0.1", port, 300, [&](bool ok) { second = ok; });
    loop_.step(1000);
    ASSERT_TRUE(first.has_value());
    // With the queue full the connection is neither accepted nor refused, so false can come only
    // from the 300 ms running out within the step of 1000.
    EXPECT_EQ(second, std::optional<bool>(false));
    ::close(fd);
}

}  // namespace
