#pragma once
// Crash reports of release builds. The start-up installs the handler as the
// listener of the loop's unhandled errors; an error that escapes the game's
// code is then recorded, sent to the maker's product server and play goes on
// (except after the released-descriptor error, which ends the game once its
// upload has answered).
//
// The log "crashReport.log" in the documents folder holds the JSON texts of
// the crash records one after the other, with nothing between them. The
// upload is an HTTPS POST of the whole log as "text/plain" to
// "/product/<productCode>/crashReport.php" (build settings productServer and
// productCode). Only an answer with a 2xx status removes what that upload
// carried; records appended meanwhile stay for the next upload.
//
// The log is capped (kMaxLogBytes): a record is appended at the end without
// reading the log, and a log that would pass the cap first loses its oldest
// records, down to half the cap. A record's error and stack trace are cut at
// kMaxFieldBytes each.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/loop/Loop.h"
#include "engine/net/Net.h"

namespace vh {

struct CrashRecord {
    std::string date;                       // local date and time, strftime "%c"
    std::string deviceID;
    std::optional<std::string> lang;        // absent before the settings are loaded
    std::string versione;
    std::optional<double> lastUpdate;       // absent likewise
    std::optional<double> lastTestiUpdate;  // absent likewise
    std::string scena;                      // the scene shown, or "no scena"
    std::string platform;                   // "apple" or "android"
    std::string error;
    std::string stackTrace;

    // A record of an error now, from the game's state.
    static CrashRecord now(const std::string& message, const std::string& stack);
    // The members in their order (absent ones left out).
    nlohmann::ordered_json toJson() const;
    std::string text() const { return toJson().dump(); }
};

class CrashReporter {
public:
    static constexpr const char* kLogFile = "crashReport.log";
    static constexpr size_t kMaxLogBytes = 256 * 1024;
    static constexpr size_t kMaxFieldBytes = 32 * 1024;

    explicit CrashReporter(engine::Loop& loop);
    ~CrashReporter();
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    // Installs the handler as the loop's unhandled-error listener (once).
    void install();
    bool installed() const { return listener_ != 0; }
    // The handler: records, uploads, marks the error handled.
    void handle(engine::UnhandledError& error);

    // Appends one record to the log; false when the log cannot be written.
    static bool append(const CrashRecord& record);
    // Cuts the log to its newest whole records when `room` more bytes would
    // take it past the cap; false when it cannot.
    static bool trimLog(size_t room);
    // Sends the whole log; `then` runs once the answer (or the network error)
    // is known. False (and `then` not called) when there is no log.
    bool upload(std::function<void()> then);
    // The same upload to another address of the product server (the opening
    // cinematic sends a log left by an earlier run to a path of its own).
    // With `onlyStatus`, only an answer of exactly that status removes what
    // the upload carried; otherwise any 2xx answer does.
    bool uploadTo(const std::string& url, std::function<void()> then, std::optional<int> onlyStatus = std::nullopt);
    // The upload's address; nothing when the product server or the product
    // code is not set.
    static std::optional<std::string> uploadUrl();

    // Uploads started and not answered yet.
    int pendingUploads() const { return pending_; }

private:
    void exitDecision(const std::string& message);
    void uploaded(const std::string& sent, const engine::HttpResponse& r, std::optional<int> onlyStatus);
    void send(const std::string& url, const std::string& sent, std::function<void()> then,
              std::optional<int> onlyStatus = std::nullopt);
    engine::Loop& loop_;
    engine::ListenerId listener_ = 0;
    int pending_ = 0;
    std::shared_ptr<CrashReporter*> token_ = std::make_shared<CrashReporter*>(this);
};

// The crash reporter of this run.
CrashReporter& crashReporter();

}  // namespace vh
