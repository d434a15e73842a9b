/*
 * Keeps a single table of script classes and methods, looked up by name and shared through one
 * static pointer. The first GetCoreScriptingClasses call registers the build and free functions
 * with the scripting manager, then builds the table. A required entry that can't be found is
 * logged and its slot stays null, so users of a slot must allow for null. The other functions
 * search class chains without touching the table.
 */
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/StringUtility.h"

using namespace OrvanEngine;

namespace
{
CoreScriptingClasses* s_Current = nullptr;

const ScriptClass* LookupClass(std::string_view nameSpace, std::string_view name)
{
    // The look-up takes C strings, and a string_view need not end in a null character.
    const std::string ns(nameSpace), n(name);
    return FindScriptClass(kEngineImageName, ns.c_str(), n.c_str());
}

const ScriptClass* FillClass(bool required, const char* nameSpace, const char* name)
{
    const ScriptClass* k = LookupClass(nameSpace, name);
    if (!k && required)
        ErrorString(FormatString("Unable to find type [%s]%s.%s", kEngineImageName, nameSpace, name).c_str());
    return k;
}

const ScriptMethod* FillMethod(bool required, const char* nameSpace, const char* className, const char* name)
{
    // A missing class comes back as null and yields a null method, so it is reported once, as a
    // missing method.
    const ScriptMethod* m = FindScriptMethodInClass(LookupClass(nameSpace, className), name);
    if (!m && required)
        ErrorString(FormatString("Unable to find method %s in [%s]%s.%s", name, kEngineImageName, nameSpace, className).c_str());
    return m;
}
} // namespace

void InitCoreScriptingClasses()
{
    CleanupCoreScriptingClasses();
    CoreScriptingClasses* table = new CoreScriptingClasses();
    // Published before the slots are filled: a GetCoreScriptingClasses call during the fill gets
    // this table instead of starting a second build.
    s_Current = table;
#define CORE_CLASS(slot, required, ns, name) table->slot = FillClass(required, ns, name);
#define CORE_METHOD(slot, required, ns, klass, method) table->slot = FillMethod(required, ns, klass, method);
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.inc"
#undef CORE_CLASS
#undef CORE_METHOD
}

void CleanupCoreScriptingClasses()
{
    // References handed out earlier dangle from here on, so callers must fetch the table again
    // after a rebuild.
    delete s_Current;
    s_Current = nullptr;
}

const CoreScriptingClasses& GetCoreScriptingClasses()
{
    if (!s_Current)
    {
        // Built and freed with the scripting manager's other class tables from now on.
        static bool s_Registered = false;
        if (!s_Registered)
        {
            s_Registered = true;
            RegisterScriptingClassesCallbacks(&InitCoreScriptingClasses, &CleanupCoreScriptingClasses);
        }
        InitCoreScriptingClasses();
    }
    return *s_Current;
}

const ScriptMethod* FindScriptMethodInClass(const ScriptClass* klass, std::string_view name)
{
    if (!klass)
        return nullptr;
    return FindScriptMethod(klass, name, -1, 0).method;
}

const ScriptMethod* FindScriptMethodByNames(std::string_view image, std::string_view nameSpace, std::string_view className, std::string_view name)
{
    return FindScriptMethodInClass(FindClassInImage(FindScriptImage(image), nameSpace, className), name);
}

const ScriptMethod* FindScriptMethodWithFlags(const ScriptClass* klass, std::string_view name, int flags)
{
    if (!klass)
        return nullptr;
    return FindScriptMethod(klass, name, -1, flags).method;
}

const ScriptMethod* FindScriptMethodBelowClass(std::string_view name, const ScriptClass* klass, const ScriptClass* stopClass)
{
    // Own-class look-ups keep the search from running into the bases past stopClass. With C
    // deriving from B and B from A, stopping at A tries C, then B. A null stopClass searches up to
    // the root.
    for (const ScriptClass* k = klass; k && k != stopClass; k = k->parent)
        if (const ScriptMethod* m = FindScriptMethod(k, name, -1, kMethodOwnClassOnly).method)
            return m;
    return nullptr;
}

const ScriptClass* SkipGenericScriptClasses(const ScriptClass* klass, const ScriptClass* stopClass)
{
    // Reaching stopClass ends the walk even if it is generic itself; a chain that runs out, or a
    // null klass, also gives stopClass.
    const ScriptClass* k = klass;
    while (k && k != stopClass && k->Is(kScriptClassGenericDefinition))
        k = k->parent;
    return k ? k : stopClass;
}
