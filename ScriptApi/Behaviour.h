#pragma once
// OrvanEngine.Behaviour: a component that can be enabled and disabled.
#include "ScriptApi/Component.h"

namespace OrvanEngine
{
class Behaviour : public Component
{
public:
    bool get_enabled() const;
    void set_enabled(bool value);
    // Enabled, and its game object active in the hierarchy.
    bool get_isActiveAndEnabled() const;
};
} // namespace OrvanEngine
