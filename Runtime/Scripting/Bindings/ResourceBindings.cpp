// The internal calls of OrvanEngine.Resources and OrvanEngine.TextAsset, and
// the script side of the unloading of unused assets: what script memory
// references stays loaded.
#include "Runtime/Scripting/Bindings/ResourceBindings.h"

#include <algorithm>
#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Loading/Resources/ResourceLoadOperation.h"
#include "Runtime/Loading/Resources/ResourceManager.h"
#include "Runtime/Loading/Resources/UnloadUnusedAssets.h"
#include "Runtime/Loading/SceneManager/LoadSceneOperation.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ComponentQuery.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/SceneBindings.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/Bindings/ScriptingObjectOperations.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Serialize/PPtr.h"

using OrvanEngine::ArrayBase;
using OrvanEngine::RegisterInternalCall;
using OrvanEngine::Ref;
using OrvanEngine::ScriptClass;
using OrvanEngine::ScriptObject;
using OrvanEngine::String;

namespace
{
// Turns the script's type object into its class. A null type raises here, so the loading calls
// fail before they touch the resource manager.
const ScriptClass* RequestedClass(const ScriptObject* type)
{
    if (!type)
        OrvanEngine::RaiseNullException("(null)");
    return OrvanEngine::ClassFromTypeObject(type);
}

// Resource paths are compared with forward slashes, so a script's UI\Icons is looked up as
// UI/Icons. Letter case is left alone.
std::string ResourcePath(const String* path)
{
    std::string p = binding::UTF8(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// The asset of the entry as the requested class: the object itself, or the
// first such component of a game object; null when neither fits.
Ref<ScriptObject> AsRequested(ResourceManager& manager, InstanceID id, const ScriptClass* klass, const ScriptObject* type)
{
    ::Object* object = PPtrToObject(id, ClassID(Object));
    // An entry whose object cannot be had counts as not fitting, and the callers go on to the next
    // entry.
    if (!object)
        return nullptr;
    // Dependencies are requested before the object is handed to script code, and before its class
    // is tested, so this happens even for an object that is then rejected.
    manager.PreloadDependencies(id);
    Ref<ScriptObject> wrapper = GetScriptingObjectFor(object);
    // The test uses the wrapper's script class, so a base class of the asset's class is accepted
    // too. A game object asked for as such returns here and does not reach the component search.
    if (wrapper && klass && OrvanEngine::ScriptClassIsSubclassOf(wrapper->GetScriptClass(), klass))
        return wrapper;
    if (object->Is<GameObject>())
        return GetComponentFastPath(*static_cast<GameObject*>(object), type);
    return nullptr;
}

// Returns the first entry under the path that fits the type. Null means no resource manager, no
// such path or no entry of that type; a null type raises instead.
Ref<ScriptObject> Resources_Load(const String* path, const ScriptObject* type)
{
    const ScriptClass* klass = RequestedClass(type);
    ResourceManager* manager = GetResourceManagerIfExists();
    if (!manager)
        return nullptr;
    // A path can have several entries, such as assets of different types with one name. An entry
    // that does not fit does not end the search.
    const ResourceManager::Range range = manager->GetPathRange(core::string(ResourcePath(path)));
    for (auto it = range.first; it != range.second; ++it)
        if (Ref<ScriptObject> found = AsRequested(*manager, it->second.GetInstanceID(), klass, type))
            return found;
    return nullptr;
}

// Unlike Resources_Load, a null path is an error of its own here, and it is tested before the
// type.
Ref<ArrayBase> Resources_LoadAll(const String* path, const ScriptObject* type)
{
    if (!path)
        OrvanEngine::RaiseArgumentException("Input path is null.");
    const ScriptClass* klass = RequestedClass(type);
    const core::string folder(ResourcePath(path));
    // The matches are gathered first because the script array needs its length when it is created.
    std::vector<Ref<ScriptObject>> found;
    if (ResourceManager* manager = GetResourceManagerIfExists())
    {
        const ResourceManager::Range all = manager->GetAllRange();
        // The match is by folder, not by exact path, so the full list is walked and each entry's
        // path tested.
        for (auto it = all.first; it != all.second; ++it)
            if (ResourcePathIsUnderFolder(it->first, folder))
                if (Ref<ScriptObject> w = AsRequested(*manager, it->second.GetInstanceID(), klass, type))
                    found.push_back(std::move(w));
    }
    // The element class is the general one whatever type was asked for. Without a match, or
    // without a resource manager, the result is an empty array and not null.
    Ref<ArrayBase> array = OrvanEngine::NewArray(GetCoreScriptingClasses().object, int32_t(found.size()));
    // The slots are written as references, which is the element type that a script array of
    // objects holds.
    for (size_t i = 0; i < found.size(); ++i)
        *static_cast<Ref<ScriptObject>*>(array->ElementAddress(int32_t(i))) = found[i];
    return array;
}

Ref<ScriptObject> Resources_LoadAsyncInternal(const String* path, const ScriptObject* type)
{
    // Called for its check alone: a null type raises now, before an operation is created.
    RequestedClass(type);
    const ScriptClass* request = OrvanEngine::FindClassInImage(OrvanEngine::FindScriptImage(OrvanEngine::kEngineImageName), "OrvanEngine", "ResourceRequest");
    // The wrapper takes over the new operation. If the class was not found, WrapAsyncOperation
    // releases the operation and returns null.
    return WrapAsyncOperation(CreateResourceLoadOperation(ResourcePath(path)), request);
}

Ref<ArrayBase> Resources_FindObjectsOfTypeAll(const ScriptObject* type)
{
    return FindAllObjectsOfType(type, kFindEverything);
}

// An empty name raises, while an unknown name or an object of another class gives null. The name
// is used as written, without the slash conversion of ResourcePath.
Ref<ScriptObject> Resources_GetBuiltinResource(const ScriptObject* type, const String* path)
{
    const ScriptClass* klass = RequestedClass(type);
    const std::string name = binding::UTF8(path);
    if (name.empty())
        OrvanEngine::RaiseArgumentException("Invalid path");
    // The built-in lookup goes by native class ID, so the wrapper's script class is still tested
    // against the requested class below.
    const int32_t classID = ScriptingClassToClassID(klass);
    ::Object* object = GetBuiltinResourceManager().GetResource(classID, name.c_str());
    Ref<ScriptObject> wrapper = object ? GetScriptingObjectFor(object) : nullptr;
    if (wrapper && OrvanEngine::ScriptClassIsSubclassOf(wrapper->GetScriptClass(), klass))
        return wrapper;
    return nullptr;
}

void Resources_UnloadAsset(const ScriptObject* asset)
{
    UnloadAssetFromScripting(binding::NativeOrNull(asset));
}

// Starts the unloading and returns at once with an operation that script code can wait on.
Ref<ScriptObject> Resources_UnloadUnusedAssets()
{
    return WrapAsyncOperation(CreateUnloadUnusedAssetsOperation(), GetCoreScriptingClasses().asyncOperation);
}

Ref<String> TextAsset_GetText(const ScriptObject* self)
{
    // The text is passed as a C string and so ends at its first zero byte; TextAsset_GetBytes goes
    // by size and keeps such bytes.
    return String::New(binding::NativeOf<TextAsset>(self).GetText().c_str());
}

Ref<ArrayBase> TextAsset_GetBytes(const ScriptObject* self)
{
    const core::string& bytes = binding::NativeOf<TextAsset>(self).GetScript();
    // Script code gets a copy, so writing to the array does not alter the asset.
    Ref<OrvanEngine::Array<uint8_t>> array = OrvanEngine::New<OrvanEngine::Array<uint8_t>>(int32_t(bytes.size()));
    // An empty asset gives a zero-length array, and the copy is skipped so that no element address
    // is needed.
    if (!bytes.empty())
        std::memcpy(array->Data(), bytes.data(), bytes.size());
    return array;
}

// ---- the unloading of unused assets ----------------------------------------

GarbageCollectContext* s_Marking = nullptr;

// Callback of the walk in MarkFromScriptMemory, which hands over objects in batches. Null entries
// and wrappers without a native object have nothing to keep loaded and are passed over.
void MarkReported(ScriptingObjectPtr* objects, size_t count, void*)
{
    for (size_t i = 0; i < count; ++i)
        if (::Object* native = objects[i] ? objects[i]->GetCachedNative() : nullptr)
            MarkInstanceID(native->GetInstanceID(), *s_Marking);
}

// Walks what is reachable from static fields and marks the native object behind each wrapper
// reported.
void MarkFromScriptMemory(GarbageCollectContext& context)
{
    // The callback finds its context through this static, since the walk is started with null user
    // data. It must be set before the walk starts, and two walks must not overlap.
    s_Marking = &context;
    ScriptingLivenessState* walk = ScriptingLivenessBegin(GetCoreScriptingClasses().object, 1024, &MarkReported, nullptr, nullptr, nullptr);
    ScriptingLivenessFromStatics(walk);
    ScriptingLivenessEnd(walk);
    // Cleared only after the walk has ended, because MarkReported dereferences it.
    s_Marking = nullptr;
}

void MarkFromScriptObject(::Object& behaviour, GarbageCollectContext& context)
{
    // Every wrapper script memory holds was reported already; the script object
    // itself is the one more root.
    if (ScriptObject* instance = static_cast<ScriptObject*>(behaviour.GetCachedScriptingObject()))
        if (::Object* native = instance->GetCachedNative())
            MarkInstanceID(native->GetInstanceID(), context);
}

// Calls OnDisable on script objects that belong to no game object; behaviours on a game object are
// left alone here.
void DisableForUnload(::Object& behaviour)
{
    // The cast is unchecked, so the caller must pass nothing but MonoBehaviour objects.
    auto& b = static_cast<MonoBehaviour&>(behaviour);
    // Without a script instance there is nothing to call the method on.
    if (!b.GetGameObjectPtr() && b.GetCachedScriptingObject())
        CallBehaviourMethodByName(b, "OnDisable");
}
} // namespace

void RegisterResourceBindings()
{
    RegisterInternalCall("OrvanEngine.Resources::Load", &Resources_Load);
    RegisterInternalCall("OrvanEngine.Resources::LoadAll", &Resources_LoadAll);
    RegisterInternalCall("OrvanEngine.Resources::LoadAsyncInternal", &Resources_LoadAsyncInternal);
    RegisterInternalCall("OrvanEngine.Resources::FindObjectsOfTypeAll", &Resources_FindObjectsOfTypeAll);
    RegisterInternalCall("OrvanEngine.Resources::GetBuiltinResource", &Resources_GetBuiltinResource);
    RegisterInternalCall("OrvanEngine.Resources::UnloadAsset", &Resources_UnloadAsset);
    RegisterInternalCall("OrvanEngine.Resources::UnloadUnusedAssets", &Resources_UnloadUnusedAssets);
    RegisterInternalCall("OrvanEngine.TextAsset::get_text", &TextAsset_GetText);
    RegisterInternalCall("OrvanEngine.TextAsset::get_bytes", &TextAsset_GetBytes);
}

// Connects the unloading code to script memory through three functions: one marks from the
// statics, one from a single script object, and one runs OnDisable.
void InstallResourceScriptingHooks()
{
    UnloadScriptingHooks hooks;
    hooks.markFromScriptMemory = &MarkFromScriptMemory;
    hooks.markFromScriptObject = &MarkFromScriptObject;
    hooks.disableForUnload = &DisableForUnload;
    SetUnloadScriptingHooks(hooks);
}
