// Opening sounds: the file region through the installed file callbacks, then
// our WAV and bank readers, Vorbis over libvorbisfile and MPEG over libmpg123.
// Every size is checked against the bytes actually there before anything is
// allocated for it.
#include "Platform/AudioKit/AudioKit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

namespace audiokit
{
namespace
{
// Assembles a little-endian value byte by byte, so neither the host's byte order nor the alignment
// of `p` matters. The caller must have checked that four bytes are there; the same goes for the
// two readers below.
uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint64_t U64(const uint8_t* p)
{
    return uint64_t(U32(p)) | (uint64_t(U32(p + 4)) << 32);
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put64(std::vector<uint8_t>& out, uint64_t v)
{
    Put32(out, static_cast<uint32_t>(v));
    Put32(out, static_cast<uint32_t>(v >> 32));
}

// A bank starts with these four bytes, then its version and entry count, 12 bytes in all. Each
// entry's record is a 4-byte name length, the name, and 20 bytes for codec, 64-bit offset and
// 64-bit size. Offsets count from the bank's first byte, and ReadBankEntries and WriteBank must
// agree on this layout.
const char kBankMagic[4] = {'O', 'S', 'B', 'K'};
constexpr uint32_t kBankVersion = 1;
constexpr int kMaxChannels = 32;

int BytesPerSample(int format);

// PCM of a layout into floats, appended to `out`; false for a layout we do not read.
template <class Samples>
bool ConvertPCM(const uint8_t* data, size_t frames, int channels, int format, Samples& out)
{
    // The layout is checked before `out` grows, so a refusal leaves the container as it was. There
    // is no bounds check on `data`: the caller works out `frames` from the bytes it really has.
    if (!BytesPerSample(format))
        return false;
    const size_t count = frames * size_t(channels);
    const size_t at = out.size();
    out.resize(at + count);
    float* o = out.data() + at;
    for (size_t i = 0; i < count; ++i)
        switch (format)
        {
        // 8-bit PCM is unsigned around 128: 0 becomes -1, 128 becomes 0 and 255 becomes about
        // 0.992.
        case kFormatPCM8: o[i] = (float(data[i]) - 128.0f) / 128.0f; break;
        case kFormatPCM16: o[i] = float(int16_t(U16(data + 2 * i))) / 32768.0f; break;
        case kFormatPCM24:
        {
            const uint8_t* p = data + 3 * i;
            // The three bytes go into the top of the word and are shifted back down so that the
            // sign is carried along: FF FF FF becomes 0xFFFFFF00 and then -1.
            int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
            o[i] = float(v) / 8388608.0f;
            break;
        }
        case kFormatPCM32: o[i] = float(double(int32_t(U32(data + 4 * i))) / 2147483648.0); break;
        default:
        {
            float f;
            // Copied rather than read through a float pointer, since the data may not be aligned.
            // NaN and infinity become silence so that they cannot spread through later arithmetic
            // on the samples.
            std::memcpy(&f, data + 4 * i, 4);
            o[i] = std::isfinite(f) ? f : 0.0f;
            break;
        }
        }
    return true;
}

// Zero means the format is not a PCM layout we read, and callers use it as that test.
int BytesPerSample(int format)
{
    switch (format)
    {
    case kFormatPCM8: return 1;
    case kFormatPCM16: return 2;
    case kFormatPCM24: return 3;
    case kFormatPCM32:
    case kFormatPCMFloat: return 4;
    default: return 0;
    }
}

// A view of bytes owned by the caller, shaped for libvorbisfile's callbacks. The read and seek
// below keep `position` at or below `size`, which is why the subtraction in MemoryRead cannot
// wrap.
struct MemoryFile
{
    const uint8_t* data;
    size_t size;
    size_t position;
};

size_t MemoryRead(void* ptr, size_t size, size_t count, void* source)
{
    MemoryFile& f = *static_cast<MemoryFile*>(source);
    if (size == 0)
        return 0;
    // Whole items only, as fread counts them: with 10 bytes left and items of 4, two are copied
    // and the last 2 bytes stay unread.
    const size_t available = (f.size - f.position) / size;
    const size_t n = count < available ? count : available;
    std::memcpy(ptr, f.data + f.position, n * size);
    f.position += n * size;
    return n;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence)
{
    MemoryFile& f = *static_cast<MemoryFile*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(f.position) : ogg_int64_t(f.size);
    const ogg_int64_t target = base + offset;
    // The end itself is a valid target, since the library seeks there to learn the length. A
    // target outside the bytes is refused without moving the position.
    if (target < 0 || target > ogg_int64_t(f.size))
        return -1;
    f.position = size_t(target);
    return 0;
}

long MemoryTell(void* source)
{
    return long(static_cast<MemoryFile*>(source)->position);
}

} // namespace

// An MPEG decoder fed bytes as they come: each feed appends the frames that became
// whole. The format is fixed by the first frame; a stream changing it is refused.
struct MpegFeed
{
    // Owned by this object and deleted with it. The channels and frequency stay 0 until the first
    // frame's format is known, and Feed uses that as its sign that no format is fixed yet.
    mpg123_handle* handle = nullptr;
    int channels = 0, frequency = 0;
    MpegFeed() = default;
    // Copies are forbidden because two objects would delete the same handle.
    MpegFeed(const MpegFeed&) = delete;
    MpegFeed& operator=(const MpegFeed&) = delete;
    ~MpegFeed()
    {
        if (handle)
            mpg123_delete(handle);
    }
    int Open()
    {
        static std::once_flag once;
        // The library's setup runs one time in the process, however many decoders are opened and
        // from whichever threads.
        std::call_once(once, [] { mpg123_init(); });
        int error = 0;
        handle = mpg123_new(nullptr, &error);
        if (!handle)
            return kErrMemory;
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // All output formats are cleared and then float alone is allowed, mono or stereo, at each
        // rate the library knows. Feed can therefore copy decoded bytes as floats without
        // converting them.
        mpg123_format_none(handle);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        // If this fails the handle remains, and the destructor frees it.
        return mpg123_open_feed(handle) == MPG123_OK ? int(kOk) : int(kErrFormat);
    }
    // Hands on `size` bytes and appends what decodes to `samples` (interleaved).
    template <class Samples>
    int Feed(const uint8_t* data, size_t size, Samples& samples)
    {
        // Feeding before a successful creation of the handle is refused. A size of 0 is allowed:
        // it feeds nothing and just collects what the decoder can still give.
        if (!handle)
            return kErrFormat;
        if (size && mpg123_feed(handle, data, size) != MPG123_OK)
            return kErrFormat;
        unsigned char chunk[16384];
        for (;;)
        {
            size_t done = 0;
            // Read until the decoder asks for more. Bytes of an unfinished frame stay inside the
            // library, so the caller may drop its own copy after this call and go on with the next
            // bytes.
            const int r = mpg123_read(handle, chunk, sizeof chunk, &done);
            if (r == MPG123_NEW_FORMAT)
            {
                long rate = 0;
                int ch = 0, encoding = 0;
                mpg123_getformat(handle, &rate, &ch, &encoding);
                // The first announcement fixes the format. A later one passes if it says the same,
                // while a change from 44100 Hz stereo to 48000 Hz stereo, say, ends the feed with
                // an error, because the samples already appended share one layout.
                if (ch <= 0 || rate <= 0 || encoding != MPG123_ENC_FLOAT_32 || (channels && (ch != channels || int(rate) != frequency)))
                    return kErrFormat;
                channels = ch;
                frequency = int(rate);
            }
            const size_t floats = done / sizeof(float);
            if (floats > 0)
            {
                // Samples without a known channel count could not be split into frames.
                if (!channels)
                    return kErrFormat;
                const size_t at = samples.size();
                samples.resize(at + floats);
                std::memcpy(samples.data() + at, chunk, floats * sizeof(float));
            }
            if (r == MPG123_NEED_MORE || r == MPG123_DONE)
                return kOk;
            // A new format is not an end: the loop goes round again to fetch the samples that
            // follow the announcement.
            if (r != MPG123_OK && r != MPG123_NEW_FORMAT)
                return kErrFormat;
        }
    }
};

namespace
{
template <class Samples>
int DecodeMPEGInto(const uint8_t* data, size_t size, Samples& samples, int& channels, int& frequency)
{
    // The decoder lives for this call alone, since the whole file is handed over in one feed.
    MpegFeed feed;
    samples.clear();
    int result = feed.Open();
    if (result == kOk)
        result = feed.Feed(data, size, samples);
    channels = feed.channels;
    frequency = feed.frequency;
    // Bytes that contain no frame at all do not fail in Feed, which merely finds that the decoder
    // wants more. With the file complete, having no samples means it was not MPEG.
    if (result == kOk && (channels <= 0 || frequency <= 0 || samples.empty()))
        result = kErrFormat;
    return result;
}
} // namespace

int DecodeMPEG(const uint8_t* data, size_t size, std::vector<float>& samples, int& channels, int& frequency)
{
    return DecodeMPEGInto(data, size, samples, channels, frequency);
}

namespace
{
// What ParseWavHeader found out about the samples. `dataOffset` counts from the start of the file,
// and `dataSize` is the data chunk's stated size, whose bytes may not have arrived yet.
struct WavLayout
{
    int channels = 0, frequency = 0, format = 0, blockAlign = 0;
    size_t dataOffset = 0;
    uint64_t dataSize = 0;
};

// The header of a WAV up to its data chunk. `have` bytes are there out of `total`;
// a header cut off inside what is there answers "not ready" when more is to come.
int ParseWavHeader(const uint8_t* data, size_t have, uint64_t total, WavLayout& out)
{
    const bool partial = have < total;
    // With 8 bytes there out of 100 the answer is to wait; with 8 out of 8 the file is damaged.
    // The later checks separate the two cases in the same way.
    if (!data || have < 12)
        return partial && total >= 12 ? kErrNotReady : kErrFileBad;
    if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return kErrFormat;
    size_t at = 12;
    bool haveFormat = false;
    out = WavLayout();
    while (true)
    {
        if (at + 8 > have)
            return partial && at + 8 <= total ? kErrNotReady : kErrFileBad;
        const uint32_t chunkSize = U32(data + at + 4);
        const size_t body = at + 8;
        // `body` lies within `have`, and callers keep `have` at or below `total`, so the
        // subtraction cannot wrap. A chunk claiming more than the whole file holds is refused at
        // once instead of being waited for.
        if (chunkSize > total - body)
            return kErrFileBad;
        // The data chunk ends the search. Its samples need not be there yet, which lets a stream
        // start playing before the file is complete.
        if (std::memcmp(data + at, "data", 4) == 0)
        {
            // Without a format before it the data could not be interpreted, so the order of these
            // two chunks matters.
            if (!haveFormat)
                return kErrFileBad;
            out.dataOffset = body;
            out.dataSize = chunkSize;
            return kOk;
        }
        // A chunk other than data must have arrived whole before it is read or stepped over. For a
        // stream this means that a large chunk ahead of the samples is buffered first.
        if (chunkSize > have - body)
            return partial ? kErrNotReady : kErrFileBad;
        if (std::memcmp(data + at, "fmt ", 4) == 0)
        {
            if (chunkSize < 16)
                return kErrFileBad;
            int tag = U16(data + body);
            const int channels = U16(data + body + 2);
            const uint32_t rate = U32(data + body + 4);
            const int blockAlign = U16(data + body + 12);
            const int bits = U16(data + body + 14);
            // 0xFFFE marks the extensible format, where the real tag is the first two bytes of the
            // sub-format at offset 24. That is why 26 bytes are required before it is read.
            if (tag == 0xFFFE && chunkSize >= 26)
                tag = U16(data + body + 24);
            if (channels == 0 || channels > kMaxChannels || rate == 0 || rate > 768000)
                return kErrFileBad;
            int format = 0;
            if (tag == 1)
                format = bits == 8 ? kFormatPCM8 : bits == 16 ? kFormatPCM16 : bits == 24 ? kFormatPCM24 : bits == 32 ? kFormatPCM32 : 0;
            else if (tag == 3 && bits == 32)
                format = kFormatPCMFloat;
            if (!format)
                return kErrFormat;
            // Frames must be tightly packed: 16-bit stereo has to say 4. The check also makes sure
            // that `blockAlign` is not zero, and later code divides by it.
            if (blockAlign != channels * BytesPerSample(format))
                return kErrFileBad;
            out.channels = channels;
            out.frequency = int(rate);
            out.format = format;
            out.blockAlign = blockAlign;
            haveFormat = true;
        }
        // Chunks are padded to an even length and the padding is not part of the stated size: a
        // body at 20 with size 5 puts the next chunk at 26.
        at = body + chunkSize + (chunkSize & 1);
    }
}
} // namespace

namespace
{
template <class Samples>
int DecodeWavInto(const uint8_t* data, size_t size, Samples& samples, int& channels, int& frequency)
{
    samples.clear();
    channels = 0;
    frequency = 0;
    WavLayout layout;
    // The whole file is here, so `have` equals `total` and the parser cannot answer "not ready".
    const int header = ParseWavHeader(data, size, size, layout);
    if (header != kOk)
        return header;
    channels = layout.channels;
    frequency = layout.frequency;
    // An incomplete last frame is dropped: 10 bytes of 4-byte frames give 2.
    const size_t frames = size_t(layout.dataSize) / size_t(layout.blockAlign);
    if (!ConvertPCM(data + layout.dataOffset, frames, channels, layout.format, samples))
        return kErrFormat;
    return kOk;
}

template <class Samples>
int DecodeVorbisInto(const uint8_t* data, size_t size, Samples& samples, int& channels, int& frequency)
{
    samples.clear();
    if (!data || size < 4)
        return kErrFileBad;
    MemoryFile file{data, size, 0};
    OggVorbis_File vf;
    // There is no close callback because the memory belongs to the caller. The seek and tell
    // callbacks let the library treat the bytes as a seekable file.
    const ov_callbacks callbacks{&MemoryRead, &MemorySeek, nullptr, &MemoryTell};
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0)
        return kErrFormat;
    const vorbis_info* info = ov_info(&vf, -1);
    // Once the open has succeeded, each way out has to pass through ov_clear, or the decoder's
    // memory is lost.
    if (!info || info->channels <= 0 || info->channels > kMaxChannels || info->rate <= 0)
    {
        ov_clear(&vf);
        return kErrFileBad;
    }
    channels = info->channels;
    frequency = int(info->rate);
    int result = kOk;
    for (;;)
    {
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0)
            break;
        if (n < 0)
        {
            // A hole is a gap in the data that the library has already stepped over, so decoding
            // goes on behind it. Other negative answers end the decoding as a damaged file.
            if (n == OV_HOLE)
                continue;
            result = kErrFileBad;
            break;
        }
        // An Ogg file may chain several streams, and each may have its own channel count. A change
        // is refused because the samples are interleaved for a single count.
        const vorbis_info* now = ov_info(&vf, section);
        if (!now || now->channels != channels)
        {
            result = kErrFormat;
            break;
        }
        const size_t at = samples.size();
        // The library returns one array per channel, and the loop interleaves them: in stereo,
        // frame 3 of this block lands at `at` + 6 and `at` + 7.
        samples.resize(at + size_t(n) * size_t(channels));
        for (long i = 0; i < n; ++i)
            for (int k = 0; k < channels; ++k)
                samples[at + size_t(i) * size_t(channels) + size_t(k)] = pcm[k][i];
    }
    ov_clear(&vf);
    return result;
}
} // namespace

