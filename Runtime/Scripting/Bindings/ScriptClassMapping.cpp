/*
 * Answers two questions for the bindings: which script class wraps a native class ID, and which
 * script class goes by a given name. Both ask the scripting manager first when it exists. Without
 * it, the class ID answer comes from a lazily built table behind its own mutex, and the name
 * answer from a scan over the registered images. The table is made again when the number of
 * classes in the engine image has changed since it was built.
 */
#include "Runtime/Scripting/Bindings/ScriptClassMapping.h"

#include <mutex>
#include <vector>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"

using namespace OrvanEngine;

namespace
{
// Namespaces searched for a native class's script class, in this order.
const char* const kWrapperNamespaces[] = {"OrvanEngine", "OrvanEngine.Audio", "OrvanEngine.Experimental.Director", "OrvanEngine.VR"};

struct ClassIDTable
{
    std::mutex mutex;
    std::vector<const ScriptClass*> byID;
    // No real count equals this start value, so the first lookup builds the table even while the
    // engine image has no classes.
    size_t builtForClassCount = size_t(-1);
};

ClassIDTable& Table()
{
    static ClassIDTable s_Table;
    return s_Table;
}

size_t EngineClassCount()
{
    const ScriptImage* image = FindScriptImage(kEngineImageName);
    return image ? image->classes.size() : 0;
}

void Build(ClassIDTable& t)
{
    // Sized before the early return, so a lookup without an engine image still finds an entry and
    // gets null.
    t.byID.assign(kClassIDCount, nullptr);
    const ScriptImage* image = FindScriptImage(kEngineImageName);
    t.builtForClassCount = EngineClassCount();
    if (!image)
        return;
    const ScriptClass* root = FindClassInImage(image, "OrvanEngine", "Object");
    for (int32_t id = 0; id < kClassIDCount; ++id)
    {
        const char* name = ClassIDToName(id);
        if (!name || !*name)
            continue;
        for (const char* ns : kWrapperNamespaces)
        {
            const ScriptClass* k = FindClassInImage(image, ns, name);
            // A class of the right name that does not derive from the root is passed over and the
            // next namespace is tried.
            if (k && root && ScriptClassIsSubclassOf(k, root))
            {
                t.byID[size_t(id)] = k;
                break;
            }
        }
    }
}
} // namespace

const ScriptClass* GetScriptClassForExactClassID(int32_t classID)
{
    if (classID < 0 || classID >= kClassIDCount)
        return nullptr;
    if (const ScriptingManager* manager = GetScriptingManagerIfExists())
        return manager->GetScriptClassForClassID(classID);
    ClassIDTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Classes are registered before the engine runs; a table made earlier is made again.
    if (t.builtForClassCount != EngineClassCount())
        Build(t);
    return t.byID[size_t(classID)];
}

const ScriptClass* FindScriptClassByScriptName(std::string_view name)
{
    if (name.empty())
        return nullptr;
    // A script asset found here settles the answer, even when its class is null; the scan below
    // runs only without a match.
    if (ScriptingManager* manager = GetScriptingManagerIfExists())
        if (MonoScript* script = manager->FindScriptByClassName(core::string(name.data(), name.size())))
            return script->GetScriptClass();
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    for (const ScriptImage& image : GetScriptImages())
        for (const ScriptClass& k : image.classes)
        {
            const bool scriptClass = (core.monoBehaviour && ScriptClassIsSubclassOf(&k, core.monoBehaviour)) ||
                                     (core.scriptableObject && ScriptClassIsSubclassOf(&k, core.scriptableObject));
            // The first match in image order wins when two classes share a short name.
            if (scriptClass && (k.name == name || ScriptClassFullName(&k) == name))
                return &k;
        }
    return nullptr;
}
