#include "Game/Screens/Widgets/BadgeWidgets.h"

#include <algorithm>
#include <string>

#include "ScriptApi/System.h"
#include "UILibrary/Layout/LayoutGroup.h"

namespace Game
{
void BadgeButton::Awake() { m_Rect = GetComponent<OrvanEngine::RectTransform>(); }

void BadgeButton::SetState(bool locked, bool showCount, int32_t count)
{
    if (LockOverlay)
        LockOverlay->SetActive(locked);
    if (Badge)
        Badge->SetActive(count > 0);
    if (Button)
        Button->set_interactable(!locked);
    if (showCount && count > 0 && CountLabel)
        CountLabel->set_text(OrvanEngine::String::New(std::to_string(count)));
}

void LayoutSpacingClamp::Awake()
{
    if (const auto horizontal = GetComponent<OrvanEngine::UI::HorizontalLayoutGroup>())
        horizontal->set_spacing(std::max(horizontal->get_spacing(), 1.0f));
    if (const auto vertical = GetComponent<OrvanEngine::UI::VerticalLayoutGroup>())
        vertical->set_spacing(std::max(vertical->get_spacing(), 1.0f));
    if (const auto grid = GetComponent<OrvanEngine::UI::GridLayoutGroup>())
    {
        const OrvanEngine::Vector2 s = grid->get_spacing();
        grid->set_spacing(OrvanEngine::Vector2(std::max(s.x, 1.0f), std::max(s.y, 1.0f)));
    }
}
} // namespace Game
