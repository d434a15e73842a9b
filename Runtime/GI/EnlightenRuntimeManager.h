#pragma once
// The engine's single owner of real-time global illumination. It keeps the GI
// kit's systems, probe sets, lights and environment in step with the scene
// mapping of the loaded scenes and the live scene, runs one update step of the
// kit per frame from the player loop's rendering preparation, and hands the
// results to rendering: atlas textures through the lightmap settings' output
// table, SH coefficients of light probes through a buffer the scene's light
// probes read. Every input it watches is reduced to a 128-bit key, and work is
// done only when a key changes. Main thread; the kit solves on the
// "EnlightenWorker" threads.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/IEnlighten.h"
#include "Runtime/GI/GIDataStore.h"
#include "Runtime/GI/GIKeyedSet.h"
#include "Runtime/GI/GIOutputTextures.h"
#include "Runtime/GI/HLRTManager.h"
#include "Runtime/Graphics/Lighting/LightProbes.h"

class Light;
class LightmapSettings;

class EnlightenRuntimeManager final : public IEnlighten
{
public:
    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager() override;

    // IEnlighten.
    bool UpdateRendererEmissive(Renderer* renderer, const float colour[4]) override;
    bool QueueRendererAlbedoUpdate(int32_t rendererInstanceID) override;
    void SceneLightingDataAdded(int32_t sceneHandle) override;
    void LightingDataChanged(const std::string& folder) override;
    void QueueAllAlbedoUpdates() override;

    // The player loop's hook.
    void UpdateRealtimeGI();

    void RebuildUpdateManager();
    void PushWorkerProperties(bool force);
    int32_t ComputeWorkerThreadCount(int32_t processors) const;
    void RemoveAllGIObjects(bool releaseData);
    const Enlighten::FalloffTable* GetLightFalloffTable();
    Hash128 GetSystemDataHash(const GIKey& guid) const;

    // Lights.
    void SyncLights();
    static std::vector<Light*> SelectGILights(int32_t mask);
    static Hash128 ComputeLightKey(const Light& light);
    bool SendLightUpdate(const Hash128& key, const Light& light, HLRTManager* manager);

    // Environment and albedo.
    Hash128 ComputeEnvironmentKey() const;
    void UpdateEnvironment();
    bool CaptureEnvironment(int32_t resolution, float* buffer) const;
    void RecomputeQueuedAlbedo();
    bool RecomputeSystemAlbedo(const GIKey& guid, bool withEmission, bool hdrEmission);
    bool IssueAlbedoUpdate(const GIKey& guid);
    bool SetRendererEmissiveColour(const Hash128& instanceHash, RadiosityData* data, const float colour[4]);

    // Systems and probe sets.
    void ReconcileSystems(GIHashSet& wanted, bool releaseData);
    void ReconcileProbeSets(GIHashSet& wanted, bool releaseData, const std::vector<SortedProbeSetEntry>& table);
    void ReconcileWithDataStore(const std::vector<SortedProbeSetEntry>& table);
    void UpdateGIOutputTable();

    // State the other Parts of the module and tests read.
    GIDataStore& GetDataStore() { return m_DataStore; }
    HLRTManager* GetUpdateManager() const { return m_UpdateManager; }
    std::map<GIKey, std::unique_ptr<SystemAtlasTextures>>& GetAtlasTextureSets() { return m_AtlasTextureSets; }
    const std::map<GIKey, AtlasedSystem*>& GetLiveSystems() const { return m_LiveSystems; }
    const std::map<GIKey, Enlighten::BaseProbeSet*>& GetLiveProbeSets() const { return m_LiveProbeSets; }
    GISystemEntrySet& GetSystemEntries() { return m_SystemEntries; }
    GILightSet& GetLights() { return m_Lights; }
    const GISortedGuids& GetAlbedoRecomputeQueue() const { return m_AlbedoRecomputeQueue; }
    const GISortedGuids& GetAlbedoIssueQueue() const { return m_AlbedoIssueQueue; }
    const std::vector<LightProbeSH>& GetProbeOutput() const { return m_ProbeOutput; }
    const Enlighten::UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_WorkerProperties; }
    int32_t GetAlbedoVersion() const { return m_AlbedoVersion; }
    int32_t GetOutputVersion() const { return m_OutputVersion; }
    uint64_t GetUpdateCount() const { return m_UpdateCount; }
    int32_t GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    Hash128 GetEnvironmentKey() const { return m_EnvironmentKey.ToHash(); }
    const float* GetEnvironmentBuffer() const { return m_EnvironmentBuffer; }
    int32_t GetEnvironmentResolution() const { return m_EnvironmentResolution; }

    // Tests: the processor count the thread rule reads, and whether the kit's
    // update manager runs its own worker thread (it does in the player).
    void SetProcessorCount(int32_t count) { m_ProcessorCount = count; }
    void SetWorkerThreaded(bool threaded) { m_WorkerThreaded = threaded; }

private:
    void ApplySystemChanges(const std::vector<GIHashRecord>& added, const std::vector<GISystemEntry>& removed);
    void ApplyProbeSetChanges(const std::vector<GIHashRecord>& added, const std::vector<GISystemEntry>& removed,
                              const std::vector<SortedProbeSetEntry>& table);
    bool AddProbeSet(const GIKey& hash, ProbeSetData& data, const std::vector<SortedProbeSetEntry>& table, GIKey& guidOut);
    void SetUpdateCounters();
    void Flush();

    GISortedGuids m_AlbedoRecomputeQueue;
    GISortedGuids m_AlbedoIssueQueue;
    int32_t m_AlbedoVersion = 0;
    int32_t m_OutputVersion = 0;
    GIDataStore m_DataStore;
    int32_t m_WorkerThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    Enlighten::UpdateManagerWorkerProperties m_WorkerProperties;
    std::map<GIKey, GIKey> m_GuidToDataHash;
    std::map<GIKey, AtlasedSystem*> m_LiveSystems;
    std::map<GIKey, std::unique_ptr<SystemAtlasTextures>> m_AtlasTextureSets;
    GILightSet m_Lights;
    std::map<GIKey, Enlighten::BaseProbeSet*> m_LiveProbeSets;
    std::vector<LightProbeSH> m_ProbeOutput;
    GISystemEntrySet m_SystemEntries;
    GISystemEntrySet m_ProbeSetEntries;
    GIKey m_EnvironmentKey;
    int32_t m_EnvironmentResolution = 8;
    float* m_EnvironmentBuffer = nullptr;
    int32_t m_EnvironmentBufferSize = 0;
    GIKey m_EnvironmentGuid = GIKey(0, 8);
    uint64_t m_UpdateCount = 0;
    int32_t m_ProcessorCount = 1;
    Enlighten::FalloffTable* m_LightFalloffTable = nullptr;
    bool m_WorkerThreaded = true;
};

// The module's global manager (none before the module starts or after it stops).
bool HasRealtimeGIManager();
EnlightenRuntimeManager* GetRealtimeGIManager();
// Module start and shutdown (the player's start-up steps call them).
void StartRealtimeGIModule();
void StopRealtimeGIModule();
// The gamma-to-linear rule the module uses.
float GIGammaToLinear(float x);
float GILinearToGamma(float x);
