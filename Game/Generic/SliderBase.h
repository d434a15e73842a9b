#pragma once
// The common base of the two components that slide something: the animated slider
// (a value) and the panel slider (a panel). It has no fields or behaviour of its own;
// a query for it finds either.
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class SliderBase : public OrvanEngine::MonoBehaviour
{
};
} // namespace Game
