/*
 * Keeps the realtime GI solver supplied with the systems and probe sets of the current lighting
 * data and brings its results back to textures and light probes. A change of lighting data is
 * turned into a set of wanted hashes, compared with the recorded entries, and only the difference
 * is loaded, added or removed. The regular update then sends queued albedo, environment, lights
 * and settings to the solver and publishes what it produced. Commands to the solver are queued, so
 * Flush must run before memory they refer to is freed. Entries, live objects and the guid-to-hash
 * map have to change together.
 */
#include "Runtime/GI/EnlightenRuntimeManager.h"

#include <cmath>
#include <cstring>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/SRGB.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"

namespace
{
EnlightenRuntimeManager* s_Manager = nullptr;
Geo::AnsiAllocator* s_KitAllocator = nullptr;

std::string HashText(const GIKey& k) { return std::string(Hash128ToString(k.ToHash()).c_str()); }

LightProbes* SceneLightProbes()
{
    LightmapSettings* s = GetLightmapSettingsIfExists();
    return s ? s->GetLightProbes() : nullptr;
}

bool RealtimeGIEnabled()
{
    LightmapSettings* s = GetLightmapSettingsIfExists();
    return s && s->GetGISettings().m_EnableRealtimeLightmaps;
}

// A request for 0 bytes becomes 1 byte and the alignment is at least 16, so size 0 with alignment
// 4 yields one byte aligned to 16.
void* KitAllocate(size_t size, size_t alignment) { return ORVAN_MALLOC_ALIGNED(kMemGI, size ? size : 1, alignment < 16 ? 16 : alignment); }
void KitFree(void* p) { ORVAN_FREE(kMemGI, p); }

void KitLog(int severity, const char* message)
{
    if (severity >= 1)
        ErrorString(message);
    else
        WarningString(message);
}
} // namespace

float GIGammaToLinear(float x)
{
    return SRGBToLinear(x);
}

float GILinearToGamma(float x)
{
    return LinearToSRGB(x);
}

bool HasRealtimeGIManager() { return s_Manager != nullptr; }
EnlightenRuntimeManager* GetRealtimeGIManager() { return s_Manager; }

// The allocator and log handler are installed before the manager is made, and the manager is made
// before it is registered as listener. A second call does nothing.
void StartRealtimeGIModule()
{
    if (s_Manager)
        return;
    s_KitAllocator = ORVAN_NEW(Geo::AnsiAllocator, kMemGI)(&KitAllocate, &KitFree);
    Geo::SetAllocator(s_KitAllocator);
    Geo::SetLogHandler(&KitLog);
    s_Manager = ORVAN_NEW(EnlightenRuntimeManager, kMemGI)();
    SetLightmapSettingsGIListener(s_Manager);
}

// Undoes the start in reverse. The listener goes first so that no notification reaches a dying
// manager, and the allocator goes last because the manager's destructor still frees through it.
void StopRealtimeGIModule()
{
    if (!s_Manager)
        return;
    SetLightmapSettingsGIListener(nullptr);
    ORVAN_DELETE(s_Manager, kMemGI);
    s_Manager = nullptr;
    Geo::SetLogHandler(nullptr);
    Geo::SetAllocator(nullptr);
    ORVAN_DELETE(s_KitAllocator, kMemGI);
    s_KitAllocator = nullptr;
}

EnlightenRuntimeManager::EnlightenRuntimeManager() : m_ProcessorCount(pal::GetProcessorCount()) {}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    // The probes point at a member of this object. The pointer is taken back only if it is still
    // ours, so that another owner's buffer stays in place.
    if (LightProbes* probes = SceneLightProbes(); probes && probes->realtimeCoefficients == &m_ProbeOutput)
        SetRealtimeCoefficients(*probes, nullptr);
    RemoveAllGIObjects(true);
    if (m_UpdateManager)
    {
        m_UpdateManager->Update();
        // The removals are carried out before the sets they counted on go.
        Flush();
    }
    m_AlbedoRecomputeQueue.Clear();
    m_AlbedoIssueQueue.Clear();
    for (auto& entry : m_AtlasTextureSets)
    {
        // Here the textures go whatever their user count says, whereas UpdateRealtimeGI waits
        // until a set has no users left.
        entry.second->users.store(0);
        ReleaseSystemAtlasTextures(*entry.second);
    }
    m_AtlasTextureSets.clear();
    m_Lights.Clear();
    m_EnvironmentKey = GIKey();
    if (m_UpdateManager)
    {
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    ORVAN_FREE(kMemGI, m_EnvironmentBuffer);
    m_EnvironmentBuffer = nullptr;
    // This table came from the kit's allocator and has to return to it, while the buffer above
    // belongs to the engine's GI heap.
    Geo::GeoFree(m_LightFalloffTable);
    m_LightFalloffTable = nullptr;
}

