// The internal calls of OrvanEngine.AssetBundle and AssetBundleCreateRequest,
// and the class test the bundle's typed loads use.
#include "Runtime/Scripting/Bindings/AssetBundleBindings.h"

#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Loading/AssetBundles/AssetBundle.h"
#include "Runtime/Loading/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/Loading/AssetBundles/AssetBundleManager.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/SceneBindings.h"
#include "Runtime/Scripting/Bindings/ScriptClassMapping.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"

using OrvanEngine::ArrayBase;
using OrvanEngine::RegisterInternalCall;
using OrvanEngine::Ref;
using OrvanEngine::ScriptClass;
using OrvanEngine::ScriptObject;
using OrvanEngine::String;

namespace
{
// Turns the integer kept by a script request back into its create operation. The dynamic_cast
// yields null both for a missing operation and for one of another kind, such as an asset request,
// so both raise the same null reference error.
AssetBundleLoadFromAsyncOperation& RequestOf(intptr_t handle)
{
    auto* op = dynamic_cast<AssetBundleLoadFromAsyncOperation*>(AsyncOperationFromHandle(handle));
    if (!op)
        OrvanEngine::RaiseNullException("GetRef");
    return *op;
}

// A load that produced no object reaches the script as a null reference, not as an exception.
Ref<ScriptObject> WrapperOf(::Object* object)
{
    return object ? GetScriptingObjectFor(object) : Ref<ScriptObject>();
}

// The wrapper's class is fixed here to AssetBundleCreateRequest, the class whose getters go
// through RequestOf and therefore expect exactly this kind of operation.
Ref<ScriptObject> NewRequest(AssetBundleLoadFromAsyncOperation* op)
{
    return WrapAsyncOperation(op, GetCoreScriptingClasses().assetBundleCreateRequest);
}

// A null path is not refused here: binding::UTF8 turns it into an empty string, and the loader
// gets that.
Ref<ScriptObject> LoadFromFile(const String* path, uint32_t crc, uint64_t offset)
{
    return WrapperOf(LoadAssetBundleFromFile(binding::UTF8(path), crc, offset));
}

Ref<ScriptObject> LoadFromFileAsync(const String* path, uint32_t crc, uint64_t offset)
{
    return NewRequest(LoadAssetBundleFromFileAsync(binding::UTF8(path), crc, offset));
}

// The null test must come before Data() and Length() are read. An empty array passes it and
// reaches the loader with a size of 0.
Ref<ScriptObject> LoadFromMemory(const ArrayBase* binary, uint32_t crc)
{
    if (!binary)
        OrvanEngine::RaiseArgumentNullException("binary");
    return WrapperOf(LoadAssetBundleFromMemory(binary->Data(), size_t(binary->Length()), crc));
}

// Makes the same null check before any operation exists, so a null array raises at once in the
// caller and not later through the request.
Ref<ScriptObject> LoadFromMemoryAsync(const ArrayBase* binary, uint32_t crc)
{
    if (!binary)
        OrvanEngine::RaiseArgumentNullException("binary");
    return NewRequest(LoadAssetBundleFromMemoryAsync(binary->Data(), size_t(binary->Length()), crc));
}

// Checks run in a fixed order: the bundle's wrapper, then the streamed scene flag, then the type.
// A null type on a streamed scene bundle therefore reports the invalid operation, not the null
// reference.
Ref<ArrayBase> LoadAssetWithSubAssets(const ScriptObject* self, const String* name, const ScriptObject* type)
{
    AssetBundle& bundle = binding::NativeOf<AssetBundle>(self);
    if (bundle.m_IsStreamedSceneAssetBundle)
        OrvanEngine::RaiseInvalidOperationException("This method cannot be used on a streamed scene AssetBundle.");
    if (!type)
        OrvanEngine::RaiseNullException("(null)");
    const ScriptClass* klass = OrvanEngine::ClassFromTypeObject(type);
    std::vector<::Object*> found;
    // The name passes through c_str(), so it ends at the first zero character. A null name arrives
    // as an empty string.
    bundle.LoadAssetWithSubAssets(core::string(binding::UTF8(name).c_str()), klass, found);
    // The array's element class is the engine's Object whatever type was asked for, so callers
    // must not expect an array of the requested class.
    return CreateScriptingObjectArray(found.data(), found.size(), GetCoreScriptingClasses().object);
}

// NativeOf raises for a null or dead wrapper before the unload starts. The flag is handed on
// unchanged.
void Unload(const ScriptObject* self, bool unloadAllLoadedObjects)
{
    UnloadAssetBundle(&binding::NativeOf<AssetBundle>(self), unloadAllLoadedObjects);
}

// Gives null to the script when the operation has no bundle to show; only a wrong or missing
// operation raises.
Ref<ScriptObject> Request_GetAssetBundle(intptr_t handle)
{
    return WrapperOf(RequestOf(handle).GetAssetBundle());
}
uint32_t Request_GetCompatibilityChecks(intptr_t handle)
{
    return RequestOf(handle).GetCompatibilityChecks();
}
void Request_SetCompatibilityChecks(intptr_t handle, uint32_t checks)
{
    RequestOf(handle).SetCompatibilityChecks(checks);
}

// A bundle's asset request is an operation that also carries the request's entries.
AssetBundleAssetRequest& AssetRequestOf(intptr_t handle)
{
    // As in RequestOf, a null operation and one of another kind both end in the null reference
    // error below. A create request's handle is refused here, since it carries no asset entries.
    auto* request = dynamic_cast<AssetBundleAssetRequest*>(AsyncOperationFromHandle(handle));
    if (!request)
        OrvanEngine::RaiseNullException("GetRef");
    return *request;
}

// Reads the single loaded asset, and answers null when there is none.
Ref<ScriptObject> AssetRequest_GetAsset(intptr_t handle)
{
    return WrapperOf(AssetRequestOf(handle).GetLoadedAsset());
}

// Builds a new array on each call, so a script that reads the property in a loop allocates every
// time and never shares an array with an earlier read.
Ref<ArrayBase> AssetRequest_GetAllAssets(intptr_t handle)
{
    std::vector<::Object*> loaded;
    AssetRequestOf(handle).GetLoadedAssets(loaded);
    return CreateScriptingObjectArray(loaded.data(), loaded.size(), GetCoreScriptingClasses().object);
}

// A bundle's asset passes a typed load when its wrapper's class derives from the type.
bool ObjectIsOfScriptClass(::Object* object, const void* scriptClass)
{
    // No class means an untyped load, which every object passes without a wrapper being fetched.
    if (!scriptClass)
        return true;
    // The test needs the wrapper because the script class is known from it and not from the native
    // object. An object that gets no wrapper fails the test.
    Ref<ScriptObject> wrapper = GetScriptingObjectFor(object);
    const ScriptClass* requested = static_cast<const ScriptClass*>(scriptClass);
    // For a requested class A, a wrapper of class A passes by the equality test and one of a class
    // derived from A by the subclass test; a wrapper of A's base class fails.
    return wrapper && (wrapper->GetScriptClass() == requested || OrvanEngine::ScriptClassIsSubclassOf(wrapper->GetScriptClass(), requested));
}
} // namespace

