/*
 * Keeps mesh vertices as interleaved streams in one memory block and works out where each channel
 * lies. UpdateStreams derives strides, offsets and total size but allocates nothing; Resize, the
 * constructor for a channel subset and Transfer call it first and then allocate m_DataSize bytes.
 * CopyChannels carries values between two layouts, converting formats where it can. A block may
 * also belong to the caller, in which case m_External keeps it from being freed. Reading stored
 * data rebuilds the layout the same way and checks its extent before the bytes are loaded.
 */
#include "Runtime/Graphics/Mesh/VertexData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Graphics/Mesh/TransferInstances.h"

// Indexed by channel number. Channels 0, 1 and 3 (mask 0x0B) take 12 + 12 + 8 = 32 bytes per
// vertex.
const VertexFormatRequest kDefaultVertexFormats[kShaderChannelCount] = {
    {kChannelFormatFloat, 3}, {kChannelFormatFloat, 3}, {kChannelFormatColor, 4}, {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4},
};

// Gives the bytes of one component, not of the whole channel; an unknown format counts as 0 and
// adds nothing to a stride.
int GetVertexFormatSize(int format)
{
    static const int kSizes[kVertexChannelFormatCount] = {4, 2, 1, 1, 4};
    return format >= 0 && format < kVertexChannelFormatCount ? kSizes[format] : 0;
}