void EnlightenRuntimeManager::Flush()
{
    if (m_UpdateManager)
        m_UpdateManager->FlushCommands();
}

void EnlightenRuntimeManager::SetUpdateCounters()
{
    if (m_UpdateManager)
        m_UpdateManager->EnqueueSetUpdateCounters(-1);
}

// An unknown guid gives a default hash. The map translates the solver's guid into the hash under
// which the data store keeps the data.
Hash128 EnlightenRuntimeManager::GetSystemDataHash(const GIKey& guid) const
{
    auto it = m_GuidToDataHash.find(guid);
    return it != m_GuidToDataHash.end() ? it->second.ToHash() : Hash128();
}

// Takes a percentage of the processors, rounds down and never returns less than 1. With the
// default of 25, 8 processors give 2 threads and 4 give 1; a setting of 150 is clamped to 100
// percent.
int32_t EnlightenRuntimeManager::ComputeWorkerThreadCount(int32_t processors) const
{
    LightmapSettings* s = GetLightmapSettingsIfExists();
    const int32_t p = s ? s->GetRuntimeCPUUsage() : 25;
    double f = p / 100.0;
    f = f < 0 ? 0 : f > 1 ? 1 : f;
    int32_t n = static_cast<int32_t>(processors * f);
    if (n > processors)
        n = processors;
    return n < 2 ? 1 : n;
}

