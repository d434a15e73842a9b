/*
 * Makes altered copies of shared materials so that the source material itself is never written to.
 * Each cached kind has its own table of source and copy pairs: a getter looks the source up first,
 * and only on a miss builds the copy, finishes it and stores it. UsePreviewVariants applies the
 * preview getter to the material slots of a whole object tree. The copies' name suffixes also
 * matter to control flow, because the variant test reads nothing but the name.
 */
#include "Game/Presentation/Effects/MaterialSwapper.h"

#include <algorithm>

#include "ScriptApi/System.h"

namespace Game
{
namespace
{
// The size test must come first: the sizes are unsigned, so a text shorter than the suffix would
// wrap the start position round. For "Hat (Variant)", 13 characters against a suffix of 10, the
// comparison starts at 3.
bool SwapperEndsWith(const std::string& text, const char* suffix)
{
    const std::string tail(suffix);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string SwapperNameOf(const MaterialSwapper::MaterialRef& m)
{
    const OrvanEngine::Ref<OrvanEngine::String> name = m->get_name();
    return name ? name->ToUTF8() : std::string();
}

// Empty when there is no shader or it has no name; callers then match none of their known shader
// names and take their fallback.
std::string SwapperShaderNameOf(const MaterialSwapper::MaterialRef& m)
{
    const OrvanEngine::Ref<OrvanEngine::Shader> shader = m->get_shader();
    if (shader == nullptr)
        return {};
    const OrvanEngine::Ref<OrvanEngine::String> name = shader->get_name();
    return name ? name->ToUTF8() : std::string();
}

MaterialSwapper::MaterialRef SwapperCopy(const MaterialSwapper::MaterialRef& source, const char* suffix)
{
    MaterialSwapper::MaterialRef copy = OrvanEngine::New<OrvanEngine::Material>(source);
    copy->set_name(SwapperNameOf(source) + suffix);
    return copy;
}

// The shader of that name when the build has it; the copy keeps its own otherwise.
void SwapperUseShader(const MaterialSwapper::MaterialRef& m, const char* name)
{
    if (const OrvanEngine::Ref<OrvanEngine::Shader> s = OrvanEngine::Shader::Find(name); s != nullptr)
        m->set_shader(s);
}
} // namespace

// A linear search by reference, so two materials with equal names are still separate entries. Null
// means there is no entry.
MaterialSwapper::MaterialRef MaterialSwapper::Find(const Table& table, const MaterialRef& source)
{
    for (const auto& [from, copy] : table)
        if (from == source)
            return copy;
    return nullptr;
}

bool MaterialSwapper::Remove(Table& table, const MaterialRef& source)
{
    const auto before = table.size();
    std::erase_if(table, [&](const auto& entry) { return entry.first == source; });
    return table.size() != before;
}

// Any material whose name ends with the suffix passes, whichever table its copy is in. A preview
// variant given to GetTintable therefore comes back unchanged, and the reverse holds too.
bool MaterialSwapper::IsVariant(const MaterialRef& material) { return material != nullptr && SwapperEndsWith(SwapperNameOf(material), kVariantSuffix); }

MaterialSwapper::MaterialRef MaterialSwapper::GetTintable(const MaterialRef& material)
{
    if (material == nullptr)
        return nullptr;
    if (IsVariant(material))
        return material;
    if (MaterialRef cached = Find(m_Tintable, material); cached != nullptr)
        return cached;
    MaterialRef copy = SwapperCopy(material, kVariantSuffix);
    m_Tintable.emplace_back(material, copy);
    return copy;
}

bool MaterialSwapper::ReleaseTintable(const MaterialRef& material) { return Remove(m_Tintable, material); }

MaterialSwapper::MaterialRef MaterialSwapper::GetPreviewVariant(const MaterialRef& material)
{
    if (material == nullptr)
        return nullptr;
    if (IsVariant(material))
        return material;
    if (MaterialRef cached = Find(m_PreviewVariants, material); cached != nullptr)
        return cached;
    MaterialRef copy = SwapperCopy(material, kVariantSuffix);
    // Read before the template's properties are copied over, since that copy can replace the
    // texture; it is put back afterwards.
    const OrvanEngine::Ref<OrvanEngine::Texture> mainTexture = copy->get_mainTexture();
    // Our models take their look from the main colour as much as from the texture: both stay.
    const bool coloured = material->HasProperty(kMainColourProperty);
    const OrvanEngine::Color mainColour = coloured ? material->get_color() : OrvanEngine::Color(1, 1, 1, 1);
    if (previewTemplate != nullptr)
        copy->CopyPropertiesFromMaterial(previewTemplate);
    copy->set_mainTexture(mainTexture);
    if (coloured)
        copy->set_color(mainColour);
    // The source's shader decides, not the template's. An unknown or empty name ends in the
    // default preview shader.
    const std::string shader = SwapperShaderNameOf(material);
    if (shader == "Game/Character")
    {
        SwapperUseShader(copy, "Game/Preview Character");
        copy->SetColor(kPreviewTintProperty, OrvanEngine::Color(1, 1, 1, 0.627451f));
    }
    else if (shader == "Game/Character Outlined" || shader == "Game/Character Cutout")
        SwapperUseShader(copy, "Game/Preview Outlined");
    else if (shader == "Game/Weapon")
        SwapperUseShader(copy, "Game/Preview Weapon");
    else if (shader == "Game/Effect")
        SwapperUseShader(copy, "Game/Preview Effect");
    else
        SwapperUseShader(copy, "Game/Preview Default");
    m_PreviewVariants.emplace_back(material, copy);
    return copy;
}

int32_t MaterialSwapper::UsePreviewVariants(const OrvanEngine::Ref<OrvanEngine::GameObject>& root, const OrvanEngine::Ref<OrvanEngine::Component>& except)
{
    int32_t swapped = 0;
    if (!root)
        return swapped;
    for (const OrvanEngine::Ref<OrvanEngine::Renderer>& renderer : root->GetComponentsInChildren<OrvanEngine::Renderer>(true))
    {
        // Leaves out every renderer on the excepted object, but not those on its children. A null
        // exception leaves out none.
        if (!renderer || (except && renderer->get_gameObject() == except->get_gameObject()))
            continue;
        const OrvanEngine::Ref<OrvanEngine::Array<MaterialRef>> materials = renderer->get_sharedMaterials();
        if (!materials)
            continue;
        bool changed = false;
        for (int32_t i = 0; i < materials->Length(); ++i)
        {
            const MaterialRef variant = GetPreviewVariant((*materials)[i]);
            // Null slots and slots already holding a variant come back as they are and are not
            // counted. With slots A, null, A, both A slots get the same remembered copy and the
            // count rises by 2.
            if (variant == (*materials)[i])
                continue;
            (*materials)[i] = variant;
            changed = true;
            ++swapped;
        }
        if (changed)
            renderer->set_sharedMaterials(materials);
    }
    return swapped;
}

// Works on top of CreateShaderSwapped and adds a second suffix, so "Hat" is remembered as "Hat
// (Swapped) (Cached)". There is no variant check here: the table alone decides whether a copy is
// made.
MaterialSwapper::MaterialRef MaterialSwapper::GetShaderSwapped(const MaterialRef& material)
{
    if (material == nullptr)
        return nullptr;
    if (MaterialRef cached = Find(m_ShaderSwapped, material); cached != nullptr)
        return cached;
    MaterialRef copy = CreateShaderSwapped(material);
    copy->set_name(SwapperNameOf(copy) + kCachedSuffix);
    m_ShaderSwapped.emplace_back(material, copy);
    return copy;
}

// Each call makes a new copy. A source with any other shader is still copied and renamed, but
// keeps its shader.
MaterialSwapper::MaterialRef MaterialSwapper::CreateShaderSwapped(const MaterialRef& material)
{
    if (material == nullptr)
        return nullptr;
    MaterialRef copy = SwapperCopy(material, kSwappedSuffix);
    const std::string shader = SwapperShaderNameOf(material);
    if (shader == "Game/Character" || shader == "Game/Character Outlined" || shader == "Game/Character Cutout")
        SwapperUseShader(copy, "Game/Character Unlit");
    else if (shader == "Game/Weapon")
        SwapperUseShader(copy, "Game/Weapon Unlit");
    return copy;
}
} // namespace Game