// Moves the exponent from bias 15 to bias 127 and widens the mantissa by 13 bits: 0x3C00 has
// exponent 15, which becomes 127, the float 1.0. Exponent 31 keeps its mantissa, so infinity and
// NaN stay what they are.
float HalfToFloat(uint16_t h)
{
    const uint32_t sign = (h & 0x8000u) << 16;
    uint32_t exponent = (h >> 10) & 0x1F;
    uint32_t mantissa = h & 0x3FF;
    uint32_t bits;
    if (exponent == 0)
    {
        if (mantissa == 0)
            bits = sign;
        else
        {
            // Subnormal: normalise.
            exponent = 127 - 15 + 1;
            // Shifts until the leading one reaches bit 10, where it becomes the implied bit and is
            // masked off. 0x0001 takes ten shifts, so the exponent falls from 113 to 103, which is
            // 2 to the power -24.
            while (!(mantissa & 0x400))
            {
                mantissa <<= 1;
                --exponent;
            }
            bits = sign | (exponent << 23) | ((mantissa & 0x3FF) << 13);
        }
    }
    else if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else
        bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Assignment frees the old block first, so m_Data must already be null from its default
// initialiser.
VertexData::VertexData(const VertexData& other) { *this = other; }

VertexData& VertexData::operator=(const VertexData& other)
{
    if (this == &other)
        return *this;
    FreeData();
    m_Channels = other.m_Channels;
    std::copy(other.m_Streams, other.m_Streams + kMaxVertexStreams, m_Streams);
    m_VertexSize = other.m_VertexSize;
    m_CurrentChannels = other.m_CurrentChannels;
    m_VertexCount = other.m_VertexCount;
    m_DataSize = other.m_DataSize;
    m_PlainFloat = other.m_PlainFloat;
    if (other.m_Data)
    {
        // The copy always owns its block, even if the other one's is external, because Allocate
        // goes through FreeData and that clears m_External.
        Allocate(m_DataSize);
        std::memcpy(m_Data, other.m_Data, m_DataSize);
    }
    return *this;
}

// Keeps the source's formats and stream assignment for the chosen channels. Strides shrink when a
// channel is left out, so its neighbours may move.
VertexData::VertexData(const VertexData& source, uint32_t channels)
{
    // Channels the source lacks have no format to take over and are dropped from the request.
    channels &= source.m_CurrentChannels;
    VertexFormatRequest formats[kShaderChannelCount];
    for (int c = 0; c < kShaderChannelCount; ++c)
        formats[c] = {source.m_Channels.channels[c].format, source.m_Channels.channels[c].dimension};
    UpdateStreams(source.m_VertexCount, channels, 0, source.GetStreamMasks(), formats);
    if (!source.m_Data)
        return;
    Allocate(m_DataSize);
    if (m_DataSize == source.m_DataSize)
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    else
        CopyChannels(m_VertexCount, channels, source, *this);
}

VertexData::~VertexData() { FreeData(); }

// An external block is only forgotten. Layout, vertex count and size stay as they were, so callers
// reset or recompute them.
void VertexData::FreeData()
{
    if (m_Data && !m_External)
        FreeMemory(m_Data, kMemVertexData);
    m_Data = nullptr;
    m_External = false;
}

// Zeroes the block and 16 spare bytes behind it, so added vertices and channels read as zero until
// they are written. The size is widened before the addition so that it cannot wrap, and m_DataSize
// is left to the caller.
void VertexData::Allocate(uint32_t size)
{
    FreeData();
    m_Data = static_cast<uint8_t*>(ORVAN_MALLOC_ALIGNED(kMemVertexData, (size_t)size + 16, 32));
    std::memset(m_Data, 0, (size_t)size + 16);
}

StreamMasks VertexData::GetStreamMasks() const
{
    StreamMasks masks;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        masks.mask[s] = m_Streams[s].channelMask;
    // Without channels the object's own masks are all zero, and UpdateStreams would place nothing
    // with them; the default masks give new channels a stream.
    if (m_CurrentChannels == 0)
        masks = StreamMasks();
    return masks;
}

// True when positions, normals and tangents are floats or absent and the texture coordinates
// together fill whole four-byte words. A single set of three halves takes 6 bytes and fails; two
// such sets take 12 and pass. Absent channels must have been reset by then, or their old
// dimensions would be counted.
void VertexData::RecomputePlainFloat()
{
    const auto floatOrAbsent = [&](int c) { return !HasChannel(c) || m_Channels.channels[c].format == kChannelFormatFloat; };
    uint32_t uvBytes = 0;
    for (int c = kShaderChannelTexCoord0; c <= kShaderChannelTexCoord3; ++c)
        uvBytes += m_Channels.channels[c].dimension * GetVertexFormatSize(m_Channels.channels[c].format);
    m_PlainFloat = floatOrAbsent(kShaderChannelVertex) && floatOrAbsent(kShaderChannelNormal) && floatOrAbsent(kShaderChannelTangent) && uvBytes % 4 == 0;
}

// Computes layout and size only and leaves m_Data alone, so a block that is still attached no
// longer matches afterwards. The formats array is read just for the new channels.
void VertexData::UpdateStreams(uint32_t vertexCount, uint32_t newChannels, uint32_t droppedChannels, const StreamMasks& streams,
                               const VertexFormatRequest* formats)
{
    const uint32_t old = m_CurrentChannels;
    // A copy, because m_Channels is overwritten below while kept channels still need their former
    // format and dimension.
    const ChannelLayout oldLayout = m_Channels;
    m_CurrentChannels = 0;
    m_VertexSize = 0;
    m_VertexCount = vertexCount;
    uint64_t offset = 0;
    // New channels win over dropped ones: a channel named in both stays and takes the new format.
    const uint32_t wanted = newChannels | (old & ~droppedChannels);
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo();
        // A wanted channel that no stream mask names is placed nowhere and disappears from the
        // layout.
        const uint32_t mask = wanted & streams.mask[s] & 0xFF;
        stream.channelMask = mask;
        if (!mask)
            continue;
        uint32_t stride = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (!(mask & (1u << c)))
                continue;
            ChannelInfo& ch = m_Channels.channels[c];
            ChannelInfo next = oldLayout.channels[c];
            if (newChannels & (1u << c))
            {
                next.format = formats[c].format;
                next.dimension = formats[c].dimension;
            }
            next.stream = (uint8_t)s;
            next.offset = (uint8_t)stride;
            ch = next;
            // A channel without components takes no bytes and does not count as present.
            if (ch.dimension == 0)
                continue;
            m_CurrentChannels |= 1u << c;
            stride += ch.dimension * GetVertexFormatSize(ch.format);
        }
        stream.stride = (uint8_t)stride;
        // Each used stream starts on a multiple of 16: three vertices of 12 bytes end at 36, so
        // the next stream begins at 48. The end of the last one is not rounded up.
        offset = (offset + 15) & ~uint64_t(15);
        stream.offset = (uint32_t)offset;
        offset += (uint64_t)vertexCount * stride;
        m_VertexSize += stride;
    }
    // Clears leftovers of absent channels; otherwise two equal layouts could compare as different
    // in Resize.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (!(m_CurrentChannels & (1u << c)))
            m_Channels.channels[c] = ChannelInfo();
    m_DataSize = (uint32_t)offset;
    RecomputePlainFloat();
}

