#pragma once
// The item info popup (content 38, in window 10): how many copies of the item the
// active hero owns, whether the item carries a perk of its own, and one pooled row
// per perk slot of the stack. Its open button goes back to the item screen for the
// same stack.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Heroes/EffectDescriptionCell.h"
#include "Game/Menus/MenuBase.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Character;
class Player;

class ItemInfoMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 38;
    static constexpr int32_t kWindow = 10;
    static constexpr const char* kTitleKey = "item.info.title";
    static constexpr const char* kCopiesKey = "item.info.copies";
    static constexpr const char* kPerkCaptionKey = "item.info.perk";
    static constexpr const char* kPerkMarkerKey = "item.info.perk.marker";
    static constexpr const char* kOpenKey = "item.info.open";

    // The stack shown (stacks are not script objects, so they travel in this box).
    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        ItemStackRef Stack;
    };

    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    // A tap on the name shows the item's tooltip beside it.
    OrvanEngine::Ref<OrvanEngine::UI::Button> NameButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CopiesText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PerkCaption;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PerkMarker;
    OrvanEngine::Ref<OrvanEngine::UI::Button> OpenItemButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> OpenItemLabel;
    // The parent of the perk rows, laid out top down.
    OrvanEngine::Ref<OrvanEngine::RectTransform> PerkList;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnClosed() override;

    void OnOpenItemClicked();
    void OnNameClicked();
    void OnCloseClicked();

    // Opens the popup over the item screen for a stack, keeping the screen under it.
    static void OpenFor(const ItemStackRef& stack);
    // The hero's stacks of the item id, in its slots and its bag; a bag entry of a
    // worn stack is the same stack and counts once.
    static int32_t CountCopies(Character& hero, const std::string& itemId);
    // The stack's perk slots: the item's own perks, its rolled ones, then empty slots up
    // to the number its item level allows. A perk counts (is active) unless its
    // definition waits for an unlock the player lacks.
    static std::vector<std::pair<EffectDescriptionCell::Slot, bool>> PerkSlots(const Player& player, const ItemStack& stack);

    const ItemStackRef& get_Stack() const { return m_Stack; }
    const std::vector<OrvanEngine::Ref<EffectDescriptionCell>>& get_PerkRows() const { return m_PerkRows; }

private:
    void BuildPerkRows();
    void ReleasePerkRows();

    ItemStackRef m_Stack;
    std::vector<OrvanEngine::Ref<EffectDescriptionCell>> m_PerkRows;
};
} // namespace Game
