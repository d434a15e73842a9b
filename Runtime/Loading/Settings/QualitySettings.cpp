/*
 * Keeps a list of quality levels plus the index of the chosen one, and pushes the chosen level
 * into the engine through a table of optional callbacks. A load runs Transfer, with conversion of
 * older layouts, then AwakeAfterLoad, which repairs the data, lets a stored player preference
 * override the index and applies the result. Later changes go through the setters, which edit the
 * level or the index and call back only as far as needed. The default table built here serves new
 * objects, resets, empty lists and the reading of old data.
 */
#include "Runtime/Loading/Settings/QualitySettings.h"

#include "Platform/Helpers/PlayerPrefs.h"
#include "Runtime/Serialize/TransferFunctions.h"

// AwakeAfterLoad looks up the player's own choice under this key. A different text would no longer
// find choices stored under this one.
const char* const kGraphicsQualityPreference = "OrvanGraphicsQuality";

namespace
{
// Shared by the whole process and not tied to a QualitySettings object. Each entry is tested
// before it is called, so an unset one is skipped.
QualitySettingsHooks s_QualityHooks;

// Serves two purposes: display names of the default levels and field names when reading the oldest
// layouts. Changing a text or the order would break that reading.
const char* const kLevelNames[6] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};

// Expands a compact table into full levels. Settings without a column, such as shadowProjection
// and maximumLODLevel, keep the initial values of QualitySetting.
std::vector<QualitySetting> MakeDefaultLevels()
{
    struct Row
    {
        int pixelLights, shadows, shadowResolution, cascades;
        float shadowDistance;
        int blendWeights, textureQuality, aniso, aa, vSync;
        bool soft;            // soft particles
        bool good;            // soft vegetation, reflection probes, billboards facing the camera
        float lodBias;
        int raycastBudget;
    };
    // One row per entry of kLevelNames, in the same order. Row 3, "Good", reads as 2 pixel lights,
    // shadows 2, shadow resolution 1, 2 cascades and a shadow distance of 40.
    static const Row kRows[6] = {
        {0, 0, 0, 1, 15, 1, 1, 0, 0, 0, false, false, 0.3f, 4},
        {0, 0, 0, 1, 20, 2, 0, 0, 0, 0, false, false, 0.4f, 16},
        {1, 1, 0, 1, 20, 2, 0, 1, 0, 1, false, false, 0.7f, 64},
        {2, 2, 1, 2, 40, 2, 0, 1, 0, 1, false, true, 1.0f, 256},
        {3, 2, 2, 2, 70, 4, 0, 2, 2, 1, true, true, 1.5f, 1024},
        {4, 2, 2, 4, 150, 4, 0, 2, 2, 1, true, true, 2.0f, 4096},
    };
    std::vector<QualitySetting> levels(6);
    for (int i = 0; i < 6; ++i)
    {
        const Row& r = kRows[i];
        QualitySetting& q = levels[static_cast<size_t>(i)];
        q.name = kLevelNames[i];
        q.pixelLightCount = r.pixelLights;
        q.shadows = r.shadows;
        q.shadowResolution = r.shadowResolution;
        q.shadowCascades = r.cascades;
        q.shadowDistance = r.shadowDistance;
        q.blendWeights = r.blendWeights;
        q.textureQuality = r.textureQuality;
        q.anisotropicTextures = r.aniso;
        q.antiAliasing = r.aa;
        q.vSyncCount = r.vSync;
        q.softParticles = r.soft;
        // One column drives three flags, so the default levels switch them on together, from
        // "Good" upwards.
        q.softVegetation = q.realtimeReflectionProbes = q.billboardsFaceCameraPosition = r.good;
        q.lodBias = r.lodBias;
        q.particleRaycastBudget = r.raycastBudget;
    }
    return levels;
}

// Needs lo <= hi. With an empty level list hi would be -1, which is why CheckConsistency fills the
// list before it clamps the index.
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Rounds down to 0, 2, 4 or 8: 1 gives 0, 3 gives 2, 6 gives 4 and 16 gives 8. A negative count
// gives 0.
int RoundAntiAliasing(int samples)
{
    if (samples <= 1)
        return 0;
    if (samples < 4)
        return 2;
    if (samples < 8)
        return 4;
    return 8;
}

