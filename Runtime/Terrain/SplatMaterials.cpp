/*
 * Builds and refreshes the materials that a terrain's surface is drawn with. LoadShaders settles
 * three shaders, and UpdateMaterials then creates, fills or destroys the material slots to match
 * the terrain data, so shaders must be loaded before the first update. Updates are meant to be
 * repeated: a stored CRC and shader ID of the template show whether its values need copying again
 * or whether the materials must be rebuilt. The splat slots are updated before the base map,
 * because the base map's choice of texture property depends on what the splat materials declare.
 */
#include "Runtime/Terrain/SplatMaterials.h"

#include <algorithm>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Holds the integer ids of the shader properties used below, so the string lookups are done once
// rather than on each update. Array index j is the layer's place within one material, 0 to 3,
// giving for example _Splat0 to _Splat3.
struct SplatPropertyNames
{
    int32_t mainTex, control, specColor, shininess, specularTex, metallicTex;
    int32_t splat[4], normal[4], specular[4], metallic[4], smoothness[4];
    SplatPropertyNames()
    {
        mainTex = FastPropertyName::GetOrCreate("_MainTex");
        control = FastPropertyName::GetOrCreate("_Control");
        specColor = FastPropertyName::GetOrCreate("_SpecColor");
        shininess = FastPropertyName::GetOrCreate("_Shininess");
        specularTex = FastPropertyName::GetOrCreate("_SpecularTex");
        metallicTex = FastPropertyName::GetOrCreate("_MetallicTex");
        for (int j = 0; j < 4; ++j)
        {
            const std::string n = std::to_string(j);
            splat[j] = FastPropertyName::GetOrCreate(("_Splat" + n).c_str());
            normal[j] = FastPropertyName::GetOrCreate(("_Normal" + n).c_str());
            specular[j] = FastPropertyName::GetOrCreate(("_Specular" + n).c_str());
            metallic[j] = FastPropertyName::GetOrCreate(("_Metallic" + n).c_str());
            smoothness[j] = FastPropertyName::GetOrCreate(("_Smoothness" + n).c_str());
        }
    }
};

// The table is built on the first call, not during static initialisation, and is then shared by
// all SplatMaterials objects.
const SplatPropertyNames& SplatNames()
{
    static const SplatPropertyNames names;
    return names;
}

const char* const kTerrainNormalMapKeyword = "_TERRAIN_NORMAL_MAP";

// Gives the queue a slot's own queue is counted from. A null shader, or one without a runtime
// shader after parsing, yields 2000.
int SplatShaderQueue(Shader* shader)
{
    if (!shader)
        return 2000;
    shader->ParseIfNeeded();
    return shader->GetRuntimeShader() ? shader->GetRuntimeShader()->renderQueue : 2000;
}

// Passing a null texture clears the property. Names that the material's shader does not have are
// skipped, so one code path serves shaders with different property sets.
void SplatSetTextureIfPresent(Material& material, int32_t name, Texture* texture)
{
    if (material.HasProperty(name))
        material.SetTexture(name, texture);
}
} // namespace

Shader* SplatMaterials::FindTerrainShader(const std::string& name)
{
    // An empty name stands for no shader given, which is how the constructor stores null names, so
    // it ends here without a lookup.
    if (name.empty())
        return nullptr;
    if (Shader* shader = Shader::FindLoadedShader(name))
        return shader;
    // A built-in shader not loaded yet: its file is the name with dashes for slashes.
    std::string file = name;
    // For example, Nature/Terrain/Diffuse becomes Nature-Terrain-Diffuse.shader. The replacement
    // works on a copy because the lookup of loaded shaders needs the name with its slashes.
    std::replace(file.begin(), file.end(), '/', '-');
    Shader* shader = Shader::FindBuiltinShader((file + ".shader").c_str());
    // The support test applies to the built-in route; a null result lets LoadShaders go on to its
    // fallback.
    return shader && shader->IsSupported() ? shader : nullptr;
}

