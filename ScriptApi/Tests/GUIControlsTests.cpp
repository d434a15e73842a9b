// The immediate-mode GUI's state and controls as a component's OnGUI meets
// them: control IDs in call order, the clip stack under groups, event types
// filtered per control, the state a style draws, buttons, toggles, grids,
// sliders and scrollbars driven by queued pointer and key events.
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/IMGUI/GUIClipStack.h"
#include "Runtime/IMGUI/GUIDefaultSkin.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleRecord.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshCache.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIAutoLayout.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/GUIEvent.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/TextEditor.h"
#include "ScriptApi/TouchScreenKeyboard.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/GUISourceSkin.h"

namespace OrvanEngine::scripttest
{
namespace
{
// A component whose OnGUI runs a function handed to it by the running case, so one registered
// script class serves them all. The function is held per instance and can be swapped or set to
// null while the component stays on its object; OnGUI then does nothing but set the depth.
class GuiControlsScript : public MonoBehaviour
{
public:
    // AddComponent takes no constructor arguments, so the function travels through this static:
    // the member initializer of onGui copies it while the component is being constructed. It must
    // therefore be set before AddComponent. A later change to it does not reach components that
    // already exist.
    static inline std::function<void(GuiControlsScript&)> s_Next;
    std::function<void(GuiControlsScript&)> onGui = s_Next;
    int32_t depth = 1;
    void OnGUI()
    {
        // Set before the function runs, so the function may still override the depth for the rest
        // of its pass.
        GUI::set_depth(depth);
        if (onGui)
            onGui(*this);
    }
};

// Describes the script class to the runtime under an image of its own, with OnGUI as its single
// listed method. SetUp calls this for each case.
void RegisterGuiControlsTestClasses()
{
    // The registration lasts for the whole process while SetUp runs once per case, so the flag
    // turns the second and later calls into no-ops.
    static bool done = false;
    if (done)
        return;
    done = true;
    ScriptImageBuilder img = RegisterScriptImage("GuiControlsTest.dll");
    img.Class<GuiControlsScript>("Test", "GuiControlsScript").Base<MonoBehaviour>().Method("OnGUI", &GuiControlsScript::OnGUI);
}

// The input method as the field reads it: one stand-in for the whole test
// program (a call resolved once stays resolved), its text set per test.
struct GuiControlsComposition
{
    static inline std::string text;
    // The last position the editor reported for the input method's window, kept for the case to
    // compare.
    static inline Vector2 cursor{0, 0};
    static Ref<String> Get() { return String::New(text); }
    static void SetCursor(const Vector2* p) { cursor = *p; }
    static void Install(const char* now)
    {
        text = now;
        StandInForInternalCall("OrvanEngine.Input::get_compositionString", &Get);
        StandInForInternalCall("OrvanEngine.Input::INTERNAL_set_compositionCursorPos", &SetCursor);
    }
};

// The flat rectangles (cursor, selection, underline) a draw made, in local coordinates.
struct GuiControlsFlatRects
{
    // Filled in drawing order, which the cases rely on when they index it: underlines come first
    // and the cursor after them. It keeps growing until cleared, so a case that draws several
    // times empties it between draws.
    static inline std::vector<std::pair<GUIRect, GUIColor>> seen;
    static void Observe(const GUIRect& r, GUIColor c) { seen.emplace_back(r, c); }
};

// The font textures GuiControlsTextFont made (each case destroys its font), destroyed at the tear-down.
std::vector<::Object*> s_GuiControlsMadeObjects;

// Liberation Sans (Debian's fonts-liberation) as a dynamic font, for text geometry; null when missing.
TextRenderingPrivate::Font* GuiControlsTextFont()
{
    // Holds the whole font file. The loop tries the two install paths in turn and stops at the
    // first one that opens; if neither does, the vector stays empty and the function returns null.
    std::vector<char> bytes;
    for (const char* path : {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"})
        if (std::ifstream in(path, std::ios::binary); in)
        {
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            break;
        }
    // An empty file is treated like a missing one. Callers assert on the result, so a machine
    // without the font fails the case at that point and not inside the text code.
    if (bytes.empty())
        return nullptr;
    auto* texture = static_cast<::Texture2D*>(CreateObjectFromCode(ClassID(Texture2D)));
    // A 256 by 256 single-channel texture for the glyph coverage, initialised before the font is
    // given it.
    texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1, 1);
    auto* font = static_cast<TextRenderingPrivate::Font*>(CreateObjectFromCode(ClassID(Font)));
    // The fields are filled in first and AwakeAfterLoad is called last, in the order a loaded font
    // would see them: the awake step has to find the data, the size and the texture in place.
    font->m_ConvertCase = TextRenderingPrivate::Font::kDynamicFont;
    font->m_FontSize = 16;
    font->m_FontNames.push_back(core::string("Liberation Sans"));
    font->m_FontData.assign(bytes.begin(), bytes.end());
    font->m_Texture = texture;
    font->AwakeAfterLoad(4);
    // Ownership is split here. The texture is listed for TearDown, while the font belongs to the
    // caller, which calls DestroyObject on it at the end of the case. The texture thus outlives
    // the font that points at it.
    s_GuiControlsMadeObjects.push_back(texture);
    return font;
}

// A copy of a skin style drawn with that font.
Ref<GUIStyle> GuiControlsStyleWithFont(const Ref<GUIStyle>& from, TextRenderingPrivate::Font* font)
{
    // The style is copied because the skin's own style is shared with other cases; setting the
    // font on it directly would change their text measurements too.
    Ref<GUIStyle> style = New<GUIStyle>(*from);
    auto* record = static_cast<GUIStyleRecord*>(style->m_Ptr);
    // The font is referred to by instance ID, not by pointer. It is written straight into the
    // native record, past the script setters, so Touch has to follow to mark the record as
    // changed.
    record->font = font->GetInstanceID();
    record->Touch();
    return style;
}

// Builds an event with a type and a pointer position in screen coordinates. The remaining fields
// keep the defaults of InputEvent, so wheel deltas, buttons and commands are set by the caller.
InputEvent GuiControlsEvent(int32_t type, float x = 0, float y = 0)
{
    InputEvent e;
    e.type = type;
    e.mousePosition = Vector2f(x, y);
    return e;
}

// Key code and character are separate because controls read them separately: an arrow key has a
// code and character 0, typed text has a character and code 0, and Tab in the focus case carries
// both.
InputEvent GuiControlsKey(uint16_t keycode, uint16_t character, int32_t modifiers = 0)
{
    InputEvent e;
    e.type = InputEvent::kKeyDown;
    e.keycode = keycode;
    e.character = character;
    e.modifiers = modifiers;
    return e;
}

// Sets up a script world with the GUI module, the default skin, a fixed screen size and a clock
// that moves only when the case moves it. Cases add components with Add, feed input with Send and
// draw with Repaint, then read what their captured variables hold.
struct GUIControls : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        RegisterGuiControlsTestClasses();
        RegisterDebugBindings();
        RegisterRectBindings();
        InstallIMGUIModule();
        UseSourceGUISkin();
        StandInForInternalCall("OrvanEngine.Screen::get_width", +[]() -> int32_t { return 1136; });
        StandInForInternalCall("OrvanEngine.Screen::get_height", +[]() -> int32_t { return 640; });
        // The event queue and the hot control are process-wide. A leftover hot control would make
        // the next case's controls ignore presses meant for them.
        GetGUIEventManager().ClearEvents();
        GetGUISharedState().hotControl = 0;
        // The module starts each dispatch from the control it kept: an earlier case's stays otherwise.
        GetIMGUIModule().SetKeyboardControl(0, 0);
        // The clock counts milliseconds: the slider case adds 250 and 30 to s_Now for the repeat
        // delays. It starts well above zero so that no stored time can lie in the future.
        GUI::clock = [] { return s_Now; };
        s_Now = 1000000;
    }
    void TearDown() override
    {
        // The statics are released first, because the functions in them capture local variables of
        // the finished case by reference.
        GUI::clock = nullptr;
        GuiControlsScript::s_Next = nullptr;
        SetGUIFlatRectObserver(nullptr);
        GuiControlsFlatRects::seen.clear();
        GetGUIEventManager().ClearEvents();
        // The text meshes made with a test font go with it.
        TextRenderingPrivate::ClearTextMeshCache();
        // Done after the text meshes are cleared, since those were built with the fonts that used
        // these textures.
        for (::Object* made : s_GuiControlsMadeObjects)
            ::DestroyObject(made);
        s_GuiControlsMadeObjects.clear();
        // Every object a case made goes, also one it let go of: its scripts' OnGUI would
        // run in the next case, with captures of this one.
        for (Ref<GameObject>& go : m_Made)
            Object::DestroyImmediate(go);
        // Both references are dropped after the objects are destroyed, so the next case's first
        // Add creates a new object. The base TearDown comes last because the calls above still
        // need the script world.
        m_Made.clear();
        m_Go = nullptr;
        ScriptWorld::TearDown();
    }
    // Puts a component running f on the current object, creating that object on first use. Setting
    // m_Go to null beforehand starts a new object; the previous one stays in m_Made and its OnGUI
    // keeps running.
    Ref<GuiControlsScript> Add(std::function<void(GuiControlsScript&)> f)
    {
        if (!m_Go)
        {
            m_Go = New<GameObject>("Gui");
            m_Made.push_back(m_Go);
        }
        // Must come before AddComponent, which constructs the component and with it copies s_Next
        // into onGui.
        GuiControlsScript::s_Next = std::move(f);
        return m_Go->AddComponent(TypeOf<GuiControlsScript>()).As<GuiControlsScript>();
    }
    // Each event in its own frame, as the player sends them.
    static void Send(std::initializer_list<InputEvent> events)
    {
        for (const InputEvent& e : events)
        {
            // The queue is emptied after processing because an event that no control used stays in
            // it and would be delivered again with the next one. Cases that need to know whether
            // an event was used skip this helper and read the queue's count themselves.
            GetGUIEventManager().QueueEvent(e);
            GetIMGUIModule().ProcessGUIInputEvents();
            GetGUIEventManager().ClearEvents();
        }
    }
    // Draws display 0 once. OnGUI runs inside this call, so variables captured by the case are up
    // to date when it returns.
    static void Repaint() { GetIMGUIModule().RepaintGUIForDisplay(0); }
    static inline int64_t s_Now = 0;
    Ref<GameObject> m_Go;
    std::vector<Ref<GameObject>> m_Made;
};

// A pushed record has a physical rectangle, which is the child cut to its parent in screen space,
// and a scroll that makes up for what was cut off the left or top. Local coordinates inside the
// child therefore stay the same whether or not it is cut.
TEST(GUIClipStackRecords, ChildrenAreCutToTheirParentAndThePointerFollowsTheInnermost)
{
    struct Case
    {
        const char* what;
        GUIRect child;
        GUIRect physical;
        Vector2f scroll;
    };
    // The parent is pushed at (100, 50, 200, 100) on the top-level record.
    const Case cases[] = {
        {"10 left of the parent", {-10, 0, 50, 20}, {100, 50, 40, 20}, {-10, 0}},
        {"inside", {20, 30, 50, 20}, {120, 80, 50, 20}, {0, 0}},
        {"wholly outside on the right", {300, 0, 50, 20}, {400, 50, 0, 20}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        GUIClipStack clip;
        // The pointer at (130, 85) becomes (30, 35) once the parent at (100, 50) is pushed. Begin
        // must come first, since it creates the top-level record that the pushes build on.
        InputEvent e = GuiControlsEvent(InputEvent::kMouseDown, 130, 85);
        clip.Begin(e);
        EXPECT_EQ(clip.Unclip(Vector2f(5, 7)).x, 5.0f) << "the top-level record is the screen";
        clip.Push(e, GUIRect{100, 50, 200, 100}, Vector2f(0, 0), Vector2f(0, 0), false);
        EXPECT_EQ(e.mousePosition.x, 30.0f);
        EXPECT_EQ(e.mousePosition.y, 35.0f);
        clip.Push(e, c.child, Vector2f(0, 0), Vector2f(0, 0), false);
        const GUIClipRecord* top = clip.Top();
        EXPECT_FLOAT_EQ(top->physical.x, c.physical.x) << c.what;
        EXPECT_FLOAT_EQ(top->physical.y, c.physical.y) << c.what;
        EXPECT_FLOAT_EQ(top->physical.width, c.physical.width) << c.what;
        EXPECT_FLOAT_EQ(top->physical.height, c.physical.height) << c.what;
        EXPECT_FLOAT_EQ(top->scroll.x, c.scroll.x) << c.what;
        EXPECT_FLOAT_EQ(top->scroll.y, c.scroll.y) << c.what;
        // One pop for each push, so that End finds only the top-level record and reports no
        // imbalance.
        clip.Pop(e);
        clip.Pop(e);
        clip.End(e);
        EXPECT_EQ(e.mousePosition.x, 130.0f) << "back in screen coordinates";
    }
}

// Three properties of the clip stack: a wheel event's delta is a distance and is not shifted by
// clip offsets, an empty draw clip yields a usable matrix, and unbalanced calls are logged with a
// message of their own.
TEST(GUIClipStackRecords, TheWheelKeepsItsDeltaAZeroWidthClipPassesNothingAndImbalanceIsReported)
{
    GUIClipStack clip;
    InputEvent wheel = GuiControlsEvent(InputEvent::kScrollWheel, 50, 50);
    wheel.delta = Vector2f(0, 3);
    clip.Begin(wheel);
    // The record has both an offset and a scroll of -40, so a delta handled like a position would
    // come out different from 3.
    clip.Push(wheel, GUIRect{10, 10, 100, 100}, Vector2f(0, -40), Vector2f(0, 0), false);
    EXPECT_EQ(wheel.delta.y, 3.0f);
    clip.Pop(wheel);
    EXPECT_EQ(wheel.delta.y, 3.0f);
    // Dividing by a width of 0 gives an infinite scale. The translation must still not be NaN,
    // which is what multiplying that infinity by 0 would produce and what would spoil whatever is
    // computed from the matrix.
    clip.SetDrawClipRect(GUIRect{5, 5, 0, 10});
    EXPECT_TRUE(std::isinf(clip.ClipTextureMatrix().Get(0, 0)));
    EXPECT_FALSE(std::isnan(clip.ClipTextureMatrix().Get(0, 3)));
    // The scale maps the clip's extent to 0.875 in both directions: 14 * 0.0625 and 28 * 0.03125.
    clip.SetDrawClipRect(GUIRect{0, 0, 14, 28});
    EXPECT_FLOAT_EQ(clip.ClipTextureMatrix().Get(0, 0), 0.0625f);
    EXPECT_FLOAT_EQ(clip.ClipTextureMatrix().Get(1, 1), 0.03125f);

    ScriptLogCapture log;
    // Three mistakes in the order of the expected messages: End with a record still pushed, Pop
    // with only the top-level record left, and Push after Clear has removed even that one.
    InputEvent e = GuiControlsEvent(InputEvent::kRepaint);
    clip.Begin(e);
    clip.Push(e, GUIRect{0, 0, 10, 10}, Vector2f(0, 0), Vector2f(0, 0), false);
    clip.End(e);
    clip.Begin(e);
    clip.Pop(e);
    clip.End(e);
    clip.Clear();
    clip.Push(e, GUIRect{0, 0, 10, 10}, Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_TRUE(log.ExpectMessages({"GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)", "Invalid GUIClip stack popping",
                                    "GUIClip pushing empty stack not allowed."}));
    // A used event skips the check.
    log.Clear();
    InputEvent used = GuiControlsEvent(InputEvent::kUsed);
    clip.Begin(used);
    clip.Push(used, GUIRect{0, 0, 10, 10}, Vector2f(0, 0), Vector2f(0, 0), false);
    clip.End(used);
    EXPECT_EQ(log.Count(), 0u);
}

// The GUI matrix maps GUI space to the screen, so the pointer goes through its inverse before the
// group's offset is taken off. A matrix without an inverse is refused and the one in use stays.
TEST(GUIClipStackRecords, TheGUIMatrixTakesThePointerIntoGUISpaceAndANonInvertibleOneIsRefused)
{
    auto scaleMove = [](float sx, float sy, float tx, float ty) {
        Matrix4x4f m = Matrix4x4f::identity;
        m.Get(0, 0) = sx;
        m.Get(1, 1) = sy;
        m.Get(0, 3) = tx;
        m.Get(1, 3) = ty;
        return m;
    };
    Matrix4x4f turn = Matrix4x4f::identity;   // a quarter turn: (x, y) -> (-y, x)
    // Rows times (x, y): the first row gives -y and the second gives x. A pointer at (-40, 50) on
    // the screen therefore comes from (50, 40) in GUI space.
    turn.Get(0, 0) = 0;
    turn.Get(0, 1) = -1;
    turn.Get(1, 0) = 1;
    turn.Get(1, 1) = 0;
    struct Case
    {
        const char* what;
        Matrix4x4f matrix;
        Vector2f screen;      // the pointer
        Vector2f inGroup;     // in the group pushed at (10, 20, 100, 50)
        bool inside;
        Vector2f resetScroll; // scroll of a record pushed with the offset reset
    };
    // For the moved matrix the pointer (150, 130) becomes ((150 - 100) / 2, (130 - 50) / 2) = (25,
    // 40), and less the group's (10, 20) that is (15, 20). The reset scroll is the translation in
    // GUI units, 100 / 2 and 50 / 2. In the third row 300 / 2 - 10 = 140 lies past the group's
    // width of 100.
    const Case cases[] = {
        {"identity", Matrix4x4f::identity, {50, 40}, {40, 20}, true, {0, 0}},
        {"scale 2", scaleMove(2, 2, 0, 0), {50, 40}, {15, 0}, true, {0, 0}},
        {"scale 2 beyond the group", scaleMove(2, 2, 0, 0), {300, 40}, {140, 0}, false, {0, 0}},
        {"scale 2 moved by (100, 50)", scaleMove(2, 2, 100, 50), {150, 130}, {15, 20}, true, {50, 25}},
        {"a quarter turn", turn, {-40, 50}, {40, 20}, true, {0, 0}},
    };
    for (const Case& c : cases)
    {
        GUIClipStack clip;
        InputEvent e = GuiControlsEvent(InputEvent::kMouseDown, c.screen.x, c.screen.y);
        clip.Begin(e);
        // The matrix is set after Begin, which resets it, and before the group is pushed, so the
        // group's offset is measured in the scaled space.
        ASSERT_TRUE(clip.SetGUIMatrix(e, c.matrix)) << c.what;
        clip.Push(e, GUIRect{10, 20, 100, 50}, Vector2f(0, 0), Vector2f(0, 0), false);
        EXPECT_NEAR(e.mousePosition.x, c.inGroup.x, 1e-4f) << c.what;
        EXPECT_NEAR(e.mousePosition.y, c.inGroup.y, 1e-4f) << c.what;
        EXPECT_EQ(clip.PointerInside(), c.inside) << c.what;
        // The last argument asks for the offset to be reset: the new record ignores the enclosing
        // group's position, and its scroll holds just what the matrix translation contributes.
        clip.Push(e, GUIRect{0, 0, 10, 10}, Vector2f(0, 0), Vector2f(0, 0), true);
        EXPECT_NEAR(clip.Top()->scroll.x, c.resetScroll.x, 1e-3f) << c.what;
        EXPECT_NEAR(clip.Top()->scroll.y, c.resetScroll.y, 1e-3f) << c.what;
        clip.Pop(e);
        clip.Pop(e);
        clip.End(e);
        EXPECT_EQ(e.mousePosition.x, c.screen.x) << c.what << ": back on the screen";
        clip.Begin(e);
        EXPECT_FALSE(clip.HasGUIMatrix()) << "every frame starts at the identity";
    }
    ScriptLogCapture log;
    GUIClipStack clip;
    InputEvent e = GuiControlsEvent(InputEvent::kMouseDown, 50, 40);
    clip.Begin(e);
    // A valid matrix goes in first, so that the checks below can tell a refused matrix from one
    // that fell back to the identity.
    clip.SetGUIMatrix(e, scaleMove(2, 2, 0, 0));
    Matrix4x4f flat = scaleMove(2, 2, 0, 0);
    // A zero on the z axis makes the determinant 0 although x and y are scaled normally, so the
    // matrix cannot be inverted. The second candidate fails because of its NaN.
    flat.Get(2, 2) = 0;
    Matrix4x4f nan = scaleMove(std::nanf(""), 1, 0, 0);
    EXPECT_FALSE(clip.SetGUIMatrix(e, flat));
    EXPECT_FALSE(clip.SetGUIMatrix(e, nan));
    EXPECT_FLOAT_EQ(clip.GUIMatrix().Get(0, 0), 2.0f) << "a refused matrix changes nothing";
    // The pointer keeps the position the accepted matrix gave it, 50 / 2 = 25.
    EXPECT_FLOAT_EQ(e.mousePosition.x, 25.0f);
    EXPECT_TRUE(log.ExpectMessages({"Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?",
                                    "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?"}));
}

// A table of what one control sees for a given event. Repaint, layout and used events pass in the
// rows shown whatever the state; mouse events depend on the hot control, the enabled flag and the
// pointer; keys also pass for the control with keyboard focus.
TEST(GUIEventTypes, EachControlSeesTheEventItMayAct)
{
    struct Case
    {
        int32_t type;
        int32_t hot;
        bool enabled;
        bool inside;
        int32_t id;
        int32_t keyboard;
        int32_t expected;
    };
    // The result for an event that the asking control must not react to.
    const int32_t I = InputEvent::kIgnore;
    const Case cases[] = {
        {InputEvent::kMouseDown, 0, true, false, 5, 0, I},                       // press outside, nothing hot
        {InputEvent::kMouseDown, 5, true, false, 5, 0, InputEvent::kMouseDown},  // the hot control still gets it
        {InputEvent::kMouseDown, 6, true, false, 5, 0, I},
        {InputEvent::kMouseDrag, 0, false, true, 5, 0, I},                       // disabled GUI
        {InputEvent::kRepaint, 0, false, false, 5, 0, InputEvent::kRepaint},
        {InputEvent::kLayout, 0, false, false, 5, 0, InputEvent::kLayout},
        {InputEvent::kUsed, 0, false, false, 5, 0, InputEvent::kUsed},
        {InputEvent::kKeyDown, 6, true, false, 5, 0, I},                         // neither hot nor focused, outside
        {InputEvent::kKeyDown, 6, true, true, 5, 0, InputEvent::kKeyDown},
        {InputEvent::kKeyDown, 6, true, false, 5, 5, InputEvent::kKeyDown},      // focused
        {InputEvent::kKeyDown, 0, true, false, 5, 0, InputEvent::kKeyDown},
        {9, 0, true, false, 5, 0, I},                                            // drag update outside
        {InputEvent::kRepaint, 6, true, false, 5, 0, InputEvent::kRepaint},
    };
    for (const Case& c : cases)
    {
        // The display state is new for each row, but the hot control lives in the shared state and
        // has to be set again every time.
        GUIDisplayState s;
        s.enabled = c.enabled ? 1 : 0;
        s.keyboardControl = c.keyboard;
        // A pointer outside is put at x = 50000, beyond any screen. The event is copied into the
        // state after Begin, because GetTypeForControl reads the state's current event.
        InputEvent e = GuiControlsEvent(c.type, c.inside ? 5.0f : 50000.0f, 5);
        s.clip.Begin(e);
        s.Current() = e;
        GetGUISharedState().hotControl = c.hot;
        EXPECT_EQ(GetTypeForControl(s, c.id), c.expected) << "type " << c.type << " hot " << c.hot << " enabled " << c.enabled << " inside " << c.inside;
    }
    // These cases run without the fixture, so nothing else would put the shared hot control back
    // to 0.
    GetGUISharedState().hotControl = 0;
}

// Inside OnGUI an ID belongs to a hint and its place in the call order, so a control keeps its ID
// from pass to pass as long as the calls before it with the same hint stay the same. Tab then
// walks the focusable IDs over all components of the display.
TEST_F(GUIControls, ControlIDsFollowCallOrderPerHintAndTabWrapsAcrossComponents)
{
    const int32_t outside = GUIUtility::GetControlID(1, 0);
    EXPECT_EQ(GUIUtility::GetControlID(1, 0), outside + 1) << "outside OnGUI every request is new";

    std::vector<int32_t> ids;
    bool dropFirst = false;
    Add([&](GuiControlsScript&) {
        // OnGUI also runs for event types other than repaint. Recording just the repaint passes
        // keeps one clear list per Repaint call.
        if (Event::get_current()->get_rawType() != EventType::Repaint)
            return;
        ids.clear();
        // Starting at 1 leaves out one request, as if the first of three controls had disappeared.
        for (int i = dropFirst ? 1 : 0; i < 3; ++i)
            ids.push_back(GUIUtility::GetControlID(42, 0));
    });
    Repaint();
    const std::vector<int32_t> first = ids;
    ASSERT_EQ(first.size(), 3u);
    dropFirst = true;
    Repaint();
    EXPECT_EQ(ids, (std::vector<int32_t>{first[0], first[1]})) << "the second button takes the first one's old ID";

    // Tab: focusable controls in two components; the last one's successor is the first one's.
    m_Go = nullptr;
    // The controls in these two components request their IDs with a focus type of 1, which makes
    // them stops for Tab; the earlier component asked with 0 and is passed over although it is
    // still running.
    std::vector<int32_t> a, b;
    Ref<GuiControlsScript> ca = Add([&](GuiControlsScript&) {
        // A braced list is evaluated from left to right, so a[0] is the first control of the
        // component and a[1] the second.
        a = {GUIUtility::GetControlID(7, 1), GUIUtility::GetControlID(7, 1)};
    });
    Ref<GuiControlsScript> cb = Add([&](GuiControlsScript&) { b = {GUIUtility::GetControlID(8, 1)}; });
    Repaint();
    // Each tab steps on; the keyboard control is read back inside a pass.
    int32_t seen = -2;
    // Replaces the second component's function by one that also reads the focused ID. It requests
    // the same control first, so the control keeps its place in the tab order.
    cb->onGui = [&](GuiControlsScript&) {
        b = {GUIUtility::GetControlID(8, 1)};
        seen = GUIUtility::get_keyboardControl();
    };
    // Starting with no focus, the four Tabs go to a[0], a[1], b[0] and back to a[0].
    Send({GuiControlsKey(9, 9)});
    Repaint();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(seen, a[0]);
    Send({GuiControlsKey(9, 9)});
    Repaint();
    EXPECT_EQ(seen, a[1]);
    Send({GuiControlsKey(9, 9)});
    Repaint();
    EXPECT_EQ(seen, b[0]);
    Send({GuiControlsKey(9, 9)});
    Repaint();
    EXPECT_EQ(seen, a[0]) << "wraps to the first component";
    // Shift is modifier 1, and the character that comes with the key is then 25 and not 9. From
    // a[0] the step back wraps to the last control, b[0].
    Send({GuiControlsKey(9, 25, 1)});
    Repaint();
    EXPECT_EQ(seen, b[0]) << "shift goes back";
    (void)ca;
}

// A name is tied to the next control that requests an ID. Focusing by name looks that ID up, and a
// name that no control has leaves the focus at 0.
TEST_F(GUIControls, NamedControlsTakeFocusAndAnUnknownNameClearsIt)
{
    int32_t named = 0, seen = -1;
    const char* focus = nullptr;
    Add([&](GuiControlsScript&) {
        // Must stand directly before the ID request; another control in between would take the
        // name.
        GUI::SetNextControlName("field");
        named = GUIUtility::GetControlID(3, 1);
        if (focus)
            GUI::FocusControl(focus);
        // Read after the focus call in the same pass, so the case sees its effect without another
        // repaint.
        seen = GUIUtility::get_keyboardControl();
    });
    Repaint();
    focus = "field";
    Repaint();
    EXPECT_EQ(seen, named);
    focus = "nothing";
    Repaint();
    EXPECT_EQ(seen, 0);
}

// A press inside makes the button hot and a release inside while it is hot is the click. The
// release ends the hot state wherever it happens, otherwise the other controls would stay cut off
// from the mouse.
TEST_F(GUIControls, AButtonClicksOnReleaseInsideAndADisabledOneNeverBecomesHot)
{
    int clicks = 0;
    bool enabled = true;
    Add([&](GuiControlsScript&) {
        GUI::set_enabled(enabled);
        if (GUI::Button(Rect(10, 10, 100, 30), "Go"))
            ++clicks;
    });
    Repaint();
    // Both points lie in the button, which covers x 10 to 110 and y 10 to 40. Press and release
    // need not be at the same point.
    Send({GuiControlsEvent(InputEvent::kMouseDown, 20, 20), GuiControlsEvent(InputEvent::kMouseUp, 30, 25)});
    EXPECT_EQ(clicks, 1);
    // Pressed inside, released outside: no click, but the release is used and the button lets go.
    GetGUIEventManager().QueueEvent(GuiControlsEvent(InputEvent::kMouseDown, 20, 20));
    // Processed by hand and not through Send, since Send clears the queue and the count below
    // would no longer show whether the button used the event.
    GetIMGUIModule().ProcessGUIInputEvents();
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0) << "the press was used";
    // The button now holds the mouse, which is why the release at (300, 300) still reaches it.
    EXPECT_NE(GetGUISharedState().hotControl, 0);
    GetGUIEventManager().QueueEvent(GuiControlsEvent(InputEvent::kMouseUp, 300, 300));
    GetIMGUIModule().ProcessGUIInputEvents();
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0) << "the release was used";
    EXPECT_EQ(GetGUISharedState().hotControl, 0);
    EXPECT_EQ(clicks, 1);
    enabled = false;
    Send({GuiControlsEvent(InputEvent::kMouseDown, 20, 20)});
    // The disabled button ignored the press, so the release that follows finds no hot control and
    // cannot count as a click.
    EXPECT_EQ(GetGUISharedState().hotControl, 0);
    Send({GuiControlsEvent(InputEvent::kMouseUp, 20, 20)});
    EXPECT_EQ(clicks, 1);
}

// With GUI.matrix scaled by 2, hit tests and window drags work in GUI units, while the events sent
// by the case are in screen pixels.
TEST_F(GUIControls, ControlsAndWindowsUnderAScaledMatrixAreHitAndDraggedInGUISpace)
{
    int clicks = 0;
    Rect window(100, 100, 200, 100);
    Matrix4x4 seen = Matrix4x4::get_identity();
    Add([&](GuiControlsScript&) {
        // Read before the scale is applied, so it shows the matrix the pass started with and not
        // the one left from the pass before.
        seen = GUI::get_matrix();
        GUI::ScaleAroundPivot(Vector2(2, 2), Vector2(0, 0));
        if (GUI::Button(Rect(10, 10, 50, 20), "Go"))
            ++clicks;
        // The new position is returned and has to be stored, or the window would jump back in the
        // next pass. The strip that can be dragged is the top 20 units of the window.
        window = GUI::Window(7, window, [](int32_t) { GUI::DragWindow(Rect(0, 0, 200, 20)); }, "W");
    });
    Repaint();
    // (30, 30) on the screen is (15, 15) in the button; (15, 15) is (7.5, 7.5), left of it.
    Send({GuiControlsEvent(InputEvent::kMouseDown, 30, 30), GuiControlsEvent(InputEvent::kMouseUp, 30, 30)});
    EXPECT_EQ(clicks, 1);
    Send({GuiControlsEvent(InputEvent::kMouseDown, 15, 15), GuiControlsEvent(InputEvent::kMouseUp, 15, 15)});
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(seen.e00, 1.0f) << "each pass starts at the identity";
    // The window's title at (110, 105) in GUI space is (220, 210) on the screen; a drag of 40 pixels moves it 20.
    Send({GuiControlsEvent(InputEvent::kMouseDown, 220, 210), GuiControlsEvent(InputEvent::kMouseDrag, 260, 230), GuiControlsEvent(InputEvent::kMouseUp, 260, 230)});
    // In y the drag goes from 210 to 230 on the screen, 20 pixels or 10 units, so the window's top
    // moves from 100 to 110.
    EXPECT_FLOAT_EQ(window.x, 120.0f);
    EXPECT_FLOAT_EQ(window.y, 110.0f);
}

// Space flips a toggle that has the keyboard focus and does nothing without it; a click flips it
// without any focus. The case requests the toggle's ID itself so that a second component can focus
// exactly that control.
TEST_F(GUIControls, SpaceActsOnlyOnTheKeyboardControlAndAToggleFlips)
{
    bool on = false;
    int32_t toggleID = 0;
    Add([&](GuiControlsScript&) {
        // The ID request and the draw are separate steps here. The same rectangle goes to both, so
        // the control that is hit is the one that is drawn.
        toggleID = GUIUtility::GetControlID(GUI::toggleHint, 0, Rect(0, 0, 50, 20));
        on = GUI::DoToggle(Rect(0, 0, 50, 20), toggleID, on, GUIContent::none(), GUI::get_skin()->get_toggle());
    });
    Repaint();
    Send({GuiControlsKey(32, 32)});
    EXPECT_FALSE(on);
    // Clears any focus, so the flip that follows comes from the click alone.
    GetIMGUIModule().GetDisplayState(0).keyboardControl = 0;
    Send({GuiControlsEvent(InputEvent::kMouseDown, 5, 5), GuiControlsEvent(InputEvent::kMouseUp, 5, 5)});
    EXPECT_TRUE(on);
    Ref<GuiControlsScript> focus = Add([&](GuiControlsScript&) { GUIUtility::set_keyboardControl(toggleID); });
    Repaint();
    // The focus was set by the repaint just before. The helper is switched off so that it no
    // longer forces the focus while the key is handled.
    focus->onGui = nullptr;
    Send({GuiControlsKey(32, 32)});
    EXPECT_FALSE(on);
}

// A release between two cells belongs to the nearer one when the nearest cell is asked for, and to
// none otherwise. A grid with no columns cannot be laid out: it logs a warning and hands the
// selection back unchanged.
TEST_F(GUIControls, AGridReleaseInAGapPicksTheNearestCellAndBadColumnsWarn)
{
    const std::vector<Rect> cells = {Rect(0, 0, 10, 10), Rect(20, 0, 10, 10)};
    struct Case
    {
        Vector2 point;
        bool nearest;
        int32_t expected;
    };
    // The cells end at x 10 and start again at 20. A point at 14 is 4 from the first and 6 from
    // the second; 16 is the reverse; 15 is a tie, which the first cell wins. Downwards, y 3170 is
    // 3160 below the cell, and 3160 squared is 9,985,600, just under the limit.
    const Case cases[] = {{{5, 5}, false, 0}, {{14, 5}, false, -1}, {{14, 5}, true, 0}, {{16, 5}, true, 1}, {{15, 5}, true, 0},
                          {{5, 4000}, true, -1},   // 3990 squared is past 10,000,000
                          {{5, 3170}, true, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GUI::GridCellAt(cells, c.point, c.nearest), c.expected) << c.point.x << "," << c.point.y;

    ScriptLogCapture log;
    int32_t picked = -5;
    Add([&](GuiControlsScript&) {
        const std::vector<Ref<GUIContent>> contents = {New<GUIContent>("a"), New<GUIContent>("b")};
        const Ref<GUIStyle> button = GUI::get_skin()->get_button();
        // Column count 0 with cell 1 selected: the result must be 1, not the -5 the variable
        // started with, which would mean the grid never ran.
        picked = GUI::DoButtonGrid(Rect(0, 0, 100, 20), 1, contents, 0, button, button, button, button);
    });
    Repaint();
    EXPECT_EQ(picked, 1);
    EXPECT_GE(log.Count(), 1u);
}

// One pass with three controls on separate rows, each writing its result back. The value is the
// case's own state, so a control that did not return it would reset it in the next pass.
TEST_F(GUIControls, SlidersDragRunBackwardsPageAndRepeat)
{
    float value = 0.0f, backwards = 10.0f, bar = 0.0f;
    Add([&](GuiControlsScript&) {
        // Free travel is the width less the thumb, 112 - 12 = 100 pixels for 100 units. A drag
        // from x 6 to 56 therefore adds 50.
        value = GUI::HorizontalSlider(Rect(0, 0, 112, 12), value, 0.0f, 100.0f);
        // The range runs from 10 down to 0 over the same 100 pixels, or -0.1 a pixel, so 50 pixels
        // to the right take 10 down to 5.
        backwards = GUI::HorizontalSlider(Rect(0, 20, 112, 12), backwards, 10.0f, 0.0f);
        bar = GUI::HorizontalScrollbar(Rect(0, 40, 100, 12), bar, 20.0f, 0.0f, 100.0f);
    });
    Repaint();
    // The skin's slider: no padding, a 12-wide thumb, so 100 pixels of travel for 100 units.
    Send({GuiControlsEvent(InputEvent::kMouseDown, 6, 6), GuiControlsEvent(InputEvent::kMouseDrag, 56, 6), GuiControlsEvent(InputEvent::kMouseUp, 56, 6)});
    EXPECT_FLOAT_EQ(value, 50.0f);
    // Start above end: the value per pixel is negative, dragging right lowers it.
    Send({GuiControlsEvent(InputEvent::kMouseDown, 6, 26), GuiControlsEvent(InputEvent::kMouseDrag, 56, 26), GuiControlsEvent(InputEvent::kMouseUp, 56, 26)});
    EXPECT_FLOAT_EQ(backwards, 5.0f);
    // A scrollbar press in the trough pages 0.9 of its size, then again only after 250 ms, then every 30 ms.
    Send({GuiControlsEvent(InputEvent::kMouseDown, 90, 46)});
    // 0.9 of the size 20 is 18, and the steps that follow are 36 and 54. The press at x 90 stays
    // ahead of the thumb through all of them, so paging does not stop early.
    EXPECT_FLOAT_EQ(bar, 18.0f);
    GetIMGUIModule().RepaintGUIForDisplay(0);
    // A repaint without time passing must not page again: the repeat is driven by the clock and
    // not by the number of frames.
    EXPECT_FLOAT_EQ(bar, 18.0f);
    s_Now += 250;
    GetIMGUIModule().RepaintGUIForDisplay(0);
    EXPECT_FLOAT_EQ(bar, 36.0f);
    // 20 ms after the last step is short of the 30 ms interval; the next 10 ms complete it.
    s_Now += 20;
    GetIMGUIModule().RepaintGUIForDisplay(0);
    EXPECT_FLOAT_EQ(bar, 36.0f);
    s_Now += 10;
    GetIMGUIModule().RepaintGUIForDisplay(0);
    EXPECT_FLOAT_EQ(bar, 54.0f);
    // The held press keeps the scrollbar hot, so it is released before the case ends.
    Send({GuiControlsEvent(InputEvent::kMouseUp, 90, 46)});
}

// The engine time in seconds that the case advances by hand.
float s_GuiEngineSeconds = 0.0f;
float GuiEngineSeconds() { return s_GuiEngineSeconds; }

// Unreplaced, the repeat goes by the engine's real time (virtual in a fixed-step run), not
// the wall clock: the engine's 250 ms then 30 ms step the bar however long the frames take.
TEST_F(GUIControls, AHeldScrollbarRepeatsByTheEnginesRealTime)
{
    // SetUp installed the millisecond clock of the fixture. Without it the GUI takes its time from
    // the engine call that is replaced on the next line.
    GUI::clock = nullptr;
    const scripttest::ScopedStandIn engineTime("OrvanEngine.Time::get_realtimeSinceStartup", &GuiEngineSeconds);
    // Set before the press, which stores the time of its first step. Near 4000 a float moves in
    // steps of 1/4096 s, so the 0.02 and 0.01 below become 82 and 41 of them, 123 in all, which is
    // just over 30 ms. Another start value can round the sum differently.
    s_GuiEngineSeconds = 4000.0f;
    float bar = 0.0f;
    Add([&](GuiControlsScript&) { bar = GUI::HorizontalScrollbar(Rect(0, 40, 100, 12), bar, 20.0f, 0.0f, 100.0f); });
    Repaint();
    Send({GuiControlsEvent(InputEvent::kMouseDown, 90, 46)});
    struct Step
    {
        float seconds;
        float bar;
    };
    // The first number is the time added and not the absolute time. The last row adds nothing and
    // shows that a second repaint at the same instant does not page again.
    const Step steps[] = {{0.0f, 18.0f}, {0.25f, 36.0f}, {0.02f, 36.0f}, {0.01f, 54.0f}, {0.0f, 54.0f}};
    for (const Step& step : steps)
    {
        s_GuiEngineSeconds += step.seconds;
        GetIMGUIModule().RepaintGUIForDisplay(0);
        EXPECT_FLOAT_EQ(bar, step.bar) << "after " << s_GuiEngineSeconds << " s";
    }
    Send({GuiControlsEvent(InputEvent::kMouseUp, 90, 46)});
}

// Two edge cases of the slider code: a thumb too narrow to hit comfortably, and a scrollbar whose
// visible size is larger than its range, so that its upper bound lies below its lower one.
TEST_F(GUIControls, ANarrowThumbIsHitWithinTwelvePixelsAndAScrollbarClampsLowFirst)
{
    Add([](GuiControlsScript&) {
        GUIStyle thumb(*GUI::get_skin()->get_horizontalSliderThumb());
        thumb.set_fixedWidth(4.0f);
        // The thumb style is changed on a copy, so the skin's own thumb keeps its width for other
        // controls.
        const Ref<GUIStyle> t = New<GUIStyle>(thumb);
        // 4 wide at x 0 .. 4: a press at x 7 still lands on it (hit area 12 about its centre), so the value stays.
        float v = GUI::Slider(Rect(0, 0, 104, 12), 0.0f, 0.0f, 0.0f, 100.0f, GUI::get_skin()->get_horizontalSlider(), t, true, 99);
        // Checked in the press pass alone. The hit area about the centre at x 2 runs from -4 to 8,
        // which takes in the press at 7; a miss would have paged the value away from 0.
        if (Event::get_current()->get_rawType() == EventType::MouseDown)
        {
            EXPECT_FLOAT_EQ(v, 0.0f);
            // No release is ever sent in this case, so the slider's hold on the mouse is given up
            // here.
            GUIUtility::set_hotControl(0);
        }
        // A scrollbar whose size exceeds its range: the lower bound is tested first,
        // so 50 passes it and the upper one (100 - 200) wins.
        v = GUI::HorizontalScrollbar(Rect(0, 40, 100, 12), 50.0f, 200.0f, 0.0f, 100.0f);
        // 50 is not below 0 and so passes the lower test; it is above 100 - 200 = -100 and becomes
        // that. The value -5 on the next line fails the lower test first and becomes 0 although
        // the upper bound is lower still.
        EXPECT_FLOAT_EQ(v, -100.0f);
        EXPECT_FLOAT_EQ(GUI::HorizontalScrollbar(Rect(0, 40, 100, 12), -5.0f, 200.0f, 0.0f, 100.0f), 0.0f);
    });
    Repaint();
    Send({GuiControlsEvent(InputEvent::kMouseDown, 7, 6)});
}

// The built-in skin is the one made from Assets/GUI/GameSkin.guiskin.json, whatever the skin mode.
TEST_F(GUIControls, EverySkinModeGetsTheSkinMadeFromItsDescription)
{
    // The managed skin object. The loop below compares by object identity, so every mode tried
    // must give this very object and not an equal copy.
    const Ref<ScriptObject> skin = GetDefaultGUISkin();
    ASSERT_TRUE(skin);
    // Called by its full signature, as script code would reach it, not through a C++ shortcut.
    InternalCall<Ref<ScriptObject>(int32_t)> ic{"OrvanEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)"};
    for (int32_t mode : {0, 1, 2, -1})
        EXPECT_EQ(ic(mode).Get(), skin.Get()) << "mode " << mode;
    // The native record behind the script style. Its padding, alignment and states are compared
    // directly with the numbers in the skin's description.
    const GUIStyleRecord& button = *static_cast<GUIStyleRecord*>(skin.As<GUISkin>()->get_button()->m_Ptr);
    EXPECT_EQ(button.offsets[kStylePadding].left, 6);
    EXPECT_EQ(button.offsets[kStylePadding].top, 3);
    EXPECT_EQ(button.alignment, 4);
    // The background is stored as a reference that has to be resolved to a texture, and the cast
    // gives null for anything that is not a Texture2D.
    auto* face = dynamic_cast<::Texture2D*>(ResolveGUITexture(button.states[kStyleNormal].background));
    ASSERT_NE(face, nullptr);
    ImageView pixels;
    ASSERT_TRUE(face->GetImageReference(&pixels, 0, 0));
    const uint8_t* p = static_cast<const uint8_t*>(pixels.GetPixels());
    const int w = face->GetDataWidth();
    // Four bytes a pixel, rows of w pixels: (3, 3) lies past the border on the face, and byte 0
    // belongs to the corner pixel, which is border.
    EXPECT_EQ(p[(3 * w + 3) * 4], 64) << "the face's colour";
    EXPECT_EQ(p[0], 24) << "the border's colour";
    EXPECT_EQ(button.states[kStyleNormal].textColor.g, 235.0f / 255.0f);
    EXPECT_EQ(ResolveGUITexture(skin.As<GUISkin>()->get_label()->m_Ptr ? static_cast<GUIStyleRecord*>(skin.As<GUISkin>()->get_label()->m_Ptr)->states[0].background : 0),
              nullptr) << "the label has no face";
}

// A style falls back to another state when the wanted one has no background. Its sizes add the
// padding and round up to whole pixels, unless a fixed length replaces them.
TEST_F(GUIControls, StylesChooseTheirStateByBackgroundAndMeasureWithPadding)
{
    GUIStyleRecord style;
    GUIDisplayState s;
    const Ref<GUISkin> skin = GetDefaultGUISkin().As<GUISkin>();
    GUIStyleRecord& button = *static_cast<GUIStyleRecord*>(skin->get_button()->m_Ptr);
    // Three states are copied from the skin's button and the others are left without a background,
    // so the fallbacks below have something definite to skip and something definite to land on.
    style.states[kStyleNormal] = button.states[kStyleNormal];
    style.states[kStyleOnNormal] = button.states[kStyleOnNormal];
    style.states[kStyleOnHover] = button.states[kStyleOnHover];
    // Hovered, no hover background: normal.
    EXPECT_EQ(&style.GetStyleStateFor(s, true, false, false, false), &style.states[kStyleNormal]);
    // On and disabled: on-normal, not on-hover.
    s.enabled = 0;
    // The third flag means on. A disabled GUI takes no part in hovering, so the hover flag is
    // ignored although on-hover has a background.
    EXPECT_EQ(&style.GetStyleStateFor(s, true, false, true, false), &style.states[kStyleOnNormal]);
    s.enabled = 1;
    EXPECT_EQ(&style.GetStyleStateFor(s, true, false, true, false), &style.states[kStyleOnHover]);

    // Screen size: (10.2, 4) with padding 2 on every side.
    Ref<GUIStyle> padded = New<GUIStyle>();
    padded->SetOffset(2, 2, 2, 2, 2);
    // The width is 10.2 + 2 + 2 = 14.2, rounded up to 15; the height is 4 + 2 + 2 = 8.
    EXPECT_EQ(padded->CalcScreenSize(Vector2(10.2f, 4.0f)), Vector2(15, 8));
    // A fixed width replaces the computed one outright, while the height is still measured.
    padded->set_fixedWidth(30.0f);
    EXPECT_EQ(padded->CalcScreenSize(Vector2(10.2f, 4.0f)), Vector2(30, 8));
    // Script lengths that are not finite are refused as 0.
    padded->set_fixedWidth(std::nanf(""));
    EXPECT_EQ(padded->get_fixedWidth(), 0.0f);
    padded->set_fixedHeight(INFINITY);
    EXPECT_EQ(padded->get_fixedHeight(), 0.0f);
    Ref<RectOffset> o = New<RectOffset>(1, 2, 3, 4);
    // The offsets are left 1, right 2, top 3, bottom 4. Adding them moves the corner to (10 - 1,
    // 10 - 3) and grows the size by 1 + 2 and 3 + 4.
    EXPECT_EQ(o->Add(Rect(10, 10, 100, 50)), Rect(9, 7, 103, 57));
}

// A font size above 500 counts as 500; the script side's line height rounds halves to the even neighbour.
TEST_F(GUIControls, AFontSizeAbove500CountsAs500AndLineHeightsRoundHalvesToEven)
{
    auto* font = CreateObjectFromCode<TextRenderingPrivate::Font>();
    ASSERT_NE(font, nullptr);
    // Size 10 is the base for scaling: a style of size 250 has a line height of 250 / 10 * 13.5 =
    // 337.5.
    font->m_FontSize = 10;
    font->m_LineSpacing = 12.5f;
    Ref<GUIStyle> style = New<GUIStyle>();
    GUIStyleRecord& r = *static_cast<GUIStyleRecord*>(style->m_Ptr);
    r.font = font->GetInstanceID();
    EXPECT_EQ(style->get_lineHeight(), 12.0f) << "the font's own 12.5";
    font->m_LineSpacing = 13.5f;
    // 12.5 goes down to 12 and 13.5 goes up to 14, in both cases the even neighbour. Rounding
    // halves upwards would give 13 for the first.
    EXPECT_EQ(style->get_lineHeight(), 14.0f);
    // 500 / 10 * 13.5 = 675 is the ceiling, so 800 and 100000 give the same. The native record
    // returns 337.5 unrounded; rounding happens on the script side alone.
    const std::pair<int32_t, float> sizes[] = {{250, 337.5f}, {500, 675.0f}, {800, 675.0f}, {100000, 675.0f}};
    for (const auto& [size, height] : sizes)
    {
        r.fontSize = size;
        EXPECT_EQ(r.GetLineHeight(), height) << size;
    }
    DestroyObject(font);
}

// Lookup by name ignores case, and a custom style with the name of a standard one takes its place.
// A name that is not found gives the shared error style and logs once.
TEST_F(GUIControls, ASkinFindsStylesWithoutCaseAndACustomOneReplacesAStandardOne)
{
    Ref<GUISkin> skin = New<GUISkin>();
    EXPECT_EQ(skin->FindStyle("BUTTON"), skin->get_button());
    // Before this style is added the lookup of BUTTON returns the skin's own button, so the change
    // of result below comes from the custom list.
    Ref<GUIStyle> mine = New<GUIStyle>();
    mine->set_name("Button");
    skin->customStyles.push_back(mine);
    EXPECT_EQ(skin->FindStyle("button"), mine);
    ScriptLogCapture log;
    EXPECT_EQ(skin->GetStyle("nosuchstyle"), GUISkin::error());
    EXPECT_EQ(log.Count(), 1u);
    // Red text makes a control drawn with the error style stand out.
    EXPECT_EQ(GUISkin::error()->get_normal()->get_textColor(), Color(1, 0, 0, 1));
}

// An exception leaves OnGUI without its EndGroup calls. The engine has to unwind the clips and the
// nesting itself, without reporting the imbalance as a second error.
TEST_F(GUIControls, AnExceptionInOnGUIBalancesTheClipStackAndTheNestingBeforeItIsLogged)
{
    ScriptLogCapture log;
    // Both start at 99, a value that can't be mistaken for a balanced stack.
    size_t clipDepthAtLog = 99;
    int32_t nestingAtLog = 99;
    Add([&](GuiControlsScript&) {
        // Two groups are opened and never closed, so unwinding has to take off more than one
        // record.
        GUI::BeginGroup(Rect(10, 10, 50, 50));
        GUI::BeginGroup(Rect(1, 1, 5, 5));
        ThrowScriptException(NewExceptionObject(nullptr, "broken in a group"));
    });
    Repaint();
    clipDepthAtLog = GetIMGUIModule().GetDisplayState(0).clip.Depth();
    nestingAtLog = GetIMGUIModule().GetDisplayState(0).nestingDepth;
    EXPECT_EQ(clipDepthAtLog, 0u);
    EXPECT_EQ(nestingAtLog, 0);
    bool logged = false;
    for (const std::string& m : log.Messages())
    {
        // At least one message must carry the exception's text, and none may be the complaint
        // about pushing more GUIClips than are popped.
        logged = logged || m.find("broken in a group") != std::string::npos;
        EXPECT_EQ(m.find("GUIClips"), std::string::npos) << "no balance report after an exception";
    }
    EXPECT_TRUE(logged);
}

// The wheel moves the view by 20 pixels a unit, limited to the content's height less the view's,
// and the pointer inside the view is given in content coordinates.
TEST_F(GUIControls, AScrollViewMovesItsContentAndTheWheelScrollsTwentyPixelsAUnit)
{
    Vector2 scroll(0, 0);
    Vector2 inner(0, 0);
    Add([&](GuiControlsScript&) {
        scroll = GUI::BeginScrollView(Rect(0, 0, 100, 200), scroll, Rect(0, 0, 80, 300));
        // Read between Begin and End, where the scroll offset applies; outside the pair it would
        // be the plain position.
        inner = Event::get_current()->get_mousePosition();
        GUI::EndScrollView();
    });
    Repaint();
    InputEvent wheel = GuiControlsEvent(InputEvent::kScrollWheel, 50, 50);
    wheel.delta = Vector2f(0, 3);
    Send({wheel});
    Repaint();
    // A delta of 3 gives 3 * 20 = 60, within the limit of 300 - 200 = 100. The next event asks for
    // 2000 more and stops at 100.
    EXPECT_FLOAT_EQ(scroll.y, 60.0f);
    InputEvent far = wheel;
    far.delta = Vector2f(0, 100);
    Send({far});
    Repaint();
    EXPECT_FLOAT_EQ(scroll.y, 100.0f) << "clamped to the content less the view";
    Send({GuiControlsEvent(InputEvent::kMouseDown, 50, 50)});
    // 50 in the view plus the scroll of 100.
    EXPECT_FLOAT_EQ(inner.y, 150.0f) << "the pointer in content coordinates";
}
} // namespace
} // namespace OrvanEngine::scripttest

