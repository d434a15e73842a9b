#pragma once
// OrvanEngine.SceneManagement and the async operation's properties.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"
void RegisterSceneBindings();
// The scene events reaching script code and the loading thread's attachment.
void InstallSceneScriptingHooks();

namespace OrvanEngine
{
struct ScriptClass;
class ScriptObject;
template <class T>
class Ref;
} // namespace OrvanEngine
class AsyncOperation;
// A new script object of the class (AsyncOperation or a subclass) whose handle
// takes over the caller's reference to the operation; null when none is made.
OrvanEngine::Ref<OrvanEngine::ScriptObject> WrapAsyncOperation(::AsyncOperation* operation, const OrvanEngine::ScriptClass* klass);
// The engine operation behind a script operation's handle, or null.
::AsyncOperation* AsyncOperationFromHandle(intptr_t handle);
