#pragma once
// Derived copies of shared materials, made once and remembered: tintable copies
// (recoloured without touching the shared material), preview variants and
// shader-swapped copies. Copies are told apart by name suffixes. The menu-side
// set-up makes one (Ui::ServiceRegistry, UiService::MaterialSwapper); main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "ScriptApi/Component.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Shader.h"

namespace Game
{
class MaterialSwapper
{
public:
    using MaterialRef = OrvanEngine::Ref<OrvanEngine::Material>;

    static constexpr const char* kVariantSuffix = " (Variant)";
    static constexpr const char* kCachedSuffix = " (Cached)";
    static constexpr const char* kSwappedSuffix = " (Swapped)";
    static constexpr const char* kPreviewTintProperty = "_TintColor";
    static constexpr const char* kMainColourProperty = "_Color";

    // Null for null; a variant itself; else the remembered copy, made on first use.
    MaterialRef GetTintable(const MaterialRef& material);
    // Forgets the copy (the copy itself lives on); false when none was held.
    bool ReleaseTintable(const MaterialRef& material);
    static bool IsVariant(const MaterialRef& material);
    // A copy with the preview template's properties (when one is set) but the source's
    // main texture and main colour, and the preview shader chosen by the source's shader name.
    MaterialRef GetPreviewVariant(const MaterialRef& material);
    // Every renderer under the root but the one on except's object draws with preview
    // variants; the number of materials it swapped (0 when all were variants already).
    int32_t UsePreviewVariants(const OrvanEngine::Ref<OrvanEngine::GameObject>& root, const OrvanEngine::Ref<OrvanEngine::Component>& except);
    MaterialRef GetShaderSwapped(const MaterialRef& material);
    // Not remembered.
    static MaterialRef CreateShaderSwapped(const MaterialRef& material);
    // No face has a closed-eyes material.
    MaterialRef GetClosedEyesMaterial(int32_t key, bool preview) const { (void)key, (void)preview; return nullptr; }

    // The material whose properties preview variants take; none by default.
    MaterialRef previewTemplate;

private:
    using Table = std::vector<std::pair<MaterialRef, MaterialRef>>;
    static MaterialRef Find(const Table& table, const MaterialRef& source);
    static bool Remove(Table& table, const MaterialRef& source);

    Table m_ShaderSwapped;
    Table m_PreviewVariants;
    Table m_Tintable;
};
} // namespace Game
