/*
 * Samples are made in blocks of at most 1024, handed to the encoder, and the packets it gives back
 * are packed into Ogg pages and written to the file. The setup, header, audio and end-of-stream
 * steps must run in this order, and the lambdas share the encoder state, the current page and the
 * success flag.
 */
#pragma once
// Writes short Ogg Vorbis test sounds: an optional lead-in of silence, then
// a sine tone. Encoded with libvorbisenc, so the tests play real files.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace testaudio {

struct ToneSpec {
    int toneMs = 100;     // length of the tone
    int leadInMs = 0;     // silence before it
    int rate = 44100;
    int channels = 1;
    double frequency = 440.0;
    double amplitude = 0.5;
};

inline bool writeTone(const std::string& path, const ToneSpec& t) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, t.channels, t.rate, 0.4f) != 0) {
        vorbis_info_clear(&vi);
        std::fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 4242);

    ogg_packet head, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &head, &comm, &code);
    // Vorbis requires the three header packets in this order ahead of the audio. The flush below
    // forces them out so that audio starts on a fresh page.
    ogg_stream_packetin(&os, &head);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    bool ok = true;
    auto writePage = [&] {
        // After one short write ok stays false and later writes are skipped, while encoding and
        // cleanup still run.
        ok = ok && std::fwrite(og.header, 1, static_cast<size_t>(og.header_len), f) == static_cast<size_t>(og.header_len);
        ok = ok && std::fwrite(og.body, 1, static_cast<size_t>(og.body_len), f) == static_cast<size_t>(og.body_len);
    };
    while (ogg_stream_flush(&os, &og) != 0) writePage();

    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) writePage();
            }
        }
    };

    // Multiplying first keeps precision: 44100 * 25 / 1000 gives 1102 samples, rounded down.
    const long lead = static_cast<long>(t.rate) * t.leadInMs / 1000;
    const long total = lead + static_cast<long>(t.rate) * t.toneMs / 1000;
    const double pi = std::acos(-1.0);
    for (long done = 0; done < total;) {
        int n = static_cast<int>(std::min<long>(1024, total - done));
        float** buf = vorbis_analysis_buffer(&vd, n);
        for (int i = 0; i < n; ++i) {
            // The sine's phase counts from the end of the lead-in, so the tone starts at zero
            // without a jump.
            long k = done + i;
            float s = k < lead ? 0.0f
                               : static_cast<float>(t.amplitude * std::sin(2 * pi * t.frequency * (k - lead) / t.rate));
            for (int c = 0; c < t.channels; ++c) buf[c][i] = s;
        }
        vorbis_analysis_wrote(&vd, n);
        done += n;
        drain();
    }
    // Zero samples tells the encoder that the stream ends, which releases the blocks it still
    // holds.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og) != 0) writePage();

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    // The info goes last because the encoder state refers to it.
    vorbis_info_clear(&vi);
    // fclose stands first so that it runs even after a failed write; it can also report buffered
    // data that did not reach the disk.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

}  // namespace testaudio
