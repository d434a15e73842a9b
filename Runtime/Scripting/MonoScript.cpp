/*
 * Ties a script asset to its script class: the asset stores class, namespace and assembly names
 * and turns them into a counted reference to the shared MonoScriptCache. Loading or Init fills the
 * names, then an awake call runs RebuildClassCache, which looks the class up and takes the
 * reference. GetScriptClass and GetScriptKind read through that reference, so they follow the last
 * rebuild, not later name changes.
 */
#include "Runtime/Scripting/MonoScript.h"

#include <cstring>

#include "Runtime/Loading/Settings/SettingsTypes.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/TransferFunctions.h"

MonoScript::~MonoScript()
{
    ReleaseClassCache();
}

void MonoScript::ReleaseClassCache()
{
    if (MonoScriptCache* cache = m_ClassCache)
    {
        // Cleared before the release, because Release may delete the cache. When the destructor
        // runs this again after CleanupBeforeDestroy, the null field makes it a no-op and the
        // count drops once.
        m_ClassCache = nullptr;
        cache->Release();
    }
}

void MonoScript::CleanupBeforeDestroy()
{
    ReleaseClassCache();
    Super::CleanupBeforeDestroy();
}

template <class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // The text-asset part's text and path are not stored for scripts.
    NamedObject::Transfer(transfer);
    if constexpr (TransferFunction::kIsRemapping)
        return;
    else
    {
        transfer.SetVersion(4);
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kNotEditableFlag);
        SettingsHash128 hash;
        // The hash travels in a wrapper, copied in before the transfer and out after it, so the
        // same lines serve writing and reading.
        hash.value = m_PropertiesHash;
        transfer.Transfer(hash, "m_PropertiesHash", kNotEditableFlag);
        m_PropertiesHash = hash.value;
        transfer.Transfer(m_ClassName, "m_ClassName", kNotEditableFlag);
        transfer.Transfer(m_Namespace, "m_Namespace", kNotEditableFlag);
        transfer.Transfer(m_AssemblyName, "m_AssemblyName", kNotEditableFlag);
        transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kHiddenFieldFlag);
        // Version 1 named the assembly by an identifier; the conversion decides.
        if constexpr (TransferFunction::kIsReadingByTypeTree)
            if (transfer.StoredVersionAtMost(1))
            {
                // An identifier "CSharp" gives "Assembly - CSharp.dll" and keeps the namespace
                // read above; the two special names overwrite the namespace as well.
                core::string identifier;
                transfer.Transfer(identifier, "m_AssemblyIdentifier");
                if (identifier == "Orvan Engine Special")
                {
                    m_AssemblyName = "OrvanEngine.dll";
                    m_Namespace = "OrvanEngine";
                }
                else if (identifier == "Orvan Editor Special")
                {
                    m_AssemblyName = "OrvanEditor.dll";
                    m_Namespace = "OrvanEditor";
                }
                else
                    m_AssemblyName = core::string("Assembly - ") + identifier + ".dll";
            }
    }
}

ORVAN_IMPLEMENT_SERIALIZE(MonoScript)

void MonoScript::Init(const core::string& scriptText, const core::string& className, const core::string& nameSpace, const core::string& assemblyName,
                      bool isEditorScript)
{
    SetScript(scriptText);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = isEditorScript;
    // The class cache is left alone here, so the asset must be awakened afterwards, as
    // CreateForClass does, to bind to the new names.
    m_PropertiesHash = Hash128();
    if (ScriptingManager* manager = GetScriptingManagerIfExists())
        manager->RegisterScript(*this);
}

MonoScript* MonoScript::CreateForClass(ScriptingClassPtr klass)
{
    Object* produced = ProduceObject(ClassID(MonoScript), 0, kMemBaseObject, kCreateObjectDefault);
    if (!produced)
        return nullptr;
    if (produced->GetInstanceID() == 0)
        RegisterObjectWithNewInstanceID(produced);
    MonoScript* script = static_cast<MonoScript*>(produced);
    script->Reset();
    script->Init(core::string(), core::string(klass->name.c_str()), core::string(klass->nameSpace.c_str()),
                 core::string(klass->image ? klass->image->name.c_str() : ""), false);
    script->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}

void MonoScript::RebuildClassCache()
{
    ScriptingClassPtr klass = ScriptingClassFromName(m_AssemblyName.c_str(), m_Namespace.c_str(), GetScriptClassName().c_str());
    // If this script was the last user, the old cache is freed here and a fresh one is built
    // below, even for the same class.
    ReleaseClassCache();
    ScriptingManager* manager = GetScriptingManagerIfExists();
    // Held until the function returns, across both FindOrBuild and AddRef, which lock the same
    // recursive mutex again.
    std::unique_lock<std::recursive_mutex> guard;
    if (manager)
        guard = std::unique_lock<std::recursive_mutex>(manager->GetCacheLock());
    // Found or built and entered in the map under one lock: one cache per class.
    MonoScriptCache* cache = MonoScriptCache::FindOrBuild(klass, this);
    // A new cache goes from 1 to 2: one count for the map, one for this script. A cache already in
    // the map just gains one.
    cache->AddRef();
    // FindOrBuild hands over a new cache with its first count for the manager's map;
    // a cache that did not enter the map (no manager) is ours alone.
    if (!manager && cache->GetRefCount() == 2)
        cache->Release();
    m_ClassCache = cache;
}

void MonoScript::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // With bit 2 set the current cache stays; AwakeOnLoadingThread is the other awake path that
    // builds one.
    if (!(awakeMode & 2))
        RebuildClassCache();
}

void MonoScript::AwakeOnLoadingThread()
{
    Super::AwakeOnLoadingThread();
    RebuildClassCache();
}

core::string MonoScript::GetFullClassName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    return m_Namespace + "." + m_ClassName;
}

ScriptingClassPtr MonoScript::GetScriptClass() const
{
    return m_ClassCache ? m_ClassCache->GetClass() : nullptr;
}

int32_t MonoScript::GetScriptKind() const
{
    // -1 means no cache is held and is not a MonoScriptKind value; a class that was not found
    // still gets a cache, of kind kScriptKindMissing (-7).
    return m_ClassCache ? m_ClassCache->GetKind() : -1;
}
