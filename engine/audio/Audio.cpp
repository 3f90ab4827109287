#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <type_traits>
#include <vector>

#include "engine/files/Files.h"

// How the mixer is used
// ---------------------
// Every sound plays on one of the mixer's own channels, so "busy", pause,
// resume, volume and the free-channel search all see one truth.
//
// Whole sounds are decoded once into the device's format and played as a
// chunk.
//
// Streams: the mixer has a single music stream, and the game needs several
// at once (soundtrack cross-fades, two gramophone tracks, room music). So a
// stream plays on an ordinary channel as a short silent chunk looped for
// ever, and a channel effect (Mix_RegisterEffect) replaces those silent
// bytes with the stream's samples, decoded on the audio thread from the
// compressed file kept in memory (no file access on the audio thread), and
// converted to the device format by an SDL_AudioStream. The mixer applies the
// channel's volume after the effect, and skips paused channels, so volume,
// pause and resume behave as for whole sounds. The stream counts its own
// loops; after its last sample it asks the mixer to expire the channel, and
// the mixer's own "channel finished" path reports the natural end.
//
// Completions: the mixer calls its finished hook on the audio thread (or
// inside a halt on the loop thread). The hook only reads which play ended
// and posts that to the loop. Each play has its own chunk header (the
// mixer hands it back in the hook, so a late report of an old play can never
// be mistaken for the new play on the same channel), and a flag that tells
// a stop from a natural end.
//
// A headless loop (Loop::headless) opens no device. There the channels are
// kept on the loop clock (ClockChannels): a play lasts its sound's length
// times its passes, paused time not counted, and ends at the first frame at
// or after that; its completion is delivered then, and the channel is free.
// Volumes and fades are the same on both paths.
//
// Lifetimes: the loop-side record of a play holds its sound until the
// completion has been delivered. The chunk header and decoder of a finished
// play are freed only after the mixer has completed one more mixing pass
// (counted by a post-mix hook), because the mixer still reads the header
// right after its finished hook returns.

namespace engine {

namespace {

constexpr uint32_t kTokenMagic = 0x56484175;  // identifies our chunk headers
constexpr int kRequestRate = 44100;
constexpr int kRequestChannels = 2;
constexpr int kBufferFrames = 1024;
constexpr int kSilentFrames = 4096;
// The longest sound held decoded whole (streams are decoded as they play).
constexpr long long kMaxWholeSoundMs = 10LL * 60 * 1000;

// The mixer's output format once the device is open.
struct DeviceSpec {
    int freq = kRequestRate;
    Uint16 format = AUDIO_S16SYS;
    int channels = kRequestChannels;
    int frameBytes() const { return channels * 2; }
};

// ---- Ogg Vorbis from memory ----------------------------------------------------

struct MemFile {
    std::shared_ptr<const std::string> bytes;
    size_t pos = 0;
};

size_t memRead(void* ptr, size_t size, size_t nmemb, void* src) {
    auto* f = static_cast<MemFile*>(src);
    if (size == 0 || f->pos >= f->bytes->size()) return 0;
    size_t want = size * nmemb;
    size_t n = std::min(want, f->bytes->size() - f->pos);
    std::memcpy(ptr, f->bytes->data() + f->pos, n);
    f->pos += n;
    return n / size;
}

int memSeek(void* src, ogg_int64_t off, int whence) {
    auto* f = static_cast<MemFile*>(src);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(f->pos);
    else if (whence == SEEK_END) base = static_cast<ogg_int64_t>(f->bytes->size());
    else if (whence != SEEK_SET) return -1;
    ogg_int64_t p = base + off;
    if (p < 0 || p > static_cast<ogg_int64_t>(f->bytes->size())) return -1;
    f->pos = static_cast<size_t>(p);
    return 0;
}

long memTell(void* src) { return static_cast<long>(static_cast<MemFile*>(src)->pos); }

const ov_callbacks kMemCallbacks = {memRead, memSeek, nullptr, memTell};

// Decodes one Ogg Vorbis file held in memory into the device format, with
// its own loop count. Used on the loop thread for whole sounds and on the
// audio thread for streams (one decoder per play, touched by one thread at a
// time).
class Decoder {
public:
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() {
        if (conv_) SDL_FreeAudioStream(conv_);
        if (vfOpen_) ov_clear(&vf_);
    }

