/*
 * Builds placeholder sounds by adding simple layers into one sample buffer, and encodes finished
 * samples to disk. synthesize picks a branch by the asset's recipe, and that branch mixes noise
 * beds, tones and bursts into a Synth, sometimes shaping the whole buffer with a gain curve. The
 * result then becomes a loop or gets short end fades, and is scaled to its peak last. Randomness
 * comes from one generator seeded by the asset path, so the order of the layer calls is part of
 * the sound. writeOgg is independent of all this and takes any mono samples.
 */
#include "Sound.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

namespace content {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Returns the frequency in Hz by counting semitones from A4 = 440. "C#3" gives -9 + 1 - 12 = -20
// semitones, about 138.6 Hz; "Eb5" gives -5 - 1 + 12 = 6, about 622.3 Hz. Without an octave number
// the octave is 4. A word that does not begin with a capital A to G gives 0, which callers use to
// tell notes from other arguments such as "loop".
double noteFreq(const std::string& n) {
    // "A4", "C#3", "Eb5"
    static const std::map<char, int> base = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4}, {'G', -2}, {'A', 0}, {'B', 2}};
    if (n.empty() || !base.count(n[0])) return 0;
    int semi = base.at(n[0]);
    size_t i = 1;
    if (i < n.size() && n[i] == '#') semi++, i++;
    else if (i < n.size() && n[i] == 'b') semi--, i++;
    int oct = 4;
    if (i < n.size()) oct = std::atoi(n.c_str() + i);
    return 440.0 * std::pow(2.0, (semi + (oct - 4) * 12) / 12.0);
}

// Falls back to def both when the option is absent and when its text does not parse as a number.
double optNum(const Asset& a, const char* k, double def) {
    auto it = a.opts.find(k);
    double v = def;
    if (it != a.opts.end() && parseDouble(it->second, v)) return v;
    return def;
}

// The mixing buffer and its random generator. The layer methods add to s and never overwrite it,
// so layers can be stacked; recipes that multiply s afterwards shape whatever has been mixed up to
// then. Each random draw advances the shared rng, so adding, removing or reordering a noisy layer
// changes the ones after it.
struct Synth {
    std::vector<float> s;
    std::mt19937 rng;
    explicit Synth(size_t n, uint32_t seed) : s(n, 0.0f), rng(seed) {}
    double noise() { return std::uniform_real_distribution<double>(-1.0, 1.0)(rng); }
    double uni() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }
    size_t n() const { return s.size(); }

    // Low-passed noise: cutoff in Hz, one-pole.
    void noiseBed(double cutoff, double gain, double brown = 0) {
        // The step that gives a one-pole filter its cutoff: 3500 Hz at a rate of 22050 gives a of
        // about 0.63, and a lower cutoff gives a smaller step and a duller sound.
        double a = 1 - std::exp(-2 * kPi * cutoff / kSoundRate), y = 0, b = 0;
        for (auto& v : s) {
            double x = noise();
            // b is a leaky running sum of the noise, which favours low frequencies. brown blends
            // from plain noise (0) to this sum alone (1), and the factor 6 lifts its level.
            b = b * 0.995 + x * 0.05;
            y += a * ((1 - brown) * x + brown * b * 6 - y);
            v += static_cast<float>(y * gain);
        }
    }
    // Adds a sine with overtones weighted 1/h², a linear rise over attack seconds, then an
    // exponential fall with time constant decay. A decay of 1e6 therefore holds the level
    // practically steady. With glideTo above 0 the pitch moves linearly from freq to glideTo over
    // the duration. Whatever would run past the end of the buffer is cut.
    void tone(size_t at, double seconds, double freq, double gain, double attack, double decay, int harmonics = 2,
              double glideTo = 0) {
        size_t len = static_cast<size_t>(seconds * kSoundRate);
        double phase = 0;
        for (size_t i = 0; i < len && at + i < n(); ++i) {
            double t = i / double(kSoundRate);
            double f = glideTo > 0 ? freq + (glideTo - freq) * (t / seconds) : freq;
            // The phase is accumulated rather than computed as frequency times time, so a gliding
            // pitch stays continuous from sample to sample.
            phase += 2 * kPi * f / kSoundRate;
            double env = t < attack ? t / attack : std::exp(-(t - attack) / std::max(1e-3, decay));
            double v = 0;
            for (int h = 1; h <= harmonics; ++h) v += std::sin(phase * h) / (h * h);
            s[at + i] += static_cast<float>(v * env * gain);
        }
    }
    // Adds a short puff of low-passed noise that falls to e^-6, about 0.25 % of its level, by its
    // end. Noise is drawn only for samples inside the buffer, so a burst cut off by the end uses
    // fewer random numbers.
    void burst(size_t at, double seconds, double cutoff, double gain) {
        size_t len = static_cast<size_t>(seconds * kSoundRate);
        double a = 1 - std::exp(-2 * kPi * cutoff / kSoundRate), y = 0;
        for (size_t i = 0; i < len && at + i < n(); ++i) {
            y += a * (noise() - y);
            double env = std::exp(-6.0 * i / double(len));
            s[at + i] += static_cast<float>(y * env * gain);
        }
    }
    // Turns seconds into a sample index. Negative times become 0; times past the end are not
    // limited here, because tone and burst check the buffer length themselves.
    size_t at(double t) const { return static_cast<size_t>(std::max(0.0, t) * kSoundRate); }
};

