#pragma once
// The immediate-mode GUI as script code calls it from OnGUI: one call per
// control per event (layout, input, repaint), which draws on the repaint,
// handles input on the others and returns the control's value. Controls find
// their state again through control IDs taken in call order; the GUI keeps
// only the skin, the tints, the enabled and changed flags and per-control
// state objects.
//
//   void OnGUI()
//   {
//       GUI::Label(Rect(10, 10, 200, 20), "Score 42");
//       if (GUI::Button(Rect(10, 40, 120, 30), "Again"))
//           Restart();
//       volume = GUI::HorizontalSlider(Rect(10, 80, 200, 20), volume, 0.0f, 1.0f);
//   }
//
// Also: the engine's entry points around every OnGUI (GUIUtility::BeginGUI,
// EndGUI, EndGUIFromException), the GUI depth that orders components, and the
// exception that ends a pass quietly.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector2.h"

namespace OrvanEngine
{
// Raised inside GUI code to leave the rest of the pass without an error report.
class GUIExitException : public ExceptionObject
{
};

class SliderState : public ScriptObject
{
public:
    float dragStartPos = 0.0f;
    float dragStartValue = 0.0f;
    bool isDragging = false;
};

class ScrollViewState : public ScriptObject
{
public:
    Rect position{0, 0, 0, 0};
    Rect visibleRect{0, 0, 0, 0};
    Rect viewRect{0, 0, 0, 0};
    Vector2 scrollPosition{0, 0};
    bool apply = false;
    bool hasScrollTo = false;
};

class GUI final : public ScriptObject
{
public:
    // The running component's ordering depth: lower depths are in front and get
    // input events first.
    static int32_t get_depth();
    static void set_depth(int32_t value);
    // Ends the running pass (raises GUIExitException).
    [[noreturn]] static void ExitGUI();

    static const Ref<GUISkin>& get_skin();
    static void set_skin(const Ref<GUISkin>& value);
    static Color get_color();
    static void set_color(Color value);
    static Color get_backgroundColor();
    static void set_backgroundColor(Color value);
    static Color get_contentColor();
    static void set_contentColor(Color value);
    static bool get_enabled();
    static void set_enabled(bool value);
    static bool get_changed();
    static void set_changed(bool value);
    // The transform of all GUI drawing and pointer positions, identity at every
    // pass's start; a matrix without inverse is refused with an error.
    static Matrix4x4 get_matrix();
    static void set_matrix(const Matrix4x4& value);
    // The matrix scaled or turned (degrees) about a pivot in screen points.
    static void ScaleAroundPivot(Vector2 scale, Vector2 pivot);
    static void RotateAroundPivot(float angle, Vector2 pivot);
    static void SetNextControlName(std::string_view name);
    static void FocusControl(std::string_view name);
    static Ref<String> GetNameOfFocusedControl();

    static void Label(Rect position, std::string_view text);
    static void Label(Rect position, std::string_view text, const Ref<GUIStyle>& style);
    static void Label(Rect position, const Ref<GUIContent>& content, const Ref<GUIStyle>& style);
    static void Box(Rect position, std::string_view text);
    static void Box(Rect position, const Ref<GUIContent>& content, const Ref<GUIStyle>& style);
    static bool Button(Rect position, std::string_view text);
    static bool Button(Rect position, std::string_view text, const Ref<GUIStyle>& style);
    static bool Button(Rect position, const Ref<GUIContent>& content, const Ref<GUIStyle>& style);
    static bool RepeatButton(Rect position, std::string_view text);
    static bool DoRepeatButton(Rect position, const Ref<GUIContent>& content, const Ref<GUIStyle>& style, int32_t focusType);
    static bool Toggle(Rect position, bool value, std::string_view text);
    static bool Toggle(Rect position, bool value, const Ref<GUIContent>& content, const Ref<GUIStyle>& style);
    static bool DoToggle(Rect position, int32_t id, bool value, const Ref<GUIContent>& content, const Ref<GUIStyle>& style);
    static int32_t Toolbar(Rect position, int32_t selected, const std::vector<std::string>& texts);
    static int32_t SelectionGrid(Rect position, int32_t selected, const std::vector<std::string>& texts, int32_t xCount);
    static int32_t DoButtonGrid(Rect position, int32_t selected, const std::vector<Ref<GUIContent>>& contents, int32_t xCount,
                                const Ref<GUIStyle>& style, const Ref<GUIStyle>& first, const Ref<GUIStyle>& mid, const Ref<GUIStyle>& last);
    // Nearest cell when asked (-1 beyond a squared distance of 10,000,000); the cell under the point otherwise.
    static int32_t GridCellAt(const std::vector<Rect>& cells, Vector2 point, bool nearest);