// Replaces the solver while keeping the loaded data: objects are removed without unloading, and
// the new manager is filled again from the data store.
void EnlightenRuntimeManager::RebuildUpdateManager()
{
    RemoveAllGIObjects(false);
    if (m_UpdateManager)
    {
        // The queued removals must be carried out by the old manager before it is stopped and
        // released.
        Flush();
        m_UpdateManager->Stop();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    // These records describe what the old manager was given; the new one starts with no lights and
    // no environment.
    m_Lights.Clear();
    m_EnvironmentKey = GIKey();
    Enlighten::UpdateManagerProperties properties;
    m_WorkerThreadCount = ComputeWorkerThreadCount(m_ProcessorCount);
    properties.threadGroup = CreateHLRTThreadGroup(m_WorkerThreadCount);
    properties.workerThread = m_WorkerThreaded;
    m_UpdateManager = HLRTManager::Create(properties);
    // On failure the pointer stays null, which callers have to test again after this call.
    if (!m_UpdateManager)
        return;
    // On the virtual clock (headless, fixed-step) each frame commits the step it asked for.
    m_UpdateManager->SetLockstep(pal::IsVirtualClock());
    // Forced, because the values may equal the remembered ones although the new manager has never
    // received them.
    PushWorkerProperties(true);
    LightProbes* probes = SceneLightProbes();
    const std::vector<SortedProbeSetEntry> table = probes ? probes->sortedProbeSets : std::vector<SortedProbeSetEntry>();
    ReconcileWithDataStore(table);
}

// Sends the settings only when one of the three has changed, or when forced. Without lightmap
// settings each of them counts as 1.
void EnlightenRuntimeManager::PushWorkerProperties(bool force)
{
    LightmapSettings* s = GetLightmapSettingsIfExists();
    const float bounce = s ? s->GetGISettings().m_BounceScale : 1.0f;
    const float indirect = s ? s->GetGISettings().m_IndirectOutputScale : 1.0f;
    const float temporal = s ? s->GetGISettings().m_TemporalCoherenceThreshold : 1.0f;
    if (!force && bounce == m_WorkerProperties.bounceScale && indirect == m_WorkerProperties.indirectOutputScale &&
        temporal == m_WorkerProperties.temporalCoherenceThreshold)
        return;
    m_WorkerProperties.fifth = 0.2f;
    m_WorkerProperties.bounceScale = bounce;
    m_WorkerProperties.indirectOutputScale = indirect;
    m_WorkerProperties.temporalCoherenceThreshold = temporal;
    m_WorkerProperties.maxUpdatesInFlight = 2;
    // The values are remembered even without a manager; RebuildUpdateManager sends them once there
    // is one.
    if (!m_UpdateManager)
        return;
    m_UpdateManager->EnqueueSetWorkerProperties(m_WorkerProperties);
    SetUpdateCounters();
}

// Inputs are sent before the solver's update and outputs are collected after it, so one call
// carries a change in and publishes what is ready.
void EnlightenRuntimeManager::UpdateRealtimeGI()
{
    if (!RealtimeGIEnabled() || !m_UpdateManager)
        return;
    // A changed CPU usage setting needs a new thread group, hence a full rebuild. It can fail,
    // which is why the manager is tested again below.
    if (m_WorkerThreadCount != ComputeWorkerThreadCount(m_ProcessorCount))
        RebuildUpdateManager();
    // While the solver is busy nothing is taken from the queues, so the pending work waits for a
    // later call.
    if (!m_UpdateManager || m_UpdateManager->IsBusy())
        return;
    RecomputeQueuedAlbedo();
    UpdateEnvironment();
    SyncLights();
    PushWorkerProperties(false);
    if (!m_AlbedoIssueQueue.Empty())
    {
        // A guid that fails is logged and leaves the queue with the others; the version rises once
        // for the whole batch.
        for (const GIKey& guid : m_AlbedoIssueQueue.Keys())
            if (!IssueAlbedoUpdate(guid))
                ErrorString("Failed to issue albedo update.");
        ++m_AlbedoVersion;
        m_AlbedoIssueQueue.Clear();
    }
    m_UpdateManager->Update();
    ++m_UpdateCount;

    bool texturesChanged = false;
    for (auto& entry : m_AtlasTextureSets)
    {
        SystemAtlasTextures& set = *entry.second;
        for (int i = 0; i < 3; ++i)
        {
            if (!set.needsUpload[i])
                continue;
            set.needsUpload[i] = 0;
            // The texture is looked up by ID because it may have been destroyed meanwhile. The set
            // counts as changed either way.
            Object* o = set.textureIDs[i] ? FindObjectByInstanceID(set.textureIDs[i]) : nullptr;
            if (o && o->Is<Texture2D>())
                static_cast<Texture2D*>(o)->UpdateImageData();
            texturesChanged = true;
        }
    }
    bool probesChanged = false;
    // The call stands on the left of the || so that every set's flag is taken, even after an
    // earlier set has reported a change.
    for (auto& entry : m_LiveProbeSets)
        probesChanged = entry.second->TakeOutputChanged() || probesChanged;
    if (texturesChanged)
        ++m_OutputVersion;
    // Sets without users are released only after the upload loop; erase returns the next position,
    // so the walk stays valid.
    for (auto it = m_AtlasTextureSets.begin(); it != m_AtlasTextureSets.end();)
    {
        if (it->second->users.load() <= 0)
        {
            ReleaseSystemAtlasTextures(*it->second);
            it = m_AtlasTextureSets.erase(it);
        }
        else
            ++it;
    }
    // Invoked once however many sets changed, and last, so that listeners find the version and
    // texture sets up to date.
    if (probesChanged)
        GetEngineCallbacks().lightProbesChanged.Invoke();
}

// Only queues the renderer's system; the recompute happens in UpdateRealtimeGI. Returns false if
// the renderer belongs to no system.
bool EnlightenRuntimeManager::QueueRendererAlbedoUpdate(int32_t id)
{
    LightmapSettings* s = GetLightmapSettingsIfExists();
    const Hash128 guid = s ? s->GetSceneMapping().GetInputSystemHashOfRenderer(id) : Hash128();
    if (!guid.IsValid())
        return false;
    m_AlbedoRecomputeQueue.Insert(GIKey(guid));
    return true;
}

// Writes the colour straight into the system's material data, so the system goes to the issue
// queue and skips the recompute queue. Returns false when no valid system is mapped.
bool EnlightenRuntimeManager::UpdateRendererEmissive(Renderer* renderer, const float colour[4])
{
    LightmapSettings* s = GetLightmapSettingsIfExists();
    if (!s)
        return false;
    const EnlightenSceneMapping& mapping = s->GetSceneMapping();
    const EnlightenRendererInformation* info = mapping.GetRendererInformation(renderer ? renderer->GetInstanceID() : 0);
    if (!info || info->systemId < 0 || size_t(info->systemId) >= mapping.m_Systems.size())
        return false;
    const EnlightenSystemInformation& system = mapping.m_Systems[size_t(info->systemId)];
    RadiosityData* data = m_DataStore.FindRadiosityData(system.radiositySystemHash.value);
    if (!SetRendererEmissiveColour(info->instanceHash.value, data, colour))
        return false;
    m_AlbedoIssueQueue.Insert(GIKey(system.inputSystemHash.value));
    return true;
}

void EnlightenRuntimeManager::QueueAllAlbedoUpdates()
{
    for (const auto& entry : m_LiveSystems)
        m_AlbedoRecomputeQueue.Insert(entry.first);
}

// A scene in the build list uses the path recorded there. With 3 listed scenes, index 2 takes that
// entry, while index 3 or a negative index keeps the scene's own path.
void EnlightenRuntimeManager::SceneLightingDataAdded(int32_t handle)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    RuntimeScene* scene = scenes ? scenes->GetSceneByHandle(handle) : nullptr;
    if (!scene)
        return;
    std::string path = scene->path;
    BuildSettings* build = GetBuildSettingsIfExists();
    if (scene->buildIndex >= 0 && build && size_t(scene->buildIndex) < build->scenes.size())
        path = build->scenes[size_t(scene->buildIndex)].c_str();
    LightingDataChanged(GetSceneGIFolder(path));
}

