/*
 * Holds the project's script references and assembly names, and ties them to the script images
 * that are loaded. Transfer reads or writes both lists; AwakeAfterLoad then resolves the names to
 * images and installs the exception hook and the log's stack-trace provider. The image list runs
 * parallel to the name list, slot for slot, and FindClass and GetAssemblyIndex work from it, so
 * they give useful answers only after LoadAssemblies has run.
 */
#include "Runtime/Scripting/MonoManager.h"

#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"

using namespace OrvanEngine;

namespace
{
// m_Scripts on disk: a "set" of references, read back as a sorted set of IDs.
struct ScriptReferenceSet
{
    std::vector<PPtr<MonoScript>> items;
    size_t size() const { return items.size(); }
    PPtr<MonoScript>* data() { return items.data(); }
    PPtr<MonoScript>* begin() { return items.data(); }
    PPtr<MonoScript>* end() { return items.data() + items.size(); }
    PPtr<MonoScript>& operator[](size_t i) { return items[i]; }
};

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Only "/" counts as a separator; a path without one is returned whole.
std::string_view FileName(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Tries an exact name first. A name with an extension is then compared by file name alone; one
// without gets ".dll" and, if no image fits, ".exe", so "Game" finds "Managed/Game.dll" before any
// "Game.exe". The result points into the list of script images, and is null when nothing matches.
ScriptingImagePtr FindAssembly(std::string_view name)
{
    const auto& images = GetScriptImages();
    for (const ScriptImage& image : images)
        if (image.name == name)
            return &image;
    if (EndsWith(name, ".dll") || EndsWith(name, ".exe"))
    {
        for (const ScriptImage& image : images)
            if (FileName(image.name) == FileName(name))
                return &image;
        return nullptr;
    }
    for (const char* extension : {".dll", ".exe"})
    {
        const std::string withExtension = std::string(name) + extension;
        for (const ScriptImage& image : images)
            if (image.name == withExtension || FileName(image.name) == withExtension)
                return &image;
    }
    return nullptr;
}
} // namespace

template <>
struct SerializeTraits<ScriptReferenceSet>
{
    typedef PPtr<MonoScript> value_type;
    static constexpr SerializeKind kKind = SerializeKind::Array;
    static const char* GetTypeString() { return "set"; }
    static constexpr bool kMightContainPPtr = true;
    [[maybe_unused]] static constexpr size_t kMinBinarySize = 4;
    static void ResizeForRead(ScriptReferenceSet& s, size_t n, MemoryLabel) { s.items.resize(n); }
};

MonoManager& GetMonoManager()
{
    // Dereferences without a test, so the manager must exist; GetMonoManagerIfExists is the one to
    // call when it may not.
    return *static_cast<MonoManager*>(GetManager(kMonoManager));
}

MonoManager* GetMonoManagerIfExists()
{
    Object* o = GetManagerIfExists(kMonoManager);
    return o && o->Is<MonoManager>() ? static_cast<MonoManager*>(o) : nullptr;
}

MonoManager::~MonoManager()
{
    // Undoes the registration made in AwakeAfterLoad, so the log stops asking for script traces
    // once this manager is gone.
    SetStackTraceProvider(nullptr);
    m_AssemblyImages.clear();
    m_AssemblyNames.clear();
}

template <class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The references pass through a temporary list, whose entries can be resized and overwritten
    // in place.
    ScriptReferenceSet scripts;
    for (InstanceID id : m_Scripts)
        scripts.items.push_back(PPtr<MonoScript>::FromInstanceID(id));
    transfer.Transfer(scripts, "m_Scripts");
    if constexpr (!TransferFunction::kIsWriting && !TransferFunction::kIsTypeTreeBuilding)
    {
        // Rebuilt from the list, so duplicate references collapse into one ID.
        m_Scripts.clear();
        for (const PPtr<MonoScript>& p : scripts.items)
            m_Scripts.insert(p.GetInstanceID());
    }
    // Assembly names are plain strings with no object references, so a remapping pass has nothing
    // to change in them.
    if constexpr (!TransferFunction::kIsRemapping)
        transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

ORVAN_IMPLEMENT_SERIALIZE(MonoManager)

void MonoManager::LoadAssemblies()
{
    // One slot per name, and a slot stays null when its name is empty or not found. Dropping such
    // slots would shift the indices that GetAssemblyIndex returns.
    m_AssemblyImages.assign(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
        if (!m_AssemblyNames[i].empty())
            m_AssemblyImages[i] = FindAssembly(std::string_view(m_AssemblyNames[i].c_str(), m_AssemblyNames[i].size()));
    // The first assembly in the list also names the image used for the engine's own exceptions.
    if (!m_AssemblyNames.empty() && !m_AssemblyNames[0].empty())
        SetOrvanExceptionImageName(std::string_view(m_AssemblyNames[0].c_str(), m_AssemblyNames[0].size()));
}

void MonoManager::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    LoadAssemblies();
    ScriptingInvocation catcher(kEngineImageName, "OrvanEngine", "UnhandledExceptionHandler", "RegisterUECatcher");
    // The hook is optional: if the class or method is not found, loading goes on without it.
    if (catcher.method.method)
        catcher.Invoke();
    FillCommonClasses();
    RebuildClassIDTable();
    SetStackTraceProvider(&ExtractLogStackTrace);
}

// The core library is searched first, then the assemblies in list order, so the first match wins
// when a name occurs twice. The first parameter is ignored, and a null namespace or name counts as
// empty.
ScriptingClassPtr MonoManager::FindClass(const char*, const char* nameSpace, const char* name) const
{
    const std::string_view ns = nameSpace ? nameSpace : "";
    const std::string_view n = name ? name : "";
    if (ScriptingClassPtr k = FindClassInImage(&GetCoreLibraryImage(), ns, n))
        return k;
    for (ScriptingImagePtr image : m_AssemblyImages)
        if (image)
            if (ScriptingClassPtr k = FindClassInImage(image, ns, n))
                return k;
    return nullptr;
}

int32_t MonoManager::GetAssemblyIndex(ScriptingImagePtr image) const
{
    // Needed because unresolved slots are null: without this test a null image would match the
    // first of them and return a valid-looking index.
    if (!image)
        return -1;
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
        if (m_AssemblyImages[i] == image)
            return static_cast<int32_t>(i);
    return -1;
}
