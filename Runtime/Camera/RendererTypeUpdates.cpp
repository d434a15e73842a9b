/*
 * Sorts the renderers a camera's cull left visible into one list per renderer type, then passes
 * each list that isn't empty to the callback of that type, along with the camera and its
 * world-to-camera matrix.
 */
#include "Runtime/Camera/RendererTypeUpdates.h"

#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"

void UpdateVisibleRenderersForCamera(const CullResults& results, Camera& camera)
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    bool any = false;
    for (int t = 0; t < EngineCallbacks::kRendererTypeCallbackCount; ++t)
        any = any || callbacks.HasRendererTypeCallbacks(t);
    if (!any)
        return;
    const RendererScene& scene = GetRendererScene();
    const SceneNode* nodes = scene.GetNodes();
    const size_t nodeCount = scene.GetNodeCount();
    // The lists keep their capacity from one camera to the next, so steady frames allocate
    // nothing; a callback that renders a camera itself gets lists of its own.
    using TypeLists = std::vector<BaseRenderer*>[EngineCallbacks::kRendererTypeCallbackCount];
    static TypeLists s_Kept;
    static bool s_InUse = false;
    TypeLists own;
    // The outermost call takes the kept lists and is the one that clears the flag. A nested call
    // finds it set, works on its own lists and leaves the flag alone, so the outer lists aren't
    // cleared while a callback holds their pointers.
    const bool useKept = !s_InUse;
    std::vector<BaseRenderer*>* byType = useKept ? s_Kept : own;
    for (int t = 0; t < EngineCallbacks::kRendererTypeCallbackCount; ++t)
        byType[t].clear();
    s_InUse = true;
    for (uint32_t index : results.visibleNodes)
    {
        // Indices past the node array and nodes that lost their renderer are skipped.
        if (index >= nodeCount || !nodes[index].renderer)
            continue;
        const int type = nodes[index].renderer->GetRendererType();
        if (callbacks.HasRendererTypeCallbacks(type))
            byType[type].push_back(nodes[index].renderer);
    }
    for (int t = 0; t < EngineCallbacks::kRendererTypeCallbackCount; ++t)
        if (!byType[t].empty())
            callbacks.rendererTypeCameraUpdate[t].Invoke(byType[t].data(), static_cast<int>(byType[t].size()), &camera, camera.GetWorldToCameraMatrix());
    if (useKept)
        s_InUse = false;
}