// Brings the data store and the solver in line with the scene mapping. New data is loaded before
// the reconcile that needs it, and old data is unloaded after the solver has let go of it.
void EnlightenRuntimeManager::LightingDataChanged(const std::string& folder)
{
    Flush();
    LightmapSettings* settings = GetLightmapSettingsIfExists();
    GIHashSet wantedSystems, wantedProbeSets;
    if (settings)
    {
        const EnlightenSceneMapping& mapping = settings->GetSceneMapping();
        for (const EnlightenSystemInformation& s : mapping.m_Systems)
            wantedSystems.Append(GIHashRecord{GIKey(s.radiositySystemHash.value)});
        for (const SettingsHash128& h : mapping.m_Probesets)
            wantedProbeSets.Append(GIHashRecord{GIKey(h.value)});
    }
    // A scene without GI data starts nothing: no update manager, no threads.
    if (!m_UpdateManager && wantedSystems.Empty() && wantedProbeSets.Empty())
        return;
    LightProbes* probes = settings ? settings->GetLightProbes() : nullptr;
    // Must precede the copies of this table below, since AddProbeSet takes each set's offset into
    // the probe output from it.
    if (probes)
        RebuildSortedProbeSets(*probes);

    wantedSystems.EnsureSorted();
    for (const GIHashRecord& r : wantedSystems.Elements())
    {
        const Hash128 hash = r.key.ToHash();
        if (m_DataStore.FindRadiosityData(hash))
            continue;
        // The load stands on the left of each following && so that all four parts are tried, and
        // reported, even after one has failed.
        bool ok = m_DataStore.LoadSystemInputWorkspace(folder, hash);
        ok = m_DataStore.LoadSystemVisibility(folder, hash) && ok;
        ok = m_DataStore.LoadSystemCore(folder, hash) && ok;
        ok = m_DataStore.LoadSystemMaterialData(folder, hash) && ok;
        if (!ok)
        {
            // No half-loaded record stays behind to pass for loaded data later.
            m_DataStore.UnloadSystem(hash);
            ErrorString(FormatString("Failed loading Enlighten system data for hash: 0x%s", HashText(r.key).c_str()).c_str());
        }
    }
    wantedProbeSets.EnsureSorted();
    for (const GIHashRecord& r : wantedProbeSets.Elements())
        if (!m_DataStore.FindProbeSetData(r.key.ToHash()))
            m_DataStore.LoadProbeSet(folder, r.key.ToHash());

    const size_t n = probes ? probes->GetProbeCount() : 0;
    // The output is reset when the probe count or the group of probe sets differs from what is
    // loaded, so no record keeps a value from the earlier layout.
    if (n != m_ProbeOutput.size() || wantedProbeSets.ContentKey() != m_DataStore.LoadedProbeSets().ContentKey())
    {
        Flush();
        // Kept only to be compared: if assign has to grow the vector, for instance from 100 to 400
        // probes, the records move and the solver's pointers no longer fit.
        const LightProbeSH* before = m_ProbeOutput.data();
        m_ProbeOutput.assign(n, LightProbeSH{});
        // Probe sets that stay would go on writing into the old records: they are
        // taken out here and added again below over the new ones.
        if (before != m_ProbeOutput.data() && !m_ProbeSetEntries.Empty())
        {
            // A copy, because ApplyProbeSetChanges erases from m_ProbeSetEntries while it walks
            // this list. With the entries gone, the reconcile below sees the sets as new.
            std::vector<GISystemEntry> all = m_ProbeSetEntries.Elements();
            ApplyProbeSetChanges({}, all, {});
            Flush();
        }
    }
    const std::vector<SortedProbeSetEntry> table = probes ? probes->sortedProbeSets : std::vector<SortedProbeSetEntry>();
    // The first GI data starts the solver here. The rebuild already adds what the store lists as
    // loaded, and the two calls below apply whatever still differs.
    if (!m_UpdateManager)
        RebuildUpdateManager();
    ReconcileSystems(wantedSystems, true);
    ReconcileProbeSets(wantedProbeSets, true, table);
    m_DataStore.CommitLoaded();
    m_DataStore.UnloadSystemsNotIn(wantedSystems);
    m_DataStore.UnloadProbeSetsNotIn(wantedProbeSets);
    // What the data store now holds is what was reconciled above; a second pass
    // would only try the refused systems and probe sets again.
    if (probes)
        SetRealtimeCoefficients(*probes, &m_ProbeOutput);
    if (RealtimeGIEnabled())
    {
        QueueAllAlbedoUpdates();
        m_EnvironmentKey = GIKey(~0ull, ~0ull);
    }
    // Comes last because the atlas textures it looks up are created while systems are added.
    UpdateGIOutputTable();
}

