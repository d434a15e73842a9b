#pragma once
// What was read from the loaded scenes' GI chunk files: one record per
// radiosity system and per probe set, keyed by hash, with the sets of hashes
// held and loaded in the current pass, and the per-system material buffers made
// on demand. Main thread; the kit's worker reads only records of systems added
// to it, and the manager removes and flushes before a record is released.
#include <map>
#include <string>

#include "Runtime/GI/GIDataFiles.h"
#include "Runtime/GI/GIKeyedSet.h"

struct RadiosityData
{
    Enlighten::InputWorkspace* inputWorkspace = nullptr;
    Enlighten::PrecomputedVisibilityData* visibility = nullptr;
    Enlighten::RadSystemCore* systemCore = nullptr;
    Enlighten::ClusterAlbedoWorkspaceMaterialData* materialData = nullptr;
    Enlighten::GeoRGBXTexture* rgbx = nullptr;
    TexelGroupMap* texelGroupMap = nullptr;
    uint8_t* albedoTextureData = nullptr;
    uint8_t* emissiveTextureData = nullptr;
    Enlighten::DynamicMaterialWorkspace* dynamicMaterialWorkspace = nullptr;
    Enlighten::AlbedoBuffer* albedoBuffer = nullptr;
    Enlighten::EmissiveBuffer* emissiveBuffer = nullptr;

    uint8_t* GetAlbedoTextureData() { return CreateOnDemand() ? albedoTextureData : nullptr; }
    uint8_t* GetEmissiveTextureData() { return CreateOnDemand() ? emissiveTextureData : nullptr; }
    Enlighten::AlbedoBuffer* GetAlbedoBuffer() { return CreateOnDemand() ? albedoBuffer : nullptr; }
    Enlighten::EmissiveBuffer* GetEmissiveBuffer() { return CreateOnDemand() ? emissiveBuffer : nullptr; }
    Enlighten::DynamicMaterialWorkspace* GetDynamicMaterialWorkspace() { return CreateOnDemand() ? dynamicMaterialWorkspace : nullptr; }
    uint8_t* PeekAlbedoTextureData() const { return albedoTextureData; }
    uint8_t* PeekEmissiveTextureData() const { return emissiveTextureData; }
    bool GetAlbedoTextureSize(int32_t& width, int32_t& height) const;
    void Release();

private:
    bool CreateOnDemand();
};

struct ProbeSetData
{
    Enlighten::RadProbeSetCore* core = nullptr;
    ProbeSetPositions* positions = nullptr;
    void Release();
};

class GIDataStore
{
public:
    GIDataStore() = default;
    GIDataStore(const GIDataStore&) = delete;
    GIDataStore& operator=(const GIDataStore&) = delete;
    // Every record still held is released.
    ~GIDataStore();

    bool LoadSystemInputWorkspace(const std::string& folder, const Hash128& hash);
    bool LoadSystemVisibility(const std::string& folder, const Hash128& hash);
    bool LoadSystemMaterialData(const std::string& folder, const Hash128& hash);
    bool LoadSystemCore(const std::string& folder, const Hash128& hash);
    bool LoadProbeSet(const std::string& folder, const Hash128& hash);
    void UnloadSystem(const Hash128& hash);
    void UnloadProbeSet(const Hash128& hash);
    void CommitLoaded();
    void UnloadSystemsNotIn(GIHashSet& requested);
    void UnloadProbeSetsNotIn(GIHashSet& requested);
    RadiosityData* FindRadiosityData(const Hash128& hash);
    ProbeSetData* FindProbeSetData(const Hash128& hash);

    GIHashSet& LoadedSystems() { return m_LoadedSystems; }
    GIHashSet& NewSystems() { return m_NewSystems; }
    GIHashSet& LoadedProbeSets() { return m_LoadedProbeSets; }
    GIHashSet& NewProbeSets() { return m_NewProbeSets; }
    size_t SystemRecordCount() const { return m_Systems.size(); }
    size_t ProbeSetRecordCount() const { return m_ProbeSets.size(); }

private:
    GIHashSet m_LoadedSystems;
    GIHashSet m_NewSystems;
    std::map<GIKey, RadiosityData> m_Systems;
    GIHashSet m_LoadedProbeSets;
    GIHashSet m_NewProbeSets;
    std::map<GIKey, ProbeSetData> m_ProbeSets;
};
