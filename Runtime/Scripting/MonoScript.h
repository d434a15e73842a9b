#pragma once
// The asset that names a script class (class 115, base TextAsset): behaviours
// refer to it, and through it to the class, its execution order and the shared
// class cache.
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Scripting/ScriptingAPI.h"

class MonoScriptCache;

class MonoScript : public TextAsset
{
    ORVAN_DECLARE_OBJECT(MonoScript, TextAsset)
    ORVAN_DECLARE_SERIALIZE(MonoScript)
public:
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    void AwakeOnLoadingThread() override;
    bool SkipDependencyScan() const override { return true; }
    const core::string& GetScriptClassName() const override { return m_ClassName; }

    void Init(const core::string& scriptText, const core::string& className, const core::string& nameSpace, const core::string& assemblyName, bool isEditorScript);
    // A new script asset for a class that has none (add-component, create-instance).
    static MonoScript* CreateForClass(ScriptingClassPtr klass);
    void RebuildClassCache();

    core::string GetFullClassName() const;
    ScriptingClassPtr GetScriptClass() const;
    int32_t GetScriptKind() const;
    MonoScriptCache* GetClassCache() const { return m_ClassCache; }

    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    const core::string& GetNamespace() const { return m_Namespace; }
    const core::string& GetAssemblyName() const { return m_AssemblyName; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }
    bool IsEditorScript() const { return m_IsEditorScript; }

protected:
    MonoScript(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode) {}
    ~MonoScript() override;

private:
    void ReleaseClassCache();

    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash;
    MonoScriptCache* m_ClassCache = nullptr;
    core::string m_ClassName;
    core::string m_Namespace;
    core::string m_AssemblyName;
    bool m_IsEditorScript = false;
};