// An empty wanted set makes every recorded entry count as removed. With releaseData false the data
// stays loaded and the objects can be added again without reading files.
void EnlightenRuntimeManager::RemoveAllGIObjects(bool releaseData)
{
    GIHashSet none;
    ReconcileSystems(none, releaseData);
    GIHashSet noProbeSets;
    ReconcileProbeSets(noProbeSets, releaseData, {});
}

void EnlightenRuntimeManager::ReconcileWithDataStore(const std::vector<SortedProbeSetEntry>& table)
{
    // RebuildUpdateManager ends by calling this method, but by then the manager exists, so the two
    // do not call each other endlessly.
    if (!m_UpdateManager)
        RebuildUpdateManager();
    ReconcileSystems(m_DataStore.LoadedSystems(), true);
    ReconcileProbeSets(m_DataStore.LoadedProbeSets(), true, table);
}

// Applies only the difference: with A and B recorded and B and C wanted, A is removed, C is added
// and B keeps running undisturbed.
void EnlightenRuntimeManager::ReconcileSystems(GIHashSet& wanted, bool releaseData)
{
    std::vector<GIHashRecord> added;
    std::vector<GISystemEntry> removed;
    if (GIDiff(m_SystemEntries, wanted, added, removed) == 0)
        return;
    ApplySystemChanges(added, removed);
    if (releaseData)
        for (const GISystemEntry& e : removed)
        {
            // The removal is only queued so far; the solver has to finish with the system before
            // its data is freed.
            Flush();
            m_DataStore.UnloadSystem(e.key.ToHash());
        }
}

