#pragma once
// Levels of detail of a game object: the LOD records script code hands to its
// group, and the group's calls. A record holds references, so it is a sealed class.
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/Renderer.h"

namespace OrvanEngine
{
class LOD : public ScriptObject
{
public:
    LOD() = default;
    LOD(float screenRelativeTransitionHeight, Ref<Array<Ref<Renderer>>> renderers)
        : screenRelativeTransitionHeight(screenRelativeTransitionHeight), renderers(std::move(renderers))
    {
    }

    float screenRelativeTransitionHeight = 0.0f;
    float fadeTransitionWidth = 0.0f;
    Ref<Array<Ref<Renderer>>> renderers;
};

class LODGroup : public Component
{
public:
    void RecalculateBounds();
    // At most eight records, each smaller in height than the one before.
    void SetLODs(const Ref<Array<Ref<LOD>>>& lods);
    // Shows the level of that index only; a negative index ends the forcing.
    void ForceLOD(int32_t index);
};

void RegisterLODGroupClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
