#pragma once
// The windows and contents of this folder made in code with every part their
// classes read, for a bundle without their prefabs; a prefab takes over as soon
// as the bundle has one.
#include <cstdint>

#include "Game/Menus/MenuBase.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
struct WindowBuilder
{
    // None for a window id this folder has no class for.
    static OrvanEngine::Ref<CanvasMenuBase> Build(int32_t id);
    // None for a content id this folder has no class for.
    static OrvanEngine::Ref<OrvanEngine::GameObject> BuildContent(int32_t id);
    static bool Builds(int32_t id);
};
} // namespace Game
