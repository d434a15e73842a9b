#pragma once
// The CPU copy of a mesh's vertices: up to eight channels in up to four interleaved streams,
// one allocation, each stream starting on a 16-byte boundary.
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum { kChannelFormatUInt32 = 4, kVertexChannelFormatCount = 5, kMaxVertexStreams = 4 };
int GetVertexFormatSize(int format);

typedef ChannelLayout::Channel ChannelInfo;

struct StreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    uint8_t stride = 0;
};

struct VertexFormatRequest
{
    uint8_t format = 0;
    uint8_t dimension = 0;
};
// The formats a mesh gives the channels it creates.
extern const VertexFormatRequest kDefaultVertexFormats[kShaderChannelCount];
struct StreamMasks
{
    uint32_t mask[kMaxVertexStreams] = {0xFF, 0, 0, 0};
};

class VertexData
{
public:
    VertexData() = default;
    VertexData(const VertexData& other);
    VertexData& operator=(const VertexData& other);
    // Only the given channels of the source, in its formats and streams.
    VertexData(const VertexData& source, uint32_t channels);
    ~VertexData();

    void UpdateStreams(uint32_t vertexCount, uint32_t newChannels, uint32_t droppedChannels, const StreamMasks& streams,
                       const VertexFormatRequest* formats);
    void Resize(uint32_t vertexCount, uint32_t newChannels, uint32_t droppedChannels, const StreamMasks& streams, const VertexFormatRequest* formats);
    // A one-channel view over caller memory (never freed).
    void InitWithExternalChannel(void* data, uint32_t vertexCount, int channel, int format, int dimension);
    void SetDefaultValues(uint32_t firstVertex, uint32_t count, uint32_t channels);
    void SwapEndianness();
    void Swap(VertexData& other);
    void FreeData();

    bool HasChannel(int c) const { return m_Channels.channels[c].dimension != 0; }
    const ChannelInfo& GetChannel(int c) const { return m_Channels.channels[c]; }
    const ChannelLayout& GetChannelLayout() const { return m_Channels; }
    const StreamInfo& GetStream(int s) const { return m_Streams[s]; }
    StreamMasks GetStreamMasks() const;
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint64_t GetVertexSize() const { return m_VertexSize; }
    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    bool IsPlainFloatLayout() const { return m_PlainFloat; }
    uint32_t GetChannelStride(int c) const { return m_Streams[m_Channels.channels[c].stream].stride; }
    // First element of a channel, or null when absent or without bytes.
    uint8_t* GetChannelPointer(int c)
    {
        return (m_Data && HasChannel(c)) ? m_Data + m_Streams[m_Channels.channels[c].stream].offset + m_Channels.channels[c].offset : nullptr;
    }
    const uint8_t* GetChannelPointer(int c) const { return const_cast<VertexData*>(this)->GetChannelPointer(c); }
    // As above, but only for a channel of that format with at least that many components.
    uint8_t* GetChannelPointer(int c, int format, int minDimension)
    {
        const ChannelInfo& ch = m_Channels.channels[c];
        return (ch.format == format && ch.dimension >= minDimension) ? GetChannelPointer(c) : nullptr;
    }
    const uint8_t* GetChannelPointer(int c, int format, int minDimension) const { return const_cast<VertexData*>(this)->GetChannelPointer(c, format, minDimension); }

    // Reading: a layout that does not fit the bytes stored (or the counts) leaves no vertices.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "VertexData"; }
    static constexpr bool kMightContainPPtr = false;

    // Whether the channel table, streams and data size describe bytes that are really there.
    bool IsConsistent() const;

private:
    void Allocate(uint32_t size);
    void RecomputePlainFloat();

    ChannelLayout m_Channels;
    StreamInfo m_Streams[kMaxVertexStreams];
    uint64_t m_VertexSize = 0;
    uint8_t* m_Data = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
    bool m_PlainFloat = true;
    bool m_External = false;
};

// Copies (converting formats) the given channels of the first vertexCount vertices.
void CopyChannels(uint32_t vertexCount, uint32_t channels, const VertexData& source, VertexData& destination);
// Reads one channel as floats of a dimension (missing components 0, position w 1); false when absent.
bool ExtractChannelAsFloats(const VertexData& data, int channel, int dimension, float* out);
uint32_t CalculateSingleStreamLayout(uint32_t channels, const VertexFormatRequest* formats, ChannelLayout& out);
uint32_t CalculateSingleStreamLayout(uint32_t channelsA, const VertexFormatRequest* formatsA, uint32_t channelsB, const VertexFormatRequest* formatsB,
                                     ChannelLayout& out);
uint32_t CalculateChannelOffsets(uint32_t channels, const VertexFormatRequest* formats, uint8_t offsets[kShaderChannelCount]);
int CompareChannelLayouts(const ChannelLayout& a, const ChannelLayout& b);
float HalfToFloat(uint16_t half);
// 0..1 to a byte with rounding; anything not a number counts as 0.
inline uint8_t UnitFloatToByte(float v) { return !(v > 0.0f) ? 0 : v >= 1.0f ? 255 : (uint8_t)(v * 255.0f + 0.5f); }
