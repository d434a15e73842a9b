#pragma once
// The item info popup (content 38, in window 10): how many copies of the item the
// active hero owns and whether the item carries a perk of its own. Its open button
// goes back to the item screen for the same stack.
#include <cstdint>
#include <string>

#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Menus/MenuBase.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Character;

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
    OrvanEngine::Ref<OrvanEngine::UI::Text> CopiesText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PerkCaption;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PerkMarker;
    OrvanEngine::Ref<OrvanEngine::UI::Button> OpenItemButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> OpenItemLabel;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;

    void OnOpenItemClicked();
    void OnCloseClicked();

    // Opens the popup over the item screen for a stack, keeping the screen under it.
    static void OpenFor(const ItemStackRef& stack);
    // The hero's stacks of the item id, in its slots and its bag; a bag entry of a
    // worn stack is the same stack and counts once.
    static int32_t CountCopies(Character& hero, const std::string& itemId);

    const ItemStackRef& get_Stack() const { return m_Stack; }

private:
    ItemStackRef m_Stack;
};
} // namespace Game