namespace OrvanEngine::scripttest
{
namespace
{
// A key description is a key name with prefixes for modifiers. Equality compares keys and
// modifiers, with caps lock left out, while two repaint events are equal just when they are the
// same object.
TEST(GUIEventRecords, KeyDescriptionsEqualityAndUse)
{
    // This case does not use the fixture, but creating script objects still needs the script
    // world.
    EnsureScriptWorld();
    const Ref<Event> shiftA = Event::KeyboardEvent("#a");
    EXPECT_EQ(shiftA->get_character(), 0) << "a modifier clears the character";
    EXPECT_EQ(shiftA->get_keyCode(), 97);
    EXPECT_EQ(shiftA->get_modifiers(), 1);
    // The prefix is a modifier like the one above, yet the character survives because the name in
    // brackets is a keypad key; the key code is the keypad's and not that of the digit 5.
    const Ref<Event> keypad = Event::KeyboardEvent("^[5]");
    EXPECT_EQ(keypad->get_character(), u'5') << "a keypad name keeps its character";
    EXPECT_EQ(keypad->get_keyCode(), 261);
    // The arrow keys bring a modifier flag of their own, 64, without a prefix. A synthetic arrow
    // event must carry it too, as the text field case does.
    EXPECT_EQ(Event::KeyboardEvent("left")->get_modifiers(), 64);
    EXPECT_ANY_THROW(Event::KeyboardEvent("nosuchkey"));

    Ref<Event> caps = Event::KeyboardEvent("#a");
    caps->set_modifiers(caps->get_modifiers() | 32);
    EXPECT_TRUE(shiftA->Equals(caps)) << "caps lock never breaks equality";
    // Built from the key code and the modifiers, so equal shortcuts hash alike: 97 * 37 is 3589.
    EXPECT_EQ(shiftA->GetHashCode(), (97 * 37) | 1);
    Ref<Event> r1 = New<Event>(), r2 = New<Event>();
    r1->set_type(EventType::Repaint);
    r2->set_type(EventType::Repaint);
    EXPECT_FALSE(r1->Equals(r2));
    EXPECT_TRUE(r1->Equals(r1));
    // Using an event changes its type to Used in place, which is how later controls find out that
    // it has been taken.
    r1->Use();
    EXPECT_EQ(r1->get_rawType(), EventType::Used);
}

// The script event wraps the native record: the master event's record is the one the
// GUI state tests, so what OnGUI changes the engine sees without a copy, and the other way.
TEST_F(GUIControls, TheMasterEventIsTheGUIStatesOwnRecordAndAGoneRecordRaisesGetRef)
{
    const InputEvent* seen = nullptr;
    Vector2 position;
    int32_t typeForButton = -1;
    Add([&](GuiControlsScript&) {
        const Ref<Event> e = Event::get_current();
        // The record's address is kept and compared afterwards with the display state's current
        // event.
        seen = &e->Record();
        position = e->get_mousePosition();
        if (e->get_rawType() == EventType::MouseDown)
        {
            // Moved by script code onto the button: the engine's test of the control sees it there.
            e->set_mousePosition(Vector2(15, 15));
            // The rectangle covers 10 to 20 in both directions. The event arrived at (300, 200),
            // outside it, so the press is returned only because the moved position is read from
            // the shared record.
            typeForButton = static_cast<int32_t>(e->GetTypeForControl(GUIUtility::GetControlID(1, 0, Rect(10, 10, 10, 10))));
            e->Use();
        }
    });
    Send({GuiControlsEvent(InputEvent::kMouseDown, 300, 200)});
    EXPECT_EQ(seen, &GetIMGUIModule().GetDisplayState(0).Current()) << "one record, not a copy";
    EXPECT_EQ(position.x, 300.0f);
    EXPECT_EQ(typeForButton, InputEvent::kMouseDown);
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0) << "used through the shared record";

