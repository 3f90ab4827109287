/*
 * Registers the device for push messages. load attaches a listener to the device, and a
 * registration event then has its token wrapped in JSON and posted to the push host. The answer is
 * only printed.
 */
#include "runtime/online/Push.h"

#include <nlohmann/json.hpp>

#include "runtime/core/BuildSettings.h"
#include "runtime/online/ServiceAddress.h"

namespace vh {

PushModule::PushModule(engine::Loop&) {}

PushModule::~PushModule() = default;

std::string PushModule::registrationBody(const std::string& token) {
    // The token as a JSON text (quoted; a quote or a control character in it
    // could not break the body).
    const std::string tok = nlohmann::json(token).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The dump already supplies the quotes around the token, so none are added here. A token a"b
    // arrives as "a\"b".
    return "{\"deviceType\": \"ios\",\"deviceToken\": " + tok + ",\"channels\": [\"\"]}";
}

void PushModule::load() {
    // A second listener would post each registration twice.
    if (listener_ != 0) return;
    // The listener holds a weak pointer, so an event that comes after the module is gone is
    // dropped.
    std::weak_ptr<PushModule*> w = token_;
    listener_ = engine::device().addPushListener([w](const engine::PushEvent& e) {
        if (auto t = w.lock()) (*t)->onPushEvent(e);
    });
}

void PushModule::onPushEvent(const engine::PushEvent& event) {
    if (event.type != "remoteRegistration") return;   // a notification: nothing to do
    auto base = serviceBase("pushHost", Transport::Secure);
    if (!base) return;
    // Built once, so that the content-length header counts the same bytes that are posted.
    const std::string body = registrationBody(event.token);
    engine::HttpHeaders headers = {
        {"X-Parse-Application-Id", buildSetting("pushAppId")},
        {"X-Parse-REST-API-Key", buildSetting("pushRestKey")},
        {"content-length", std::to_string(body.size())},
        {"Content-Type", "application/json"},
    };
    // The answer callback uses nothing of the module and may outlive it.
    engine::net().post(
        *base + "/1/installations", engine::HttpBody::text(body),
        [](const engine::HttpResponse& r) {
            if (r.isError) engine::print("push: registration failed: " + r.errorMessage);
            else engine::print("push: registration answer " + std::to_string(r.status) + " " + r.body);
        },
        headers, engine::Net::kDefaultTimeoutMs, engine::Net::kSmallMaxAnswerBytes);
}

PushModule& push() { return engine::loop().service<PushModule>(); }

}  // namespace vh
