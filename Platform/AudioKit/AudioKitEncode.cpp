// Vorbis encoding for the data builder, over libvorbisenc: the sounds it synthesises
// go into the bank as Ogg Vorbis streams the kit's own reader opens.
#include <cstring>
#include <vorbis/vorbisenc.h>

#include "Platform/AudioKit/AudioKit.h"

namespace audiokit
{
namespace
{
// Copies the page at once, because its header and body point into memory owned by the stream,
// which later calls on that stream may reuse.
void AppendPage(const ogg_page& page, std::vector<uint8_t>& out)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
} // namespace

// Takes interleaved samples and rebuilds `out` from empty: header pages first, then audio pages as
// the encoder yields them. Empty input still gives a stream with its headers.
int EncodeVorbis(const std::vector<float>& samples, int channels, int frequency, float quality, std::vector<uint8_t>& out)
{
    out.clear();
    // Only whole frames pass: 5 samples in 2 channels are refused. The negated range test also
    // refuses a NaN quality, which fails both comparisons.
    if (channels <= 0 || channels > 2 || frequency <= 0 || samples.size() % size_t(channels) != 0 || !(quality >= -0.1f && quality <= 1.0f))
        return kErrInvalidParam;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, frequency, quality) != 0)
    {
        vorbis_info_clear(&info);
        return kErrFormat;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number: the same sound always encodes to the same bytes.
    ogg_stream_init(&stream, 0x4f52564e);
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // Flushing forces the headers out even on a part-filled page, so audio starts on a fresh page
    // as Ogg Vorbis requires.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(page, out);
    const size_t frames = samples.size() / size_t(channels);
    const size_t chunk = 1024;
    // Moves all that is ready from blocks to packets to pages; pageout normally holds back a page
    // until enough data has gathered.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            // No packet is taken here, since the bitrate manager hands them out below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    AppendPage(page, out);
            }
        }
    };
    for (size_t at = 0; at < frames; at += chunk)
    {
        // The last chunk may be short: 2500 frames go in as 1024, 1024 and 452.
        const size_t n = frames - at < chunk ? frames - at : chunk;
        float** buffer = vorbis_analysis_buffer(&dsp, int(n));
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = samples[(at + i) * size_t(channels) + size_t(c)];
        vorbis_analysis_wrote(&dsp, int(n));
        drain();
    }
    // A count of zero marks the end of input, so the encoder releases its remaining blocks in one
    // more drain.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(page, out);
    // The info goes last because the encoder state refers to it until cleared.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return kOk;
}
} // namespace audiokit