    static Ref<String> TextField(Rect position, const Ref<String>& text);
    static Ref<String> TextField(Rect position, const Ref<String>& text, int32_t maxLength, const Ref<GUIStyle>& style);
    static Ref<String> TextArea(Rect position, const Ref<String>& text);
    static void DoTextField(Rect position, int32_t id, const Ref<GUIContent>& content, bool multiline, int32_t maxLength, const Ref<GUIStyle>& style);

    static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue);
    static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue, const Ref<GUIStyle>& slider, const Ref<GUIStyle>& thumb);
    static float VerticalSlider(Rect position, float value, float topValue, float bottomValue);
    static float Slider(Rect position, float value, float size, float start, float end, const Ref<GUIStyle>& slider, const Ref<GUIStyle>& thumb,
                        bool horizontal, int32_t id);
    static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue);
    static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue, const Ref<GUIStyle>& style);
    static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue);
    static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue, const Ref<GUIStyle>& style);
    static float DoScrollbar(Rect position, float value, float size, float leftValue, float rightValue, const Ref<GUIStyle>& style,
                             const Ref<GUIStyle>& thumb, const Ref<GUIStyle>& leftButton, const Ref<GUIStyle>& rightButton, bool horizontal);
    static bool ScrollerRepeatButton(int32_t scrollerID, Rect rect, const Ref<GUIStyle>& style);

    static void BeginGroup(Rect position);
    static void BeginGroup(Rect position, const Ref<GUIContent>& content, const Ref<GUIStyle>& style);
    static void EndGroup();
    static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect);
    static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   const Ref<GUIStyle>& horizontalScrollbar, const Ref<GUIStyle>& verticalScrollbar, const Ref<GUIStyle>& background);
    static void EndScrollView(bool handleScrollWheel = true);

    using WindowFunction = std::function<void(int32_t id)>;
    static Rect Window(int32_t id, Rect clientRect, const WindowFunction& func, std::string_view text);
    static Rect Window(int32_t id, Rect clientRect, const WindowFunction& func, const Ref<GUIContent>& title, const Ref<GUIStyle>& style);
    static Rect ModalWindow(int32_t id, Rect clientRect, const WindowFunction& func, std::string_view text);
    static void DragWindow(Rect position);
    static void DragWindow() { DragWindow(Rect(0, 0, 10000, 10000)); }
    static void BringWindowToFront(int32_t windowID);
    static void FocusWindow(int32_t windowID);
    static void UnfocusWindow();
    // The engine's call into a window's function.
    static void CallWindowDelegate(int32_t id, const Ref<GUISkin>& skin, int32_t forceRect, float width, float height, const Ref<GUIStyle>& style);

    // The statics of the slider and scrollbar timing.
    static float scrollStepSize;
    static int32_t scrollControlId;
    static int32_t scrollTroughSide;
    static int64_t nextScrollStepTime;
    // The text field that owns the on-screen keyboard; -1 none.
    static int32_t hotTextField;
    static bool get_usePageScrollbars();
    // Milliseconds of the engine's real time; tests replace it.
    static inline int64_t (*clock)() = nullptr;
    static int64_t Now();

    static const int32_t boxHint, repeatButtonHint, toggleHint, buttonGridHint, sliderHint, groupHint, scrollViewHint, textFieldHint;

    static const Ref<GUIContent>& TempContent(std::string_view text);
    static void ClearTempContents();
    static std::vector<Ref<ScrollViewState>>& ScrollViews();

private:
    // The layout front end checks once per control that it runs inside OnGUI, then calls these.
    friend class GUIAutoLayout;
    static const Ref<GUISkin>& SkinInsideGUI();
    static void LabelInsideGUI(Rect position, const Ref<GUIContent>& content, const Ref<GUIStyle>& style);
    static bool ButtonInsideGUI(Rect position, const Ref<GUIContent>& content, const Ref<GUIStyle>& style);
    static bool ToggleInsideGUI(Rect position, bool value, const Ref<GUIContent>& content, const Ref<GUIStyle>& style);
};

class GUIClip final : public ScriptObject
{
public:
    static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset);
    static void Pop();
    static Rect get_visibleRect();
    static Vector2 Unclip(Vector2 pos);
};

class GUIPass final
{
public:
    // What the last BeginGUI was given.
    static int32_t SkinMode();
    static int32_t OriginalInstanceID();
    // Between the engine's BeginGUI and its EndGUI (or EndGUIFromException).
    static bool IsRunning();
};

void RegisterGUIClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
