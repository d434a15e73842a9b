/*
 * Draws the GI overlay from a hook that runs after a camera. The start-up entry creates the single
 * state and installs the hook, which passes the state and the current time to the draw function.
 * That function may step to the next candidate, rebuilds the texture if its key has changed, then
 * draws the target's box and the texture view. The state keeps instance IDs instead of pointers,
 * so an object destroyed elsewhere shows up as a failed lookup.
 */
#include "Runtime/GI/GIDebugVisualisation.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIDebugTextures.h"
#include "Runtime/Graphics/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Terrain/TerrainManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/BaseObject.h"

namespace
{
constexpr int32_t kClassMeshRendererGI = 23, kClassTerrainGI = 218;
GIDebugVisualisation* g_GIDebugState = nullptr;

// The ID is cleared even when the object is already gone, so the state never keeps a stale one.
void DestroyOwnedTexture(GIDebugVisualisation& state)
{
    if (Object* t = state.texture ? FindObjectByInstanceID(state.texture) : nullptr)
        DestroyObject(t);
    state.texture = 0;
}

void DrawAfterCamera(Camera&)
{
    if (GIDebugVisualisation* state = GetGIDebugVisualisation())
    {
        TimeManager* time = GetTimeManagerIfExists();
        // Without a time manager the time is 0, which is not later than the initial nextStepTime,
        // so a fresh state does not step.
        DrawGIDebugVisualisation(*state, time ? time->GetRealtimeSinceStartup() : 0.0);
    }
}

void CreateAtStart(void*) { CreateGIDebugVisualisation(); }
void DestroyAtCleanup(void*) { DestroyGIDebugVisualisation(); }
StaticInitCleanupEntry s_GIDebugState(&CreateAtStart, &DestroyAtCleanup, 0);
} // namespace

bool HasGIDebugVisualisation() { return g_GIDebugState != nullptr; }
GIDebugVisualisation* GetGIDebugVisualisation() { return g_GIDebugState; }

void CreateGIDebugVisualisation()
{
    // A second call changes nothing, so the current target and texture survive it.
    if (g_GIDebugState)
        return;
    g_GIDebugState = new GIDebugVisualisation();
    SetCameraOverlayHook(&DrawAfterCamera);
}

void DestroyGIDebugVisualisation()
{
    if (!g_GIDebugState)
        return;
    // The hook goes first so that no camera calls in during the teardown, and the texture goes
    // before the state because its ID is stored there.
    SetCameraOverlayHook(nullptr);
    DestroyOwnedTexture(*g_GIDebugState);
    ReleaseGIDebugMaterials();
    delete g_GIDebugState;
    g_GIDebugState = nullptr;
}

// Candidates come in the order of the mapping's renderer list, which is what the state's index
// counts in. An entry whose object cannot be found is still listed; the step function deals with
// it.
std::vector<GIDebugCandidate> CollectGIDebugCandidates()
{
    std::vector<GIDebugCandidate> out;
    LightmapSettings* settings = GetLightmapSettingsIfExists();
    if (!settings)
        return out;
    const EnlightenSceneMapping& mapping = settings->GetSceneMapping();
    for (const EnlightenRendererInformation& entry : mapping.m_Renderers)
    {
        const int32_t id = entry.renderer.GetInstanceID();
        Object* o = id ? FindObjectByInstanceID(id) : nullptr;
        if (entry.systemId < 0 || size_t(entry.systemId) >= mapping.m_Systems.size())
            continue;
        // A chunked terrain is listed once, by the first system of its grid.
        if (o && o->GetClassID() == kClassTerrainGI)
        {
            // If the grid starts at system 10, the entry for 10 is kept and those for 11 and 12
            // are skipped.
            const TerrainChunksFound chunks = mapping.FindTerrainChunks(id);
            if (chunks.found && entry.systemId != chunks.firstSystem)
                continue;
        }
        out.push_back(GIDebugCandidate{id, mapping.m_Systems[size_t(entry.systemId)].inputSystemHash.value});
    }
    return out;
}

