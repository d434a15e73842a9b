#pragma once
// The root component of a character's model prefab. The model factory loads and
// destroys models by name; the character view shows and hides them through it, and
// its hit flash and status colours are drawn on the model's tintable copies of its
// materials (one copy per shared material, made once per model, kept while it lives).
#include <cstdint>
#include <string>
#include <vector>

#include "ScriptApi/Animation.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Transform.h"


namespace Game::Hud
{
// One renderer's materials: its own (saved while swapped) and the tintable copies.
struct MaterialSwapSet
{
    OrvanEngine::Ref<OrvanEngine::Renderer> renderer;
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Material>>> saved;
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Material>>> replacements;
};

class CharacterModel : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kSwapSuffix = " (tint)";
    static constexpr const char* kSwapShader = "Orvan/Lit";
    // A shown model's parts are drawn and hit by rays; a hidden one's are on the layer rays ignore.
    static constexpr int32_t kVisibleLayer = 0;
    static constexpr int32_t kHiddenLayer = 2;

    void Awake();
    // Gathers the parts once (at wake, or at the factory's hand when the prefab woke inactive).
    void Collect();
    // Empties the model's legacy animation of the clips its prefab came with, keeping the
    // clips its own legacy player names: those it plays, and nothing refills them.
    void StripLegacyClips();
    void SetVisible(bool visible);
    bool get_IsVisible() const { return m_Visible; }
    void BuildSwapMaterials();
    void SetSwapped(bool on);
    bool get_IsSwapped() const { return m_Swapped; }
    void SetTint(float r, float g, float b, float a) { m_Tint = OrvanEngine::Color(r, g, b, a); }
    const OrvanEngine::Color& get_Tint() const { return m_Tint; }
    void ApplyTint();

    const std::vector<MaterialSwapSet>& get_SwapSets() const { return m_SwapSets; }
    const std::vector<OrvanEngine::Ref<OrvanEngine::Renderer>>& get_Renderers() const { return m_Renderers; }
    const std::string& get_ModelName() const { return m_ModelName; }
    void set_ModelName(std::string name) { m_ModelName = std::move(name); }

private:
    std::string Label() const;

    std::vector<MaterialSwapSet> m_SwapSets;
    bool m_Swapped = false;
    bool m_Collected = false;
    bool m_Visible = true;
    OrvanEngine::Color m_Tint{1, 1, 1, 1};
    std::vector<OrvanEngine::Ref<OrvanEngine::Renderer>> m_Renderers;
    OrvanEngine::Ref<OrvanEngine::Transform> m_ModelTransform;
    std::string m_ModelName;
    std::vector<OrvanEngine::Ref<OrvanEngine::Component>> m_LayerObjects;
};

class CharacterModelFactory
{
public:
    static constexpr const char* kModelFolder = "Characters/";
    static constexpr const char* kMaterialFolder = "Materials/";
    // The model of that name, its renderers on the named material when one is given;
    // null (with an error) when no model prefab has that name.
    static OrvanEngine::Ref<CharacterModel> Create(const std::string& modelName, const std::string& materialName);
    static void Destroy(const OrvanEngine::Ref<CharacterModel>& model);
};

// Named materials of a model and chosen material slots of its renderers.
class CharacterMaterialEntry : public OrvanEngine::ScriptObject
{
public:
    int32_t id = 0;
    OrvanEngine::Ref<OrvanEngine::Material> material;
};

class CharacterMaterialSlot : public OrvanEngine::ScriptObject
{
public:
    OrvanEngine::Ref<OrvanEngine::Renderer> renderer;
    int32_t index = 0;
    OrvanEngine::Ref<OrvanEngine::Material> material;
};

class CharacterMaterialTable : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<CharacterMaterialEntry>>> materials;
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<CharacterMaterialSlot>>> slots;

    void Awake();
    OrvanEngine::Ref<OrvanEngine::Material> GetMaterial(int32_t id) const;
    bool HasMaterial(int32_t id) const;
    int32_t SlotCount() const;
    OrvanEngine::Ref<CharacterMaterialSlot> GetSlot(int32_t index) const;
};

void RegisterCharacterModelClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
