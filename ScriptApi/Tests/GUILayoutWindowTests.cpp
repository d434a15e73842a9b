// Automatic layout and windows: rows and columns measured and placed with
// margins, flexible space, scaling and half-even rounding, scroll containers,
// a pass that asks for more rectangles than its layout recorded, and windows
// that come to the front, vanish, stay where a move put them and refuse a
// second modal one.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIAutoLayout.h"
#include "ScriptApi/GUIEvent.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/TypeOf.h"
#include "ScriptApi/Tests/GUIFacingWorld.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Tests/TestInternalCalls.h"

namespace OrvanEngine::scripttest
{
namespace
{
class GuiLayoutScript : public MonoBehaviour
{
public:
    static inline std::function<void(GuiLayoutScript&)> s_Next;
    std::function<void(GuiLayoutScript&)> onGui = s_Next;
    void OnGUI()
    {
        if (onGui)
            onGui(*this);
    }
};

struct GUILayoutWindows : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            RegisterScriptImage("GuiLayoutTest.dll").Class<GuiLayoutScript>("Test", "GuiLayoutScript").Base<MonoBehaviour>().Method("OnGUI", &GuiLayoutScript::OnGUI);
        }
        RegisterDebugBindings();
        RegisterRectBindings();
        InstallGUIFacingWorld();
        StandInForInternalCall("OrvanEngine.Screen::get_width", +[]() -> int32_t { return 1136; });
        StandInForInternalCall("OrvanEngine.Screen::get_height", +[]() -> int32_t { return 640; });
    }
    void TearDown() override
    {
        GuiLayoutScript::s_Next = nullptr;
        ScriptWorld::TearDown();
    }
    Ref<GuiLayoutScript> Add(std::function<void(GuiLayoutScript&)> f)
    {
        if (!m_Go)
            m_Go = New<GameObject>("Gui");
        GuiLayoutScript::s_Next = std::move(f);
        return m_Go->AddComponent(TypeOf<GuiLayoutScript>()).As<GuiLayoutScript>();
    }
    static Ref<GUIStyle> MarginStyle(int32_t m)
    {
        Ref<GUIStyle> s = New<GUIStyle>();
        s->SetOffset(1, m, m, m, m);
        s->set_stretchWidth(false);
        return s;
    }
    static std::shared_ptr<GUILayoutItem> Fixed(float width, const Ref<GUIStyle>& style)
    {
        return std::make_shared<GUILayoutItem>(0.0f, 0.0f, 0.0f, 0.0f, style, GUILayoutOptions{GUIAutoLayout::Width(width), GUIAutoLayout::Height(10)});
    }
    Ref<GameObject> m_Go;
};