    bool open(std::shared_ptr<const std::string> bytes, const DeviceSpec& devFmt, std::string& err) {
        file_.bytes = std::move(bytes);
        file_.pos = 0;
        frameBytes_ = devFmt.frameBytes();
        if (ov_open_callbacks(&file_, &vf_, nullptr, 0, kMemCallbacks) != 0) {
            err = "not an Ogg Vorbis file";
            return false;
        }
        vfOpen_ = true;
        vorbis_info* vi = ov_info(&vf_, -1);
        if (!vi || vi->channels < 1 || vi->rate <= 0) {
            err = "bad Vorbis stream";
            return false;
        }
        rate_ = vi->rate;
        channels_ = vi->channels;
        conv_ = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels_), static_cast<int>(rate_), devFmt.format,
                                   static_cast<Uint8>(devFmt.channels), devFmt.freq);
        if (!conv_) {
            err = std::string("cannot convert: ") + SDL_GetError();
            return false;
        }
        ogg_int64_t total = ov_pcm_total(&vf_, -1);
        lengthMs_ = total >= 0 ? static_cast<double>(total) * 1000.0 / static_cast<double>(rate_) : 0;
        return true;
    }

    // n extra passes after the first; negative: for ever.
    void setLoops(int loops) { loopsLeft_ = loops; }
    double lengthMs() const { return lengthMs_; }

    // Writes up to len bytes of converted samples; fewer only once the last
    // pass has been drained.
    int read(Uint8* out, int len) {
        len -= len % frameBytes_;
        int written = 0;
        char buf[4096];
        while (written < len) {
            int got = SDL_AudioStreamGet(conv_, out + written, len - written);
            if (got < 0) {
                SDL_AudioStreamClear(conv_);
                flushed_ = true;
                break;
            }
            if (got > 0) {
                written += got;
                continue;
            }
            if (flushed_) break;
            int section = 0;
            long n = ov_read(&vf_, buf, sizeof buf, SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0, 2, 1, &section);
            if (n > 0) {
                if (section != section_) {
                    // A chained file whose next part has another format is
                    // played up to that part only.
                    section_ = section;
                    vorbis_info* vi = ov_info(&vf_, section);
                    if (!vi || vi->rate != rate_ || vi->channels != channels_) {
                        endInput();
                        continue;
                    }
                }
                if (SDL_AudioStreamPut(conv_, buf, static_cast<int>(n)) != 0) endInput();
                passBytes_ += n;
                continue;
            }
            if (n == OV_HOLE && ++holes_ < 1000) continue;
            // End of one pass (or a decoding error). Loop when passes are
            // left and the pass gave something (an empty file never spins).
            if (n == 0 && loopsLeft_ != 0 && passBytes_ > 0 && ov_pcm_seek(&vf_, 0) == 0) {
                if (loopsLeft_ > 0) --loopsLeft_;
                passBytes_ = 0;
                continue;
            }
            endInput();
        }
        return written;
    }

    // Every sample of the last pass has been handed out.
    bool finished() const { return flushed_ && SDL_AudioStreamAvailable(conv_) == 0; }

    // Set by the audio thread once it asked the mixer to end the channel.
    bool expireAsked = false;

private:
    void endInput() {
        if (!flushed_) SDL_AudioStreamFlush(conv_);
        flushed_ = true;
    }

    MemFile file_;
    OggVorbis_File vf_{};
    bool vfOpen_ = false;
    SDL_AudioStream* conv_ = nullptr;
    long rate_ = 0;
    int channels_ = 0;
    int frameBytes_ = 4;
    int section_ = 0;
    int loopsLeft_ = 0;
    long passBytes_ = 0;
    int holes_ = 0;
    bool flushed_ = false;
    double lengthMs_ = 0;
};

// ---- what the audio thread sees ---------------------------------------------------

// The chunk header of one play. The mixer hands the chunk pointer back in
// its finished hook; the header is the first member, so the pointer is the
// token's address.
struct PlayToken {
    Mix_Chunk chunk;
    uint32_t magic;
    std::atomic<bool> stopRequested;
    uint64_t gen;
};
static_assert(std::is_standard_layout_v<PlayToken>, "the chunk header must start the token");

// Where finished-hook reports go: the loop and the audio service that own
// the mixer now. The mixer is one per process, so this is too.
struct Bridge {
    std::mutex mutex;
    Loop* loop = nullptr;
    std::weak_ptr<Audio::Impl> sink;
    const void* owner = nullptr;
};

Bridge& bridge() {
    static Bridge b;
    return b;
}

// Completed mixing passes, counted at the end of each pass.
std::atomic<uint64_t> gMixPasses{0};

