/*
 * Keeps a scene's baked and real-time lighting lists in step with scene loading. Scene callbacks
 * arrive through wrappers that look up the scene's objects and pass them to the static handlers of
 * the settings class. An additive load appends the loaded scene's lightmaps and GI systems to the
 * active settings, after moving that scene's renderer indices behind the entries already there. An
 * unload cuts the scene's range out again and moves later indices back. Changes to the lightmap
 * list end in a rebuild of the packed texture IDs, which must stay parallel to that list.
 */
#include "Runtime/Camera/LightmapSettings.h"

#include "Runtime/Camera/IEnlighten.h"

#include <algorithm>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Graphics/Image/PixelAccess.h"
#include "Runtime/Graphics/Lighting/LightProbes.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"

const char* const kLightmapLimitMessageFormat = "Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ";
// The third number repeats the current mode, because a merge leaves the active settings' mode as
// it is.
const char* const kLightmapsModeMismatchMessageFormat =
    "The loaded level has a different lightmaps mode than the current one. Current: %d. Loaded: %d. Will use: %d.";

namespace
{
// With at most 65533 lightmaps the highest real index is 65532, so no entry can collide with the
// reserved indices 65534 and 65535.
constexpr int32_t kLightmapSettingsLimit = 65533;

bool IsShiftableLightmapIndex(uint16_t index) { return index < 0xFFFE; }

// The loaded renderers' indices move into the merged lists (65534 and 65535 stay).
void OffsetRendererIndices(Renderer& r, int32_t lightmapOffset, int32_t atlasOffset)
{
    const uint16_t baked = r.GetLightmapIndex(), realtime = r.GetRealtimeLightmapIndex();
    if (IsShiftableLightmapIndex(baked))
        r.SetLightmapIndex(static_cast<uint16_t>(baked + lightmapOffset), 0);
    if (IsShiftableLightmapIndex(realtime))
        r.SetLightmapIndex(static_cast<uint16_t>(realtime + atlasOffset), 1);
}

// Moves one renderer back after an unload. Only indices at or behind the shift's first entry move:
// with first 5 and amount -2, index 6 becomes 4 while index 2 stays. Baked and real-time indices
// are tested separately, because the two lists shrink by different amounts.
void ApplyShiftToRenderer(Renderer& r, const IndexShift& lightmaps, const IndexShift& atlases)
{
    const uint16_t baked = r.GetLightmapIndex(), realtime = r.GetRealtimeLightmapIndex();
    if (lightmaps.amount != 0 && IsShiftableLightmapIndex(baked) && baked >= lightmaps.first)
        r.SetLightmapIndex(static_cast<uint16_t>(baked + lightmaps.amount), 0);
    if (atlases.amount != 0 && IsShiftableLightmapIndex(realtime) && realtime >= atlases.first)
        r.SetLightmapIndex(static_cast<uint16_t>(realtime + atlases.amount), 1);
}

// Folds an additively loaded scene into the active settings. Nothing happens when either settings
// object is missing, or when both are the same object and would be appended to itself.
void MergeAdditiveScene(int32_t scene, const std::vector<Object*>& loadedObjects)
{
    LightmapSettings* L = nullptr;
    for (Object* o : loadedObjects)
        if (o && o->Is<LightmapSettings>())
        {
            L = static_cast<LightmapSettings*>(o);
            break;
        }
    LightmapSettings* A = GetLightmapSettingsIfExists();
    if (!L || !A || L == A)
        return;
    // Light probes are handled after this block, so a scene that brings only probes still hands
    // them over.
    if (!L->GetLightmaps().empty() || !L->GetSceneMapping().m_Systems.empty())
    {
        const int32_t activeMode = A->GetLightmapsMode(), loadedMode = L->GetLightmapsMode();
        if (activeMode != loadedMode)
            WarningStringObject(FormatString(kLightmapsModeMismatchMessageFormat, activeMode, loadedMode, activeMode).c_str(), A->GetInstanceID());
        // Both offsets are read before anything is appended, since appending grows the lists they
        // measure. With 4 lightmaps already active, a loaded renderer's baked index 1 becomes 5,
        // which is where its lightmap lands.
        const int32_t atlasOffset = static_cast<int32_t>(A->GetSceneMapping().m_SystemAtlases.size());
        const int32_t lightmapOffset = static_cast<int32_t>(A->GetLightmaps().size());
        if (atlasOffset != 0 || lightmapOffset != 0)
            for (Object* o : loadedObjects)
                if (o && o->Is<Renderer>())
                    OffsetRendererIndices(*static_cast<Renderer*>(o), lightmapOffset, atlasOffset);
        A->AppendLightmaps(scene, L->GetLightmaps());
        EnlightenSceneMapping& loaded = L->GetSceneMapping();
        if (!loaded.m_Systems.empty())
        {
            // The loaded mapping keeps its own ranges; a copy carries the one range the append needs.
            EnlightenSceneMapping copy = loaded;
            if (copy.m_SystemRanges.empty())
                copy.ResetSceneRanges(scene);
            // AppendScene works on the copy, so the loaded scene's own mapping stays unchanged by
            // the range reset above.
            A->GetSceneMapping().AppendScene(scene, copy);
        }
    }
    // Probe sets are replaced, not merged. A loaded scene without a set leaves the active one in
    // place.
    if (L->GetLightProbes())
        A->SetLightProbes(L->GetLightProbes());
}

// The loaded objects of a scene as the merge reads them: its lightmap settings and every renderer under its roots.
void CollectSceneObjects(int32_t handle, std::vector<Object*>& out)
{
    RuntimeSceneManager* manager = GetRuntimeSceneManagerPtr();
    RuntimeScene* scene = manager ? manager->GetSceneByHandle(handle) : nullptr;
    if (!scene)
        return;
    // The scene's manager array starts at kSceneSettings, so the global manager slot is rebased
    // before it is used as an index.
    if (Object* settings = FindObjectByInstanceID(scene->managers[kLightmapSettings - kSceneSettings]))
        out.push_back(settings);
    dynamic_array<Object*> renderers(kMemTempAlloc);
    // This search covers every loaded renderer, whatever its scene, so the loop keeps just those
    // whose root belongs to the requested scene. Without that test, renderers merged earlier would
    // be offset a second time.
    FindLoadedObjectsOfClass(ClassID(Renderer), renderers);
    for (Object* o : renderers)
    {
        GameObject* go = static_cast<Renderer*>(o)->GetGameObjectPtr();
        Transform* t = go ? go->QueryComponent<Transform>() : nullptr;
        if (t && manager->GetRootScene(*t) == scene)
            out.push_back(o);
    }
}

void SceneLoadedCallback(int handle, int mode)
{
    std::vector<Object*> objects;
    CollectSceneObjects(handle, objects);
    LightmapSettings::OnSceneLoaded(handle, objects, mode);
}

void SceneUnloadedCallback(int handle) { LightmapSettings::OnSceneUnloaded(handle); }

// Finds a scene's own settings, not the active ones. Handle 0 counts as no scene, and each failed
// lookup ends in null, which OnActiveSceneChanged accepts.
LightmapSettings* SceneLightmapSettings(int handle)
{
    RuntimeSceneManager* manager = GetRuntimeSceneManagerPtr();
    RuntimeScene* scene = manager && handle ? manager->GetSceneByHandle(handle) : nullptr;
    Object* o = scene ? FindObjectByInstanceID(scene->managers[kLightmapSettings - kSceneSettings]) : nullptr;
    return o && o->Is<LightmapSettings>() ? static_cast<LightmapSettings*>(o) : nullptr;
}

void ActiveSceneChangedCallback(int previous, int next)
{
    LightmapSettings::OnActiveSceneChanged(SceneLightmapSettings(previous), SceneLightmapSettings(next));
}

void RegisterLightmapCallbacksAtStart(void*) { RegisterLightmapSettingsSceneCallbacks(); }
void UnregisterLightmapCallbacksAtEnd(void*) { UnregisterLightmapSettingsSceneCallbacks(); }
// The static entry ties registration to engine start-up and removal to shutdown, so no other code
// in this file has to call the pair.
StaticInitCleanupEntry s_LightmapSettingsCallbacks(&RegisterLightmapCallbacksAtStart, &UnregisterLightmapCallbacksAtEnd, 0);
} // namespace