int DecodeWav(const uint8_t* data, size_t size, std::vector<float>& samples, int& channels, int& frequency)
{
    return DecodeWavInto(data, size, samples, channels, frequency);
}

int DecodeVorbis(const uint8_t* data, size_t size, std::vector<float>& samples, int& channels, int& frequency)
{
    return DecodeVorbisInto(data, size, samples, channels, frequency);
}

namespace
{
// data holds at least the table of a bank of `total` bytes (the whole bank, or its start).
int ReadBankEntries(const uint8_t* data, size_t size, uint64_t total, std::vector<BankEntry>& entries)
{
    entries.clear();
    // `size` may be less than `total` when just the start of a bank was read, but never more. The
    // differences taken from `total` below rely on that.
    if (!data || size < 12 || total < size)
        return kErrFileBad;
    if (std::memcmp(data, kBankMagic, 4) != 0)
        return kErrFormat;
    if (U32(data + 4) != kBankVersion)
        return kErrFormat;
    const uint32_t count = U32(data + 8);
    size_t at = 12;
    // Each entry is at least 24 bytes: a count beyond what fits is a damaged table.
    if (count > (total - at) / 24)
        return kErrFileBad;
    // The count has been held against the bank's size, so a damaged table cannot ask for a huge
    // reservation here.
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        // `at` never passes `size`, as each step forward is checked first, so this difference
        // cannot wrap.
        if (size - at < 4)
            return kErrFileBad;
        const uint32_t nameLength = U32(data + at);
        at += 4;
        // The 20 bytes are the codec, offset and size that follow the name, checked together with
        // it.
        if (nameLength > 255 || size - at < size_t(nameLength) + 20)
            return kErrFileBad;
        BankEntry e;
        e.name.assign(reinterpret_cast<const char*>(data + at), nameLength);
        at += nameLength;
        e.codec = int(U32(data + at));
        e.offset = U64(data + at + 4);
        e.size = U64(data + at + 12);
        at += 20;
        if (e.codec != kSoundTypeWav && e.codec != kSoundTypeOggVorbis && e.codec != kSoundTypeMPEG)
            return kErrFormat;
        // Written as a subtraction because offset plus size could overflow 64 bits and appear to
        // fit.
        if (e.offset > total || e.size > total - e.offset)
            return kErrFileBad;
        entries.push_back(std::move(e));
    }
    // `at` is now the end of the table. An entry starting before it would take table bytes for
    // sound data, which can be judged only after the last name length is known.
    for (const BankEntry& e : entries)
        if (e.offset < at)
            return kErrFileBad;
    return kOk;
}
} // namespace

