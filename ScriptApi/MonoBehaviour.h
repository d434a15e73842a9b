#pragma once
// OrvanEngine.MonoBehaviour: the base of every script component of the game.
// The C++ object of a game class deriving from it is the script instance of its
// native script component.
#include "ScriptApi/Behaviour.h"

namespace OrvanEngine
{
class MonoBehaviour : public Behaviour
{
};
} // namespace OrvanEngine
