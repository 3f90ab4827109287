#pragma once
// A virtual X server (Xvfb) for the tests that draw in a real window: started
// on the first use, on a display number the server picks itself (so that
// tests running side by side never share one), stopped at the end of the
// test program.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace displaytest {

class XServer {
public:
    // The running server's display name (":N"), starting it when needed;
    // "" when Xvfb cannot be started (why() says why).
    static XServer& shared() {
        static XServer s;
        return s;
    }
    const std::string& display() {
        if (!tried_) start();
        return display_;
    }
    const std::string& why() const { return why_; }
    ~XServer() { stop(); }

private:
    XServer() = default;

    void start() {
        tried_ = true;
        int fds[2];
        if (::pipe(fds) != 0) {
            why_ = "no pipe";
            return;
        }
        pid_ = ::fork();
        if (pid_ < 0) {
            why_ = "cannot fork";
            return;
        }
        if (pid_ == 0) {
            ::close(fds[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives the tests
            int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) {
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
            std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                     "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // Xvfb writes its display number and a line break once it is ready.
        std::string number;
        char c = 0;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) {
            why_ = "Xvfb did not start (is the xvfb package installed? ./setup.sh installs it)";
            stop();
            return;
        }
        display_ = ":" + number;
    }

    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int st = 0;
            ::waitpid(pid_, &st, 0);
            pid_ = -1;
        }
    }

    bool tried_ = false;
    pid_t pid_ = -1;
    std::string display_, why_;
};

}  // namespace displaytest