// Removals come before additions. An addition that fails leaves no entry behind, so the next
// reconcile that still wants it tries again.
void EnlightenRuntimeManager::ApplySystemChanges(const std::vector<GIHashRecord>& added, const std::vector<GISystemEntry>& removed)
{
    for (const GISystemEntry& e : removed)
    {
        auto live = m_LiveSystems.find(e.guid);
        if (m_UpdateManager && live != m_LiveSystems.end())
        {
            // Fetched through the live object, so this has to happen before the system's own
            // removal is queued.
            Enlighten::SystemSolutionSpace* space = live->second->GetSolutionSpace();
            if (space)
                m_UpdateManager->EnqueueReleaseSolutionSpaces(&space, 1);
            m_UpdateManager->EnqueueRemoveSystem(Geo::GeoGuid{e.guid.first, e.guid.second}, 0);
        }
        m_GuidToDataHash.erase(e.guid);
        if (live != m_LiveSystems.end())
            m_LiveSystems.erase(live);
        m_SystemEntries.EraseKey(e.key);
    }
    for (const GIHashRecord& a : added)
    {
        const std::string text = HashText(a.key);
        RadiosityData* data = m_DataStore.FindRadiosityData(a.key.ToHash());
        // This is also where a system ends whose files failed to load, since LightingDataChanged
        // unloads such a record.
        if (!data || !data->systemCore)
        {
            WarningString(FormatString("Error adding Enlighten system data: %s. RadiosityData is missing.", text.c_str()).c_str());
            continue;
        }
        if (!m_UpdateManager)
            continue;
        GIKey guid;
        // The guid is read from the first bytes of the core data. The solver knows the system by
        // this guid and the data store by a.key, so the entry records both.
        std::memcpy(static_cast<void*>(&guid), data->systemCore, sizeof(GIKey));
        const Geo::GeoGuid kitGuid{guid.first, guid.second};
        auto* system = static_cast<AtlasedSystem*>(m_UpdateManager->AllocateSystem(data->inputWorkspace, data->visibility, 1));
        if (!system)
        {
            ErrorString(FormatString("Error adding Enlighten system %s: Failed to allocate system.", text.c_str()).c_str());
            continue;
        }
        if (!m_UpdateManager->EnqueueAddSystem(system))
        {
            m_UpdateManager->EnqueueRemoveSystem(kitGuid, 0);
            ErrorString(FormatString("Error adding Enlighten system %s: Failed to add system to manager.", text.c_str()).c_str());
            continue;
        }
        // The solution space takes four texture slots; the first two are filled and the others
        // stay null.
        Enlighten::IGpuTexture* textures[4] = {nullptr, nullptr, nullptr, nullptr};
        for (int index = 0; index < 2; ++index)
        {
            const int32_t pitch = GetAtlasRowPitch(guid.ToHash());
            int32_t textureID = 0;
            size_t offset = 0;
            uint8_t* texels = GetSystemOutputTexels(*this, guid.ToHash(), system, index, &textureID, &offset);
            OrvanGPUTextureUpdater* updater = OrvanGPUTextureUpdater::Create(Enlighten::kTextureFormatRGBA8, pitch, texels, data->systemCore->outputWidth,
                                                                              data->systemCore->outputHeight, GetActiveColorSpace(), 5, index);
            // The texture ID and offset describe a place in an atlas, so they are set only when
            // the lookup returned texels.
            if (updater && texels)
            {
                updater->m_TextureID = textureID;
                updater->m_Offset = offset;
            }
            textures[index] = OrvanGPUTexture::Create(updater);
            // If no texture was made, nothing has taken over the updater and it must be released
            // here.
            if (!textures[index] && updater)
                updater->Release();
        }
        // The solver writes each input point's texel into the core's output: a workspace
        // larger than the core would write past it.
        const Enlighten::InputWorkspace* ws = data->inputWorkspace;
        const bool workspaceFits =
            ws && ws->outputWidth <= data->systemCore->outputWidth && ws->outputHeight <= data->systemCore->outputHeight;
        Enlighten::SystemSolutionSpace* space =
            workspaceFits ? m_UpdateManager->AllocateSystemSolutionSpace(data->systemCore, textures, Enlighten::kIrradianceOutputRGBM) : nullptr;
        if (!space)
        {
            // Without a solution space nobody owns the textures made above. This path also covers
            // a workspace that is too large.
            for (Enlighten::IGpuTexture* t : textures)
                if (t)
                    t->Release();
            // Taken out of the kit again, so that the kit holds no system the
            // manager does not record (its atlas users go with it).
            m_UpdateManager->EnqueueRemoveSystem(kitGuid, 0);
            ErrorString(FormatString("Error adding Enlighten system %s: Failed to allocate system solution space.", text.c_str()).c_str());
            continue;
        }
        system->SetSolutionSpace(space);
        // Sent as a command addressed by guid, so it must follow the queued add of the same
        // system.
        m_UpdateManager->GetWorker().Enqueue(Enlighten::SetParameterCommand<Enlighten::BaseSystem, Geo::GeoGuid>{
            kitGuid, &Enlighten::BaseSystem::SetEnvironmentId, Geo::GeoGuid{m_EnvironmentGuid.first, m_EnvironmentGuid.second}});
        // Recorded only after every step has succeeded, so the entries list just the systems the
        // solver was really given. A new system has no current albedo yet, hence the recompute.
        m_SystemEntries.Append(GISystemEntry{a.key, guid});
        m_LiveSystems[guid] = system;
        m_GuidToDataHash[guid] = a.key;
        m_AlbedoRecomputeQueue.Insert(guid);
    }
    if (!added.empty() || !removed.empty())
        SetUpdateCounters();
}

