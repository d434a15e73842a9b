/*
 * Describes the UI controls to the script system: their script names, base classes, attributes,
 * fields and a few methods. A single function feeds one image builder, and each statement is a
 * chain that opens a type and then adds to that type alone. Shared types such as the colour block
 * and Selectable come first, followed by the controls, each with its nested enums and event
 * classes next to it. The strings are the names seen on the script side, while the member pointers
 * tie them to the C++ fields.
 */
#include "ScriptApi/AttributeHelperEngine.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/Dropdown.h"
#include "UILibrary/Controls/InputField.h"
#include "UILibrary/Controls/ScrollRect.h"
#include "UILibrary/Controls/Scrollbar.h"
#include "UILibrary/Controls/Slider.h"
#include "UILibrary/Controls/Toggle.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/Samples/ControlsSample.h"

namespace OrvanEngine::UI
{
// Fills the builder passed in and keeps nothing itself. A field that is added to one of these
// classes stays unknown to the script side until a matching Field call is added here. The name
// strings are separate from the member pointers, so renaming a C++ member makes the compiler
// complain about the pointer but not about the string.
void RegisterControlScriptClasses(ScriptImageBuilder& img)
{
    // The namespace is passed for top-level types only; nested ones are placed through their owner
    // type instead.
    constexpr const char* ns = "OrvanEngine.UI";
    // FormerName entries list earlier names of the same field, so that data stored under an old
    // name can still be matched. The highlighted trigger carries two of them, m_SelectedTrigger
    // and highlightedTrigger; dropping either would cut off data that uses that name.
    img.Class<AnimationTriggers>(ns, "AnimationTriggers", kScriptClassSerializable)
        .Field("m_NormalTrigger", &AnimationTriggers::m_NormalTrigger, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("normalTrigger")})
        .Field("m_HighlightedTrigger", &AnimationTriggers::m_HighlightedTrigger, kScriptFieldPrivate,
               {Attr<SerializeField>(), FormerName("m_SelectedTrigger"), FormerName("highlightedTrigger")})
        .Field("m_PressedTrigger", &AnimationTriggers::m_PressedTrigger, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("pressedTrigger")})
        .Field("m_DisabledTrigger", &AnimationTriggers::m_DisabledTrigger, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("disabledTrigger")});
    // Registered as a value type, in line with its use in C++: DefaultControls copies a block,
    // changes the copy and sets it back. Button::OnFinishSubmit reads m_FadeDuration from this
    // block to time its wait. The multiplier is the one field here with no former name.
    img.ValueType<ColorBlock>(ns, "ColorBlock", kScriptClassSerializable)
        .Field("m_NormalColor", &ColorBlock::m_NormalColor, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("normalColor")})
        .Field("m_HighlightedColor", &ColorBlock::m_HighlightedColor, kScriptFieldPrivate,
               {Attr<SerializeField>(), FormerName("m_SelectedColor"), FormerName("highlightedColor")})
        .Field("m_PressedColor", &ColorBlock::m_PressedColor, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("pressedColor")})
        .Field("m_DisabledColor", &ColorBlock::m_DisabledColor, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("disabledColor")})
        .Field("m_ColorMultiplier", &ColorBlock::m_ColorMultiplier, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_FadeDuration", &ColorBlock::m_FadeDuration, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("fadeDuration")});
    // Base of Button, Toggle, Slider, Scrollbar, InputField and Dropdown below, so their own
    // chains list just what they add. Colours, triggers and the target graphic are described once,
    // here. m_TargetGraphic answers to two older names, m_HighlightGraphic and highlightGraphic.
    img.Class<Selectable>(ns, "Selectable")
        .Base<UIBehaviour>()
        .Field("m_Transition", &Selectable::m_Transition, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("transition")})
        .Field("m_Colors", &Selectable::m_Colors, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("colors")})
        .Field("m_AnimationTriggers", &Selectable::m_AnimationTriggers, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("animationTriggers")})
        .Field("m_Interactable", &Selectable::m_Interactable, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_TargetGraphic", &Selectable::m_TargetGraphic, kScriptFieldPrivate,
               {Attr<SerializeField>(), FormerName("m_HighlightGraphic"), FormerName("highlightGraphic")});
    // The second template argument names the owner, which is what keeps equal short names apart,
    // such as the two Direction enums of Slider and Scrollbar.
    img.NestedValueType<Selectable::Transition, Selectable>("Transition");
    // The states that Button passes to DoStateTransition, for example Pressed after a submit.
    img.NestedValueType<Selectable::SelectionState, Selectable>("SelectionState");
    // m_OnClick is a public member in C++ but is described to scripts as private and serialized,
    // so script code is meant to go through the accessors. The flag given here sets the
    // script-side visibility and does not have to follow the C++ one.
    img.Class<Button>(ns, "Button").Base<Selectable>().Field("m_OnClick", &Button::m_OnClick, kScriptFieldPrivate,
                                                               {Attr<SerializeField>(), FormerName("onClick")});
    // In C++ this class derives from ScriptEvent<>, yet the base given to the script side is
    // ScriptEventBase. The other control events below follow the same pattern. The serializable
    // flag is needed because m_OnClick, a field of this type, is itself serialized.
    img.NestedClass<Button::ButtonClickedEvent, Button>("ButtonClickedEvent", kScriptClassSerializable).Base<ScriptEventBase>();
    // A plain behaviour and not a Selectable. The attribute forbids a second group on the same
    // object.
    img.Class<ToggleGroup>(ns, "ToggleGroup")
        .Base<UIBehaviour>()
        .Attribute(Attr<DisallowMultipleAttribute>())
        .Field("m_AllowSwitchOff", &ToggleGroup::m_AllowSwitchOff, kScriptFieldPrivate, {Attr<SerializeField>()});
    // toggleTransition, graphic and onValueChanged are registered without flags or attributes,
    // unlike the private fields that need SerializeField to be stored. C++ code also writes
    // graphic directly, as DefaultControls does. The current state is m_IsOn, which was once
    // called m_IsActive.
    img.Class<Toggle>(ns, "Toggle")
        .Base<Selectable>()
        .Attribute(RequireComponents<RectTransform>())
        .Field("toggleTransition", &Toggle::toggleTransition)
        .Field("graphic", &Toggle::graphic)
        .Field("m_Group", &Toggle::m_Group, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Field("m_IsOn", &Toggle::m_IsOn, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("m_IsActive")});
    // Registered under Toggle, separately from the Transition enum that Toggle inherits through
    // Selectable.
    img.NestedValueType<Toggle::ToggleTransition, Toggle>("ToggleTransition");
    // Event class of the toggle, serializable like ButtonClickedEvent so that stored listeners can
    // travel with the control.
    img.NestedClass<Toggle::ToggleEvent, Toggle>("ToggleEvent", kScriptClassSerializable).Base<ScriptEventBase>();
    // RequireComponents asks for a RectTransform on the same object, which the fill and handle
    // layout depends on. m_Value has family visibility, so derived script classes can reach it,
    // while the limits and the whole-number switch stay private and leave derived classes to use
    // the accessors.
    img.Class<Slider>(ns, "Slider")
        .Base<Selectable>()
        .Attribute(RequireComponents<RectTransform>())
        .Field("m_FillRect", &Slider::m_FillRect, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_HandleRect", &Slider::m_HandleRect, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_Direction", &Slider::m_Direction, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_MinValue", &Slider::m_MinValue, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_MaxValue", &Slider::m_MaxValue, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_WholeNumbers", &Slider::m_WholeNumbers, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_Value", &Slider::m_Value, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_OnValueChanged", &Slider::m_OnValueChanged, kScriptFieldPrivate, {Attr<SerializeField>()});
    // Holds LeftToRight, the value DefaultControls picks for a new slider.
    img.NestedValueType<Slider::Direction, Slider>("Direction");
    // Serializable for the same reason as the other control events: the slider has a serialized
    // event field.
    img.NestedClass<Slider::SliderEvent, Slider>("SliderEvent", kScriptClassSerializable).Base<ScriptEventBase>();
    // Looks much like Slider but has a handle and no fill, and a size and step count in place of
    // minimum and maximum. Its m_Value is private here, whereas the slider's is family, so the two
    // chains cannot be swapped or merged blindly.
    img.Class<Scrollbar>(ns, "Scrollbar")
        .Base<Selectable>()
        .Attribute(RequireComponents<RectTransform>())
        .Field("m_HandleRect", &Scrollbar::m_HandleRect, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_Direction", &Scrollbar::m_Direction, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_Value", &Scrollbar::m_Value, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_Size", &Scrollbar::m_Size, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_NumberOfSteps", &Scrollbar::m_NumberOfSteps, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_OnValueChanged", &Scrollbar::m_OnValueChanged, kScriptFieldPrivate, {Attr<SerializeField>()});
    // A different enum from Slider::Direction even though the script name is the same; it includes
    // BottomToTop, which the vertical bars in DefaultControls use.
    img.NestedValueType<Scrollbar::Direction, Scrollbar>("Direction");
    // A nested enum of its own beside Direction, again placed through its Scrollbar owner.
    img.NestedValueType<Scrollbar::Axis, Scrollbar>("Axis");
    img.NestedClass<Scrollbar::ScrollEvent, Scrollbar>("ScrollEvent", kScriptClassSerializable).Base<ScriptEventBase>();
    // Derives from UIBehaviour, so it has no colours, triggers or target graphic. Scrollbar,
    // visibility and spacing come in horizontal and vertical pairs, and a new per-axis setting
    // needs both entries. LateUpdate is registered by name as well, because the C++ method alone
    // would not be known to the script side.
    img.Class<ScrollRect>(ns, "ScrollRect")
        .Base<UIBehaviour>()
        .Attribute(RequireComponents<RectTransform>())
        .Field("m_Content", &ScrollRect::m_Content, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_Horizontal", &ScrollRect::m_Horizontal, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_Vertical", &ScrollRect::m_Vertical, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_MovementType", &ScrollRect::m_MovementType, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_Elasticity", &ScrollRect::m_Elasticity, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_Inertia", &ScrollRect::m_Inertia, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_DecelerationRate", &ScrollRect::m_DecelerationRate, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_ScrollSensitivity", &ScrollRect::m_ScrollSensitivity, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_Viewport", &ScrollRect::m_Viewport, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_HorizontalScrollbar", &ScrollRect::m_HorizontalScrollbar, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_VerticalScrollbar", &ScrollRect::m_VerticalScrollbar, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_HorizontalScrollbarVisibility", &ScrollRect::m_HorizontalScrollbarVisibility, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_VerticalScrollbarVisibility", &ScrollRect::m_VerticalScrollbarVisibility, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_HorizontalScrollbarSpacing", &ScrollRect::m_HorizontalScrollbarSpacing, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_VerticalScrollbarSpacing", &ScrollRect::m_VerticalScrollbarSpacing, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_OnValueChanged", &ScrollRect::m_OnValueChanged, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Method("LateUpdate", &ScrollRect::LateUpdate);
    // Holds Clamped, the movement that DefaultControls chooses for the dropdown list.
    img.NestedValueType<ScrollRect::MovementType, ScrollRect>("MovementType");
    // One enum serves both axes; the horizontal and vertical visibility settings each hold a value
    // of it.
    img.NestedValueType<ScrollRect::ScrollbarVisibility, ScrollRect>("ScrollbarVisibility");
    img.NestedClass<ScrollRect::ScrollRectEvent, ScrollRect>("ScrollRectEvent", kScriptClassSerializable).Base<ScriptEventBase>();
    // Carries the most former names. Note that the old name "text" belongs to m_TextComponent, the
    // component that displays the text, while the string m_Text was once mValue; swapping the two
    // would load old data into the wrong field. m_OnEndEdit also accepts the old submit names, and
    // m_OnValueChanged the spelling without the final "d". Four fields, m_TextComponent,
    // m_Placeholder, m_Text and m_ReadOnly, are open to derived script classes.
    img.Class<InputField>(ns, "InputField")
        .Base<Selectable>()
        .Field("m_TextComponent", &InputField::m_TextComponent, kScriptFieldFamily, {Attr<SerializeField>(), FormerName("text")})
        .Field("m_Placeholder", &InputField::m_Placeholder, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_ContentType", &InputField::m_ContentType, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_InputType", &InputField::m_InputType, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("inputType")})
        .Field("m_AsteriskChar", &InputField::m_AsteriskChar, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("asteriskChar")})
        .Field("m_KeyboardType", &InputField::m_KeyboardType, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("keyboardType")})
        .Field("m_LineType", &InputField::m_LineType, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_HideMobileInput", &InputField::m_HideMobileInput, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("hideMobileInput")})
        .Field("m_CharacterValidation", &InputField::m_CharacterValidation, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("validation")})
        .Field("m_CharacterLimit", &InputField::m_CharacterLimit, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("characterLimit")})
        .Field("m_OnEndEdit", &InputField::m_OnEndEdit, kScriptFieldPrivate,
               {Attr<SerializeField>(), FormerName("m_EndEdit"), FormerName("m_OnSubmit"), FormerName("onSubmit")})
        .Field("m_OnValueChanged", &InputField::m_OnValueChanged, kScriptFieldPrivate,
               {Attr<SerializeField>(), FormerName("onValueChange"), FormerName("m_OnValueChange")})
        .Field("m_CaretColor", &InputField::m_CaretColor, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_CustomCaretColor", &InputField::m_CustomCaretColor, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_SelectionColor", &InputField::m_SelectionColor, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("selectionColor")})
        .Field("m_Text", &InputField::m_Text, kScriptFieldFamily, {Attr<SerializeField>(), FormerName("mValue")})
        .Field("m_CaretBlinkRate", &InputField::m_CaretBlinkRate, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_CaretWidth", &InputField::m_CaretWidth, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_ReadOnly", &InputField::m_ReadOnly, kScriptFieldFamily, {Attr<SerializeField>()})
        .Method("LateUpdate", &InputField::LateUpdate);
    // Content, input, validation and line type are four separate enums, each matching its own
    // private field above.
    img.NestedValueType<InputField::ContentType, InputField>("ContentType");
    img.NestedValueType<InputField::InputType, InputField>("InputType");
    img.NestedValueType<InputField::CharacterValidation, InputField>("CharacterValidation");
    img.NestedValueType<InputField::LineType, InputField>("LineType");
    // The class is still called SubmitEvent, as m_OnEndEdit's older names also suggest; its script
    // name is kept independent of that field's.
    img.NestedClass<InputField::SubmitEvent, InputField>("SubmitEvent", kScriptClassSerializable).Base<ScriptEventBase>();
    img.NestedClass<InputField::OnChangeEvent, InputField>("OnChangeEvent", kScriptClassSerializable).Base<ScriptEventBase>();
    // The template, caption and item references point to objects built elsewhere, for instance by
    // DefaultControls::CreateDropdown. None of these fields has a former name, so renaming one
    // here would leave data stored under the present name unmatched.
    img.Class<Dropdown>(ns, "Dropdown")
        .Base<Selectable>()
        .Attribute(RequireComponents<RectTransform>())
        .Field("m_Template", &Dropdown::m_Template, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_CaptionText", &Dropdown::m_CaptionText, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_CaptionImage", &Dropdown::m_CaptionImage, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_ItemText", &Dropdown::m_ItemText, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_ItemImage", &Dropdown::m_ItemImage, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_Value", &Dropdown::m_Value, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_Options", &Dropdown::m_Options, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_OnValueChanged", &Dropdown::m_OnValueChanged, kScriptFieldPrivate, {Attr<SerializeField>()});
    // One entry of the list: a text and an image. It declares no base, since it is plain data and
    // not a component.
    img.NestedClass<Dropdown::OptionData, Dropdown>("OptionData", kScriptClassSerializable)
        .Field("m_Text", &Dropdown::OptionData::m_Text, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_Image", &Dropdown::OptionData::m_Image, kScriptFieldPrivate, {Attr<SerializeField>()});
    // This m_Options is the list inside the wrapper class and is distinct from the field of the
    // same name on Dropdown. Both names are part of the stored path, so both must be kept.
    img.NestedClass<Dropdown::OptionDataList, Dropdown>("OptionDataList", kScriptClassSerializable)
        .Field("m_Options", &Dropdown::OptionDataList::m_Options, kScriptFieldPrivate, {Attr<SerializeField>()});
    img.NestedClass<Dropdown::DropdownEvent, Dropdown>("DropdownEvent", kScriptClassSerializable).Base<ScriptEventBase>();
    // A component, as its MonoBehaviour base shows, and therefore registered without the
    // serializable flag that the plain data classes carry.
    img.NestedClass<Dropdown::DropdownItem, Dropdown>("DropdownItem")
        .Base<MonoBehaviour>()
        .Field("m_Text", &Dropdown::DropdownItem::m_Text, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_Image", &Dropdown::DropdownItem::m_Image, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_RectTransform", &Dropdown::DropdownItem::m_RectTransform, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_Toggle", &Dropdown::DropdownItem::m_Toggle, kScriptFieldPrivate, {Attr<SerializeField>()});
    // The script name UIControlsSample differs from the C++ name ControlsSample; lookups by name
    // must use the former.
    img.Class<ControlsSample>(ns, "UIControlsSample").Base<MonoBehaviour>().Method("Start", &ControlsSample::Start).Method("LateUpdate", &ControlsSample::LateUpdate);
}
} // namespace OrvanEngine::UI
