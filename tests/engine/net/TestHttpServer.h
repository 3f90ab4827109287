/*
 * Turns a handler function into a live loopback endpoint and keeps a record of what clients sent.
 * The constructor binds the socket and starts a thread that accepts a connection, parses the
 * request, stores it, calls the handler and writes its reply, all before accepting the next. The
 * stop flag and the request list are shared with the test's thread under one mutex. A condition
 * variable and a pipe let the destructor interrupt a delayed reply or an idle poll, so the join
 * need not wait for either.
 */
#pragma once
// A tiny HTTP/1.1 server for the network tests: one thread, plain sockets,
// on 127.0.0.1 at a port the system picks. Each connection carries one
// request; the handler's reply is sent (after its delay) and the connection
// closed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testnet {

struct Request {
    std::string method, target, body;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    // Returns the first match. A missing header and an empty one both give an empty string;
    // count() tells them apart.
    std::string header(const std::string& lowerName) const {
        for (auto& [n, v] : headers)
            if (n == lowerName) return v;
        return {};
    }
    int count(const std::string& lowerName) const {
        return static_cast<int>(std::count_if(headers.begin(), headers.end(), [&](auto& h) { return h.first == lowerName; }));
    }
};

struct Reply {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    int delayMs = 0;  // wait this long before answering
    // Sends `body` over and over, with no length, until the client hangs up.
    bool endless = false;
};

inline Reply reply(int status, std::string body, int delayMs = 0) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.delayMs = delayMs;
    return r;
}

// Binds 127.0.0.1 at a free port. With listen false the port is reserved but
// refuses connections.
inline int bindLoopback(int& port, bool listen, int backlog = 16) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    // Binding to port 0 made the system choose, so the real number has to be read back.
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    if (listen) ::listen(fd, backlog);
    return fd;
}

class Server {
public:
    using Handler = std::function<Reply(const Request&)>;

    explicit Server(Handler h) : handler_(std::move(h)) {
        listenFd_ = bindLoopback(port_, true);
        if (::pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
        thread_ = std::thread([this] { run(); });
    }
    ~Server() {
        {
            // The flag changes under the mutex so that a delayed serve() cannot test it and then
            // miss the notify.
            std::lock_guard<std::mutex> lk(m_);
            stop_ = true;
        }
        cv_.notify_all();
        // Wakes the poll in run(). The odd cast discards a result that some C libraries insist on
        // having checked.
        if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
        thread_.join();
        ::close(listenFd_);
        if (wake_[0] >= 0) ::close(wake_[0]);
        if (wake_[1] >= 0) ::close(wake_[1]);
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Returns a copy, since the server thread may append at any moment.
    std::vector<Request> requests() {
        std::lock_guard<std::mutex> lk(m_);
        return requests_;
    }

private:
    void run() {
        for (;;) {
            pollfd p[2] = {{listenFd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) continue;
            // The wake byte is never read, so the pipe stays readable. It is tested before the
            // listening socket, so a waiting connection is not accepted once shutdown is seen.
            if (p[1].revents) return;
            if (!(p[0].revents & POLLIN)) continue;
            int c = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            serve(c);
            ::close(c);
            std::lock_guard<std::mutex> lk(m_);
            if (stop_) return;
        }
    }

    static bool readSome(int c, std::string& buf) {
        char tmp[4096];
        pollfd p{c, POLLIN, 0};
        // Gives up on a client that stays silent for 5 seconds; each call starts a new wait.
        if (::poll(&p, 1, 5000) <= 0) return false;
        ssize_t n = ::recv(c, tmp, sizeof tmp, 0);
        if (n <= 0) return false;
        buf.append(tmp, static_cast<size_t>(n));
        return true;
    }

    void serve(int c) {
        std::string buf;
        size_t end;
        while ((end = buf.find("\r\n\r\n")) == std::string::npos)
            if (!readSome(c, buf)) return;
        Request req;
        std::string head = buf.substr(0, end);
        size_t lineEnd = head.find("\r\n");
        std::string first = head.substr(0, lineEnd);
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is substr(4, 2), "/a".
        size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
        req.method = first.substr(0, sp1);
        req.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
        size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            size_t e = head.find("\r\n", pos);
            // The head was cut before its final line break, so the last header line ends at the
            // end of the string.
            if (e == std::string::npos) e = head.size();
            std::string line = head.substr(pos, e - pos);
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                // Taking unsigned char matters: tolower is undefined for negative char values.
                std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
                std::string value = line.substr(colon + 1);
                while (!value.empty() && value.front() == ' ') value.erase(0, 1);
                req.headers.emplace_back(name, value);
            }
            pos = e + 2;
        }
        size_t length = 0;
        if (auto cl = req.header("content-length"); !cl.empty()) length = std::stoul(cl);
        // Reads may have gone past the blank line, so the body starts with whatever is already
        // buffered after its four bytes.
        req.body = buf.substr(end + 4);
        while (req.body.size() < length)
            if (!readSome(c, req.body)) return;
        {
            // Stored before the handler and any delay, so a test can see a request still awaiting
            // its reply. The lock is released first, so a handler may itself call requests().
            std::lock_guard<std::mutex> lk(m_);
            requests_.push_back(req);
        }
        Reply rep = handler_(req);
        if (rep.delayMs > 0) {
            std::unique_lock<std::mutex> lk(m_);
            // True only when the server is stopping; the client then gets a close with no reply.
            // The wait releases the mutex.
            if (cv_.wait_for(lk, std::chrono::milliseconds(rep.delayMs), [this] { return stop_; })) return;
        }
        std::string out = "HTTP/1.1 " + std::to_string(rep.status) + " Status\r\n";
        for (auto& [n, v] : rep.headers) out += n + ": " + v + "\r\n";
        if (rep.endless) {
            sendEndless(c, out + "Connection: close\r\n\r\n", rep.body.empty() ? std::string(65536, 'x') : rep.body);
            return;
        }
        out += "Content-Length: " + std::to_string(rep.body.size()) + "\r\nConnection: close\r\n\r\n" + rep.body;
        ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
    }

    void sendEndless(int c, const std::string& head, const std::string& piece) {
        if (::send(c, head.data(), head.size(), MSG_NOSIGNAL) < 0) return;
        for (;;) {
            {
                std::lock_guard<std::mutex> lk(m_);
                if (stop_) return;
            }
            pollfd p{c, POLLOUT, 0};
            // The 100 ms limit brings the loop back to the stop flag even when the client has
            // stopped reading.
            if (::poll(&p, 1, 100) < 0) return;
            if (!(p.revents & POLLOUT)) {
                if (p.revents & (POLLERR | POLLHUP)) return;
                continue;
            }
            // MSG_DONTWAIT keeps a full socket buffer from blocking the thread; EAGAIN just means
            // try again. MSG_NOSIGNAL turns a hang-up into an error return instead of a SIGPIPE
            // that would end the test process.
            if (::send(c, piece.data(), piece.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN) return;
        }
    }

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::vector<Request> requests_;
    std::thread thread_;
};

}  // namespace testnet
