// The 2D half of ScriptApi/Tests/PhysicsFacingWorld.h.
#include "Runtime/Physics2D/Physics2DBindings.h"
#include "ScriptApi/Tests/PhysicsFacingWorld.h"

namespace OrvanEngine::scripttest
{
void EnsurePhysics2DFacingBindings()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterPhysics2DBindings();
}
} // namespace OrvanEngine::scripttest
