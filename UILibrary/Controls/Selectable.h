/*
 * Reduces pointer, selection and interactability to one SelectionState, and keeps the looks and
 * links a control needs to act on it. ColorBlock, SpriteState and AnimationTriggers hold the data
 * for the tint, sprite and animator transitions, while Navigation says how a neighbour is chosen.
 * A changed or animated property re-enters the evaluation through OnSetProperty. Subclasses such
 * as Slider override handlers and the four neighbour lookups, and call the base versions for the
 * cases they do not handle themselves.
 */
#pragma once
// The base of every interactive control: it records what the pointer and the
// selection do to it, derives one visual state from that, shows the state through a
// transition on its target graphic, and moves the keyboard selection to a neighbour.
#include <string>
#include <vector>

#include "ScriptApi/Animator.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Sprite.h"
#include "UILibrary/Core/GraphicSeams.h"
#include "UILibrary/EventSystem/EventInterfaces.h"
#include "UILibrary/EventSystem/UIBehaviour.h"

namespace OrvanEngine::UI
{
// Navigation refers to Selectable, and Selectable holds a Navigation by value, so the class has to
// be named before it is defined.
class Selectable;

// A plain value, so a copy can be edited without touching the control it came from. The defaults
// sit in the member initialisers: editing one changes defaultColorBlock() and the m_Colors of a
// new Selectable alike.
struct ColorBlock
{
    Color m_NormalColor = Color32(255, 255, 255, 255);
    Color m_HighlightedColor = Color32(245, 245, 245, 255);
    Color m_PressedColor = Color32(200, 200, 200, 255);
    // Channels are given as bytes and kept as fractions: 200 becomes about 0.784 and the alpha of
    // 128 about 0.502, so the default disabled look is half transparent as well as grey.
    Color m_DisabledColor = Color32(200, 200, 200, 128);
    float m_ColorMultiplier = 1.0f;
    float m_FadeDuration = 0.1f;

    static ColorBlock defaultColorBlock() { return ColorBlock(); }
    Color get_normalColor() const { return m_NormalColor; }
    void set_normalColor(Color c) { m_NormalColor = c; }
    Color get_highlightedColor() const { return m_HighlightedColor; }
    void set_highlightedColor(Color c) { m_HighlightedColor = c; }
    Color get_pressedColor() const { return m_PressedColor; }
    void set_pressedColor(Color c) { m_PressedColor = c; }
    Color get_disabledColor() const { return m_DisabledColor; }
    void set_disabledColor(Color c) { m_DisabledColor = c; }
    float get_colorMultiplier() const { return m_ColorMultiplier; }
    void set_colorMultiplier(float v) { m_ColorMultiplier = v; }
    float get_fadeDuration() const { return m_FadeDuration; }
    void set_fadeDuration(float v) { m_FadeDuration = v; }

    // Colours approximately, the two floats exactly.
    friend bool operator==(const ColorBlock& a, const ColorBlock& b)
    {
        return a.m_NormalColor == b.m_NormalColor && a.m_HighlightedColor == b.m_HighlightedColor && a.m_PressedColor == b.m_PressedColor &&
               a.m_DisabledColor == b.m_DisabledColor && a.m_ColorMultiplier == b.m_ColorMultiplier && a.m_FadeDuration == b.m_FadeDuration;
    }
    friend bool operator!=(const ColorBlock& a, const ColorBlock& b) { return !(a == b); }
};

struct SpriteState
{
    Ref<Sprite> m_HighlightedSprite;
    Ref<Sprite> m_PressedSprite;
    Ref<Sprite> m_DisabledSprite;

