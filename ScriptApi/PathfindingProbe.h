#pragma once
// The probe a grid scan uses when its system has none of its own: the 3D
// physics queries of the script API.
#include "ScriptApi/Pathfinding.h"

namespace Pathfinding
{
GraphCollisionProbe& DefaultGraphCollisionProbe();
} // namespace Pathfinding