int ReadBankTable(const uint8_t* data, size_t size, std::vector<BankEntry>& entries)
{
    // The bank is wholly in memory, so its size is also the total. On failure the entries read
    // before the bad one are dropped, and the caller never sees half a table.
    const int result = ReadBankEntries(data, size, size, entries);
    if (result != kOk)
        entries.clear();
    return result;
}

// Each element is a name with its codec and the complete bytes of its sound file. The table is
// written first, and the sounds follow in the same order.
std::vector<uint8_t> WriteBank(const std::vector<std::pair<std::string, std::pair<int, std::vector<uint8_t>>>>& sounds)
{
    std::vector<uint8_t> out(kBankMagic, kBankMagic + 4);
    Put32(out, kBankVersion);
    Put32(out, static_cast<uint32_t>(sounds.size()));
    // The table's length has to be known before the first offset can be written. One sound named
    // "abc" gives 12 + 4 + 3 + 20 = 39, so its data starts at byte 39.
    size_t tableSize = 12;
    for (const auto& s : sounds)
        tableSize += 4 + s.first.size() + 20;
    uint64_t offset = tableSize;
    for (const auto& s : sounds)
    {
        Put32(out, static_cast<uint32_t>(s.first.size()));
        out.insert(out.end(), s.first.begin(), s.first.end());
        Put32(out, static_cast<uint32_t>(s.second.first));
        Put64(out, offset);
        Put64(out, s.second.second.size());
        offset += s.second.second.size();
    }
    // The offsets above were summed in this order, so both loops must walk the sounds alike.
    for (const auto& s : sounds)
        out.insert(out.end(), s.second.second.begin(), s.second.second.end());
    return out;
}

std::vector<uint8_t> EncodeWavFloat(const std::vector<float>& samples, int channels, int frequency)
{
    std::vector<uint8_t> out;
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 4);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 bytes: 36 bytes of header remain after them, then the
    // samples.
    Put32(out, 36 + bytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 3);
    Put16(out, static_cast<uint16_t>(channels));
    Put32(out, static_cast<uint32_t>(frequency));
    Put32(out, static_cast<uint32_t>(frequency * channels * 4));
    Put16(out, static_cast<uint16_t>(channels * 4));
    Put16(out, 32);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, bytes);
    const size_t at = out.size();
    out.resize(at + bytes);
    // With no samples `data()` may be null, which memcpy must not be given even for zero bytes.
    if (bytes)
        std::memcpy(out.data() + at, samples.data(), bytes);
    return out;
}

std::vector<uint8_t> EncodeWav16(const std::vector<float>& samples, int channels, int frequency)
{
    std::vector<uint8_t> out;
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    Put32(out, 36 + bytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(channels));
    Put32(out, static_cast<uint32_t>(frequency));
    Put32(out, static_cast<uint32_t>(frequency * channels * 2));
    Put16(out, static_cast<uint16_t>(channels * 2));
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, bytes);
    for (float f : samples)
    {
        // Samples beyond full scale are clamped, since they would wrap to the opposite sign in 16
        // bits. The scale is 32767, so 1.0 becomes 32767 and -1.0 becomes -32767; ConvertPCM
        // divides by 32768 and reads the former back as slightly less than 1.
        const float c = f < -1.0f ? -1.0f : (f > 1.0f ? 1.0f : f);
        const long v = std::lround(c * 32767.0f);
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return out;
}

