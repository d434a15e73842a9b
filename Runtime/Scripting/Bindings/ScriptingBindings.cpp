// The object model's scripting seams, and the binding registrations.
#include <map>
#include <mutex>
#include <string>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

using namespace OrvanEngine;

namespace
{
// The hooks pass script classes as untyped pointers, and every function below casts back through
// here; nothing checks that the pointer really came from a ScriptClass.
const ScriptClass* AsClass(void* p) { return static_cast<const ScriptClass*>(p); }

const char* ClassName(void* klass) { return klass ? AsClass(klass)->name.c_str() : ""; }

// Full names are made once per class and kept: the hook hands out the text.
const char* FullClassName(void* klass)
{
    static std::mutex s_Mutex;
    static std::map<const void*, std::string> s_Names;
    if (!klass)
        return "";
    // Lookup and insert share one lock, so two threads asking for the same new class cannot both
    // change the map.
    std::lock_guard<std::mutex> lock(s_Mutex);
    auto it = s_Names.find(klass);
    if (it == s_Names.end())
        it = s_Names.emplace(klass, ScriptClassFullName(AsClass(klass))).first;
    // The text stays valid after the lock is released: a std::map never moves its nodes, and no
    // entry here is changed or erased.
    return it->second.c_str();
}

bool IsSubclassOf(void* klass, void* base) { return ScriptClassIsSubclassOf(AsClass(klass), AsClass(base)); }

bool IsScriptComponentBase(void* klass)
{
    const ScriptClass* mono = GetCoreScriptingClasses().monoBehaviour;
    return mono && AsClass(klass) == mono;
}

// Strict test: the base class itself answers false here and true in IsScriptComponentBase, so no
// class satisfies both. While the core class is not set, both answer false.
bool DerivesFromScriptComponentBase(void* klass)
{
    const ScriptClass* mono = GetCoreScriptingClasses().monoBehaviour;
    return mono && AsClass(klass) != mono && ScriptClassIsSubclassOf(AsClass(klass), mono);
}

void* ParentDisallowingMultiple(void* klass)
{
    return const_cast<ScriptClass*>(GetParentTypeDisallowingMultipleInclusion(AsClass(klass)));
}

void RequiredComponents(void* klass, dynamic_array<void*>& out)
{
    Ref<ArrayBase> types = GetRequiredComponentTypes(AsClass(klass));
    if (types.IsNullReference())
        return;
    for (int32_t i = 0; i < int32_t(types->Length()); ++i)
    {
        ScriptObject* type = types->GetObject(i);
        // An entry that is null or has no class behind it is skipped, so out can gain fewer items
        // than the array has; what out already held stays.
        if (const ScriptClass* c = type ? ClassFromTypeObject(type) : nullptr)
            out.push_back(const_cast<ScriptClass*>(c));
    }
}
} // namespace

void InstallBindingObjectHooks()
{
    ScriptClassHooks classHooks;
    classHooks.className = &ClassName;
    classHooks.fullClassName = &FullClassName;
    classHooks.isSubclassOf = &IsSubclassOf;
    classHooks.isScriptComponentBase = &IsScriptComponentBase;
    classHooks.derivesFromScriptComponentBase = &DerivesFromScriptComponentBase;
    classHooks.parentDisallowingMultiple = &ParentDisallowingMultiple;
    classHooks.requiredComponents = &RequiredComponents;
    SetScriptClassHooks(classHooks);

    InstallScriptingObjectHooks();
}