    // Popping copies every field of the queued event into the record.
    InputEvent queued = GuiControlsEvent(InputEvent::kExecuteCommand, 7, 8);
    queued.button = 2;
    queued.clickCount = 3;
    queued.displayIndex = 1;
    queued.SetCommandString("Copy");
    GetGUIEventManager().QueueEvent(queued);
    // Stands in for the native pop: it takes the next queued event and assigns the whole record,
    // so no field can be forgotten. On an empty queue it returns before touching the output, which
    // is what the last two checks rely on.
    StandInForInternalCall("OrvanEngine.Event::PopEvent", +[](Event* out) -> bool {
        InputEvent next;
        if (!GetGUIEventManager().GetNextEvent(next))
            return false;
        out->Record() = next;
        return true;
    });
    const Ref<Event> popped = New<Event>();
    ASSERT_TRUE(Event::PopEvent(popped));
    EXPECT_EQ(popped->get_rawType(), EventType::ExecuteCommand);
    EXPECT_EQ(popped->get_mousePosition().y, 8.0f);
    EXPECT_EQ(popped->get_button(), 2);
    EXPECT_EQ(popped->get_clickCount(), 3);
    EXPECT_EQ(popped->get_displayIndex(), 1);
    EXPECT_EQ(popped->get_commandName()->ToUTF8(), "Copy");
    EXPECT_FALSE(Event::PopEvent(popped)) << "an empty queue";
    EXPECT_EQ(popped->get_button(), 2) << "leaves the event as it was";