// Hands the block to a temporary, computes the new layout, and then takes the block back, copies
// it whole or copies it channel by channel. Pointers into the old data are valid afterwards only
// in the first case.
void VertexData::Resize(uint32_t vertexCount, uint32_t newChannels, uint32_t droppedChannels, const StreamMasks& streams, const VertexFormatRequest* formats)
{
    // Takes the block without copying it. Its destructor frees the block on every path that does
    // not take it back, unless the block is external.
    VertexData old;
    old.m_Channels = m_Channels;
    std::copy(m_Streams, m_Streams + kMaxVertexStreams, old.m_Streams);
    old.m_CurrentChannels = m_CurrentChannels;
    old.m_VertexCount = m_VertexCount;
    old.m_DataSize = m_DataSize;
    old.m_Data = m_Data;
    old.m_External = m_External;
    // Must be cleared, or Allocate would free the block that old still reads from and frees later.
    m_Data = nullptr;
    m_External = false;

    UpdateStreams(vertexCount, newChannels, droppedChannels, streams, formats);
    if (vertexCount == 0)
        return;   // old frees its block
    // Streams after the first begin where the earlier ones end, so their offsets depend on the
    // vertex count as well as on masks and strides.
    bool sameStreams = true;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        sameStreams = sameStreams && old.m_Streams[s].channelMask == m_Streams[s].channelMask && old.m_Streams[s].stride == m_Streams[s].stride &&
                      (s == 0 || old.m_Streams[s].channelMask == 0 || old.m_VertexCount == vertexCount);
    // An external block is not taken back: its contents are copied into memory this object owns.
    if (old.m_Data && !old.m_External && old.m_Channels == m_Channels && sameStreams && old.m_VertexCount == vertexCount)
    {
        m_Data = old.m_Data;
        old.m_Data = nullptr;
        return;
    }
    Allocate(m_DataSize);
    if (old.m_Data && old.m_Channels == m_Channels && old.GetStreamMasks().mask[1] == 0 && GetStreamMasks().mask[1] == 0)
    {
        // One stream, same layout: the kept vertices are one block.
        std::memcpy(m_Data, old.m_Data, std::min(old.m_DataSize, m_DataSize));
        return;
    }
    // Only vertices and channels that both layouts have are copied; the rest keeps the zeroes from
    // Allocate.
    if (old.m_Data)
        CopyChannels(std::min(old.m_VertexCount, vertexCount), old.m_CurrentChannels & m_CurrentChannels, old, *this);
}

// Wraps the caller's tightly packed array as a single channel in stream 0. Nothing is copied, so
// the array must outlive this object's use of it, and the caller remains the one to free it. Three
// floats per vertex give a stride of 12.
void VertexData::InitWithExternalChannel(void* data, uint32_t vertexCount, int channel, int format, int dimension)
{
    FreeData();
    *this = VertexData();
    ChannelInfo& ch = m_Channels.channels[channel];
    ch.stream = 0;
    ch.offset = 0;
    ch.format = (uint8_t)format;
    ch.dimension = (uint8_t)dimension;
    m_CurrentChannels = 1u << channel;
    m_Streams[0].channelMask = m_CurrentChannels;
    m_Streams[0].stride = (uint8_t)(dimension * GetVertexFormatSize(format));
    m_VertexSize = m_Streams[0].stride;
    m_VertexCount = vertexCount;
    m_DataSize = vertexCount * m_Streams[0].stride;
    m_Data = static_cast<uint8_t*>(data);
    // Set only after the reset above, because the assignment clears the flag through FreeData.
    m_External = true;
    RecomputePlainFloat();
}

