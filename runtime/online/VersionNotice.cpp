/*
 * Fetches a notice from the product server, decodes it and shows it as a native alert. request
 * runs the connection probe and then the HTTP call, whose answer goes to networkListener; that
 * filters the notice, records its DATA in the settings and hands it to showNotice. alertClosed
 * then acts on the player's choice. The callbacks between these steps hold token_ weakly, so an
 * answer that comes after the module is gone is dropped. alert_ holds the id of the open alert, so
 * a new notice can replace it.
 */
#include "runtime/online/VersionNotice.h"

#include "engine/files/Files.h"

#include "runtime/core/Funzioni.h"
#include "runtime/core/Globals.h"
#include "runtime/core/Settings.h"
#include "runtime/online/ServiceAddress.h"

namespace vh {

namespace {

// Lets the flag tests compare with "1" whatever JSON form was sent: "1", 1 and 1.0 all give "1",
// while 1.5 gives "1.5". A boolean, null, array or object gives empty text, as a missing key does.
std::string text(const nlohmann::json& j, const char* key) {
    if (!j.is_object()) return {};
    auto it = j.find(key);
    if (it == j.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
    if (it->is_number()) {
        double d = it->get<double>();
        if (d == static_cast<double>(static_cast<long long>(d))) return std::to_string(static_cast<long long>(d));
        return it->dump();
    }
    return {};
}

// At most `limit` bytes of the text, cut before a UTF-8 sequence so that the
// result stays valid, with "..." when something was left out.
std::string shortened(std::string s, size_t limit) {
    if (s.size() <= limit) return s;
    // s[cut] is the first byte left out. If a two-byte character fills bytes 199 and 200 and the
    // limit is 200, s[200] is a continuation byte, so the cut moves back to 199 and drops the
    // whole character. The dots come on top of the limit.
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    s.resize(cut);
    return s + "...";
}

}  // namespace

std::optional<VersionNoticeRecord> VersionNoticeRecord::fromText(const std::string& body) {
    auto parsed = engine::parseJson(body);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const nlohmann::json& j = *parsed;
    VersionNoticeRecord r;
    r.status = text(j, "status");
    auto d = j.find("data");
    // Without a "data" object the record is still returned, with empty members; its STATUS is then
    // not "1", so networkListener shows nothing.
    if (d != j.end() && d->is_object()) {
        r.data.STATUS = text(*d, "STATUS");
        r.data.ONETIME = text(*d, "ONETIME");
        r.data.OK = text(*d, "OK");
        r.data.CANCEL = text(*d, "CANCEL");
        r.data.URL = text(*d, "URL");
        r.data.TITLE = shortened(text(*d, "TITLE"), VersionNoticeRecord::kMaxTitleBytes);
        r.data.TXT = shortened(text(*d, "TXT"), VersionNoticeRecord::kMaxTextBytes);
        // Kept as JSON instead of going through text(), because networkListener compares and
        // stores the identifier in the form it was sent.
        if (auto id = d->find("DATA"); id != d->end()) r.data.DATA = *id;
    }
    return r;
}

VersionNotice::VersionNotice(engine::Loop&) {}

VersionNotice::~VersionNotice() = default;

std::optional<std::string> VersionNotice::requestUrl() {
    auto base = serviceBase("productServer", Transport::Secure);
    if (!base) return std::nullopt;
    return *base + "/product/checkver.php?os=" + (isApple ? "ios" : "and") + "&n=" + queryValue(appName) +
           "&v=" + queryValue(appVersion);
}

void VersionNotice::request() {
    std::weak_ptr<VersionNotice*> w = token_;
    auto ask = [w](bool online) {
        auto url = online ? requestUrl() : std::nullopt;
        // The module may have been destroyed while the probe ran. requestUrl is static, so calling
        // it before this test touches no member.
        if (!url || w.expired()) return;
        engine::net().get(*url, [w](const engine::HttpResponse& r) {
            if (auto t = w.lock()) (*t)->networkListener(r);
        }, {}, engine::Net::kDefaultTimeoutMs, engine::Net::kSmallMaxAnswerBytes);
    };
    if (probe) probe(ask);
    else checkInternetConnection(ask);
}

void VersionNotice::networkListener(const engine::HttpResponse& response) {
    if (response.isError) {
        engine::print("Network error!");
        return;
    }
    // Only a successful answer carries a notice: an error page (a 500 whose
    // body happens to decode, a 404) is not shown.
    if (response.status < 200 || response.status > 299) {
        engine::print("popup: the server answered " + std::to_string(response.status) + "; no notice");
        return;
    }
    auto notice = VersionNoticeRecord::fromText(response.body);
    // Two separate flags must agree: the outer status tells that the answer is good, the inner
    // STATUS that there is a notice to show.
    if (!notice || notice->status != "OK") return;
    const auto& data = notice->data;
    if (data.STATUS != "1") return;
    // With ONETIME "1" and DATA 7, the first answer is shown and stores 7; the next one compares
    // equal and stops here. A later DATA of 8 is shown again.
    if (data.ONETIME == "1" && data.DATA == settings.alertOnetimeData) return;
    // Saved before the alert opens, so a one-time notice counts as seen even if the game ends
    // while it is still on screen.
    settings.alertOnetimeData = data.DATA;
    saveSettings();
    showNotice(data);
}

void VersionNotice::showNotice(const VersionNoticeRecord::Data& data) {
    std::vector<std::string> buttons;
    // "Ok" must stay first: alertClosed takes button index 1 (counted from one) together with
    // buttons[0]. With "Cancel" alone, index 1 is "Cancel" and the name test there turns it down.
    if (data.OK == "1") buttons.push_back("Ok");
    if (data.CANCEL == "1") buttons.push_back("Cancel");
    auto& device = engine::device();
    if (alert_ != 0) {
        engine::print("cancelalert");
        device.cancelAlert(alert_);
        alert_ = 0;
    }
    std::weak_ptr<VersionNotice*> w = token_;
    // The id is known only once showAlert returns, after the listener has been handed over, so the
    // listener reads it from this shared cell. The notice and its buttons are captured by copy
    // because the answer they came from is gone by the time the alert closes.
    auto id = std::make_shared<engine::AlertId>(0);
    *id = device.showAlert(data.TITLE, data.TXT, buttons, [w, id, data, buttons](const engine::AlertEvent& e) {
        if (auto t = w.lock()) (*t)->alertClosed(*id, e, data, buttons);
    });
    alert_ = *id;
}

void VersionNotice::alertClosed(engine::AlertId id, const engine::AlertEvent& e,
                                const VersionNoticeRecord::Data& data, const std::vector<std::string>& buttons) {
    // A replaced alert may report its closing late; the comparison keeps it from clearing the id
    // of the newer one.
    if (alert_ == id) alert_ = 0;
    auto& device = engine::device();
    const bool okPressed = e.action == "clicked" && e.index == 1 && !buttons.empty() && buttons[0] == "Ok";
    if (okPressed && !data.URL.empty()) {
        // Only a web address leaves the game; anything else the server sends
        // (another scheme, a file path) is not opened.
        if (engine::Device::isWebAddress(data.URL)) device.openURL(data.URL);
        else engine::print("popup: not a web address, not opened");
    }
    // Comes after the address is opened and does not look at which button was pressed. CANCEL has
    // to be "0" exactly: a missing member is empty text and does not end the game.
    if (data.CANCEL == "0" && data.OK == "1" && isGoogle) device.exitApplication(0);
}

VersionNotice& popup() { return engine::loop().service<VersionNotice>(); }

}  // namespace vh
