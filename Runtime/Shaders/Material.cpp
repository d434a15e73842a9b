/*
 * Keeps a material's values in two layers: saved properties, which are serialized, and a
 * reference-counted SharedMaterialData block with the live sheet, keywords and hashes used for
 * drawing. Building copies the shader's defaults into the live sheet and lays the saved values
 * over them. Setters write both layers where both exist, then mark the hashes dirty if the
 * property affects them; drawing or acquiring the block recomputes them. The block may be held by
 * others, so every change to its contents must follow UnshareMaterialData, which copies it when it
 * has more than one holder.
 */
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"

// ---------------------------------------------------------------- saved properties

namespace
{
    // Handles are numbered by first use, so their order can differ from run to run; comparing the
    // names gives a stable order.
    bool NameOrder(int32_t a, int32_t b) { return std::strcmp(FastPropertyName::GetName(a), FastPropertyName::GetName(b)) < 0; }

    template <class V>
    std::vector<std::pair<int32_t, V>> SortedByName(const std::map<int32_t, V>& map)
    {
        std::vector<std::pair<int32_t, V>> out(map.begin(), map.end());
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return NameOrder(a.first, b.first); });
        return out;
    }
}

// Writes just the values whose name and type the sheet already has. Values saved for some other
// shader stay in the saved set without reaching the live sheet.
void OrvanPropertySheet::ApplyTo(ShaderPropertySheet& sheet) const
{
    for (const auto& f : floats)
        if (sheet.FindPropertyIndex(f.first, ShaderPropertySheet::kFloat) >= 0)
            sheet.SetFloat(f.first, 0, f.second);
    for (const auto& c : colors)
        if (sheet.FindPropertyIndex(c.first, ShaderPropertySheet::kVector) >= 0)
            sheet.SetVector(c.first, Vector4f(c.second.r, c.second.g, c.second.b, c.second.a), 0);
    for (const auto& t : texEnvs)
        if (sheet.FindPropertyIndex(t.first, ShaderPropertySheet::kTexture) >= 0)
        {
            Texture* texture = PPtr<Texture>::FromInstanceID(t.second.texture);
            sheet.SetTextureWithScaleOffset(t.first, texture, t.second.scale, t.second.offset);
        }
}

// Adds entries for properties that have none and leaves existing ones alone, since emplace does
// not overwrite. Returns true if at least one was added.
bool OrvanPropertySheet::AddMissingFrom(const ShaderPropertySheet& sheet)
{
    bool changed = false;
    for (int i = sheet.RangeStart(ShaderPropertySheet::kFloat); i < sheet.RangeEnd(ShaderPropertySheet::kFloat); ++i)
        changed |= floats.emplace(sheet.NameAt(i), sheet.GetFloatAt(i)).second;
    for (int i = sheet.RangeStart(ShaderPropertySheet::kVector); i < sheet.RangeEnd(ShaderPropertySheet::kVector); ++i)
    {
        // Vectors carrying the companion flag are not kept as saved colours.
        if (sheet.DescriptorAt(i) & ShaderPropertySheet::kCompanionFlag)
            continue;
        const Vector4f v = sheet.GetVectorAt(i);
        changed |= colors.emplace(sheet.NameAt(i), ColorRGBAf(v.x, v.y, v.z, v.w)).second;
    }
    for (int i = sheet.RangeStart(ShaderPropertySheet::kTexture); i < sheet.RangeEnd(ShaderPropertySheet::kTexture); ++i)
    {
        if (texEnvs.count(sheet.NameAt(i)))
            continue;
        const Vector4f st = sheet.GetTextureScaleOffset(i);
        // Just scale (x, y) and offset (z, w) come from the sheet; the texture reference keeps its
        // default.
        OrvanTexEnv e;
        e.scale = Vector2f(st.x, st.y);
        e.offset = Vector2f(st.z, st.w);
        texEnvs.emplace(sheet.NameAt(i), e);
        changed = true;
    }
    return changed;
}

// Entries already present win over those of other. On a freshly made material this amounts to a
// full copy.
void OrvanPropertySheet::MergeMissing(const OrvanPropertySheet& other)
{
    for (const auto& f : other.floats)
        floats.emplace(f);
    for (const auto& c : other.colors)
        colors.emplace(c);
    for (const auto& t : other.texEnvs)
        texEnvs.emplace(t);
}

std::vector<std::pair<int32_t, OrvanTexEnv>> OrvanPropertySheet::GetSortedTexEnvs() const { return SortedByName(texEnvs); }
std::vector<std::pair<int32_t, float>> OrvanPropertySheet::GetSortedFloats() const { return SortedByName(floats); }
std::vector<std::pair<int32_t, ColorRGBAf>> OrvanPropertySheet::GetSortedColors() const { return SortedByName(colors); }

// ---------------------------------------------------------------- shared data

SharedMaterialData::SharedMaterialData() : ThreadSharedObject(kMemMaterial), properties(kMemMaterial) {}

// The base is constructed anew instead of copied, so the copy does not take over the reference
// count of the source. The flags do carry over, so a copy of a built block counts as built.
SharedMaterialData::SharedMaterialData(const SharedMaterialData& o)
    : ThreadSharedObject(kMemMaterial), shader(o.shader), properties(kMemMaterial, o.properties), keywords(o.keywords),
      programParamsHash(o.programParamsHash), stateKey(o.stateKey), flags(o.flags), materialInstanceID(o.materialInstanceID),
      overrideTags(o.overrideTags)
{
}