template <class TransferFunction>
void GISettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    transfer.Transfer(m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
    // The environment mode goes through a local, so writing can store 0 without changing the live
    // setting. A scene with mode 1 and baked lightmaps off keeps 1 in memory but saves 0.
    uint32_t environment = m_EnvironmentLightingMode;
    // The file never says "baked environment" for a scene whose baked lightmaps are off.
    if constexpr (TransferFunction::kIsWriting)
        if (environment == 1 && !m_EnableBakedLightmaps)
            environment = 0;
    transfer.Transfer(environment, "m_EnvironmentLightingMode");
    if constexpr (TransferFunction::kIsReading)
        m_EnvironmentLightingMode = environment;
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    transfer.Align();
    // Data of version 1 or older held a flag with the opposite sense: true becomes mode 0 and
    // false becomes mode 1. If the flag is absent, the mode is 0.
    if constexpr (TransferFunction::kIsReadingByTypeTree)
        if (transfer.StoredVersionAtMost(1))
        {
            bool dynamicEnvironment = false;
            transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
            m_EnvironmentLightingMode = transfer.DidReadLastField() ? (dynamicEnvironment ? 0u : 1u) : 0u;
        }
}

template <class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(7);
    // Reading must not write into shared data that a render frame may still hold a reference to,
    // so this object detaches before its fields change.
    if constexpr (TransferFunction::kIsReading)
        UnshareData();
    transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
    if constexpr (TransferFunction::kIsRemapping)
        UnshareData();
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    // The mode lives in the shared data rather than in a member, so it travels through a local and
    // is stored back at the end, after the version upgrades have had their say.
    int32_t mode = GetSharedData().m_LightmapsMode;
    transfer.Transfer(mode, "m_LightmapsMode");
    transfer.Align();
    transfer.Transfer(m_GISettings, "m_GISettings");
    transfer.Transfer(m_RuntimeCPUUsage, "m_RuntimeCPUUsage");
    if constexpr (TransferFunction::kIsReadingByTypeTree)
    {
        // The two version tests build on each other. Data of version 1 passes both: its mode is
        // forced to 1, and its baked and real-time switches are set to on and off, whatever was
        // read.
        if (transfer.StoredVersionAtMost(3))
            mode = 1;
        if (transfer.StoredVersionAtMost(1))
        {
            m_GISettings.m_EnableBakedLightmaps = true;
            m_GISettings.m_EnableRealtimeLightmaps = false;
        }
    }
    if constexpr (TransferFunction::kIsReading)
        m_Shared.SetLightmapsMode(mode);
}
ORVAN_IMPLEMENT_SERIALIZE(LightmapSettings)