    // The argument is the display index. A new event starts as Ignore with an empty command name.
    const Ref<Event> fresh = New<Event>(3);
    EXPECT_EQ(fresh->get_rawType(), EventType::Ignore);
    EXPECT_EQ(fresh->get_displayIndex(), 3);
    EXPECT_EQ(fresh->get_commandName()->ToUTF8(), "");
    // Releases the native record while the script object lives on. Any access from then on raises
    // an exception and does not read freed memory.
    fresh->Cleanup();
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { fresh->get_rawType(); }), "GetRef");
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { fresh->Use(); }), "GetRef");
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { fresh->get_commandName(); }), "GetRef");
}

// A text field shortens its text to the limit before it handles the event, and again after an
// edit. Keys that are bound to an editing action count as a change even when the text stays the
// same.
TEST_F(GUIControls, AFieldsBoundKeysReportAChangeAndItsLengthLimitCutsBeforeAndAfterEveryEdit)
{
    // A desktop platform: the field takes keys, not the on-screen keyboard.
    StandInForInternalCall("OrvanEngine.Application::get_platform", +[]() -> int32_t { return 13; });
    // An empty composition, so the field handles plain keys.
    GuiControlsComposition::Install("");
    Ref<String> text = String::New("abcdefgh");
    bool changed = false;
    int32_t id = 0;
    Add([&](GuiControlsScript&) {
        GUI::SetNextControlName("field");
        // Reset in every pass just before the field, so the flag read afterwards is the field's
        // own answer.
        GUI::set_changed(false);
        text = GUI::TextField(Rect(0, 0, 200, 24), text, 5, GUI::get_skin()->get_textField());
        changed = GUI::get_changed();
        id = GUIUtility::get_keyboardControl();
    });
    Repaint();
    // The initial eight characters are already cut to five by a repaint, with no key pressed and
    // no focus.
    EXPECT_EQ(text->ToUTF8(), "abcde") << "cut before any editing";
    // Focus is given from a second component, which can name the control because names are looked
    // up per display. It is switched off right after, so it does not take part in the key events.
    Ref<GuiControlsScript> focus = Add([](GuiControlsScript&) { GUI::FocusControl("field"); });
    Repaint();
    focus->onGui = nullptr;
    ASSERT_NE(id, 0);
    // A pure cursor move is a change all the same.
    Send({GuiControlsKey(276, 0, 64)});
    // Key 276 with modifier 64 is an arrow key, which matches a binding and moves the cursor.
    EXPECT_TRUE(changed);
    EXPECT_EQ(text->ToUTF8(), "abcde");
    // Typing past the limit keeps five characters.
    Send({GuiControlsKey(0, u'x')});
    EXPECT_EQ(text->Length(), 5);
    // A tab that no binding handles is not inserted and stays unused.
    GetGUIEventManager().QueueEvent(GuiControlsKey(9, u'\t'));
    // Sent without the helper, because the point is that the unused Tab is still in the queue
    // afterwards.
    GetIMGUIModule().ProcessGUIInputEvents();
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 1);
    GetGUIEventManager().ClearEvents();
    EXPECT_EQ(text->Length(), 5);
}
// The on-screen keyboard, as the field reads it: its text and done flag set by the case.
struct GuiControlsKeyboard
{
    // Doubles as the keyboard's handle: Open stores its address in m_Ptr, so a keyboard counts as
    // alive from then until Destroy sets the pointer to null.
    static inline std::string text;
    static inline bool done = false;
    static inline int opened = 0;
    static void Open(TouchScreenKeyboard* self, const TouchScreenKeyboard::InternalConstructorHelperArguments*, const String*, const String*)
    {
        // Counted so that the case can tell one opening from a keyboard that is opened again in
        // each pass.
        ++opened;
        self->m_Ptr = &text;
    }
    static void Destroy(TouchScreenKeyboard* self) { self->m_Ptr = nullptr; }
    static Ref<String> Text(const TouchScreenKeyboard*) { return String::New(text); }
    static bool Done(const TouchScreenKeyboard*) { return done; }
};