// Reads a region of a file into `bytes`, through the installed callbacks if open, read and close
// are all set, otherwise through stdio. A length of 0 means up to the end of the file. On failure
// `bytes` is left empty.
int System::ReadFile(const char* name, uint64_t offset, uint64_t length, ByteStore& bytes)
{
    bytes.clear();
    if (!name || !*name)
        return kErrInvalidParam;
    ++m_Counters.fileOpens;
    if (m_Files.open && m_Files.read && m_Files.close)
    {
        ++m_Counters.callbackFileOpens;
        unsigned fileSize = 0;
        void* handle = nullptr;
        // The callback's own error goes back unchanged, and nothing is closed because nothing was
        // opened.
        const int opened = m_Files.open(name, &fileSize, &handle, m_Files.user);
        if (opened != kOk)
            return opened;
        int result = kOk;
        // The offset is tested first so that the subtraction cannot wrap. In a file of 100 bytes,
        // offset 40 with length 0 reads 60 bytes, while length 61 is refused.
        if (offset > fileSize || length > fileSize - offset)
            result = kErrFileBad;
        else
        {
            const uint64_t want = length ? length : fileSize - offset;
            // Seeking is needed only for a non-zero offset, so callbacks without a seek can still
            // serve files read from the start.
            if (offset && (!m_Files.seek || m_Files.seek(handle, static_cast<unsigned>(offset), m_Files.user) != kOk))
                result = kErrFileCouldNotSeek;
            else
            {
                bytes.resize(size_t(want));
                unsigned got = 0;
                const int r = m_Files.read(handle, bytes.data(), static_cast<unsigned>(want), &got, m_Files.user);
                // End of file is fine as long as the full amount came; a short read counts as
                // damage.
                if ((r != kOk && r != kErrFileEOF) || got != want)
                    result = kErrFileBad;
            }
        }
        // Reached by each path after a successful open, so the handle is given back on errors too.
        m_Files.close(handle, m_Files.user);
        if (result != kOk)
            bytes.clear();
        return result;
    }
    std::FILE* f = std::fopen(name, "rb");
    if (!f)
        return kErrFileNotFound;
    std::fseek(f, 0, SEEK_END);
    const long end = std::ftell(f);
    int result = kOk;
    if (end < 0 || offset > uint64_t(end) || length > uint64_t(end) - offset)
        result = kErrFileBad;
    else
    {
        const uint64_t want = length ? length : uint64_t(end) - offset;
        bytes.resize(size_t(want));
        std::fseek(f, long(offset), SEEK_SET);
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
            result = kErrFileBad;
    }
    std::fclose(f);
    if (result != kOk)
        bytes.clear();
    return result;
}

// Fetches one sound of a bank without loading the rest: first the 12-byte header, then the table,
// then the entry alone. False is not a final error. The caller then reads the whole region, and
// that path gives the proper error code or handles a file that is no bank. The region's length
// must be given, since the table is checked against it.
bool System::ReadBankSound(const char* name, const CreateSoundInfo& ci, ByteStore& bytes, int& codec, int& subsounds)
{
    bytes.clear();
    if (!name || !*name || ci.length < 12)
        return false;
    const bool callbacks = m_Files.open && m_Files.read && m_Files.close;
    void* handle = nullptr;
    std::FILE* f = nullptr;
    uint64_t fileSize = 0;
    if (callbacks)
    {
        unsigned reported = 0;
        // The table and the entry are separate reads, so a seek is required here. Its absence is
        // tested before the open, which leaves no handle to close.
        if (!m_Files.seek || m_Files.open(name, &reported, &handle, m_Files.user) != kOk)
            return false;
        fileSize = reported;
    }
    else
    {
        f = std::fopen(name, "rb");
        if (!f)
            return false;
        std::fseek(f, 0, SEEK_END);
        const long end = std::ftell(f);
        fileSize = end < 0 ? 0 : uint64_t(end);
    }
    ++m_Counters.fileOpens;
    // A region that runs past the file's end is damaged: the whole region's read refuses it.
    if (ci.fileOffset > fileSize || ci.length > fileSize - ci.fileOffset)
    {
        if (callbacks)
            m_Files.close(handle, m_Files.user);
        else
            std::fclose(f);
        return false;
    }
    // [at, at + n) of the region; nothing is allocated beyond what the file holds.
    auto readAt = [&](uint64_t at, uint64_t n, ByteStore& out) {
        if (at > ci.length || n > ci.length - at)
            return false;
        const uint64_t from = ci.fileOffset + at;
        // The first test catches a sum that wrapped. The last one is there because fseek takes a
        // long, which may be 32 bits.
        if (from < ci.fileOffset || from > fileSize || n > fileSize - from || from > LONG_MAX)
            return false;
        out.resize(size_t(n));
        if (!callbacks)
            return std::fseek(f, long(from), SEEK_SET) == 0 && std::fread(out.data(), 1, out.size(), f) == out.size();
        unsigned got = 0;
        if (m_Files.seek(handle, static_cast<unsigned>(from), m_Files.user) != kOk)
            return false;
        const int r = m_Files.read(handle, out.data(), static_cast<unsigned>(n), &got, m_Files.user);
        return (r == kOk || r == kErrFileEOF) && got == n;
    };
    // Uses the allocator of `bytes`, so the table's memory is accounted for in the same place.
    ByteStore table{bytes.get_allocator()};
    std::vector<BankEntry> entries;
    bool ok = readAt(0, 12, table) && std::memcmp(table.data(), kBankMagic, 4) == 0 && U32(table.data() + 4) == kBankVersion;
    if (ok)
    {
        // An entry's record is at most 279 bytes (a 255-byte name): the table's bytes at the most.
        const uint64_t count = U32(table.data() + 8);
        // Names vary in length, so the table's true size is unknown before it is read. Two entries
        // ask for 12 + 2 * 279 = 570 bytes, or the whole region if that is shorter. What is read
        // beyond the table does no harm, as the parser stops after the last entry.
        ok = count <= (ci.length - 12) / 24 && readAt(0, std::min<uint64_t>(ci.length, 12 + count * 279), table) &&
             ReadBankEntries(table.data(), table.size(), ci.length, entries) == kOk;
    }
    const size_t index = ci.subsound < 0 ? 0 : size_t(ci.subsound);
    // The order matters: the index is checked before the entry is touched, and the entry's size
    // before its first four bytes are compared. A bank inside a bank is turned down here and
    // reported by the whole-region path.
    ok = ok && index < entries.size() && entries[index].size >= 4 && readAt(entries[index].offset, entries[index].size, bytes) &&
         std::memcmp(bytes.data(), kBankMagic, 4) != 0;
    if (callbacks)
        m_Files.close(handle, m_Files.user);
    else
        std::fclose(f);
    if (!ok)
    {
        bytes.clear();
        return false;
    }
    codec = entries[index].codec;
    subsounds = int(entries.size());
    return true;
}

namespace
{
// Decodes straight into the container given (a sound's samples: the kit's own memory).
template <class Samples>
int DecodeInto(const uint8_t* data, size_t size, int suggested, int subsound, Samples& samples, int& channels, int& frequency, int& subsounds)
{
    // Stays 0 for a file that is not a bank.
    subsounds = 0;
    if (size >= 4 && std::memcmp(data, kBankMagic, 4) == 0)
    {
        std::vector<BankEntry> entries;
        const int table = ReadBankTable(data, size, entries);
        if (table != kOk)
            return table;
        subsounds = int(entries.size());
        const int index = subsound < 0 ? 0 : subsound;
        if (index >= int(entries.size()))
            return kErrInvalidParam;
        const BankEntry& e = entries[size_t(index)];
        // The inner call would overwrite the number of entries with 0, so its count goes into a
        // throwaway.
        int ignored = 0;
        // A bank's entry is a whole file of its own: never a bank again.
        if (e.size >= 4 && std::memcmp(data + e.offset, kBankMagic, 4) == 0)
            return kErrFormat;
        // The entry's codec is passed on as the suggested type. The recursion goes one level deep,
        // because an entry that is itself a bank was refused just above.
        return DecodeInto(data + e.offset, size_t(e.size), e.codec, -1, samples, channels, frequency, ignored);
    }
    // A clear signature outranks the suggested type, so a WAV labelled as MPEG is still read as
    // WAV. MPEG is tried last because its sync pattern is just 11 set bits, as in FF FB, and could
    // turn up by chance in other data.
    if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0)
        return DecodeWavInto(data, size, samples, channels, frequency);
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0)
        return DecodeVorbisInto(data, size, samples, channels, frequency);
    if (suggested == kSoundTypeMPEG || (size >= 3 && std::memcmp(data, "ID3", 3) == 0) ||
        (size >= 2 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0))
        return DecodeMPEGInto(data, size, samples, channels, frequency);
    return kErrFormat;
}
} // namespace

