// Driver commands on the audio mixer: what each channel is doing and which
// sounds are playing.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/Driver.h"
#include "engine/audio/Audio.h"

namespace vh::app {

namespace {

// "Audio/trg_click.ogg" -> "trg_click".
std::string soundStem(const std::string& path) {
    // Only the last folder and the last extension are cut, so "a/b/rain.loop.ogg" gives
    // "rain.loop".
    auto slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = file.find_last_of('.');
    // A dot in first place is no extension mark: ".ogg" stays whole rather than becoming an empty
    // name.
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// NAME may be the full path or the stem, compared with case. A null handle matches nothing, so
// soundOn's result can be handed in unchecked.
bool soundMatches(const engine::SoundHandle& s, const std::string& name) {
    return s && (s->path() == name || soundStem(s->path()) == name);
}

// Paused is asked first, so a channel reported as both paused and playing reads as "paused". The
// three words are the ones "expect channel" accepts and compares with.
std::string channelState(engine::Audio& a, int ch) {
    if (a.isChannelPaused(ch)) return "paused";
    if (a.isChannelPlaying(ch)) return "playing";
    return "free";
}

// What the busy channels carry: "3 playing trg_click, 4 paused pioggia".
std::string busyChannels(engine::Audio& a) {
    std::string out;
    for (int ch = 1; ch <= engine::Audio::kChannels; ++ch) {
        if (!a.isChannelActive(ch)) continue;
        auto s = a.soundOn(ch);
        if (!out.empty()) out += ", ";
        // An active channel without a sound handle is still listed, with "?" for its name, so that
        // the message hides no busy channel.
        out += std::to_string(ch) + " " + channelState(a, ch) + " " + (s ? soundStem(s->path()) : std::string("?"));
    }
    return out.empty() ? std::string("no channel is busy") : "busy: " + out;
}

}  // namespace

// In each command a malformed result means that the script line itself is wrong, while fail means
// that the line is well formed but the mixer is in another state.
VH_DRIVER_COMMANDS(audio) {
    reg.registerCommand(
        "expect channel",
        [](const Args& args, DriverContext& ctx) {
            auto bad = CommandResult::malformed("usage: expect channel N playing|paused|free [VOLUME [TOLERANCE]]");
            if (args.size() < 2 || args.size() > 4) return bad;
            auto ch = argInt(args[0]);
            const std::string& want = args[1];
            if (!ch || *ch < 1 || *ch > engine::Audio::kChannels) return bad;
            if (want != "playing" && want != "paused" && want != "free") return bad;
            std::optional<double> volume = args.size() >= 3 ? argNumber(args[2]) : std::nullopt;
            // The default tolerance is used only when no fourth word is given. An empty tol
            // therefore means that the word was no number, while an empty volume may also mean
            // that none was asked for.
            std::optional<double> tol = args.size() == 4 ? argNumber(args[3]) : std::optional<double>(1e-3);
            if ((args.size() >= 3 && !volume) || !tol || *tol < 0) return bad;
            auto& a = ctx.loop.service<engine::Audio>();
            int c = static_cast<int>(*ch);
            std::string actual = channelState(a, c);
            if (actual != want) return CommandResult::fail("channel " + args[0] + " is " + actual);
            // The bound is inclusive and the volume is compared only when given. With VOLUME 0.5
            // and the default tolerance, 0.5004 passes and 0.502 fails.
            if (volume && std::fabs(a.getVolume(c) - *volume) > *tol) {
                std::ostringstream ss;
                ss << "channel " << c << " has volume " << a.getVolume(c);
                return CommandResult::fail(ss.str());
            }
            return CommandResult::pass();
        },
        "expect channel N playing|paused|free [VOLUME [TOLERANCE]]");

    reg.registerCommand(
        "expect sound",
        [](const Args& args, DriverContext& ctx) {
            // "stopped" reads as "absent": the sound plays on no channel.
            if (args.empty() || args.size() > 2 ||
                (args.size() == 2 && args[1] != "playing" && args[1] != "absent" && args[1] != "stopped"))
                return CommandResult::malformed("usage: expect sound NAME [playing|absent|stopped]");
            const bool wantPlaying = args.size() == 1 || args[1] == "playing";
            auto& a = ctx.loop.service<engine::Audio>();
            bool playing = false;
            // The loop ends at the first match. Only isChannelPlaying counts here, not
            // isChannelActive.
            for (int ch = 1; ch <= engine::Audio::kChannels && !playing; ++ch)
                playing = a.isChannelPlaying(ch) && soundMatches(a.soundOn(ch), args[0]);
            if (playing == wantPlaying) return CommandResult::pass();
            return CommandResult::fail(busyChannels(a));
        },
        "expect sound NAME [playing|absent|stopped]");

    reg.registerCommand(
        "expect channels",
        [](const Args& args, DriverContext& ctx) {
            // The busy channels carry exactly the named sounds, one channel
            // each, in any order; no name: every channel is free.
            auto& a = ctx.loop.service<engine::Audio>();
            std::vector<std::string> busy, want(args.begin(), args.end());
            // Busy names are stems, or "?" without a handle. Unlike in "expect sound", a NAME
            // written with its folder and extension does not match here.
            for (int ch = 1; ch <= engine::Audio::kChannels; ++ch)
                if (a.isChannelActive(ch)) busy.push_back(a.soundOn(ch) ? soundStem(a.soundOn(ch)->path()) : "?");
            // Sorting both lists makes the order of channels irrelevant but keeps duplicates: two
            // channels with trg_click need "trg_click trg_click", and a single name fails.
            std::sort(busy.begin(), busy.end());
            std::sort(want.begin(), want.end());
            if (busy == want) return CommandResult::pass();
            return CommandResult::fail(busyChannels(a));
        },
        "expect channels [NAME...]");
}

}  // namespace vh::app
