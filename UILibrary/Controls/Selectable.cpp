#include "UILibrary/Controls/Selectable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/EventSystem/EventSystem.h"
#include "UILibrary/Graphics/ObjectPool.h"

namespace OrvanEngine::UI
{
namespace
{
std::vector<Ref<Selectable>>& SelectableList()
{
    // Kept for the run and never destroyed at exit: the runtime may be gone by then.
    static auto* list = new std::vector<Ref<Selectable>>();
    return *list;
}
} // namespace

Navigation::Navigation() = default;
Navigation::~Navigation() = default;
Navigation::Navigation(const Navigation&) = default;
Navigation& Navigation::operator=(const Navigation&) = default;

Ref<Selectable> Navigation::get_selectOnUp() const { return m_SelectOnUp.Lock(); }
void Navigation::set_selectOnUp(const Ref<Selectable>& value) { m_SelectOnUp = value; }
Ref<Selectable> Navigation::get_selectOnDown() const { return m_SelectOnDown.Lock(); }
void Navigation::set_selectOnDown(const Ref<Selectable>& value) { m_SelectOnDown = value; }
Ref<Selectable> Navigation::get_selectOnLeft() const { return m_SelectOnLeft.Lock(); }
void Navigation::set_selectOnLeft(const Ref<Selectable>& value) { m_SelectOnLeft = value; }
Ref<Selectable> Navigation::get_selectOnRight() const { return m_SelectOnRight.Lock(); }
void Navigation::set_selectOnRight(const Ref<Selectable>& value) { m_SelectOnRight = value; }

bool operator==(const Navigation& a, const Navigation& b)
{
    return a.m_Mode == b.m_Mode && a.m_SelectOnUp.Lock() == b.m_SelectOnUp.Lock() && a.m_SelectOnDown.Lock() == b.m_SelectOnDown.Lock() &&
           a.m_SelectOnLeft.Lock() == b.m_SelectOnLeft.Lock() && a.m_SelectOnRight.Lock() == b.m_SelectOnRight.Lock();
}

const std::vector<Ref<Selectable>>& Selectable::allSelectables() { return SelectableList(); }

void Selectable::set_navigation(const Navigation& value)
{
    if (m_Navigation == value)
        return;
    m_Navigation = value;
    OnSetProperty();
}

void Selectable::set_transition(Transition value)
{
    if (m_Transition == value)
        return;
    m_Transition = value;
    OnSetProperty();
}

void Selectable::set_colors(const ColorBlock& value)
{
    if (m_Colors == value)
        return;
    m_Colors = value;
    OnSetProperty();
}

void Selectable::set_spriteState(const SpriteState& value)
{
    if (m_SpriteState == value)
        return;
    m_SpriteState = value;
    OnSetProperty();
}

void Selectable::set_animationTriggers(const Ref<AnimationTriggers>& value)
{
    if (m_AnimationTriggers.Get() == value.Get())
        return;
    m_AnimationTriggers = value;
    OnSetProperty();
}

void Selectable::set_targetGraphic(const Ref<Component>& value)
{
    if (m_TargetGraphic == value)
        return;
    m_TargetGraphic = value;
    OnSetProperty();
}

void Selectable::set_interactable(bool value)
{
    if (m_Interactable == value)
        return;
    m_Interactable = value;
    if (!m_Interactable)
    {
        Ref<EventSystem> current = EventSystem::get_current();
        if (current != nullptr && current->get_currentSelectedGameObject() == get_gameObject())
            current->SetSelectedGameObject(nullptr);
    }
    OnSetProperty();
}

void Selectable::Awake()
{
    UIBehaviour::Awake();
    if (m_TargetGraphic == nullptr)
    {
        ObjectArray<Component> components = GetComponents<Component>();
        for (int32_t i = 0; i < components.Length(); ++i)
            if (AsGraphic(components[i]))
            {
                m_TargetGraphic = components[i];
                break;
            }
    }
}

void Selectable::OnEnable()
{
    UIBehaviour::OnEnable();
    SelectableList().push_back(RefTo(this));
    m_CurrentSelectionState = hasSelection ? SelectionState::Highlighted : SelectionState::Normal;
    InternalEvaluateAndTransitionToSelectionState(true);
}

void Selectable::OnDisable()
{
    auto& list = SelectableList();
    auto it = std::find_if(list.begin(), list.end(), [&](const Ref<Selectable>& s) { return s.Get() == this; });
    if (it != list.end())
        list.erase(it);
    InstantClearState();
    UIBehaviour::OnDisable();
}

void Selectable::OnCanvasGroupChanged()
{
    bool groupAllowInteraction = true;
    Ref<Transform> t = get_transform();
    // One pooled list for the walk: a fading group calls this for every selectable below it each frame.
    PooledList<Ref<CanvasGroup>> groups;
    while (t != nullptr)
    {
        t->GetComponents<CanvasGroup>(groups.get());
        bool shouldBreak = false;
        for (const Ref<CanvasGroup>& group : *groups)
        {
            if (!group->get_interactable())
            {
                groupAllowInteraction = false;
                shouldBreak = true;
            }
            if (group->get_ignoreParentGroups())
                shouldBreak = true;
        }
        if (shouldBreak)
            break;
        t = t->get_parent();
    }
    if (groupAllowInteraction != m_GroupsAllowInteraction)
    {
        m_GroupsAllowInteraction = groupAllowInteraction;
        OnSetProperty();
    }
}

bool Selectable::IsPressed() const { return IsActive() && isPointerInside && isPointerDown; }

bool Selectable::IsHighlighted(const Ref<BaseEventData>& eventData) const
{
    if (!IsActive() || IsPressed())
        return false;
    bool selected = hasSelection;
    if (auto* pointerData = dynamic_cast<PointerEventData*>(eventData.Get()))
    {
        const Ref<GameObject>& press = pointerData->get_pointerPress();
        const Ref<GameObject> self = get_gameObject();
        selected |= (isPointerDown && !isPointerInside && press == self) || (!isPointerDown && isPointerInside && press == self) ||
                    (!isPointerDown && isPointerInside && press == nullptr);
    }
    else
    {
        selected |= isPointerInside;
    }
    return selected;
}

void Selectable::UpdateSelectionState(const Ref<BaseEventData>& eventData)
{
    if (IsPressed())
        m_CurrentSelectionState = SelectionState::Pressed;
    else if (IsHighlighted(eventData))
        m_CurrentSelectionState = SelectionState::Highlighted;
    else
        m_CurrentSelectionState = SelectionState::Normal;
}

void Selectable::EvaluateAndTransitionToSelectionState(const Ref<BaseEventData>& eventData)
{
    if (!IsActive())
        return;
    UpdateSelectionState(eventData);
    InternalEvaluateAndTransitionToSelectionState(false);
}

void Selectable::InternalEvaluateAndTransitionToSelectionState(bool instant)
{
    SelectionState transitionState = m_CurrentSelectionState;
    if (IsActive() && !IsInteractable())
        transitionState = SelectionState::Disabled;
    DoStateTransition(transitionState, instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant)
{
    Color tintColor(0.0f, 0.0f, 0.0f, 1.0f);
    Ref<Sprite> transitionSprite;
    Ref<String> triggerName = String::New("");
    switch (state)
    {
        case SelectionState::Normal:
            tintColor = m_Colors.m_NormalColor;
            triggerName = m_AnimationTriggers->m_NormalTrigger;
            break;
        case SelectionState::Highlighted:
            tintColor = m_Colors.m_HighlightedColor;
            transitionSprite = m_SpriteState.m_HighlightedSprite;
            triggerName = m_AnimationTriggers->m_HighlightedTrigger;
            break;
        case SelectionState::Pressed:
            tintColor = m_Colors.m_PressedColor;
            transitionSprite = m_SpriteState.m_PressedSprite;
            triggerName = m_AnimationTriggers->m_PressedTrigger;
            break;
        case SelectionState::Disabled:
            tintColor = m_Colors.m_DisabledColor;
            transitionSprite = m_SpriteState.m_DisabledSprite;
            triggerName = m_AnimationTriggers->m_DisabledTrigger;
            break;
    }
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    switch (m_Transition)
    {
        case Transition::ColorTint: StartColorTween(tintColor * m_Colors.m_ColorMultiplier, instant); break;
        case Transition::SpriteSwap: DoSpriteSwap(transitionSprite); break;
        case Transition::Animation: TriggerAnimation(triggerName); break;
        case Transition::None: break;
    }
}

void Selectable::StartColorTween(Color targetColor, bool instant)
{
    if (IGraphic* g = AsGraphic(m_TargetGraphic))
        g->CrossFadeColor(targetColor, instant ? 0.0f : m_Colors.m_FadeDuration, true, true);
}

void Selectable::DoSpriteSwap(const Ref<Sprite>& newSprite)
{
    if (IImage* image = get_image())
        image->set_overrideSprite(newSprite);
}

Ref<Animator> Selectable::get_animator() const { return GetComponent<Animator>(); }

void Selectable::TriggerAnimation(const Ref<String>& triggername)
{
    const Ref<Animator> anim = get_animator();
    if (anim == nullptr || !anim->get_isActiveAndEnabled() || anim->get_runtimeAnimatorController() == nullptr || !triggername ||
        triggername->Length() == 0)
        return;
    // Only the named trigger may stay set, whatever the state before.
    anim->ResetTrigger(m_AnimationTriggers->m_NormalTrigger);
    anim->ResetTrigger(m_AnimationTriggers->m_PressedTrigger);
    anim->ResetTrigger(m_AnimationTriggers->m_HighlightedTrigger);
    anim->ResetTrigger(m_AnimationTriggers->m_DisabledTrigger);
    anim->SetTrigger(triggername);
}

void Selectable::InstantClearState()
{
    isPointerInside = false;
    isPointerDown = false;
    hasSelection = false;
    switch (m_Transition)
    {
        case Transition::ColorTint: StartColorTween(Color(1.0f, 1.0f, 1.0f, 1.0f), true); break;
        case Transition::SpriteSwap: DoSpriteSwap(nullptr); break;
        case Transition::Animation: TriggerAnimation(m_AnimationTriggers->m_NormalTrigger); break;
        case Transition::None: break;
    }
}

Vector3 Selectable::GetPointOnRectEdge(const Ref<RectTransform>& rect, Vector2 dir)
{
    if (rect == nullptr)
        return Vector3(0.0f, 0.0f, 0.0f);
    if (dir != Vector2(0.0f, 0.0f))
        dir = dir / Mathf::Max(std::abs(dir.x), std::abs(dir.y));
    const Rect r = rect->get_rect();
    const Vector2 p = r.get_center() + Vector2::Scale(r.get_size(), dir * 0.5f);
    return Vector3(p.x, p.y, 0.0f);
}

Ref<Selectable> Selectable::FindSelectable(Vector3 dir)
{
    dir = dir.get_normalized();
    Ref<Transform> t = get_transform();
    const Vector3 localDir = Quaternion::Inverse(t->get_rotation()) * dir;
    const Vector3 pos = t->TransformPoint(GetPointOnRectEdge(t.As<RectTransform>(), Vector2(localDir.x, localDir.y)));
    float maxScore = -std::numeric_limits<float>::infinity();
    Ref<Selectable> bestPick;
    // Read the list afresh: nothing below calls out, but the list is shared.
    const std::vector<Ref<Selectable>> candidates = SelectableList();
    for (const Ref<Selectable>& sel : candidates)
    {
        if (sel.Get() == this || sel == nullptr)
            continue;
        if (!sel->IsInteractable() || sel->m_Navigation.m_Mode == Navigation::Mode::None)
            continue;
        Ref<Transform> selTransform = sel->get_transform();
        Ref<RectTransform> selRect = selTransform.As<RectTransform>();
        Vector3 selCenter(0.0f, 0.0f, 0.0f);
        if (selRect != nullptr)
        {
            const Vector2 c = selRect->get_rect().get_center();
            selCenter = Vector3(c.x, c.y, 0.0f);
        }
        const Vector3 myVector = selTransform->TransformPoint(selCenter) - pos;
        const float dot = Vector3::Dot(dir, myVector);
        if (dot <= 0.0f)
            continue;
        const float score = dot / myVector.get_sqrMagnitude();
        if (score > maxScore)
        {
            maxScore = score;
            bestPick = sel;
        }
    }
    return bestPick;
}

Ref<Selectable> Selectable::FindSelectableOnLeft()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Explicit)
        return m_Navigation.m_SelectOnLeft.Lock();
    if ((static_cast<int32_t>(m_Navigation.m_Mode) & 1) != 0)
        return FindSelectable(get_transform()->get_rotation() * Vector3(-1.0f, 0.0f, 0.0f));
    return nullptr;
}