// A phone's field takes what was typed on its keyboard at the next event of any kind: a Return
// handled after the field in the same pass runs the typed line with no repaint between them.
TEST_F(GUIControls, APhonesFieldTakesTheKeyboardsTextAtTheNextEventWithoutARepaint)
{
    ScopedStandIn platform("OrvanEngine.Application::get_platform", +[]() -> int32_t { return 8; });
    ScopedStandIn open("OrvanEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper", &GuiControlsKeyboard::Open);
    ScopedStandIn destroy("OrvanEngine.TouchScreenKeyboard::Destroy", &GuiControlsKeyboard::Destroy);
    ScopedStandIn text("OrvanEngine.TouchScreenKeyboard::get_text", &GuiControlsKeyboard::Text);
    ScopedStandIn done("OrvanEngine.TouchScreenKeyboard::get_done", &GuiControlsKeyboard::Done);
    GuiControlsKeyboard::text.clear();
    GuiControlsKeyboard::done = false;
    GuiControlsKeyboard::opened = 0;
    Ref<String> field = String::New("");
    std::vector<std::string> entered;
    bool changed = false;
    Add([&](GuiControlsScript&) {
        GUI::set_changed(false);
        field = GUI::TextField(Rect(10, 10, 150, 20), field, -1, GUI::get_skin()->get_textField());
        // Gathers the flag over all passes since it was last cleared, so a change made in an early
        // pass is not lost when a later one reports none.
        changed = changed || GUI::get_changed();
        const Ref<Event> e = Event::get_current();
        // Runs after the field in the same pass, so what it records depends on the field having
        // taken in the keyboard's text for this event already.
        if (e->get_type() == EventType::KeyDown && e->get_keyCode() == 13)
            entered.push_back(field->ToUTF8());
    });
    Repaint();
    // The tap is inside the field, which covers x 10 to 160 and y 10 to 30.
    Send({GuiControlsEvent(InputEvent::kMouseDown, 80, 20), GuiControlsEvent(InputEvent::kMouseUp, 80, 20)});
    ASSERT_EQ(GuiControlsKeyboard::opened, 1) << "a tap inside opens the keyboard";
    // A refresh that draws nothing has the module's layout pass in place of the repaint.
    GuiControlsKeyboard::text = "gain";
    GetIMGUIModule().LayoutGUIForDisplay(0);
    EXPECT_EQ(field->ToUTF8(), "gain");
    GuiControlsKeyboard::text = "gain Coins 100";
    Send({GuiControlsKey(13, 0)});
    EXPECT_EQ(entered, std::vector<std::string>{"gain Coins 100"});
    // The keyboard closed: the field keeps its text and lets the keyboard go, again at any event.
    GuiControlsKeyboard::text = "gain Coins 5";
    // The last text and the done flag arrive together. The field must take the text first and drop
    // the keyboard afterwards, or the final edit would be lost.
    GuiControlsKeyboard::done = true;
    changed = false;
    Send({GuiControlsKey(13, 0)});
    EXPECT_EQ(entered, (std::vector<std::string>{"gain Coins 100", "gain Coins 5"}));
    EXPECT_TRUE(changed);
    GuiControlsKeyboard::text = "ignored";
    Repaint();
    EXPECT_EQ(field->ToUTF8(), "gain Coins 5") << "a closed keyboard no longer writes the field";
}
// A slider as wide as its thumb has no free trough: a drag keeps the value.
TEST_F(GUIControls, ASliderWithNoFreeTroughKeepsItsValueOnADrag)
{
    // Starts away from both ends, so a value pushed to either bound would show.
    float value = 30.0f;
    Add([&](GuiControlsScript&) { value = GUI::HorizontalSlider(Rect(0, 0, 12, 12), value, 0.0f, 100.0f); });
    Repaint();
    Send({GuiControlsEvent(InputEvent::kMouseDown, 6, 6), GuiControlsEvent(InputEvent::kMouseDrag, 6, 6)});
    EXPECT_FLOAT_EQ(value, 30.0f) << "0 / 0 would be NaN";
    // The press is still held from the events before. Moving 5 pixels with no free travel would be
    // a division by zero, so the value must stay.
    Send({GuiControlsEvent(InputEvent::kMouseDrag, 11, 6), GuiControlsEvent(InputEvent::kMouseUp, 11, 6)});
    EXPECT_FLOAT_EQ(value, 30.0f);
}

