#pragma once
// The version-notice module `popup`: at every application start and resume
// it asks the maker's product server whether there is a notice for this
// version ("/product/checkver.php?os=ios|and&n=<appName>&v=<appVersion>",
// HTTPS, host: build setting productServer) and shows it as a native alert.
//
// The answer (VersionNotice) is JSON: {"status": "OK", "data": {STATUS,
// ONETIME, DATA, OK, CANCEL, URL, TITLE, TXT}}, every member text. A notice
// is shown when STATUS is "1", unless ONETIME is "1" and DATA equals the
// settings' alertOnetimeData, which then takes DATA. "Ok" opens URL (only an
// http or https address); an alert with "Ok" alone is a forced update, and on
// Google builds the game quits when it closes.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/device/Device.h"
#include "engine/loop/Loop.h"
#include "engine/net/Net.h"

namespace vh {

// The product server's answer, decoded tolerantly: a member of the wrong
// type counts as empty text (numbers count as their decimal text).
struct VersionNoticeRecord {
    std::string status;
    struct Data {
        std::string STATUS, ONETIME, OK, CANCEL, URL, TITLE, TXT;
        nlohmann::json DATA;   // the notice's identifier, as sent (null when absent)
    } data;

    // What an alert shows of the server's texts: a longer TITLE or TXT is
    // cut (at a character boundary, "..." added), so an answer cannot make
    // the alert take a long time or a lot of memory to lay out.
    static constexpr size_t kMaxTitleBytes = 200;
    static constexpr size_t kMaxTextBytes = 2000;

    // Nothing when the text is not JSON (or nests deeper than the bound of
    // engine::parseJson) or is not an object.
    static std::optional<VersionNoticeRecord> fromText(const std::string& text);
};

class VersionNotice {
public:
    explicit VersionNotice(engine::Loop& loop);
    ~VersionNotice();
    VersionNotice(const VersionNotice&) = delete;
    VersionNotice& operator=(const VersionNotice&) = delete;

    // The version and notice check: the connection probe, then, once it
    // answers on the loop, the request. Stops quietly when the probe fails.
    void request();
    // Handles the product server's answer.
    void networkListener(const engine::HttpResponse& response);

    // The connection probe; checkInternetConnection() when empty. The driver
    // and the tests point it at their own server.
    engine::ConnectionProbe probe;

    // The address of the check; nothing when no product server is set.
    static std::optional<std::string> requestUrl();
    // The alert this module shows now (0: none).
    engine::AlertId openAlert() const { return alert_; }

private:
    void showNotice(const VersionNoticeRecord::Data& data);
    void alertClosed(engine::AlertId id, const engine::AlertEvent& e, const VersionNoticeRecord::Data& data,
                     const std::vector<std::string>& buttons);
    engine::AlertId alert_ = 0;
    std::shared_ptr<VersionNotice*> token_ = std::make_shared<VersionNotice*>(this);
};

// The version-notice module of this run.
VersionNotice& popup();

}  // namespace vh
