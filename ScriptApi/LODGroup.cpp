/*
 * Forwards the group's calls to the engine with the group itself as first argument, and registers
 * both classes with the script image.
 */
#include "ScriptApi/LODGroup.h"

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine
{
void LODGroup::RecalculateBounds()
{
    static InternalCall<void(const ScriptObject*)> ic{"OrvanEngine.LODGroup::RecalculateBounds()"};
    ic(this);
}

void LODGroup::SetLODs(const Ref<Array<Ref<LOD>>>& lods)
{
    static InternalCall<void(const ScriptObject*, const Array<Ref<LOD>>*)> ic{"OrvanEngine.LODGroup::SetLODs(OrvanEngine.LOD[])"};
    ic(this, lods.Get());
}

void LODGroup::ForceLOD(int32_t index)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{"OrvanEngine.LODGroup::ForceLOD(System.Int32)"};
    ic(this, index);
}

void RegisterLODGroupClasses(ScriptImageBuilder& img)
{
    // Each name is tied to its member by pointer, so a new LOD field needs its own entry here.
    img.Class<LOD>("OrvanEngine", "LOD", kScriptClassSealed)
        .Field("screenRelativeTransitionHeight", &LOD::screenRelativeTransitionHeight)
        .Field("fadeTransitionWidth", &LOD::fadeTransitionWidth)
        .Field("renderers", &LOD::renderers);
    // Only the base is named: LODGroup declares no fields of its own.
    img.Class<LODGroup>("OrvanEngine", "LODGroup").Base<Component>();
}
} // namespace OrvanEngine