int System::createSound(const char* nameOrData, uint32_t mode, const CreateSoundInfo* info, Sound** sound)
{
    // A refused block anywhere in the opening leaves no sound behind: what was made is freed.
    try
    {
        return CreateSoundUnguarded(nameOrData, mode, info, sound);
    }
    catch (const std::bad_alloc&)
    {
        // The pointer may have been set just before the store failed to grow. The sound is freed
        // by then, so the caller must not keep the address.
        if (sound)
            *sound = nullptr;
        return kErrMemory;
    }
}

int System::CreateSoundUnguarded(const char* nameOrData, uint32_t mode, const CreateSoundInfo* info, Sound** sound)
{
    if (!sound || !nameOrData)
        return kErrInvalidParam;
    *sound = nullptr;
    // `*sound` is already null here, so an early error leaves no stale pointer with the caller.
    if (!m_Initialized)
        return kErrNotReady;
    const CreateSoundInfo defaults;
    const CreateSoundInfo& ci = info ? *info : defaults;
    // Sounds written by their owner have no file and streams over the caller's callbacks read
    // theirs piece by piece, so both leave before any loading. Data in memory is not streamed that
    // way even if callbacks are given.
    if (mode & kOpenUser)
        return OpenWrittenStream(mode, ci, sound);
    if (ci.userFiles && (mode & kCreateStream) && !(mode & kOpenMemory))
        return OpenUserStream(nameOrData, mode, ci, sound);
    // Owns the bytes read from a file, with `data` pointing into it. It has to live until the
    // decoding below is done.
    ByteStore file{KitAllocator<uint8_t>(kMemoryNormal)};
    const uint8_t* data = nullptr;
    size_t size = 0;
    int bankCodec = 0, bankSounds = 0;
    bool bankEntry = false;
    if (mode & kOpenMemory)
    {
        // The caller's memory is used in place and not copied for an immediate decode, so it must
        // hold `length` bytes.
        data = reinterpret_cast<const uint8_t*>(nameOrData);
        size = size_t(ci.length);
    }
    else if (!(mode & (kOpenRaw | kNonBlocking)) && ReadBankSound(nameOrData, ci, file, bankCodec, bankSounds))
    {
        data = file.data();
        size = file.size();
        // `file` now holds one entry and not the bank, so the decode below must not choose a
        // subsound a second time.
        bankEntry = true;
    }
    else
    {
        const int read = ReadFile(nameOrData, ci.fileOffset, ci.length, file);
        if (read != kOk)
            return read;
        data = file.data();
        size = file.size();
    }
    std::unique_ptr<Sound> made(new Sound());
    made->m_System = this;
    made->m_Mode = mode;
    // Raw data has nothing to detect and is converted right away even when a background opening
    // was asked for.
    if ((mode & kNonBlocking) && !(mode & kOpenRaw))
    {
        // Opened in the background: decoded by the next update, playable from then on.
        made->m_OpenState = 1;
        // A copy is needed: the caller's memory or the local `file` may be gone when the decoding
        // takes place. FinishOpenings picks the sound up by its open state of 1.
        made->m_PendingBytes.assign(data, data + size);
        made->m_PendingInfo = ci;
        *sound = made.get();
        m_SoundStore.push_back(std::move(made));
        return kOk;
    }
    int result;
    if (mode & kOpenRaw)
    {
        const int bytes = BytesPerSample(ci.format);
        if (!bytes || ci.channels <= 0 || ci.channels > kMaxChannels || ci.frequency <= 0)
            return kErrInvalidParam;
        made->m_Channels = ci.channels;
        made->m_Frequency = ci.frequency;
        // Bytes at the end that do not fill a frame are ignored: 10 bytes of 16-bit stereo give 2
        // frames.
        const size_t frames = size / (size_t(bytes) * size_t(ci.channels));
        result = ConvertPCM(data, frames, ci.channels, ci.format, made->m_Samples) ? kOk : kErrFormat;
    }
    else if (bankEntry)
    {
        int ignored = 0;
        result = DecodeInto(data, size, bankCodec, -1, made->m_Samples, made->m_Channels, made->m_Frequency, ignored);
        // The decoder saw a lone file and counts no subsounds, so the number found in the bank's
        // table is set here.
        made->m_SubSounds = bankSounds;
    }
    else
        result = DecodeInto(data, size, ci.suggestedType, ci.subsound, made->m_Samples, made->m_Channels, made->m_Frequency, made->m_SubSounds);
    // Returning here destroys the sound, which has not yet joined the store.
    if (result != kOk)
        return result;
    if (made->m_Channels <= 0 || made->m_Frequency <= 0)
        return kErrFormat;
    made->m_Frames = made->m_Samples.size() / size_t(made->m_Channels);
    *sound = made.get();
    m_SoundStore.push_back(std::move(made));
    return kOk;
}

// Decodes the sounds whose opening was put off. The open state goes from 1, waiting, to 0,
// playable, or to 2, failed, and does not come back to 1 from here.
void System::FinishOpenings()
{
    if (m_OpeningStalled)
        return;
    for (auto& sound : m_SoundStore)
    {
        Sound& s = *sound;
        // Streams also wait in state 1, but PumpStreams moves them on, as they have no pending
        // bytes here.
        if (s.m_OpenState != 1 || s.m_Stream)
            continue;
        // This value stands if the decode throws, so refused memory takes the same failure path as
        // a bad file.
        int result = kErrMemory;
        try
        {
            result = DecodeInto(s.m_PendingBytes.data(), s.m_PendingBytes.size(), s.m_PendingInfo.suggestedType, s.m_PendingInfo.subsound,
                                s.m_Samples, s.m_Channels, s.m_Frequency, s.m_SubSounds);
        }
        catch (const std::bad_alloc&)
        {
            // Refused memory fails this opening only.
        }
        // Swapping with an empty store gives the memory back, where clear would keep the capacity.
        // The bytes are no longer needed, whatever the result.
        ByteStore(s.m_PendingBytes.get_allocator()).swap(s.m_PendingBytes);
        if (result != kOk || s.m_Channels <= 0 || s.m_Frequency <= 0)
        {
            // A decoder may have appended some samples before failing.
            s.m_Samples.clear();
            s.m_OpenState = 2;
            continue;
        }
        s.m_Frames = s.m_Samples.size() / size_t(s.m_Channels);
        // Set last, once samples, layout and frame count are all in place.
        s.m_OpenState = 0;
    }
}

