#include "runtime/online/CrashReport.h"

#include <cmath>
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

bool CrashReporter::append(const CrashRecord& record) {
    // Text that is not UTF-8 (an error message from outside) is written with
    // replacement characters rather than lost.
    std::string text = record.toJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return engine::files().append(engine::Folder::Documents, kLogFile, text);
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
