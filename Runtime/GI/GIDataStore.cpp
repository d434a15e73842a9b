/*
 * Fills and empties the records that hold the GI chunks of each system and probe set, keyed by the
 * hash. Any one of the system loaders creates the record on its first success, but a hash enters
 * the new set only when the core and its companion chunks have all loaded. CommitLoaded moves new
 * hashes to the loaded set, and the NotIn methods compare only the loaded set, so a fresh load is
 * out of their reach until it is committed. The records have no destructors, so Release must run
 * before a record is erased.
 */
#include "Runtime/GI/GIDataStore.h"

#include <cstring>

namespace
{
// Takes the pointer by reference so that the field itself becomes null, and a second Release does
// not free the same block twice.
template <class T>
void FreeKit(T*& p)
{
    Geo::GeoFree(p);
    p = nullptr;
}
} // namespace

// CreateOnDemand sizes the two texture blocks by this same query, so the result matches them.
// Without a core the outputs are left as they were.
bool RadiosityData::GetAlbedoTextureSize(int32_t& width, int32_t& height) const
{
    if (!systemCore)
        return false;
    return Enlighten::GetTextureSize(systemCore, 1, width, height);
}

// Makes what is still missing and reports whether all five parts exist; the getters return null
// until they do. What one call managed to make stays in the record, so a later call tries only the
// rest, apart from the texture pair, which is made anew.
bool RadiosityData::CreateOnDemand()
{
    if (dynamicMaterialWorkspace && albedoBuffer && emissiveBuffer && albedoTextureData && emissiveTextureData)
        return true;
    // The sizes and layouts below come from these three chunks, so they must be loaded before any
    // getter can succeed.
    if (!systemCore || !materialData || !inputWorkspace)
        return false;
    if (!dynamicMaterialWorkspace)
    {
        // The block belongs to this method until Create succeeds. On a null result it is freed
        // here, as no field would remember it.
        void* m = Geo::GeoAlloc(Enlighten::CalcDynamicMaterialWorkspaceSize(materialData), 16);
        dynamicMaterialWorkspace = m ? Enlighten::CreateDynamicMaterialWorkspace(materialData, m) : nullptr;
        if (!dynamicMaterialWorkspace)
            Geo::GeoFree(m);
    }
    if (!albedoBuffer)
    {
        void* m = Geo::GeoAlloc(Enlighten::CalcAlbedoBufferSize(inputWorkspace), 16);
        albedoBuffer = m ? Enlighten::CreateAlbedoBuffer(inputWorkspace, m) : nullptr;
        if (!albedoBuffer)
            Geo::GeoFree(m);
    }
    if (!emissiveBuffer)
    {
        void* m = Geo::GeoAlloc(Enlighten::CalcEmissiveBufferSize(inputWorkspace), 16);
        emissiveBuffer = m ? Enlighten::CreateEmissiveBuffer(inputWorkspace, m) : nullptr;
        if (!emissiveBuffer)
            Geo::GeoFree(m);
    }
    int32_t w = 0, h = 0;
    if (Enlighten::GetTextureSize(systemCore, 1, w, h))
    {
        FreeKit(albedoTextureData);
        FreeKit(emissiveTextureData);
        // Four bytes per texel: 64 by 32 takes 8192 bytes. Widening before the multiplication
        // keeps the product out of 32-bit arithmetic.
        const size_t bytes = size_t(w) * size_t(h) * 4;
        albedoTextureData = static_cast<uint8_t*>(Geo::GeoAlloc(bytes, 16));
        emissiveTextureData = static_cast<uint8_t*>(Geo::GeoAlloc(bytes, 16));
        if (albedoTextureData)
            std::memset(albedoTextureData, 0, bytes);
        if (emissiveTextureData)
            std::memset(emissiveTextureData, 0, bytes);
    }
    return dynamicMaterialWorkspace && albedoBuffer && emissiveBuffer && albedoTextureData && emissiveTextureData;
}

void RadiosityData::Release()
{
    FreeKit(inputWorkspace);
    FreeKit(visibility);
    FreeKit(systemCore);
    FreeKit(materialData);
    if (rgbx)
        rgbx->Release();
    rgbx = nullptr;
    TexelGroupMap::Destroy(texelGroupMap);
    texelGroupMap = nullptr;
    FreeKit(dynamicMaterialWorkspace);
    // Destroy needs the buffer's memory, so it runs before FreeKit gives the block back.
    Enlighten::DestroyAlbedoBuffer(albedoBuffer);
    FreeKit(albedoBuffer);
    Enlighten::DestroyAlbedoBuffer(emissiveBuffer);
    FreeKit(emissiveBuffer);
    FreeKit(albedoTextureData);
    FreeKit(emissiveTextureData);
}

void ProbeSetData::Release()
{
    FreeKit(core);
    ProbeSetPositions::Destroy(positions);
    positions = nullptr;
}

GIDataStore::~GIDataStore()
{
    for (auto& entry : m_Systems)
        entry.second.Release();
    for (auto& entry : m_ProbeSets)
        entry.second.Release();
}

bool GIDataStore::LoadSystemInputWorkspace(const std::string& folder, const Hash128& hash)
{
    // Loading into a local first means that a failed read neither creates a record nor disturbs
    // the chunk already held.
    Enlighten::InputWorkspace* p = nullptr;
    if (!LoadInputWorkspace(folder, hash, p))
        return false;
    RadiosityData& r = m_Systems[GIKey(hash)];
    Geo::GeoFree(r.inputWorkspace);
    r.inputWorkspace = p;
    return true;
}

