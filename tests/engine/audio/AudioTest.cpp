// The audio service on the dummy driver, with real Ogg Vorbis files written
// into a fresh temporary folder per test. Fades are checked on the
// hand-driven loop clock; natural ends of the real mixer, which consumes
// sound in real time, are waited for as events (the bound only ends a hang).
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "OggTone.h"
#include "engine/files/Files.h"

namespace {

using engine::Audio;
using engine::AudioCompletion;
using engine::PlayOptions;
using engine::SoundHandle;

// Counts the loud frames a channel gives out. Registered on a channel after
// our own effect, so it sees the channel's samples (before volume).
struct Probe {
    // The mixer runs effects on its own audio thread while the test thread reads the count, so the
    // counter has to be atomic.
    std::atomic<long> loudFrames{0};
    // Samples per frame in the mixer's output. A test that registers the probe sets it from
    // Mix_QuerySpec first, because a wrong value would make the effect miscount frames.
    int channels = 2;
};

// Mixer effect that measures and leaves the buffer unchanged. It takes the samples as 16-bit and
// interleaved, so a frame is 2 * channels bytes: 4096 bytes of stereo are 1024 frames. The first
// sample of each frame stands for the whole frame, and an absolute value above 1000 counts as
// loud.
void SDLCALL probeEffect(int, void* stream, int len, void* udata) {
    auto* p = static_cast<Probe*>(udata);
    auto* s = static_cast<const Sint16*>(stream);
    const int frames = len / (2 * p->channels);
    long loud = 0;
    for (int i = 0; i < frames; ++i)
        if (std::abs(static_cast<int>(s[i * p->channels])) > 1000) ++loud;
    // The loop counts in a local variable, so each buffer costs one atomic addition instead of one
    // per loud frame.
    p->loudFrames += loud;
}

// Collects completions in the order they are delivered. The sink captures this object's address,
// so the object must stay alive and in place while a completion can still arrive. Each stored
// event also keeps its sound handle, which matters to tests that check when a sound is released.
struct Completions {
    std::vector<AudioCompletion> list;
    std::function<void(const AudioCompletion&)> sink() {
        return [this](const AudioCompletion& e) { list.push_back(e); };
    }
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string base = std::filesystem::temp_directory_path().string() + "/vh-audio-XXXXXX";
        // mkdtemp writes the unique name over the X characters in place, so it needs a writable
        // buffer rather than the string's constant data.
        std::vector<char> tmpl(base.begin(), base.end());
        // Copying the string's range leaves out its terminator, and mkdtemp expects a C string.
        tmpl.push_back('\0');
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl.data();
        loop_ = std::make_unique<engine::Loop>();
        // Lines are no longer echoed but are still recorded, and the tests read them back through
        // consoleLines().
        loop_->setConsoleEcho(false);
    }
    // The loop goes before the folder, so the audio service is not left working with sound files
    // that have been deleted. The error_code overload keeps a failed removal from throwing out of
    // the teardown.
    void TearDown() override {
        loop_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    engine::Loop& loop() { return *loop_; }
    Audio& audio() { return loop_->service<Audio>(); }

    // Writes a tone into this test's folder and returns its full path. A failed write is reported
    // with EXPECT, since ASSERT cannot be used in a function that returns a value; the test then
    // goes on and fails again at the load.
    std::string tone(const std::string& name, testaudio::ToneSpec shape = {}) {
        std::string path = dir_ + "/" + name + ".ogg";
        EXPECT_TRUE(testaudio::writeTone(path, shape)) << path;
        return path;
    }

    // Runs frames (the clock stays put) until pred holds or a short real-time
    // bound passes.
    template <class P>
    bool waitFor(P pred, int maxMs = 30000) {
        // The deadline uses the steady clock, so a change of the system time can neither cut the
        // wait short nor extend it.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        // The condition is tested before the deadline and before any frame is run, so a condition
        // that already holds returns true at once, without delivering anything.
        while (!pred()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // A step of 0 delivers what the mixer has reported meanwhile but adds no loop time, so
            // fades and timers do not move while waiting.
            loop().step(0);
        }
        return true;
    }

    // Matches any part of any line recorded since the loop was made, so a test should look for
    // text that its own earlier steps cannot have logged.
    bool consoleHas(const std::string& part) {
        for (auto& l : loop().consoleLines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    // The volume the mixer really applies on a channel, 0..128.
    static int mixerVolume(int channel) { return Mix_Volume(channel - 1, -1); }

    std::string dir_;
    std::unique_ptr<engine::Loop> loop_;
};

TEST_F(AudioTest, LoadsWholeSoundsAndStreamsWithTheirLength) {
    auto whole = audio().loadSound(tone("a", {.toneMs = 150}));
    // The stream gets its own rate and channel count, so the length must be worked out from the
    // file's own format: 250 ms at 22050 Hz is about 5512 frames, whatever the device rate is.
    auto stream = audio().loadStream(tone("b", {.toneMs = 250, .rate = 22050, .channels = 2}));
    ASSERT_TRUE(whole);
    ASSERT_TRUE(stream);
    EXPECT_FALSE(whole->isStream());
    EXPECT_TRUE(stream->isStream());
    EXPECT_NEAR(whole->lengthMs(), 150.0, 0.1);
    EXPECT_NEAR(stream->lengthMs(), 250.0, 0.1);

    // Missing files and files that are not Ogg Vorbis give nothing.
    EXPECT_FALSE(audio().loadSound(dir_ + "/missing.ogg"));
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the load below opens it.
        std::ofstream(dir_ + "/text.ogg") << "not a sound at all";
    }
    EXPECT_FALSE(audio().loadStream(dir_ + "/text.ogg"));
    EXPECT_TRUE(consoleHas("missing.ogg"));
    EXPECT_TRUE(consoleHas("text.ogg"));
}

// Files named .ogg that are something else: refused with a console line
// naming them, whole sound or stream, and never decoded by another decoder.
struct NotASoundCase {
    // Becomes part of the test's name, so it must be unique within the suite and made of letters
    // and digits.
    const char* label;
    // Creates the fake at path. The second argument names a valid tone, for cases that derive
    // their content from a real file.
    std::function<void(const std::string& path, const std::string& realTone)> make;
};
// Without this overload the test framework would print the parameter as raw bytes in its messages.
void PrintTo(const NotASoundCase& c, std::ostream* os) { *os << c.label; }

class NotASound : public AudioTest, public ::testing::WithParamInterface<NotASoundCase> {};

// Runs both loaders on the same fake, then proves that the refusals did not harm the service by
// loading and playing a real tone.
TEST_P(NotASound, IsRefusedWithAConsoleLine) {
    const std::string real = tone("real", {.toneMs = 300});
    const std::string path = dir_ + "/fake.ogg";
    GetParam().make(path, real);
    EXPECT_FALSE(audio().loadSound(path));
    EXPECT_FALSE(audio().loadStream(path));
    int lines = 0;
    for (auto& l : loop().consoleLines()) lines += l.find("fake.ogg") != std::string::npos;
    // One line per refused load: loadSound and loadStream must each report the file, and neither
    // may report it twice.
    EXPECT_EQ(lines, 2);
    // The mixer goes on: a real sound still loads and plays.
    auto s = audio().loadSound(real);
    ASSERT_TRUE(s);
    EXPECT_TRUE(audio().play(s));
}

// Binary mode writes the bytes as they are. The stream is a temporary, so the file is complete
// when the function returns.
void writeBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotASound,
    ::testing::Values(
        NotASoundCase{"Empty", [](const std::string& p, const std::string&) { writeBytes(p, ""); }},
        NotASoundCase{"Png",
                      [](const std::string& p, const std::string&) {
                          // The explicit length is needed because the literal contains zero bytes;
                          // built from a plain C string, the content would stop at the first of
                          // them.
                          writeBytes(p, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0]\xc0\0\0]\xc0\x08\x06", 24) +
                                            std::string(60, '\0'));
                      }},
        NotASoundCase{"Svg",
                      [](const std::string& p, const std::string&) {
                          // Plain text with a large declared size: a decoder that took it for an
                          // image could try to allocate the full canvas.
                          writeBytes(p, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40000\" height=\"40000\"/>");
                      }},
        NotASoundCase{"Wave",
                      [](const std::string& p, const std::string&) {
                          // A well-formed start of another audio format. Here too the length is
                          // given so that the embedded zeros are kept.
                          writeBytes(p, std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0", 28) +
                                            std::string(64, '\0'));
                      }},
        NotASoundCase{"OggPageOfAnotherCodec",
                      [](const std::string& p, const std::string&) {
                          // The page starts with the same signature as a Vorbis file, but its
                          // first packet names Opus. Checking the container signature alone would
                          // let it through.
                          writeBytes(p, std::string("OggS\0\x02", 6) + std::string(22, '\0') + "\x13OpusHead" +
                                            std::string(200, '\x01'));
                      }},
        NotASoundCase{"CutShortVorbis",
                      [](const std::string& p, const std::string& real) {
                          std::ifstream in(real, std::ios::binary);
                          // The extra parentheses around the first iterator keep this from being
                          // parsed as a function declaration.
                          std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                          // The start is genuine, so a check of the first bytes passes; the
                          // refusal has to come from finding that the rest is absent.
                          writeBytes(p, bytes.substr(0, 200));
                      }},
        NotASoundCase{"Folder", [](const std::string& p, const std::string&) { std::filesystem::create_directories(p); }},
        NotASoundCase{"Pipe", [](const std::string& p, const std::string&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        NotASoundCase{"PastTheSizeLimit",
                      [](const std::string& p, const std::string&) {
                          writeBytes(p, "OggS");
                          // Growing the file fills it with zeros without writing them from here,
                          // so a file one byte over the limit is cheap to make. One byte over also
                          // pins the exact boundary.
                          std::filesystem::resize_file(p, Audio::kMaxSoundFileBytes + 1);
                      }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(AudioTest, RelativeNamesAreReadFromTheResourceFolder) {
    std::filesystem::create_directories(dir_ + "/res/Audio");
    testaudio::writeTone(dir_ + "/res/Audio/click.ogg", {.toneMs = 50});
    // Must come before the loads below, as relative names are resolved against this folder.
    loop().service<engine::Files>().setResourceDir(dir_ + "/res");
    EXPECT_TRUE(audio().loadSound("Audio/click.ogg"));
    // This path leads back to the very file that was just loaded, so the refusal cannot be due to
    // a missing file.
    EXPECT_FALSE(audio().loadSound("../res/Audio/click.ogg"));  // leaves the folder: refused
}

// Each kind of sound, played once or with repetitions, plays every pass and
// then reports that it played to its end, on the loop.
struct NaturalEndCase {
    bool stream;
    // Repetitions after the first pass: 0 plays once, 2 plays three times.
    int loops;
};

void PrintTo(const NaturalEndCase& c, std::ostream* os) {
    *os << (c.stream ? "stream" : "whole") << ", loops " << c.loops;
}

class NaturalEnd : public AudioTest, public ::testing::WithParamInterface<NaturalEndCase> {};

// Runs on the real mixer in real time. The probe counts what reached the channel, while the
// completion shows how the end was reported; both are needed, since a sound cut short could still
// report an end.
TEST_P(NaturalEnd, PlaysEveryPassThenCompletes) {
    const auto c = GetParam();
    // The lead-in of silence gives the probe time to be registered before
    // the tone begins.
    auto path = tone("t", {.toneMs = 80, .leadInMs = 40});
    auto sound = c.stream ? audio().loadStream(path) : audio().loadSound(path);
    ASSERT_TRUE(sound);
    int freq = 0, chans = 0;
    Uint16 fmt = 0;
    // The query succeeds only while the device is open, so it comes after the loads have brought
    // up the audio service.
    ASSERT_TRUE(Mix_QuerySpec(&freq, &fmt, &chans));

    Completions done;
    const auto loopThread = std::this_thread::get_id();
    bool onLoopThread = true;
    // The callback records its thread as well as the event: the mixer notices an end on its audio
    // thread, but game code must be called on the thread that steps the loop.
    auto ch = audio().play(sound, {.loops = c.loops, .onComplete = [&](const AudioCompletion& e) {
                                       onLoopThread = std::this_thread::get_id() == loopThread;
                                       done.list.push_back(e);
                                   }});
    ASSERT_TRUE(ch);
    Probe probe;
    probe.channels = chans;
    // Channels are numbered from 1 in the audio service and from 0 in the mixer, hence the
    // subtraction. The mixer drops a channel's effects when its sound ends, so the probe has to be
    // registered anew for each play.
    ASSERT_TRUE(Mix_RegisterEffect(*ch - 1, probeEffect, nullptr, &probe));
    EXPECT_TRUE(audio().isChannelPlaying(*ch));

    ASSERT_TRUE(waitFor([&] { return !done.list.empty(); }));
    ASSERT_EQ(done.list.size(), 1u);
    EXPECT_TRUE(done.list[0].completed);
    EXPECT_EQ(done.list[0].channel, *ch);
    EXPECT_EQ(done.list[0].handle, sound);
    EXPECT_TRUE(onLoopThread);
    // Checked after delivery: by the time a completion has been seen, its channel is already free.
    EXPECT_FALSE(audio().isChannelActive(*ch));

    // Every pass of the tone reached the channel (a few quiet samples near
    // the sine's zero crossings do not count as loud).
    const double toneFrames = 0.080 * freq * (c.loops + 1);
    // With a 44100 Hz device and loops = 2, toneFrames is 0.080 * 44100 * 3 = 10584, so 8997 to
    // 11113 loud frames pass. A lost pass would leave about two thirds and an extra one would give
    // four thirds, both well outside. The silent lead-in adds nothing.
    EXPECT_GT(probe.loudFrames.load(), 0.85 * toneFrames);
    EXPECT_LT(probe.loudFrames.load(), 1.05 * toneFrames);

    // Nothing more arrives later.
    loop().step(100);
    EXPECT_EQ(done.list.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NaturalEnd,
                         ::testing::Values(NaturalEndCase{false, 0}, NaturalEndCase{false, 2}, NaturalEndCase{true, 0},
                                           NaturalEndCase{true, 2}),
                         [](const auto& info) {
                             // Gives names such as StreamLoops2, built from letters and digits as
                             // the framework requires.
                             return std::string(info.param.stream ? "Stream" : "Whole") + "Loops" +
                                    std::to_string(info.param.loops);
                         });

// Every way of ending a sound before its end reports completed = false,
// once, after the call (on the loop's queue, never inside the call).
enum class Ender { Stop, FadeOut, Dispose, PlayOver };

struct StopCase {
    bool stream;
    Ender ender;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << (c.stream ? "stream" : "whole") << ", ender " << static_cast<int>(c.ender);
}

// Builds names such as WholeFadeOut.
std::string stopCaseName(const ::testing::TestParamInfo<StopCase>& info) {
    // Indexed by the value of Ender, so the order here must match the order of the enumerators,
    // and a new one needs a name here.
    static const char* const names[] = {"Stop", "FadeOut", "Dispose", "PlayOver"};
    return std::string(info.param.stream ? "Stream" : "Whole") + names[static_cast<int>(info.param.ender)];
}

class StoppedEarly : public AudioTest, public ::testing::WithParamInterface<StopCase> {};

// Starts an endless sound, ends it in one of four ways and checks that a single completion
// arrives, after the ending call has returned.
TEST_P(StoppedEarly, ReportsNotCompleted) {
    const auto c = GetParam();
    auto path = tone("long", {.toneMs = 300});
    auto sound = c.stream ? audio().loadStream(path) : audio().loadSound(path);
    auto other = audio().loadSound(tone("other", {.toneMs = 300}));
    ASSERT_TRUE(sound && other);
    Completions done;
    // Endless looping rules out a natural end, so the one completion seen can come only from the
    // way of ending under test.
    auto ch = audio().play(sound, {.loops = -1, .onComplete = done.sink()});
    ASSERT_TRUE(ch);

    switch (c.ender) {
    case Ender::Stop: EXPECT_TRUE(audio().stop(*ch)); break;
    case Ender::FadeOut:
        // The 200 ms fade is stepped to 199 ms, where the channel must still be active and silent
        // about its end, and then over the last millisecond.
        EXPECT_TRUE(audio().fadeOut(*ch, 200));
        loop().step(199);
        EXPECT_TRUE(audio().isChannelActive(*ch));
        EXPECT_TRUE(done.list.empty());
        loop().step(1);
        break;
    case Ender::Dispose: audio().dispose(sound); break;
    // Naming a busy channel replaces its sound and returns the same channel number.
    case Ender::PlayOver: EXPECT_EQ(audio().play(other, {.channel = *ch, .loops = -1}), ch); break;
    }
    // This covers the fade-out too: the step that finishes the fade frees the channel, but the
    // report waits for the next step.
    EXPECT_TRUE(done.list.empty()) << "delivered inside the call";
    loop().step(0);
    ASSERT_EQ(done.list.size(), 1u);
    EXPECT_FALSE(done.list[0].completed);
    EXPECT_EQ(done.list[0].channel, *ch);
    // The handle in the event is still the original sound, even after it has been disposed or
    // replaced on its channel.
    EXPECT_EQ(done.list[0].handle, sound);
    // The late report of the replaced sound must not free the channel, which by now belongs to the
    // new sound.
    if (c.ender == Ender::PlayOver) {
        EXPECT_EQ(audio().soundOn(*ch), other);
        EXPECT_TRUE(audio().isChannelPlaying(*ch));
    } else {
        EXPECT_FALSE(audio().isChannelActive(*ch));
    }
    loop().step(100);
    EXPECT_EQ(done.list.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, StoppedEarly,
                         ::testing::Values(StopCase{false, Ender::Stop}, StopCase{true, Ender::Stop},
                                           StopCase{false, Ender::FadeOut}, StopCase{true, Ender::FadeOut},
                                           StopCase{false, Ender::Dispose}, StopCase{true, Ender::Dispose},
                                           StopCase{false, Ender::PlayOver}, StopCase{true, Ender::PlayOver}),
                         stopCaseName);

// Checks a linear fade at several points, both in the volume the service reports and in the
// whole-number volume the mixer applies.
TEST_F(AudioTest, FadeToFollowsTheLoopClockExactly) {
    auto sound = audio().loadSound(tone("loop", {.toneMs = 200}));
    auto ch = audio().play(sound, {.loops = -1});
    ASSERT_TRUE(ch);
    audio().setVolume(*ch, 1.0);
    ASSERT_TRUE(audio().fadeTo(*ch, 0.2, 1000));

    struct Point {
        engine::Ms step;
        double volume;
    };
    // The steps add up: the fade drops 0.8 over 1000 ms, so at 250 ms it is 1.0 - 0.2 = 0.8, at
    // 500 ms 0.6, at 900 ms 1.0 - 0.72 = 0.28 and at 1000 ms 0.2. The last point, at 1500 ms,
    // shows that the volume stays at the target.
    for (auto p : {Point{250, 0.8}, Point{250, 0.6}, Point{400, 0.28}, Point{100, 0.2}, Point{500, 0.2}}) {
        loop().step(p.step);
        EXPECT_NEAR(audio().getVolume(*ch), p.volume, 1e-9) << "at " << loop().now();
        // The mixer volume is rounded, not cut off: 0.28 * 128 = 35.84 becomes 36.
        EXPECT_EQ(mixerVolume(*ch), static_cast<int>(std::lround(p.volume * MIX_MAX_VOLUME)));
    }
    EXPECT_TRUE(audio().isChannelPlaying(*ch));

    // A new fade starts from where the volume is; setting a volume ends it.
    ASSERT_TRUE(audio().fadeTo(*ch, 1.0, 400));
    loop().step(100);
    // A quarter of the way from 0.2 to 1.0 is 0.4.
    EXPECT_NEAR(audio().getVolume(*ch), 0.4, 1e-9);
    audio().setVolume(*ch, 0.5);
    // This reaches the end of the 400 ms fade; had it still been running, the volume would now be
    // 1.0.
    loop().step(300);
    EXPECT_NEAR(audio().getVolume(*ch), 0.5, 1e-9);
}

// While a fade-out runs, getVolume gives the faded value, and the channel's own volume comes back
// once the sound has stopped. Without that, the next sound on the channel would be silent.
TEST_F(AudioTest, FadeOutStopsThenGivesTheVolumeBack) {
    auto sound = audio().loadSound(tone("loop", {.toneMs = 200}));
    Completions done;
    auto ch = audio().play(sound, {.loops = -1, .onComplete = done.sink()});
    ASSERT_TRUE(ch);
    audio().setVolume(*ch, 0.8);
    ASSERT_TRUE(audio().fadeOut(*ch, 400));
    loop().step(100);
    EXPECT_NEAR(audio().getVolume(*ch), 0.6, 1e-9);
    // The options slider moves while the music fades out: the fade goes on
    // and the new volume is the one the channel keeps afterwards.
    audio().setVolume(*ch, 0.9);
    // Now 300 of 400 ms have passed, and the fade still counts from its old start: 0.8 * 0.25 =
    // 0.2. Had it restarted from 0.9, the value would differ.
    loop().step(200);
    EXPECT_NEAR(audio().getVolume(*ch), 0.2, 1e-9);
    EXPECT_TRUE(done.list.empty());
    loop().step(100);
    EXPECT_FALSE(audio().isChannelActive(*ch));
    EXPECT_NEAR(audio().getVolume(*ch), 0.9, 1e-9);
    // The fade ended in the step before; this one delivers its completion.
    loop().step(0);
    ASSERT_EQ(done.list.size(), 1u);
    EXPECT_FALSE(done.list[0].completed);
}

// A fade-in scales the mixer volume and leaves the channel's own volume alone, unlike fadeTo,
// which moves that volume itself.
TEST_F(AudioTest, FadeInRaisesTheMixerVolumeOnTheLoopClock) {
    auto sound = audio().loadStream(tone("loop", {.toneMs = 200}));
    // Set before anything plays there: a channel's volume belongs to the channel and is kept when
    // a sound starts on it.
    audio().setVolume(5, 0.5);
    auto ch = audio().play(sound, {.channel = 5, .loops = -1, .fadeInMs = 200});
    ASSERT_EQ(ch, 5);
    // The mixer volume must be 0 before the first frame runs, or the sound would begin with a
    // short burst at full level.
    EXPECT_EQ(mixerVolume(5), 0);
    loop().step(100);
    EXPECT_EQ(mixerVolume(5), 32);  // half of the half volume
    loop().step(100);
    EXPECT_EQ(mixerVolume(5), 64);
    EXPECT_NEAR(audio().getVolume(5), 0.5, 1e-9);  // the channel's own volume is untouched
}

TEST_F(AudioTest, AFadeEndsWithItsSound) {
    auto sound = audio().loadSound(tone("loop", {.toneMs = 200}));
    auto next = audio().loadSound(tone("next", {.toneMs = 200}));
    ASSERT_EQ(audio().play(sound, {.channel = 4, .loops = -1}), 4);
    audio().setVolume(4, 1.0);
    ASSERT_TRUE(audio().fadeTo(4, 0.0, 1000));
    loop().step(500);
    // Another sound takes the channel: the old sound's fade no longer moves
    // the volume.
    ASSERT_EQ(audio().play(next, {.channel = 4, .loops = -1}), 4);
    loop().step(500);
    // The fade was halfway from 1.0 to 0.0 when the sound was replaced, so the volume stays at
    // 0.5. A fade that had lived on would have brought it to 0 by now.
    EXPECT_NEAR(audio().getVolume(4), 0.5, 1e-9);
    EXPECT_TRUE(audio().isChannelPlaying(4));
}

TEST_F(AudioTest, StaleHandlesAndBadChannelsDoNothing) {
    auto sound = audio().loadSound(tone("s", {.toneMs = 200}));
    auto keep = audio().loadSound(tone("k", {.toneMs = 200}));
    Completions done;
    // A bystander on channel 9: none of the misdirected calls below may stop it or make it report,
    // which is checked at the end.
    auto kept = audio().play(keep, {.channel = 9, .loops = -1, .onComplete = done.sink()});
    ASSERT_EQ(kept, 9);
    ASSERT_EQ(audio().play(sound, {.channel = 3, .loops = -1}), 3);

    audio().dispose(sound);
    EXPECT_FALSE(audio().isChannelActive(3));
    EXPECT_TRUE(sound->disposed());
    // A disposed sound and a null handle both give no channel instead of failing.
    EXPECT_FALSE(audio().play(sound));
    EXPECT_FALSE(audio().play(nullptr));
    audio().dispose(sound);  // twice: nothing

    EXPECT_TRUE(consoleHas("was disposed"));

    // A channel whose sound has ended: every call does nothing.
    EXPECT_FALSE(audio().stop(3));
    EXPECT_FALSE(audio().pause(3));
    EXPECT_FALSE(audio().resume(3));
    EXPECT_FALSE(audio().fadeTo(3, 0.5, 100));
    EXPECT_FALSE(audio().fadeOut(3, 100));
    EXPECT_FALSE(audio().soundOn(3));

    // Channel numbers out of range, and 0 where it does not mean "all",
    // never reach the mixer as "every channel".
    for (int bad : {0, -1, 33, 1000}) {
        // The mixer takes -1 as every channel, and a public channel 0 less one is -1. Without the
        // range check, a stop on channel 0 would silence the bystander on 9.
        EXPECT_FALSE(audio().stop(bad)) << bad;
        EXPECT_FALSE(audio().fadeOut(bad, 10)) << bad;
        EXPECT_FALSE(audio().fadeTo(bad, 0.1, 10)) << bad;
        EXPECT_FALSE(audio().isChannelActive(bad)) << bad;
    }
    EXPECT_FALSE(audio().play(keep, {.channel = 33}));
    EXPECT_FALSE(audio().play(keep, {.channel = -1}));
    loop().step(300);
    EXPECT_TRUE(audio().isChannelPlaying(9));
    EXPECT_TRUE(done.list.empty());
}

// The search returns the lowest free channel above the reserved ones. The test fills all channels,
// frees some, and then lifts the reservation.
TEST_F(AudioTest, FindFreeChannelSkipsReservedAndBusyChannels) {
    auto sound = audio().loadSound(tone("s", {.toneMs = 200}));
    // Keeps channels 1 and 2 out of the search, so it starts at 3.
    audio().reserveChannels(2);
    EXPECT_EQ(audio().findFreeChannel(), 3);

    for (int expected = 3; expected <= Audio::kChannels; ++expected)
        ASSERT_EQ(audio().play(sound, {.loops = -1}), expected);
    ASSERT_TRUE(audio().pause(12));  // paused counts as busy
    EXPECT_EQ(audio().findFreeChannel(), std::nullopt);
    // With no channel free, play gives nothing and logs a line rather than taking over a busy
    // channel.
    EXPECT_EQ(audio().play(sound, {.loops = -1}), std::nullopt);
    EXPECT_TRUE(consoleHas("no free channel"));
    // The reserved channels are still there for whoever names them.
    EXPECT_EQ(audio().play(sound, {.channel = 1, .loops = -1}), 1);

    audio().stop(12);
    EXPECT_EQ(audio().findFreeChannel(), 12);
    // Now 7 and 12 are both free and the lower one wins, although 12 was freed first.
    audio().stop(7);
    EXPECT_EQ(audio().findFreeChannel(), 7);

    audio().reserveChannels(0);
    // With no reservation the search starts at 1, but that channel was taken by name above, so 2
    // is the first free one.
    EXPECT_EQ(audio().findFreeChannel(), 2);
    // Channels 2, 7 and 12 are the three still free; filling them shows that the search covers the
    // whole range and then finds nothing.
    audio().play(sound, {.channel = 2, .loops = -1});
    audio().play(sound, {.channel = 7, .loops = -1});
    audio().play(sound, {.channel = 12, .loops = -1});
    EXPECT_EQ(audio().findFreeChannel(), std::nullopt);
}

// Plays four separate streams of the same file together and checks that each gets its full tone,
// so none starves another or shares its reading position.
TEST_F(AudioTest, FourStreamsPlayAtOnce) {
    auto path = tone("music", {.toneMs = 120, .leadInMs = 40, .rate = 22050, .channels = 2});
    int freq = 0, chans = 0;
    Uint16 fmt = 0;
    std::vector<SoundHandle> streams;
    for (int i = 0; i < 4; ++i) streams.push_back(audio().loadStream(path));
    ASSERT_TRUE(Mix_QuerySpec(&freq, &fmt, &chans));

    Completions done;
    // A fixed array, because the mixer keeps the address of each probe and a growing vector could
    // move them.
    Probe probes[4];
    std::vector<int> channels;
    for (int i = 0; i < 4; ++i) {
        auto ch = audio().play(streams[i], {.onComplete = done.sink()});
        ASSERT_TRUE(ch);
        probes[i].channels = chans;
        ASSERT_TRUE(Mix_RegisterEffect(*ch - 1, probeEffect, nullptr, &probes[i]));
        channels.push_back(*ch);
    }
    for (int ch : channels) EXPECT_TRUE(audio().isChannelPlaying(ch));

    ASSERT_TRUE(waitFor([&] { return done.list.size() == 4; }));
    for (auto& e : done.list) EXPECT_TRUE(e.completed);
    for (auto& p : probes) {
        // At 44100 Hz the tone has 0.120 * 44100 = 5292 frames, so each probe must count between
        // 4499 and 5556.
        EXPECT_GT(p.loudFrames.load(), 0.85 * 0.120 * freq);
        EXPECT_LT(p.loudFrames.load(), 1.05 * 0.120 * freq);
    }
}

// Tells two kinds of pause apart: one made by the system event, which resuming lifts, and one made
// by the game, which must outlast it.
TEST_F(AudioTest, BackgroundResumesExactlyTheChannelsThatWerePlaying) {
    auto sound = audio().loadSound(tone("s", {.toneMs = 200}));
    for (int ch : {3, 4, 5, 6}) ASSERT_EQ(audio().play(sound, {.channel = ch, .loops = -1}), ch);
    ASSERT_TRUE(audio().pause(4));  // the game's own pause

    loop().dispatchSystemEvent("applicationSuspend");
    for (int ch : {3, 4, 5, 6}) EXPECT_TRUE(audio().isChannelPaused(ch)) << ch;

    // While in the background: the game pauses 5 itself, and 6 gets a new
    // sound, which plays.
    audio().pause(5);
    ASSERT_EQ(audio().play(sound, {.channel = 6, .loops = -1}), 6);

    loop().dispatchSystemEvent("applicationResume");
    EXPECT_TRUE(audio().isChannelPlaying(3));
    EXPECT_TRUE(audio().isChannelPaused(4));
    EXPECT_TRUE(audio().isChannelPaused(5));
    EXPECT_TRUE(audio().isChannelPlaying(6));

    // The direct calls do the same.
    audio().suspendAll();
    EXPECT_TRUE(audio().isChannelPaused(3));
    // Channel 4 has been paused by the game since the start, and must stay so through this second
    // round as well.
    audio().resumeAll();
    EXPECT_TRUE(audio().isChannelPlaying(3));
    EXPECT_TRUE(audio().isChannelPaused(4));
}

// Follows two sounds through weak pointers, to show that a playing channel owns its sound and that
// the reference goes on into the completion event.
TEST_F(AudioTest, ASoundStaysAliveWhileItPlays) {
    std::weak_ptr<engine::Sound> weakWhole, weakStream;
    Completions done;
    {
        auto whole = audio().loadSound(tone("w", {.toneMs = 60}));
        auto stream = audio().loadStream(tone("l", {.toneMs = 200}));
        weakWhole = whole;
        weakStream = stream;
        // This one ends by itself after 60 ms of real time; the other loops until it is stopped,
        // so the two releases can be checked apart.
        ASSERT_TRUE(audio().play(whole, {.channel = 3, .onComplete = done.sink()}));
        ASSERT_TRUE(audio().play(stream, {.channel = 4, .loops = -1, .onComplete = done.sink()}));
    }  // the owners let go
    EXPECT_FALSE(weakWhole.expired());
    EXPECT_FALSE(weakStream.expired());
    EXPECT_EQ(audio().soundOn(4), weakStream.lock());

    ASSERT_TRUE(waitFor([&] { return done.list.size() == 1; }));
    // Until the list is cleared, the stored event's handle keeps the sound alive, so the expiry
    // check has to come after this.
    done.list.clear();  // the completion held the last reference
    EXPECT_TRUE(weakWhole.expired());
    EXPECT_FALSE(weakStream.expired());
    EXPECT_TRUE(audio().isChannelPlaying(4));

    // The same path for a stopped sound: the channel lets go, the queued event takes over the
    // reference, and clearing the list drops it.
    audio().stop(4);
    loop().step(0);
    ASSERT_EQ(done.list.size(), 1u);
    done.list.clear();
    EXPECT_TRUE(weakStream.expired());
}

TEST_F(AudioTest, ACompletionMayStartTheNextSoundOnItsChannel) {
    auto first = audio().loadStream(tone("a", {.toneMs = 300}));
    auto second = audio().loadStream(tone("b", {.toneMs = 300}));
    Completions secondDone;
    std::optional<int> next;
    // The callback plays on the channel it was called for, which works only if that channel is
    // released before its completion is delivered.
    auto ch = audio().play(first, {.channel = 1, .loops = -1, .onComplete = [&](const AudioCompletion& e) {
                                       next = audio().play(second, {.channel = e.channel, .loops = -1,
                                                                    .onComplete = secondDone.sink()});
                                   }});
    // The call names channel 1, so the stop below and the event's channel both refer to it.
    ASSERT_EQ(ch, 1);
    audio().stop(1);
    loop().step(0);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(audio().soundOn(1), second);
    // Further frames must not apply anything left over from the first sound's stop to the second
    // one.
    loop().step(100);
    EXPECT_TRUE(audio().isChannelPlaying(1));
    EXPECT_TRUE(secondDone.list.empty());
}

TEST_F(AudioTest, SetVolumeOnChannelZeroSetsEveryChannel) {
    // For volumes, unlike for stop or the fades, channel 0 means all channels.
    audio().setVolume(0, 0.25);
    for (int ch = 1; ch <= Audio::kChannels; ++ch) EXPECT_DOUBLE_EQ(audio().getVolume(ch), 0.25);
    audio().setVolume(1, 1.0);
    audio().setVolume(2, 1.5);  // clamped
    EXPECT_DOUBLE_EQ(audio().getVolume(2), 1.0);
    // Reading channel 0 gives the average: 30 channels at 0.25 and two at 1.0 make 9.5 / 32 =
    // 0.296875.
    EXPECT_DOUBLE_EQ(audio().getVolume(0), (0.25 * 30 + 2.0) / 32);
}

// Uses no fixture, since the driver name must be in the environment before the audio service is
// first asked for.
TEST(AudioNoDevice, EveryCallIsAHarmlessNoOp) {
    const char* old = SDL_getenv("SDL_AUDIODRIVER");
    // Copied at once, because the pointer from SDL_getenv may no longer be valid after the
    // variable is set below.
    std::string saved = old ? old : "";
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        // The inner scope destroys this loop before the variable is restored, so the service never
        // sees the real driver.
        engine::Loop loop;
        loop.setConsoleEcho(false);
        auto& a = loop.service<Audio>();
        EXPECT_FALSE(a.available());
        EXPECT_FALSE(a.loadSound("/nowhere/a.ogg"));
        EXPECT_FALSE(a.findFreeChannel());
        EXPECT_FALSE(a.play(nullptr));
        EXPECT_FALSE(a.stop(3));
        EXPECT_FALSE(a.pause(0));
        EXPECT_FALSE(a.fadeOut(3, 100));
        a.suspendAll();
        a.resumeAll();
        loop.step(100);
        int deviceLines = 0;
        for (auto& l : loop.consoleLines())
            if (l.find("cannot open the audio device") != std::string::npos) ++deviceLines;
        // The failure to open is logged once, not again for each of the calls above.
        EXPECT_EQ(deviceLines, 1);
    }
    SDL_setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}

// ---- a headless loop: the channels follow the loop clock --------------------------

class AudioClockTest : public AudioTest {
protected:
    // The switch needs the loop made by the base class, so that runs first. In headless mode
    // sounds end by loop time instead of by the real mixer, so these tests need no waiting and can
    // check exact times.
    void SetUp() override {
        AudioTest::SetUp();
        loop().setHeadless(true);
    }
    // One frame at 60 per second, about 16.67 ms, used as the rounding allowance where sounds
    // follow each other.
    static constexpr engine::Ms kFrame = 1000.0 / 60.0;
};

struct ClockEndCase {
    const char* label;
    bool stream;
    int loops;
};
void PrintTo(const ClockEndCase& c, std::ostream* os) { *os << c.label; }

class ClockEnd : public AudioClockTest, public ::testing::WithParamInterface<ClockEndCase> {};

// A 0.2 s sound plays for 0.2 s of loop time per pass, then its channel is
// free and its completion delivered in that same frame.
TEST_P(ClockEnd, LastsItsLengthOnTheLoopClock) {
    const auto c = GetParam();
    auto path = tone("t", {.toneMs = 200});
    auto s = c.stream ? audio().loadStream(path) : audio().loadSound(path);
    ASSERT_TRUE(s);
    Completions done;
    engine::Ms endedAt = -1;
    auto ch = audio().play(s, {.loops = c.loops, .onComplete = [&](const AudioCompletion& e) {
                                   done.list.push_back(e);
                                   endedAt = loop().now();
                               }});
    ASSERT_TRUE(ch);
    const engine::Ms start = loop().now();
    // Every pass counts in full: a 200 ms sound with loops = 2 lasts 600 ms.
    const engine::Ms total = s->lengthMs() * (c.loops + 1);
    // One millisecond short of the end, so a channel freed too early shows up here and one freed
    // too late shows up after the next step.
    loop().step(total - 1);
    EXPECT_TRUE(audio().isChannelPlaying(*ch));
    EXPECT_TRUE(done.list.empty());
    loop().step(1);
    EXPECT_FALSE(audio().isChannelActive(*ch));
    ASSERT_EQ(done.list.size(), 1u);
    EXPECT_TRUE(done.list[0].completed);
    EXPECT_EQ(done.list[0].channel, *ch);
    // The callback must see the loop clock at the exact end of the sound.
    EXPECT_DOUBLE_EQ(endedAt, start + total);
    // Twenty seconds later it is still over, and nothing more is reported.
    loop().step(20000);
    EXPECT_FALSE(audio().isChannelActive(*ch));
    EXPECT_EQ(done.list.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockEnd,
                         ::testing::Values(ClockEndCase{"WholeOnce", false, 0}, ClockEndCase{"StreamOnce", true, 0},
                                           ClockEndCase{"WholeThreePasses", false, 2},
                                           ClockEndCase{"StreamThreePasses", true, 2}),
                         [](const auto& i) { return std::string(i.param.label); });

TEST_F(AudioClockTest, PausedTimeIsNotCounted) {
    auto s = audio().loadSound(tone("t", {.toneMs = 200}));
    Completions done;
    auto ch = audio().play(s, {.onComplete = done.sink()});
    ASSERT_TRUE(ch);
    // Half of the sound is used up here. The 5000 ms spent paused must not count, so 100 ms are
    // left after the resume: still playing after 99, over after one more.
    loop().step(100);
    EXPECT_TRUE(audio().pause(*ch));
    loop().step(5000);
    EXPECT_TRUE(audio().isChannelPaused(*ch));
    // Going to the background and back keeps a paused channel paused.
    loop().dispatchSystemEvent("applicationSuspend");
    loop().dispatchSystemEvent("applicationResume");
    EXPECT_TRUE(audio().isChannelPaused(*ch));
    EXPECT_TRUE(audio().resume(*ch));
    loop().step(99);
    EXPECT_TRUE(audio().isChannelPlaying(*ch));
    loop().step(1);
    EXPECT_FALSE(audio().isChannelActive(*ch));
    ASSERT_EQ(done.list.size(), 1u);
    EXPECT_TRUE(done.list[0].completed);
}

TEST_F(AudioClockTest, BackgroundHoldsTheTimeLeft) {
    auto s = audio().loadSound(tone("t", {.toneMs = 200}));
    auto ch = audio().play(s);
    ASSERT_TRUE(ch);
    loop().step(150);
    loop().dispatchSystemEvent("applicationSuspend");
    loop().step(1000);
    EXPECT_TRUE(audio().isChannelPaused(*ch));
    loop().dispatchSystemEvent("applicationResume");
    // 150 ms were played before the suspend and the 1000 ms in the background are not counted, so
    // 150 + 49 leaves the last millisecond for the next step.
    loop().step(49);
    EXPECT_TRUE(audio().isChannelPlaying(*ch));
    loop().step(1);
    EXPECT_FALSE(audio().isChannelActive(*ch));
}

// Runs an endless sound and a single-pass one side by side, then ends the endless one with a fade
// and a third one with a stop.
TEST_F(AudioClockTest, StopAndFadeOutFreeTheChannelAndReportNotCompleted) {
    auto s = audio().loadSound(tone("t", {.toneMs = 200}));
    Completions done;
    auto a = audio().play(s, {.loops = -1, .onComplete = done.sink()});
    auto b = audio().play(s, {.onComplete = done.sink()});
    ASSERT_TRUE(a && b);
    // Fifty times the length of the sound: the single pass ends and reports during this step,
    // which is why it comes first in the list.
    loop().step(10000);
    EXPECT_TRUE(audio().isChannelPlaying(*a));  // loops for ever
    EXPECT_FALSE(audio().isChannelActive(*b));
    audio().setVolume(*a, 0.8);
    EXPECT_TRUE(audio().fadeOut(*a, 100));
    loop().step(50);
    EXPECT_NEAR(audio().getVolume(*a), 0.4, 1e-9);
    loop().step(50);
    EXPECT_FALSE(audio().isChannelActive(*a));
    // A finished fade-out frees its channel at once but reports in the following step, as with the
    // real mixer.
    loop().step(0);
    ASSERT_EQ(done.list.size(), 2u);
    EXPECT_TRUE(done.list[0].completed);   // b, at its end
    EXPECT_FALSE(done.list[1].completed);  // a, faded out
    // The fade had brought the volume to 0; the channel gets back the 0.8 set before it.
    EXPECT_DOUBLE_EQ(audio().getVolume(*a), 0.8);
    auto c = audio().play(s, {.onComplete = done.sink()});
    ASSERT_TRUE(c);
    EXPECT_TRUE(audio().stop(*c));
    EXPECT_FALSE(audio().isChannelActive(*c));
    loop().step(0);
    ASSERT_EQ(done.list.size(), 3u);
    EXPECT_FALSE(done.list[2].completed);
}

// Short sounds started one after the other for ten minutes of loop time
// never run out of channels: each channel comes back when its sound ends.
TEST_F(AudioClockTest, ALongRunNeverRunsOutOfChannels) {
    auto s = audio().loadSound(tone("t", {.toneMs = 300}));
    ASSERT_TRUE(s);
    int plays = 0, completed = 0;
    // 600000 / 100 gives 6000 plays. Each lasts 300 ms, so about three overlap at any time; if
    // ended sounds kept their channels, the channels would run out within the first few seconds.
    for (engine::Ms t = 0; t < 600000; t += 100) {
        // Adding the flag counts only natural ends, so a sound that was cut off would leave the
        // total short.
        if (audio().play(s, {.onComplete = [&](const AudioCompletion& e) { completed += e.completed; }})) ++plays;
        loop().step(100);
    }
    // Lets the last sounds finish; the final one was started 100 ms before the loop ended and
    // still has 200 ms to go.
    loop().step(300);
    EXPECT_EQ(plays, 6000);
    EXPECT_EQ(completed, 6000);
    for (int c = 1; c <= Audio::kChannels; ++c) EXPECT_FALSE(audio().isChannelActive(c)) << c;
    EXPECT_FALSE(consoleHas("no free channel"));
}

// A completion may start the next sound on its channel, on the loop clock.
TEST_F(AudioClockTest, ACompletionMayStartTheNextSound) {
    auto s = audio().loadSound(tone("t", {.toneMs = 200}));
    std::vector<engine::Ms> ends;
    // Kept in a named std::function so that the lambda can pass itself on to the next play. It
    // captures by reference, so it must stay alive until the last sound has ended; the size check
    // ends the chain after three.
    std::function<void(const AudioCompletion&)> again = [&](const AudioCompletion& e) {
        ends.push_back(loop().now());
        if (ends.size() < 3) audio().play(s, {.channel = e.channel, .onComplete = again});
    };
    ASSERT_TRUE(audio().play(s, {.channel = 5, .onComplete = again}));
    // One long step covers the whole chain: even with both follow-ups rounded up by a frame, it
    // takes at most about 200 + 2 * 216.7 = 633 ms.
    loop().step(1000);
    // Stops the test here if the chain broke, as the lines below index into the list.
    ASSERT_EQ(ends.size(), 3u);
    // Each next sound starts in the frame the last one ended and ends 200 ms
    // of loop time later, rounded up to a frame.
    EXPECT_DOUBLE_EQ(ends[0], 200);
    for (size_t i = 1; i < ends.size(); ++i) {
        // The small tolerance absorbs floating-point error from adding up frame times that are not
        // whole numbers.
        EXPECT_GE(ends[i] - ends[i - 1], 200 - 1e-9);
        EXPECT_LT(ends[i] - ends[i - 1], 200 + kFrame + 1e-9);
    }
    // The third callback started nothing, so the channel has to be free again.
    EXPECT_FALSE(audio().isChannelActive(5));
}

}  // namespace
