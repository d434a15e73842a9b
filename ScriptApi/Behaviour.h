#pragma once
// OrvanEngine.Behaviour: a component that can be enabled and disabled.
#include "ScriptApi/Component.h"

namespace OrvanEngine
{
class Behaviour : public Component
{
};
} // namespace OrvanEngine