// A stream read through user callbacks as its bytes arrive. WAV and MPEG decode while
// they arrive; any other format is decoded once the whole file is there.
struct StreamState
{
    bool written = false;   // kOpenUser: its owner writes the samples
    uint64_t length = 0;    // such a stream's frames (0: endless)
    std::unique_ptr<MpegFeed> mpeg;   // an MPEG stream's decoder, fed what arrives (nothing kept)
    // A copy of the callbacks, so the caller's structure need not outlive the opening call.
    FileSystem files;
    const char* name = nullptr;   // handed to open as given (a download object's address), kept by the caller
    void* handle = nullptr;
    // Stays false while the open callback answers "not ready", and PumpStreams then tries again.
    bool opened = false;
    uint64_t total = 0;   // the size open announced
    uint64_t readSoFar = 0;
    // Bytes read but not yet decoded. For WAV and MPEG this stays small; for other formats it
    // grows until the whole file is in it.
    ByteStore pending{KitAllocator<uint8_t>(kMemoryStreamFile)};
    // True once the WAV header has been parsed and removed, so that `pending` starts at sample
    // data.
    bool header = false;
    WavLayout layout;
    // Bytes of the data chunk still to be converted. It keeps chunks that follow the samples from
    // being played.
    uint64_t dataLeft = 0;
    // Assumed until the first four bytes say otherwise, then false until a rewind.
    bool wav = true;
    CreateSoundInfo info;
    // Can be called repeatedly: the file is closed once, because `opened` is cleared. The decoder
    // goes too, while the decoded samples belong to the sound and stay.
    void Close()
    {
        if (opened && files.close)
            files.close(handle, files.user);
        opened = false;
        handle = nullptr;
        mpeg.reset();
    }
    ~StreamState() { Close(); }
};

Sound::Sound() = default;
Sound::~Sound() = default;

namespace
{
// A stream's window, in seconds of its frames: all of it is kept up to kStreamKeep; past that what
// the slowest voice passed more than kStreamBehind ago goes, kStreamTrim at a time (few moves of
// the rest), and no more is decoded than kStreamAhead beyond the slowest voice (kWrittenAhead for
// a written one: its owner's code runs for each part).
constexpr uint64_t kStreamKeep = 30, kStreamBehind = 2, kStreamTrim = 5, kStreamAhead = 10, kWrittenAhead = 1;
} // namespace

// The frames every voice left behind go once the window is long.
void Sound::TrimStreamWindow()
{
    // With no voice playing the slowest position is -1 and nothing is dropped.
    if (m_SlowestVoice < 0 || m_Frequency <= 0 || m_Channels <= 0)
        return;
    const uint64_t f = uint64_t(m_Frequency);
    const uint64_t voice = uint64_t(m_SlowestVoice);
    // Both conditions must hold. At 48000 Hz the window must be longer than 1,440,000 frames, and
    // the slowest voice at least 7 seconds, 336,000 frames, past its start.
    if (m_Frames - m_WindowStart <= kStreamKeep * f || voice < m_WindowStart + (kStreamBehind + kStreamTrim) * f)
        return;
    // Two seconds are left behind the voice: with the window starting at 0 and the voice at 31
    // seconds, 29 seconds go. The check above keeps the subtraction from wrapping.
    const uint64_t drop = std::min<uint64_t>(voice - kStreamBehind * f, m_Frames) - m_WindowStart;
    m_Samples.erase(m_Samples.begin(), m_Samples.begin() + std::ptrdiff_t(drop * uint64_t(m_Channels)));
    // `m_WindowStart` is the stream frame of the first sample kept. `m_Frames` goes on counting
    // from the stream's beginning, so the store holds the difference between the two.
    m_WindowStart += drop;
}

// Tells a written stream's owner how many frames to supply next, and from which frame to start
// over if a voice went back; -1 means carry on. The owner answers with writeStream, which appends
// at `m_Frames`, so a restart has to be obeyed before more is written.
int Sound::streamWants(unsigned* frames, int64_t* restartFrom)
{
    if (!frames || !restartFrom || !m_Stream || !m_Stream->written)
        return kErrInvalidParam;
    *frames = 0;
    *restartFrom = -1;
    double slowest = -1;
    for (const auto& channel : m_System->m_ChannelStore)
        if (channel->m_Playing && channel->m_Sound == this && (slowest < 0 || channel->m_Position < slowest))
            slowest = channel->m_Position;
    m_SlowestVoice = slowest;
    if (m_RewindWanted)
    {
        m_RewindWanted = false;
        const uint64_t from = slowest >= 0 ? uint64_t(slowest) : 0;
        // If the wanted frame is still in the window, the voice simply plays it again and the
        // owner need not repeat anything.
        if (from < m_WindowStart)
        {
            m_Samples.clear();
            // An empty window at the new position: both marks equal means that no samples are
            // held. The stream is active again even if it had reached its end.
            m_WindowStart = m_Frames = from;
            m_Streaming = true;
            *restartFrom = int64_t(from);
        }
    }
    if (!m_Streaming)
        return kOk;
    const uint64_t at = slowest >= 0 ? std::max<uint64_t>(uint64_t(slowest), m_WindowStart) : m_WindowStart;
    // One second beyond the slowest voice. At 48000 Hz, with the voice at 96000 and 120000 frames
    // written, the limit is 144000 and 24000 more are wanted.
    const uint64_t limit = at + kWrittenAhead * uint64_t(m_Frequency);
    uint64_t want = limit > m_Frames ? limit - m_Frames : 0;
    // A stream with a stated length asks for nothing past its end.
    if (m_Stream->length)
        want = std::min<uint64_t>(want, m_Stream->length > m_Frames ? m_Stream->length - m_Frames : 0);
    *frames = unsigned(std::min<uint64_t>(want, uint64_t(1) << 24));
    return kOk;
}

// Appends the owner's samples to the window and trims its old part. Frames beyond a stated length
// are cut off, and a stream that has already finished accepts the call but ignores the samples.
int Sound::writeStream(const float* samples, unsigned frames)
{
    if (!m_Stream || !m_Stream->written || (!samples && frames))
        return kErrInvalidParam;
    if (!m_Streaming)
        return kOk;
    uint64_t n = frames;
    if (m_Stream->length)
        n = std::min<uint64_t>(n, m_Stream->length - m_Frames);
    const size_t count = size_t(n) * size_t(m_Channels);
    const size_t at = m_Samples.size();
    try
    {
        // Grown before the counters change, so refused memory leaves the stream as it was and the
        // owner can offer the same part again.
        m_Samples.resize(at + count);
    }
    catch (const std::bad_alloc&)
    {
        return kErrMemory;
    }
    for (size_t i = 0; i < count; ++i)
        m_Samples[at + i] = std::isfinite(samples[i]) ? samples[i] : 0.0f;
    m_Frames += n;
    TrimStreamWindow();
    // Marks the end of the input; the voices play on through what the window holds.
    if (m_Stream->length && m_Frames >= m_Stream->length)
        m_Streaming = false;
    return kOk;
}

namespace
{
// A header larger than this is not waited for.
constexpr size_t kMaxStreamHeader = 64 * 1024;
constexpr unsigned kStreamReadChunk = 16384;
// MPEG bytes are decoded after the reads of an update: few enough that the decoded ones stay near the
// bound (32 KB: a few seconds at the lowest rates), while a download opens over several updates.
constexpr int kMpegReadRounds = 2;
// What a file's open callback answers for a size it does not know yet.
constexpr uint64_t kUnknownStreamSize = 0xffffffffu;
} // namespace

