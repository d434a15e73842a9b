#pragma once
// Which renderers and terrains make up each real-time GI system, where each
// system lies in its lightmap atlas, the scene's probe sets and the chunked
// terrains. Kept inside the lightmap settings; an additive scene load appends
// the loaded scene's mapping with every cross-reference renumbered, and an
// unload removes that scene's block again (its system range says where it is).
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Loading/Settings/SettingsTypes.h"
#include "Runtime/Serialize/PPtr.h"

// A block of an indexed list that moved: every index at or above `first` gets
// `amount` added. No shift: first 0xFFFFFFFF, amount 0.
struct IndexShift
{
    uint32_t first = 0xFFFFFFFFu;
    int32_t amount = 0;
};

// The part of a list that one loaded scene added.
struct SceneRange
{
    int32_t scene = 0;
    int32_t first = 0;
    int32_t count = 0;
};

struct MappingVector4
{
    float x = 0, y = 0, z = 0, w = 0;
    static const char* GetTypeString() { return "Vector4f"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

struct EnlightenRendererInformation
{
    PPtr<Object> renderer;
    MappingVector4 dynamicLightmapSTInSystem;
    int32_t systemId = 0;
    SettingsHash128 instanceHash;

    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    static constexpr bool kMightContainPPtr = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderer, "renderer");
        transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem");
        transfer.Transfer(systemId, "systemId");
        transfer.Transfer(instanceHash, "instanceHash");
    }
};

struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0;
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    SettingsHash128 inputSystemHash;
    SettingsHash128 radiositySystemHash;

    static const char* GetTypeString() { return "EnlightenSystemInformation"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(rendererIndex, "rendererIndex");
        transfer.Transfer(rendererSize, "rendererSize");
        transfer.Transfer(atlasIndex, "atlasIndex");
        transfer.Transfer(atlasOffsetX, "atlasOffsetX");
        transfer.Transfer(atlasOffsetY, "atlasOffsetY");
        transfer.Transfer(inputSystemHash, "inputSystemHash");
        transfer.Transfer(radiositySystemHash, "radiositySystemHash");
    }
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    SettingsHash128 atlasHash;
    int32_t firstSystemId = 0;

    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(atlasSize, "atlasSize");
        transfer.Transfer(atlasHash, "atlasHash");
        transfer.Transfer(firstSystemId, "firstSystemId");
    }
};

struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;

    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstSystemId, "firstSystemId");
        transfer.Transfer(numChunksInX, "numChunksInX");
        transfer.Transfer(numChunksInY, "numChunksInY");
    }
};

struct TerrainChunksFound
{
    bool found = false;
    int32_t firstSystem = 0, numChunksInX = 0, numChunksInY = 0;
};

class EnlightenSceneMapping
{
public:
    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    static constexpr bool kMightContainPPtr = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Renderers, "m_Renderers");
        transfer.Transfer(m_Systems, "m_Systems");
        transfer.Transfer(m_Probesets, "m_Probesets");
        transfer.Transfer(m_SystemAtlases, "m_SystemAtlases");
        transfer.Transfer(m_TerrainChunks, "m_TerrainChunks");
        if constexpr (TransferFunction::kIsReading)
            BuildRendererLookup();
    }

    // Lookups.
    const EnlightenRendererInformation* GetRendererInformationOfSystem(int system) const;
    uint32_t GetRendererCountOfSystem(int system) const;
    const EnlightenRendererInformation* GetRendererInformation(InstanceID renderer) const;
    Hash128 GetInputSystemHashOfRenderer(InstanceID renderer) const;
    void GetRadiositySystemHashes(std::vector<Hash128>& out) const;
    void GetProbesetHashes(std::vector<Hash128>& out) const;
    TerrainChunksFound FindTerrainChunks(InstanceID renderer) const;
    Hash128 GetInstanceHash(InstanceID renderer) const;
    bool GetTerrainChunkScaleOffset(InstanceID renderer, const Hash128& inputSystemHash, float out[4]) const;
    TerrainChunksFound GetTerrainChunkCounts(const Hash128& inputSystemHash) const;
    int FindSystemIndex(const Hash128& inputSystemHash) const;
    const EnlightenSystemInformation* FindSystem(const Hash128& inputSystemHash) const;
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation* system) const;
    const EnlightenSystemAtlasInformation* FindSystemAtlas(const Hash128& inputSystemHash) const;

    // Changes.
    void BuildRendererLookup();
    int FindSceneRange(int32_t scene) const;
    void ResetSceneRanges(int32_t scene);
    void AppendScene(int32_t scene, const EnlightenSceneMapping& other);
    IndexShift RemoveScene(int rangeIndex);

    std::vector<EnlightenRendererInformation> m_Renderers;
    std::vector<EnlightenSystemInformation> m_Systems;
    std::vector<SettingsHash128> m_Probesets;
    std::vector<SceneRange> m_SystemRanges;
    std::vector<EnlightenSystemAtlasInformation> m_SystemAtlases;
    std::vector<EnlightenTerrainChunksInformation> m_TerrainChunks;
    // {renderer instance ID, entry} sorted by ID; the first entry of a renderer listed twice.
    std::vector<std::pair<int32_t, int32_t>> m_RendererLookup;
};

// The scale and offset of a renderer's real-time lightmap inside its system:
// the entry's unless the renderer draws with an additional vertex-stream mesh,
// whose lightmap coordinates already carry the renderer's own scale and offset.
Vector4f GetRealtimeLightmapScaleOffset(const Vector4f* rendererDynamicST, bool hasAdditionalStreams, const EnlightenRendererInformation& entry);