Shader* SplatMaterials::GetFirstPassShader() const { return m_FirstPassShader; }
Shader* SplatMaterials::GetAddPassShader() const { return m_AddPassShader; }
Shader* SplatMaterials::GetBaseMapShader() const { return m_BaseMapShader; }

// shaderNames may be null or hold null entries; both are stored as empty strings. Otherwise it
// must have three entries, in the order first pass, add pass, base map. The names are copied, so
// the caller's array need not outlive the call.
SplatMaterials::SplatMaterials(PPtr<TerrainData> data, PPtr<Material> materialTemplate, const char* const* shaderNames, ColorRGBA32 legacySpecular,
                               float legacyShininess)
    : m_TerrainData(data), m_MaterialTemplate(materialTemplate), m_LegacySpecular(legacySpecular), m_LegacyShininess(legacyShininess)
{
    for (int k = 0; k < 3; ++k)
        m_ShaderNames[k] = shaderNames && shaderNames[k] ? shaderNames[k] : "";
    LoadShaders();
    UpdateMaterials();
}

SplatMaterials::~SplatMaterials() { Cleanup(); }

// Destroys the materials but keeps the shaders, the template and the data, so a later
// UpdateMaterials can build everything anew. It can be called repeatedly, since a slot that no
// longer resolves is just reset.
void SplatMaterials::Cleanup()
{
    for (PPtr<Material>& slot : m_SplatMaterials)
    {
        if (Material* material = slot)
            DestroyObject(material);
        slot = PPtr<Material>();
    }
    if (Material* material = m_BaseMapMaterial)
        DestroyObject(material);
    m_BaseMapMaterial = PPtr<Material>();
    // Back to the initial values, so the next UpdateMaterials treats the template as changed and
    // copies its properties into the fresh materials. With no template the CRC is 0, which also
    // differs from this value.
    m_TemplateCRC = 0xFFFFFFFFu;
    m_TemplateShaderID = 0;
}

void SplatMaterials::LoadShaders()
{
    Shader* first = nullptr;
    Shader* add = nullptr;
    Shader* base = nullptr;
    // A template decides the first-pass shader, with the default shader standing in when it has
    // none. The first name is then not looked at, but the other two still serve below if the
    // shader names no dependencies.
    if (Material* templ = m_MaterialTemplate)
    {
        first = templ->GetShader();
        if (!first)
            first = Shader::GetDefault();
    }
    else
        first = FindTerrainShader(m_ShaderNames[0]);
    if (first)
    {
        // Dependencies declared by the first-pass shader win over the stored names, so a custom
        // shader can bring its own matching passes.
        add = first->GetDependency("AddPassShader");
        base = first->GetDependency("BaseMapShader");
    }
    if (!add)
        add = FindTerrainShader(m_ShaderNames[1]);
    if (!base)
        base = FindTerrainShader(m_ShaderNames[2]);
    // Diffuse fills just the gaps; shaders already found are kept. The error is logged even when
    // Diffuse fills them all, and a pointer stays null if Diffuse is not found either.
    if (!first || !add || !base)
    {
        Shader* diffuse = FindTerrainShader("Diffuse");
        first = first ? first : diffuse;
        add = add ? add : diffuse;
        base = base ? base : diffuse;
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
    }
    m_FirstPassShader = PPtr<Shader>(first);
    m_AddPassShader = PPtr<Shader>(add);
    m_BaseMapShader = PPtr<Shader>(base);
}

// Empty slots are skipped, so with no materials the answer is false. The answer is up to date once
// the splat slots have been updated.
bool SplatMaterials::AnySplatMaterialHas(int32_t property) const
{
    for (const PPtr<Material>& slot : m_SplatMaterials)
        if (Material* material = slot)
            if (material->HasProperty(property))
                return true;
    return false;
}