    friend bool operator==(const SpriteState& a, const SpriteState& b)
    {
        return a.m_HighlightedSprite == b.m_HighlightedSprite && a.m_PressedSprite == b.m_PressedSprite && a.m_DisabledSprite == b.m_DisabledSprite;
    }
    friend bool operator!=(const SpriteState& a, const SpriteState& b) { return !(a == b); }
};

// Unlike ColorBlock and SpriteState, which a control holds by value, this is an object held
// through a Ref. Two controls whose refs point to one instance share its trigger names, and an
// edit through either shows in both.
class AnimationTriggers : public ScriptObject
{
public:
    Ref<String> m_NormalTrigger = String::New("Normal");
    Ref<String> m_HighlightedTrigger = String::New("Highlighted");
    Ref<String> m_PressedTrigger = String::New("Pressed");
    Ref<String> m_DisabledTrigger = String::New("Disabled");
};

struct Navigation
{
    // Automatic has the value of both axis modes combined, 1 | 2 = 3, and Explicit has a bit of
    // its own. Slider tests for Automatic by equality, so Horizontal or Vertical alone does not
    // match there.
    enum class Mode : int32_t
    {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        Automatic = 3,
        Explicit = 4,
    };
    // With this default a new Slider gives up its neighbours along its own axis and uses those
    // moves to step its value.
    Mode m_Mode = Mode::Automatic;
    // Held weakly: two controls commonly link to each other.
    WeakRef<Selectable> m_SelectOnUp;
    WeakRef<Selectable> m_SelectOnDown;
    WeakRef<Selectable> m_SelectOnLeft;
    WeakRef<Selectable> m_SelectOnRight;