// Relies on overrideTags being sorted by tag id, which SetOverrideTag maintains. Returns -1 when
// the tag has no override.
int32_t SharedMaterialData::FindOverrideTag(int32_t tagId) const
{
    auto it = std::lower_bound(overrideTags.begin(), overrideTags.end(), tagId, [](const auto& p, int32_t id) { return p.first < id; });
    return it != overrideTags.end() && it->first == tagId ? it->second : -1;
}

// A negative valueId removes the override, and does nothing if there is none. New tags go in at
// their sorted place: adding 5 to tags 3 and 7 gives 3, 5, 7, which the binary searches depend on.
void SharedMaterialData::SetOverrideTag(int32_t tagId, int32_t valueId)
{
    auto it = std::lower_bound(overrideTags.begin(), overrideTags.end(), tagId, [](const auto& p, int32_t id) { return p.first < id; });
    const bool present = it != overrideTags.end() && it->first == tagId;
    if (valueId < 0)
    {
        if (present)
            overrideTags.erase(it);
    }
    else if (present)
        it->second = valueId;
    else
        overrideTags.insert(it, {tagId, valueId});
}

// ---------------------------------------------------------------- material

namespace
{
    Material* s_DefaultMaterial = nullptr;
    Material* s_StencilWriteMaterial = nullptr;
    Material* s_EmptySlotMaterial = nullptr;

    SharedMaterialData* NewSharedData() { return ORVAN_NEW(SharedMaterialData, kMemMaterial)(); }
    SharedMaterialData* CopySharedData(const SharedMaterialData& o) { return ORVAN_NEW(SharedMaterialData, kMemMaterial)(o); }
}

