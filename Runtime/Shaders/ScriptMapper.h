#pragma once
// The global manager that maps shader names to shader assets (manager slot 4),
// with the fixed table of legacy names.
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialize/PPtr.h"

class Shader;

class ScriptMapper : public GlobalGameManager
{
    ORVAN_DECLARE_OBJECT(ScriptMapper, GlobalGameManager)
    ORVAN_DECLARE_SERIALIZE(ScriptMapper)
public:
    // The shader registered under the name, else under its legacy alias, else none.
    Shader* FindShader(const std::string& name);
    void AddShader(Shader* shader, const std::string& name);
    void RebuildNameMap();
    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }
    size_t GetShaderCount() const { return m_ObjectToName.size(); }

    // The shader loader's lookup (fallbacks, use-passes, dependencies).
    static Shader* FindShaderForLoad(const std::string& name, std::vector<int32_t>& dependencies, bool baked);
    // Used when no manager is loaded (tests, tools): shaders found by name among the loaded objects.
    typedef Shader* (*FallbackLookup)(const std::string& name);
    static void SetFallbackLookup(FallbackLookup lookup);
    template <class TransferFunction>
    void TransferShaderMap(TransferFunction& transfer);

protected:
    ScriptMapper(MemoryLabel label, ObjectCreationMode mode);
    ~ScriptMapper() override;

private:
    struct NameLess
    {
        bool operator()(const core::string& a, const core::string& b) const;
    };
    struct ReferenceLess
    {
        bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const { return a.GetInstanceID() < b.GetInstanceID(); }
    };
    std::map<PPtr<Shader>, core::string, ReferenceLess> m_ObjectToName;
    std::multimap<core::string, PPtr<Shader>, NameLess> m_NameToObject;
    bool m_PreloadShaders = false;
};

// The current name of a legacy shader name, or null.
const char* LookupLegacyShaderName(const std::string& name);
ScriptMapper* GetScriptMapper();
