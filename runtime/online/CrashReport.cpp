#include "runtime/online/CrashReport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

#include "engine/device/Device.h"
#include "engine/files/Files.h"
#include "engine/scene/Scene.h"
#include "runtime/core/BuildSettings.h"
#include "runtime/core/Globals.h"
#include "runtime/core/Settings.h"
#include "runtime/core/Sheets.h"
#include "runtime/online/ServiceAddress.h"

namespace vh {

namespace {

// Whole numbers are written without a fraction, as the log has always had them.
nlohmann::ordered_json number(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15) return static_cast<long long>(v);
    return v;
}

std::string localDate() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[128];
    size_t n = std::strftime(buf, sizeof buf, "%c", &tm);
    return std::string(buf, n);
}

// How many bytes at the start of `now` are the last bytes of `sent`: the
// records of the log that the upload carried and that are still in it. The
// log only grows at its end and loses whole uploads at its start, so the
// longest such overlap is that part.
size_t carriedPrefix(const std::string& sent, const std::string& now) {
    for (size_t k = std::min(sent.size(), now.size()); k > 0; --k)
        if (now.compare(0, k, sent, sent.size() - k, k) == 0) return k;
    return 0;
}

// At most `limit` bytes of a text, cut before a UTF-8 sequence.
std::string cut(std::string s, size_t limit) {
    if (s.size() <= limit) return s;
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
    return s;
}

// Where the first whole record of `text` starts: every record's text begins
// with its "date" member, a record holds no nested object and a quote inside
// a string is always escaped, so this sequence marks a record's start and
// nothing else.
size_t firstRecordStart(std::string_view text) {
    size_t at = text.find("{\"date\":");
    return at == std::string_view::npos ? text.size() : at;
}

bool writeAllTo(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// The last `n` bytes of the file (fewer when it is shorter).
std::optional<std::string> readTail(const std::string& path, size_t n) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const size_t size = static_cast<size_t>(st.st_size);
        const size_t want = std::min(n, size);
        std::string buf(want, '\0');
        size_t got = 0;
        while (got < want) {
            ssize_t r = ::pread(fd, buf.data() + got, want - got, static_cast<off_t>(size - want + got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        if (got == want) out = std::move(buf);
    }
    ::close(fd);
    return out;
}

// The log's size in bytes; nothing when it is missing or not a file.
std::optional<size_t> logSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<size_t>(st.st_size);
}

}  // namespace

CrashRecord CrashRecord::now(const std::string& message, const std::string& stack) {
    CrashRecord r;
    r.date = localDate();
    r.deviceID = engine::device().deviceId();
    // The settings record is loaded once its version is known (the start-up
    // always gives it one).
    if (!settings.versione.empty()) {
        r.lang = settings.lang;
        r.lastUpdate = settings.lastUpdate;
        r.lastTestiUpdate = settings.lastTestiUpdate;
    }
    r.versione = vh::versione;
    auto* manager = engine::loop().findService<engine::SceneManager>();
    std::string scene = manager ? manager->currentName() : std::string();
    r.scena = scene.empty() ? "no scena" : scene;
    r.platform = isApple ? "apple" : "android";
    r.error = message;
    r.stackTrace = stack;
    return r;
}

nlohmann::ordered_json CrashRecord::toJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["date"] = date;
    j["deviceID"] = deviceID;
    if (lang) j["lang"] = *lang;
    j["versione"] = versione;
    if (lastUpdate) j["lastUpdate"] = number(*lastUpdate);
    if (lastTestiUpdate) j["lastTestiUpdate"] = number(*lastTestiUpdate);
    j["scena"] = scena;
    j["platform"] = platform;
    j["error"] = error;
    j["stackTrace"] = stackTrace;
    return j;
}

CrashReporter::CrashReporter(engine::Loop& loop) : loop_(loop) {}

CrashReporter::~CrashReporter() = default;

void CrashReporter::install() {
    if (listener_ != 0) return;
    std::weak_ptr<CrashReporter*> w = token_;
    listener_ = loop_.addUnhandledErrorListener([w](engine::UnhandledError& e) {
        if (auto t = w.lock()) (*t)->handle(e);
    });
}

bool CrashReporter::trimLog(size_t room) {
    auto& files = engine::files();
    auto path = files.path(engine::Folder::Documents, kLogFile);
    if (!path) return false;
    auto size = logSize(*path);
    if (!size || *size + room <= kMaxLogBytes) return true;
    // Only the newest whole records are kept, within half the cap, so that
    // the next records are appended again before the log is cut once more.
    const size_t keep = kMaxLogBytes / 2 > room ? kMaxLogBytes / 2 - room : 0;
    auto tail = readTail(*path, keep);
    if (!tail) {
        engine::print("crash report: cannot read the end of the log to cut it");
        return false;
    }
    std::string_view kept(*tail);
    kept.remove_prefix(firstRecordStart(kept));
    engine::print("crash report: the log is cut to its newest records");
    if (kept.empty()) return files.remove(engine::Folder::Documents, kLogFile);
    return files.write(engine::Folder::Documents, kLogFile, kept);
}