TEST_F(GUILayoutWindows, ARowPlacesItsItemsWithMarginsFlexibleSpaceScalingAndHalfEvenRounding)
{
    const Ref<GUIStyle> m4 = MarginStyle(4);
    // Two fixed items, margins 4: 40 + 4 + 60; the row takes the outer margins as its own.
    GUILayoutContainer row;
    row.isVertical = false;
    row.Add(Fixed(40, m4));
    row.Add(Fixed(60, m4));
    row.CalcWidth();
    EXPECT_EQ(row.childMinWidth, 104.0f);
    EXPECT_EQ(row.ownMargin.left, 4);
    EXPECT_EQ(row.ownMargin.right, 4);
    row.SetHorizontal(10, 200);
    EXPECT_EQ(row.entries[0]->rect.x, 10.0f);
    EXPECT_EQ(row.entries[0]->rect.width, 40.0f);
    EXPECT_EQ(row.entries[1]->rect.x, 54.0f);
    EXPECT_EQ(row.entries[1]->rect.width, 60.0f);

    // A flexible space between them takes all the free width.
    GUILayoutContainer spaced;
    spaced.isVertical = false;
    spaced.Add(Fixed(40, m4));
    spaced.Add(std::make_shared<GUILayoutItem>(0.0f, 0.0f, 0.0f, 0.0f, GUILayoutUtility::SpaceStyle(), GUILayoutOptions{GUILayoutOption{6, 10000.0f}}));
    spaced.Add(Fixed(60, m4));
    spaced.CalcWidth();
    spaced.SetHorizontal(10, 200);
    EXPECT_EQ(spaced.entries[1]->rect.x, 50.0f);
    EXPECT_EQ(spaced.entries[1]->rect.width, 96.0f);
    EXPECT_EQ(spaced.entries[2]->rect.x, 150.0f);

    // Children of 50 to 100 in a width halfway between the sums scale to 75 each.
    GUILayoutContainer scaled;
    scaled.isVertical = false;
    for (int i = 0; i < 2; ++i)
        scaled.Add(std::make_shared<GUILayoutItem>(50.0f, 100.0f, 10.0f, 10.0f, GUIStyle::get_none()));
    scaled.CalcWidth();
    scaled.SetHorizontal(0, 150);
    EXPECT_EQ(scaled.entries[0]->rect.width, 75.0f);
    EXPECT_EQ(scaled.entries[1]->rect.x, 75.0f);

    // Positions round half to even: after a 2.5 wide space the item sits at 2, after 3.5 at 4.
    for (const auto& [space, expected] : std::vector<std::pair<float, float>>{{2.5f, 2.0f}, {3.5f, 4.0f}})
    {
        GUILayoutContainer r;
        r.isVertical = false;
        r.Add(std::make_shared<GUILayoutItem>(space, space, 0.0f, 0.0f, GUILayoutUtility::SpaceStyle()));
        r.Add(std::make_shared<GUILayoutItem>(10.0f, 10.0f, 10.0f, 10.0f, GUIStyle::get_none()));
        r.CalcWidth();
        r.SetHorizontal(0, 100);
        EXPECT_EQ(r.entries[1]->rect.x, expected) << space;
    }

    // An empty container measures to its style's padding.
    GUILayoutContainer empty;
    Ref<GUIStyle> padded = New<GUIStyle>();
    padded->SetOffset(2, 3, 5, 7, 11);
    empty.set_style(padded);
    empty.CalcWidth();
    empty.CalcHeight();
    EXPECT_EQ(empty.minWidth, 8.0f);
    EXPECT_EQ(empty.minHeight, 18.0f);
}

TEST_F(GUILayoutWindows, AScrollContainerShowsItsBarForWideContentAndOptionsThatAreNotFiniteAreIgnored)
{
    GUIScrollContainer scroll;
    scroll.horizontalBarStyle = GUIStyle::get_none();
    scroll.verticalBarStyle = GUIStyle::get_none();
    scroll.Add(std::make_shared<GUILayoutItem>(300.0f, 300.0f, 50.0f, 50.0f, GUIStyle::get_none()));
    scroll.CalcWidth();
    EXPECT_EQ(scroll.minWidth, 32.0f) << "however wide its content";
    scroll.SetHorizontal(0, 200);
    EXPECT_TRUE(scroll.showHorizontalBar);
    EXPECT_EQ(scroll.clientWidth, 300.0f);
    EXPECT_EQ(scroll.entries[0]->rect.width, 300.0f);
    EXPECT_EQ(scroll.rect.width, 200.0f);

    GUILayoutItem item(20.0f, 20.0f, 10.0f, 10.0f, GUIStyle::get_none(),
                       GUILayoutOptions{GUIAutoLayout::Width(std::nanf("")), GUIAutoLayout::MinHeight(INFINITY), GUIAutoLayout::MaxWidth(-INFINITY)});
    EXPECT_EQ(item.minWidth, 20.0f);
    EXPECT_EQ(item.maxWidth, 20.0f);
    EXPECT_EQ(item.minHeight, 10.0f);

    // A stretch weight past what an integer holds, and offsets whose sum does not fit one.
    GUILayoutItem weighted(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::get_none(), GUILayoutOptions{{6, 3.0e9f}, {7, -3.0e9f}});
    EXPECT_EQ(weighted.stretchWidth, 1000000000);
    EXPECT_EQ(weighted.stretchHeight, -1000000000);
    GUIStyle::Offsets wide{INT32_MAX, 1, 0, 0};
    EXPECT_EQ(wide.horizontal(), INT32_MIN);
}