void SDLCALL onPostMix(void*, Uint8*, int) { gMixPasses.fetch_add(1, std::memory_order_acq_rel); }

void postFinished(std::weak_ptr<Audio::Impl> sink, Loop* loop, uint64_t gen, bool completed);

// The mixer's finished hook: audio thread, or loop thread inside a halt.
// It only reads which play ended and posts that to the loop.
void SDLCALL onChannelFinished(int mixChannel) {
    auto* token = reinterpret_cast<PlayToken*>(Mix_GetChunk(mixChannel));
    if (!token || token->magic != kTokenMagic) return;
    const bool completed = !token->stopRequested.load(std::memory_order_acquire);
    const uint64_t gen = token->gen;
    Bridge& b = bridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    if (!b.loop) return;
    postFinished(b.sink, b.loop, gen, completed);
}

// Channel effect of a streamed play: replaces the silent chunk's bytes with
// the stream's samples. Audio thread.
void SDLCALL streamEffect(int chan, void* stream, int len, void* udata) {
    auto* dec = static_cast<Decoder*>(udata);
    auto* out = static_cast<Uint8*>(stream);
    int n = dec->read(out, len);
    if (n < len) std::memset(out + n, 0, static_cast<size_t>(len - n));  // signed 16-bit silence
    if (dec->finished() && !dec->expireAsked) {
        dec->expireAsked = true;
        Mix_ExpireChannel(chan, 1);
    }
}

// The channels of a headless run, on the loop clock. A play ends once its
// time left has run out while it was not paused.
class ClockChannels {
public:
    // lengthMs: one pass; loops as for the mixer (-1: for ever).
    void play(int c, uint64_t gen, Ms now, double lengthMs, int loops) {
        Slot& s = slots_[c];
        s = Slot{};
        s.busy = true;
        s.gen = gen;
        s.forever = loops < 0 && lengthMs > 0;
        s.endAt = now + std::max(0.0, lengthMs) * (loops < 0 ? 1 : loops + 1);
    }
    void halt(int c) { slots_[c] = Slot{}; }
    bool playing(int c) const { return slots_[c].busy; }
    void pause(int c, Ms now) {
        Slot& s = slots_[c];
        if (!s.busy || s.paused) return;
        s.paused = true;
        s.leftMs = s.endAt - now;
    }
    void resume(int c, Ms now) {
        Slot& s = slots_[c];
        if (!s.busy || !s.paused) return;
        s.paused = false;
        s.endAt = now + s.leftMs;
    }
    // The plays over by `now`, in channel order; their channels are free.
    std::vector<uint64_t> takeEnded(Ms now) {
        std::vector<uint64_t> ended;
        for (int c = 1; c <= Audio::kChannels; ++c) {
            Slot& s = slots_[c];
            if (!s.busy || s.paused || s.forever || s.endAt > now + 1e-9) continue;
            ended.push_back(s.gen);
            s = Slot{};
        }
        return ended;
    }

private:
    struct Slot {
        bool busy = false, paused = false, forever = false;
        uint64_t gen = 0;
        Ms endAt = 0, leftMs = 0;
    };
    Slot slots_[Audio::kChannels + 1];
};

// The whole file when it is a regular file of at most kMaxSoundFileBytes
// (not a folder, a device or a pipe, which could block or never end);
// otherwise nothing and why.
std::optional<std::string> readWholeFile(const std::string& path, std::string& why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = "no such file";
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return std::nullopt;
    }
    if (static_cast<unsigned long long>(st.st_size) > Audio::kMaxSoundFileBytes) {
        why = "larger than " + std::to_string(Audio::kMaxSoundFileBytes) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be opened";
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        why = "cannot be read";
        return std::nullopt;
    }
    return ss.str();
}

}  // namespace

// ---------------------------------------------------------------------------
// Sound

struct Sound::Data {
    std::string path;
    bool stream = false;
    double lengthMs = 0;
    bool disposed = false;
    std::vector<Uint8> pcm;                   // whole sound, device format
    std::shared_ptr<const std::string> ogg;   // stream: the compressed file
};

Sound::Sound(std::unique_ptr<Data> data) : data_(std::move(data)) {}
Sound::~Sound() = default;
const std::string& Sound::path() const { return data_->path; }
bool Sound::isStream() const { return data_->stream; }
double Sound::lengthMs() const { return data_->lengthMs; }
bool Sound::disposed() const { return data_->disposed; }

// ---------------------------------------------------------------------------
// Audio::Impl

struct Audio::Impl : std::enable_shared_from_this<Audio::Impl> {
    explicit Impl(Loop& l) : loop(l) {}
    ~Impl() { close(); }