void SplatMaterials::UpdateMaterials()
{
    Material* templ = m_MaterialTemplate;
    const uint32_t crc = templ ? templ->ComputeCRC() : 0u;
    Shader* templShader = templ ? templ->GetShader() : nullptr;
    const int32_t shaderID = templShader ? templShader->GetInstanceID() : 0;
    bool changed = false;
    // Existing materials were created on the old shader, so a new template shader means destroying
    // them and loading the shaders again; the loop below then refills the slots. If just the
    // template's values changed, the materials stay and receive a copy.
    if (shaderID != m_TemplateShaderID)
    {
        Cleanup();
        LoadShaders();
        changed = true;
    }
    else
        changed = crc != m_TemplateCRC;
    // Two separate facts are passed on: a null changedTemplate means there is nothing to copy,
    // which is also the case for an unchanged template. That is why noTemplate is needed to decide
    // whether the legacy specular values apply.
    Material* changedTemplate = changed ? templ : nullptr;
    const bool noTemplate = templ == nullptr;

    TerrainData* data = m_TerrainData;
    // At least one material is kept, even without data or alpha textures. The loop runs over all
    // slots, not just count, so that slots left over from a larger count are destroyed.
    const int count = data ? std::max<int>(1, static_cast<int>(data->GetSplatDatabase().GetAlphaTextures().size())) : 1;
    for (int i = 0; i < kMaxSplatMaterials; ++i)
        UpdateSplatMaterial(i, changedTemplate, noTemplate, data, count);
    UpdateBaseMapMaterial(changedTemplate, noTemplate, data);

    if (data)
    {
        const SplatPropertyNames& names = SplatNames();
        // Asked after the loop, when the slots hold their final materials. Index 0 stands for the
        // four layers of a material.
        data->GetSplatDatabase().SetMaterialRequiresSmoothness(AnySplatMaterialHas(names.smoothness[0]));
        data->GetSplatDatabase().SetMaterialRequiresMetallic(AnySplatMaterialHas(names.metallic[0]));
    }
    // Stored last because Cleanup above resets both fields; saving them earlier would make each
    // following update look like a shader change.
    m_TemplateCRC = crc;
    m_TemplateShaderID = shaderID;
}

