#pragma once
// GC handles: 32-bit numbers that keep (strong) or observe (weak) a script
// object. The engine keeps one strong handle per native object on its wrapper.
// Safe from any thread.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace OrvanEngine
{
uint32_t ScriptHandleNew(ScriptObject* object, bool weak = false);
// The object (a new reference), or null for a freed handle or a collected target.
Ref<ScriptObject> ScriptHandleGetTarget(uint32_t handle);
// The object without taking a count (strong handles only keep it alive).
ScriptObject* ScriptHandleGetTargetRaw(uint32_t handle);
void ScriptHandleFree(uint32_t handle);
size_t ScriptHandleLiveCount();
} // namespace OrvanEngine
