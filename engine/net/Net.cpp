/*
 * Runs HTTP requests and connection checks on one libcurl multi handle and gives each outcome to
 * its callback from poll(). Each call builds a Transfer, which owns its curl handle, request data
 * and partial answer, and start() puts it in transfers_. collect() moves it to ready_ once it has
 * finished, failed or timed out; a request refused early goes straight to ready_, which poll()
 * then empties into callbacks. Handles in transfers_ are attached to the multi handle and those in
 * ready_ are not, so detach a handle before its Transfer leaves transfers_.
 */
#include "engine/net/Net.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>

namespace engine {

namespace {

// libcurl's global set-up must come before its other calls. Every Net constructor calls this, so
// the flag lets the first do the work and makes a concurrent one wait for it.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isTokenChar(unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isToken(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return isTokenChar(static_cast<unsigned char>(c)); });
}

// A header value may hold any visible character, blanks and tabs, but no
// line break or other control character (which would start a new header).
bool isSafeHeaderValue(const std::string& s) {
    return std::none_of(s.begin(), s.end(), [](char ch) {
        unsigned char c = static_cast<unsigned char>(ch);
        return (c < 0x20 && c != '\t') || c == 0x7f;
    });
}

bool isSafeUrl(const std::string& s) {
    if (s.empty()) return false;
    return std::none_of(s.begin(), s.end(), [](char ch) {
        unsigned char c = static_cast<unsigned char>(ch);
        return c <= 0x20 || c == 0x7f;
    });
}

bool sameName(const std::string& a, const char* b) {
    std::string_view bv(b);
    if (a.size() != bv.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(bv[i])))
            return false;
    return true;
}

// The right end also loses CR and LF because curl passes header lines with their line ending: "
// text/html\r\n" becomes "text/html".
std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

// The state of one request or probe. curl keeps raw pointers to this object, its body and its
// error buffer, so it stays at one heap address while its unique_ptr moves between the lists.
struct Net::Transfer {
    RequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string body;  // request body; must outlive the transfer
    HttpResponse response;
    HttpCallback callback;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // The answer's size limit and what has come so far (headers and body).
    size_t maxAnswerBytes = kDefaultMaxAnswerBytes;
    size_t answerBytes = 0;
    bool tooLarge = false;
    // When it was sent, on the loop clock and in real time, and its time-out.
    Ms sentAt = 0;
    Clock::time_point sentReal{};
    Ms timeoutMs = kDefaultTimeoutMs;

    ~Transfer() {
        // The handle goes first because it still refers to the header list, the body and the error
        // buffer. It is null when the request was refused before a handle was made.
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }

    // Counts n more bytes of the answer's body; false once past the limit
    // (the callback then returns a short count, which ends the transfer). An
    // answer of exactly the limit is delivered: its headers do not count.
    bool take(size_t n) {
        // Comparing n with the room left avoids an overflowing sum. With a limit of 100 and 90
        // counted, 10 more bytes pass (10 > 10 is false) and 11 do not; min() keeps the unsigned
        // subtraction from wrapping.
        if (n > maxAnswerBytes - std::min(answerBytes, maxAnswerBytes)) {
            tooLarge = true;
            return false;
        }
        answerBytes += n;
        return true;
    }
    // The headers (of every answer of a redirect chain) have a bound of
    // their own.
    static constexpr size_t kMaxHeaderBytes = 256u << 10;
    size_t headerBytes = 0;
    bool takeHeader(size_t n) {
        if (n > kMaxHeaderBytes - std::min(headerBytes, kMaxHeaderBytes)) {
            tooLarge = true;
            return false;
        }
        headerBytes += n;
        return true;
    }

    // Returning less than curl offered ends the transfer with a write error. The tooLarge flag
    // that take() has set then lets collect() report the size limit instead of that error.
    static size_t onBody(char* p, size_t size, size_t n, void* self) {
        auto* t = static_cast<Transfer*>(self);
        if (!t->take(size * n)) return 0;
        t->response.body.append(p, size * n);
        return size * n;
    }
    static size_t onHeader(char* p, size_t size, size_t n, void* self) {
        auto* t = static_cast<Transfer*>(self);
        if (!t->takeHeader(size * n)) return 0;
        std::string_view line(p, size * n);
        if (line.substr(0, 5) == "HTTP/") {
            t->response.headers.clear();  // a new answer (after a redirect or a 100)
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            // Splitting at the first colon keeps later ones in the value, as in "X-Time: 10:20".
            // The blank line that ends the headers has no colon and adds nothing.
            t->response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        }
        return size * n;
    }

    // Drops the status and any partial body, but keeps the headers received so far. It neither
    // detaches the handle nor moves the transfer to ready_; the caller does both where needed.
    void fail(const std::string& why, bool timeout = false) {
        response.isError = true;
        response.timedOut = timeout;
        response.errorMessage = why;
        response.status = 0;
        response.body.clear();
    }
};