// A value that is not a number (a stored scroll position gone bad) is the lower bound:
// a scrollbar hands back a usable position and a slider's thumb is where a drag can start.
TEST_F(GUIControls, ANonNumberValueIsTheLowerBoundOfASliderOrScrollbar)
{
    // NaN compares false with everything, so ordinary clamping lets it through; it has to be
    // recognised on its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float slid = nan;
    Add([&](GuiControlsScript&) {
        EXPECT_FLOAT_EQ(GUI::HorizontalScrollbar(Rect(0, 40, 100, 12), nan, 20.0f, 0.0f, 100.0f), 0.0f);
        // With the range given as 100 to 0 the lower bound is still the smaller number, 0.
        EXPECT_FLOAT_EQ(GUI::HorizontalScrollbar(Rect(0, 40, 100, 12), nan, 20.0f, 100.0f, 0.0f), 0.0f) << "backwards";
        slid = GUI::HorizontalSlider(Rect(0, 0, 112, 12), slid, 0.0f, 100.0f);
    });
    Repaint();
    // The thumb (12 wide) sits at the start, so the press lands on it: 50 of 100 free pixels give 50.
    Send({GuiControlsEvent(InputEvent::kMouseDown, 9, 6), GuiControlsEvent(InputEvent::kMouseDrag, 59, 6), GuiControlsEvent(InputEvent::kMouseUp, 59, 6)});
    // The drag covers 59 - 9 = 50 pixels, and the grip at 9 inside the thumb does not add to the
    // value.
    EXPECT_FLOAT_EQ(slid, 50.0f);
}