bool GIDataStore::LoadSystemVisibility(const std::string& folder, const Hash128& hash)
{
    Enlighten::PrecomputedVisibilityData* p = nullptr;
    if (!LoadVisibilityData(folder, hash, p))
        return false;
    RadiosityData& r = m_Systems[GIKey(hash)];
    Geo::GeoFree(r.visibility);
    r.visibility = p;
    return true;
}

bool GIDataStore::LoadSystemMaterialData(const std::string& folder, const Hash128& hash)
{
    Enlighten::ClusterAlbedoWorkspaceMaterialData* p = nullptr;
    if (!LoadClusterAlbedoWorkspaceMaterialData(folder, hash, p))
        return false;
    RadiosityData& r = m_Systems[GIKey(hash)];
    Geo::GeoFree(r.materialData);
    r.materialData = p;
    return true;
}

// A missing core chunk leaves the record alone, but a core without its texture or group map drops
// the whole system, including chunks that other loaders put there.
bool GIDataStore::LoadSystemCore(const std::string& folder, const Hash128& hash)
{
    Enlighten::RadSystemCore* core = nullptr;
    if (!LoadRadSystemCore(folder, hash, core))
        return false;
    RadiosityData& r = m_Systems[GIKey(hash)];
    Geo::GeoFree(r.systemCore);
    r.systemCore = core;
    Enlighten::GeoRGBXTexture* rgbx = nullptr;
    TexelGroupMap* groups = nullptr;
    if (!LoadSystemRGBXTexture(folder, hash, rgbx) || !LoadTexelGroupMap(folder, hash, groups))
    {
        // The texture is still only in the local, where UnloadSystem cannot reach it.
        if (rgbx)
            rgbx->Release();
        // This erases the record that r refers to, so r must not be used afterwards.
        UnloadSystem(hash);
        return false;
    }
    r.rgbx = rgbx;
    r.texelGroupMap = groups;
    m_NewSystems.Append(GIHashRecord{GIKey(hash)});
    return true;
}

bool GIDataStore::LoadProbeSet(const std::string& folder, const Hash128& hash)
{
    Enlighten::RadProbeSetCore* core = nullptr;
    if (!LoadRadProbeSetCore(folder, hash, core))
        return false;
    ProbeSetData& d = m_ProbeSets[GIKey(hash)];
    Geo::GeoFree(d.core);
    d.core = core;
    ProbeSetPositions* positions = nullptr;
    if (!LoadProbeSetPositions(folder, hash, positions))
    {
        // Takes the core just stored with it and leaves d dangling, hence the immediate return.
        UnloadProbeSet(hash);
        return false;
    }
    d.positions = positions;
    m_NewProbeSets.Append(GIHashRecord{GIKey(hash)});
    return true;
}

void GIDataStore::UnloadSystem(const Hash128& hash)
{
    auto it = m_Systems.find(GIKey(hash));
    if (it != m_Systems.end())
    {
        it->second.Release();
        m_Systems.erase(it);
    }
    // The hash may be in either set, depending on whether CommitLoaded has run since the load, so
    // both are cleared.
    m_LoadedSystems.EraseKey(GIKey(hash));
    m_NewSystems.EraseKey(GIKey(hash));
}

void GIDataStore::UnloadProbeSet(const Hash128& hash)
{
    auto it = m_ProbeSets.find(GIKey(hash));
    if (it != m_ProbeSets.end())
    {
        it->second.Release();
        m_ProbeSets.erase(it);
    }
    m_LoadedProbeSets.EraseKey(GIKey(hash));
    m_NewProbeSets.EraseKey(GIKey(hash));
}

void GIDataStore::CommitLoaded()
{
    for (const GIHashRecord& r : m_NewSystems.Elements())
        m_LoadedSystems.Append(r);
    m_NewSystems.Clear();
    for (const GIHashRecord& r : m_NewProbeSets.Elements())
        m_LoadedProbeSets.Append(r);
    m_NewProbeSets.Clear();
}

void GIDataStore::UnloadSystemsNotIn(GIHashSet& requested)
{
    // The differences are gathered before the first unload, because UnloadSystem changes
    // m_LoadedSystems.
    std::vector<GIHashRecord> added, removed;
    if (GIDiff(m_LoadedSystems, requested, added, removed) == 0)
        return;
    for (const GIHashRecord& r : removed)
        UnloadSystem(r.key.ToHash());
}

void GIDataStore::UnloadProbeSetsNotIn(GIHashSet& requested)
{
    std::vector<GIHashRecord> added, removed;
    if (GIDiff(m_LoadedProbeSets, requested, added, removed) == 0)
        return;
    for (const GIHashRecord& r : removed)
        UnloadProbeSet(r.key.ToHash());
}

// A lookup never creates a record. The pointer stays valid while other systems come and go, as map
// nodes do not move, and ends with this system's unload. A record may be found while still partly
// filled.
RadiosityData* GIDataStore::FindRadiosityData(const Hash128& hash)
{
    auto it = m_Systems.find(GIKey(hash));
    return it != m_Systems.end() ? &it->second : nullptr;
}

ProbeSetData* GIDataStore::FindProbeSetData(const Hash128& hash)
{
    auto it = m_ProbeSets.find(GIKey(hash));
    return it != m_ProbeSets.end() ? &it->second : nullptr;
}
