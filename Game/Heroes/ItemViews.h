#pragma once
// Two small pooled views of items outside the inventory rows: a compact row of
// one owned stack, and a card of an owned stack or of an item the hero does not
// own yet (a preview with a found-count bar). Their owners take them from their
// pools and bind them with Set; giving one back clears every click listener its
// button got from the owner, so no handler outlives the use it was added for.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector3.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Graphic.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Character;

class ItemRow : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Menus/Heroes/ItemRow";
    // "Level $level$/$cap$": the base level against the rarity's level cap.
    static constexpr const char* kLevelKey = "item.compact.level";
    static constexpr const char* kWeaponTypeKey = "item.compact.weapon";
    static constexpr const char* kGearTypeKey = "item.compact.gear";
    static constexpr const char* kMarkerKey = "item.compact.marker";

    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::GameObject> UnseenOverlay;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LevelText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TypeText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> MarkerText;
    OrvanEngine::Ref<OrvanEngine::Component> EquippedMarker;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Star1, Star2, Star3, Star4, Star5;

    void Awake();
    // No stack: empty texts, no icon, stars, overlay or marker.
    void Set(const ItemStackRef& stack);
    const ItemStackRef& get_Stack() const { return m_Stack; }
    void set_Stack(ItemStackRef stack) { m_Stack = std::move(stack); }
    const std::vector<OrvanEngine::Ref<OrvanEngine::UI::Image>>& get_Stars() const { return m_Stars; }

    // Star image i (from 0) shows for a star count above i: as many stars as the count, as on the cards.
    static bool ShowsStar(int32_t index, int32_t starCount) { return index < starCount; }
    // The level cap a stack's level is shown against: its rarity's highest level.
    static int32_t LevelCap(const Item& item);

private:
    void CollectStars();

    ItemStackRef m_Stack;
    std::vector<OrvanEngine::Ref<OrvanEngine::UI::Image>> m_Stars;
};

class ItemCard : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Menus/Heroes/ItemCard";
    static constexpr const char* kPreviewMaterialPath = "Materials/UiPreview";
    // The frames tell a worn item, an owned stack and a preview apart.
    static constexpr const char* kWornFrame = "card_worn";
    static constexpr const char* kOwnedFrame = "card_owned";
    static constexpr const char* kPreviewFrame = "card_preview";
    static constexpr const char* kOwnedProgressKey = "item.card.owned";
    static constexpr const char* kOwnedProgressIcon = "coin";
    static constexpr const char* kPreviewProgressIcon = "gem";
    static constexpr const char* kCurrencySheet = "MainSheet";

    enum class Form
    {
        Empty,
        Owned,
        Preview,
    };

    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Graphic> IconFrame;
    OrvanEngine::Ref<OrvanEngine::Component> HiddenPart;
    OrvanEngine::Ref<OrvanEngine::UI::Image> PreviewMark;
    OrvanEngine::Ref<OrvanEngine::Behaviour> UnseenMarkA;
    OrvanEngine::Ref<OrvanEngine::Behaviour> UnseenMarkB;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Star1, Star2, Star3, Star4, Star5;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ProgressText;
    OrvanEngine::Ref<AnimatedSlider> ProgressBar;
    OrvanEngine::Ref<OrvanEngine::UI::Image> ProgressIcon;
    OrvanEngine::Ref<OrvanEngine::GameObject> HiddenObject;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TypeText;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Frame;

    // Loads the preview material and keeps where the stars stand.
    void Awake();
    // An owned stack when there is one; else a preview of item; else an empty card.
    void Set(Character* character, const ItemStackRef& stack, const ItemRef& item);
    const ItemStackRef& get_Stack() const { return m_Stack; }
    void set_Stack(ItemStackRef stack) { m_Stack = std::move(stack); }
    const ItemRef& get_Item() const { return m_Item; }
    void set_Item(ItemRef item) { m_Item = std::move(item); }
    Form get_Form() const { return m_Form; }
    const OrvanEngine::Ref<OrvanEngine::Material>& get_PreviewMaterial() const { return m_PreviewMaterial; }
    void set_PreviewMaterial(OrvanEngine::Ref<OrvanEngine::Material> material) { m_PreviewMaterial = std::move(material); }
    const std::vector<OrvanEngine::Ref<OrvanEngine::UI::Image>>& get_Stars() const { return m_Stars; }
    // The frame's sprite name for the card's state.
    static const char* FrameFor(Form form, bool wornById);
    // How many times the hero has found the item (the model's count, kept when stacks are sold).
    static int32_t FoundCount(Character& character, const Item& item);
    // The bar's value for a found count: into 0..1.
    static float FoundFraction(int32_t found);

private:
    void CollectStars();
    void ShowOwned(Character* character, const ItemStack& stack, const Item& item);
    void ShowPreview(Character* character, const Item& item);
    void ShowEmpty();

    ItemStackRef m_Stack;
    ItemRef m_Item;
    Form m_Form = Form::Empty;
    OrvanEngine::Ref<OrvanEngine::Material> m_PreviewMaterial;
    std::vector<OrvanEngine::Ref<OrvanEngine::UI::Image>> m_Stars;
    std::vector<OrvanEngine::Vector3> m_StarAnchors;
};

// The pool factory of the rows and of the cards: the prefab's instances under the
// persistent root, made inactive; given back, the button's runtime click listeners
// are removed first.
template <class View>
class ItemViewFactory final : public IPoolFactory<OrvanEngine::Ref<OrvanEngine::GameObject>>
{
public:
    explicit ItemViewFactory(int32_t layer) : m_Objects(View::kPrefabPath, layer) {}
    OrvanEngine::Ref<OrvanEngine::GameObject> Create() override { return m_Objects.Create(); }
    void ReleaseResources() override { m_Objects.ReleaseResources(); }
    void Recycle(const OrvanEngine::Ref<OrvanEngine::GameObject>& item) override
    {
        if (item)
            if (const OrvanEngine::Ref<View> view = item->GetComponent<View>(); view && view->Button)
                view->Button->get_onClick()->RemoveAllListeners();
        m_Objects.Recycle(item);
    }
    void Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& item) override { m_Objects.Destroy(item); }

private:
    Ui::CellPoolFactory m_Objects;
};
using ItemRowFactory = ItemViewFactory<ItemRow>;
using ItemCardFactory = ItemViewFactory<ItemCard>;

// The two pools, made by the menu-side bootstrap's set-up with the other cell pools.
struct ItemViewPools
{
    static constexpr int32_t kRowSize = 2, kCardSize = 3;
    static std::shared_ptr<Ui::CellPool>& Rows();
    static std::shared_ptr<Ui::CellPool>& Cards();
    static void Make(int32_t layer);

    // A view from its pool, active under parent (the prefab's copy when there is no
    // pool); none when neither gives one.
    template <class View>
    static OrvanEngine::Ref<View> Take(const std::shared_ptr<Ui::CellPool>& pool, const OrvanEngine::Ref<OrvanEngine::Transform>& parent);
    // Every view parked inactive under holder and given back (destroyed without a pool); the list emptied.
    template <class View>
    static void GiveBack(const std::shared_ptr<Ui::CellPool>& pool, std::vector<OrvanEngine::Ref<View>>& views,
                         const OrvanEngine::Ref<OrvanEngine::Transform>& holder);
};
} // namespace Game
