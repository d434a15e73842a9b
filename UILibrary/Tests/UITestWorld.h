#pragma once
// The headless world the UI library's tests run in: the script API's world with the
// engine's canvas bindings and the UI image registered, the engine's input and time
// calls answered from a scripted device (TestDevice), and small recording stand-ins: a handler that
// logs every event it gets, a graphic that records its fades, and a raycaster that
// hits raycast-target graphics whose rectangle holds the pointer, deepest first.
#include <string>
#include <vector>

#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Touch.h"
#include "UILibrary/Core/GraphicSeams.h"
#include "UILibrary/EventSystem/BaseRaycaster.h"
#include "UILibrary/EventSystem/EventInterfaces.h"
#include "UILibrary/EventSystem/EventSystem.h"
#include "UILibrary/EventSystem/StandaloneInputModule.h"

namespace OrvanEngine::UI::test
{
using scripttest::ScriptLogCapture;

// What the device reports this frame.
struct TestDevice
{
    std::vector<Touch> touches;
    Vector2 mouse{0.0f, 0.0f};
    bool mousePresent = false;
    bool touchSupported = true;
    bool mouseDown[3] = {false, false, false};
    bool mouseUp[3] = {false, false, false};
    bool mouseHeld[3] = {false, false, false};
    Vector2 scroll{0.0f, 0.0f};
    float horizontal = 0.0f;
    float vertical = 0.0f;
    std::vector<std::string> buttonsDown;
    float unscaledTime = 0.0f;
    float unscaledDeltaTime = 0.02f;
    // The game's time scale: the scaled frame time is the unscaled one times it.
    float timeScale = 1.0f;
    bool cursorLocked = false;

    static TestDevice& Get();
    static Touch MakeTouch(int32_t finger, Vector2 position, TouchPhase phase);
};

// Whether a captured record's message contains the text.
bool Logged(const ScriptLogCapture& log, const std::string& part);

// Every event a Recorder receives, as "<object>.<handler>".
std::vector<std::string>& EventLog();

class Recorder : public MonoBehaviour,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public ISelectHandler,
                 public IDeselectHandler,
                 public IMoveHandler,
                 public ISubmitHandler,
                 public ICancelHandler
{
public:
    bool raise = false;
    void OnPointerEnter(const Ref<PointerEventData>&) override { Note("Enter"); }
    void OnPointerExit(const Ref<PointerEventData>&) override { Note("Exit"); }
    void OnPointerDown(const Ref<PointerEventData>&) override { Note("Down"); }
    void OnPointerUp(const Ref<PointerEventData>&) override { Note("Up"); }
    void OnPointerClick(const Ref<PointerEventData>& e) override;
    void OnSelect(const Ref<BaseEventData>&) override { Note("Select"); }
    void OnDeselect(const Ref<BaseEventData>&) override { Note("Deselect"); }
    void OnMove(const Ref<AxisEventData>& e) override;
    void OnSubmit(const Ref<BaseEventData>&) override { Note("Submit"); }
    void OnCancel(const Ref<BaseEventData>&) override { Note("Cancel"); }

private:
    void Note(const char* what);
};

// Handles drags (and drops), so that presses under it start drags.
class DragRecorder : public MonoBehaviour,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler
{
public:
    void OnInitializePotentialDrag(const Ref<PointerEventData>&) override { Note("InitDrag"); }
    void OnBeginDrag(const Ref<PointerEventData>&) override { Note("BeginDrag"); }
    void OnDrag(const Ref<PointerEventData>&) override { Note("Drag"); }
    void OnEndDrag(const Ref<PointerEventData>&) override { Note("EndDrag"); }
    void OnDrop(const Ref<PointerEventData>&) override { Note("Drop"); }

private:
    void Note(const char* what);
};

// A graphic that records what the controls ask of it.
class TestGraphic : public UIBehaviour, public IGraphic, public IImage
{
public:
    struct Fade
    {
        Color color;
        float duration;
        bool ignoreTimeScale;
        bool useAlpha;
    };
    std::vector<Fade> colorFades;
    std::vector<Fade> alphaFades;  // color.a is the target alpha
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;
    int32_t depth = 0;
    Ref<Sprite> sprite;
    Ref<Sprite> overrideSprite;
    ImageType type = ImageType::Simple;
    ImageFillMethod fillMethod = ImageFillMethod::Horizontal;
    int32_t fillOrigin = 0;
    float fillAmount = 1.0f;

    Color get_color() const override { return color; }
    void set_color(Color value) override { color = value; }
    void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha) override
    {
        colorFades.push_back({targetColor, duration, ignoreTimeScale, useAlpha});
    }
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) override
    {
        alphaFades.push_back({Color(0.0f, 0.0f, 0.0f, alpha), duration, ignoreTimeScale, true});
    }
    bool get_raycastTarget() const override { return raycastTarget; }
    void set_raycastTarget(bool value) override { raycastTarget = value; }
    int32_t get_depth() const override { return depth; }
    Ref<RectTransform> get_rectTransform() const override;
    Ref<CanvasRenderer> get_canvasRenderer() const override { return nullptr; }
    Ref<Canvas> get_canvas() const override { return nullptr; }
    bool Raycast(Vector2, const Ref<Camera>&) override { return true; }
    void SetAllDirty() override {}
    void SetNativeSize() override {}
    Ref<Sprite> get_sprite() const override { return sprite; }
    void set_sprite(const Ref<Sprite>& value) override { sprite = value; }
    Ref<Sprite> get_overrideSprite() const override { return overrideSprite; }
    void set_overrideSprite(const Ref<Sprite>& value) override { overrideSprite = value; }
    ImageType get_type() const override { return type; }
    void set_type(ImageType value) override { type = value; }
    ImageFillMethod get_fillMethod() const override { return fillMethod; }
    void set_fillMethod(ImageFillMethod value) override { fillMethod = value; }
    int32_t get_fillOrigin() const override { return fillOrigin; }
    void set_fillOrigin(int32_t value) override { fillOrigin = value; }
    float get_fillAmount() const override { return fillAmount; }
    void set_fillAmount(float value) override { fillAmount = value; }
};

// Hits the raycast-target graphics below its object (depth not -1) whose rectangle
// holds the pointer, deepest first.
class TestRaycaster : public BaseRaycaster
{
public:
    Ref<Camera> get_eventCamera() const override { return nullptr; }
    void Raycast(const Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList) override;
};

struct UIWorld : scripttest::ScriptWorld
{
    void SetUp() override;
    void TearDown() override;
    static void Frame();

    // A UI object whose rectangle has its lower-left corner at (x, y) on the screen.
    static Ref<GameObject> Element(const char* name, const Ref<GameObject>& parent, float x, float y, float w, float h);
    // The same with a TestGraphic (at that depth) and a Recorder.
    static Ref<GameObject> Target(const char* name, const Ref<GameObject>& parent, float x, float y, float w, float h, int32_t depth);
    // An event system with a standalone module and a canvas root with a test raycaster.
    Ref<GameObject> MakeEventSystem();
    Ref<GameObject> MakeCanvas();

    // Touch helpers: one frame each.
    void TouchFrame(std::vector<Touch> touches);
    void Tap(Vector2 at);

    Ref<EventSystem> eventSystem;
    Ref<StandaloneInputModule> module;
    Ref<GameObject> canvas;
};
} // namespace OrvanEngine::UI::test
