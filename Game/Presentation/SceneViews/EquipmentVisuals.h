#pragma once
// What a character wears, on its model: the model's attach points name the anchors
// (bones or empty children) that equipped items hang from and the renderer slots that
// take an item's materials; an equipment visual is the piece made from an item's visual
// key, made and given back by the equipment visual service.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Presentation/SceneViews/ProceduralMeshEffect.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ObjectArray.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class ModelAnchor : public OrvanEngine::ScriptObject
{
public:
    // 1: the weapon; 2: the armour's first piece; 0, 3, 4: the armour's pieces in turn (0 also the charm).
    int32_t kind = 0;
    // A transform under the model by its name (found at any depth).
    OrvanEngine::Ref<OrvanEngine::String> anchorName;
};

class ModelMaterialSlot : public OrvanEngine::ScriptObject
{
public:
    // The equipment slot (1 to 3) whose item's material goes here, and which of its materials.
    int32_t slot = 0;
    int32_t part = 0;
    OrvanEngine::Ref<OrvanEngine::String> rendererName;
    int32_t materialIndex = 0;
};

class ModelAttachPoints : public OrvanEngine::MonoBehaviour
{
public:
    struct MaterialSlot
    {
        int32_t slot = 0;
        int32_t part = 0;
        OrvanEngine::Ref<OrvanEngine::Renderer> renderer;
        int32_t materialIndex = 0;
        OrvanEngine::Ref<OrvanEngine::Material> defaultMaterial;
    };

    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<ModelAnchor>>> anchors;
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<ModelMaterialSlot>>> materialSlots;

    // The first anchor of the kind; none when the model has none (or its name finds nothing).
    OrvanEngine::Ref<OrvanEngine::Transform> GetAnchor(int32_t kind);
    bool HasAnchor(int32_t kind) { return static_cast<bool>(GetAnchor(kind)); }
    int32_t get_MaterialSlotCount();
    const MaterialSlot* GetMaterialSlot(int32_t index);

private:
    // Names found at the first ask (a view asks before it puts any item's material in), the
    // slots' own materials remembered then.
    void Resolve();
    bool m_Resolved = false;
    std::vector<std::pair<int32_t, OrvanEngine::Ref<OrvanEngine::Transform>>> m_Anchors;
    std::vector<MaterialSlot> m_Slots;
};

class EquipmentVisual : public OrvanEngine::MonoBehaviour
{
public:
    const std::string& get_AssetKey() const { return m_AssetKey; }
    const std::vector<OrvanEngine::Ref<OrvanEngine::Renderer>>& get_Renderers() const { return m_Renderers; }
    bool get_IsVisible() const { return m_Visible; }
    // Hiding the piece puts its glow out too.
    void SetVisible(bool visible);
    // The glow the piece carries (a weapon's), or none; looked for until one is found.
    ProceduralMeshEffect* get_Glow();
    // The hit flash of the character it hangs on: its own tintable copies.
    void SetFlash(bool on);
    bool get_FlashApplied() const { return m_Flash; }
    void SetFlashColor(const OrvanEngine::Color& colour, float strength);

private:
    friend class CharacterVisuals;
    void Build(std::string key);
    struct Record
    {
        OrvanEngine::Ref<OrvanEngine::Renderer> renderer;
        OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Material>>> base;
        OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Material>>> flash;
        std::vector<OrvanEngine::Color> colours;
    };
    std::string m_AssetKey;
    std::vector<OrvanEngine::Ref<OrvanEngine::Renderer>> m_Renderers;
    std::vector<Record> m_Records;
    OrvanEngine::Ref<ProceduralMeshEffect> m_Glow;
    bool m_Visible = true;
    bool m_Flash = false;
};

// The equipment visual service: makes a visual from "Visuals/<key>" and destroys it when given back.
class CharacterVisuals : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kVisualFolder = "Visuals/";

    static OrvanEngine::Ref<CharacterVisuals> Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);
    // The menu-side registry's; none before the set-up made it.
    static CharacterVisuals* Current();
    // A visual of the key, with the material "Items/<materialKey>" on all its renderers when
    // given; none (an error logged) when the key names no prefab.
    OrvanEngine::Ref<EquipmentVisual> CreateVisual(const std::string& key, const std::string& materialKey);
    void Release(const OrvanEngine::Ref<EquipmentVisual>& visual);
    int32_t get_LiveCount() const { return m_Live; }

private:
    int32_t m_Live = 0;
};

void RegisterEquipmentVisualClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
