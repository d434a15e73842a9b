/*
 * Opens an item tooltip as the content of a ScrollListMenu window and keeps its pointer lined up
 * while it is shown. OpenFor nests the item's box inside the window's own parameters; OnOpened
 * unpacks the inner box, fills in the name and stars, and restarts the follow routine. m_Follow
 * holds that routine, and both closing and disabling stop it.
 */
#include "Game/Heroes/ItemTooltipMenu.h"

#include <algorithm>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Windows/ScrollListMenu.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
void ItemTooltipMenu::OpenFor(const ItemRef& item, const OrvanEngine::Ref<OrvanEngine::Transform>& anchor)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // A busy manager means the request is dropped, not queued, so the caller has to ask again.
    if (!item || !manager || manager->get_IsBusy())
        return;
    auto content = OrvanEngine::New<InputParameters>();
    content->Item = item;
    auto window = OrvanEngine::New<ScrollListMenu::InputParameters>();
    window->CenterOnTm = anchor;
    window->ContentParams = content;
    manager->OpenMenu(kWindowId, kMenuId, window, false, true, 0.0f);
}

std::pair<int32_t, int32_t> ItemTooltipMenu::StarRange(const Item& item)
{
    const int32_t stars = item.get_StarCount();
    return {stars, stars};
}

void ItemTooltipMenu::ShowFirst(const OrvanEngine::Ref<OrvanEngine::Transform>& parent, int32_t count)
{
    if (!parent)
        return;
    // With five children and a count of 3, children 0 to 2 are shown and 3 and 4 hidden. A count
    // above the number of children shows them all.
    for (int32_t i = 0; i < parent->get_childCount(); ++i)
        parent->GetChild(i)->get_gameObject()->SetActive(i < count);
}

void ItemTooltipMenu::OnAwake()
{
    // Read once, before any following: each alignment starts from this place, not from where the
    // last one left the pointer.
    if (Pointer)
        m_PointerPosition = Pointer->get_localPosition();
}

void ItemTooltipMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Parameters that are not an item show nothing new; the pointer still follows.
    if (auto* boxed = dynamic_cast<InputParameters*>(parameters.Get()); boxed && boxed->Item)
    {
        const Item& item = *boxed->Item;
        if (NameText)
            NameText->set_text(OrvanEngine::String::New(TextUtils::ToUpper(LocalizedText::Get(item.Name))));
        const auto [low, high] = StarRange(item);
        ShowFirst(MinStars, low);
        const bool range = low < high;
        if (RangeArrow)
            RangeArrow->SetActive(range);
        if (RangeGroup)
            RangeGroup->SetActive(range);
        if (range)
            ShowFirst(MaxStars, high);
        Log("Item tooltip: " + item.Id + ", " + std::to_string(low) + (range ? " to " + std::to_string(high) : std::string()) + (low == 1 && !range ? " star" : " stars"));
    }
    // Stopped before a new start; otherwise a second opening would leave two routines running with
    // a handle to just one.
    StopFollowRoutine();
    // A routine cannot start on an inactive object; the window shows its content before opening it.
    if (get_gameObject()->get_activeInHierarchy())
        m_Follow = StartCoroutine(FollowRoutine());
}

OrvanEngine::Enumerator ItemTooltipMenu::FollowRoutine()
{
    for (;;)
    {
        if (const OrvanEngine::Ref<ScrollListMenu> window = Opener.As<ScrollListMenu>())
        {
            window->AlignToAnchor(Pointer, m_PointerPosition);
            ++m_Placements;
        }
        // Must stay outside the condition: with no matching opener, the loop would otherwise spin
        // without ever giving control back.
        co_yield nullptr;
    }
}

void ItemTooltipMenu::StopFollowRoutine()
{
    if (m_Follow)
        StopCoroutine(m_Follow);
    // Clearing the handle makes a second stop harmless, as when OnDisable and OnClosed both run.
    m_Follow = nullptr;
}

void ItemTooltipMenu::OnDisable() { StopFollowRoutine(); }
void ItemTooltipMenu::OnClosed() { StopFollowRoutine(); }
} // namespace Game