// Fills colours with 0xFF bytes and other channels with zeroes. Requested channels that are not
// present are ignored.
void VertexData::SetDefaultValues(uint32_t firstVertex, uint32_t count, uint32_t channels)
{
    if (!m_Data)
        return;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(channels & m_CurrentChannels & (1u << c)))
            continue;
        const ChannelInfo& ch = m_Channels.channels[c];
        const uint32_t stride = m_Streams[ch.stream].stride;
        const uint32_t bytes = ch.dimension * GetVertexFormatSize(ch.format);
        // Steps by the stride of the whole stream but writes only this channel's bytes, leaving
        // its interleaved neighbours untouched.
        uint8_t* p = GetChannelPointer(c) + (size_t)firstVertex * stride;
        // The range is cut off at the last vertex, so a count that is too large does no harm.
        for (uint32_t v = 0; v < count && firstVertex + v < m_VertexCount; ++v, p += stride)
            std::memset(p, c == kShaderChannelColor ? 0xFF : 0, bytes);
    }
}

void VertexData::SwapEndianness()
{
    if (!m_Data)
        return;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = m_Streams[s];
        // A stream without channels or stride holds no per-vertex bytes: a stored vertex count
        // must not make it loop.
        if (stream.channelMask == 0 || stream.stride == 0)
            continue;
        for (uint32_t v = 0; v < m_VertexCount; ++v)
        {
            uint8_t* vertex = m_Data + stream.offset + (size_t)v * stream.stride;
            for (int c = 0; c < kShaderChannelCount; ++c)
            {
                if (!(stream.channelMask & (1u << c)) || !HasChannel(c))
                    continue;
                const ChannelInfo& ch = m_Channels.channels[c];
                const int size = GetVertexFormatSize(ch.format);
                uint8_t* p = vertex + ch.offset;
                // Reverses each component on its own; reversing the whole channel would also swap
                // x with y. Two halves stored as AB CD become BA DC. Colour and byte components
                // are single bytes and have no order to change.
                if (ch.format == kChannelFormatFloat || ch.format == kChannelFormatFloat16)
                    for (int k = 0; k < ch.dimension; ++k)
                        std::reverse(p + k * size, p + (k + 1) * size);
            }
        }
    }
}

void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_PlainFloat, other.m_PlainFloat);
    // The flag travels with the pointer, so each block is still freed, or left alone, according to
    // who owns it.
    std::swap(m_External, other.m_External);
}

// Tells whether each channel fits inside its stream's stride and each used stream inside
// m_DataSize. Sums are done in 64 bits so that large counts cannot wrap to a small end. Spare
// bytes at the end are allowed.
bool VertexData::IsConsistent() const
{
    uint64_t end = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& ch = m_Channels.channels[c];
        if (!ch.dimension)
            continue;
        // Comes first because the stream number is used as an index right after.
        if (ch.stream >= kMaxVertexStreams || ch.format >= kVertexChannelFormatCount || ch.dimension > 4)
            return false;
        const StreamInfo& stream = m_Streams[ch.stream];
        if ((uint64_t)ch.offset + (uint64_t)ch.dimension * GetVertexFormatSize(ch.format) > stream.stride)
            return false;
    }
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_Streams[s].channelMask)
            end = std::max(end, (uint64_t)m_Streams[s].offset + (uint64_t)m_VertexCount * m_Streams[s].stride);
    return end <= m_DataSize;
}

// ---------------------------------------------------------------- layouts

uint32_t CalculateSingleStreamLayout(uint32_t channels, const VertexFormatRequest* formats, ChannelLayout& out)
{
    // The second channel set is empty, so its formats are never read; passing the same array just
    // fills the argument.
    return CalculateSingleStreamLayout(channels, formats, 0, formats, out);
}

// Packs the union of both sets into stream 0 in channel order and returns the stride. Where both
// sets name a channel, the first set's format is used.
uint32_t CalculateSingleStreamLayout(uint32_t channelsA, const VertexFormatRequest* formatsA, uint32_t channelsB, const VertexFormatRequest* formatsB,
                                     ChannelLayout& out)
{
    out = ChannelLayout();
    uint32_t stride = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const uint32_t bit = 1u << c;
        if (!((channelsA | channelsB) & bit))
            continue;
        const VertexFormatRequest& f = (channelsA & bit) ? formatsA[c] : formatsB[c];
        out.channels[c] = {0, (uint8_t)stride, f.format, f.dimension};
        stride += f.dimension * GetVertexFormatSize(f.format);
    }
    return stride;
}