Material::Material(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

Material::~Material()
{
    // Still set only if CleanupBeforeDestroy has not released it already. The built flag is
    // cleared before the reference is dropped because the block can outlive the material in other
    // hands.
    if (m_SharedData)
    {
        m_SharedData->flags &= ~SharedMaterialData::kBuilt;
        m_SharedData->Release(kMemMaterial);
        m_SharedData = nullptr;
    }
}

void Material::EnsureSharedData()
{
    if (!m_SharedData)
        m_SharedData = NewSharedData();
}

// Copy on write: a sole holder keeps its block, otherwise the material moves to a private copy and
// the other holders keep the old values. The copy is made before the release, which could free the
// source. References into the old block must not be used for the material afterwards. Also creates
// the block if there is none.
void Material::UnshareMaterialData()
{
    EnsureSharedData();
    if (m_SharedData->GetRefCount() != 1)
    {
        SharedMaterialData* copy = CopySharedData(*m_SharedData);
        m_SharedData->Release(kMemMaterial);
        m_SharedData = copy;
    }
}

// Falls back to the default shader when the assigned one does not resolve. m_Shader itself is left
// alone, so the original reference is still what gets serialized. The result can be null if there
// is no default either.
Shader* Material::GetShader() const
{
    Shader* s = m_Shader;
    return s ? s : Shader::GetDefault();
}

void Material::BuildIfNeeded()
{
    // A block without a shader counts as unbuilt even when the flag is set.
    if (!m_SharedData || !(m_SharedData->flags & SharedMaterialData::kBuilt) || !m_SharedData->shader)
        BuildProperties();
}

// May return without building, and without creating a block, when no runtime shader is available;
// callers that need the block must call EnsureSharedData or UnshareMaterialData themselves.
void Material::BuildProperties()
{
    Shader* shader = GetShader();
    // The defaults need no compiled program: building a material compiles nothing.
    if (!shader || !shader->GetRuntimeShaderUnchecked())
        return;
    UnshareMaterialData();
    // The order of these three steps decides which value wins. With a default of 0.5 and a saved
    // 0.8, the sheet first gets 0.5, AddMissingFrom leaves the saved 0.8 alone, and ApplyTo then
    // writes 0.8. Properties with no saved value get their default saved.
    m_SharedData->properties.CopyFrom(*shader->GetRuntimeShaderUnchecked()->defaultProperties);
    m_SavedProperties.AddMissingFrom(m_SharedData->properties);
    m_SavedProperties.ApplyTo(m_SharedData->properties);
    m_SharedData->shader = shader;
    // Has to be set before UpdateHashes, which leaves both hashes at 0 for an unbuilt block.
    m_SharedData->flags |= SharedMaterialData::kBuilt;
    m_SharedData->materialInstanceID = GetInstanceID();
    UpdateHashes();
}

// Gives an unbuilt material a full set of saved values before it is written. A built one was
// completed by BuildProperties. It reads m_Shader and not the fallback, so a material whose shader
// is missing does not pick up properties of the default shader.
void Material::CompleteSavedProperties()
{
    if (m_SharedData && (m_SharedData->flags & SharedMaterialData::kBuilt))
        return;
    Shader* shader = m_Shader;
    if (shader && shader->GetRuntimeShaderUnchecked())
        m_SavedProperties.AddMissingFrom(*shader->GetRuntimeShaderUnchecked()->defaultProperties);
}

void Material::ClearProperties()
{
    UnshareMaterialData();
    m_SharedData->properties.Clear(false);
    // Dropping the flag makes the next BuildIfNeeded refill the sheet from defaults and saved
    // values.
    m_SharedData->flags &= ~SharedMaterialData::kBuilt;
}

const ShaderPropertySheet& Material::GetProperties()
{
    BuildIfNeeded();
    // BuildIfNeeded can leave the material without a block, so one is created here to have a sheet
    // to return. The reference holds only until the block is next replaced or released.
    EnsureSharedData();
    return m_SharedData->properties;
}

// Recomputes the shadow caster's parameter hash and the render state key, and clears the dirty
// flag. Both values are zeroed first, so each early return leaves 0 instead of a stale result.
void Material::UpdateHashes()
{
    UnshareMaterialData();
    m_SharedData->flags &= ~SharedMaterialData::kHashesDirty;
    m_SharedData->programParamsHash = 0;
    m_SharedData->stateKey = 0;
    Shader* shader = m_Shader;
    if (!shader || !(m_SharedData->flags & SharedMaterialData::kBuilt) || !shader->GetRuntimeShaderUnchecked())
        return;
    PassRenderContext* context = GetGlobalPassContext();
    // The caster hash is computed only when there is a global context; the state key is still
    // computed without one, with a null global sheet.
    const ShaderPropertySheet* global = context ? &context->properties : nullptr;
    if (ShaderLab::Pass* caster = shader->GetShadowCasterPass(); caster && context)
        m_SharedData->programParamsHash = ShaderLab::ComputeProgramParamsHash(*caster, m_SharedData->keywords, &m_SharedData->properties, *context);
    // Read after the caster: finding it may have checked the programs and put the error shader in, or
    // nothing where no error shader runs here.
    ShaderLab::RuntimeShader* rs = shader->GetRuntimeShaderUnchecked();
    if (!rs)
        return;
    m_SharedData->stateKey = ShaderLab::ComputeStateKey(rs->stateProperties, &m_SharedData->properties, global);
    rs->EnsureStateObjects(m_SharedData->stateKey, &m_SharedData->properties, global);
}

// Only marks the hashes dirty; ApplyPass and AcquireSharedMaterialData recompute them. Several
// changes in a row therefore cost one recomputation, and a property used by neither the shadow
// caster nor the render state costs none.
void Material::UpdateHashesOnPropertyChange(int32_t name)
{
    Shader* shader = m_Shader;
    if (!shader || !m_SharedData || !(m_SharedData->flags & SharedMaterialData::kBuilt) || !shader->GetRuntimeShaderUnchecked())
        return;
    UnshareMaterialData();
    m_SharedData->shader = shader;
    if (ShaderLab::Pass* caster = shader->GetShadowCasterPass())
        if (std::binary_search(caster->propertyHandles.begin(), caster->propertyHandles.end(), name))
        {
            m_SharedData->flags |= SharedMaterialData::kHashesDirty;
            return;
        }
    // The caster's check may have left the shader nothing to run (no error shader here).
    const ShaderLab::RuntimeShader* rs = shader->GetRuntimeShaderUnchecked();
    if (!rs)
        return;
    const std::vector<int32_t>& state = rs->stateProperties;
    if (std::find(state.begin(), state.end(), name) != state.end())
        m_SharedData->flags |= SharedMaterialData::kHashesDirty;
}

// ---- properties

void Material::SetFloat(int32_t name, float value)
{
    // The saved value is updated before BuildIfNeeded so that a build started there already
    // applies the new one. This step adds no entry for a name that has none.
    if (auto it = m_SavedProperties.floats.find(name); it != m_SavedProperties.floats.end())
        it->second = value;
    BuildIfNeeded();
    // Also guarantees a block when the build returned early, so the write below has somewhere to
    // go.
    UnshareMaterialData();
    m_SharedData->properties.SetFloat(name, 0, value);
    UpdateHashesOnPropertyChange(name);
}

float Material::GetFloat(int32_t name)
{
    const ShaderPropertySheet& sheet = GetProperties();
    const int i = sheet.FindPropertyIndex(name, ShaderPropertySheet::kFloat);
    // An undeclared float reads as 0; HasProperty tells that apart from a real 0.
    return i < 0 ? 0.0f : sheet.GetFloatAt(i);
}

void Material::SetColor(int32_t name, const ColorRGBAf& color)
{
    if (auto it = m_SavedProperties.colors.find(name); it != m_SavedProperties.colors.end())
        it->second = color;
    BuildIfNeeded();
    UnshareMaterialData();
    m_SharedData->properties.SetVector(name, Vector4f(color.r, color.g, color.b, color.a), 0);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetColorIndexed(int32_t name, int component, float value)
{
    // Components 0 to 3 address r, g, b and a as consecutive floats, so component 2 changes b. The
    // range check keeps this write inside the colour.
    if (auto it = m_SavedProperties.colors.find(name); it != m_SavedProperties.colors.end() && component >= 0 && component < 4)
        (&it->second.r)[component] = value;
    BuildIfNeeded();
    UnshareMaterialData();
    m_SharedData->properties.SetVectorComponent(name, component, Vector4f(0, 0, 0, 0), 0, value);
    UpdateHashesOnPropertyChange(name);
}

ColorRGBAf Material::GetColor(int32_t name)
{
    const ShaderPropertySheet& sheet = GetProperties();
    const int i = sheet.FindPropertyIndex(name, ShaderPropertySheet::kVector);
    // A missing vector reads as transparent black.
    if (i < 0)
        return ColorRGBAf(0, 0, 0, 0);
    const Vector4f v = sheet.GetVectorAt(i);
    return ColorRGBAf(v.x, v.y, v.z, v.w);
}

void Material::SetTexture(int32_t name, Texture* texture)
{
    // A null texture is saved as instance id 0, which keeps the entry with its scale and offset.
    if (auto it = m_SavedProperties.texEnvs.find(name); it != m_SavedProperties.texEnvs.end())
        it->second.texture = texture ? texture->GetInstanceID() : 0;
    Shader* shader = m_Shader;
    // The live sheet is written only when the assigned shader has a runtime form. Otherwise the
    // saved id waits for a later build to apply it.
    if (shader && shader->GetRuntimeShaderUnchecked())
    {
        BuildIfNeeded();
        UnshareMaterialData();
        m_SharedData->properties.SetTexture(name, texture);
    }
    UpdateHashesOnPropertyChange(name);
}

Texture* Material::GetTexture(int32_t name)
{
    // The answer comes from the saved entries and not the live sheet. Building first adds entries
    // for textures the shader declares, so an unknown name is the case that ends in null without a
    // lookup by id.
    BuildIfNeeded();
    auto it = m_SavedProperties.texEnvs.find(name);
    return it == m_SavedProperties.texEnvs.end() ? nullptr : static_cast<Texture*>(PPtr<Texture>::FromInstanceID(it->second.texture));
}

void Material::SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset)
{
    if (auto it = m_SavedProperties.texEnvs.find(name); it != m_SavedProperties.texEnvs.end())
    {
        it->second.scale = scale;
        it->second.offset = offset;
    }
    BuildIfNeeded();
    UnshareMaterialData();
    m_SharedData->properties.SetTextureScaleOffset(name, scale, offset);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetTextureScaleAndOffsetIndexed(int32_t name, int component, float value)
{
    if (auto it = m_SavedProperties.texEnvs.find(name); it != m_SavedProperties.texEnvs.end())
    {
        // Components 0 and 1 are the scale and 2 and 3 the offset, the same layout as the sheet's
        // vector; component 3 writes offset.y.
        float* c[4] = {&it->second.scale.x, &it->second.scale.y, &it->second.offset.x, &it->second.offset.y};
        if (component >= 0 && component < 4)
            *c[component] = value;
    }
    BuildIfNeeded();
    UnshareMaterialData();
    m_SharedData->properties.SetTextureScaleOffsetComponent(name, component, value);
    UpdateHashesOnPropertyChange(name);
}

// Matrices have no saved counterpart, so the value lives only in the live sheet. It is not
// serialized, and a rebuild starts again from the shader's defaults.
void Material::SetMatrix(int32_t name, const Matrix4x4f& matrix)
{
    BuildIfNeeded();
    UnshareMaterialData();
    m_SharedData->properties.SetMatrix(name, matrix, 0);
    UpdateHashesOnPropertyChange(name);
}

// Like matrices, buffers go to the live sheet alone and must be set again after a rebuild.
void Material::SetComputeBuffer(int32_t name, int32_t buffer)
{
    BuildIfNeeded();
    UnshareMaterialData();
    m_SharedData->properties.SetComputeBuffer(name, buffer, 0);
    UpdateHashesOnPropertyChange(name);
}

bool Material::HasProperty(int32_t name) { return GetProperties().HasProperty(name); }

// ---- keywords

void Material::UpdateKeywordString()
{
    // Needs an existing block. The string is the serialized form of the keywords, and
    // AwakeAfterLoad and ResetAfterShaderChange parse it back into the set, so a change to the set
    // that skipped this would be lost there. The hashes turn dirty because the caster hash takes
    // the keywords as input.
    std::string text;
    KeywordSetToString(m_SharedData->keywords, text);
    m_ShaderKeywords = text.c_str();
    UnshareMaterialData();
    m_SharedData->flags |= SharedMaterialData::kHashesDirty;
}

void Material::EnableKeyword(const std::string& name)
{
    UnshareMaterialData();
    const int index = ShaderKeywords::GetOrCreate(name.c_str());
    // Leaving early when nothing changes avoids needless dirty hashes.
    if (m_SharedData->keywords.IsEnabled(index))
        return;
    m_SharedData->keywords.Enable(index);
    UpdateKeywordString();
}

void Material::DisableKeyword(const std::string& name)
{
    UnshareMaterialData();
    const int index = ShaderKeywords::GetOrCreate(name.c_str());
    if (!m_SharedData->keywords.IsEnabled(index))
        return;
    // The set is made of 64-bit words: keyword 70 is bit 6 of word 1.
    m_SharedData->keywords.words[index / 64] &= ~(1ull << (index % 64));
    UpdateKeywordString();
}

std::vector<std::string> Material::GetShaderKeywords() const
{
    std::vector<std::string> names;
    if (m_SharedData)
        KeywordSetToNames(m_SharedData->keywords, names);
    return names;
}

void Material::SetShaderKeywords(const std::vector<std::string>& names)
{
    // The names pass through the joined text form, so this takes the same parsing route as a
    // loaded material. A name listed twice still sets one bit.
    std::string text;
    SortAndJoinKeywordNames(names, text);
    ShaderKeywordSet set;
    KeywordSetFromString(text, set);
    SetShaderKeywordSet(set);
}

void Material::SetShaderKeywordSet(const ShaderKeywordSet& set)
{
    UnshareMaterialData();
    if (set == m_SharedData->keywords)
        return;
    m_SharedData->keywords = set;
    UpdateKeywordString();
}

// ---- shader, queue, tags

void Material::SetShader(Shader* shader)
{
    m_Shader = PPtr<Shader>(shader);
    ResetAfterShaderChange();
}

// Drops the custom queue and the RenderType override, which would otherwise hide those of the new
// shader. Saved properties stay, so values whose names the new shader also declares carry over.
// Keywords are parsed again from the string before the build, because the hashes computed there
// use them.
void Material::ResetAfterShaderChange()
{
    m_CustomRenderQueue = -1;
    SetOverrideTag("RenderType", "");
    UnshareMaterialData();
    KeywordSetFromString(m_ShaderKeywords.c_str(), m_SharedData->keywords);
    BuildProperties();
}

int Material::GetActualRenderQueue() const
{
    // Any value from 0 up is a custom queue; -1 means the shader decides, with 2000 when there is
    // no runtime shader.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    Shader* shader = GetShader();
    return shader && shader->GetRuntimeShader() ? shader->GetRuntimeShader()->renderQueue : 2000;
}

void Material::SetOverrideTag(const std::string& tag, const std::string& value)
{
    // An empty value becomes -1, which removes the override instead of registering an empty tag.
    SetOverrideTagId(ShaderTagRegistry::GetTagId(tag), value.empty() ? -1 : ShaderTagRegistry::GetTagId(value));
}

void Material::SetOverrideTagId(int32_t tagId, int32_t valueId)
{
    UnshareMaterialData();
    m_SharedData->SetOverrideTag(tagId, valueId);
}

// ---- object operations

void Material::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Transfer reads the keyword string but not the keyword set, so the set is filled here, ahead
    // of BuildProperties and its hashes. The sheet is emptied and marked unbuilt so that nothing
    // from before the load remains.
    UnshareMaterialData();
    KeywordSetFromString(m_ShaderKeywords.c_str(), m_SharedData->keywords);
    m_SharedData->properties.Clear(false);
    m_SharedData->flags &= ~SharedMaterialData::kBuilt;
    BuildProperties();
}

void Material::Reset()
{
    Super::Reset();
    UnshareMaterialData();
    m_SharedData->properties.Clear(false);
    m_SharedData->flags &= ~SharedMaterialData::kBuilt;
    m_SavedProperties = OrvanPropertySheet();
    // The loader resets an object before reading it: nothing may be loaded from here then, so
    // only a default shader already at hand counts.
    m_SharedData->shader = m_Shader.IsNull() ? nullptr : static_cast<Shader*>(m_Shader);
    // The material stays unbuilt here, and the first use that calls BuildIfNeeded completes it.
    if (m_Shader.IsNull() && !Shader::GetDefaultIfLoaded())
        return;
    ResetAfterShaderChange();
}

// The engine's own materials leave their slots here, on the main thread: the destructor
// may run on the deletion thread.
void Material::CleanupBeforeDestroy()
{
    if (s_DefaultMaterial == this)
        s_DefaultMaterial = nullptr;
    if (s_StencilWriteMaterial == this)
        s_StencilWriteMaterial = nullptr;
    if (s_EmptySlotMaterial == this)
        s_EmptySlotMaterial = nullptr;
    // Clearing the pointer after the release keeps the destructor from releasing the same
    // reference twice.
    if (m_SharedData)
    {
        m_SharedData->flags &= ~SharedMaterialData::kBuilt;
        m_SharedData->Release(kMemMaterial);
        m_SharedData = nullptr;
    }
    Super::CleanupBeforeDestroy();
}

size_t Material::GetRuntimeMemorySize() const
{
    size_t size = Super::GetRuntimeMemorySize();
    // The sheet counts only once built. A block shared with other holders is counted in full.
    if (m_SharedData && (m_SharedData->flags & SharedMaterialData::kBuilt))
        size += m_SharedData->properties.GetMemoryUsage() + sizeof(ShaderPropertySheet);
    return size;
}

// ---- creation and copies

Material* Material::CreateMaterial(Shader* shader, uint32_t hideFlags)
{
    // A null shader is accepted: the material keeps its null reference and is built with the
    // default shader if there is one.
    Material* m = CreateObjectFromCode<Material>();
    m->SetHideFlags(hideFlags);
    if (shader)
        m->SetName(shader->GetName());
    m->m_Shader = PPtr<Shader>(shader);
    m->UnshareMaterialData();
    // Recorded beforehand because BuildProperties may return early without setting it.
    m->m_SharedData->shader = shader;
    m->BuildProperties();
    return m;
}

Material* Material::CreateMaterialCopy(const Material& source, uint32_t hideFlags)
{
    Material* m = CreateObjectFromCode<Material>();
    m->SetHideFlags(hideFlags);
    m->SetName(source.GetName());
    m->m_Shader = source.m_Shader;
    m->UnshareMaterialData();
    m->m_SharedData->shader = source.m_Shader;
    // Merged before the build so that the sheet already receives the source's values. Keywords,
    // queue and tags follow through CopySettingsFromOther after it.
    m->m_SavedProperties.MergeMissing(source.m_SavedProperties);
    m->BuildProperties();
    m->CopySettingsFromOther(const_cast<Material&>(source));
    return m;
}

namespace
{
Material::ProceduralCloneHook g_ProceduralCloneHook = nullptr;
}

void Material::SetProceduralCloneHook(ProceduralCloneHook hook) { g_ProceduralCloneHook = hook; }

// Gives a renderer its own copy of a material. A null material stands for the default one, and
// null comes back only if that is missing too. A material already owned by this renderer is
// returned as it is, so repeated calls do not pile up copies.
Material* Material::GetInstantiatedMaterial(Material* material, const Object& renderer)
{
    if (!material)
        material = GetDefaultMaterial();
    if (!material)
        return nullptr;
    if (material->m_OwnerRenderer == renderer.GetInstanceID())
        return material;
    // Building the source first lets the copy take over a finished block instead of building its
    // own.
    material->BuildIfNeeded();
    // Class 185 gets its clone from the hook when one is installed; a null result falls back to a
    // plain Material.
    Material* copy = material->GetClassID() == 185 && g_ProceduralCloneHook ? g_ProceduralCloneHook(*material) : nullptr;
    if (!copy)
        copy = CreateObjectFromCode<Material>();
    copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_OwnerRenderer = renderer.GetInstanceID();
    // The new object may already hold a block, whose reference must be given up before the pointer
    // is overwritten.
    if (copy->m_SharedData)
        copy->m_SharedData->Release(kMemMaterial);
    material->EnsureSharedData();
    copy->m_SharedData = CopySharedData(*material->m_SharedData);
    // The copied block still carries the source's instance id.
    copy->m_SharedData->materialInstanceID = copy->GetInstanceID();
    copy->CopySettingsFromOther(*material);
    copy->m_SavedProperties = material->m_SavedProperties;
    return copy;
}

void Material::CopySettingsFromOther(Material& source)
{
    BuildIfNeeded();
    // The keyword string and the keyword set are both copied so that they keep matching. Shader
    // and saved properties are not part of the settings.
    m_ShaderKeywords = source.m_ShaderKeywords;
    m_CustomRenderQueue = source.m_CustomRenderQueue;
    m_LightmapFlags = source.m_LightmapFlags;
    UnshareMaterialData();
    source.EnsureSharedData();
    m_SharedData->keywords = source.m_SharedData->keywords;
    m_SharedData->overrideTags = source.m_SharedData->overrideTags;
}

// Takes over values, keywords and settings but not the shader, so the destination keeps its own.
// Live-only values such as matrices come along because the whole sheet is copied.
void Material::CopyPropertiesFromMaterial(Material& destination, Material& source)
{
    if (&destination != &source)
        destination.m_SavedProperties = source.m_SavedProperties;
    destination.UnshareMaterialData();
    source.BuildIfNeeded();
    source.EnsureSharedData();
    destination.m_SharedData->properties.CopyFrom(source.m_SharedData->properties);
    // Set before CopySettingsFromOther, whose BuildIfNeeded would otherwise rebuild the sheet from
    // the destination shader's defaults and lose the copied live-only values.
    destination.m_SharedData->flags |= SharedMaterialData::kBuilt;
    destination.CopySettingsFromOther(source);
    destination.UnshareMaterialData();
    destination.m_SharedData->flags |= SharedMaterialData::kHashesDirty;
}

// Covers the shader id, keywords and saved properties; the queue, lightmap flags and override tags
// do not change it. Property handles go in as numbers and depend on the order of first use, so
// compare results only within one run.
uint32_t Material::ComputeCRC() const
{
    uint32_t crc = CRC32Begin();
    const int32_t shader = m_Shader.GetInstanceID();
    crc = CRC32Update(crc, &shader, 4);
    ShaderKeywordSet keywords;
    if (m_SharedData)
        keywords = m_SharedData->keywords;
    // 16 bytes are the two 64-bit keyword words. Without a block a default-constructed set is
    // hashed.
    crc = CRC32Update(crc, &keywords, 16);
    for (const auto& t : m_SavedProperties.texEnvs)
    {
        crc = CRC32Update(crc, &t.first, 4);
        crc = CRC32Update(crc, &t.second.scale, 8);
        crc = CRC32Update(crc, &t.second.offset, 8);
        crc = CRC32Update(crc, &t.second.texture, 4);
    }
    for (const auto& f : m_SavedProperties.floats)
    {
        crc = CRC32Update(crc, &f.first, 4);
        crc = CRC32Update(crc, &f.second, 4);
    }
    for (const auto& c : m_SavedProperties.colors)
    {
        crc = CRC32Update(crc, &c.first, 4);
        crc = CRC32Update(crc, &c.second, 16);
    }
    return CRC32Finish(crc);
}

void Material::CollectReferencedObjects(std::vector<int32_t>& out) const
{
    out.push_back(m_Shader.GetInstanceID());
    // Ids are passed on unfiltered, so a texture slot set to null appears as 0.
    for (const auto& t : m_SavedProperties.texEnvs)
        out.push_back(t.second.texture);
}

// ---- drawing

int Material::GetPassCount()
{
    Shader* shader = GetShader();
    ShaderLab::RuntimeShader* rs = shader ? shader->GetRuntimeShader() : nullptr;
    return rs && rs->GetSubShaderCount() > 0 ? rs->GetActiveSubShader().GetPassCount() : 0;
}

const ChannelAssignments* Material::ApplyPass(ShaderLab::Pass& pass, PassRenderContext& context, Shader* shader)
{
    // Saved before the merge so the material's keywords affect this pass alone. With global bits
    // 001 and material bits 100 the pass sees 101, and the context is back at 001 afterwards.
    const ShaderKeywordSet saved = context.keywords;
    BuildIfNeeded();
    EnsureSharedData();
    // Refreshed before the merge, so the hashes are computed while the context still has its own
    // keywords.
    if (m_SharedData->flags & SharedMaterialData::kHashesDirty)
        UpdateHashes();
    context.keywords.words[0] |= m_SharedData->keywords.words[0];
    context.keywords.words[1] |= m_SharedData->keywords.words[1];
    struct Restore
    {
        PassRenderContext& context;
        ShaderKeywordSet keywords;
        // The destructor runs after the pass has been applied and its result taken, and on every
        // way out of the function.
        ~Restore() { context.keywords = keywords; }
    } restore{context, saved};
    return pass.ApplyPass(m_SharedData->stateKey, &m_SharedData->properties, context, shader);
}

const ChannelAssignments* Material::SetPass(int pass, PassRenderContext& context, int subShaderIndex)
{
    // Returns null when there is no runtime shader or no such pass, and the context is then left
    // unchanged.
    Shader* shader = GetShader();
    ShaderLab::Pass* p = shader && shader->GetRuntimeShader() ? shader->GetRuntimeShader()->GetSubShader(subShaderIndex).GetPass(pass) : nullptr;
    if (!p)
        return nullptr;
    return ApplyPass(*p, context, shader);
}

// Returns a built block with current hashes, where a shader allows it, plus a reference the caller
// must release. While that reference is held, a later setter works on a copy and the caller's
// values stay as they were.
SharedMaterialData* Material::AcquireSharedMaterialData()
{
    BuildIfNeeded();
    EnsureSharedData();
    if (m_SharedData->flags & SharedMaterialData::kHashesDirty)
        UpdateHashes();
    m_SharedData->AddRef();
    return m_SharedData;
}

SharedMaterialData* Material::TryAcquireSharedMaterialData()
{
    // Never builds or recomputes. A null result means work is pending, which
    // AcquireSharedMaterialData would carry out. A block that is returned carries a reference for
    // the caller to release.
    if (!m_SharedData || !(m_SharedData->flags & SharedMaterialData::kBuilt) || (m_SharedData->flags & SharedMaterialData::kHashesDirty))
        return nullptr;
    m_SharedData->AddRef();
    return m_SharedData;
}

// Does the work of Material::ApplyPass from the block alone. Nothing is refreshed here, so the
// block must already have valid hashes, as the acquire methods arrange.
const ChannelAssignments* SetPassWithSharedMaterialData(SharedMaterialData& data, PassRenderContext& context, Shader* shader, ShaderLab::Pass& pass,
                                                        GrabPassCache* grabCache, ShaderLab::SubProgram** out)
{
    const ShaderKeywordSet saved = context.keywords;
    context.keywords.words[0] |= data.keywords.words[0];
    context.keywords.words[1] |= data.keywords.words[1];
    struct Restore
    {
        PassRenderContext& context;
        ShaderKeywordSet keywords;
        ~Restore() { context.keywords = keywords; }
    } restore{context, saved};
    return pass.ApplyPass(data.stateKey, &data.properties, context, shader, grabCache, out);
}

// ---- the hidden materials

namespace
{
    Material* CreateHidden(const char* shaderName)
    {
        Shader* shader = nullptr;
        if (ScriptMapper* mapper = GetScriptMapper())
            shader = mapper->FindShader(shaderName);
        // An unknown name or an absent mapper leads to the default shader, and a null one is still
        // accepted by CreateMaterial.
        if (!shader)
            shader = Shader::GetDefault();
        return Material::CreateMaterial(shader, 61);
    }
}

Material* Material::GetDefaultMaterial()
{
    // Created on first use. CleanupBeforeDestroy empties the slot when the material goes away, so
    // the next call makes a new one.
    if (!s_DefaultMaterial)
        s_DefaultMaterial = CreateHidden("Standard");
    return s_DefaultMaterial;
}

Material* Material::GetStencilWriteMaterial()
{
    if (!s_StencilWriteMaterial)
        s_StencilWriteMaterial = CreateHidden("Hidden/Internal-StencilWrite");
    return s_StencilWriteMaterial;
}

// Unlike the other two getters this never creates the material: it is null until
// CreateEmptySlotMaterial has run.
Material* Material::GetEmptySlotMaterial() { return s_EmptySlotMaterial; }

void Material::CreateEmptySlotMaterial()
{
    if (!s_EmptySlotMaterial)
        s_EmptySlotMaterial = CreateMaterial(nullptr, 61);
}

void Material::CleanupClass()
{
    // Only the slots are cleared; the materials themselves are not destroyed here.
    s_DefaultMaterial = nullptr;
    s_StencilWriteMaterial = nullptr;
    s_EmptySlotMaterial = nullptr;
}

// ---------------------------------------------------------------- serialized form

namespace
{
    // Property names are stored as text because handle numbers are not stable between runs.
    // Ordering by the text makes the maps write their entries in name order whatever the handles
    // are.
    struct SerName
    {
        core::string name;
        static const char* GetTypeString() { return "FastPropertyName"; }
        bool operator<(const SerName& o) const { return std::strcmp(name.c_str(), o.name.c_str()) < 0; }
        template <class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(name, "name");
        }
    };
    struct SerVector2
    {
        float x = 0, y = 0;
        static const char* GetTypeString() { return "Vector2f"; }
        template <class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(x, "x");
            transfer.Transfer(y, "y");
        }
    };
    struct SerColor
    {
        float r = 0, g = 0, b = 0, a = 0;
        static const char* GetTypeString() { return "ColorRGBA"; }
        template <class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(r, "r");
            transfer.Transfer(g, "g");
            transfer.Transfer(b, "b");
            transfer.Transfer(a, "a");
        }
    };
    struct SerTexEnv
    {
        PPtr<Texture> texture;
        SerVector2 scale{1, 1}, offset{0, 0};
        static const char* GetTypeString() { return "OrvanTexEnv"; }
        template <class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(texture, "m_Texture");
            transfer.Transfer(scale, "m_Scale", 0x200000);
            transfer.Transfer(offset, "m_Offset", 0x200000);
        }
    };
    struct SerSavedProperties
    {
        std::map<SerName, SerTexEnv> texEnvs;
        std::map<SerName, float> floats;
        std::map<SerName, SerColor> colors;
        static const char* GetTypeString() { return "OrvanPropertySheet"; }
        template <class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(2);
            transfer.Transfer(texEnvs, "m_TexEnvs");
            transfer.Transfer(floats, "m_Floats");
            transfer.Transfer(colors, "m_Colors");
        }
    };
    SerName NameOf(int32_t handle) { return SerName{core::string(FastPropertyName::GetName(handle))}; }
    // The inverse of NameOf. A name not seen before is registered, so loading a material can add
    // new handles.
    int32_t HandleOf(const SerName& n) { return FastPropertyName::GetOrCreate(n.name.c_str()); }
}