int System::OpenWrittenStream(uint32_t mode, const CreateSoundInfo& ci, Sound** sound)
{
    // Nothing here is detected from data, so the caller must state the layout, and float is the
    // one format taken.
    if (!(mode & kCreateStream) || ci.format != kFormatPCMFloat || ci.channels <= 0 || ci.channels > kMaxChannels || ci.frequency <= 0)
        return kErrInvalidParam;
    std::unique_ptr<Sound> made(new Sound());
    made->m_System = this;
    made->m_Mode = mode;
    made->m_Channels = ci.channels;
    made->m_Frequency = ci.frequency;
    made->m_Streaming = true;
    made->m_Samples = SampleStore(KitAllocator<float>(kMemoryStreamDecode));
    made->m_Stream.reset(new StreamState());
    made->m_Stream->written = true;
    // For a written stream the length counts frames, not bytes, and 0 makes it endless.
    made->m_Stream->length = ci.length;
    *sound = made.get();
    m_SoundStore.push_back(std::move(made));
    return kOk;
}

int System::OpenUserStream(const char* name, uint32_t mode, const CreateSoundInfo& info, Sound** sound)
{
    const FileSystem& files = *info.userFiles;
    // Seek and close are optional. Without a seek the stream still plays, but it cannot start over
    // after its window has dropped frames.
    if (!files.open || !files.read)
        return kErrInvalidParam;
    std::unique_ptr<Sound> made(new Sound());
    made->m_System = this;
    made->m_Mode = mode;
    made->m_OpenState = 1;
    made->m_Streaming = true;
    made->m_Samples = SampleStore(KitAllocator<float>(kMemoryStreamDecode));
    made->m_Stream.reset(new StreamState());
    StreamState& st = *made->m_Stream;
    st.files = files;
    st.name = name;
    st.info = info;
    // The callbacks were copied into the stream, and the pointer could outlive what it points to.
    st.info.userFiles = nullptr;
    ++m_Counters.callbackFileOpens;
    unsigned size = 0;
    const int opened = files.open(st.name, &size, &st.handle, files.user);
    // "Not ready" is no failure: a download may not have begun. The sound is handed out in its
    // opening state, and the open is repeated by later pumps.
    if (opened != kOk && opened != kErrNotReady)
        return opened;
    if (opened == kOk)
    {
        st.opened = true;
        st.total = size;
    }
    *sound = made.get();
    m_SoundStore.push_back(std::move(made));
    // Runs a first step at once, so a stream whose bytes are already there may be playable on
    // return. The other streams get a step as well.
    PumpStreams();
    return kOk;
}

