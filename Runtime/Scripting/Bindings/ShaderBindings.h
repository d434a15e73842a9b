#pragma once
// The internal calls of OrvanEngine.Shader, Material, ShaderVariantCollection and SortingLayer, and the pass
// state the immediate draws read: the material whose pass script code set last,
// and which program inputs read which vertex channels for that pass.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

void RegisterMaterialBindings();
void RegisterShaderBindings();
void RegisterSortingLayerBindings();

struct ScriptPassState
{
    int32_t materialInstanceID = 0;   // 0: no pass set yet
    ChannelAssignments channels;
};
const ScriptPassState& GetScriptPassState();
