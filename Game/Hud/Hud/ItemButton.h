#pragma once
// A small pooled button showing one item: its icon (greyed unless coloured), an
// optional count and mark. Lists order their buttons with CompareTo; a tap opens
// the item window for the item. The pool's factory makes them from their prefab.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Generic/ObjectPool.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Object.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game::Hud
{
class ItemButton : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Ui/ItemButton";
    static constexpr const char* kGreyMaterialPath = "Materials/UiDisabled";
    static constexpr const char* kSheet = "HudSheet";
    static constexpr const char* kFrameSprite = "frame";
    static constexpr const char* kCountPrefix = "x";
    static constexpr int32_t kItemMenu = 20;
    // The item window's option for a weapon, and for anything else.
    static constexpr int32_t kWeaponOption = 8;
    static constexpr int32_t kOtherOption = 9;

    // Set in the prefab.
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Frame;
    // The behaviours under it (and its own) are the button's effects, all switched off at every SetItem.
    OrvanEngine::Ref<OrvanEngine::GameObject> EffectsRoot;
    OrvanEngine::Ref<OrvanEngine::GameObject> ExtraMark;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CountLabel;

    // The count's caption: empty below 1.
    static std::string CountText(int32_t count);
    // The window option a tap opens for the item.
    static int32_t OptionFor(const Item* item);
    // What the item window's content is handed: the item's name as the record the option's content
    // reads (a weapon's title notice, anything else's name tooltip); none without an item.
    static OrvanEngine::Ref<OrvanEngine::ScriptObject> ContentParametersFor(const ItemRef& item);

    void Awake();
    void SetItem(ItemRef item, const OrvanEngine::Ref<OrvanEngine::Sprite>& sprite, int32_t sortValue, bool showMark, int32_t count, bool coloured);
    void OnClick();
    // Below 0: this button comes first (the larger sort value, then one with an item).
    int32_t CompareTo(const ItemButton& other) const;

    const ItemRef& get_Item() const { return m_Item; }
    int32_t get_SortValue() const { return m_SortValue; }
    const OrvanEngine::Ref<OrvanEngine::Material>& get_GreyMaterial() const { return m_GreyMaterial; }
    const OrvanEngine::Ref<OrvanEngine::Sprite>& get_FrameSprite() const { return m_FrameSprite; }
    std::vector<OrvanEngine::Ref<OrvanEngine::Behaviour>> Effects;

private:
    OrvanEngine::Ref<OrvanEngine::Material> m_GreyMaterial;
    OrvanEngine::Ref<OrvanEngine::Sprite> m_FrameSprite;
    ItemRef m_Item;
    int32_t m_SortValue = 0;
};

// The pool's factory: a button from the prefab, inactive, under the persistent root.
class ItemButtonFactory final : public IPoolFactory<OrvanEngine::Ref<ItemButton>>
{
public:
    ItemButtonFactory(std::string path, int32_t layer) : m_Objects(std::move(path), layer) {}
    OrvanEngine::Ref<ItemButton> Create() override;
    void ReleaseResources() override { m_Objects.ReleaseResources(); }
    void Recycle(const OrvanEngine::Ref<ItemButton>& button) override;
    void Destroy(const OrvanEngine::Ref<ItemButton>& button) override;

private:
    Ui::CellPoolFactory m_Objects;
};

using ItemButtonPool = ObjectPool<OrvanEngine::Ref<ItemButton>>;

// Hands its item button an item made from the data (name and type), so a screen without an
// inventory can show and tap one.
class ItemButtonSource : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<ItemButton> Button;
    OrvanEngine::Ref<OrvanEngine::String> DisplayName;
    int32_t Type = 0;

    void Start();
};

void RegisterItemButtonClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
