#include "ScriptApi/Gradient.h"

#include <cstdio>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace OrvanEngine
{
Gradient::Gradient()
{
    static InternalCall<void(Gradient*)> ic{"OrvanEngine.Gradient::Init()"};
    ic(this);
}

// The finaliser: a destructor cannot raise, so a failed release is reported and dropped.
Gradient::~Gradient()
{
    static InternalCall<void(Gradient*)> ic{"OrvanEngine.Gradient::Cleanup()"};
    try
    {
        ic(this);
    }
    catch (const ScriptException& e)
    {
        std::fprintf(stderr, "Gradient release failed: %s\n", e.what());
    }
}
} // namespace OrvanEngine