    enum class State { Closed, Open, Failed };

    struct Channel {
        double volume = 1.0;   // the channel's volume, 0..1
        double gain = 1.0;     // fade-in factor of the current play
        uint64_t gen = 0;      // the latest play started on the channel
        bool paused = false;   // paused by pause() or suspendAll()
        // fadeTo / fadeOut
        bool fading = false;
        bool fadeOut = false;
        uint64_t fadeGen = 0;
        double from = 0, to = 0, restore = 1.0;
        Ms fadeStart = 0, fadeMs = 0;
        // fade-in of play
        bool fadingIn = false;
        Ms inStart = 0, inMs = 0;
    };

    struct Play {
        uint64_t gen = 0;
        int channel = 0;
        SoundHandle sound;
        std::function<void(const AudioCompletion&)> onComplete;
        std::unique_ptr<PlayToken> token;
        std::unique_ptr<Decoder> decoder;
    };

    struct Retired {
        uint64_t pass;
        std::unique_ptr<PlayToken> token;
        std::unique_ptr<Decoder> decoder;
    };

    Loop& loop;
    State state = State::Closed;
    DeviceSpec devFmt;
    std::vector<Uint8> silence;
    int reserved = 0;
    Channel ch[kChannels + 1];
    std::map<uint64_t, Play> plays;
    uint64_t nextGen = 1;
    std::vector<std::pair<int, uint64_t>> suspended;
    std::vector<Retired> graveyard;
    ListenerId frameListener = 0;
    ListenerId systemListener = 0;
    // Set when a headless loop opened the mixer: no device, the loop clock.
    std::unique_ptr<ClockChannels> clock;

    static bool valid(int c) { return c >= 1 && c <= kChannels; }

    // ---- device ---------------------------------------------------------

