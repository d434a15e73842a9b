/*
 * Widgets here are driven in two ways: some act once as they wake or are told to, while the scroll
 * follower works every frame. NamedOverlaySource builds parameters and hands them to
 * OverlayMenuButton, which keeps them, becomes pressable, and passes them to the menu manager on a
 * click. ScrollTargetFollower caches its scroll parts in Awake, and Update then moves the scroll
 * position in steps towards its target row.
 */
#include "Game/Screens/Widgets/BadgeWidgets.h"

#include <cmath>

#include "ScriptApi/Time.h"

#include <algorithm>
#include <string>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Windows/NameTooltipContent.h"
#include "Game/Screens/Windows/ScrollListMenu.h"
#include "ScriptApi/System.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Layout/LayoutGroup.h"

namespace Game
{
void BadgeButton::Awake() { m_Rect = GetComponent<OrvanEngine::RectTransform>(); }

// Each part is optional and skipped when unset. The badge depends on the count alone: with a count
// of 5 and showCount false it appears, but the label keeps the text it had.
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

void OverlayMenuButton::Awake()
{
    // The field holds the wider Selectable type, and only a real Button has a click event. Another
    // kind of selectable gets no listener, though SetParameters still switches its interactable
    // state.
    if (auto* button = dynamic_cast<OrvanEngine::UI::Button*>(Button.Get()))
        button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &OverlayMenuButton::OnClick));
    // Reapplies whatever is held, so parameters set before this point survive and a button without
    // them starts out unpressable.
    SetParameters(m_Parameters);
}

void OverlayMenuButton::OnDestroy()
{
    // Only this button's own listener goes: others on the same button stay.
    if (auto* button = dynamic_cast<OrvanEngine::UI::Button*>(Button.Get()))
        button->get_onClick()->RemoveListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &OverlayMenuButton::OnClick));
}

void OverlayMenuButton::SetParameters(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    m_Parameters = std::move(parameters);
    if (Button)
        Button->set_interactable(static_cast<bool>(m_Parameters));
}

void OverlayMenuButton::OnClick()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // A click that reaches it without parameters (called directly) opens nothing either.
    if (!manager || !m_Parameters)
        return;
    manager->OpenMenu(kWindowId, kContentId, m_Parameters, false, true, 0.0f);
}

// Works before or after the overlay button's Awake, since that one keeps parameters it was already
// given. CenterOnTm takes the transform of the OverlayMenuButton component's object, not of the
// Selectable it refers to.
void NamedOverlaySource::Start()
{
    const std::string name = DisplayName.IsNullReference() ? std::string() : DisplayName->ToUTF8();
    if (!Button || name.empty())
        return;
    OrvanEngine::Ref<ScrollListMenu::InputParameters> parameters = OrvanEngine::New<ScrollListMenu::InputParameters>();
    parameters->CenterOnTm = Button->get_transform();
    parameters->ContentParams = OrvanEngine::New<NamedRecord>(name);
    Button->SetParameters(parameters);
}

// Runs once, so spacing changed later is not clamped. A spacing of -4 becomes 1 and 6 stays; a
// grid is treated per axis, so (0, 8) becomes (1, 8).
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
void ScrollTargetFollower::Awake()
{
    m_Scroll = GetComponent<OrvanEngine::UI::ScrollRect>();
    m_Rect = GetComponent<OrvanEngine::RectTransform>();
    // The content is remembered here, so one assigned to the scroll rect later is not picked up.
    m_Content = m_Scroll ? m_Scroll->get_content() : nullptr;
}

void ScrollTargetFollower::Update()
{
    // Only a direct child of the content is followed; a row nested deeper has another parent and
    // is ignored.
    if (!Target || !m_Scroll || !m_Rect || !m_Content || Target->get_parent() != OrvanEngine::Ref<OrvanEngine::Transform>(m_Content))
        return;
    const float v = m_Rect->get_rect().height;
    const float c = m_Content->get_rect().height;
    const OrvanEngine::Ref<OrvanEngine::RectTransform> targetRect = Target.As<OrvanEngine::RectTransform>();
    const float t = targetRect ? targetRect->get_rect().height : 0.0f;
    const float range = c - v;
    // Nothing to scroll (and no share to divide by) when the content is not taller than the view.
    if (!(range > 0.0f))
        return;
    const OrvanEngine::Vector2 now = m_Scroll->get_normalizedPosition();
    // From here on heights are measured upwards from the content's bottom: shown is where the
    // view's lower edge stands, and p is where the row stands.
    const float shown = range * now.y;
    const float o = m_Rect->get_localPosition().y - Target->get_localPosition().y;
    const float p = c - o;
    // Despite the names, low is the upper bound for p (the view's top less half a row) and high is
    // the lower one (the view's bottom plus half a row). With a view of 400, content of 1000, a
    // row of 100 and the scroll at 1, shown is 600 and the bounds are 950 and 650. A row at 300
    // gives d = -350, so wanted is 250 / 600, about 0.417.
    const float low = shown - t / 2.0f + v;
    const float high = shown + t / 2.0f;
    float d = 0.0f;
    if (p > low)
        d = p - low;
    else if (p < high)
        d = p - high;
    else
        return;
    const float wanted = (shown + d) / range;
    const float step = Speed * OrvanEngine::Time::get_deltaTime();
    if (!std::isfinite(wanted) || !std::isfinite(step))
        return;
    // The step is a share of the remaining way, 0.2 for a speed of 10 and a frame of 0.02 s, so
    // the motion slows as it nears the row. The horizontal part is drawn towards 0 as well.
    m_Scroll->set_normalizedPosition(OrvanEngine::Vector2::Lerp(now, OrvanEngine::Vector2(0.0f, wanted), step));
}
} // namespace Game