// Like the single-stream layout, but absent channels get the running offset instead of zero. With
// the default formats, mask 0x09 gives offsets 0, 12, 12, 12 and then 20 for the rest, and a
// stride of 20.
uint32_t CalculateChannelOffsets(uint32_t channels, const VertexFormatRequest* formats, uint8_t offsets[kShaderChannelCount])
{
    uint32_t stride = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        offsets[c] = (uint8_t)stride;
        if (channels & (1u << c))
            stride += formats[c].dimension * GetVertexFormatSize(formats[c].format);
    }
    return stride;
}

// Compares raw bytes, so ChannelLayout must hold no padding: stray bytes would make equal layouts
// differ. The sign gives a consistent order, not a meaningful one.
int CompareChannelLayouts(const ChannelLayout& a, const ChannelLayout& b) { return std::memcmp(&a, &b, sizeof(ChannelLayout)); }

// ---------------------------------------------------------------- conversion

namespace
{
// Colours map 0 to 255 onto 0 to 1, signed bytes map -127 to 127 onto -1 to 1, and other formats
// read as 0. The copies through memcpy allow components at unaligned addresses.
float ReadComponent(const uint8_t* p, int format)
{
    switch (format)
    {
        case kChannelFormatFloat: { float f; std::memcpy(&f, p, 4); return f; }
        case kChannelFormatFloat16: { uint16_t h; std::memcpy(&h, p, 2); return HalfToFloat(h); }
        case kChannelFormatColor: return *p / 255.0f;
        case kChannelFormatByte: return (float)(int8_t)*p * (1.0f / 127.0f);
    }
    return 0.0f;
}
} // namespace

// Copies the channels that both sides have and that are asked for. Both blocks must hold at least
// vertexCount vertices, as the counts are not compared here.
void CopyChannels(uint32_t vertexCount, uint32_t channels, const VertexData& source, VertexData& destination)
{
    if (!source.GetData() || !destination.GetData())
        return;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(channels & (1u << c)) || !source.HasChannel(c) || !destination.HasChannel(c))
            continue;
        const ChannelInfo& sc = source.GetChannel(c);
        const ChannelInfo& dc = destination.GetChannel(c);
        const uint8_t* sp = source.GetChannelPointer(c);
        uint8_t* dp = destination.GetChannelPointer(c);
        const uint32_t ss = source.GetChannelStride(c), ds = destination.GetChannelStride(c);
        const int sSize = GetVertexFormatSize(sc.format), dSize = GetVertexFormatSize(dc.format);
        const int dims = std::min(sc.dimension, dc.dimension);
        // Equal formats need no conversion, only a byte copy with the missing tail zeroed: three
        // floats into four copy 12 bytes and clear 4.
        if (sc.format == dc.format)
        {
            const size_t sBytes = sc.dimension * sSize, dBytes = dc.dimension * dSize, n = std::min(sBytes, dBytes);
            for (uint32_t v = 0; v < vertexCount; ++v, sp += ss, dp += ds)
            {
                std::memcpy(dp, sp, n);
                std::memset(dp + n, 0, dBytes - n);
                // A position widened to four floats gets w = 1 instead of the zero just written,
                // so it remains a point under a 4x4 matrix.
                if (c == kShaderChannelVertex && dc.format == kChannelFormatFloat && dc.dimension == 4 && sc.dimension < 4)
                {
                    const float one = 1.0f;
                    std::memcpy(dp + 12, &one, 4);
                }
            }
            continue;
        }
        // Every format but the 32-bit integer can become float, while floats can become only
        // colours or signed bytes. Other pairs are reported and that channel is skipped; the
        // remaining channels are still copied.
        const bool toFloat = dc.format == kChannelFormatFloat && sc.format != kChannelFormatUInt32;
        const bool fromFloat = sc.format == kChannelFormatFloat && (dc.format == kChannelFormatColor || dc.format == kChannelFormatByte);
        if (!toFloat && !fromFloat)
        {
            ErrorString("Unsupported conversion of vertex formats");
            continue;
        }
        for (uint32_t v = 0; v < vertexCount; ++v, sp += ss, dp += ds)
        {
            for (int k = 0; k < dc.dimension; ++k)
            {
                uint8_t* d = dp + k * dSize;
                // Components the source lacks become 0, except the fourth one of a position, which
                // becomes 1 as in the byte copy above.
                float value = k < dims ? ReadComponent(sp + k * sSize, sc.format) : (c == kShaderChannelVertex && k == 3 ? 1.0f : 0.0f);
                if (toFloat)
                    std::memcpy(d, &value, 4);
                else if (dc.format == kChannelFormatColor)
                    *d = UnitFloatToByte(value);
                else
                {
                    // Only NaN differs from itself; it becomes 0 because clamp would let it
                    // through to the integer cast. Adding 0.5 before floor rounds to nearest: 0.5
                    // becomes 64, 1 becomes 127 and -1 becomes -127, so -128 is never written.
                    const float v = value == value ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
                    *d = (uint8_t)(int8_t)std::min(127.0f, std::floor(v * 127.0f + 0.5f));
                }
            }
        }
    }
}