// Forces a level into the values the setters and callbacks work with. Running it on a repaired
// level changes nothing.
void RepairLevel(QualitySetting& q)
{
    if (q.pixelLightCount < 0)
        q.pixelLightCount = 0;
    q.shadows = Clamp(q.shadows, 0, 2);
    q.shadowResolution = Clamp(q.shadowResolution, 0, 3);
    q.shadowProjection = Clamp(q.shadowProjection, 0, 1);
    q.shadowCascades = Clamp(q.shadowCascades, 1, 4);
    // Only 1, 2 and 4 cascades remain possible; 3 goes down to 2. The clamp above has already
    // dealt with 0 and with anything over 4.
    if (q.shadowCascades == 3)
        q.shadowCascades = 2;
    q.antiAliasing = RoundAntiAliasing(q.antiAliasing);
    // Written as a negated comparison so that NaN is caught too: every comparison with NaN is
    // false, whereas a plain test for less than zero would let it through. The same form is used
    // below.
    if (!(q.shadowDistance >= 0.0f))
        q.shadowDistance = 0.0f;
    if (!(q.shadowNearPlaneOffset >= 0.0f))
        q.shadowNearPlaneOffset = 0.0f;
    // Same scheme as the cascades: 1, 2 or 4, with 3 going down to 2.
    q.blendWeights = Clamp(q.blendWeights, 1, 4);
    if (q.blendWeights == 3)
        q.blendWeights = 2;
    q.textureQuality = Clamp(q.textureQuality, 0, 10);
    q.anisotropicTextures = Clamp(q.anisotropicTextures, 0, 2);
    q.vSyncCount = Clamp(q.vSyncCount, 0, 2);
    if (!(q.lodBias > 0.0f))
        q.lodBias = 0.0f;
    q.maximumLODLevel = Clamp(q.maximumLODLevel, 0, 7);
}

// Resolution first, then the VR device, each only if its callback is set.
void ReapplyResolution()
{
    if (s_QualityHooks.reapplyResolution)
        s_QualityHooks.reapplyResolution();
    if (s_QualityHooks.refreshVRDevice)
        s_QualityHooks.refreshVRDevice();
}
} // namespace

// Hands out the table itself, so callers fill it in place. A callback installed after a load is
// not called for what it missed; it first runs at the next apply.
QualitySettingsHooks& GetQualitySettingsHooks() { return s_QualityHooks; }

// The order of the calls is the stored layout of one level, as in the other Transfer methods.
template <class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    const uint32_t f = kDebugOnlyFieldFlag;
    transfer.Transfer(name, "name", f);
    transfer.Align();
    transfer.Transfer(pixelLightCount, "pixelLightCount", f);
    transfer.Transfer(shadows, "shadows", f);
    transfer.Transfer(shadowResolution, "shadowResolution", f);
    transfer.Transfer(shadowProjection, "shadowProjection", f);
    transfer.Transfer(shadowCascades, "shadowCascades", f);
    transfer.Transfer(shadowDistance, "shadowDistance", f);
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset", f);
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split", f);
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split", f);
    transfer.Transfer(blendWeights, "blendWeights", f);
    transfer.Transfer(textureQuality, "textureQuality", f);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", f);
    transfer.Transfer(antiAliasing, "antiAliasing", f);
    transfer.Transfer(softParticles, "softParticles", f);
    transfer.Transfer(softVegetation, "softVegetation", f | 1u);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes", f);
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition", f);
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", f);
    transfer.Transfer(lodBias, "lodBias", f);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", f);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", f);
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice", f);
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize", f);
    // Decided at compile time, so the old-version code is generated only for the reader that
    // matches fields by name and knows the stored version.
    if constexpr (TransferFunction::kIsReadingByTypeTree)
        if (transfer.StoredVersionAtMost(1))
        {
            bool syncToVBL = false;
            transfer.Transfer(syncToVBL, "syncToVBL");
            // Overwrites vSyncCount only if the old bool was really in the data: true becomes 1,
            // false becomes 0. Without the test, a missing field would reset the count to 0.
            if (transfer.DidReadLastField())
                vSyncCount = syncToVBL ? 1 : 0;
        }
}

QualitySettings& GetQualitySettings()
{
    return *static_cast<QualitySettings*>(GetManager(kQualitySettings));
}

QualitySettings* GetQualitySettingsIfExists()
{
    return static_cast<QualitySettings*>(GetManagerIfExists(kQualitySettings));
}

// Built on the first call and then shared. The reference is const, so users copy the levels before
// they change them.
const std::vector<QualitySetting>& QualitySettings::GetDefaultLevels()
{
    static const std::vector<QualitySetting> s_Levels = MakeDefaultLevels();
    return s_Levels;
}

// Unlike PlayerSettings, a new object is usable at once: six levels with the last one,
// "Fantastic", chosen.
QualitySettings::QualitySettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_QualitySettings = GetDefaultLevels();
    m_CurrentQuality = 5;
}

void QualitySettings::Reset()
{
    Super::Reset();
    m_QualitySettings = GetDefaultLevels();
    m_CurrentQuality = 5;
    m_StrippedMaximumLODLevel = 0;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    // An empty list gets the single level "Good", and the clamp at the end then brings the index
    // to 0. This has to come first, because the clamp needs at least one level.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(GetDefaultLevels()[3]);
    for (QualitySetting& q : m_QualitySettings)
        RepairLevel(q);
    m_CurrentQuality = Clamp(m_CurrentQuality, 0, GetLevelCount() - 1);
}

