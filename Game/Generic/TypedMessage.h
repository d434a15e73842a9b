#pragma once
// The typed value messages' base, as far as the game's other subsystems need
// it: a message is run as a routine that the runner steps; the message types
// of the scripted steps derive from it and supply their effect.
#include "ScriptApi/System.h"

namespace Game
{
class TypedMessage : public OrvanEngine::ScriptObject
{
public:
    // The routine that performs the message (none by default).
    virtual OrvanEngine::Ref<OrvanEngine::ScriptObject> Run() { return nullptr; }
    // What the message does.
    virtual void Apply() {}
};
} // namespace Game