Net::Net(Loop& loop) : loop_(loop) {
    globalInit();
    multi_ = curl_multi_init();
    frameListener_ = loop_.addFrameListener([this](Ms) { poll(); }, Loop::Phase::Pre);
}

// Each handle is detached before its Transfer frees it, and the multi handle goes last, as libcurl
// requires. Requests still pending end without their callbacks being called.
Net::~Net() {
    loop_.removeFrameListener(frameListener_);
    for (auto& t : transfers_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    transfers_.clear();
    ready_.clear();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// A refused request leaves by the same way as a finished one: the caller gets an id it can cancel,
// and the callback waits for poll(). The id is read before the move empties t.
RequestId Net::failAtStart(std::unique_ptr<Transfer> t, const std::string& why) {
    loop_.print("net: " + why);
    const RequestId id = t->id;
    t->fail(why);
    ready_.push_back(std::move(t));
    return id;
}

// The options every transfer shares, then the transfer joins the others.
RequestId Net::start(std::unique_ptr<Transfer> t) {
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A headless loop counts the time-out on its own clock (collect()).
    if (!loop_.headless()) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t->timeoutMs));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    t->sentAt = loop_.now();
    t->sentReal = Clock::now();
    const RequestId id = t->id;
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK)
        return failAtStart(std::move(t), "cannot start a transfer");
    transfers_.push_back(std::move(t));
    return id;
}

