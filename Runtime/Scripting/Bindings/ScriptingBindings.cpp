// The object model's scripting seams, and the binding registrations.
#include <map>
#include <mutex>
#include <string>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"

using namespace OrvanEngine;

namespace
{
const ScriptClass* AsClass(void* p) { return static_cast<const ScriptClass*>(p); }

const char* ClassName(void* klass) { return klass ? AsClass(klass)->name.c_str() : ""; }

// Full names are made once per class and kept: the hook hands out the text.
const char* FullClassName(void* klass)
{
    static std::mutex s_Mutex;
    static std::map<const void*, std::string> s_Names;
    if (!klass)
        return "";
    std::lock_guard<std::mutex> lock(s_Mutex);
    auto it = s_Names.find(klass);
    if (it == s_Names.end())
        it = s_Names.emplace(klass, ScriptClassFullName(AsClass(klass))).first;
    return it->second.c_str();
}

bool IsSubclassOf(void* klass, void* base) { return ScriptClassIsSubclassOf(AsClass(klass), AsClass(base)); }

bool IsScriptComponentBase(void* klass)
{
    const ScriptClass* mono = GetCoreScriptingClasses().monoBehaviour;
    return mono && AsClass(klass) == mono;
}

bool DerivesFromScriptComponentBase(void* klass)
{
    const ScriptClass* mono = GetCoreScriptingClasses().monoBehaviour;
    return mono && AsClass(klass) != mono && ScriptClassIsSubclassOf(AsClass(klass), mono);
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
    SetScriptClassHooks(classHooks);

    InstallScriptingObjectHooks();
}
