/*
 * Builds one canvas of default controls at start and turns whatever they report into log lines
 * that begin with "UIControlsSample: ". Start creates each control, places it and binds its event
 * to a private handler, and the handler formats the value it is given. The animated button has no
 * event to bind, so LateUpdate polls its animator instead. The member references are empty until
 * Start has filled them, which is why the code that reads them later checks them first.
 */
#include "UILibrary/Samples/ControlsSample.h"

#include <cstdio>

#include "ScriptApi/Animator.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/TypeOf.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/DefaultControls.h"
#include "UILibrary/Controls/Dropdown.h"
#include "UILibrary/Controls/InputField.h"
#include "UILibrary/Controls/ScrollRect.h"
#include "UILibrary/Controls/Slider.h"
#include "UILibrary/Controls/Toggle.h"
#include "UILibrary/EventSystem/StandaloneInputModule.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Layout/CanvasScaler.h"

namespace OrvanEngine::UI
{
namespace
{
// Puts a control's rectangle at (x, y, w, h) in pixels from the canvas's bottom left.
void Place(const Ref<GameObject>& control, const Ref<GameObject>& canvas, float x, float y, float w, float h)
{
    // The parent is set first because the anchors and the position are relative to it. With
    // anchors and pivot all at (0, 0), the size delta is the size itself and the anchored position
    // is the lower left corner: (100, 500, 160, 30) covers x 100 to 260 and y 500 to 530.
    DefaultControls::SetParentAndAlign(control, canvas);
    const Ref<RectTransform> rt = control->GetComponent<RectTransform>();
    rt->set_anchorMin(Vector2(0, 0));
    rt->set_anchorMax(Vector2(0, 0));
    rt->set_pivot(Vector2(0, 0));
    rt->set_sizeDelta(Vector2(w, h));
    rt->set_anchoredPosition(Vector2(x, y));
}

std::string Number(float value)
{
    // Fixed at three decimals, so 0.5 is logged as "0.500". snprintf stops at the buffer's end, so
    // a text longer than 31 characters would be cut short.
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(value));
    return text;
}
} // namespace

void ControlsSample::Start()
{
    const Ref<GameObject> root = New<GameObject>("UI Controls Canvas");
    root->AddComponent(TypeOf<RectTransform>());
    const Ref<Canvas> canvas = root->AddComponent<Canvas>();
    const Ref<CanvasScaler> scaler = root->AddComponent<CanvasScaler>();
    const Ref<GraphicRaycaster> raycaster = root->AddComponent<GraphicRaycaster>();
    // Returning here leaves m_AnimatedButton empty, so LateUpdate stays silent as well.
    if (!canvas || !scaler || !raycaster)
    {
        Debug::LogError("UIControlsSample: no canvas");
        return;
    }
    canvas->set_renderMode(RenderMode::ScreenSpaceOverlay);
    scaler->m_UiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->set_referenceResolution(Vector2(1136, 640));
    // Called after the mode and the resolution are set, so that it works with them. The
    // coordinates below are in units of the 1136 x 640 reference and equal pixels only on a screen
    // of that size.
    scaler->Handle();

    const Ref<GameObject> events = New<GameObject>("EventSystem");
    // Only the input module is added by hand. UIWorld::MakeEventSystem makes the same call and
    // then finds an EventSystem on the object.
    events->AddComponent<StandaloneInputModule>();

    const DefaultControls::Resources resources;
    const Ref<GameObject> button = DefaultControls::CreateButton(resources);
    Place(button, root, 100, 500, 160, 30);
    button->GetComponent<Button>()->get_onClick()->AddListener(ScriptAction<>(RefTo(this), &ControlsSample::Clicked));

    const Ref<GameObject> toggle = DefaultControls::CreateToggle(resources);
    Place(toggle, root, 100, 400, 160, 20);
    toggle->GetComponent<Toggle>()->onValueChanged->AddListener(ScriptAction<bool>(RefTo(this), &ControlsSample::Toggled));

    // The handle slide area is 20 narrower than the slider: 110 .. 290 for 100 .. 300.
    const Ref<GameObject> slider = DefaultControls::CreateSlider(resources);
    // A handle centred at x 200 is (200 - 110) / 180, or half way, along its slide area.
    Place(slider, root, 100, 300, 200, 20);
    slider->GetComponent<Slider>()->get_onValueChanged()->AddListener(ScriptAction<float>(RefTo(this), &ControlsSample::Slid));

    // 200 x 200 with its content 300 high: 100 of it hidden.
    const Ref<GameObject> scroll = DefaultControls::CreateScrollView(resources);
    Place(scroll, root, 600, 100, 200, 200);
    const Ref<ScrollRect> view = scroll->GetComponent<ScrollRect>();
    view->set_horizontal(false);
    // Without inertia the content stops where the drag leaves it, and Clamped keeps it from being
    // pulled past its ends. Moving it by 50 of the hidden 100 changes the logged position by 0.5.
    view->set_inertia(false);
    view->set_movementType(ScrollRect::MovementType::Clamped);
    view->get_onValueChanged()->AddListener(ScriptAction<Vector2>(RefTo(this), &ControlsSample::Scrolled));
    // Whole numbers only: what the keyboard offers beyond them never reaches the value.
    const Ref<GameObject> input = DefaultControls::CreateInputField(resources);
    Place(input, root, 100, 200, 160, 30);
    const Ref<InputField> field = input->GetComponent<InputField>();
    field->set_contentType(InputField::ContentType::IntegerNumber);
    // As the game's name entry: the keyboard hides its input line and the field draws its caret.
    field->set_shouldHideMobileInput(true);
    field->get_onEndEdit()->AddListener(ScriptAction<Ref<String>>(RefTo(this), &ControlsSample::Entered));
    // Kept because Entered receives only the text and has to ask the field about its caret.
    m_Field = field;
    // Options "Option A", "Option B", "Option C"; its list opens below it: items 20 high,
    // the first at the top.
    const Ref<GameObject> dropdown = DefaultControls::CreateDropdown(resources);
    Place(dropdown, root, 400, 500, 160, 30);
    // Stored before the listener is added, since Picked reads the caption through it.
    m_Dropdown = dropdown->GetComponent<Dropdown>();
    m_Dropdown->get_onValueChanged()->AddListener(ScriptAction<int32_t>(RefTo(this), &ControlsSample::Picked));
    // A button whose states play through its animator: each state change sets its trigger.
    const Ref<GameObject> animated = DefaultControls::CreateButton(resources);
    Place(animated, root, 100, 100, 160, 30);
    animated->GetComponent<Button>()->set_transition(Selectable::Transition::Animation);
    m_AnimatedButton = animated->AddComponent<Animator>();
    const Ref<RuntimeAnimatorController> states = Resources::Load<RuntimeAnimatorController>("Animators/Samples/ButtonSample");
    if (!m_AnimatedButton || !states)
        Debug::LogError("UIControlsSample: no animated button");
    else
        m_AnimatedButton->set_runtimeAnimatorController(states);
    // Also reached after the error above: a missing animator or controller does not stop the rest
    // of the sample from working.
    Debug::Log("UIControlsSample: built");
}