void LightmapSettings::Reset()
{
    Super::Reset();
    m_RuntimeCPUUsage = 25;
    m_GISettings = GISettings();
}

// Loading brings in just the texture references. The packed IDs derived from them are built here,
// once the data has been read.
void LightmapSettings::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    RebuildLightmapTextureIDs();
}

LightProbes* LightmapSettings::GetLightProbes() const { return m_LightProbeData; }

// Stores the pointer without taking ownership, so the set has to outlive its use here or be
// replaced first. Omitting the reference resets the serialized one to its default.
void LightmapSettings::SetLightProbes(LightProbes* probes, PPtr<LightProbesReferenceTarget> reference)
{
    m_LightProbeData = probes;
    m_LightProbes = reference;
}

bool LightmapSettings::HasLightProbes() const { return m_LightProbeData && !m_LightProbeData->positions.empty(); }
bool LightmapSettings::HasLightProbeTetrahedra() const { return m_LightProbeData && !m_LightProbeData->tetrahedra.empty(); }

Vector4f LightmapSettings::GetLightmapDecodeValues() const
{
    const Texture2D* first = m_Lightmaps.empty() ? nullptr : static_cast<Texture2D*>(m_Lightmaps[0].m_Lightmap);
    // Lightmaps of this engine are stored as plain colour (usage 0).
    const bool linear = first && GetActiveColorSpace() == kLinearColorSpace && first->GetStoredColorSpace() != 0;
    const TextureDecodeValues v = GetTextureDecodeValues(0, linear);
    return Vector4f(v.x, v.y, v.z, v.w);
}

Vector4f LightmapSettings::GetRealtimeLightmapDecodeValues()
{
    return Vector4f(5.0f, GetActiveColorSpace() == kGammaColorSpace ? 0.45454547f : 1.0f, 0.0f, 0.0f);
}

int32_t TextureIDOrBlack(const Texture* texture)
{
    return texture ? static_cast<int32_t>(texture->GetTextureID()) : static_cast<int32_t>(GetBlackTextureID());
}