void QualitySettings::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Must run before the lines below, which count on a non-empty list and on repaired values.
    CheckConsistency();
    // The stored index is passed along as the fallback for a player who has made no choice.
    const int preferred = PlayerPrefsGetInt(kGraphicsQualityPreference, m_CurrentQuality);
    // The preference may come from a build with more levels: 9 with six levels becomes 5, and a
    // negative one becomes 0.
    m_CurrentQuality = preferred < 0 ? 0 : (preferred < GetLevelCount() - 1 ? preferred : GetLevelCount() - 1);
    // With no previous level to compare, this sets the cheap values and never reapplies the
    // resolution.
    ApplySettings(-1, false);
}

// Pushes the chosen level out. previousIndex matters only with compare set; -1 means there is
// none.
void QualitySettings::ApplySettings(int previousIndex, bool compare)
{
    if (m_QualitySettings.empty())
        CheckConsistency();
    const QualitySetting& q = GetCurrent();
    if (s_QualityHooks.setAnisotropicMode)
        s_QualityHooks.setAnisotropicMode(q.anisotropicTextures);
    if (s_QualityHooks.setMasterTextureLimit)
        s_QualityHooks.setMasterTextureLimit(q.textureQuality);
    // The maximum LOD level is sent only if the bias callback is set and returns true. The larger
    // of the two limits wins: a level asking for 1 with a stripped level of 2 sends 2.
    if (s_QualityHooks.setLODBias && s_QualityHooks.setLODBias(q.lodBias) && s_QualityHooks.setMaximumLODLevel)
        s_QualityHooks.setMaximumLODLevel(q.maximumLODLevel > m_StrippedMaximumLODLevel ? q.maximumLODLevel : m_StrippedMaximumLODLevel);
    if (compare && previousIndex >= 0 && previousIndex < GetLevelCount())
    {
        const QualitySetting& before = m_QualitySettings[static_cast<size_t>(previousIndex)];
        // Only these two settings call for a reapplied resolution. Going from "Good" to
        // "Beautiful" does so, since anti-aliasing changes from 0 to 2; going from "Simple" to
        // "Good" does not, since both have 0 samples and a vSync count of 1.
        if (before.antiAliasing != q.antiAliasing || before.vSyncCount != q.vSyncCount)
            ReapplyResolution();
    }
}

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges)
{
    // Saved before the index changes, as ApplySettings needs the old level for its comparison.
    const int previous = m_CurrentQuality;
    m_CurrentQuality = Clamp(index, 0, GetLevelCount() - 1);
    ApplySettings(previous, applyExpensiveChanges);
}

// Changes the stored value of the current level and calls no callback. A negative distance, say
// -5, is stored as 0.
void QualitySettings::SetShadowDistance(float distance)
{
    EditCurrent().shadowDistance = distance < 0.0f ? 0.0f : distance;
}

void QualitySettings::SetAntiAliasing(int samples)
{
    if (GetCurrent().antiAliasing == samples)
        return;
    EditCurrent().antiAliasing = samples;
    // Rounds the new count before the resolution is reapplied, so a request for 3 is already 2
    // when the callbacks run.
    CheckConsistency();
    ReapplyResolution();
}

// Runs after the regular fields have been read, so what it finds in old data replaces them.
template <class TransferFunction>
void QualitySettings::TransferOldVersions(TransferFunction& transfer)
{
    if (!transfer.StoredVersionAtMost(4))
        return;
    // Starting values for fields that the data does not contain. All four are read, but only the
    // mobile one is used, as the current level.
    int32_t standalone = 3, web = 3, mobile = 2, editor = 3;
    transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
    transfer.Transfer(web, "m_DefaultWebPlayerQuality");
    transfer.Transfer(mobile, "m_DefaultMobileQuality");
    transfer.Transfer(editor, "m_EditorQuality");
    m_CurrentQuality = mobile;
    if (transfer.StoredVersionAtMost(3))
    {
        // Six fixed fields, read over the default table.
        std::vector<QualitySetting> levels = GetDefaultLevels();
        for (int i = 0; i < 6; ++i)
        {
            transfer.Transfer(levels[static_cast<size_t>(i)], kLevelNames[i]);
            // Data of version 2 or older gets projection 0 in each level, whatever the default
            // table holds.
            if (transfer.StoredVersionAtMost(2))
                levels[static_cast<size_t>(i)].shadowProjection = 0;
        }
        m_QualitySettings = levels;
    }
    // Other list lengths keep their stored names, since the six fixed names would not line up with
    // them.
    if (m_QualitySettings.size() == 6)
        for (int i = 0; i < 6; ++i)
            m_QualitySettings[static_cast<size_t>(i)].name = kLevelNames[i];
}

template <class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    if constexpr (TransferFunction::kIsRemapping)
        return;   // no references
    else
    {
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kDebugOnlyFieldFlag);
        transfer.Transfer(m_QualitySettings, "m_QualitySettings", kDebugOnlyFieldFlag);
        if constexpr (TransferFunction::kIsReadingByTypeTree)
            TransferOldVersions(transfer);
        transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
    }
}

ORVAN_IMPLEMENT_SERIALIZE(QualitySettings)
