#pragma once
// A terrain's surface materials: one per four splat layers (the first on the first-pass
// shader, the rest on the add-pass shader, each queued one later so they add up in layer
// order) and the base-map material that far patches draw with. Kept in step with the
// terrain data and, for the custom kind, with the template material's shader and values.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Serialize/PPtr.h"

class Material;
class Shader;
class TerrainData;

class SplatMaterials
{
public:
    static constexpr int kMaxSplatMaterials = 8;

    SplatMaterials(PPtr<TerrainData> data, PPtr<Material> materialTemplate, const char* const* shaderNames, ColorRGBA32 legacySpecular,
                   float legacyShininess);
    ~SplatMaterials();
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    void Cleanup();
    void LoadShaders();
    void UpdateMaterials();
    void SetTerrainData(PPtr<TerrainData> data);
    void SetMaterialTemplate(PPtr<Material> materialTemplate, const char* const* shaderNames);
    // Appends the splat materials in order up to the first missing one.
    void GetSplatMaterials(std::vector<Material*>& out) const;
    Material* GetBaseMapMaterial() const;

    // Out of line: resolving a shader reference needs the shader's class.
    Shader* GetFirstPassShader() const;
    Shader* GetAddPassShader() const;
    Shader* GetBaseMapShader() const;

    // A shader by name: one already loaded, else the built-in file of that name.
    static Shader* FindTerrainShader(const std::string& name);

private:
    void UpdateSplatMaterial(int index, Material* changedTemplate, bool noTemplate, TerrainData* data, int count);
    void UpdateBaseMapMaterial(Material* changedTemplate, bool noTemplate, TerrainData* data);
    void SetLegacySpecularProperties(Material& material) const;
    bool AnySplatMaterialHas(int32_t property) const;

    PPtr<TerrainData> m_TerrainData;
    PPtr<Material> m_MaterialTemplate;
    uint32_t m_TemplateCRC = 0xFFFFFFFFu;
    int32_t m_TemplateShaderID = 0;
    std::string m_ShaderNames[3];
    ColorRGBA32 m_LegacySpecular;
    float m_LegacyShininess = 0.0f;
    PPtr<Shader> m_BaseMapShader;
    PPtr<Shader> m_FirstPassShader;
    PPtr<Shader> m_AddPassShader;
    // Held by reference: the engine's cleanup may destroy them before the terrain goes.
    PPtr<Material> m_SplatMaterials[kMaxSplatMaterials];
    PPtr<Material> m_BaseMapMaterial;
};