template <class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    if constexpr (TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_Shader, "m_Shader");
        // Textures are kept as bare instance ids, so each is wrapped in a PPtr for the remapper
        // and the possibly changed id is stored back. Names and numbers hold no references and are
        // skipped.
        for (auto& t : m_SavedProperties.texEnvs)
        {
            PPtr<Texture> p = PPtr<Texture>::FromInstanceID(t.second.texture);
            transfer.Transfer(p, "m_Texture");
            t.second.texture = p.GetInstanceID();
        }
        return;
    }
    else
    {
        if constexpr (TransferFunction::kIsWriting)
            CompleteSavedProperties();
        transfer.Transfer(m_Shader, "m_Shader");
        transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
        transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
        transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
        std::map<core::string, core::string> tags;
        SerSavedProperties saved;
        // Any mode other than reading copies the live data into the text-keyed mirror before the
        // transfer; reading leaves it empty to be filled.
        if constexpr (!TransferFunction::kIsReading)
        {
            if (m_SharedData)
                for (const auto& t : m_SharedData->overrideTags)
                    tags.emplace(core::string(ShaderTagRegistry::GetTagName(t.first).c_str()), core::string(ShaderTagRegistry::GetTagName(t.second).c_str()));
            for (const auto& t : m_SavedProperties.texEnvs)
            {
                SerTexEnv e;
                e.texture = PPtr<Texture>::FromInstanceID(t.second.texture);
                e.scale = {t.second.scale.x, t.second.scale.y};
                e.offset = {t.second.offset.x, t.second.offset.y};
                saved.texEnvs.emplace(NameOf(t.first), e);
            }
            for (const auto& f : m_SavedProperties.floats)
                saved.floats.emplace(NameOf(f.first), f.second);
            for (const auto& c : m_SavedProperties.colors)
                saved.colors.emplace(NameOf(c.first), SerColor{c.second.r, c.second.g, c.second.b, c.second.a});
        }
        transfer.Transfer(tags, "stringTagMap");
        transfer.Transfer(saved, "m_SavedProperties");
        if constexpr (TransferFunction::kIsReading)
        {
            EnsureSharedData();
            // The override tags are about to change, so another holder of the block must not see
            // it.
            UnshareMaterialData();
            for (const auto& t : tags)
            {
                const int32_t value = ShaderTagRegistry::GetTagId(t.second.c_str());
                m_SharedData->SetOverrideTag(ShaderTagRegistry::GetTagId(t.first.c_str()), value);
            }
            // Loaded values replace the old ones completely instead of merging with them. The live
            // sheet is untouched until AwakeAfterLoad rebuilds it.
            m_SavedProperties = OrvanPropertySheet();
            for (const auto& t : saved.texEnvs)
            {
                OrvanTexEnv e;
                e.texture = t.second.texture.GetInstanceID();
                e.scale = Vector2f(t.second.scale.x, t.second.scale.y);
                e.offset = Vector2f(t.second.offset.x, t.second.offset.y);
                m_SavedProperties.texEnvs.emplace(HandleOf(t.first), e);
            }
            for (const auto& f : saved.floats)
                m_SavedProperties.floats.emplace(HandleOf(f.first), f.second);
            for (const auto& c : saved.colors)
                m_SavedProperties.colors.emplace(HandleOf(c.first), ColorRGBAf(c.second.r, c.second.g, c.second.b, c.second.a));
        }
    }
}

ORVAN_IMPLEMENT_SERIALIZE(Material)