void SplatMaterials::UpdateSplatMaterial(int i, Material* changedTemplate, bool noTemplate, TerrainData* data, int count)
{
    PPtr<Material>& slot = m_SplatMaterials[i];
    // Slots from count upwards are emptied. Since slots fill from 0, the used ones stay
    // contiguous, which GetSplatMaterials relies on when it stops at the first gap.
    if (i >= count)
    {
        if (Material* material = slot)
            DestroyObject(material);
        slot = PPtr<Material>();
        return;
    }
    Material* material = slot;
    if (!material)
    {
        Shader* shader = i == 0 ? static_cast<Shader*>(m_FirstPassShader) : static_cast<Shader*>(m_AddPassShader);
        material = Material::CreateMaterial(shader, 61);
        // The slot number is added to the queue of the slot's own shader. With both shaders at
        // 2000, slot 0 gets 2000 and slot 3 gets 2003.
        material->SetCustomRenderQueue(SplatShaderQueue(shader) + i);
        slot = PPtr<Material>(material);
    }
    if (changedTemplate)
    {
        // The queue is kept across the copy, so that the template's queue cannot replace the
        // per-slot one and disturb the order of the passes.
        const int queue = material->GetCustomRenderQueue();
        Material::CopyPropertiesFromMaterial(*material, *changedTemplate);
        material->SetCustomRenderQueue(queue);
    }
    const SplatPropertyNames& names = SplatNames();
    // Without terrain data the material survives, but its textures are cleared so that it does not
    // go on referring to those of the previous data.
    if (!data)
    {
        SplatSetTextureIfPresent(*material, names.mainTex, nullptr);
        SplatSetTextureIfPresent(*material, names.control, nullptr);
        for (int j = 0; j < 4; ++j)
        {
            SplatSetTextureIfPresent(*material, names.splat[j], nullptr);
            SplatSetTextureIfPresent(*material, names.normal[j], nullptr);
        }
        if (noTemplate)
            SetLegacySpecularProperties(*material);
        return;
    }
    SplatDatabase& splats = data->GetSplatDatabase();
    SplatSetTextureIfPresent(*material, names.mainTex, splats.GetBaseMap());
    if (material->HasProperty(names.control))
    {
        const int maps = static_cast<int>(splats.GetAlphaTextures().size());
        // Slot 0 exists even when there are no alpha textures, so the index is checked first; in
        // that case 0 < 0 fails and the control map is cleared.
        material->SetTexture(names.control, i < maps ? static_cast<Texture*>(splats.GetAlphaTexture(i)) : nullptr);
    }
    std::vector<std::string> keywords = material->GetShaderKeywords();
    // The old list is kept for comparison, so that keywords are set on the material just when they
    // differ. The comparison minds order: a normal map keyword that was not last moves to the end
    // and counts as a change once.
    const std::vector<std::string> before = keywords;
    keywords.erase(std::remove(keywords.begin(), keywords.end(), kTerrainNormalMapKeyword), keywords.end());
    bool normalMap = false;
    const std::vector<SplatPrototype>& layers = splats.GetSplatPrototypes();
    const Vector3f size = data->GetHeightmap().WorldSize();
    for (int j = 0; j < 4; ++j)
    {
        // Slot i covers layers 4i to 4i+3, so slot 1 with j = 2 takes layer 6. A last slot that is
        // partly filled takes the else branch for its spare places.
        const size_t k = static_cast<size_t>(4 * i + j);
        if (k < layers.size())
        {
            const SplatPrototype& p = layers[k];
            Texture2D* texture = p.texture;
            if (material->HasProperty(names.splat[j]))
            {
                // Tiles across the terrain, and the offset in tiles (a zero tile size is refused where data enters).
                const Vector2f scale(p.tileSize.x != 0.0f ? size.x / p.tileSize.x : 1.0f, p.tileSize.y != 0.0f ? size.z / p.tileSize.y : 1.0f);
                // With a terrain 1000 wide, a tile size of 10 and a tile offset of 5, scale is 100
                // and offset is 100 * 5 / 1000 = 0.5 tiles. Both vectors pair their y with the
                // world z axis.
                const Vector2f offset(size.x != 0.0f ? scale.x * p.tileOffset.x / size.x : 0.0f, size.z != 0.0f ? scale.y * p.tileOffset.y / size.z : 0.0f);
                material->SetTexture(names.splat[j], texture);
                material->SetTextureScaleAndOffset(names.splat[j], scale, offset);
            }
            Texture2D* normal = p.normalMap;
            if (material->HasProperty(names.normal[j]))
                material->SetTexture(names.normal[j], normal);
            // One layer with a normal map is enough to turn the keyword on for the whole material.
            normalMap = normalMap || normal != nullptr;
            // specularMetallic packs two things: x, y and z are the specular colour and w is the
            // metallic value.
            if (material->HasProperty(names.specular[j]))
                material->SetColor(names.specular[j], ColorRGBAf(p.specularMetallic.x, p.specularMetallic.y, p.specularMetallic.z, 0.0f));
            if (material->HasProperty(names.metallic[j]))
                material->SetFloat(names.metallic[j], p.specularMetallic.w);
            // A texture whose format has alpha gets a factor of 1, and the layer's own smoothness
            // value is used for the rest, including a layer without a texture.
            if (material->HasProperty(names.smoothness[j]))
                material->SetFloat(names.smoothness[j], texture && HasAlphaTextureFormat(texture->GetTextureFormat()) ? 1.0f : p.smoothness);
        }
        else
        {
            SplatSetTextureIfPresent(*material, names.splat[j], nullptr);
            SplatSetTextureIfPresent(*material, names.normal[j], nullptr);
            if (material->HasProperty(names.specular[j]))
                material->SetColor(names.specular[j], ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
            if (material->HasProperty(names.metallic[j]))
                material->SetFloat(names.metallic[j], 0.0f);
        }
    }
    if (normalMap)
        keywords.emplace_back(kTerrainNormalMapKeyword);   // in place: gcc 12 misreads a moved temporary's bounds
    if (keywords != before)
        material->SetShaderKeywords(keywords);
    if (noTemplate)
        SetLegacySpecularProperties(*material);
}

void SplatMaterials::UpdateBaseMapMaterial(Material* changedTemplate, bool noTemplate, TerrainData* data)
{
    Shader* shader = m_BaseMapShader;
    // Unlike splat slot 0, the base map material is not kept without data. GetBaseMapMaterial then
    // returns null, so callers must check.
    if (!data || !shader)
    {
        if (Material* material = m_BaseMapMaterial)
            DestroyObject(material);
        m_BaseMapMaterial = PPtr<Material>();
        return;
    }
    Material* material = m_BaseMapMaterial;
    if (!material)
    {
        material = Material::CreateMaterial(shader, 61);
        m_BaseMapMaterial = PPtr<Material>(material);
    }
    const SplatPropertyNames& names = SplatNames();
    // The same map texture is bound under one of two names, depending on whether the splat shaders
    // work with metallic values.
    const int32_t metallicName = AnySplatMaterialHas(names.metallic[0]) ? names.metallicTex : names.specularTex;
    if (changedTemplate)
    {
        Material::CopyPropertiesFromMaterial(*material, *changedTemplate);
        OrvanPropertySheet& saved = material->GetSavedPropertiesForEdit();
        // The copied properties may lack entries for the two textures set below, as the template
        // need not have them, so missing ones are added. Existing entries are left alone.
        for (const int32_t name : {names.mainTex, metallicName})
            if (saved.texEnvs.find(name) == saved.texEnvs.end())
                saved.GetOrAddTexEnv(name);
    }
    SplatDatabase& splats = data->GetSplatDatabase();
    material->SetTexture(names.mainTex, splats.GetBaseMap());
    material->SetTexture(metallicName, splats.GetMetallicSpecularMap());
    if (noTemplate)
        SetLegacySpecularProperties(*material);
}

void SplatMaterials::SetLegacySpecularProperties(Material& material) const
{
    const SplatPropertyNames& names = SplatNames();
    // Bytes are scaled to the range 0 to 1, so a channel of 127 becomes about 0.498.
    if (material.HasProperty(names.specColor))
        material.SetColor(names.specColor, ColorRGBAf(m_LegacySpecular.r / 255.0f, m_LegacySpecular.g / 255.0f, m_LegacySpecular.b / 255.0f,
                                                      m_LegacySpecular.a / 255.0f));
    if (material.HasProperty(names.shininess))
        material.SetFloat(names.shininess, m_LegacyShininess);
}

void SplatMaterials::SetTerrainData(PPtr<TerrainData> data)
{
    // With the same data nothing is done here; changes inside that data are picked up by calling
    // UpdateMaterials.
    if (data == m_TerrainData)
        return;
    m_TerrainData = data;
    UpdateMaterials();
}

void SplatMaterials::SetMaterialTemplate(PPtr<Material> materialTemplate, const char* const* shaderNames)
{
    bool same = materialTemplate == m_MaterialTemplate;
    // Null names are compared as empty strings, the same form in which they are stored, so passing
    // a null array twice counts as no change.
    for (int k = 0; k < 3; ++k)
        same = same && m_ShaderNames[k] == (shaderNames && shaderNames[k] ? shaderNames[k] : "");
    if (same)
        return;
    m_MaterialTemplate = materialTemplate;
    for (int k = 0; k < 3; ++k)
        m_ShaderNames[k] = shaderNames && shaderNames[k] ? shaderNames[k] : "";
    // Cleanup must come first: it destroys the materials made on the old shaders and resets the
    // stored CRC, so UpdateMaterials copies the new template's values.
    Cleanup();
    LoadShaders();
    UpdateMaterials();
}

void SplatMaterials::GetSplatMaterials(std::vector<Material*>& out) const
{
    for (const PPtr<Material>& slot : m_SplatMaterials)
    {
        Material* material = slot;
        if (!material)
            break;
        out.push_back(material);
    }
}

Material* SplatMaterials::GetBaseMapMaterial() const { return m_BaseMapMaterial; }
