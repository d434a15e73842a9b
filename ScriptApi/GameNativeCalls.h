#pragma once
// The game's own native entry points (its phone code), found by the script name
// they are bound under. Null when this build binds none of that name and type,
// so game code keeps a fallback of its own.
#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine
{
template <class F>
F* FindGameNativeCall(const char* name)
{
    const InternalCallEntry* entry = ResolveInternalCall(name);
    if (!entry || entry->type != GetInternalCallTypeTag<F>())
        return nullptr;
    return reinterpret_cast<F*>(entry->function);
}
} // namespace OrvanEngine