    bool ensureOpen() {
        if (state == State::Open) return true;
        if (state == State::Failed) return false;
        if (loop.headless()) return openOnTheClock();
        Bridge& b = bridge();
        {
            std::lock_guard<std::mutex> lock(b.mutex);
            if (b.owner) return fail("the mixer is in use by another loop");
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
        if (Mix_OpenAudioDevice(kRequestRate, AUDIO_S16SYS, kRequestChannels, kBufferFrames, nullptr,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
            std::string why = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return fail(why);
        }
        int freq = 0, chans = 0;
        Uint16 format = 0;
        if (!Mix_QuerySpec(&freq, &format, &chans) || format != AUDIO_S16SYS || chans < 1 || freq <= 0) {
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return fail("unexpected device format");
        }
        if (Mix_AllocateChannels(kChannels) != kChannels) {
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return fail("cannot allocate the channels");
        }
        devFmt.freq = freq;
        devFmt.format = format;
        devFmt.channels = chans;
        silence.assign(static_cast<size_t>(kSilentFrames * devFmt.frameBytes()), 0);
        {
            std::lock_guard<std::mutex> lock(b.mutex);
            b.loop = &loop;
            b.sink = weak_from_this();
            b.owner = this;
        }
        Mix_ChannelFinished(onChannelFinished);
        Mix_SetPostMix(onPostMix, nullptr);
        state = State::Open;
        for (int c = 1; c <= kChannels; ++c) apply(c);
        return true;
    }

    // Headless: no device; the default format, channels on the loop clock.
    bool openOnTheClock() {
        devFmt = DeviceSpec{};
        silence.assign(static_cast<size_t>(kSilentFrames * devFmt.frameBytes()), 0);
        clock = std::make_unique<ClockChannels>();
        state = State::Open;
        return true;
    }

    bool fail(const std::string& why) {
        state = State::Failed;
        loop.print("audio: cannot open the audio device (" + why + "); sound is off");
        return false;
    }

    void close() {
        if (state == State::Open && clock) {
            clock.reset();
        } else if (state == State::Open) {
            Bridge& b = bridge();
            {
                std::lock_guard<std::mutex> lock(b.mutex);
                b.loop = nullptr;
                b.sink.reset();
                b.owner = nullptr;
            }
            Mix_HaltChannel(-1);  // reports go nowhere now
            Mix_ChannelFinished(nullptr);
            Mix_SetPostMix(nullptr, nullptr);
            Mix_CloseAudio();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        state = State::Closed;
        plays.clear();
        graveyard.clear();
    }

    bool open() const { return state == State::Open; }

    // ---- channel state ------------------------------------------------------

    bool busy(int c) const {
        if (!open()) return false;
        return clock ? clock->playing(c) : Mix_Playing(c - 1) != 0;
    }
    bool paused(int c) const { return busy(c) && ch[c].paused; }

    void apply(int c) {
        if (!open() || clock) return;
        double v = std::clamp(ch[c].volume * ch[c].gain, 0.0, 1.0);
        Mix_Volume(c - 1, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
    }

    Play* currentPlay(int c) {
        auto it = plays.find(ch[c].gen);
        return it == plays.end() ? nullptr : &it->second;
    }

    // Ends a running fade; a fade-out gives the channel its volume back.
    void endFade(int c) {
        Channel& k = ch[c];
        if (!k.fading) return;
        k.fading = false;
        if (k.fadeOut) {
            k.fadeOut = false;
            k.volume = k.restore;
            apply(c);
        }
    }

    void dropSuspended(int c) {
        suspended.erase(std::remove_if(suspended.begin(), suspended.end(), [c](auto& s) { return s.first == c; }),
                        suspended.end());
    }

    // Stops the channel's sound; its completion (false) is posted by the
    // mixer's finished hook.
    bool stopChannel(int c) {
        if (!busy(c)) return false;
        if (Play* p = currentPlay(c)) p->token->stopRequested.store(true, std::memory_order_release);
        if (clock) {
            // As the mixer's finished hook does: the completion comes on the loop.
            clock->halt(c);
            postFinished(weak_from_this(), &loop, ch[c].gen, false);
        } else {
            Mix_HaltChannel(c - 1);
        }
        endFade(c);
        ch[c].paused = false;
        dropSuspended(c);
        return true;
    }

    // ---- loop side of a finished play ------------------------------------------

    void finished(uint64_t gen, bool completed) {
        auto it = plays.find(gen);
        if (it == plays.end()) return;
        Play p = std::move(it->second);
        plays.erase(it);
        const int c = p.channel;
        Channel& k = ch[c];
        if (k.fading && k.fadeGen == gen) endFade(c);
        if (k.gen == gen) {
            k.fadingIn = false;
            k.gain = 1.0;
            k.paused = false;
            apply(c);
        }
        suspended.erase(std::remove_if(suspended.begin(), suspended.end(), [gen](auto& s) { return s.second == gen; }),
                        suspended.end());
        sweep();
        // The mixer may still read a finished play's header; the loop clock
        // never does.
        if (!clock)
            graveyard.push_back(Retired{gMixPasses.load(std::memory_order_acquire), std::move(p.token), std::move(p.decoder)});
        if (p.onComplete) {
            AudioCompletion e{c, p.sound, completed};
            auto fn = std::move(p.onComplete);
            loop.guard([&] { fn(e); });
        }
    }

    // Frees the headers and decoders of plays the mixer can no longer touch.
    void sweep() {
        if (graveyard.empty()) return;
        const uint64_t passes = gMixPasses.load(std::memory_order_acquire);
        graveyard.erase(std::remove_if(graveyard.begin(), graveyard.end(),
                                       [passes](const Retired& r) { return passes >= r.pass + 1; }),
                        graveyard.end());
    }

    // ---- per frame: fades on the loop clock ---------------------------------------

    // Headless: pauses and resumes on the loop clock.
    void pauseChannel(int c) {
        if (clock) clock->pause(c, loop.now());
        else Mix_Pause(c - 1);
    }
    void resumeChannel(int c) {
        if (clock) clock->resume(c, loop.now());
        else Mix_Resume(c - 1);
    }

    void tick(Ms now) {
        if (clock)
            for (uint64_t gen : clock->takeEnded(now)) finished(gen, true);
        for (int c = 1; c <= kChannels; ++c) {
            Channel& k = ch[c];
            bool changed = false;
            if (k.fadingIn) {
                double g = k.inMs > 0 ? (now - k.inStart) / k.inMs : 1.0;
                if (g >= 1.0) {
                    g = 1.0;
                    k.fadingIn = false;
                }
                k.gain = std::max(0.0, g);
                changed = true;
            }
            if (k.fading) {
                double t = k.fadeMs > 0 ? (now - k.fadeStart) / k.fadeMs : 1.0;
                t = std::clamp(t, 0.0, 1.0);
                k.volume = k.from + (k.to - k.from) * t;
                changed = true;
                if (t >= 1.0) {
                    k.volume = k.to;
                    if (k.fadeOut) {
                        apply(c);
                        // Stopping ends the fade and gives the volume back.
                        if (!stopChannel(c)) endFade(c);
                        continue;
                    }
                    k.fading = false;
                }
            }
            if (changed) apply(c);
        }
        sweep();
    }

    // ---- loading --------------------------------------------------------

    std::optional<std::string> readSound(const std::string& path, std::string& why) {
        if (!path.empty() && path.front() == '/') return readWholeFile(path, why);
        auto full = loop.service<Files>().path(Folder::Resource, path);
        if (!full) {
            why = "not a name of the resource folder";
            return std::nullopt;
        }
        return readWholeFile(*full, why);
    }

    SoundHandle load(const std::string& path, bool stream) {
        if (!ensureOpen()) return nullptr;
        std::string why;
        auto bytes = readSound(path, why);
        if (!bytes) {
            loop.print("audio: cannot read " + path + " (" + why + ")");
            return nullptr;
        }
        auto shared = std::make_shared<const std::string>(std::move(*bytes));
        auto data = std::make_unique<Sound::Data>();
        data->path = path;
        data->stream = stream;
        Decoder dec;
        std::string err;
        if (!dec.open(shared, devFmt, err)) {
            loop.print("audio: cannot load " + path + ": " + err);
            return nullptr;
        }
        data->lengthMs = dec.lengthMs();
        if (stream) {
            data->ogg = std::move(shared);
        } else {
            // A whole sound is held decoded: one longer than the limit (a
            // small file can unpack to hours) is refused, before and while
            // it is decoded.
            const double maxBytes = static_cast<double>(kMaxWholeSoundMs) / 1000.0 * devFmt.freq * devFmt.frameBytes();
            if (data->lengthMs > static_cast<double>(kMaxWholeSoundMs)) {
                loop.print("audio: cannot load " + path + ": longer than " + std::to_string(kMaxWholeSoundMs / 1000) +
                           " s to hold whole");
                return nullptr;
            }
            const int block = devFmt.frameBytes() * 4096;
            std::vector<Uint8> pcm;
            int n = 0;
            do {
                if (static_cast<double>(pcm.size()) > maxBytes) {
                    loop.print("audio: cannot load " + path + ": longer than " +
                               std::to_string(kMaxWholeSoundMs / 1000) + " s to hold whole");
                    return nullptr;
                }
                size_t at = pcm.size();
                pcm.resize(at + static_cast<size_t>(block));
                n = dec.read(pcm.data() + at, block);
                pcm.resize(at + static_cast<size_t>(n));
            } while (n == block);
            // The mixer cannot play an empty chunk: one frame of silence.
            if (pcm.empty()) pcm.assign(static_cast<size_t>(devFmt.frameBytes()), 0);
            pcm.shrink_to_fit();
            if (data->lengthMs <= 0)
                data->lengthMs = static_cast<double>(pcm.size() / static_cast<size_t>(devFmt.frameBytes())) * 1000.0 / devFmt.freq;
            data->pcm = std::move(pcm);
        }
        return SoundHandle(new Sound(std::move(data)));
    }

    // ---- playing --------------------------------------------------------

    std::optional<int> firstFree() {
        if (!open()) return std::nullopt;
        for (int c = reserved + 1; c <= kChannels; ++c)
            if (!busy(c)) return c;
        return std::nullopt;
    }

    std::optional<int> play(const SoundHandle& sound, PlayOptions& o) {
        if (!ensureOpen()) return std::nullopt;
        if (!sound) {
            loop.print("audio: play without a sound");
            return std::nullopt;
        }
        Sound::Data& d = *sound->data_;
        if (d.disposed) {
            loop.print("audio: " + d.path + " was disposed");
            return std::nullopt;
        }
        int c = o.channel;
        if (c == 0) {
            auto f = firstFree();
            if (!f) {
                loop.print("audio: no free channel for " + d.path);
                return std::nullopt;
            }
            c = *f;
        } else if (!valid(c)) {
            loop.print("audio: no channel " + std::to_string(c));
            return std::nullopt;
        } else {
            stopChannel(c);
        }
        const int loops = o.loops < 0 ? -1 : o.loops;

        auto token = std::make_unique<PlayToken>();
        token->magic = kTokenMagic;
        token->stopRequested.store(false);
        token->gen = nextGen++;
        token->chunk.allocated = 0;
        token->chunk.volume = MIX_MAX_VOLUME;
        std::unique_ptr<Decoder> dec;
        if (d.stream && !clock) {
            dec = std::make_unique<Decoder>();
            std::string err;
            if (!dec->open(d.ogg, devFmt, err)) {
                loop.print("audio: cannot play " + d.path + ": " + err);
                return std::nullopt;
            }
            dec->setLoops(loops);
            token->chunk.abuf = silence.data();
            token->chunk.alen = static_cast<Uint32>(silence.size());
        } else {
            token->chunk.abuf = d.pcm.data();
            token->chunk.alen = static_cast<Uint32>(d.pcm.size());
        }

        Channel& k = ch[c];
        endFade(c);
        k.gen = token->gen;
        k.paused = false;
        const Ms fadeIn = std::max<Ms>(0, o.fadeInMs);
        k.fadingIn = fadeIn > 0;
        k.gain = k.fadingIn ? 0.0 : 1.0;
        k.inStart = loop.now();
        k.inMs = fadeIn;
        apply(c);

        const int m = c - 1;
        if (clock) {
            clock->play(c, token->gen, loop.now(), d.lengthMs, loops);
        } else if (dec && !Mix_RegisterEffect(m, streamEffect, nullptr, dec.get())) {
            loop.print("audio: cannot play " + d.path + ": " + Mix_GetError());
            k.fadingIn = false;
            k.gain = 1.0;
            apply(c);
            return std::nullopt;
        }
        if (!clock && Mix_PlayChannel(m, &token->chunk, dec ? -1 : loops) < 0) {
            std::string why = Mix_GetError();
            if (dec) Mix_UnregisterAllEffects(m);
            loop.print("audio: cannot play " + d.path + ": " + why);
            k.fadingIn = false;
            k.gain = 1.0;
            apply(c);
            return std::nullopt;
        }
        Play p;
        p.gen = token->gen;
        p.channel = c;
        p.sound = sound;
        p.onComplete = std::move(o.onComplete);
        p.token = std::move(token);
        p.decoder = std::move(dec);
        plays.emplace(p.gen, std::move(p));
        return c;
    }
};

namespace {
void postFinished(std::weak_ptr<Audio::Impl> sink, Loop* loop, uint64_t gen, bool completed) {
    loop->post([sink = std::move(sink), gen, completed] {
        if (auto impl = sink.lock()) impl->finished(gen, completed);
    });
}
}  // namespace

// ---------------------------------------------------------------------------
// Audio

Audio::Audio(Loop& loop) : impl_(std::make_shared<Impl>(loop)) {
    Impl* impl = impl_.get();
    impl->frameListener = loop.addFrameListener([impl](Ms now) { impl->tick(now); }, Loop::Phase::Pre);
    impl->systemListener = loop.addSystemListener([this](const std::string& type) {
        if (type == "applicationSuspend") suspendAll();
        else if (type == "applicationResume") resumeAll();
    });
}

Audio::~Audio() {
    impl_->loop.removeFrameListener(impl_->frameListener);
    impl_->loop.removeSystemListener(impl_->systemListener);
    impl_->close();
}

bool Audio::available() { return impl_->ensureOpen(); }

SoundHandle Audio::loadSound(const std::string& path) { return impl_->load(path, false); }
SoundHandle Audio::loadStream(const std::string& path) { return impl_->load(path, true); }

void Audio::dispose(const SoundHandle& sound) {
    if (!sound || sound->data_->disposed) return;
    Impl& I = *impl_;
    for (auto& [gen, p] : I.plays)
        if (p.sound.get() == sound.get() && I.ch[p.channel].gen == gen) I.stopChannel(p.channel);
    Sound::Data& d = *sound->data_;
    d.disposed = true;
    std::vector<Uint8>().swap(d.pcm);
    d.ogg.reset();
}

std::optional<int> Audio::play(const SoundHandle& sound, PlayOptions options) { return impl_->play(sound, options); }

bool Audio::stop(int channel) {
    if (!Impl::valid(channel)) return false;
    return impl_->stopChannel(channel);
}

void Audio::stopAll() {
    for (int c = 1; c <= kChannels; ++c) impl_->stopChannel(c);
}

bool Audio::pause(int channel) {
    Impl& I = *impl_;
    if (channel == 0) {
        bool any = false;
        for (int c = 1; c <= kChannels; ++c) any = pause(c) || any;
        return any;
    }
    if (!Impl::valid(channel) || !I.busy(channel)) return false;
    I.dropSuspended(channel);  // paused by the game: stays paused after a resumeAll
    if (I.ch[channel].paused) return false;
    I.pauseChannel(channel);
    I.ch[channel].paused = true;
    return true;
}

bool Audio::resume(int channel) {
    Impl& I = *impl_;
    if (channel == 0) {
        bool any = false;
        for (int c = 1; c <= kChannels; ++c) any = resume(c) || any;
        return any;
    }
    if (!Impl::valid(channel) || !I.paused(channel)) return false;
    I.dropSuspended(channel);
    I.resumeChannel(channel);
    I.ch[channel].paused = false;
    return true;
}

void Audio::setVolume(int channel, double volume) {
    if (std::isnan(volume)) return;
    volume = std::clamp(volume, 0.0, 1.0);
    Impl& I = *impl_;
    if (channel == 0) {
        for (int c = 1; c <= kChannels; ++c) setVolume(c, volume);
        return;
    }
    if (!Impl::valid(channel)) return;
    Impl::Channel& k = I.ch[channel];
    if (k.fading && k.fadeOut) {
        k.restore = volume;
        return;
    }
    k.fading = false;
    k.volume = volume;
    I.apply(channel);
}

double Audio::getVolume(int channel) const {
    const Impl& I = *impl_;
    if (channel == 0) {
        double sum = 0;
        for (int c = 1; c <= kChannels; ++c) sum += I.ch[c].volume;
        return sum / kChannels;
    }
    if (!Impl::valid(channel)) return 0;
    return I.ch[channel].volume;
}

double Audio::heardVolume(int channel) const {
    const Impl& I = *impl_;
    if (!Impl::valid(channel) || !I.busy(channel)) return 0;
    return std::clamp(I.ch[channel].volume * I.ch[channel].gain, 0.0, 1.0);
}

bool Audio::fadeTo(int channel, double volume, Ms timeMs) {
    Impl& I = *impl_;
    if (!Impl::valid(channel) || std::isnan(volume) || !I.busy(channel)) return false;
    Impl::Channel& k = I.ch[channel];
    k.fadeOut = false;  // a new fade replaces a fade-out and its stop
    k.fading = true;
    k.fadeOut = false;
    k.fadeGen = k.gen;
    k.from = k.volume;
    k.to = std::clamp(volume, 0.0, 1.0);
    k.fadeStart = I.loop.now();
    k.fadeMs = std::max<Ms>(0, timeMs);
    if (k.fadeMs == 0) I.tick(I.loop.now());
    return true;
}

bool Audio::fadeOut(int channel, Ms timeMs) {
    Impl& I = *impl_;
    if (!Impl::valid(channel) || !I.busy(channel)) return false;
    Impl::Channel& k = I.ch[channel];
    const double restore = (k.fading && k.fadeOut) ? k.restore : k.volume;
    k.fading = true;
    k.fadeOut = true;
    k.fadeGen = k.gen;
    k.restore = restore;
    k.from = k.volume;
    k.to = 0;
    k.fadeStart = I.loop.now();
    k.fadeMs = std::max<Ms>(0, timeMs);
    if (k.fadeMs == 0) I.tick(I.loop.now());
    return true;
}

void Audio::reserveChannels(int n) { impl_->reserved = std::clamp(n, 0, kChannels); }
int Audio::reservedChannels() const { return impl_->reserved; }

std::optional<int> Audio::findFreeChannel() {
    if (!impl_->ensureOpen()) return std::nullopt;
    return impl_->firstFree();
}

bool Audio::isChannelActive(int channel) { return Impl::valid(channel) && impl_->busy(channel); }
bool Audio::isChannelPlaying(int channel) {
    return Impl::valid(channel) && impl_->busy(channel) && !impl_->ch[channel].paused;
}
bool Audio::isChannelPaused(int channel) { return Impl::valid(channel) && impl_->paused(channel); }

SoundHandle Audio::soundOn(int channel) {
    Impl& I = *impl_;
    if (!Impl::valid(channel) || !I.busy(channel)) return nullptr;
    Impl::Play* p = I.currentPlay(channel);
    return p ? p->sound : nullptr;
}

void Audio::suspendAll() {
    Impl& I = *impl_;
    for (int c = 1; c <= kChannels; ++c) {
        if (!I.busy(c) || I.ch[c].paused) continue;
        I.pauseChannel(c);
        I.ch[c].paused = true;
        I.suspended.emplace_back(c, I.ch[c].gen);
    }
}

void Audio::resumeAll() {
    Impl& I = *impl_;
    auto list = std::move(I.suspended);
    I.suspended.clear();
    for (auto [c, gen] : list) {
        if (I.ch[c].gen != gen || !I.paused(c)) continue;
        I.resumeChannel(c);
        I.ch[c].paused = false;
    }
}

}  // namespace engine
