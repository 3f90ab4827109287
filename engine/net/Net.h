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
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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

class Net {
public:
    static constexpr int kDefaultTimeoutMs = 30000;

    explicit Net(Loop& loop);
    ~Net();
    Net(const Net&) = delete;
    Net& operator=(const Net&) = delete;

    // Starts a request ("GET", "POST", ...). The callback runs on the loop
    // once the answer or the failure is known. A request that cannot even
    // start (bad address, unsafe header, missing body file) still answers,
    // with isError, at the next frame. timeoutMs <= 0 means the default.
    RequestId request(const std::string& method, const std::string& url, const HttpHeaders& headers,
                      const HttpBody& body, int timeoutMs, HttpCallback callback);
    RequestId get(const std::string& url, HttpCallback callback, const HttpHeaders& headers = {},
                  int timeoutMs = kDefaultTimeoutMs) {
        return request("GET", url, headers, HttpBody::none(), timeoutMs, std::move(callback));
    }
    RequestId post(const std::string& url, const HttpBody& body, HttpCallback callback,
                   const HttpHeaders& headers = {}, int timeoutMs = kDefaultTimeoutMs) {
        return request("POST", url, headers, body, timeoutMs, std::move(callback));
    }
    // Stops a request; its callback is never called. False when unknown or
    // already answered.
    bool cancel(RequestId id);
    // Requests started and not yet answered or cancelled.
    int pending() const;

    // Moves every transfer on and delivers finished answers. The frame
    // listener calls it; the driver and tests may call it too.
    void poll();

    // Opens a TCP connection to host:port and closes it at once. Blocks the
    // caller for up to timeoutMs (plus the name look-up). True when the
    // connection could be opened.
    static bool probe(const std::string& host, int port, int timeoutMs);

private:
    struct Transfer;
    void finish(std::unique_ptr<Transfer> t);
    Loop& loop_;
    void* multi_ = nullptr;  // CURLM*
    ListenerId frameListener_ = 0;
    RequestId nextId_ = 1;
    std::vector<std::unique_ptr<Transfer>> transfers_;
    std::vector<std::unique_ptr<Transfer>> failedAtStart_;
};

// The network service of the current loop.
inline Net& net() { return Loop::current().service<Net>(); }

}  // namespace engine