// A composition spanning lines is underlined on each: the first from its start to the
// content's right edge, the middle ones edge to edge, the last up to the end.
TEST_F(GUIControls, ACompositionAcrossLinesIsUnderlinedOnEveryLine)
{
    TextRenderingPrivate::Font* font = GuiControlsTextFont();
    ASSERT_NE(font, nullptr);
    const Ref<GUISkin> skin = GetDefaultGUISkin().As<GUISkin>();
    const Ref<GUIStyle> style = GuiControlsStyleWithFont(skin->get_textArea(), font);
    const GUIStyleRecord& area = *static_cast<GUIStyleRecord*>(style->m_Ptr);
    // A display state of its own, with no module behind it: the style's drawing code is called
    // directly. The clip stack must be started before drawing.
    GUIDisplayState s;
    InputEvent e;
    e.type = InputEvent::kRepaint;
    s.clip.Begin(e);
    GUIContentRecord content;
    // With the line breaks counted, b has index 1 and f has index 7, so the range 1 to 7 starts
    // within the first line, covers the second and ends within the third.
    content.text = u"ab\ncd\nef";
    const GUIRect r{10, 20, 200, 100};
    const GUIRect cr = area.ContentRect(r);
    // The underline's thickness is 3 percent of the line height but at least one pixel. At a line
    // height of 20, for instance, 0.6 becomes 1.
    const float L = area.GetLineHeight(), t = std::max(L * 0.03f, 1.0f);
    ASSERT_GT(L, 0.0f);
    const Vector2f a = area.GetCursorPixelPosition(s, r, content, 1), b = area.GetCursorPixelPosition(s, r, content, 7);
    ASSERT_GT(b.y - a.y, L) << "two lines down";
    // Installed just before the draw, so the list holds that draw's rectangles and nothing else.
    SetGUIFlatRectObserver(&GuiControlsFlatRects::Observe);
    const GUIColor cursor{0, 1, 0, 1}, selection{0, 0, 1, 1};
    area.DrawWithTextSelection(s, r, content, false, false, false, true, true, 1, 7, cursor, selection);
    s.clip.Clear();
    const GUIColor ink = area.states[kStyleFocused].textColor;
    // Underlines end at 95 percent of the line height, so for a height of 20 a one-pixel line
    // starts 18 below the line's top. Widths are one more than the distance, so the right edge is
    // included. The middle line uses the content rectangle and not the text's own width.
    const GUIRect want[] = {
        {a.x, a.y + L * 0.95f - t, cr.XMax() - a.x + 1, t},
        {cr.x, a.y + L + L * 0.95f - t, cr.width + 1, t},
        {cr.x, a.y + 2 * L + L * 0.95f - t, b.x - cr.x + 1, t},
        {b.x, b.y, 1, L},  // then the cursor at the composition's end
    };
    ASSERT_EQ(GuiControlsFlatRects::seen.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i)
    {
        const GUIRect& got = GuiControlsFlatRects::seen[i].first;
        EXPECT_FLOAT_EQ(got.x, want[i].x) << i;
        EXPECT_FLOAT_EQ(got.y, want[i].y) << i;
        EXPECT_FLOAT_EQ(got.width, want[i].width) << i;
        EXPECT_FLOAT_EQ(got.height, want[i].height) << i;
    }
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(GuiControlsFlatRects::seen[i].second.r, ink.r) << "underline " << i << " in the state's text colour";
    // Green is the cursor's colour, so the last rectangle is the cursor and not a fourth
    // underline.
    EXPECT_EQ(GuiControlsFlatRects::seen[3].second.g, 1.0f);
    DestroyObject(font);
}

// The input method's composition is drawn in place of the selection with the cursor
// after it, and the editor's text stays what it was.
TEST_F(GUIControls, ACompositionIsDrawnInPlaceAndTheTextStaysUnchanged)
{
    GuiControlsComposition::Install("XY");
    TextRenderingPrivate::Font* font = GuiControlsTextFont();
    ASSERT_NE(font, nullptr);
    const Ref<GUISkin> skin = GetDefaultGUISkin().As<GUISkin>();
    Ref<TextEditor> ed = New<TextEditor>();
    ed->style = GuiControlsStyleWithFont(skin->get_textField(), font);
    // The selection from 2 to 3 covers the c. With XY in its place the line drawn is abXYd, with
    // the composition from 2 to 4.
    ed->set_text("abcd");
    ed->m_Position = Rect(10, 10, 200, 24);
    ed->set_cursorIndex(2);
    ed->set_selectIndex(3);
    Vector2 atCursor{0, 0}, composed[5], plain[5];
    float L = 0;
    Add([&](GuiControlsScript&) {
        if (Event::get_current()->get_type() != EventType::Repaint)
            return;
        ed->controlID = GUIUtility::GetControlID(0, 1);
        // The editor draws its cursor only with the keyboard focus, and it compares against
        // controlID, so both are set from the same request.
        GUIUtility::set_keyboardControl(ed->controlID);
        SetGUIFlatRectObserver(&GuiControlsFlatRects::Observe);
        ed->DrawWithCursor(ed->get_text());
        // The observer is removed within the pass, so rectangles drawn by others are not counted.
        SetGUIFlatRectObserver(nullptr);
        const Ref<GUIContent> shown = New<GUIContent>("abXYd"), stored = New<GUIContent>("abcd");
        for (int32_t i : {2, 4})
        {
            composed[i] = ed->style->GetCursorPixelPosition(ed->m_Position, shown, i);
            plain[i] = ed->style->GetCursorPixelPosition(ed->m_Position, stored, i);
        }
        // Measured in a rectangle at the origin, since cursorPixelPos is local to the field; the
        // positions above include the field's own place.
        atCursor = ed->style->GetCursorPixelPosition(Rect(0, 0, 200, 24), shown, 4);
        L = ed->style->get_lineHeight();
    });
    Repaint();
    GuiControlsComposition::text.clear();
    EXPECT_EQ(ed->get_text()->ToUTF8(), "abcd");
    EXPECT_EQ(ed->get_cursorIndex(), 2);
    EXPECT_EQ(ed->get_selectIndex(), 3);
    // The underline runs under "XY" where "c" stood ("XY" is wider than "cd"), then the cursor after it.
    ASSERT_NE(composed[4].x, plain[4].x);
    ASSERT_EQ(GuiControlsFlatRects::seen.size(), 2u);
    const GUIRect under = GuiControlsFlatRects::seen[0].first, cursor = GuiControlsFlatRects::seen[1].first;
    EXPECT_FLOAT_EQ(under.x, composed[2].x);
    EXPECT_FLOAT_EQ(under.width, composed[4].x - composed[2].x + 1);
    EXPECT_LT(under.height, cursor.height);
    EXPECT_FLOAT_EQ(cursor.x, composed[4].x);
    EXPECT_FLOAT_EQ(ed->cursorPixelPos.x, atCursor.x);
    // The input method wants a position outside the field's local space: the field's origin of 10
    // is added, and in y a line height as well, so its window opens below the line being typed.
    EXPECT_FLOAT_EQ(GuiControlsComposition::cursor.x, atCursor.x + 10);
    EXPECT_FLOAT_EQ(GuiControlsComposition::cursor.y, atCursor.y + 10 + L);
    DestroyObject(font);
}

