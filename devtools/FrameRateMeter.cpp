#include "devtools/FrameRateMeter.h"

#include <cmath>
#include <numeric>
#include <string>

#include "devtools/Overlay.h"

namespace vh {

FrameRateMeter::FrameRateMeter(engine::Loop& loop) : loop_(loop) {}

FrameRateMeter::~FrameRateMeter() {
    if (listener_) loop_.removeFrameListener(listener_);
    // The timers may already have gone with the loop.
    if (timer)
        if (auto* t = loop_.findService<engine::Timers>()) t->cancel(timer);
}

bool FrameRateMeter::start(std::shared_ptr<engine::Group> group) {
    if (started()) return false;
    mainGrp = std::move(group);
    engine::TextOptions o;
    o.text = "STARTING";
    o.bold = true;
    o.size = 25;
    o.width = 128;
    o.align = engine::TextAlign::Center;
    text = engine::Text::create(o);
    text->name = kName;
    text->x = 180;
    text->y = 150;
    (mainGrp ? *mainGrp : developerOverlay().group()).insert(text);
    listener_ = loop_.addFrameListener([this](engine::Ms now) { onFrame(now); });
    timer = loop_.service<engine::Timers>().performWithDelay(kUpdateMs, [this] { updateText(); }, 0);
    return true;
}

void FrameRateMeter::onFrame(engine::Ms now) {
    if (prevTime && now > *prevTime) fpsArr.push_back(1000.0 / (now - *prevTime));
    prevTime = now;
}

void FrameRateMeter::updateText() {
    if (fpsArr.empty()) return;
    const double average = std::accumulate(fpsArr.begin(), fpsArr.end(), 0.0) / static_cast<double>(fpsArr.size());
    // The small margin keeps a steady 60 per second, whose samples may come
    // out a hair below 60 from the clock's rounding, at 60.
    if (text) text->setText(std::to_string(static_cast<long long>(std::floor(average + 1e-9))));
    fpsArr.clear();
}

FrameRateMeter& FPS() { return engine::loop().service<FrameRateMeter>(); }

}  // namespace vh
