#pragma once
// The row of one item stack of the active hero: its name, level and power, the
// equipped marker, and one action button that does the next useful thing with
// the stack (equip it from the bag, or upgrade it for coins while it is worn;
// held, the upgrade repeats). A tap on the row's name opens the item screen.
// The row changes nothing itself: it calls the item operations, and its owners
// redraw it on the events those raise.
#include <cstdint>
#include <string>

#include "Game/Gameplay/Items/ItemStack.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Character;

class InventoryItemCell : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Menus/Heroes/InventoryItemCell";
    static constexpr const char* kLevelKey = "item.row.level";
    static constexpr const char* kEquipKey = "item.row.equip";
    static constexpr const char* kUpgradeKey = "item.row.upgrade";
    // The row colours: odd rows, then even rows.
    static constexpr float kOddRow[4] = {53 / 255.0f, 57 / 255.0f, 98 / 255.0f, 0.2f};
    static constexpr float kEvenRow[4] = {34 / 255.0f, 36 / 255.0f, 64 / 255.0f, 0.2f};

    // What the action button does for the stack now.
    enum class Action
    {
        None,
        Equip,
        Upgrade,
        UpgradeUnaffordable,
    };

    OrvanEngine::Ref<OrvanEngine::UI::Button> ActionButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ActionLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::Behaviour> EquippedMarker;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LevelText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PowerText;
    // The second touch target: opens the item screen for the stack.
    OrvanEngine::Ref<OrvanEngine::UI::Button> OpenButton;

    void Awake();
    // Binds the stack and the row colour, then refreshes the texts.
    void Set(const ItemStackRef& stack, bool isOddRow);
    // Binds only: for a list that refreshes every row right after.
    void Bind(const ItemStackRef& stack, bool isOddRow);
    void Refresh();
    void OnActionClicked();
    // A held action button's repeat: only an upgrade repeats, never an equip.
    void OnActionRepeated();
    void OnOpenClicked();

    const ItemStackRef& get_Stack() const { return m_Stack; }
    bool get_IsOddRow() const { return m_IsOddRow; }
    Action get_Action() const { return m_Action; }
    // The next upgrade's price in coins for the active hero.
    static double NextUpgradePrice(Character& hero, const ItemStack& stack);
    // The stack's value for its type's stat at its level (what wearing it adds before the hero's multipliers).
    static double ItemValue(const ItemStack& stack);
    // The action for a stack: equip from the bag, upgrade while worn.
    static Action ActionFor(bool equipped, double price, double coins);
    static bool Repeats(Action action) { return action == Action::Upgrade; }

private:
    // The upper-cased form of the text last given: a list refreshed over the same
    // stacks cases its names and labels once, not at every refresh.
    struct UpperCased
    {
        std::string source, upper;
        const std::string& Of(const std::string& text);
    };

    ItemStackRef m_Stack;
    bool m_IsOddRow = false;
    Action m_Action = Action::None;
    UpperCased m_Name, m_EquipLabel;
};
} // namespace Game
