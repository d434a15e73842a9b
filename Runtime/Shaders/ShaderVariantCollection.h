#pragma once
// A list, per shader, of the variants (light mode of a pass and keywords) a game
// wants ready before first use; warming up applies each once and draws an
// invisible triangle with it, so its GPU programs exist ahead of time.
#include <map>
#include <vector>

#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialize/PPtr.h"

class Shader;

class ShaderVariantCollection : public NamedObject
{
    ORVAN_DECLARE_OBJECT(ShaderVariantCollection, NamedObject)
    ORVAN_DECLARE_SERIALIZE(ShaderVariantCollection)
public:
    struct Variant
    {
        ShaderKeywordSet keywords;
        int passType = 0;
    };
    struct ReferenceLess
    {
        bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const { return a.GetInstanceID() < b.GetInstanceID(); }
    };
    typedef std::map<PPtr<Shader>, std::vector<Variant>, ReferenceLess> ShaderMap;

    void WarmUp();
    bool IsWarmedUp() const { return m_WarmedUp; }
    ShaderMap& GetShaders() { return m_Shaders; }

protected:
    ShaderVariantCollection(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~ShaderVariantCollection() override = default;

private:
    ShaderMap m_Shaders;
    bool m_WarmedUp = false;
};
