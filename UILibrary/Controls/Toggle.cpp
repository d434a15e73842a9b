/*
 * Switches a toggle on and off and keeps its group to one active toggle. Clicks and submits flip
 * the state through Set, which settles it with the group, fades the graphic and then raises the
 * event. A toggle is in its group's list only while enabled: enabling registers it, disabling
 * takes it out. The two classes call each other, because a toggle going on notifies the group and
 * the group switches the others off through their setters. Set therefore stores the new state
 * before it calls the group.
 */
#include "UILibrary/Controls/Toggle.h"

#include <algorithm>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Mathf.h"

namespace OrvanEngine::UI
{
namespace
{
std::string ToggleObjectName(const Ref<GameObject>& go) { return go == nullptr ? std::string("Null") : ToUTF8(go->get_name()); }
} // namespace

void Toggle::set_group(const Ref<ToggleGroup>& value)
{
    SetToggleGroup(value, true);
    PlayEffect(true);
}

void Toggle::SetToggleGroup(const Ref<ToggleGroup>& newGroup, bool setMemberValue)
{
    // Kept because m_Group may be replaced below, and the last condition has to know whether the
    // group really changed.
    const Ref<ToggleGroup> oldGroup = m_Group;
    // Also from a destroyed group: its list must not keep this toggle.
    if (!ReferenceEquals(m_Group, nullptr))
        m_Group->UnregisterToggle(RefTo(this));
    // Enabling and disabling pass false, so the toggle remembers its group while disabled and can
    // join it again.
    if (setMemberValue)
        m_Group = newGroup;
    if (newGroup != nullptr && IsActive())
        newGroup->RegisterToggle(RefTo(this));
    // Joining while on switches the others in the new group off. It has to follow the
    // registration, since the group raises an error for a toggle it does not hold.
    if (newGroup != nullptr && newGroup != oldGroup && m_IsOn && IsActive())
        newGroup->NotifyToggleOn(RefTo(this));
}

void Toggle::Set(bool value, bool sendCallback)
{
    if (m_IsOn == value)
        return;
    // Stored before the group is asked. When this toggle goes on, the others ask AnyTogglesOn
    // while going off and must find this one on, or they would force themselves back on.
    m_IsOn = value;
    if (m_Group != nullptr && IsActive())
    {
        // When the last active toggle is set to false, no other is on and switching off is not
        // allowed, so it returns to true. The effect and the event below still run, with true.
        if (m_IsOn || (!m_Group->AnyTogglesOn() && !m_Group->get_allowSwitchOff()))
        {
            m_IsOn = true;
            m_Group->NotifyToggleOn(RefTo(this));
        }
    }
    PlayEffect(toggleTransition == ToggleTransition::None);
    if (sendCallback)
        onValueChanged->Invoke(m_IsOn);
}

void Toggle::PlayEffect(bool instant)
{
    if (IGraphic* g = AsGraphic(graphic))
        g->CrossFadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::InternalToggle()
{
    if (!IsActive() || !IsInteractable())
        return;
    Set(!m_IsOn, true);
}

void Toggle::OnPointerClick(const Ref<PointerEventData>& eventData)
{
    if (eventData->button != PointerEventData::InputButton::Left)
        return;
    InternalToggle();
}

void Toggle::OnSubmit(const Ref<BaseEventData>&) { InternalToggle(); }

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    // Registers with the remembered group. A toggle that is already on makes no notification here,
    // because old and new group are the same.
    SetToggleGroup(m_Group, false);
    PlayEffect(true);
}

void Toggle::OnDisable()
{
    // Leaves the list but keeps m_Group, so a disabled toggle neither counts as on nor gets
    // switched off by the group.
    SetToggleGroup(nullptr, false);
    Selectable::OnDisable();
}

void Toggle::Start() { PlayEffect(true); }

void Toggle::OnDidApplyAnimationProperties()
{
    if (IGraphic* g = AsGraphic(graphic))
    {
        Ref<CanvasRenderer> renderer = g->get_canvasRenderer();
        if (renderer != nullptr)
        {
            // An animation may have written m_IsOn directly. The renderer's alpha still shows the
            // state last displayed, so it serves as the old value.
            const bool oldValue = !Mathf::Approximately(renderer->GetColor().a, 0.0f);
            if (m_IsOn != oldValue)
            {
                // Set returns early when nothing changes, so the old state is put back first. If
                // m_IsOn became true at alpha 0, it goes back to false and Set(true) then applies
                // the group rule, the effect and the event.
                m_IsOn = oldValue;
                Set(!oldValue, true);
            }
        }
    }
    Selectable::OnDidApplyAnimationProperties();
}

void ToggleGroup::RegisterToggle(const Ref<Toggle>& toggle)
{
    // A toggle is held once at most, so registering it again changes nothing and one removal is
    // enough.
    if (std::find_if(m_Toggles.begin(), m_Toggles.end(), [&](const Ref<Toggle>& t) { return t.Get() == toggle.Get(); }) == m_Toggles.end())
        m_Toggles.push_back(toggle);
}

void ToggleGroup::UnregisterToggle(const Ref<Toggle>& toggle)
{
    auto it = std::find_if(m_Toggles.begin(), m_Toggles.end(), [&](const Ref<Toggle>& t) { return t.Get() == toggle.Get(); });
    if (it != m_Toggles.end())
        m_Toggles.erase(it);
}

void ToggleGroup::ValidateToggleIsInGroup(const Ref<Toggle>& toggle) const
{
    const bool registered = toggle != nullptr &&
                            std::find_if(m_Toggles.begin(), m_Toggles.end(), [&](const Ref<Toggle>& t) { return t.Get() == toggle.Get(); }) != m_Toggles.end();
    if (!registered)
    {
        const std::string toggleName = toggle == nullptr ? std::string("Null") : ToggleObjectName(toggle->get_gameObject());
        const std::string groupName = ToggleObjectName(get_gameObject());
        RaiseArgumentException("Toggle %s is not part of ToggleGroup %s", toggleName.c_str(), groupName.c_str());
    }
}

void ToggleGroup::NotifyToggleOn(const Ref<Toggle>& toggle)
{
    // Raises before anything is switched, so a toggle from outside leaves the group's state
    // untouched.
    ValidateToggleIsInGroup(toggle);
    // Switching one off may change the list (a listener disabling a toggle): walk a copy.
    const std::vector<Ref<Toggle>> toggles = m_Toggles;
    for (const Ref<Toggle>& t : toggles)
    {
        if (t == toggle)
            continue;
        // Goes through the setter, so each toggle that was on plays its effect and raises its own
        // event before the caller raises its own.
        t->set_isOn(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const
{
    for (const Ref<Toggle>& t : m_Toggles)
        if (t->get_isOn())
            return true;
    return false;
}

std::vector<Ref<Toggle>> ToggleGroup::ActiveToggles() const
{
    std::vector<Ref<Toggle>> on;
    // Disabled toggles have left the list, so one that is on but disabled does not appear here.
    for (const Ref<Toggle>& t : m_Toggles)
        if (t->get_isOn())
            on.push_back(t);
    return on;
}

void ToggleGroup::SetAllTogglesOff()
{
    const bool oldAllowSwitchOff = m_AllowSwitchOff;
    // Without this the last toggle to go off would be forced back on by Set. The group's own
    // setting is restored after the loop.
    m_AllowSwitchOff = true;
    const std::vector<Ref<Toggle>> toggles = m_Toggles;
    for (const Ref<Toggle>& t : toggles)
        t->set_isOn(false);
    m_AllowSwitchOff = oldAllowSwitchOff;
}
} // namespace OrvanEngine::UI