TEST_F(GUILayoutWindows, LaidOutButtonsGetTheirPlacesAndOneRequestTooManyEndsThatComponentsPassOnly)
{
    std::vector<Rect> rects;
    bool extra = false;
    Add([&](GuiLayoutScript&) {
        const bool repaint = Event::get_current()->get_rawType() == EventType::Repaint;
        GUIAutoLayout::Button("One", {GUIAutoLayout::Width(100), GUIAutoLayout::Height(30)});
        if (repaint)
            rects.push_back(GUILayoutUtility::GetLastRect());
        GUIAutoLayout::Button("Two", {GUIAutoLayout::Width(100), GUIAutoLayout::Height(30)});
        if (repaint)
            rects.push_back(GUILayoutUtility::GetLastRect());
        if (extra && repaint)
            GUIAutoLayout::Button("Three");
    });
    int32_t otherCalls = 0;
    Add([&](GuiLayoutScript&) { ++otherCalls; });
    GUIFacingRepaint();
    ASSERT_EQ(rects.size(), 2u);
    // The skin's button margin is 4 on every side: the top level, without a style of its own,
    // takes the outer margins as its own, and the buttons stack one margin apart.
    EXPECT_EQ(rects[0], Rect(0, 0, 100, 30));
    EXPECT_EQ(rects[1], Rect(0, 34, 100, 30));
    extra = true;
    otherCalls = 0;
    ScriptLogCapture log;
    const std::vector<GUIFacingDraw> drawn = GUIFacingRepaint();
    EXPECT_EQ(otherCalls, 2) << "the other component still has its layout and repaint";
    bool reported = false;
    for (const std::string& m : log.Messages())
        reported = reported || m.find("Getting control 2's position in a group with only 2 controls when doing Repaint") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_EQ(GetIMGUIModule().GetDisplayState(0).clip.Depth(), 0u);
}

// Each layout event refills the last tree in place; whatever the tree was before, the places
// must be those a component laying out the same shape for the first time gets.
TEST_F(GUILayoutWindows, ATreeRefilledAfterItsShapeChangesPlacesItsItemsAsAFreshOneDoes)
{
    const Ref<GUIStyle> margined = MarginStyle(4);
    const auto shape = [margined](int which, std::vector<Rect>& out) {
        const bool repaint = Event::get_current()->get_rawType() == EventType::Repaint;
        const auto note = [&] {
            if (repaint)
                out.push_back(GUILayoutUtility::GetLastRect());
        };
        if (which == 0)
        {
            GUIAutoLayout::BeginHorizontal({GUIAutoLayout::Width(300)});
            GUIAutoLayout::Label("Alpha");
            note();
            GUIAutoLayout::Button("Beta", {GUIAutoLayout::Width(200), GUIAutoLayout::Height(40)});
            note();
            GUIAutoLayout::EndHorizontal();
            GUIAutoLayout::BeginVertical();
            GUIAutoLayout::Toggle(false, "Gamma");
            note();
            GUIAutoLayout::EndVertical();
        }
        else if (which == 1)
        {
            // The row without its width and with other children, a leaf where the column was.
            GUIAutoLayout::BeginHorizontal();
            GUIAutoLayout::Label("Alpha");
            note();
            GUIAutoLayout::FlexibleSpace();
            GUIAutoLayout::Label("Delta");
            note();
            GUIAutoLayout::EndHorizontal();
            GUIAutoLayout::Button("Beta");
            note();
        }
        else
        {
            // The same style with wider margins than before.
            GUIAutoLayout::Space(12);
            GUIAutoLayout::BeginHorizontal();
            GUIAutoLayout::Label("Alpha", margined);
            note();
            GUIAutoLayout::Label("Alpha", margined);
            note();
            GUIAutoLayout::EndHorizontal();
        }
        GUIAutoLayout::Button("Tail");
        note();
    };
    int current = 0;
    std::vector<Rect> reused;
    Add([&](GuiLayoutScript&) { shape(current, reused); });
    for (int which : {0, 1, 2, 2, 0, 2, 1})
    {
        if (which == 2)
            margined->SetOffset(1, 10 + current, 10, 10, 10);
        current = which;
        reused.clear();
        std::vector<Rect> fresh;
        Ref<GameObject> other = New<GameObject>("Fresh");
        GuiLayoutScript::s_Next = [&, which](GuiLayoutScript&) { shape(which, fresh); };
        other->AddComponent(TypeOf<GuiLayoutScript>());
        GUIFacingRepaint();
        Object::DestroyImmediate(other);
        ASSERT_FALSE(fresh.empty()) << which;
        EXPECT_EQ(reused, fresh) << "shape " << which;
    }
}

