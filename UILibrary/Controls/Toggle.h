#pragma once
// The on/off control and the group that makes its toggles mutually exclusive.
#include <vector>

#include "ScriptApi/Events/ScriptEvent.h"
#include "UILibrary/Controls/Selectable.h"

namespace OrvanEngine::UI
{
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICanvasElement
{
public:
    enum class ToggleTransition : int32_t
    {
        None = 0,
        Fade = 1,
    };
    class ToggleEvent : public ScriptEvent<bool>
    {
    };

    bool get_isOn() const { return m_IsOn; }
    void set_isOn(bool value) { Set(value, true); }
    const Ref<ToggleGroup>& get_group() const { return m_Group; }
    void set_group(const Ref<ToggleGroup>& value);
    void Set(bool value) { Set(value, true); }
    void Set(bool value, bool sendCallback);

    void OnPointerClick(const Ref<PointerEventData>& eventData) override;
    void OnSubmit(const Ref<BaseEventData>& eventData) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDidApplyAnimationProperties() override;

    // The canvas element: nothing to rebuild.
    void Rebuild(CanvasUpdate) override {}
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    Ref<Transform> get_transform() const override { return Component::get_transform(); }
    bool IsDestroyed() const override { return UIBehaviour::IsDestroyed(); }
    ScriptObject* ElementObject() override { return this; }

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    // Visible while the toggle is on: a graphic component (IGraphic).
    Ref<Component> graphic;
    Ref<ToggleEvent> onValueChanged = New<ToggleEvent>();
    // Serialized.
    Ref<ToggleGroup> m_Group;
    bool m_IsOn = false;

private:
    void InternalToggle();
    void PlayEffect(bool instant);
    void SetToggleGroup(const Ref<ToggleGroup>& newGroup, bool setMemberValue);
};

class ToggleGroup : public UIBehaviour
{
public:
    bool get_allowSwitchOff() const { return m_AllowSwitchOff; }
    void set_allowSwitchOff(bool value) { m_AllowSwitchOff = value; }
    void RegisterToggle(const Ref<Toggle>& toggle);
    void UnregisterToggle(const Ref<Toggle>& toggle);
    // An argument error naming both when the toggle is not registered here.
    void NotifyToggleOn(const Ref<Toggle>& toggle);
    bool AnyTogglesOn() const;
    // The registered toggles that are on, in registration order, read when called.
    std::vector<Ref<Toggle>> ActiveToggles() const;
    void SetAllTogglesOff();

    // Serialized.
    bool m_AllowSwitchOff = false;

private:
    void ValidateToggleIsInGroup(const Ref<Toggle>& toggle) const;
    std::vector<Ref<Toggle>> m_Toggles;
};
} // namespace OrvanEngine::UI