void ControlsSample::LateUpdate()
{
    if (!m_AnimatedButton)
        return;
    const AnimatorStateInfo info = m_AnimatedButton->GetCurrentAnimatorStateInfo(0);
    const char* state = "?";
    // A state with none of these names is reported as "?", so an unexpected one still shows up in
    // the log.
    for (const char* name : {"Normal", "Highlighted", "Pressed", "Disabled"})
        if (info.IsName(String::New(name)))
            state = name;
    // The stored name starts empty, so the first poll is always logged. Polls of Normal, Normal,
    // Pressed give two lines.
    if (m_AnimatedState == state)
        return;
    m_AnimatedState = state;
    Debug::Log(std::string("UIControlsSample: animated button ") + state);
}

void ControlsSample::Clicked()
{
    // Counted before logging, so the first click reads "click 1".
    ++m_Clicks;
    Debug::Log("UIControlsSample: click " + std::to_string(m_Clicks));
}

void ControlsSample::Toggled(bool on) { Debug::Log(std::string("UIControlsSample: toggle ") + (on ? "on" : "off")); }

void ControlsSample::Slid(float value) { Debug::Log("UIControlsSample: slider " + Number(value)); }

void ControlsSample::Entered(Ref<String> value)
{
    Debug::Log("UIControlsSample: input " + ToUTF8(value));
    // The caret object is made by the first drawing of the focused field.
    if (m_Field && m_Field->get_caretRectTransform())
        Debug::Log("UIControlsSample: input caret drawn");
}

void ControlsSample::Picked(int32_t index)
{
    // The text is taken from the label on show, not looked up by index, so the line sets the
    // reported index beside what the user sees. "?" stands for a missing dropdown or caption.
    IText* caption = m_Dropdown ? AsText(m_Dropdown->get_captionText()) : nullptr;
    Debug::Log("UIControlsSample: dropdown " + std::to_string(index) + " " + (caption ? ToUTF8(caption->get_text()) : std::string("?")));
}

// Only y is logged because the view has horizontal scrolling turned off.
void ControlsSample::Scrolled(Vector2 position) { Debug::Log("UIControlsSample: scroll " + Number(position.y)); }
} // namespace OrvanEngine::UI
