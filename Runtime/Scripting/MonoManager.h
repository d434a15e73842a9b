#pragma once
// The global manager (class 116, slot 5) that names the build's script
// assemblies, loads them at start, installs the unhandled-exception hook and the
// log stack-trace provider, and finds script classes across the assemblies.
#include <set>
#include <vector>

#include "Runtime/Core/Strings/String.h"
#include "Runtime/Scripting/ScriptingManager.h"

class MonoManager : public ScriptingManager
{
    ORVAN_DECLARE_OBJECT(MonoManager, ScriptingManager)
    ORVAN_DECLARE_SERIALIZE(MonoManager)
public:
    void AwakeAfterLoad(int awakeMode) override;

    // Core library first, then each loaded assembly in list order; the assembly
    // name is not used.
    ScriptingClassPtr FindClass(const char* assemblyName, const char* nameSpace, const char* name) const;
    int32_t GetAssemblyIndex(ScriptingImagePtr image) const;
    ScriptingImagePtr GetAssemblyImage(int32_t index) const { return m_AssemblyImages[static_cast<size_t>(index)]; }
    size_t GetAssemblyCount() const { return m_AssemblyImages.size(); }

    std::set<InstanceID> m_Scripts;
    std::vector<core::string> m_AssemblyNames;

protected:
    MonoManager(MemoryLabel label, ObjectCreationMode mode) : ScriptingManager(label, mode) {}
    ~MonoManager() override;

private:
    void LoadAssemblies();
    std::vector<ScriptingImagePtr> m_AssemblyImages;
};

MonoManager& GetMonoManager();
MonoManager* GetMonoManagerIfExists();