    static Navigation defaultNavigation() { return Navigation(); }
    Mode get_mode() const { return m_Mode; }
    void set_mode(Mode value) { m_Mode = value; }
    // The link does not keep its target alive, so a caller must be ready for a null result even
    // after a control was set.
    Ref<Selectable> get_selectOnUp() const;
    void set_selectOnUp(const Ref<Selectable>& value);
    Ref<Selectable> get_selectOnDown() const;
    void set_selectOnDown(const Ref<Selectable>& value);
    Ref<Selectable> get_selectOnLeft() const;
    void set_selectOnLeft(const Ref<Selectable>& value);
    Ref<Selectable> get_selectOnRight() const;
    void set_selectOnRight(const Ref<Selectable>& value);
    // Selectable is still incomplete at this point, so the members that create, copy and destroy
    // the weak links are only declared here; their bodies belong where the class is complete.
    Navigation();
    ~Navigation();
    Navigation(const Navigation&);
    Navigation& operator=(const Navigation&);
    friend bool operator==(const Navigation& a, const Navigation& b);
    friend bool operator!=(const Navigation& a, const Navigation& b) { return !(a == b); }
};

class Selectable : public UIBehaviour,
                   public IMoveHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler
{
public:
    // The states exclude each other, although isPointerInside, isPointerDown and hasSelection can
    // all be true at once; the evaluation has to settle on one.
    enum class SelectionState : int32_t
    {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Disabled = 3,
    };
    enum class Transition : int32_t
    {
        None = 0,
        ColorTint = 1,
        SpriteSwap = 2,
        Animation = 3,
    };

    // The list comes back by reference. A caller that loops over it sees changes made meanwhile,
    // and a change in its length can invalidate the iterators.
    static const std::vector<Ref<Selectable>>& allSelectables();

    const Navigation& get_navigation() const { return m_Navigation; }
    void set_navigation(const Navigation& value);
    Transition get_transition() const { return m_Transition; }
    void set_transition(Transition value);
    const ColorBlock& get_colors() const { return m_Colors; }
    void set_colors(const ColorBlock& value);
    const SpriteState& get_spriteState() const { return m_SpriteState; }
    void set_spriteState(const SpriteState& value);
    const Ref<AnimationTriggers>& get_animationTriggers() const { return m_AnimationTriggers; }
    void set_animationTriggers(const Ref<AnimationTriggers>& value);
    // A component that is a graphic (IGraphic), or null.
    const Ref<Component>& get_targetGraphic() const { return m_TargetGraphic; }
    void set_targetGraphic(const Ref<Component>& value);
    bool get_interactable() const { return m_Interactable; }
    void set_interactable(bool value);
    // The target graphic when it is an image.
    IImage* get_image() const { return AsImage(m_TargetGraphic); }
    void set_image(const Ref<Component>& value) { m_TargetGraphic = value; }
    SelectionState get_currentSelectionState() const { return m_CurrentSelectionState; }
    // The animator on this game object, looked up on every read.
    Ref<Animator> get_animator() const;

    bool isPointerInside = false;
    bool isPointerDown = false;
    bool hasSelection = false;

    // Both flags must hold, so a control whose own m_Interactable is true can still refuse input.
    // get_interactable() reports only the control's own flag; code that decides whether to react,
    // such as Slider::MayDrag, has to ask this method.
    virtual bool IsInteractable() const { return m_GroupsAllowInteraction && m_Interactable; }
    virtual void InstantClearState();
    virtual void DoStateTransition(SelectionState state, bool instant);
    // The four lookups are virtual because a control may need a direction for itself: Slider
    // returns null along its axis in Automatic mode, and its OnMove reads that null as leave to
    // step.
    virtual Ref<Selectable> FindSelectableOnLeft();
    virtual Ref<Selectable> FindSelectableOnRight();
    virtual Ref<Selectable> FindSelectableOnUp();
    virtual Ref<Selectable> FindSelectableOnDown();
    // Slider falls back on this version for moves it does not turn into a step, so an override
    // should pass on what it leaves unused.
    void OnMove(const Ref<AxisEventData>& eventData) override;
    void OnPointerDown(const Ref<PointerEventData>& eventData) override;
    void OnPointerUp(const Ref<PointerEventData>& eventData) override;
    void OnPointerEnter(const Ref<PointerEventData>& eventData) override;
    void OnPointerExit(const Ref<PointerEventData>& eventData) override;
    void OnSelect(const Ref<BaseEventData>& eventData) override;
    void OnDeselect(const Ref<BaseEventData>& eventData) override;
    virtual void Select();

    Ref<Selectable> FindSelectable(Vector3 dir);
    bool IsPressed() const;
    bool IsHighlighted(const Ref<BaseEventData>& eventData) const;
    void UpdateSelectionState(const Ref<BaseEventData>& eventData);
    void EvaluateAndTransitionToSelectionState(const Ref<BaseEventData>& eventData);
    void InternalEvaluateAndTransitionToSelectionState(bool instant);
    // Passes false for instant, so a property change asks for the normal transition and not for a
    // jump to the new look.
    void OnSetProperty() { InternalEvaluateAndTransitionToSelectionState(false); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCanvasGroupChanged() override;
    void OnDidApplyAnimationProperties() override { OnSetProperty(); }

    // Serialized.
    Navigation m_Navigation;
    Transition m_Transition = Transition::ColorTint;
    ColorBlock m_Colors;
    SpriteState m_SpriteState;
    // Created anew for each control, so controls do not share trigger names by default.
    Ref<AnimationTriggers> m_AnimationTriggers = New<AnimationTriggers>();
    bool m_Interactable = true;
    Ref<Component> m_TargetGraphic;

protected:
    void StartColorTween(Color targetColor, bool instant);
    void DoSpriteSwap(const Ref<Sprite>& newSprite);
    void TriggerAnimation(const Ref<String>& triggername);
    static Vector3 GetPointOnRectEdge(const Ref<RectTransform>& rect, Vector2 dir);
    void Navigate(const Ref<AxisEventData>& eventData, const Ref<Selectable>& sel);

private:
    // Private, so subclasses see it only as part of the answer of IsInteractable().
    bool m_GroupsAllowInteraction = true;
    SelectionState m_CurrentSelectionState = SelectionState::Normal;
};
} // namespace OrvanEngine::UI