// Scales up as well as down, so that the loudest sample reaches peak. Pure silence is left as it
// is, which avoids a division by zero.
void normalise(std::vector<float>& s, double peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    float k = static_cast<float>(peak / m);
    for (auto& v : s) v *= k;
}

// Fades the sound in and out over a few milliseconds so that it starts and ends silent.
void edges(std::vector<float>& s, double seconds) {
    // Half the length is the limit, so the two fades never overlap in a very short sound. For
    // 0.004 s the fade is 88 samples, and its first gain is 0, which makes the first and last
    // samples exactly silent.
    size_t f = std::min(s.size() / 2, static_cast<size_t>(seconds * kSoundRate));
    for (size_t i = 0; i < f; ++i) {
        float g = i / float(f);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

// Makes samples loop seamlessly: the extra tail is cross-faded into the head.
std::vector<float> seamless(const std::vector<float>& x, size_t loopLen) {
    size_t fade = x.size() - loopLen;
    std::vector<float> y(x.begin(), x.begin() + loopLen);
    for (size_t i = 0; i < fade && i < loopLen; ++i) {
        float t = i / float(fade);
        // At i = 0 the output is x[loopLen], the sample that follows x[loopLen - 1], where the
        // loop ends, so the wrap is continuous. The weight then moves over to the real head. A 2 s
        // loop has 55125 samples in x: 44100 are kept and the 11025 after them are blended in.
        y[i] = x[i] * t + x[loopLen + i] * (1 - t);
    }
    return y;
}

// Has to match the branches of synthesize. A name listed here without a branch would pass
// knownSoundRecipe and still fail to synthesize.
const std::vector<std::string> kRecipes = {"rain", "fire", "wind", "water", "drone", "rumble", "notes", "click",
                                           "knock", "creak", "chime", "howl", "bark", "steps", "metal", "whoosh",
                                           "bubble", "heart", "engine", "scrape", "glass", "tick", "horn", "impact"};

}  // namespace

bool knownSoundRecipe(const std::string& r) { return std::find(kRecipes.begin(), kRecipes.end(), r) != kRecipes.end(); }

// Leaves out untouched when the recipe is unknown. The gains in the branches matter only relative
// to each other, since the final scaling sets the loudness.
bool synthesize(const Asset& a, std::vector<float>& out) {
    bool loop = std::find(a.args.begin(), a.args.end(), "loop") != a.args.end();
    double secs = a.seconds;
    // A loop is made half a second longer than asked; seamless uses up this tail. Recipes that
    // sustain run over total, while those that use secs let their shape end with the audible part.
    double extra = loop ? 0.5 : 0.0;
    uint32_t seed = 7;
    // Hashing the path gives each asset its own noise, and the same noise again on the next run.
    // Renaming an asset changes how its random layers sound.
    for (unsigned char ch : a.path) seed = seed * 131 + ch;
    Synth sy(static_cast<size_t>((secs + extra) * kSoundRate), seed);
    const std::string& r = a.recipe;
    double total = secs + extra;
    if (r == "rain") {
        sy.noiseBed(optNum(a, "cutoff", 3500), 0.5);
        // The number of drops follows the length, so the density stays at 40 per second: a 2 s
        // loop is 2.5 s long here and gets 100.
        for (int i = 0; i < total * 40; ++i) sy.burst(sy.at(sy.uni() * total), 0.01, 6000, 0.3 * sy.uni());
    } else if (r == "fire") {
        sy.noiseBed(900, 0.6, 0.6);
        for (int i = 0; i < total * 14; ++i) sy.burst(sy.at(sy.uni() * total), 0.004 + 0.01 * sy.uni(), 5000, 0.9 * sy.uni());
    } else if (r == "wind") {
        sy.noiseBed(500, 0.8, 0.8);
        // One full sine cycle spans the whole buffer, taking the gain between 0.2 and 1.
        for (size_t i = 0; i < sy.n(); ++i) sy.s[i] *= static_cast<float>(0.6 + 0.4 * std::sin(2 * kPi * i / (kSoundRate * total)));
    } else if (r == "water") {
        sy.noiseBed(1800, 0.4);
        for (int i = 0; i < total * 10; ++i)
            sy.tone(sy.at(sy.uni() * total), 0.05, 600 + 900 * sy.uni(), 0.25, 0.002, 0.02, 1, 1500 + 800 * sy.uni());
    } else if (r == "drone") {
        // The note may stand before or after "loop": the second argument is tried first, then the
        // first. If neither is a note, the pitch is A2, 110 Hz.
        double f = a.args.size() > 1 ? noteFreq(a.args[1]) : 0;
        if (f <= 0) f = noteFreq(a.args.empty() || a.args[0] == "loop" ? "A2" : a.args[0]);
        if (f <= 0) f = 110;
        for (double m : {1.0, 1.5, 2.0}) sy.tone(0, total, f * m, 0.3 / m, 0.5, 1e6, 3);
        sy.noiseBed(300, 0.05, 0.5);
    } else if (r == "rumble") {
        sy.noiseBed(140, 1.0, 0.9);
        for (size_t i = 0; i < sy.n(); ++i) {
            double t = i / double(kSoundRate);
            double env = (t < 0.08 ? t / 0.08 : std::exp(-(t - 0.08) / (secs * 0.35))) *
                         (0.7 + 0.3 * std::sin(t * 9 + std::sin(t * 3)));
            sy.s[i] *= static_cast<float>(env);
        }
        // Added after the envelope loop so that the opening crack keeps its own shape instead of
        // being faded in with the rumble.
        sy.burst(0, 0.2, 2500, 0.4);
    } else if (r == "notes") {
        std::vector<double> fs;
        for (auto& w : a.args)
            if (double f = noteFreq(w); f > 0) fs.push_back(f);
        if (fs.empty()) fs = {noteFreq("A3"), noteFreq("C4"), noteFreq("E4")};
        // The notes fill one phrase (the whole sound unless `phrase=` says
        // how many seconds one lasts); a longer sound plays it again and again.
        double phrase = std::clamp(optNum(a, "phrase", secs), 0.1, secs);
        // With three notes, 6 s and phrase=3 the step is 1 s, and the notes start at 0, 1, 2 and
        // again at 3, 4, 5. The half-step margin in the loop keeps rounding from starting another
        // phrase right at the end.
        double step = phrase / fs.size();
        for (double start = 0; start + step * 0.5 < secs; start += phrase)
            for (size_t i = 0; i < fs.size() && start + i * step < secs; ++i) {
                // A note rings 1.6 steps, overlapping the next one, but is cut at secs so that it
                // does not reach into a loop's tail.
                double len = std::min(step * 1.6, secs - (start + i * step));
                sy.tone(sy.at(start + i * step), len, fs[i], 0.5, 0.02, step * 0.7, 3);
                sy.tone(sy.at(start + i * step), len, fs[i] / 2, 0.2, 0.05, step * 0.9, 2);
            }
    } else if (r == "click") {
        sy.burst(0, 0.015, 7000, 0.8);
        sy.tone(0, 0.04, optNum(a, "pitch", 1800), 0.4, 0.001, 0.01, 1);
    } else if (r == "knock") {
        int count = static_cast<int>(optNum(a, "count", 1));
        for (int i = 0; i < count; ++i) {
            // Spreads the knocks evenly from the start: three in 1.5 s fall at 0, 0.5 and 1 s.
            double t = i * secs / std::max(1, count);
            sy.tone(sy.at(t), 0.25, optNum(a, "pitch", 140), 0.9, 0.002, 0.06, 2);
            sy.burst(sy.at(t), 0.03, 1200, 0.5);
        }
    } else if (r == "creak") {
        double f0 = optNum(a, "pitch", 300);
        size_t len = sy.n();
        double phase = 0;
        for (size_t i = 0; i < len; ++i) {
            double t = i / double(kSoundRate);
            double f = f0 * (1 + 0.4 * std::sin(t * 2.3) + 0.05 * std::sin(t * 40));
            phase += 2 * kPi * f / kSoundRate;
            double saw = std::fmod(phase / (2 * kPi), 1.0) * 2 - 1;
            // Swells and dies away over secs; the limit of 1 keeps the extra tail of a loop silent
            // instead of letting the sine turn negative.
            double env = std::sin(kPi * std::min(1.0, t / secs));
            sy.s[i] += static_cast<float>(saw * env * 0.3 * (0.5 + 0.5 * std::sin(t * 25)));
        }
    } else if (r == "chime") {
        double f = a.args.empty() ? 880 : noteFreq(a.args[0]);
        if (f <= 0) f = 880;
        for (double m : {1.0, 2.76, 5.4}) sy.tone(0, secs, f * m, 0.5 / m, 0.003, secs * 0.3, 1);
    } else if (r == "howl") {
        double f0 = optNum(a, "pitch", 420);
        // Two glides form one cry: at pitch 420 the first rises from 336 to 504 Hz, and the second
        // falls from 504 to 294 Hz. The second starts at 40 % of the length, before the first ends
        // at 45 %, so no gap is heard.
        sy.tone(0, secs * 0.45, f0 * 0.8, 0.5, 0.2, 10, 3, f0 * 1.2);
        sy.tone(sy.at(secs * 0.4), secs * 0.6, f0 * 1.2, 0.5, 0.05, secs * 0.3, 3, f0 * 0.7);
    } else if (r == "bark") {
        int count = static_cast<int>(optNum(a, "count", 2));
        for (int i = 0; i < count; ++i) {
            double t = i * secs / std::max(1, count);
            sy.tone(sy.at(t), 0.18, optNum(a, "pitch", 300), 0.6, 0.01, 0.05, 4, 180);
            sy.burst(sy.at(t), 0.12, 1500, 0.4);
        }
    } else if (r == "steps") {
        int count = static_cast<int>(optNum(a, "count", 4));
        for (int i = 0; i < count; ++i) {
            double t = (i + 0.2) * secs / std::max(1, count);
            sy.burst(sy.at(t), 0.08, 700, 0.8);
            sy.tone(sy.at(t), 0.1, 90, 0.4, 0.002, 0.03, 1);
        }
    } else if (r == "metal") {
        double f = optNum(a, "pitch", 420);
        for (double m : {1.0, 2.31, 3.77, 5.1}) sy.tone(0, secs, f * m, 0.4 / m, 0.001, secs * 0.25, 1);
        sy.burst(0, 0.03, 6000, 0.4);
    } else if (r == "whoosh") {
        sy.noiseBed(2500, 0.8);
        for (size_t i = 0; i < sy.n(); ++i) sy.s[i] *= static_cast<float>(std::sin(kPi * i / sy.n()));
    } else if (r == "bubble") {
        for (int i = 0; i < total * 8; ++i)
            sy.tone(sy.at(sy.uni() * total), 0.08, 300 + 500 * sy.uni(), 0.3, 0.005, 0.03, 1, 900 + 600 * sy.uni());
        sy.noiseBed(400, 0.1);
    } else if (r == "heart") {
        double beat = optNum(a, "beat", 0.8);
        for (double t = 0; t < total; t += beat) {
            sy.tone(sy.at(t), 0.2, 60, 1.0, 0.005, 0.05, 2);
            sy.tone(sy.at(t + 0.22), 0.2, 55, 0.7, 0.005, 0.05, 2);
        }
    } else if (r == "engine") {
        double f = optNum(a, "pitch", 45);
        for (double m : {1.0, 2.0, 3.0, 4.0}) sy.tone(0, total, f * m, 0.3 / m, 0.3, 1e6, 1);
        sy.noiseBed(300, 0.15, 0.5);
    } else if (r == "scrape") {
        sy.noiseBed(1200, 0.7, 0.2);
        for (size_t i = 0; i < sy.n(); ++i) {
            double t = i / double(kSoundRate);
            sy.s[i] *= static_cast<float>(0.6 + 0.4 * std::sin(t * 30) * std::sin(kPi * t / total));
        }
    } else if (r == "glass") {
        for (double m : {1.0, 1.6, 2.9}) sy.tone(0, secs, optNum(a, "pitch", 1500) * m, 0.4 / m, 0.001, secs * 0.2, 1);
    } else if (r == "tick") {
        for (double t = 0; t < total; t += optNum(a, "every", 0.25)) sy.burst(sy.at(t), 0.01, 6000, 0.6);
    } else if (r == "horn") {
        double f = optNum(a, "pitch", 330);
        sy.tone(0, secs, f, 0.4, 0.02, 1e6, 5);
        sy.tone(0, secs, f * 1.26, 0.3, 0.02, 1e6, 5);
    } else if (r == "impact") {
        sy.noiseBed(900, 1.0, 0.4);
        for (size_t i = 0; i < sy.n(); ++i) sy.s[i] *= static_cast<float>(std::exp(-8.0 * i / sy.n()));
        sy.tone(0, secs, 70, 1.0, 0.002, secs * 0.3, 2);
        for (int i = 0; i < 12; ++i) sy.burst(sy.at(sy.uni() * secs * 0.5), 0.03, 5000, 0.5);
    } else {
        return false;
    }
    // A loop must not get the end fades, which would leave a dip at each repeat. Scaling follows
    // both paths because blending and fading can change the peak.
    if (loop) {
        out = seamless(sy.s, static_cast<size_t>(secs * kSoundRate));
    } else {
        out = sy.s;
        edges(out, 0.004);
    }
    normalise(out, optNum(a, "peak", 0.7));
    return true;
}

// Returns true only when the encoder started, all pages were written, the file closed cleanly and
// the rename worked. Until then path itself is not touched, so an earlier file there stays whole.
bool writeOgg(const std::string& path, const std::vector<float>& samples, int rate) {
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, rate, 0.1f) != 0) {
        vorbis_info_clear(&vi);
        std::fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "vh_content");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // A fixed serial number instead of a random one keeps the stream header the same from run to
    // run.
    ogg_stream_init(&os, 1);
    ogg_packet hdr, hdrComm, hdrCode;
    vorbis_analysis_headerout(&vd, &vc, &hdr, &hdrComm, &hdrCode);
    ogg_stream_packetin(&os, &hdr);
    ogg_stream_packetin(&os, &hdrComm);
    ogg_stream_packetin(&os, &hdrCode);
    ogg_page og;
    bool ok = true;
    auto writePage = [&](const ogg_page& p) {
        ok = ok && std::fwrite(p.header, 1, p.header_len, f) == static_cast<size_t>(p.header_len);
        ok = ok && std::fwrite(p.body, 1, p.body_len, f) == static_cast<size_t>(p.body_len);
    };
    while (ogg_stream_flush(&os, &og)) writePage(og);
    const size_t chunk = 4096;
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        // Feeds the encoder in pieces: 10000 samples go in as 4096, 4096 and 1808, then n is 0.
        // That zero-length write tells libvorbis the input is over, so it releases its remaining
        // blocks and marks the last packet as the end of the stream.
        size_t n = std::min(chunk, samples.size() - pos);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            std::copy(samples.begin() + pos, samples.begin() + pos + n, buf[0]);
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    writePage(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (n == 0) {
            while (ogg_stream_flush(&os, &og)) writePage(og);
            eos = true;
        }
    }
    // Cleared in the reverse order of dependence: the block before the analysis state it belongs
    // to, and the info that both rely on last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // fclose stands first so that it runs even after a failed write; it also reports errors that
    // show up only when buffered data is flushed.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) return false;
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace content
