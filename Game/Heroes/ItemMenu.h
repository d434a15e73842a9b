#pragma once
// The item screen (content 17, in window 27): one stack of the active hero with
// its name, type, level and power, and the two things done with it here: wear it
// (the stack that was in its slot goes back to the bag) and salvage it for coins;
// for gems, catch its level up with the hero's best of its type, or roll its perks again.
// A worn stack is not salvaged. Its info button shows the item info popup. The screen changes nothing itself: it calls the
// item operations, saves what they changed, closes, and the lists redraw on the
// events those raise.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Menus/MenuBase.h"
#include "ScriptApi/Behaviour.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Character;

class ItemMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 17;
    static constexpr int32_t kWindow = 27;
    static constexpr const char* kEquipKey = "item.screen.equip";
    static constexpr const char* kEquippedKey = "item.screen.equipped";
    static constexpr const char* kLockedKey = "item.screen.locked";
    static constexpr const char* kSalvageKey = "item.screen.salvage";
    static constexpr const char* kInfoKey = "item.screen.info";
    static constexpr const char* kCatchUpKey = "item.screen.catchup";
    static constexpr const char* kCatchUpOfferKey = "item.screen.catchup.offer";
    static constexpr const char* kRerollKey = "item.screen.reroll";
    // The offer shows when the stack lags more levels than this behind the best of its type.
    static constexpr int32_t kCatchUpThreshold = 5;
    // Too few gems: the missing-currency content of the content popup.
    static constexpr int32_t kMissingCurrencyWindow = 10;
    static constexpr int32_t kMissingCurrencyContent = 4;
    static constexpr const char* kLevelKey = "item.row.level";
    static constexpr const char* kPlaceholder = "-";

    // The stack shown, or a bare item for a preview (no stack).
    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        ItemRef Item;
        ItemStackRef Stack;
    };

    // What the equip button offers for a stack.
    enum class EquipState
    {
        Hidden,   // a preview
        Equipped, // worn already
        Equip,    // in the bag and unlocked
        Locked,   // in the bag, not yet unlocked
    };

    // Why a salvage is refused (None: it goes ahead).
    enum class SalvageRefusal
    {
        None,
        NoStack,
        Equipped,
    };

    OrvanEngine::Ref<OrvanEngine::UI::Text> TypeCaption;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    // The item's icon from the item sheet (off without an item or a sprite).
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    // The stack's rarity: the first star-count stars shown (none for a preview).
    OrvanEngine::Ref<OrvanEngine::GameObject> Star1, Star2, Star3, Star4, Star5;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PowerText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LevelText;
    OrvanEngine::Ref<OrvanEngine::Behaviour> EquippedMarker;
    OrvanEngine::Ref<OrvanEngine::UI::Button> EquipButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> EquipLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> SalvageButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SalvageLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SalvagePrice;
    OrvanEngine::Ref<OrvanEngine::UI::Button> InfoButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> InfoLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> CatchUpOffer;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CatchUpText;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CatchUpButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CatchUpLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> RerollButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> RerollLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> RerollPrice;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnClosed() override;

    void OnEquipClicked();
    void OnSalvageClicked();
    // The info popup over the screen (window 10, content 38), the screen kept under it.
    void OnInfoClicked();
    // Catch-up and reroll for gems; too few gems open the missing-currency content instead.
    void OnCatchUpClicked();
    void OnRerollClicked();

    // Opens the screen for a stack of the active hero, over whatever is open.
    static void OpenFor(const ItemStackRef& stack);
    static EquipState EquipStateFor(bool hasStack, bool equipped, bool unlocked);
    static SalvageRefusal SalvageRefusalFor(bool hasStack, bool equipped);
    // What a sale of the stack pays: the balance's first amount when above 0, else the second.
    static double SalvageValue(Character& hero, const ItemStack& stack);
    // The levels the hero's best stack of the type holds beyond this one (never below 0).
    static int32_t CatchUpSteps(Character& hero, const ItemStack& stack);
    static bool ShowsCatchUpOffer(int32_t steps) { return steps > kCatchUpThreshold; }
    // What a reroll of the stack costs in gems: none without a rolled perk, or for a rarity the balance does not price.
    static std::optional<double> RerollCost(const ItemStack& stack);
    static bool Affords(double cost, double gems) { return cost <= gems; }
    // How many of the five stars the screen shows: the stack's star count, none without a stack.
    static int32_t ShownStars(const ItemStack* stack) { return stack ? std::clamp(Deref(stack->get_Item().get()).get_StarCount(), 0, 5) : 0; }

    const ItemStackRef& get_Stack() const { return m_Stack; }
    EquipState get_EquipState() const { return m_EquipState; }

private:
    void Subscribe(bool on);
    void OnItemUpgraded(Character*, ItemStack*, int32_t, bool) { Refresh(); }
    static bool ManagerBusy();
    void OpenMissingCurrency(const std::string& what, double cost, double gems);

    ItemRef m_Item;
    ItemStackRef m_Stack;
    EquipState m_EquipState = EquipState::Hidden;
    bool m_Subscribed = false;
};
} // namespace Game
