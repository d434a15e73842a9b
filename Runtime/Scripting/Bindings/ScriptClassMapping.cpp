#include "Runtime/Scripting/Bindings/ScriptClassMapping.h"

#include <mutex>
#include <vector>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"

using namespace OrvanEngine;

namespace
{
// Namespaces searched for a native class's script class, in this order.
const char* const kWrapperNamespaces[] = {"OrvanEngine", "OrvanEngine.Audio", "OrvanEngine.Experimental.Director", "OrvanEngine.VR"};

struct ClassIDTable
{
    std::mutex mutex;
    std::vector<const ScriptClass*> byID;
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
    ClassIDTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Classes are registered before the engine runs; a table made earlier is made again.
    if (t.builtForClassCount != EngineClassCount())
        Build(t);
    return t.byID[size_t(classID)];
}

void RebuildScriptClassIDTable()
{
    ClassIDTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.builtForClassCount = size_t(-1);
}

const ScriptClass* FindEngineScriptClass(std::string_view image, std::string_view nameSpace, std::string_view name)
{
    const ScriptImage* img = FindScriptImage(image);
    if (!img)
        return nullptr;
    const ScriptClass* k = nullptr;
    size_t start = 0;
    for (bool outer = true;; outer = false)
    {
        const size_t slash = name.find('/', start);
        const std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (outer)
            k = FindClassInImage(img, nameSpace, part);
        else
        {
            const ScriptClass* inner = nullptr;
            for (const ScriptClass* n : k->nested)
                if (n->name == part)
                {
                    inner = n;
                    break;
                }
            k = inner;
        }
        if (!k || slash == std::string_view::npos)
            return k;
        start = slash + 1;
    }
}

const ScriptClass* FindScriptClassByScriptName(std::string_view name)
{
    if (name.empty())
        return nullptr;
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    for (const ScriptImage& image : GetScriptImages())
        for (const ScriptClass& k : image.classes)
        {
            const bool scriptClass = (core.monoBehaviour && ScriptClassIsSubclassOf(&k, core.monoBehaviour)) ||
                                     (core.scriptableObject && ScriptClassIsSubclassOf(&k, core.scriptableObject));
            if (scriptClass && (k.name == name || ScriptClassFullName(&k) == name))
                return &k;
        }
    return nullptr;
}