// Down probes one line height plus 5 below the cursor; the scroll offset follows
// the cursor so that it stays inside the field.
TEST_F(GUIControls, MoveDownProbesALineAndFiveAndTheScrollOffsetKeepsTheCursorInView)
{
    TextRenderingPrivate::Font* font = GuiControlsTextFont();
    ASSERT_NE(font, nullptr);
    const Ref<GUISkin> skin = GetDefaultGUISkin().As<GUISkin>();
    const Ref<GUIStyle> area = GuiControlsStyleWithFont(skin->get_textArea(), font), line = GuiControlsStyleWithFont(skin->get_textField(), font);
    Ref<TextEditor> ed = New<TextEditor>();
    ed->style = area;
    ed->multiline = true;
    // The lines start at 0, 3 and 6. From index 1 the same column on the next line is 3 + 1 = 4.
    ed->set_text("ab\ncd\nef");
    ed->m_Position = Rect(0, 0, 200, 100);
    ed->set_cursorIndex(1);
    ed->set_selectIndex(1);
    const float L = ed->style->get_lineHeight();
    const Vector2 start = ed->style->GetCursorPixelPosition(ed->m_Position, ed->content, 1);
    ed->Perform(TextEditOperation::MoveDown);
    // The probe point itself is kept as the cursor's pixel position. The extra 5 pixels put it
    // inside the next line and not on the border between the two.
    EXPECT_FLOAT_EQ(ed->cursorPixelPos.y, start.y + L + 5.0f);
    EXPECT_EQ(ed->get_cursorIndex(), 4) << "same column, next line";
    EXPECT_EQ(ed->get_selectIndex(), 4);

    struct Case
    {
        const char* what;
        const char* text;
        bool multiline;
        Rect field;
        int32_t cursor;
    };
    // The long line has 26 + 16 = 42 characters, and the ten letters with nine breaks make 19, so
    // the cursor is at the very end in the first and last rows.
    const Case cases[] = {
        {"the end of a long line", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnop", false, Rect(0, 0, 60, 24), 42},
        {"back to its start", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnop", false, Rect(0, 0, 60, 24), 0},
        {"the last of many lines", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj", true, Rect(0, 0, 100, 40), 19},
    };
    // One editor for all rows on purpose: the second row starts with the scroll offset left by the
    // first and has to scroll back.
    Ref<TextEditor> field = New<TextEditor>();
    for (const Case& k : cases)
    {
        field->style = k.multiline ? area : line;
        field->multiline = k.multiline;
        field->set_text(k.text);
        field->m_Position = k.field;
        field->set_cursorIndex(k.cursor);
        field->set_selectIndex(k.cursor);
        // Asks for the cursor to be brought into view; the offset is then computed from the
        // cursor's place and the padding.
        field->m_RevealCursor = true;
        field->RecomputeScrollOffset();
        const GUIStyle::Offsets pad = field->style->paddingValues();
        const Vector2 c = field->style->GetCursorPixelPosition(Rect(0, 0, k.field.width, k.field.height), field->content, k.cursor);
        const float h = field->style->get_lineHeight();
        // Where the cursor appears on the screen. It has to lie inside the padding on all four
        // sides, with one pixel for the cursor's width and a full line for its height.
        const Vector2 seen(c.x - field->scrollOffset.x, c.y - field->scrollOffset.y);
        EXPECT_GE(seen.x, static_cast<float>(pad.left)) << k.what;
        EXPECT_LE(seen.x + 1, k.field.width - static_cast<float>(pad.right)) << k.what;
        EXPECT_GE(seen.y, static_cast<float>(pad.top) - 0.001f) << k.what;
        EXPECT_LE(seen.y + h, k.field.height - static_cast<float>(pad.bottom) + 0.001f) << k.what;
        EXPECT_GE(field->scrollOffset.x, 0.0f) << k.what;
    }
    DestroyObject(font);
}
// A laid-out label keeps its measured size between layout events only while nothing it
// depends on changed: each change below gives the size a fresh measure gives.
TEST_F(GUIControls, ALaidOutLabelIsMeasuredAgainOnceItsStyleItsFontOrItsTextChanges)
{
    TextRenderingPrivate::Font* font = GuiControlsTextFont();
    ASSERT_NE(font, nullptr);
    // A second font of another size, needed to change what the style resolves to without touching
    // the style's other values. Its awake step is repeated after the size is changed.
    TextRenderingPrivate::Font* other = GuiControlsTextFont();
    ASSERT_NE(other, nullptr);
    other->m_FontSize = 30;
    other->AwakeAfterLoad(4);
    const Ref<GUISkin> skin = GetDefaultGUISkin().As<GUISkin>();
    const Ref<GUIStyle> style = GuiControlsStyleWithFont(skin->get_label(), font);
    // A stretching label would get the width of the layout area, and the comparison with the
    // measured width would mean nothing.
    style->set_stretchWidth(false);
    std::string text = "Alpha";
    Rect seen;
    Add([&](GuiControlsScript&) {
        GUIAutoLayout::Label(text, style);
        // Read in the repaint, when the layout has settled the rectangle.
        if (Event::get_current()->get_type() == EventType::Repaint)
            seen = GUILayoutUtility::GetLastRect();
    });
    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    // The changes add up from row to row. The fixed height comes last because from then on the
    // height would no longer follow the font. The row that changes nothing comes first and shows
    // that the stored size is a correct one.
    const Case cases[] = {
        {"nothing", [] {}},
        {"the font size", [&] { style->set_fontSize(28); }},
        {"the padding", [&] { style->SetOffset(2, 20, 20, 9, 9); }},
        {"the text", [&] { text = "Alpha Beta Gamma Delta"; }},
        {"the text, in place", [&] { text[0] = 'W'; }},
        // Under the record, as a change of the default font it falls back on would be.
        {"the font it resolves to", [&] { static_cast<GUIStyleRecord*>(style->m_Ptr)->font = other->GetInstanceID(); }},
        {"the fixed height", [&] { style->set_fixedHeight(77); }},
    };
    Repaint();
    Rect before = seen;
    for (const Case& c : cases)
    {
        c.change();
        Repaint();
        // Measured from a new content object, as the reference for what the layout arrived at.
        const Vector2 fresh = style->CalcSize(New<GUIContent>(String::New(text)));
        EXPECT_EQ(seen.width, fresh.x) << c.what;
        EXPECT_EQ(seen.height, fresh.y) << c.what;
        if (std::string(c.what) != "nothing")
        {
            EXPECT_NE(std::make_pair(seen.width, seen.height), std::make_pair(before.width, before.height)) << c.what << " changes the size";
        }
        // Each size is compared with the row before, so a change that was not noticed fails in its
        // own row.
        before = seen;
    }
    DestroyObject(other);
    DestroyObject(font);
}
// The cursor blinks by the current skin's flash speed (the platform's 2 when the skin's is
// negative), counted from the display's last key or press, in the skin's cursor colour; a
// selection is drawn in the skin's selection colour.
TEST_F(GUIControls, TheCursorBlinksByTheSkinsFlashSpeedAndCursorAndSelectionTakeTheSkinsColours)
{
    TextRenderingPrivate::Font* font = GuiControlsTextFont();
    ASSERT_NE(font, nullptr);
    const Ref<GUISkin> skin = GetDefaultGUISkin().As<GUISkin>();
    const Ref<GUIStyle> style = GuiControlsStyleWithFont(skin->get_textField(), font);
    // The settings belong to the shared default skin, so the values changed here are saved and
    // written back at the end.
    GUISettings& settings = *skin->settings;
    const Color keptCursor = settings.cursorColor, keptSelection = settings.selectionColor;
    const float keptSpeed = settings.cursorFlashSpeed;
    settings.cursorColor = Color(1, 0, 0, 1);
    settings.selectionColor = Color(0.25f, 0.75f, 0.5f, 1);
    // Static, because a lambda used as a plain function pointer cannot capture a local variable.
    static float s_Realtime = 0;
    StandInForInternalCall("OrvanEngine.Time::get_realtimeSinceStartup", +[]() -> float { return s_Realtime; });
    // The module's clock is replaced for a single key event, so the moment from which the blinking
    // is counted is exactly 10 s. The drawing reads its time through the other call.
    double (*const clock)() = GetIMGUIModule().services.realtimeSinceStartup;
    GetIMGUIModule().services.realtimeSinceStartup = [] { return 10.0; };
    Send({GuiControlsKey(0, 'x')});   // the last key at 10 s
    GetIMGUIModule().services.realtimeSinceStartup = clock;
    const Ref<GUIContent> content = New<GUIContent>(String::New("abcd"));
    bool selecting = false;
    Color colour;
    Add([&](GuiControlsScript&) {
        if (Event::get_current()->get_type() != EventType::Repaint)
            return;
        colour = GUIStyle::CursorColour();
        if (selecting)
            style->DrawWithTextSelection(Rect(0, 0, 200, 30), content, 0, 1, 3);
        else
            style->DrawCursor(Rect(0, 0, 200, 30), content, 0, 1);
    });
    // True when any rectangle drawn has exactly this colour. The colours chosen are unlikely to
    // come from anything else in the draw.
    const auto drawnIn = [](GUIColor c) {
        for (const auto& [rect, seen] : GuiControlsFlatRects::seen)
            if (seen.r == c.r && seen.g == c.g && seen.b == c.b && seen.a == c.a)
                return true;
        return false;
    };
    SetGUIFlatRectObserver(&GuiControlsFlatRects::Observe);
    struct Case
    {
        float speed, now;
        bool visible;
    };
    // The cursor shows in the first half of each period. With 2 s, 0.5 s after the key is visible,
    // 1.5 is not, and 2.2 is 0.2 into the next period. With 1 s, 0.6 is hidden and 1.4 is 0.4 into
    // the second period.
    const Case cases[] = {
        {-1, 10.5f, true}, {-1, 11.5f, false}, {-1, 12.2f, true},   // the platform's period of 2 s
        {1, 10.6f, false}, {1, 11.4f, true},                         // the skin's own 1 s
        {0, 11.5f, true},                                            // no blinking
    };
    for (const Case& c : cases)
    {
        settings.cursorFlashSpeed = c.speed;
        s_Realtime = c.now;
        // Rectangles of the previous row would make a hidden cursor look visible.
        GuiControlsFlatRects::seen.clear();
        Repaint();
        // In the hidden half the colour is fully transparent and no cursor rectangle in the skin's
        // colour is drawn.
        EXPECT_EQ(colour, c.visible ? Color(1, 0, 0, 1) : Color(0, 0, 0, 0)) << c.speed << " at " << c.now;
        EXPECT_EQ(drawnIn(GUIColor{1, 0, 0, 1}), c.visible) << c.speed << " at " << c.now;
    }
    selecting = true;
    GuiControlsFlatRects::seen.clear();
    Repaint();
    EXPECT_TRUE(drawnIn(GUIColor{0.25f, 0.75f, 0.5f, 1})) << "the skin's selection colour";
    settings.cursorColor = keptCursor;
    settings.selectionColor = keptSelection;
    settings.cursorFlashSpeed = keptSpeed;
    DestroyObject(font);
}

// A state set from another style's state copies its colour and background: later changes to
// the other style do not show through. The characters that fit: the font's advances in the
// width less the horizontal padding.
TEST_F(GUIControls, AStateSetFromAnotherStylesIsCopiedAndCharactersFitTheWidthLessThePadding)
{
    Ref<GUIStyle> a = New<GUIStyle>(), b = New<GUIStyle>();
    b->get_hover()->set_textColor(Color(0.1f, 0.2f, 0.3f, 1));
    // A normal state is filled from a hover state: what is copied are the values, whatever slot
    // they come from.
    a->set_normal(b->get_hover());
    EXPECT_EQ(a->get_normal()->get_textColor(), Color(0.1f, 0.2f, 0.3f, 1));
    b->get_hover()->set_textColor(Color(1, 1, 1, 1));
    EXPECT_EQ(a->get_normal()->get_textColor(), Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(a->get_hover()->get_textColor(), Color(0, 0, 0, 1)) << "only the state named";
    // A state that belongs to no style can be a source as well.
    Ref<GUIStyleState> standalone = New<GUIStyleState>();
    standalone->set_textColor(Color(0, 1, 0, 1));
    a->set_onActive(standalone);
    EXPECT_EQ(a->get_onActive()->get_textColor(), Color(0, 1, 0, 1));
    RaisedMessage<NullReferenceException>([&] { a->set_focused(nullptr); });   // fails unless raised

    TextRenderingPrivate::Font* font = GuiControlsTextFont();
    ASSERT_NE(font, nullptr);
    const Ref<GUIStyle> style = GuiControlsStyleWithFont(New<GUIStyle>(), font);
    // Left 7 and right 5, so 12 pixels of the width are not available for text. The table below
    // adds this 12 to the advances.
    style->SetOffset(2, 7, 5, 0, 0);
    const std::u16string letters = u"abc";
    // The glyphs have to be in the font before their advances are asked for.
    font->CacheFontForText(reinterpret_cast<const uint16_t*>(letters.data()), 3, 0, 0, nullptr, 1.0f);
    const auto advance = [&](char c) { return font->GetCharacterAdvance(static_cast<uint32_t>(c), 0, 0, 1.0f); };
    ASSERT_GT(advance('a'), 0.0f);
    const float ab = advance('a') + advance('b');
    struct Case
    {
        float width;
        int32_t fit;
    };
    // Half of c is not enough for a third character, and a width of exactly a and b still fits
    // both. At 12 or less nothing fits, and a large width gives the whole length of 6.
    const Case cases[] = {{12 + ab + advance('c') / 2, 2}, {12 + ab, 2}, {12, 0}, {0, 0}, {1000, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(style->GetNumCharactersThatFitWithinWidth("abcdef", c.width), c.fit) << c.width;
    DestroyObject(font);
}
} // namespace
} // namespace OrvanEngine::scripttest