Ref<Selectable> Selectable::FindSelectableOnRight()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Explicit)
        return m_Navigation.m_SelectOnRight.Lock();
    if ((static_cast<int32_t>(m_Navigation.m_Mode) & 1) != 0)
        return FindSelectable(get_transform()->get_rotation() * Vector3(1.0f, 0.0f, 0.0f));
    return nullptr;
}

Ref<Selectable> Selectable::FindSelectableOnUp()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Explicit)
        return m_Navigation.m_SelectOnUp.Lock();
    if ((static_cast<int32_t>(m_Navigation.m_Mode) & 2) != 0)
        return FindSelectable(get_transform()->get_rotation() * Vector3(0.0f, 1.0f, 0.0f));
    return nullptr;
}

Ref<Selectable> Selectable::FindSelectableOnDown()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Explicit)
        return m_Navigation.m_SelectOnDown.Lock();
    if ((static_cast<int32_t>(m_Navigation.m_Mode) & 2) != 0)
        return FindSelectable(get_transform()->get_rotation() * Vector3(0.0f, -1.0f, 0.0f));
    return nullptr;
}

void Selectable::Navigate(const Ref<AxisEventData>& eventData, const Ref<Selectable>& sel)
{
    if (sel != nullptr && sel->IsActive())
        eventData->set_selectedObject(sel->get_gameObject());
}

