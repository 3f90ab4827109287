/*
 * Parses whole numbers from text or doubles, giving no value for what does not fit, and refreshes
 * the view globals before a resize callback reads them.
 */
#include "runtime/core/Globals.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/display/Display.h"

namespace vh {

std::optional<int64_t> toInteger(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    std::string_view t = text.substr(b, e - b);
    if (t.empty()) return std::nullopt;
    bool negative = false;
    if (t.front() == '+' || t.front() == '-') {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return std::nullopt;
    int64_t v = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Both checks are needed: "12a" parses as 12 but stops before the end, and a number too large
    // for 64 bits reports an error.
    if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
    return negative ? -v : v;
}

uint64_t onViewChange(std::function<void()> fn) {
    if (!engine::Display::exists() || !fn) return 0;
    return engine::Display::current().addResizeListener([fn = std::move(fn)] {
        recordViewGlobals();
        fn();
    });
}

NumId::NumId(double v) {
    // The limit lies below the largest int64_t, so the cast is defined; 2.0 becomes 2, while 2.5
    // and NaN stay without a value.
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 9.0e18) v_ = static_cast<int64_t>(v);
}

}  // namespace vh
