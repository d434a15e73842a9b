#pragma once
// One vertex format per distinct channel layout, shared by every mesh with that layout; each
// format caches a device declaration per requested channel set and extra format.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
struct MeshBuffers;

class MeshVertexFormat
{
public:
    MeshVertexFormat(uint32_t number, const ChannelLayout& layout);
    VertexDeclaration* GetVertexDeclaration(uint32_t requestedChannels, const MeshVertexFormat* extra);
    uint32_t GetNumber() const { return m_Number; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    const ChannelLayout& GetLayout() const { return m_Layout; }
    int GetStreamCount() const;
    size_t GetCachedDeclarationCount() const { return m_Declarations.size(); }

private:
    uint32_t m_Number;
    uint32_t m_ChannelMask = 0;
    ChannelLayout m_Layout;
    std::vector<std::pair<uint64_t, VertexDeclaration*>> m_Declarations;   // sorted by key
    uint32_t m_DeviceGeneration = 0;   // of the device that made m_Declarations
};

class MeshVertexFormatManager
{
public:
    MeshVertexFormat* GetVertexFormat(const ChannelLayout& layout);
    // Declarations belong to the device; a new device starts the caches again.
    void Clear();
    ~MeshVertexFormatManager() { Clear(); }

private:
    std::map<ChannelLayout, MeshVertexFormat*> m_Formats;
    uint32_t m_Counter = 0;
};

MeshVertexFormatManager& GetMeshVertexFormatManager();

// Appends the device's default streams for channels the draw needs but nothing provides.
void AddDefaultVertexStreams(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount, uint32_t requestedChannels, uint32_t availableChannels);

// A fixed channel mask declared at static initialisation; its format is fetched once graphics are up.
class StaticVertexFormat
{
public:
    explicit StaticVertexFormat(uint32_t channelMask);
    MeshVertexFormat* GetVertexFormat() const { return m_Format; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }

private:
    friend void ResolveStaticVertexFormats();
    uint32_t m_ChannelMask;
    MeshVertexFormat* m_Format = nullptr;
    StaticVertexFormat* m_Next = nullptr;
};
void ResolveStaticVertexFormats();
