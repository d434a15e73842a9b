#include "Runtime/Animation/AnimatorBindings.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Animation/AnimatorHash.h"

namespace
{
int32_t Animator_StringToHash(const OrvanEngine::String* name)
{
    return name ? AnimatorStringToHashUnits(name->Units().data(), name->Units().size()) : 0;
}
} // namespace

void RegisterAnimatorBindings()
{
    OrvanEngine::RegisterInternalCall("OrvanEngine.Animator::StringToHash", &Animator_StringToHash);
}