// Each string names the script method that the function serves, and the function's parameters must
// agree with that method's declaration, because nothing here checks one against the other.
// Instance calls take the wrapper or its integer handle first.
void RegisterAssetBundleBindings()
{
    RegisterInternalCall("OrvanEngine.AssetBundle::LoadFromFile", &LoadFromFile);
    RegisterInternalCall("OrvanEngine.AssetBundle::LoadFromFileAsync_Internal", &LoadFromFileAsync);
    RegisterInternalCall("OrvanEngine.AssetBundle::LoadFromMemory_Internal", &LoadFromMemory);
    RegisterInternalCall("OrvanEngine.AssetBundle::LoadFromMemoryAsync_Internal", &LoadFromMemoryAsync);
    RegisterInternalCall("OrvanEngine.AssetBundle::LoadAssetWithSubAssets_Internal", &LoadAssetWithSubAssets);
    RegisterInternalCall("OrvanEngine.AssetBundle::Unload", &Unload);
    RegisterInternalCall("OrvanEngine.AssetBundleCreateRequest::get_assetBundle", &Request_GetAssetBundle);
    RegisterInternalCall("OrvanEngine.AssetBundleCreateRequest::get_compatibilityChecks", &Request_GetCompatibilityChecks);
    RegisterInternalCall("OrvanEngine.AssetBundleCreateRequest::set_compatibilityChecks", &Request_SetCompatibilityChecks);
    RegisterInternalCall("OrvanEngine.AssetBundleRequest::get_asset", &AssetRequest_GetAsset);
    RegisterInternalCall("OrvanEngine.AssetBundleRequest::get_allAssets", &AssetRequest_GetAllAssets);
}

// Hands the class test to the bundle code, which knows script classes only as untyped pointers. It
// must be installed before typed loads that rely on it.
void InstallAssetBundleScriptingHooks()
{
    SetAssetBundleTypeFilter(&ObjectIsOfScriptClass);
}
