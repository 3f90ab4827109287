/*
 * Gives access to files in three folders (resource, documents, temporary), each named by a folder
 * and a relative name. A folder's path is worked out on first use unless a setter gave it, then
 * kept in the object. Named operations pass through path(), which refuses names that could climb
 * out, and those that change files first ask writable(), which refuses the resource folder.
 * Writing, appending and copying all go through AtomicFile, so a target holds either its old
 * content or the complete new one. The JSON functions sit on top of read() and write() and limit
 * nesting depth before decoding.
 */
#include "engine/files/Files.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

namespace engine {

namespace {

namespace fs = std::filesystem;

// Size of the read buffers and the largest step AtomicFile::write() takes between two questions to
// the write hook.
constexpr std::size_t kChunk = 64 * 1024;

// One hook for the whole process, not one per Files object. While none is set, the tests in
// AtomicFile skip it and writing goes on.
Files::WriteHook& writeHook() {
    static Files::WriteHook hook;
    return hook;
}

// path() joins folder and name with its own '/', so folders are kept without a trailing one. The
// size test leaves the root "/" whole.
std::string stripSlash(std::string d) {
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    return d;
}

// Normalising works on the text alone, without looking at the disk: "/home/game/." becomes
// "/home/game/", and stripSlash then drops the slash. If the current directory cannot be found,
// the path stays as given.
std::string absolutePath(const std::string& dir) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(dir), ec);
    if (ec) return stripSlash(dir);
    return stripSlash(p.lexically_normal().string());
}