// Packs one entry per lightmap, in list order, so a renderer's baked index also selects its
// texture IDs. A missing texture gets the black texture's ID instead of being skipped, because a
// gap would move all later entries.
void LightmapSettings::RebuildLightmapTextureIDs()
{
    std::vector<uint64_t> ids;
    ids.reserve(m_Lightmaps.size());
    for (const LightmapData& d : m_Lightmaps)
        ids.push_back(SharedLightmapSettingsData::PackLightmapTextureIDs(TextureIDOrBlack(static_cast<Texture2D*>(d.m_Lightmap)),
                                                                         TextureIDOrBlack(static_cast<Texture2D*>(d.m_IndirectLightmap))));
    m_Shared.SetLightmapTextureIDs(ids.data(), static_cast<int32_t>(ids.size()));
}

void LightmapSettings::SetRealtimeGITextures(const GISystemTextureIDs* entries, int32_t count)
{
    m_Shared.SetGISystemTextureIDs(entries, count);
}

// Without ranges no lightmap belongs to a scene, so RemoveLightmaps finds nothing to remove until
// AppendLightmaps or AssignSceneRanges records a range.
void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    m_LightmapRanges.clear();
    RebuildLightmapTextureIDs();
}

// Adds the lightmaps at the end and records which scene they belong to. An empty list succeeds
// without recording a range, and a refused one leaves the list unchanged.
bool LightmapSettings::AppendLightmaps(int32_t scene, const std::vector<LightmapData>& lightmaps)
{
    const int64_t n = static_cast<int64_t>(lightmaps.size());
    if (n <= 0)
        return true;
    const int64_t previous = static_cast<int64_t>(m_Lightmaps.size());
    // The sum is taken in 64 bits, so it can't wrap before the test. With 65530 lightmaps present,
    // 3 more are accepted and 4 are refused.
    if (previous + n >= 65534)
    {
        ErrorStringObject(FormatString(kLightmapLimitMessageFormat, static_cast<int>(n), kLightmapSettingsLimit).c_str(), GetInstanceID());
        return false;
    }
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.end());
    m_LightmapRanges.push_back(SceneRange{scene, static_cast<int32_t>(previous), static_cast<int32_t>(n)});
    RebuildLightmapTextureIDs();
    return true;
}

// Removes the scene's lightmaps and returns how the indices behind them must move. With ranges
// 0-2, 3-4 and 5-8, removing the middle one erases entries 3 and 4, moves the last range's start
// from 5 to 3 and returns first 5 with amount -2. A default shift is returned when the scene has
// no range, or when its range was the last and nothing follows it.
IndexShift LightmapSettings::RemoveLightmaps(int32_t scene)
{
    size_t k = 0;
    while (k < m_LightmapRanges.size() && m_LightmapRanges[k].scene != scene)
        ++k;
    if (k == m_LightmapRanges.size())
        return IndexShift();
    const SceneRange range = m_LightmapRanges[k];
    // Start and end are clamped to the list, so the erase stays within bounds even if a range no
    // longer matches the list's length.
    const size_t first = std::min(static_cast<size_t>(std::max(range.first, 0)), m_Lightmaps.size());
    const size_t end = std::min(first + static_cast<size_t>(std::max(range.count, 0)), m_Lightmaps.size());
    m_Lightmaps.erase(m_Lightmaps.begin() + static_cast<std::ptrdiff_t>(first), m_Lightmaps.begin() + static_cast<std::ptrdiff_t>(end));
    m_LightmapRanges.erase(m_LightmapRanges.begin() + static_cast<std::ptrdiff_t>(k));
    // Ranges are stored in list order, so the ones that need to move are exactly those that
    // followed the erased one.
    for (size_t i = k; i < m_LightmapRanges.size(); ++i)
        m_LightmapRanges[i].first -= range.count;
    RebuildLightmapTextureIDs();
    if (k == m_LightmapRanges.size())
        return IndexShift();
    return IndexShift{static_cast<uint32_t>(range.first + range.count), -range.count};
}

// Gives the whole content to one scene, as after a non-additive load. Ten lightmaps become the
// single range starting at 0 with count 10, which a later unload can remove.
void LightmapSettings::AssignSceneRanges(int32_t scene)
{
    m_EnlightenSceneMapping.ResetSceneRanges(scene);
    if (!m_Lightmaps.empty())
    {
        m_LightmapRanges.clear();
        m_LightmapRanges.push_back(SceneRange{scene, 0, static_cast<int32_t>(m_Lightmaps.size())});
    }
}

