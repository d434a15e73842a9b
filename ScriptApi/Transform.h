#pragma once
// OrvanEngine.Transform: position, rotation, scale and parenting of a game object.
#include "ScriptApi/Component.h"

namespace OrvanEngine
{
class Transform : public Component
{
};
} // namespace OrvanEngine