// Works like ReconcileSystems; the table is passed on because each added set needs its place in
// the probe output.
void EnlightenRuntimeManager::ReconcileProbeSets(GIHashSet& wanted, bool releaseData, const std::vector<SortedProbeSetEntry>& table)
{
    std::vector<GIHashRecord> added;
    std::vector<GISystemEntry> removed;
    if (GIDiff(m_ProbeSetEntries, wanted, added, removed) == 0)
        return;
    ApplyProbeSetChanges(added, removed, table);
    if (releaseData)
        for (const GISystemEntry& e : removed)
        {
            Flush();
            m_DataStore.UnloadProbeSet(e.key.ToHash());
        }
}

// Also used with nothing to add and an empty table, when LightingDataChanged takes all sets out
// before their output moves.
void EnlightenRuntimeManager::ApplyProbeSetChanges(const std::vector<GIHashRecord>& added, const std::vector<GISystemEntry>& removed,
                                                   const std::vector<SortedProbeSetEntry>& table)
{
    for (const GISystemEntry& e : removed)
    {
        if (m_UpdateManager)
            m_UpdateManager->EnqueueRemoveProbeSet(Geo::GeoGuid{e.guid.first, e.guid.second}, 0);
        m_GuidToDataHash.erase(e.guid);
        m_LiveProbeSets.erase(e.guid);
        m_ProbeSetEntries.EraseKey(e.key);
    }
    for (const GIHashRecord& a : added)
    {
        ProbeSetData* data = m_DataStore.FindProbeSetData(a.key.ToHash());
        if (!data || !data->core)
        {
            WarningString(FormatString("Error adding Enlighten probeset %s: Data not available.", HashText(a.key).c_str()).c_str());
            continue;
        }
        GIKey guid;
        // Appended only on success, so a refused set is tried again by a later reconcile.
        if (AddProbeSet(a.key, *data, table, guid))
            m_ProbeSetEntries.Append(GISystemEntry{a.key, guid});
    }
    if (!added.empty() || !removed.empty())
        SetUpdateCounters();
}

