/*
 * Draws one window and keeps its control values in the component's fields between calls. Each
 * control is handed the current value and returns the new one, so a difference between the two
 * marks a change, which is stored and logged.
 */
#include "Game/Samples/GUISample.h"

#include <cstdio>

#include "ScriptApi/Debug.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIAutoLayout.h"

namespace Game
{
namespace
{
void GUISampleLog(const std::string& line) { OrvanEngine::Debug::Log(OrvanEngine::String::New(GUISample::kPrefix + line)); }

std::string GUISampleNumber(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(v));
    return text;
}
} // namespace

void GUISample::OnGUI()
{
    using OrvanEngine::GUI;
    // A scale of 0 or below is skipped like 1, so the window keeps its normal size. With a scale
    // of 2 the point (200, 150) lands at (300, 200), as the pivot (100, 100) stays put.
    if (guiScale != 1.0f && guiScale > 0.0f)
        GUI::ScaleAroundPivot(OrvanEngine::Vector2(guiScale, guiScale), kScalePivot);
    const OrvanEngine::Rect before = windowRect;
    windowRect = GUI::Window(kWindowID, windowRect, [this](int32_t id) { DrawWindow(id); }, kTitle);
    if (windowRect.x != before.x || windowRect.y != before.y)
        GUISampleLog("window at " + GUISampleNumber(windowRect.x) + "," + GUISampleNumber(windowRect.y));
}

void GUISample::DrawWindow(int32_t)
{
    using OrvanEngine::GUI;
    using OrvanEngine::GUIAutoLayout;
    using OrvanEngine::Rect;
    // Made once, on the first draw. It is a copy of the skin's label style, so the size of 40 does
    // not reach the other labels.
    if (!m_Big)
    {
        m_Big = OrvanEngine::New<OrvanEngine::GUIStyle>(*GUI::get_skin()->get_label());
        m_Big->set_fontSize(40);
    }
    GUI::Label(kLabel, kBigText, m_Big);
    if (GUI::Button(kButton, "Press"))
        GUISampleLog("button pressed " + std::to_string(++presses));
    const bool t = GUI::Toggle(kToggle, toggled, "Toggle");
    if (t != toggled)
    {
        toggled = t;
        GUISampleLog(std::string("toggle ") + (toggled ? "on" : "off"));
    }
    const float v = GUI::HorizontalSlider(kSlider, slider, 0.0f, 100.0f);
    if (v != slider)
    {
        slider = v;
        GUISampleLog("slider " + GUISampleNumber(slider));
    }
    const OrvanEngine::Ref<OrvanEngine::String> typed = GUI::TextField(kField, OrvanEngine::String::New(text));
    // A null result leaves the text as it was.
    if (typed && typed->ToUTF8() != text)
    {
        text = typed->ToUTF8();
        GUISampleLog("text " + text);
    }
    // A long label cut at the group's right edge.
    GUI::BeginGroup(kGroup);
    GUI::Label(Rect(0, 0, 300, 30), "MMMMMMMMMMMMMMMM");
    GUI::EndGroup();
    GUIAutoLayout::BeginArea(kRowArea);
    scroll = GUIAutoLayout::BeginScrollView(scroll);
    for (int32_t i = 0; i < kRows; ++i)
    {
        GUIAutoLayout::BeginHorizontal();
        GUIAutoLayout::Label("Row " + std::to_string(i + 1), {GUIAutoLayout::Width(120)});
        if (GUIAutoLayout::Button("Go", {GUIAutoLayout::Width(60)}))
            GUISampleLog("row " + std::to_string(i + 1) + " pressed, " + std::to_string(++rowPresses) + " in all");
        GUIAutoLayout::EndHorizontal();
    }
    GUIAutoLayout::EndScrollView();
    GUIAutoLayout::EndArea();
    // Comes last so that the controls above get a press before the drag does. The strip is wider
    // than the window and ends at y 24, above the label at y 30.
    GUI::DragWindow(Rect(0, 0, 10000, 24));
}
} // namespace Game
