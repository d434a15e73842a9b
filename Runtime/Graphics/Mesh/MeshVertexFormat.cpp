/*
 * Shares one format object per distinct channel layout and builds, per set of requested channels,
 * the device declaration for a draw. GetVertexDeclaration numbers the format's own streams first,
 * then those of an optional extra format, then default streams for channels that neither supplies.
 * AddDefaultVertexStreams appends the buffers for those defaults, so both functions must open
 * default streams in the same channel order. Static formats link themselves into a list that
 * ResolveStaticVertexFormats walks later.
 */
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceGeneration.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

namespace
{
// Bits 3 to 6, one for each texture coordinate channel.
const uint32_t kTexCoordMask = 0x78;
// Null before any constructor runs, so StaticVertexFormat objects in other source files can link
// in whatever order they are initialised.
StaticVertexFormat* s_StaticFormats = nullptr;
} // namespace

MeshVertexFormat::MeshVertexFormat(uint32_t number, const ChannelLayout& layout) : m_Number(number), m_Layout(layout)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (layout.Has(c))
            m_ChannelMask |= 1u << c;
}

int MeshVertexFormat::GetStreamCount() const
{
    int highest = -1;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (m_Layout.Has(c))
            highest = std::max(highest, (int)m_Layout.channels[c].stream);
    return highest + 1;
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(uint32_t requested, const MeshVertexFormat* extra)
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const uint32_t defaultMask = GetGfxDeviceCaps().defaultChannelMask;
    // Declarations of an earlier device went with it.
    if (m_DeviceGeneration != GetGfxDeviceGeneration())
    {
        m_Declarations.clear();
        m_DeviceGeneration = GetGfxDeviceGeneration();
    }
    // Drops bits that are not the format's own, a device default or a texture coordinate, so
    // requests differing only there share one cache entry.
    requested &= m_ChannelMask | defaultMask | kTexCoordMask;
    // Numbers start at 1, so a zero upper half means no extra format. Extra number 2 with channels
    // 0x9 gives 0x0000000200000009.
    const uint64_t key = ((uint64_t)(extra ? extra->m_Number : 0) << 32) | requested;
    // The position found is also the insertion point used below, so m_Declarations must not change
    // in between.
    auto it = std::lower_bound(m_Declarations.begin(), m_Declarations.end(), key, [](const auto& e, uint64_t k) { return e.first < k; });
    if (it != m_Declarations.end() && it->first == key)
        return it->second;

    int nextStream = GetStreamCount();
    ChannelLayout extraLayout;
    if (extra)
    {
        for (int c = 0; c < kShaderChannelCount; ++c)
            if (extra->m_Layout.Has(c))
            {
                extraLayout.channels[c] = extra->m_Layout.channels[c];
                // With two streams of its own, this format pushes the extra format's stream 0 to
                // 2.
                extraLayout.channels[c].stream = (uint8_t)(extraLayout.channels[c].stream + nextStream);
            }
        nextStream += extra->GetStreamCount();
    }
    ChannelLayout out;
    ChannelLayout::Channel lastTexCoord;
    int normalStream = -1, otherStream = -1;
    for (int c = 0; c < kShaderChannelCount && (requested >> c); ++c)
    {
        const ChannelLayout::Channel& source = extraLayout.Has(c) ? extraLayout.channels[c] : m_Layout.channels[c];
        const bool present = source.dimension != 0;
        const bool isTexCoord = (kTexCoordMask >> c) & 1;
        // Remembered even when not requested: a request for only the second set can then fall back
        // on the first.
        if (present && isTexCoord)
            lastTexCoord = source;
        if (!(requested & (1u << c)))
            continue;
        if (present)
            out.channels[c] = source;
        else if (isTexCoord && lastTexCoord.dimension)
            out.channels[c] = lastTexCoord;
        else if (defaultMask & (1u << c))
        {
            const bool normalKind = c == kShaderChannelNormal || c == kShaderChannelTangent;
            // Normal and tangent share one default stream, other channels a second; each is opened
            // at its first use.
            int& stream = normalKind ? normalStream : otherStream;
            if (stream < 0)
                stream = nextStream++;
            // Two four-byte values fill the 8-byte stride that AddDefaultVertexStreams sets:
            // normal or colour at 0, their partners at 4.
            out.channels[c] = {(uint8_t)stream, (uint8_t)((c == kShaderChannelNormal || c == kShaderChannelColor) ? 0 : 4), kChannelFormatColor, 4};
        }
    }
    VertexDeclaration* declaration = device.GetVertexDeclaration(out);
    m_Declarations.insert(it, {key, declaration});
    return declaration;
}

MeshVertexFormat* MeshVertexFormatManager::GetVertexFormat(const ChannelLayout& layout)
{
    auto it = m_Formats.find(layout);
    if (it != m_Formats.end())
        return it->second;
    MeshVertexFormat* format = new MeshVertexFormat(++m_Counter, layout);
    m_Formats.emplace(layout, format);
    return format;
}

// Invalidates the pointers handed out, including those in static formats until they are resolved
// again. The counter runs on, so numbers are not reused.
void MeshVertexFormatManager::Clear()
{
    for (auto& entry : m_Formats)
        delete entry.second;
    m_Formats.clear();
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    static MeshVertexFormatManager manager;
    return manager;
}

void AddDefaultVertexStreams(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount, uint32_t requested, uint32_t available)
{
    const uint32_t missing = requested & ~available & GetGfxDeviceCaps().defaultChannelMask;
    bool added[2] = {false, false};
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(missing & (1u << c)))
            continue;
        const int kind = (c == kShaderChannelNormal || c == kShaderChannelTangent) ? 1 : 0;
        // One buffer serves both channels of a kind, and a full stream table takes no more.
        if (added[kind] || buffers.vertexStreamCount >= kMaxVertexStreams)
            continue;
        added[kind] = true;
        VertexStreamSource& s = buffers.vertexStreams[buffers.vertexStreamCount++];
        s.buffer = device.GetDefaultVertexBuffer(kind, (int)vertexCount);
        s.stride = 8;
    }
}

StaticVertexFormat::StaticVertexFormat(uint32_t channelMask) : m_ChannelMask(channelMask), m_Next(s_StaticFormats) { s_StaticFormats = this; }

void ResolveStaticVertexFormats()
{
    for (StaticVertexFormat* f = s_StaticFormats; f; f = f->m_Next)
    {
        ChannelLayout layout;
        CalculateSingleStreamLayout(f->m_ChannelMask, kDefaultVertexFormats, layout);
        f->m_Format = GetMeshVertexFormatManager().GetVertexFormat(layout);
    }
}
