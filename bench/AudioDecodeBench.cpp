// bench-deps: OrvanAudioKit vorbisfile vorbisenc vorbis ogg
// Decoding 60 s of Vorbis (48 kHz stereo, encoded once at start with libvorbisenc)
// through the kit's reader, against a direct ov_read_float loop over the same bytes
// in memory, in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include "Platform/AudioKit/AudioKit.h"
#include "bench/BenchPair.h"

namespace
{
// Times two decoders over one Vorbis stream in memory: the kit's DecodeVorbis, and a loop that
// pulls float blocks from libvorbisfile and interleaves them itself. Encoded() makes the stream on
// first use from two generated tones and keeps it for the whole process. Read, Seek and Tell let
// libvorbisfile treat a Memory cursor as a file, so the reference does no disk access. Both sides
// fill a fresh sample vector in every round.
constexpr int kRate = 48000;
constexpr int kSeconds = 60;

// An ogg_page only points into the stream's buffers, which later calls on the stream may
// overwrite, so its bytes are copied at once.
void Append(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

const std::vector<uint8_t>& Encoded()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> out;
        vorbis_info info;
        vorbis_info_init(&info);
        vorbis_encode_init_vbr(&info, 2, kRate, 0.4f);
        vorbis_comment comment;
        vorbis_comment_init(&comment);
        vorbis_dsp_state dsp;
        vorbis_analysis_init(&dsp, &info);
        vorbis_block block;
        vorbis_block_init(&dsp, &block);
        ogg_stream_state stream;
        ogg_stream_init(&stream, 1);
        ogg_packet header, commentPacket, code;
        vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &code);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &commentPacket);
        ogg_stream_packetin(&stream, &code);
        ogg_page page;
        // Flushing, not pageout, closes the page after the three headers: Vorbis audio has to
        // begin on a new page.
        while (ogg_stream_flush(&stream, &page))
            Append(out, page);
        const int chunk = 4096;
        for (int done = 0; done <= kRate * kSeconds; done += chunk)
        {
            const int n = done + chunk > kRate * kSeconds ? kRate * kSeconds - done : chunk;
            if (n > 0)
            {
                float** buffer = vorbis_analysis_buffer(&dsp, n);
                for (int i = 0; i < n; ++i)
                {
                    // Counted from the start of the signal, not of the chunk, so the sines run on
                    // without a jump: frame 4096 is at about 0.0853 s.
                    const float t = float(done + i) / kRate;
                    buffer[0][i] = 0.4f * std::sin(6.2831853f * 440.0f * t);
                    buffer[1][i] = 0.3f * std::sin(6.2831853f * 660.0f * t);
                }
            }
            vorbis_analysis_wrote(&dsp, n > 0 ? n : 0);
            // One chunk may complete no block or several, so the encoder is drained before more
            // samples go in.
            while (vorbis_analysis_blockout(&dsp, &block) == 1)
            {
                vorbis_analysis(&block, nullptr);
                vorbis_bitrate_addblock(&block);
                ogg_packet packet;
                while (vorbis_bitrate_flushpacket(&dsp, &packet))
                {
                    ogg_stream_packetin(&stream, &packet);
                    // Gives a page only once enough data has gathered; packets still waiting after
                    // the loop are written by the flush below.
                    while (ogg_stream_pageout(&stream, &page))
                        Append(out, page);
                }
            }
            if (n <= 0)
                break;
        }
        while (ogg_stream_flush(&stream, &page))
            Append(out, page);
        // Torn down in reverse order of setup, because the block and the encoder state refer to
        // info.
        ogg_stream_clear(&stream);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
        return out;
    }();
    return bytes;
}

// A cursor over bytes it does not own. Read and Seek keep at between 0 and size.
struct Memory
{
    const uint8_t* data;
    size_t size, at;
};

// Follows fread: it returns whole items, not bytes. With 10 bytes left, a request for five 4-byte
// items copies 8 bytes and returns 2. A zero item size returns 0 and avoids the division.
size_t Read(void* ptr, size_t size, size_t count, void* source)
{
    Memory& m = *static_cast<Memory*>(source);
    const size_t n = size ? std::min(count, (m.size - m.at) / size) : 0;
    std::memcpy(ptr, m.data + m.at, n * size);
    m.at += n * size;
    return n;
}

// A target outside the data returns -1 and leaves the cursor alone. The end itself is allowed, as
// libvorbisfile seeks there to learn the length.
int Seek(void* source, ogg_int64_t offset, int whence)
{
    Memory& m = *static_cast<Memory*>(source);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(m.at) : ogg_int64_t(m.size);
    if (base + offset < 0 || base + offset > ogg_int64_t(m.size))
        return -1;
    m.at = size_t(base + offset);
    return 0;
}

long Tell(void* source)
{
    return long(static_cast<Memory*>(source)->at);
}

void KitVorbisDecodeAgainstDirectOvReadFloat(benchmark::State& state)
{
    // The encoding happens here, before either side is timed.
    const std::vector<uint8_t>& bytes = Encoded();
    auto ours = [&]
    {
        std::vector<float> samples;
        int channels = 0, rate = 0;
        if (audiokit::DecodeVorbis(bytes.data(), bytes.size(), samples, channels, rate) != audiokit::kOk)
            state.SkipWithError("the kit refused the stream");
        benchmark::DoNotOptimize(samples.data());
    };
    {
        auto reference = [&]
        {
            Memory m{bytes.data(), bytes.size(), 0};
            OggVorbis_File vf;
            // The null entry is the close callback: ov_clear then leaves the source alone.
            const ov_callbacks callbacks{&Read, &Seek, nullptr, &Tell};
            if (ov_open_callbacks(&m, &vf, nullptr, 0, callbacks) != 0)
            {
                state.SkipWithError("libvorbisfile refused the stream");
                return;
            }
            const int channels = ov_info(&vf, -1)->channels;
            std::vector<float> samples;
            for (;;)
            {
                float** pcm = nullptr;
                int section = 0;
                // Returns frames per channel, with 0 at the end of the stream. pcm belongs to the
                // decoder and is valid only until the next call, so it is copied right away.
                const long n = ov_read_float(&vf, &pcm, 4096, &section);
                if (n <= 0)
                    break;
                const size_t at = samples.size();
                // pcm has one array per channel, while samples is interleaved: 1,024 stereo frames
                // add 2,048 floats, and frame i of channel k lands at at + 2 * i + k.
                samples.resize(at + size_t(n) * size_t(channels));
                for (long i = 0; i < n; ++i)
                    for (int k = 0; k < channels; ++k)
                        samples[at + size_t(i) * size_t(channels) + size_t(k)] = pcm[k][i];
            }
            ov_clear(&vf);
            benchmark::DoNotOptimize(samples.data());
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}
} // namespace

BENCHMARK(KitVorbisDecodeAgainstDirectOvReadFloat)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