void Selectable::OnMove(const Ref<AxisEventData>& eventData)
{
    switch (eventData->moveDir)
    {
        case MoveDirection::Right: Navigate(eventData, FindSelectableOnRight()); break;
        case MoveDirection::Up: Navigate(eventData, FindSelectableOnUp()); break;
        case MoveDirection::Left: Navigate(eventData, FindSelectableOnLeft()); break;
        case MoveDirection::Down: Navigate(eventData, FindSelectableOnDown()); break;
        case MoveDirection::None: break;
    }
}

void Selectable::OnPointerDown(const Ref<PointerEventData>& eventData)
{
    if (eventData->button != PointerEventData::InputButton::Left)
        return;
    Ref<EventSystem> current = EventSystem::get_current();
    if (IsInteractable() && m_Navigation.m_Mode != Navigation::Mode::None && current != nullptr)
        current->SetSelectedGameObject(get_gameObject(), eventData);
    isPointerDown = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnPointerUp(const Ref<PointerEventData>& eventData)
{
    if (eventData->button != PointerEventData::InputButton::Left)
        return;
    isPointerDown = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnPointerEnter(const Ref<PointerEventData>& eventData)
{
    isPointerInside = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnPointerExit(const Ref<PointerEventData>& eventData)
{
    isPointerInside = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnSelect(const Ref<BaseEventData>& eventData)
{
    hasSelection = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnDeselect(const Ref<BaseEventData>& eventData)
{
    hasSelection = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::Select()
{
    Ref<EventSystem> current = EventSystem::get_current();
    if (current == nullptr || current->get_alreadySelecting())
        return;
    current->SetSelectedGameObject(get_gameObject());
}
} // namespace OrvanEngine::UI