// create_directories also returns false when the folder already exists, so its result is ignored
// and stat decides: true means a directory is there now, whoever made it.
bool makeDirs(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder that only we can enter: a real directory (no symlink), ours,
// without access for group and others.
bool isPrivateDir(const std::string& dir) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return false;
    // The mask 077 covers the group and other bits: mode 0750 leaves 050 and is refused, 0700
    // leaves 0 and passes.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// An existing folder is acceptable, but EEXIST says nothing about its owner, type or mode, so the
// check runs in both cases.
bool makePrivateDir(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return isPrivateDir(dir);
}

// write() may take fewer bytes than offered, so the loop goes on from where it stopped. A call
// interrupted by a signal is repeated; on other errors errno is left for the caller.
bool writeAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// A rename is a change to the directory, so the directory itself must be synced for the new name
// to survive a power loss. This is best effort: the file is already in place, and a failure here
// is not reported.
void syncDirOf(const std::string& path) {
    std::string dir = fs::path(path).parent_path().string();
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// A file being written beside its target: nothing is visible at the target
// until commit() renames it over; if the object goes away first, the
// temporary file is deleted.
class AtomicFile {
public:
    explicit AtomicFile(std::string target) : target_(std::move(target)) {}
    ~AtomicFile() { abort(); }

    // The temporary file lies in the target's own directory because rename() cannot cross file
    // systems: "saves/a.json" is written as "saves/.a.json.tmp-" plus six random characters. The
    // directory must already exist. Changing this name pattern means changing isOwnTemporaryName()
    // too.
    bool open() {
        fs::path t(target_);
        std::string dir = t.parent_path().string();
        if (dir.empty()) dir = ".";
        tmp_ = dir + "/." + t.filename().string() + ".tmp-XXXXXX";
        // mkostemp fills in the X's inside tmp_ itself, so tmp_ then holds the real name. On
        // failure it is cleared, or abort() would try to delete a file that was never made.
        fd_ = ::mkostemp(tmp_.data(), O_CLOEXEC);
        if (fd_ < 0) {
            tmp_.clear();
            return false;
        }
        // Keep the permissions of the file being replaced; new files are
        // private to the player.
        struct stat st {};
        mode_t mode = (::stat(target_.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0600;
        ::fchmod(fd_, mode);
        return true;
    }

    // The hook is asked before each chunk, with the bytes written so far, and can stop the write
    // by returning false. For 150000 bytes it sees 0, 65536 and 131072, then 150000 from commit().
    // With no data the loop does not run, and commit() leaves an empty file.
    bool write(const char* p, std::size_t n) {
        while (n > 0) {
            std::size_t len = n < kChunk ? n : kChunk;
            if (writeHook() && !writeHook()(target_, written_)) return false;
            if (!writeAll(fd_, p, len)) return false;
            p += len;
            n -= len;
            written_ += len;
        }
        return true;
    }

    // The order matters: the data is synced before the rename, so that after a crash the target's
    // name does not stand for content that never reached the disk. On any failure the old target
    // stays, and abort() removes the temporary file.
    bool commit() {
        if (writeHook() && !writeHook()(target_, written_)) return false;
        if (::fsync(fd_) != 0) return false;
        int fd = fd_;
        // Given up before close(), since the descriptor must not be closed a second time by
        // abort(), even when close() reports an error.
        fd_ = -1;
        if (::close(fd) != 0) return false;
        if (::rename(tmp_.c_str(), target_.c_str()) != 0) return false;
        // The temporary name no longer exists after the rename; clearing it leaves abort() nothing
        // to delete.
        tmp_.clear();
        syncDirOf(target_);
        return true;
    }

    // Can run at any stage and more than once; after a successful commit() it does nothing.
    // Files::write() and append() print errno after the AtomicFile in writePath() is destroyed, so
    // the clean-up calls here must not change it.
    void abort() {
        int saved = errno;  // keep the cause of the failure for the caller
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (!tmp_.empty()) {
            ::unlink(tmp_.c_str());
            tmp_.clear();
        }
        errno = saved;
    }

private:
    std::string target_;
    // tmp_ and fd_ record what abort() still has to undo: an empty tmp_ means no file to delete,
    // an fd_ of -1 nothing to close.
    std::string tmp_;
    int fd_ = -1;
    std::size_t written_ = 0;
};

// Opens a regular file for reading; -1 when missing, unreadable or not a
// regular file.
int openRegular(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    // Opening a directory for reading succeeds, so the type has to be tested. Asking the
    // descriptor rather than the path ensures that the file tested is the one read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads a whole file descriptor; false on a read error.
bool readAll(int fd, std::string& out) {
    // Data is appended to out, so callers pass an empty string; after a read error it holds the
    // part read until then.
    char buf[kChunk];
    for (;;) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) return true;
        out.append(buf, static_cast<std::size_t>(r));
    }
}

const char* folderName(Folder f) {
    switch (f) {
        case Folder::Resource: return "resource";
        case Folder::Documents: return "documents";
        case Folder::Temporary: return "temporary";
    }
    return "?";
}

}  // namespace

Files::Files(Loop& loop) : loop_(loop) {}

void Files::setWriteHook(WriteHook hook) { writeHook() = std::move(hook); }

// Both names go into the default documents and temporary paths, which are worked out once. Call
// this before either folder is first used; later it does not move a folder already resolved.
void Files::setAppName(std::string org, std::string app) {
    org_ = std::move(org);
    app_ = std::move(app);
}

void Files::setResourceDir(const std::string& dir) { resource_ = absolutePath(dir); }

void Files::setDocumentsDir(const std::string& dir) {
    // The path is kept even if the folder cannot be created; later writes there then fail and
    // report it themselves.
    documents_ = absolutePath(dir);
    if (!makeDirs(documents_)) loop_.print("files: cannot create the documents folder " + documents_);
}

void Files::setTempDir(const std::string& dir) {
    temp_ = absolutePath(dir);
    fs::path p(temp_);
    // mkdir makes one level only, so the parents come first. Only the last level is created with
    // mode 0700.
    if (p.has_parent_path()) makeDirs(p.parent_path().string());
    if (::mkdir(temp_.c_str(), 0700) != 0 && errno != EEXIST)
        loop_.print("files: cannot create the temporary folder " + temp_);
}

const std::string& Files::resourceDir() {
    if (resource_.empty()) {
        // SDL hands over a string the caller must free. Without a base path the current directory
        // serves, and SDL_free accepts the null pointer.
        char* base = SDL_GetBasePath();
        resource_ = absolutePath(base ? std::string(base) : std::string("."));
        SDL_free(base);
    }
    return resource_;
}

const std::string& Files::documentsDir() {
    if (documents_.empty()) {
        // SDL creates this folder itself and returns it with a trailing separator, which
        // absolutePath removes. In the fallback setDocumentsDir both creates the folder and fills
        // documents_.
        char* pref = SDL_GetPrefPath(org_.c_str(), app_.c_str());
        if (pref) {
            documents_ = absolutePath(pref);
            SDL_free(pref);
        } else {
            const char* home = std::getenv("HOME");
            setDocumentsDir(std::string(home ? home : ".") + "/.local/share/" + org_ + "/" + app_);
        }
    }
    return documents_;
}

// Takes the first candidate that proves private. For app "demo" and user 1000 these are "demo"
// under XDG_RUNTIME_DIR, then "/tmp/demo-1000", then "/tmp/demo-1000-" with a random ending, and
// last "tmp" in the documents folder.
const std::string& Files::tempDir() {
    if (temp_.empty()) {
        std::string candidate;
        const char* xdg = std::getenv("XDG_RUNTIME_DIR");
        if (xdg && xdg[0] == '/' && isPrivateDir(xdg)) {
            candidate = std::string(xdg) + "/" + app_;
            if (makePrivateDir(candidate)) temp_ = candidate;
        }
        if (temp_.empty()) {
            candidate = "/tmp/" + app_ + "-" + std::to_string(::geteuid());
            if (makePrivateDir(candidate)) temp_ = candidate;
        }
        if (temp_.empty()) {
            // The usual name is taken by someone else or is not private:
            // make a fresh private folder instead.
            std::string tmpl = "/tmp/" + app_ + "-" + std::to_string(::geteuid()) + "-XXXXXX";
            // mkdtemp creates the folder with mode 0700 and writes its name into tmpl. The name
            // differs on each run, so files left here are not found again by the next one.
            if (::mkdtemp(tmpl.data())) {
                temp_ = tmpl;
            } else {
                loop_.print("files: cannot create a private temporary folder");
                temp_ = documentsDir() + "/tmp";
                makePrivateDir(temp_);
            }
        }
    }
    return temp_;
}

const std::string& Files::dir(Folder f) {
    switch (f) {
        case Folder::Resource: return resourceDir();
        case Folder::Documents: return documentsDir();
        case Folder::Temporary: return tempDir();
    }
    // Reached only by a value outside the enumeration.
    return resourceDir();
}

// Refuses empty names, absolute names, names with a zero byte (which would cut the path short in
// system calls) and any ".." between slashes. "a/../b" is refused even though it stays inside,
// while "a..b" passes, as whole components are compared.
bool Files::isSafeName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    // With <= a trailing slash gives one last empty component, which is harmless: substr at
    // exactly size() is allowed.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> Files::path(Folder f, std::string_view name) {
    if (!isSafeName(name)) {
        loop_.print("files: refused a name outside the " + std::string(folderName(f)) + " folder: \"" +
                    std::string(name) + "\"");
        return std::nullopt;
    }
    return dir(f) + "/" + std::string(name);
}

bool Files::writable(Folder f, std::string_view name) {
    if (f == Folder::Resource) {
        loop_.print("files: the resource folder is read only: \"" + std::string(name) + "\"");
        return false;
    }
    return true;
}

// True only for a regular file that can be opened for reading; a directory or an unreadable file
// counts as absent.
bool Files::exists(Folder f, std::string_view name) {
    auto p = path(f, name);
    if (!p) return false;
    int fd = openRegular(*p);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::optional<std::string> Files::readPath(const std::string& path) {
    int fd = openRegular(path);
    if (fd < 0) return std::nullopt;
    std::string out;
    bool ok = readAll(fd, out);
    ::close(fd);
    if (!ok) return std::nullopt;
    return out;
}

// Each early return destroys the AtomicFile, which deletes the temporary file and leaves the old
// target as it was.
bool Files::writePath(const std::string& path, std::string_view data) {
    AtomicFile out(path);
    if (!out.open()) return false;
    if (!out.write(data.data(), data.size())) return false;
    return out.commit();
}

std::optional<std::string> Files::read(Folder f, std::string_view name) {
    auto p = path(f, name);
    if (!p) return std::nullopt;
    return readPath(*p);
}

bool Files::write(Folder f, std::string_view name, std::string_view data) {
    if (!writable(f, name)) return false;
    auto p = path(f, name);
    if (!p) return false;
    if (!writePath(*p, data)) {
        loop_.print("files: cannot write " + *p + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

// Reads the old content and writes old and new together as a fresh file, so a failed append leaves
// the file unchanged. The cost grows with the whole file, not with the added data. A missing file
// counts as empty.
bool Files::append(Folder f, std::string_view name, std::string_view data) {
    if (!writable(f, name)) return false;
    auto p = path(f, name);
    if (!p) return false;
    std::string content;
    int fd = ::open(p->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        bool ok = readAll(fd, content);
        ::close(fd);
        if (!ok) {
            loop_.print("files: cannot read " + *p + " to append to it");
            return false;
        }
    } else if (errno != ENOENT) {
        loop_.print("files: cannot open " + *p + " to append to it");
        return false;
    }
    content.append(data);
    if (!writePath(*p, content)) {
        loop_.print("files: cannot write " + *p + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

CopyResult Files::copy(Folder srcFolder, std::string_view srcName, Folder dstFolder, std::string_view dstName) {
    auto src = path(srcFolder, srcName);
    if (!src) return CopyResult::SourceOpenFailed;
    if (!writable(dstFolder, dstName)) return CopyResult::DestinationOpenFailed;
    auto dst = path(dstFolder, dstName);
    if (!dst) return CopyResult::DestinationOpenFailed;

    // The source is opened before the AtomicFile, so a missing source leaves no trace at the
    // destination. The copy does not take over the source's permissions: AtomicFile::open()
    // decides them.
    int in = openRegular(*src);
    if (in < 0) return CopyResult::SourceOpenFailed;

    AtomicFile out(*dst);
    if (!out.open()) {
        ::close(in);
        return CopyResult::DestinationOpenFailed;
    }
    char buf[kChunk];
    for (;;) {
        ssize_t r = ::read(in, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            ::close(in);
            return CopyResult::ReadFailed;
        }
        if (r == 0) break;
        // A read returns at most kChunk bytes, so each one makes a single step in AtomicFile and
        // one question to the hook.
        if (!out.write(buf, static_cast<std::size_t>(r))) {
            ::close(in);
            return CopyResult::WriteFailed;
        }
    }
    ::close(in);
    return out.commit() ? CopyResult::Ok : CopyResult::WriteFailed;
}

bool Files::remove(Folder f, std::string_view name) {
    if (!writable(f, name)) return false;
    auto p = path(f, name);
    if (!p) return false;
    // A missing file also gives false, without a message.
    return ::unlink(p->c_str()) == 0;
}

// Renames to the first free numbered name: "save.json" with tag "bad" becomes "save.json.bad-1",
// or "-2" if that is taken, up to 9999. The result is relative to the same folder, so it can be
// passed back to read() or remove(). With nothing to move it returns nullopt silently.
std::optional<std::string> Files::moveAside(Folder f, std::string_view name, std::string_view tag) {
    if (!writable(f, name)) return std::nullopt;
    auto p = path(f, name);
    if (!p) return std::nullopt;
    struct stat st {};
    if (::lstat(p->c_str(), &st) != 0) return std::nullopt;
    for (int n = 1; n < 10000; ++n) {
        std::string aside = std::string(name) + "." + std::string(tag) + "-" + std::to_string(n);
        std::string target = dir(f) + "/" + aside;
        // rename() would silently replace an existing file, so only a name that lstat reports as
        // missing is used. Any other error counts as taken.
        if (::lstat(target.c_str(), &st) == 0 || errno != ENOENT) continue;
        if (::rename(p->c_str(), target.c_str()) != 0) {
            loop_.print("files: cannot move " + *p + " aside: " + std::strerror(errno));
            return std::nullopt;
        }
        syncDirOf(target);
        return aside;
    }
    loop_.print("files: no free name to move " + *p + " aside");
    return std::nullopt;
}

namespace {

// ".<name>.tmp-XXXXXX": the temporary name AtomicFile::open() makes.
bool isOwnTemporaryName(const std::string& n) {
    constexpr std::string_view kMark = ".tmp-";
    constexpr std::size_t kRandom = 6;
    if (n.size() < 1 + 1 + kMark.size() + kRandom || n[0] != '.') return false;
    // In ".save.tmp-Ab12Cd" (16 characters) the mark must start at 16 - 6 - 5 = 5. Measuring from
    // the end lets the name itself contain ".tmp-".
    std::size_t mark = n.size() - kRandom - kMark.size();
    if (std::string_view(n).substr(mark, kMark.size()) != kMark) return false;
    for (std::size_t i = n.size() - kRandom; i < n.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(n[i]))) return false;
    return true;
}

}  // namespace

// Must not run while a write into this folder is under way, since its temporary file matches as
// well. Only the folder itself is searched, not its subfolders. A folder that cannot be listed
// ends the loop and counts as nothing removed.
int Files::removeStaleTemporaries(Folder f) {
    if (f == Folder::Resource) return 0;
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(dir(f), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        if (!isOwnTemporaryName(n) || !it->is_regular_file(ec)) continue;
        if (::unlink(it->path().c_str()) == 0) {
            ++removed;
            loop_.print("files: removed " + n + ", left by an interrupted write");
        }
    }
    return removed;
}

namespace {

// Whether a JSON text nests arrays and objects deeper than maxDepth. Exact
// for valid JSON (brackets inside strings do not count); what it says of
// text that is not JSON does not matter, as the parser refuses that anyway.
bool nestsDeeperThan(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 1, "[1]" passes, while the second bracket of "[[1]]" makes the depth 2
            // and ends the scan.
            if (++depth > maxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

std::optional<nlohmann::json> parseJson(std::string_view text, int maxDepth) {
    // The parser keeps its own nesting on the heap, but the decoded value's
    // copy, comparison and dump recurse: a document too deep for them is
    // refused before it is decoded.
    if (nestsDeeperThan(text, maxDepth)) return std::nullopt;
    // With exceptions off, invalid text, empty text included, yields a discarded value, which
    // becomes nullopt. The valid document "null" still returns a value.
    nlohmann::json v = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (v.is_discarded()) return std::nullopt;
    return v;
}

std::optional<nlohmann::json> Files::loadJson(Folder f, std::string_view name) {
    auto text = read(f, name);
    if (!text) return std::nullopt;
    // A missing file, invalid JSON and too deep a document all give nullopt; only the last is told
    // apart by a message, at the price of a second scan on failure.
    auto v = parseJson(*text);
    if (!v && text->size() > 0) {
        // Tell a document refused for its depth from one that is not JSON.
        if (nestsDeeperThan(*text, kMaxJsonDepth))
            loop_.print("files: " + std::string(name) + " nests deeper than " + std::to_string(kMaxJsonDepth) +
                        " levels; not read");
    }
    return v;
}

bool Files::saveJson(Folder f, std::string_view name, const nlohmann::json& value, int indent) {
    std::string text;
    try {
        // Invalid UTF-8 in a string is replaced rather than thrown on. The text is complete before
        // write() starts, so a value that cannot be encoded leaves the existing file alone.
        text = value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception& e) {
        loop_.print(std::string("files: cannot encode JSON: ") + e.what());
        return false;
    }
    return write(f, name, text);
}

}  // namespace engine