// Finds the slowest voice of each stream, then moves each unfinished one a step: open the file,
// start over if asked, read a bounded amount, recognise the kind, decode, trim. A step may stop at
// any of these when bytes are lacking, and the next call resumes from the kept state.
void System::PumpStreams()
{
    // One stream's step. Refused memory (the kit's blocks may be refused) fails that stream
    // alone: it must not leave the kit's update.
    auto pump = [this](Sound& s) {
        StreamState& st = *s.m_Stream;
            auto fail = [&](int) {
                // A sound that already plays keeps state 0 and the samples it has, and just gets
                // no more. One still opening becomes failed.
                s.m_OpenState = s.m_OpenState == 0 ? 0 : 2;
                s.m_Streaming = false;
                ByteStore(st.pending.get_allocator()).swap(st.pending);
                st.Close();
            };
            auto trim = [&] { s.TrimStreamWindow(); };
            // A stream that dropped frames keeps its file open to start over when a voice goes back.
            auto complete = [&] {
                s.m_Streaming = false;
                ByteStore(st.pending.get_allocator()).swap(st.pending);
                if (s.m_WindowStart == 0)
                    st.Close();
            };
            if (!st.opened)
            {
                unsigned size = 0;
                const int opened = st.files.open(st.name, &size, &st.handle, st.files.user);
                if (opened == kErrNotReady)
                    return;
                if (opened != kOk)
                {
                    fail(opened);
                    return;
                }
                st.opened = true;
                st.total = size;
            }
            if (s.m_RewindWanted)
            {
                // A voice wants frames the window dropped: the stream starts again from its first byte.
                s.m_RewindWanted = false;
                // With the window still at 0 nothing was dropped, and the voice finds its frames
                // without reading the file again.
                if (s.m_WindowStart > 0 && st.opened && st.files.seek && st.files.seek(st.handle, 0, st.files.user) == kOk)
                {
                    // The file will be parsed from its header once more, so what was learned from
                    // it is forgotten. The sound's open state stays as it is, so it does not go
                    // back to opening.
                    st.readSoFar = 0;
                    st.pending.clear();
                    st.header = false;
                    st.wav = true;
                    st.dataLeft = 0;
                    st.mpeg.reset();
                    s.m_Samples.clear();
                    s.m_WindowStart = 0;
                    s.m_Frames = 0;
                    s.m_Streaming = true;
                }
            }
            if (!s.m_Streaming)
                return;
            // Zero while the format is unknown, which switches off the limits that are counted in
            // frames.
            const uint64_t rate = s.m_OpenState == 0 && s.m_Frequency > 0 ? uint64_t(s.m_Frequency) : 0;
            // Without a voice the window's start stands in for the position, so a stream nobody
            // plays stops decoding 10 seconds on.
            const uint64_t slowest = s.m_SlowestVoice >= 0 ? uint64_t(s.m_SlowestVoice) : s.m_WindowStart;
            // Far enough ahead of every voice: the bytes wait in their file. A WAV's frames are
            // counted in bytes, so it reads no more than what reaches the bound.
            const uint64_t limit = slowest + kStreamAhead * rate;
            const bool ahead = rate && s.m_Frames >= limit;
            uint64_t budget = UINT64_MAX;
            if (rate && !ahead && st.header && !st.mpeg)
            {
                // With 1000 frames missing at 4 bytes each, 4000 bytes are needed, less those
                // already pending. MPEG has no fixed bytes per frame, so its reads are limited by
                // rounds instead.
                const uint64_t bytes = (limit - s.m_Frames) * uint64_t(st.layout.blockAlign);
                budget = bytes > st.pending.size() ? bytes - st.pending.size() : 0;
            }
            bool ended = false;
            uint8_t chunk[kStreamReadChunk];
            // What arrived since the last update, a bounded amount at a time.
            // Until its kind is known only what a header may take: a WAV's frames are bounded from then on.
            const int rounds = ahead ? 0 : st.mpeg ? kMpegReadRounds : !st.header && st.wav ? int(kMaxStreamHeader / kStreamReadChunk) : 64;
            for (int round = 0; round < rounds && st.readSoFar < st.total && budget > 0; ++round)
            {
                unsigned got = 0;
                const unsigned want = unsigned(std::min<uint64_t>(std::min<uint64_t>(sizeof chunk, st.total - st.readSoFar), budget));
                const int r = st.files.read(st.handle, chunk, want, &got, st.files.user);
                // A callback claiming more than was asked for must not make the insert run past
                // `chunk`.
                if (got > want)
                    got = want;
                st.pending.insert(st.pending.end(), chunk, chunk + got);
                st.readSoFar += got;
                if (budget != UINT64_MAX)
                    budget -= std::min<uint64_t>(budget, got);
                // This ends the stream even below the announced size, which may be a placeholder
                // for an unknown one.
                if (r == kErrFileEOF)
                {
                    ended = true;
                    break;
                }
                // Nothing more for now: what did arrive is still decoded below, and reading
                // resumes at the next call.
                if (r == kErrNotReady || got == 0)
                    break;
                if (r != kOk)
                {
                    fail(r);
                    break;
                }
            }
            // A read error inside the loop has already failed the stream and emptied `pending`.
            if (!s.m_Streaming)
                return;
            if (st.readSoFar >= st.total)
                ended = true;
            // Four bytes are needed to rule out a WAV. After that the MPEG test is repeated on
            // later calls for as long as the kind is unsettled.
            if (!st.header && !st.mpeg && (!st.wav || (st.pending.size() >= 4 && std::memcmp(st.pending.data(), "RIFF", 4) != 0)))
            {
                st.wav = false;
                const uint8_t* p = st.pending.data();
                const size_t n = st.pending.size();
                if (st.info.suggestedType == kSoundTypeMPEG || (n >= 3 && std::memcmp(p, "ID3", 3) == 0) || (n >= 2 && p[0] == 0xFF && (p[1] & 0xE0) == 0xE0))
                {
                    st.mpeg.reset(new MpegFeed());
                    const int made = st.mpeg->Open();
                    if (made != kOk)
                    {
                        fail(made);
                        return;
                    }
                }
            }
            if (st.mpeg)
            {
                // Each whole frame that arrived joins the samples; the bytes go to the decoder and no further.
                const int fed = st.mpeg->Feed(st.pending.data(), st.pending.size(), s.m_Samples);
                // The decoder holds any unfinished frame itself, so these bytes must not be fed
                // again.
                st.pending.clear();
                const int channels = st.mpeg->channels;
                if (channels > 0)
                {
                    s.m_Samples.resize(s.m_Samples.size() - s.m_Samples.size() % size_t(channels));
                    // The store holds just the window, so the frames dropped before it are added
                    // back.
                    s.m_Frames = s.m_WindowStart + s.m_Samples.size() / size_t(channels);
                    // The first known format makes the sound playable, with the rest of the file
                    // still to come.
                    if (s.m_OpenState == 1)
                    {
                        s.m_Channels = channels;
                        s.m_Frequency = st.mpeg->frequency;
                        s.m_OpenState = 0;
                    }
                }
                // A file that ended without giving one frame was not MPEG after all.
                if (fed != kOk || (ended && s.m_Frames == 0))
                {
                    if (s.m_OpenState != 0)
                    {
                        s.m_Samples.clear();
                        s.m_Frames = 0;
                    }
                    fail(fed != kOk ? fed : int(kErrFormat));
                }
                else
                {
                    trim();
                    if (ended)
                        complete();
                }
                return;
            }
            if (!st.header)
            {
                if (!st.wav)
                {
                    // Neither WAV nor MPEG: decoded as a whole once it is all there, so its bytes are kept
                    // meanwhile, up to a limit (a size not announced is 0xffffffff).
                    if (st.pending.size() > m_WholeStreamLimit || (st.total != kUnknownStreamSize && st.total > m_WholeStreamLimit))
                    {
                        s.m_Samples.clear();
                        fail(kErrMemory);
                        return;
                    }
                    // Bytes are gathered over as many updates as it takes; the samples appear all
                    // at once at the end.
                    if (!ended)
                        return;
                    int subsounds = 0;
                    const int result = DecodeInto(st.pending.data(), st.pending.size(), st.info.suggestedType, st.info.subsound, s.m_Samples,
                                                 s.m_Channels, s.m_Frequency, subsounds);
                    if (result != kOk || s.m_Channels <= 0 || s.m_Frequency <= 0)
                    {
                        s.m_Samples.clear();
                        fail(result);
                        return;
                    }
                    // The window starts at 0 and holds the entire sound, so no rewind can need the
                    // file and it is closed.
                    s.m_Frames = s.m_Samples.size() / size_t(s.m_Channels);
                    s.m_OpenState = 0;
                    s.m_Streaming = false;
                    ByteStore(st.pending.get_allocator()).swap(st.pending);
                    st.Close();
                    return;
                }
                // Once the input has ended, what arrived counts as the total, so a header cut
                // short is reported as damaged instead of being waited for without end.
                const int parsed = ParseWavHeader(st.pending.data(), st.pending.size(), ended ? st.pending.size() : st.total, st.layout);
                // At 64 KB without reaching the data chunk the waiting stops, and the opening
                // fails.
                if (parsed == kErrNotReady && st.pending.size() < kMaxStreamHeader)
                    return;
                if (parsed != kOk)
                {
                    fail(parsed);
                    return;
                }
                st.header = true;
                st.dataLeft = st.layout.dataSize;
                s.m_Channels = st.layout.channels;
                s.m_Frequency = st.layout.frequency;
                // Removes the header, so from here on `pending` begins with the first sample.
                st.pending.erase(st.pending.begin(), st.pending.begin() + std::ptrdiff_t(st.layout.dataOffset));
                s.m_OpenState = 0;
            }
            // Whole frames of what is there join the decoded samples.
            const size_t align = size_t(st.layout.blockAlign);
            // Chunks after the samples may already be in `pending`; the limit keeps them from
            // being converted as sound.
            const size_t usable = size_t(std::min<uint64_t>(st.pending.size(), st.dataLeft));
            const size_t frames = usable / align;
            if (frames)
            {
                ConvertPCM(st.pending.data(), frames, s.m_Channels, st.layout.format, s.m_Samples);
                s.m_Frames += frames;
                // A partial frame waits for its remaining bytes: of 10 bytes at 4 per frame, 8 are
                // converted and 2 stay.
                st.pending.erase(st.pending.begin(), st.pending.begin() + std::ptrdiff_t(frames * align));
                st.dataLeft -= frames * align;
                trim();
            }
            // Finished when less than one frame of the data chunk is left, even if the file has
            // more bytes behind it.
            if (st.dataLeft < align || ended)
                complete();
    };
    // Where the voices of each stream are, in one walk of the voices.
    bool anyStream = false;
    for (auto& owned : m_SoundStore)
        if (owned->m_Stream)
        {
            // Reset before the walk, so a stream whose voices have all stopped does not keep an
            // old position.
            owned->m_SlowestVoice = -1;
            anyStream = true;
        }
    if (anyStream)
        for (const auto& channel : m_ChannelStore)
        {
            Sound* sound = channel->m_Sound;
            if (!channel->m_Playing || !sound || !sound->m_Stream)
                continue;
            if (sound->m_SlowestVoice < 0 || channel->m_Position < sound->m_SlowestVoice)
                sound->m_SlowestVoice = channel->m_Position;
        }
    for (auto& owned : m_SoundStore)
    {
        Sound& s = *owned;
        // Written streams get their samples from their owner, though their slowest voice was noted
        // above. A finished stream comes back here only when a voice has asked for a rewind.
        if (!s.m_Stream || s.m_Stream->written || (!s.m_Streaming && !s.m_RewindWanted))
            continue;
        try
        {
            pump(s);
        }
        catch (const std::bad_alloc&)
        {
            // What arrived plays on if the sound already plays; an opening fails.
            if (s.m_OpenState != 0)
            {
                s.m_Samples.clear();
                s.m_Frames = 0;
                s.m_OpenState = 2;
            }
            s.m_Streaming = false;
            // The same release as in the normal failure path, repeated here because the exception
            // left the step at an unknown point.
            ByteStore(s.m_Stream->pending.get_allocator()).swap(s.m_Stream->pending);
            s.m_Stream->Close();
        }
    }
}
} // namespace audiokit