RequestId Net::request(const std::string& method, const std::string& url, const HttpHeaders& headers,
                       const HttpBody& body, int timeoutMs, HttpCallback callback, size_t maxAnswerBytes) {
    auto t = std::make_unique<Transfer>();
    t->id = nextId_++;
    t->callback = std::move(callback);
    t->response.id = t->id;
    t->response.url = url;
    t->timeoutMs = timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs;
    t->maxAnswerBytes = maxAnswerBytes > 0 ? maxAnswerBytes : kDefaultMaxAnswerBytes;

    if (!isToken(method)) return failAtStart(std::move(t), "bad request method");
    if (!isSafeUrl(url)) return failAtStart(std::move(t), "bad address");
    bool hasExpect = false;
    for (auto& [name, value] : headers) {
        if (!isToken(name) || !isSafeHeaderValue(value))
            return failAtStart(std::move(t), "refused an unsafe header \"" + name + "\"");
        if (sameName(name, "Expect")) hasExpect = true;
    }

    switch (body.kind) {
        case HttpBody::Kind::None: break;
        case HttpBody::Kind::Text: t->body = body.data; break;
        case HttpBody::Kind::File: {
            std::ifstream in(body.data, std::ios::binary);
            if (!in) return failAtStart(std::move(t), "cannot read the body file " + body.data);
            t->body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (in.bad()) return failAtStart(std::move(t), "cannot read the body file " + body.data);
            break;
        }
    }

    CURL* e = curl_easy_init();
    if (!e) return failAtStart(std::move(t), "cannot start a transfer");
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // An announced length past the limit is refused before the body comes.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->maxAnswerBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());

    if (method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        // HEAD needs this option: with just a custom method name, curl would wait for a body that
        // a HEAD answer does not carry.
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        if (method == "POST" || body.kind != HttpBody::Kind::None) {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // curl does not copy this data, so it must point at the Transfer's own string, not the
            // caller's. The explicit size allows zero bytes inside the body and makes an empty
            // POST send length 0.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
        }
        if (method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    for (auto& [name, value] : headers) {
        // In curl's header lists "Name:" with no value removes a header, while "Name;" sends it
        // empty. The Expect line below uses the removing form.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        t->headerList = curl_slist_append(t->headerList, line.c_str());
    }
    // No "100-continue" round trip before a body unless the caller asks.
    if (!hasExpect) t->headerList = curl_slist_append(t->headerList, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
    return start(std::move(t));
}

// Wraps the yes-or-no answer in an ordinary callback, so time-outs, cancel() and delivery work as
// for a request. Success means curl ended without an error; no HTTP status is involved.
RequestId Net::probe(const std::string& host, int port, int timeoutMs, ProbeAnswer answer) {
    auto t = std::make_unique<Transfer>();
    t->id = nextId_++;
    t->timeoutMs = timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs;
    t->callback = [answer = std::move(answer)](const HttpResponse& r) {
        if (answer) answer(!r.isError);
    };
    // A host name or address only: nothing that would change the address.
    const bool goodHost = !host.empty() && isSafeUrl(host) && host.find_first_of("/?#@[]\\%") == std::string::npos;
    if (!goodHost || port <= 0 || port > 65535) return failAtStart(std::move(t), "bad probe address");
    // A colon marks the host as an IPv6 address, which a URL needs in brackets: "::1" and port 80
    // give "[::1]:80". The caller passes it bare, since brackets were refused above.
    const bool ipv6 = host.find(':') != std::string::npos;
    t->response.url = "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";

    CURL* e = curl_easy_init();
    if (!e) return failAtStart(std::move(t), "cannot start a transfer");
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, t->response.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
    // Connect and stop: nothing is sent, and the connection closes with the
    // transfer. The host itself is checked, never a proxy.
    curl_easy_setopt(e, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    return start(std::move(t));
}

// A running transfer must be detached before erase() destroys it and frees its handle. One in
// ready_ is already detached, so erasing it is enough to stop its callback.
bool Net::cancel(RequestId id) {
    for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
        if ((*it)->id == id) {
            curl_multi_remove_handle(static_cast<CURLM*>(multi_), (*it)->easy);
            transfers_.erase(it);
            return true;
        }
    }
    for (auto it = ready_.begin(); it != ready_.end(); ++it) {
        if ((*it)->id == id) {
            ready_.erase(it);
            return true;
        }
    }
    return false;
}

// A finished answer still counts until poll() takes it out for delivery.
int Net::pending() const { return static_cast<int>(transfers_.size() + ready_.size()); }

// Makes one pass without waiting. Finished transfers are taken out before the headless time-out
// check, so an answer that comes in the same pass as its time-out is delivered as an answer.
void Net::collect() {
    if (transfers_.empty()) return;
    CURLM* m = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(m, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // The handle and result are copied first because msg is no longer valid after
        // curl_multi_remove_handle().
        CURL* e = msg->easy_handle;
        CURLcode result = msg->data.result;
        auto it = std::find_if(transfers_.begin(), transfers_.end(), [e](auto& t) { return t->easy == e; });
        if (it == transfers_.end()) continue;
        Transfer& t = **it;
        // Tested before the result code, because a transfer stopped by take() ends as a write
        // error whose text would not name the limit.
        if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            t.fail("the answer is larger than " + std::to_string(t.maxAnswerBytes) + " bytes");
        } else if (result == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
            t.response.status = status;
        } else {
            t.fail(t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(result), result == CURLE_OPERATION_TIMEDOUT);
        }
        curl_multi_remove_handle(m, e);
        ready_.push_back(std::move(*it));
        transfers_.erase(it);
    }
    if (!loop_.headless()) return;
    const Ms now = loop_.now();
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        Transfer& t = **it;
        // With a time-out of 5000, a transfer sent at loop time 1000 is kept at 5999 and fails at
        // 6000.
        if (now - t.sentAt < t.timeoutMs) {
            ++it;
            continue;
        }
        t.fail("timed out after " + std::to_string(static_cast<long>(t.timeoutMs)) + " ms", true);
        curl_multi_remove_handle(m, t.easy);
        ready_.push_back(std::move(*it));
        it = transfers_.erase(it);
    }
}

void Net::awaitAnswersDueBy(Ms t) {
    CURLM* m = static_cast<CURLM*>(multi_);
    for (;;) {
        collect();
        // The shortest real wait after which some transfer is no longer due.
        double waitMs = -1;
        const auto nowReal = Clock::now();
        for (auto& tr : transfers_) {
            // A transfer sent at loop time 1000 is owed 16 ms of real time when t is 1016. If 4 ms
            // have passed, 12 remain, and the smallest remainder becomes the wait. One that has
            // used up its share stays in transfers_ but no longer holds the loop.
            const double due = std::min(t - tr->sentAt, tr->timeoutMs);
            const double waited = std::chrono::duration<double, std::milli>(nowReal - tr->sentReal).count();
            if (waited < due && (waitMs < 0 || due - waited < waitMs)) waitMs = due - waited;
        }
        // Still negative when no transfer has real time left to wait for, including when the list
        // is empty.
        if (waitMs < 0) return;
        // Short slices: an answer found wakes the wait at once, and the
        // name look-up of a transfer is looked at again soon.
        curl_multi_poll(m, nullptr, 0, static_cast<int>(std::clamp(std::ceil(waitMs), 1.0, 20.0)), nullptr);
    }
}

void Net::poll() {
    if (loop_.headless()) awaitAnswersDueBy(loop_.now());
    else collect();
    // Callbacks may start or cancel requests: the finished ones are already
    // out of the lists.
    std::vector<std::unique_ptr<Transfer>> done = std::move(ready_);
    // A moved-from vector has no promised content, so it is emptied explicitly. A request refused
    // during a callback below lands in it and is answered by the next poll().
    ready_.clear();
    for (auto& t : done) {
        if (!t->callback) continue;
        const HttpResponse& r = t->response;
        loop_.guard([&] { t->callback(r); });
    }
}

}  // namespace engine