// Writes vertexCount * dimension packed floats, so out must have room for that many. Components
// beyond those stored are 0, or 1 for the fourth of a position, and surplus stored ones are left
// out.
bool ExtractChannelAsFloats(const VertexData& data, int channel, int dimension, float* out)
{
    if (!data.HasChannel(channel) || !data.GetData())
        return false;
    const ChannelInfo& ch = data.GetChannel(channel);
    const uint8_t* p = data.GetChannelPointer(channel);
    const uint32_t stride = data.GetChannelStride(channel);
    const int size = GetVertexFormatSize(ch.format);
    // Refused before anything is written, so out is unchanged whenever the result is false.
    if (ch.format == kChannelFormatUInt32)
        return false;
    for (uint32_t v = 0; v < data.GetVertexCount(); ++v, p += stride)
        for (int k = 0; k < dimension; ++k)
            *out++ = k < ch.dimension ? ReadComponent(p + k * size, ch.format) : (channel == kShaderChannelVertex && k == 3 ? 1.0f : 0.0f);
    return true;
}

// ---------------------------------------------------------------- serialized form

namespace
{
struct SerializedChannelInfo
{
    uint8_t stream = 0, offset = 0, format = 0, dimension = 0;
    static const char* GetTypeString() { return "ChannelInfo"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(stream, "stream");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(format, "format");
        transfer.Transfer(dimension, "dimension");
    }
};
} // namespace

