#pragma once
// HTTP requests and a TCP connection probe.
//
// Requests run on libcurl's multi interface, driven from a loop frame
// listener: each frame moves every transfer on without blocking the loop,
// and each answer (or network error) is delivered as a callback on the loop,
// through its error boundary, never inside request() itself.
//
// Only http and https addresses are fetched (also on redirects); HTTPS
// checks the server's certificate and host name. Host names belong to the
// caller's settings.
//
// Every answer has a size limit (headers and body together): an answer that
// passes it ends the transfer as a network error, so an endless or huge
// answer costs no more than the limit.
//
// A headless loop (Loop::headless) runs its clock by hand, far faster than
// real time. There a request's time-out is counted on the loop clock, and at
// every frame the network waits, in real time, for the answers that would
// have arrived by the frame's time: a request sent at loop time s and not
// answered yet holds the frame at time t until it answers or until t - s
// (at most its time-out) of real time has passed since it was sent. So a
// server that answers at once is answered within the next frames, whatever
// the script's pace, and one that never answers ends as timed out once the
// loop clock passes its time-out.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/loop/Loop.h"

namespace engine {

// Identifies a request; 0 is never a valid id.
using RequestId = uint64_t;

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The body of a request: nothing, a text, or the content of a file (an
// absolute path, read when the request is made).
struct HttpBody {
    enum class Kind { None, Text, File };
    Kind kind = Kind::None;
    std::string data;  // the text, or the file's path

    static HttpBody none() { return {}; }
    static HttpBody text(std::string t) { return {Kind::Text, std::move(t)}; }
    static HttpBody file(std::string path) { return {Kind::File, std::move(path)}; }
};

struct HttpResponse {
    RequestId id = 0;
    std::string url;
    // Network error: no answer from the server (refused, unreachable, name
    // not found, certificate refused, time-out, unreadable body file...).
    bool isError = false;
    bool timedOut = false;
    std::string errorMessage;
    // The server's answer, when isError is false. Any status counts as an
    // answer (500 included).
    long status = 0;
    std::string body;
    HttpHeaders headers;  // response headers, names as the server sent them
};

using HttpCallback = std::function<void(const HttpResponse&)>;

// The answer of a connection check: true when a connection could be opened.
using ProbeAnswer = std::function<void(bool online)>;

// A connection check that answers later, on the loop (Net::probe), or a
// check with an answer known at once (a test's fixed answer, given as a
// callable returning bool). Empty: no check set.
class ConnectionProbe {
public:
    ConnectionProbe() = default;
    template <class F>
        requires std::is_invocable_v<F&, ProbeAnswer>
    ConnectionProbe(F f) : start_(std::move(f)) {}
    template <class F>
        requires(std::is_invocable_r_v<bool, F&> && !std::is_invocable_v<F&, ProbeAnswer>)
    ConnectionProbe(F f) : start_([f = std::move(f)](const ProbeAnswer& answer) mutable { answer(f()); }) {}

    explicit operator bool() const { return static_cast<bool>(start_); }
    // Starts the check; `answer` is called once.
    void operator()(ProbeAnswer answer) const { start_(std::move(answer)); }

private:
    std::function<void(ProbeAnswer)> start_;
};

class Net {
public:
    static constexpr int kDefaultTimeoutMs = 30000;
    // Answer size limits: the default, and the one for the small answers of
    // the version check, push and analytics.
    static constexpr size_t kDefaultMaxAnswerBytes = 4u << 20;
    static constexpr size_t kSmallMaxAnswerBytes = 64u << 10;

    explicit Net(Loop& loop);
    ~Net();
    Net(const Net&) = delete;
    Net& operator=(const Net&) = delete;

    // Starts a request ("GET", "POST", ...). The callback runs on the loop
    // once the answer or the failure is known. A request that cannot even
    // start (bad address, unsafe header, missing body file) still answers,
    // with isError, at the next frame. timeoutMs <= 0 means the default.
    // An answer larger than maxAnswerBytes (0: the default) ends as a
    // network error.
    RequestId request(const std::string& method, const std::string& url, const HttpHeaders& headers,
                      const HttpBody& body, int timeoutMs, HttpCallback callback, size_t maxAnswerBytes = 0);
    RequestId get(const std::string& url, HttpCallback callback, const HttpHeaders& headers = {},
                  int timeoutMs = kDefaultTimeoutMs, size_t maxAnswerBytes = 0) {
        return request("GET", url, headers, HttpBody::none(), timeoutMs, std::move(callback), maxAnswerBytes);
    }
    RequestId post(const std::string& url, const HttpBody& body, HttpCallback callback,
                   const HttpHeaders& headers = {}, int timeoutMs = kDefaultTimeoutMs, size_t maxAnswerBytes = 0) {
        return request("POST", url, headers, body, timeoutMs, std::move(callback), maxAnswerBytes);
    }
    // Stops a request; its callback is never called. False when unknown or
    // already answered.
    bool cancel(RequestId id);
    // Requests started and not yet answered or cancelled.
    int pending() const;

    // Moves every transfer on and delivers finished answers. The frame
    // listener calls it; the driver and tests may call it too. On a headless
    // loop it first waits for the answers due by now() (see the top).
    void poll();

    // The connection check: opens a TCP connection to host:port and closes
    // it at once, without blocking the loop (the name look-up and the
    // connection run inside the transfers). `answer` runs on the loop, like
    // a request's callback, with true when the connection could be opened
    // within timeoutMs (the look-up included). A bad host or port answers
    // false at the next frame. Cancel it with cancel().
    RequestId probe(const std::string& host, int port, int timeoutMs, ProbeAnswer answer);

private:
    struct Transfer;
    using Clock = std::chrono::steady_clock;
    RequestId failAtStart(std::unique_ptr<Transfer> t, const std::string& why);
    RequestId start(std::unique_ptr<Transfer> t);
    // Moves the transfers on and takes out the finished ones (and, on a
    // headless loop, the ones past their time-out on the loop clock).
    void collect();
    // Headless: blocks in real time until no transfer is due by loop time t.
    void awaitAnswersDueBy(Ms t);
    Loop& loop_;
    void* multi_ = nullptr;  // CURLM*
    ListenerId frameListener_ = 0;
    RequestId nextId_ = 1;
    std::vector<std::unique_ptr<Transfer>> transfers_;
    std::vector<std::unique_ptr<Transfer>> ready_;  // finished, to be delivered
};

// The network service of the current loop.
inline Net& net() { return Loop::current().service<Net>(); }

}  // namespace engine