// The front end checks once per control that it runs inside OnGUI: outside, each raises the
// argument error before it reaches the skin or the tree.
TEST_F(GUILayoutWindows, LayoutControlsOutsideOnGUIRaiseTheArgumentError)
{
    const Ref<GUIStyle> style = New<GUIStyle>();
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"Label", [] { GUIAutoLayout::Label("a"); }},
        {"Label with a style", [&] { GUIAutoLayout::Label("a", style); }},
        {"Label of a content", [&] { GUIAutoLayout::Label(GUIContent::none(), style); }},
        {"Button", [] { GUIAutoLayout::Button("a"); }},
        {"Button with a style", [&] { GUIAutoLayout::Button("a", style); }},
        {"Toggle", [] { GUIAutoLayout::Toggle(false, "a"); }},
        {"GetRect", [&] { GUILayoutUtility::GetRect(GUIContent::none(), style); }},
    };
    for (const auto& [name, call] : calls)
    {
        try
        {
            call();
            ADD_FAILURE() << name << " ran outside OnGUI";
        }
        catch (const ArgumentException& e)
        {
            EXPECT_NE(std::string(e.what()).find("You can only call GUI functions from inside OnGUI."), std::string::npos) << name << ": " << e.what();
        }
    }
}

TEST_F(GUILayoutWindows, AClickBringsAWindowToTheFrontAndAnUndeclaredOneGoes)
{
    bool showB = true;
    std::vector<int32_t> ran;
    Add([&](GuiLayoutScript&) {
        GUI::Window(1, Rect(0, 0, 100, 100), [&](int32_t id) { ran.push_back(id); }, "A");
        if (showB)
            GUI::Window(2, Rect(50, 50, 100, 100), [&](int32_t id) { ran.push_back(id); }, "B");
    });
    auto windowOrder = [] {
        std::vector<std::string> titles;
        for (const GUIFacingDraw& d : GUIFacingRepaint())
            if (d.style == "window")
                titles.push_back(d.text);
        return titles;
    };
    EXPECT_EQ(windowOrder(), (std::vector<std::string>{"B", "A"})) << "declared first is in front, drawn last";
    // A press where they overlap goes to the front one (A); a press on B alone brings B forward.
    ran.clear();
    GUIFacingPointer(EventType::MouseDown, Vector2(120, 120));
    EXPECT_EQ(ran.back(), 2);
    EXPECT_EQ(windowOrder(), (std::vector<std::string>{"A", "B"}));
    // Not declared in a layout pass: gone, and its focus with it.
    showB = false;
    EXPECT_EQ(windowOrder(), (std::vector<std::string>{"A"}));
    ran.clear();
    GUIFacingPointer(EventType::KeyDown, Vector2(0, 0));
    EXPECT_TRUE(std::find(ran.begin(), ran.end(), 2) == ran.end()) << "no window holds the focus";
}

TEST_F(GUILayoutWindows, AModalWindowTakesEveryClickAMoveSurvivesTheNextDeclarationAndASecondModalIsRefused)
{
    int clicks = 0;
    bool moved = false, secondModal = false;
    Rect got(0, 0, 0, 0);
    Add([&](GuiLayoutScript&) {
        if (GUI::Button(Rect(300, 300, 50, 20), "behind"))
            ++clicks;
        got = GUI::ModalWindow(7, Rect(0, 0, 100, 100), [](int32_t) {}, "Modal");
        if (secondModal)
            GUI::ModalWindow(8, Rect(0, 0, 100, 100), [](int32_t) {}, "Another");
        if (moved && Event::get_current()->get_rawType() == EventType::Layout)
        {
            GUILayoutUtility::MoveWindow(7, Rect(10, 20, 100, 100));
            moved = false;
        }
    });
    GUIFacingRepaint();
    GUIFacingPointer(EventType::MouseDown, Vector2(310, 305));
    GUIFacingPointer(EventType::MouseUp, Vector2(310, 305));
    EXPECT_EQ(clicks, 0) << "outside the modal window the press is ignore";
    // Moved in the layout event: the repaint's declaration after it gets the moved rectangle.
    moved = true;
    GUIFacingRepaint();
    EXPECT_EQ(got, Rect(10, 20, 100, 100)) << "the moved rectangle wins over the declaration after it";
    ScriptLogCapture log;
    secondModal = true;
    GUIFacingRepaint();
    bool refused = false;
    for (const std::string& m : log.Messages())
        refused = refused || m == "You cannot show two modal windows at once";
    EXPECT_TRUE(refused);
}
} // namespace
} // namespace OrvanEngine::scripttest
