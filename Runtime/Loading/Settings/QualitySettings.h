#pragma once
// The global manager (slot 11) with the quality levels and the index of the
// level in force. The level is chosen from the stored data, overridden by the
// "OrvanGraphicsQuality" preference, clamped to the list and applied to the
// texture and level-of-detail systems; renderers read the level's other
// fields when they need them.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Strings/String.h"
#include "Runtime/Loading/Settings/SettingsTypes.h"
#include "Runtime/Objects/GameManager.h"

struct QualitySetting
{
    core::string name = "Fastest";
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 15.0f;
    float shadowNearPlaneOffset = 2.0f;
    float shadowCascade2Split = 0.33333334f;
    SettingsVector3 shadowCascade4Split = {0.06666667f, 0.2f, 0.46666667f};
    int32_t blendWeights = 1;
    int32_t textureQuality = 1;
    int32_t anisotropicTextures = 0;
    int32_t antiAliasing = 0;
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    int32_t vSyncCount = 0;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;
    int32_t asyncUploadTimeSlice = 2;
    int32_t asyncUploadBufferSize = 4;

    static const char* GetTypeString() { return "QualitySetting"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// What applying a level changes outside this module; the graphics module, the
// screen manager and the level-of-detail system fill these when they exist.
struct QualitySettingsHooks
{
    void (*setAnisotropicMode)(int mode) = nullptr;
    void (*setMasterTextureLimit)(int limit) = nullptr;   // reloads textures when it changes
    bool (*setLODBias)(float bias) = nullptr;             // false: no level-of-detail manager
    void (*setMaximumLODLevel)(int level) = nullptr;
    void (*reapplyResolution)() = nullptr;                // the screen manager
    void (*refreshVRDevice)() = nullptr;
};
QualitySettingsHooks& GetQualitySettingsHooks();

// The preference that overrides the stored level at start-up.
extern const char* const kGraphicsQualityPreference;   // "OrvanGraphicsQuality"

class QualitySettings : public GlobalGameManager
{
    ORVAN_DECLARE_OBJECT(QualitySettings, GlobalGameManager)
    ORVAN_DECLARE_SERIALIZE(QualitySettings)
public:
    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int awakeMode) override;

    // The six default levels, "Fastest" to "Fantastic".
    static const std::vector<QualitySetting>& GetDefaultLevels();

    // The level in force, its index and the list.
    const QualitySetting& GetCurrent() const { return m_QualitySettings[static_cast<size_t>(m_CurrentQuality)]; }
    int GetCurrentIndex() const { return m_CurrentQuality; }
    int GetLevelCount() const { return static_cast<int>(m_QualitySettings.size()); }
    const QualitySetting& GetLevel(int i) const { return m_QualitySettings[static_cast<size_t>(i)]; }
    const std::vector<QualitySetting>& GetLevels() const { return m_QualitySettings; }
    // Replaces the list (builders and tests); CheckConsistency repairs it.
    void SetLevels(const std::vector<QualitySetting>& levels) { m_QualitySettings = levels; }
    void SetCurrentIndex(int index) { m_CurrentQuality = index; }
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }

    // Applies the level in force: anisotropic mode, texture limit, LOD bias and
    // maximum level; with compare, a changed anti-aliasing or vertical sync
    // against the previous level re-applies the resolution.
    void ApplySettings(int previousIndex = -1, bool compare = false);
    // Switches the level in force (-1 or an index past the list is clamped)
    // and applies it against the level it replaces.
    void SetQualityLevel(int index, bool applyExpensiveChanges = true);

    float GetShadowDistance() const { return GetCurrent().shadowDistance; }
    void SetShadowDistance(float distance);   // negative: 0
    int GetAntiAliasing() const { return GetCurrent().antiAliasing; }
    void SetAntiAliasing(int samples);        // rounded to 0, 2, 4 or 8
    // Setters of single fields of the level in force, with the same clamps as a load.
    QualitySetting& EditCurrent() { return m_QualitySettings[static_cast<size_t>(m_CurrentQuality)]; }

protected:
    QualitySettings(MemoryLabel label, ObjectCreationMode mode);
    ~QualitySettings() override {}

private:
    template <class TransferFunction>
    void TransferOldVersions(TransferFunction& transfer);

    int32_t m_CurrentQuality = 0;
    std::vector<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel = 0;
};

QualitySettings& GetQualitySettings();
QualitySettings* GetQualitySettingsIfExists();