// Reading and writing must pass the same fields in the same order: channel mask, vertex count,
// channel list, size, bytes. Remapping does nothing, since the data holds no object references.
template <class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsRemapping)
        return;
    else if constexpr (TransferFunction::kIsReading)
    {
        uint32_t currentChannels = 0, vertexCount = 0;
        std::vector<SerializedChannelInfo> stored;
        transfer.Transfer(currentChannels, "m_CurrentChannels");
        transfer.Transfer(vertexCount, "m_VertexCount");
        transfer.Transfer(stored, "m_Channels");
        ChannelLayout layout;
        bool known = true;
        // Without a channel list the mask uses six bits: the first five keep their places and bit
        // 5 moves to bit 7, so 0x2B becomes 0x8B. The default formats then describe the data.
        if (stored.empty())
            currentChannels = (currentChannels & 0x1F) | ((currentChannels & 0x20) ? 0x80 : 0);
        else if (stored.size() == 6 || stored.size() == 8)
        {
            for (int c = 0; c < 5; ++c)
                layout.channels[c] = {stored[c].stream, stored[c].offset, stored[c].format, stored[c].dimension};
            if (stored.size() == 8)
                for (int c = 5; c < 8; ++c)
                    layout.channels[c] = {stored[c].stream, stored[c].offset, stored[c].format, stored[c].dimension};
            else
            {
                // In a list of six the last entry belongs to channel 7; channels 5 and 6 stay
                // empty.
                layout.channels[7] = {stored[5].stream, stored[5].offset, stored[5].format, stored[5].dimension};
                // Colours in this form count as four one-byte components whatever dimension is
                // stored, so they take four bytes in the stride.
                if (layout.channels[kShaderChannelColor].format == kChannelFormatColor && layout.channels[kShaderChannelColor].dimension)
                    layout.channels[kShaderChannelColor].dimension = 4;
            }
        }
        else
        {
            // Reading goes on after this error, because the size and the bytes still follow in the
            // stream.
            ErrorString("Unknown shader channel count");
            known = false;
            currentChannels = 0;
        }
        int32_t dataSize = 0;
        transfer.TransferTypelessDataHeader(dataSize, "m_DataSize");

        FreeData();
        *this = VertexData();
        bool valid = known;
        StreamMasks masks;
        VertexFormatRequest formats[kShaderChannelCount];
        uint32_t present = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            const ChannelInfo& ch = layout.channels[c];
            formats[c] = {ch.format, ch.dimension};
            if (!ch.dimension)
                continue;
            // Must be checked before the masks are built, as the stream number indexes them there.
            // The channel is still counted as present, but an invalid layout is not used.
            if (ch.stream >= kMaxVertexStreams || ch.format >= kVertexChannelFormatCount || ch.dimension > 4)
                valid = false;
            present |= 1u << c;
        }
        if (valid && present)
        {
            // The default masks are cleared so that each channel lands only in the stream it was
            // stored with.
            for (int s = 0; s < kMaxVertexStreams; ++s)
                masks.mask[s] = 0;
            for (int c = 0; c < kShaderChannelCount; ++c)
                if (present & (1u << c))
                    masks.mask[layout.channels[c].stream] |= 1u << c;
            // Offsets and strides are computed anew from formats and dimensions, so the stored
            // offsets do not enter the layout.
            UpdateStreams(vertexCount, present, 0, masks, formats);
        }
        else if (valid)
            UpdateStreams(vertexCount, currentChannels & 0xFF, 0, StreamMasks(), kDefaultVertexFormats);
        // The layout's extent, computed in 64 bits, must lie inside the stored bytes.
        uint64_t needed = 0;
        for (int s = 0; s < kMaxVertexStreams && valid; ++s)
            if (m_Streams[s].channelMask)
                needed = std::max(needed, (uint64_t)m_Streams[s].offset + (uint64_t)vertexCount * m_Streams[s].stride);
        // Three vertices of 12 bytes followed by a stream of stride 8 need 48 + 24 = 72 bytes; 71
        // stored bytes are refused.
        if (valid && (uint64_t)(uint32_t)dataSize < needed)
            valid = false;
        if (!valid)
        {
            // An unknown channel count has already been reported above, so only the other failures
            // get this message.
            if (known)
                ErrorString("Vertex data is damaged: its channels need more bytes than are stored");
            *this = VertexData();
            // The size has been read, so the data call is made even without a destination, and the
            // object is left empty.
            transfer.TransferTypelessData(dataSize, nullptr);
            return;
        }
        // Takes the stored size, which may exceed what the layout needs, so the block can hold
        // every stored byte.
        m_DataSize = (uint32_t)dataSize;
        if (dataSize > 0)
        {
            Allocate(m_DataSize);
            transfer.TransferTypelessData(dataSize, m_Data);
        }
    }
    else
    {
        // Always writes an entry for every channel, absent ones with dimension 0, which the
        // reading side takes as the list of eight.
        std::vector<SerializedChannelInfo> stored(kShaderChannelCount);
        for (int c = 0; c < kShaderChannelCount; ++c)
            stored[c] = {m_Channels.channels[c].stream, m_Channels.channels[c].offset, m_Channels.channels[c].format, m_Channels.channels[c].dimension};
        transfer.Transfer(m_CurrentChannels, "m_CurrentChannels");
        transfer.Transfer(m_VertexCount, "m_VertexCount");
        transfer.Transfer(stored, "m_Channels");
        // UpdateStreams sets m_DataSize without allocating, so the size written depends on whether
        // a block exists.
        int32_t dataSize = m_Data ? (int32_t)m_DataSize : 0;
        transfer.TransferTypelessDataHeader(dataSize, "m_DataSize");
        transfer.TransferTypelessData(dataSize, m_Data);
    }
}

// The template's body is only in this source file, so the versions other files link against must
// be instantiated here.
ORVAN_INSTANTIATE_TRANSFER(VertexData)