bool CrashReporter::append(const CrashRecord& record) {
    CrashRecord r = record;
    r.error = cut(std::move(r.error), kMaxFieldBytes);
    r.stackTrace = cut(std::move(r.stackTrace), kMaxFieldBytes);
    // Text that is not UTF-8 (an error message from outside) is written with
    // replacement characters rather than lost.
    const std::string text = r.toJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    auto path = engine::files().path(engine::Folder::Documents, kLogFile);
    if (!path) return false;
    // A log past its cap loses its oldest records first.
    trimLog(text.size());
    // The record goes at the end of the file, which is not read again; a write
    // that fails half way (a full disk) is taken back, so the log never holds
    // half a record.
    int fd = ::open(path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        engine::print("crash report: cannot open the log: " + std::string(std::strerror(errno)));
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && !(ok = writeAllTo(fd, text.data(), text.size()))) {
        engine::print("crash report: cannot write the log: " + std::string(std::strerror(errno)));
        if (::ftruncate(fd, st.st_size) != 0) engine::print("crash report: cannot take back a half record");
    }
    if (ok) (void)::fdatasync(fd);
    ::close(fd);
    return ok;
}

std::optional<std::string> CrashReporter::uploadUrl() {
    const std::string code = buildSetting("productCode");
    if (code.empty() || code.find_first_of("/?#%. ") != std::string::npos) {
        engine::print("crash report: no product code is set");
        return std::nullopt;
    }
    auto base = serviceBase("productServer", Transport::Secure);
    if (!base) return std::nullopt;
    return *base + "/product/" + code + "/crashReport.php";
}

void CrashReporter::handle(engine::UnhandledError& error) {
    // The error is handled at once: the platform shows nothing and play goes
    // on while the upload runs.
    error.handled = true;
    const std::string message = error.message;
    try {
        append(CrashRecord::now(error.message, error.stack));
        std::weak_ptr<CrashReporter*> w = token_;
        if (!upload([w, message] {
                if (auto t = w.lock()) (*t)->exitDecision(message);
            }))
            exitDecision(message);
    } catch (const std::exception& e) {
        engine::print(std::string("crash report: ") + e.what());
    }
}

bool CrashReporter::upload(std::function<void()> then) {
    auto& files = engine::files();
    trimLog(0);
    if (!files.exists(engine::Folder::Documents, kLogFile)) return false;
    auto sent = files.read(engine::Folder::Documents, kLogFile);
    if (!sent) return false;
    auto url = uploadUrl();
    if (!url) {
        engine::print("Network error!");
        if (then) loop_.post(then);
        return true;
    }
    send(*url, *sent, std::move(then));
    return true;
}

bool CrashReporter::uploadTo(const std::string& url, std::function<void()> then, std::optional<int> onlyStatus) {
    auto& files = engine::files();
    trimLog(0);
    if (!files.exists(engine::Folder::Documents, kLogFile)) return false;
    auto sent = files.read(engine::Folder::Documents, kLogFile);
    if (!sent) return false;
    send(url, *sent, std::move(then), onlyStatus);
    return true;
}

void CrashReporter::send(const std::string& url, const std::string& sent, std::function<void()> then,
                         std::optional<int> onlyStatus) {
    ++pending_;
    std::weak_ptr<CrashReporter*> w = token_;
    engine::net().post(
        url, engine::HttpBody::text(sent),
        [w, sent, then, onlyStatus](const engine::HttpResponse& r) {
            if (auto t = w.lock()) {
                --(*t)->pending_;
                (*t)->uploaded(sent, r, onlyStatus);
            }
            if (then) then();
        },
        {{"Content-Type", "text/plain"}});
}

void CrashReporter::uploaded(const std::string& sent, const engine::HttpResponse& r, std::optional<int> onlyStatus) {
    if (r.isError) {
        engine::print("Network error!");
        return;
    }
    if (onlyStatus ? r.status != *onlyStatus : (r.status < 200 || r.status > 299)) {
        engine::print("Upload failed: status " + std::to_string(r.status));
        return;
    }
    engine::print("Upload complete!");
    auto& files = engine::files();
    auto now = files.read(engine::Folder::Documents, kLogFile);
    if (!now) return;
    size_t carried = carriedPrefix(sent, *now);
    if (carried == 0) return;
    if (carried == now->size()) files.remove(engine::Folder::Documents, kLogFile);
    else files.write(engine::Folder::Documents, kLogFile, std::string_view(*now).substr(carried));
}

void CrashReporter::exitDecision(const std::string& message) {
    if (isReleasedSheetError(message)) {
        engine::print("SHEET ERROR");
        engine::device().exitApplication(1);
        return;
    }
    engine::print("no exit");
}

CrashReporter& crashReporter() { return engine::loop().service<CrashReporter>(); }

}  // namespace vh
