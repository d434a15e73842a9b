#pragma once
// The per-scene manager (slot 25) holding the scene's baked and real-time
// lighting data: lightmap textures, the light-probe set, the real-time GI scene
// mapping and GI settings. Additive scene loads merge the loaded scene's
// lightmaps and GI systems into the active scene's settings and shift the
// loaded renderers' lightmap indices into the merged lists; unloading removes
// that share again and shifts everything behind it back. Render jobs read the
// texture IDs through a reference-counted snapshot (SharedLightmapSettingsData).
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Graphics/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Lighting/SharedLightmapSettingsData.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialize/PPtr.h"

class Texture2D;
struct LightProbes;

struct LightProbesReferenceTarget
{
    static constexpr int32_t kClassID = 258;
    static const char* GetClassStringStatic() { return "LightProbes"; }
};

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    static constexpr bool kMightContainPPtr = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
    }
};

struct GISettings
{
    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    uint32_t m_EnvironmentLightingMode = 0;   // 0 real-time, 1 baked
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    static const char* GetTypeString() { return "GISettings"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

extern const char* const kLightmapLimitMessageFormat;         // "Can't append %i lightmaps, ..."
extern const char* const kLightmapsModeMismatchMessageFormat;  // "The loaded level has a different lightmaps mode ..."

class LightmapSettings : public LevelGameManager
{
    ORVAN_DECLARE_OBJECT(LightmapSettings, LevelGameManager)
    ORVAN_DECLARE_SERIALIZE(LightmapSettings)
public:
    LightmapSettings(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    const std::vector<SceneRange>& GetLightmapSceneRanges() const { return m_LightmapRanges; }
    const GISettings& GetGISettings() const { return m_GISettings; }
    GISettings& EditGISettings() { return m_GISettings; }
    EnlightenSceneMapping& GetSceneMapping() { return m_EnlightenSceneMapping; }
    const EnlightenSceneMapping& GetSceneMapping() const { return m_EnlightenSceneMapping; }
    int32_t GetRuntimeCPUUsage() const { return m_RuntimeCPUUsage; }
    void SetRuntimeCPUUsage(int32_t percent) { m_RuntimeCPUUsage = percent; }

    // The set m_LightProbes stands for. No class of this engine loads one, so
    // the code that builds a set (the GI runtime, a test) hands it in; not owned.
    LightProbes* GetLightProbes() const;
    void SetLightProbes(LightProbes* probes, PPtr<LightProbesReferenceTarget> reference = PPtr<LightProbesReferenceTarget>());
    bool HasLightProbes() const;
    bool HasLightProbeTetrahedra() const;

    int32_t GetLightmapsMode() { return GetSharedData().m_LightmapsMode; }
    void SetLightmapsMode(int32_t mode) { m_Shared.SetLightmapsMode(mode); }
    SharedLightmapSettingsData& GetSharedData() { return m_Shared.GetSharedData(); }
    // One more reference for a render frame; the caller releases it.
    SharedLightmapSettingsData& AcquireSharedData() { return m_Shared.Acquire(); }
    void UnshareData() { m_Shared.UnshareData(); }

    Vector4f GetLightmapDecodeValues() const;
    static Vector4f GetRealtimeLightmapDecodeValues();

    void RebuildLightmapTextureIDs();
    void SetRealtimeGITextures(const GISystemTextureIDs* entries, int32_t count);
    // Replaces the lightmap list (ranges dropped) and rebuilds the texture IDs.
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    // False (and the limit error) when the total would pass 65533.
    bool AppendLightmaps(int32_t scene, const std::vector<LightmapData>& lightmaps);
    IndexShift RemoveLightmaps(int32_t scene);
    void AssignSceneRanges(int32_t scene);

    // Scene callbacks; the engine's lists call them through the wrappers of
    // LightmapSettings.cpp with the loaded scene's objects.
    static void OnSceneLoaded(int32_t scene, const std::vector<Object*>& loadedObjects, int loadMode);
    static void OnSceneUnloaded(int32_t scene);
    // The two scenes' own lightmap settings (null when a scene has none).
    static void OnActiveSceneChanged(LightmapSettings* previous, LightmapSettings* next);

protected:
    ~LightmapSettings() override {}

private:
    SharedLightmapSettingsOwner m_Shared;
    PPtr<LightProbesReferenceTarget> m_LightProbes;
    LightProbes* m_LightProbeData = nullptr;
    std::vector<LightmapData> m_Lightmaps;
    std::vector<SceneRange> m_LightmapRanges;
    GISettings m_GISettings;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    int32_t m_RuntimeCPUUsage = 25;
};

LightmapSettings* GetLightmapSettingsIfExists();
// The light-probe set of the active scene's lightmap settings, or null.
LightProbes* GetActiveLightProbes();
// The texture ID, or the built-in black texture's for none.
int32_t TextureIDOrBlack(const class Texture* texture);
// Registers the three scene callbacks with the engine's lists (start-up), and removes them.
void RegisterLightmapSettingsSceneCallbacks();
void UnregisterLightmapSettingsSceneCallbacks();