// Makes one probe set that writes directly into m_ProbeOutput, from its offset onward. The caller
// may use guid only when this returns true.
bool EnlightenRuntimeManager::AddProbeSet(const GIKey& hash, ProbeSetData& data, const std::vector<SortedProbeSetEntry>& table, GIKey& guid)
{
    // A negative offset means the table has no place for this set; it is refused without a
    // message.
    const int32_t first = FindProbeSetOffset(table, hash.ToHash());
    if (first < 0 || !m_UpdateManager)
        return false;
    const std::string text = HashText(hash);
    std::memcpy(static_cast<void*>(&guid), data.core, sizeof(GIKey));
    const size_t count = size_t(data.core->numProbes);
    // The set's records must lie inside the output, and its positions cover it.
    Enlighten::BaseProbeSet* set = nullptr;
    // Positions take four floats per probe. A set at offset 100 with 50 probes needs an output of
    // at least 150 records and 200 position values.
    if (size_t(first) + count <= m_ProbeOutput.size() && data.positions && data.positions->positions.size() >= count * 4)
        set = m_UpdateManager->AllocateProbeSet(data.core, 0, data.positions->positions.data(), 9, m_ProbeOutput[size_t(first)].sh);
    if (!set)
    {
        ErrorString(FormatString("Error adding Enlighten probe set: Failed to allocate probe set %s.", text.c_str()).c_str());
        return false;
    }
    if (!m_UpdateManager->EnqueueAddProbeSet(set))
    {
        // The set was never taken over by the solver, so it is released directly instead of
        // through a queued removal.
        m_UpdateManager->ReleaseProbeSet(set);
        ErrorString(FormatString("Error adding Enlighten probe set: Failed to add probe set %s to update manager.", text.c_str()).c_str());
        return false;
    }
    const Geo::GeoGuid kitGuid{guid.first, guid.second};
    m_UpdateManager->GetWorker().Enqueue(Enlighten::SetParameterCommand<Enlighten::BaseProbeSet, Geo::GeoGuid>{
        kitGuid, &Enlighten::BaseProbeSet::SetEnvironmentId, Geo::GeoGuid{m_EnvironmentGuid.first, m_EnvironmentGuid.second}});
    m_LiveProbeSets[guid] = set;
    m_GuidToDataHash[guid] = hash;
    return true;
}

// Builds one row of three texture IDs per atlas, in the mapping's order. An atlas without a valid
// system still gets a row, because leaving it out would shift the rows after it.
void EnlightenRuntimeManager::UpdateGIOutputTable()
{
    LightmapSettings* settings = GetLightmapSettingsIfExists();
    if (!settings)
        return;
    const EnlightenSceneMapping& mapping = settings->GetSceneMapping();
    std::vector<GISystemTextureIDs> rows;
    for (const EnlightenSystemAtlasInformation& atlas : mapping.m_SystemAtlases)
    {
        const int32_t black = TextureIDOrBlack(nullptr);
        GISystemTextureIDs row{{black, black, black}};
        if (atlas.firstSystemId >= 0 && size_t(atlas.firstSystemId) < mapping.m_Systems.size())
        {
            const EnlightenSystemInformation& system = mapping.m_Systems[size_t(atlas.firstSystemId)];
            Texture2D* textures[3];
            for (int i = 0; i < 3; ++i)
                textures[i] = GetAtlasTexture(*this, system.radiositySystemHash.value, i);
            // Only a missing first texture is reported; any missing one is replaced by the black
            // texture.
            if (!textures[0])
                WarningString(FormatString("GI output for inputsystem: %s (%s) is missing.", Hash128ToString(system.inputSystemHash.value).c_str(),
                                           Hash128ToString(system.radiositySystemHash.value).c_str())
                                  .c_str());
            for (int i = 0; i < 3; ++i)
                row.textureIDs[i] = TextureIDOrBlack(textures[i]);
        }
        rows.push_back(row);
    }
    settings->SetRealtimeGITextures(rows.data(), static_cast<int32_t>(rows.size()));
}
