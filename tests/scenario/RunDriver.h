#pragma once
// Runs a driver executable as a child process, in a fresh folder of its own,
// and collects its exit status and output.
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace scenario {

struct RunResult {
    int status = -1;          // exit status; -1 when the child did not exit normally
    std::string out, err;
};

inline std::string readWhole(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline void writeWhole(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary);
    f << data;
}

// A temporary folder, removed with its content at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string tmpl = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/vh-scenario-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path_ = buf.data();
    }
    ~TempDir() {
        if (!path_.empty() && !getenv("VH_KEEP_TEST_DIRS")) {
            std::string cmd = "rm -rf '" + path_ + "'";
            if (std::system(cmd.c_str()) != 0) {
            }
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string sub(const std::string& name) const {
        std::string p = path_ + "/" + name;
        ::mkdir(p.c_str(), 0700);
        return p;
    }

private:
    std::string path_;
};

// Runs exe with args; stdout and stderr go to files in dir.
inline RunResult runProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& dir) {
    RunResult r;
    std::string outPath = dir + "/stdout.txt", errPath = dir + "/stderr.txt";
    pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        int o = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0) _exit(127);
        dup2(o, 1);
        dup2(e, 2);
        if (chdir(dir.c_str()) != 0) _exit(127);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(exe.c_str()));
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int st = 0;
    while (waitpid(pid, &st, 0) < 0) {
    }
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = readWhole(outPath);
    r.err = readWhole(errPath);
    return r;
}

}  // namespace scenario
