#include "engine/net/Net.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>

namespace engine {

namespace {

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

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

struct Net::Transfer {
    RequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string body;  // request body; must outlive the transfer
    HttpResponse response;
    HttpCallback callback;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }

    static size_t onBody(char* p, size_t size, size_t n, void* self) {
        static_cast<Transfer*>(self)->response.body.append(p, size * n);
        return size * n;
    }
    static size_t onHeader(char* p, size_t size, size_t n, void* self) {
        auto* t = static_cast<Transfer*>(self);
        std::string_view line(p, size * n);
        if (line.substr(0, 5) == "HTTP/") {
            t->response.headers.clear();  // a new answer (after a redirect or a 100)
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            t->response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        }
        return size * n;
    }
};

Net::Net(Loop& loop) : loop_(loop) {
    globalInit();
    multi_ = curl_multi_init();
    frameListener_ = loop_.addFrameListener([this](Ms) { poll(); }, Loop::Phase::Pre);
}

Net::~Net() {
    loop_.removeFrameListener(frameListener_);
    for (auto& t : transfers_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    transfers_.clear();
    failedAtStart_.clear();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

RequestId Net::request(const std::string& method, const std::string& url, const HttpHeaders& headers,
                       const HttpBody& body, int timeoutMs, HttpCallback callback) {
    auto t = std::make_unique<Transfer>();
    t->id = nextId_++;
    t->callback = std::move(callback);
    t->response.id = t->id;
    t->response.url = url;
    const RequestId id = t->id;

    auto failNow = [&](const std::string& why) {
        loop_.print("net: " + why);
        t->response.isError = true;
        t->response.errorMessage = why;
        failedAtStart_.push_back(std::move(t));
        return id;
    };

    if (!isToken(method)) return failNow("bad request method");
    if (!isSafeUrl(url)) return failNow("bad address");
    bool hasExpect = false;
    for (auto& [name, value] : headers) {
        if (!isToken(name) || !isSafeHeaderValue(value)) return failNow("refused an unsafe header \"" + name + "\"");
        if (sameName(name, "Expect")) hasExpect = true;
    }

    switch (body.kind) {
        case HttpBody::Kind::None: break;
        case HttpBody::Kind::Text: t->body = body.data; break;
        case HttpBody::Kind::File: {
            std::ifstream in(body.data, std::ios::binary);
            if (!in) return failNow("cannot read the body file " + body.data);
            t->body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (in.bad()) return failNow("cannot read the body file " + body.data);
            break;
        }
    }

    CURL* e = curl_easy_init();
    if (!e) return failNow("cannot start a transfer");
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());

    if (method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        if (method == "POST" || body.kind != HttpBody::Kind::None) {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
        }
        if (method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    for (auto& [name, value] : headers) {
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        t->headerList = curl_slist_append(t->headerList, line.c_str());
    }
    // No "100-continue" round trip before a body unless the caller asks.
    if (!hasExpect) t->headerList = curl_slist_append(t->headerList, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) return failNow("cannot start a transfer");
    transfers_.push_back(std::move(t));
    return id;
}

bool Net::cancel(RequestId id) {
    for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
        if ((*it)->id == id) {
            curl_multi_remove_handle(static_cast<CURLM*>(multi_), (*it)->easy);
            transfers_.erase(it);
            return true;
        }
    }
    for (auto it = failedAtStart_.begin(); it != failedAtStart_.end(); ++it) {
        if ((*it)->id == id) {
            failedAtStart_.erase(it);
            return true;
        }
    }
    return false;
}

int Net::pending() const { return static_cast<int>(transfers_.size() + failedAtStart_.size()); }

void Net::poll() {
    std::vector<std::unique_ptr<Transfer>> done = std::move(failedAtStart_);
    failedAtStart_.clear();

    if (!transfers_.empty()) {
        CURLM* m = static_cast<CURLM*>(multi_);
        int running = 0;
        curl_multi_perform(m, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* e = msg->easy_handle;
            CURLcode result = msg->data.result;
            auto it = std::find_if(transfers_.begin(), transfers_.end(), [e](auto& t) { return t->easy == e; });
            if (it == transfers_.end()) continue;
            Transfer& t = **it;
            if (result == CURLE_OK) {
                long status = 0;
                curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
                t.response.status = status;
            } else {
                t.response.isError = true;
                t.response.timedOut = result == CURLE_OPERATION_TIMEDOUT;
                t.response.errorMessage = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(result);
                t.response.body.clear();
            }
            curl_multi_remove_handle(m, e);
            done.push_back(std::move(*it));
            transfers_.erase(it);
        }
    }

    // Callbacks may start or cancel requests: the finished ones are already
    // out of the lists.
    for (auto& t : done) {
        if (!t->callback) continue;
        const HttpResponse& r = t->response;
        loop_.guard([&] { t->callback(r); });
    }
}

bool Net::probe(const std::string& host, int port, int timeoutMs) {
    if (host.empty() || port <= 0 || port > 65535) return false;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0) return false;

    bool connected = false;
    for (addrinfo* ai = list; ai && !connected; ai = ai->ai_next) {
        int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            for (;;) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                if (left <= 0) break;
                pollfd p{fd, POLLOUT, 0};
                int r = ::poll(&p, 1, static_cast<int>(left));
                if (r < 0 && errno == EINTR) continue;
                if (r > 0) {
                    int err = 0;
                    socklen_t len = sizeof err;
                    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) connected = true;
                }
                break;
            }
        }
        ::close(fd);
        if (Clock::now() >= deadline) break;
    }
    ::freeaddrinfo(list);
    return connected;
}

}  // namespace engine