void LightmapSettings::OnSceneLoaded(int32_t scene, const std::vector<Object*>& loadedObjects, int loadMode)
{
    LightmapSettings* A = GetLightmapSettingsIfExists();
    if (loadMode == kLoadSceneAdditive)
        MergeAdditiveScene(scene, loadedObjects);
    else if (A)
        A->AssignSceneRanges(scene);
    // The listener is told last, so it finds the mapping already merged or assigned.
    if (IEnlighten* gi = GetLightmapSettingsGIListener())
        gi->SceneLightingDataAdded(scene);
}

void LightmapSettings::OnSceneUnloaded(int32_t scene)
{
    LightmapSettings* A = GetLightmapSettingsIfExists();
    if (!A)
        return;
    EnlightenSceneMapping& mapping = A->GetSceneMapping();
    IndexShift atlasShift;
    const int range = mapping.FindSceneRange(scene);
    if (range >= 0)
        atlasShift = mapping.RemoveScene(range);
    const IndexShift lightmapShift = A->RemoveLightmaps(scene);
    if (IEnlighten* gi = GetLightmapSettingsGIListener())
        gi->LightingDataChanged(std::string());
    // When the unloaded scene was last in both lists, no remaining index changes and the search
    // through all renderers is avoided.
    if (atlasShift.amount == 0 && lightmapShift.amount == 0)
        return;
    dynamic_array<Object*> renderers(kMemTempAlloc);
    FindLoadedObjectsOfClass(ClassID(Renderer), renderers);
    for (Object* o : renderers)
        if (!o->IsPersistent())
            ApplyShiftToRenderer(*static_cast<Renderer*>(o), lightmapShift, atlasShift);
}

// Carries the merged lighting over to the settings of the newly active scene, so indices that
// renderers already hold still point at the same entries. The lightmaps mode, GI settings and CPU
// usage of the next scene are not copied.
void LightmapSettings::OnActiveSceneChanged(LightmapSettings* S, LightmapSettings* D)
{
    if (!S || !D)
        return;
    D->SetLightProbes(S->m_LightProbeData, S->m_LightProbes);
    if (S != D)
    {
        D->m_Lightmaps = S->m_Lightmaps;
        D->m_LightmapRanges = S->m_LightmapRanges;
        D->m_EnlightenSceneMapping = S->m_EnlightenSceneMapping;
    }
    D->RebuildLightmapTextureIDs();
    SharedLightmapSettingsData& from = S->GetSharedData();
    // A copy first: when S and D are one object the call replaces the array it reads.
    std::vector<GISystemTextureIDs> gi(from.m_GISystemTextureIDs, from.m_GISystemTextureIDs + from.m_GISystemCount);
    D->SetRealtimeGITextures(gi.data(), static_cast<int32_t>(gi.size()));
}

namespace
{
// Held as a plain pointer and not owned. While it is null, scene changes are simply not reported.
IEnlighten* s_GIListener = nullptr;
}
IEnlighten* GetLightmapSettingsGIListener() { return s_GIListener; }
void SetLightmapSettingsGIListener(IEnlighten* listener) { s_GIListener = listener; }

LightmapSettings* GetLightmapSettingsIfExists()
{
    Object* o = GetManagerIfExists(kLightmapSettings);
    return o && o->Is<LightmapSettings>() ? static_cast<LightmapSettings*>(o) : nullptr;
}

LightProbes* GetActiveLightProbes()
{
    LightmapSettings* settings = GetLightmapSettingsIfExists();
    return settings ? settings->GetLightProbes() : nullptr;
}

void RegisterLightmapSettingsSceneCallbacks()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.sceneLoaded.Register(&SceneLoadedCallback);
    callbacks.sceneUnloaded.Register(&SceneUnloadedCallback);
    callbacks.activeSceneChanged.Register(&ActiveSceneChangedCallback);
}

void UnregisterLightmapSettingsSceneCallbacks()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.sceneLoaded.Unregister(&SceneLoadedCallback);
    callbacks.sceneUnloaded.Unregister(&SceneUnloadedCallback);
    callbacks.activeSceneChanged.Unregister(&ActiveSceneChangedCallback);
}