void StepGIDebugVisualisation(GIDebugVisualisation& state, int32_t step)
{
    const std::vector<GIDebugCandidate> list = CollectGIDebugCandidates();
    const int32_t n = int32_t(list.size());
    if (n == 0)
        return;
    // The remainder lies between -n and n, so one correction either way is enough for an index in
    // range. With n = 5, index 1 and step -7 give 1 - 2 = -1, which becomes 4.
    int32_t index = state.index + step % n;
    if (index >= n)
        index -= n;
    if (index < 0)
        index += n;
    // The list is collected anew on each step and may have shrunk. With n = 3, an old index of 9
    // and step 1 give 10, then 7, which is cut to 2.
    index = index < 0 ? 0 : index > n - 1 ? n - 1 : index;
    state.index = index;
    const GIDebugCandidate& c = list[size_t(index)];
    // The index has already moved, so a candidate without a live object leaves the old target
    // shown and the next step goes past it.
    if (c.object && FindObjectByInstanceID(c.object))
    {
        state.target = c.object;
        state.systemGuid = c.systemGuid;
    }
}

void RefreshGIDebugTexture(GIDebugVisualisation& state)
{
    EnlightenRuntimeManager* manager = GetRealtimeGIManager();
    if (!manager)
        return;
    const Hash128 key = GetDebugTextureKey(*manager, state.systemGuid, state.textureType);
    // A matching key with texture 0 means the last build for this key gave nothing; it is not
    // tried again until the key changes. A texture that was destroyed elsewhere is rebuilt.
    if (key == state.textureKey && (state.texture == 0 || FindObjectByInstanceID(state.texture)))
        return;
    state.textureKey = Hash128();
    DestroyOwnedTexture(state);
    if (Texture2D* t = BuildDebugTexture(*manager, state.systemGuid, state.textureType))
        state.texture = t->GetInstanceID();
    state.textureKey = key;
}

bool GetGIDebugTargetBounds(Object& target, AABB& bounds)
{
    if (target.GetClassID() == kClassMeshRendererGI)
    {
        // The class ID test above is what makes this cast valid.
        static_cast<Renderer&>(target).GetWorldBounds(bounds);
        return true;
    }
    ITerrainManager* terrains = target.GetClassID() == kClassTerrainGI ? GetITerrainManager() : nullptr;
    if (!terrains)
        return false;
    bounds = terrains->GetWorldBounds(target);
    return true;
}

void DrawGIDebugVisualisation(GIDebugVisualisation& state, double now)
{
    if (!GetRealtimeGIManager())
        return;
    if (state.cycling && !state.paused && now > state.nextStepTime)
    {
        // Counted from now and not from the missed due time, so a long pause causes one step and
        // no burst: due at 10, drawn at 13.5, the next comes after 15.5.
        state.nextStepTime = now + state.interval;
        StepGIDebugVisualisation(state, 1);
    }
    Object* target = state.target ? FindObjectByInstanceID(state.target) : nullptr;
    if (!target)
        return;
    RefreshGIDebugTexture(state);
    Object* textureObject = state.texture ? FindObjectByInstanceID(state.texture) : nullptr;
    Texture* texture = textureObject ? static_cast<Texture*>(textureObject) : nullptr;
    if (!texture)
        return;
    // The filter mode is changed just for this draw and put back at the end.
    const int previousFilter = texture->GetSettings().m_FilterMode;
    texture->SetFilterMode(state.filterMode);
    AABB bounds;
    if (GetGIDebugTargetBounds(*target, bounds))
    {
        const float centre[3] = {bounds.m_Center.x, bounds.m_Center.y, bounds.m_Center.z};
        const float extents[3] = {bounds.m_Extent.x, bounds.m_Extent.y, bounds.m_Extent.z};
        DrawBoundsBox(centre, extents);
    }
    // The target is looked up again after the refresh and the box instead of reusing the earlier
    // pointer. If it has gone, the view is skipped but the filter mode is still restored.
    if ((target = FindObjectByInstanceID(state.target)) != nullptr)
        DrawDebugTextureView(texture, 1, target, state.textureType, 1.0f);
    texture->SetFilterMode(previousFilter);
}
