#pragma once
// Content 5, in window 20: asks before one item of the active hero is given up
// for coins. The window places it beside the button that asked; its pointer
// stands over that button, and the item shows in a compact row; a tap on the row
// keeps the item and closes the question. Confirming sells the item and closes the
// window, and the item's screen below with it (the item is gone).
#include <cstdint>
#include <string>

#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Heroes/ItemViews.h"
#include "Game/Menus/MenuBase.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class MenuManager;
class ScrollListMenu;

class ItemSaleConfirmContent : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 5;
    static constexpr int32_t kWindowId = 20;
    static constexpr const char* kQuestionKey = "item.sale.question";
    static constexpr const char* kConfirmKey = "item.sale.confirm";
    static constexpr const char* kLogPrefix = "Item sale: ";

    // The item to sell.
    class Parameters : public OrvanEngine::ScriptObject
    {
    public:
        ItemStackRef Stack;
    };

    OrvanEngine::Ref<OrvanEngine::Transform> Pointer;
    OrvanEngine::Ref<OrvanEngine::Transform> EffectTarget;
    OrvanEngine::Ref<OrvanEngine::UI::Text> QuestionLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ConfirmButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ConfirmLabel;
    // Where the item's row goes.
    OrvanEngine::Ref<OrvanEngine::RectTransform> RowParent;

    // Opens window 20 on this content beside the anchor, unless the manager is busy.
    static void OpenFor(const ItemStackRef& stack, const OrvanEngine::Ref<OrvanEngine::Transform>& anchor);

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    // Run by the window at the end of its show: the pointer may be placed now.
    OrvanEngine::Enumerator OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    void OnClosed() override;
    void OnConfirmClicked();
    void OnRowTapped();
    const OrvanEngine::Ref<ItemRow>& get_Row() const { return m_Row; }
    const ItemStackRef& get_Item() const { return m_Stack; }
    int32_t get_Placements() const { return m_Placements; }

private:
    OrvanEngine::Enumerator PlaceRoutine(OrvanEngine::WeakRef<ItemSaleConfirmContent> self, OrvanEngine::WeakRef<ScrollListMenu> window);
    void StopPlacing();
    static OrvanEngine::Enumerator CloseWithItemScreen(OrvanEngine::Ref<MenuManager> manager);

    void ReleaseRow();

    ItemStackRef m_Stack;
    OrvanEngine::Ref<ItemRow> m_Row;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Place;
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> m_PlaceHost;
    bool m_WindowShown = false;
    OrvanEngine::Vector3 m_PointerPosition;
    int32_t m_Placements = 0;
};
} // namespace Game
