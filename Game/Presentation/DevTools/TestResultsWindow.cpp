/*
 * Collects test results under group keys and draws them as a scrollable report with a quit button.
 * Add files each result; Show builds the headline and report texts and makes the window visible;
 * Draw works from those cached texts and does nothing until then. A result added while the window
 * is visible rebuilds the texts.
 */
#include "Game/Presentation/DevTools/TestResultsWindow.h"

#include <algorithm>

#include "Game/Base/Text.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/EngineString.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIAutoLayout.h"
#include "ScriptApi/Screen.h"

namespace Game
{
using OrvanEngine::GUIAutoLayout;
using OrvanEngine::GUIStyle;

void TestResultsWindow::Add(const std::string& groupKey, const TestResultPtr& result)
{
    if (!result)
        return;
    // A linear search over a vector keeps the groups in the order they were first added, which is
    // the order of the report.
    auto it = std::find_if(m_Results.begin(), m_Results.end(), [&](const auto& g) { return g.first == groupKey; });
    if (it == m_Results.end())
    {
        m_Results.emplace_back(groupKey, std::vector<TestResultPtr>{});
        // Adding the group may reallocate the vector, so the iterator is taken afresh.
        it = m_Results.end() - 1;
    }
    it->second.push_back(result);
    // A result that has not run is left out of this count, though the report still lists it as not
    // passed.
    if (result->HasRun() && !result->HasPassed())
        ++m_FailureCount;
    // Before Show there is nothing to refresh, since Show builds both texts itself.
    if (m_Visible)
        CacheTexts();
}

void TestResultsWindow::CacheTexts()
{
    m_Headline = HeadlineText();
    m_Report = OrvanEngine::String::New(ReportText());
}

void TestResultsWindow::Show()
{
    // The results are final by now: the texts are made once, not on every drawing pass.
    CacheTexts();
    m_Visible = true;
    // A set showCursor callback replaces the engine's cursor call rather than adding to it.
    if (showCursor)
        showCursor(true);
    else
        OrvanEngine::Cursor::set_visible(true);
}

std::string TestResultsWindow::HeadlineText() const
{
    size_t total = 0;
    for (const auto& group : m_Results)
        total += group.second.size();
    return kHeadlinePrefix + std::to_string(total);
}

std::string TestResultsWindow::ReportText() const
{
    std::string text;
    for (const auto& [key, results] : m_Results)
    {
        // The heading is written even when every result of the group passed and no lines follow
        // it.
        text += kGroupPrefix + key + kGroupSuffix;
        std::vector<std::string> lines;
        for (const TestResultPtr& r : results)
            if (!r->HasPassed())
                lines.push_back(r->GetName() + kSeparator + ToText(r->HasFailed()) + kLineSeparator + r->messages);
        // Join separates the lines only from each other; the extra separator below keeps the next
        // group's heading apart from the last line, and is left out when there are no lines.
        text += Join(lines, kLineSeparator);
        if (!lines.empty())
            text += kLineSeparator;
    }
    return text;
}

void TestResultsWindow::MakeStyles()
{
    // Styles are made on the first visible draw and kept; the first one stands for all three, so
    // they must be created together.
    if (m_PassedStyle)
        return;
    const auto skin = OrvanEngine::GUI::get_skin();
    // Each style is a new object made from the skin's, and the colour, size and wrapping are set
    // on the new one.
    m_PassedStyle = OrvanEngine::New<GUIStyle>(*skin->GetStyle("label"));
    m_PassedStyle->get_normal()->set_textColor(OrvanEngine::Color::get_green());
    m_PassedStyle->set_fontSize(48);
    m_FailedStyle = OrvanEngine::New<GUIStyle>(*skin->GetStyle("label"));
    m_FailedStyle->get_normal()->set_textColor(OrvanEngine::Color::get_red());
    m_FailedStyle->set_fontSize(32);
    m_ReportStyle = OrvanEngine::New<GUIStyle>(*skin->GetStyle("textArea"));
    m_ReportStyle->set_wordWrap(false);
    m_ReportStyle->set_richText(true);
}

void TestResultsWindow::Draw()
{
    if (!m_Visible)
        return;
    MakeStyles();
    if (!m_Results.empty())
    {
        GUIAutoLayout::Label(m_Headline, m_FailedStyle);
        // The returned position is stored and passed back on the next pass; without that the view
        // would not stay where the user scrolled it.
        m_Scroll = GUIAutoLayout::BeginScrollView(m_Scroll, {GUIAutoLayout::ExpandWidth(true)});
        GUIAutoLayout::DoTextField(m_Report, -1, true, m_ReportStyle, {});
        GUIAutoLayout::EndScrollView();
    }
    else
        GUIAutoLayout::Label(kAllPassedText, m_PassedStyle, {GUIAutoLayout::Width(600)});
    // Stands outside the branch above, so the window can be closed with or without results.
    if (GUIAutoLayout::Button(kQuitText))
    {
        OrvanEngine::Debug::Log("Scene tests: the report's Quit button quits the player");
        // The quit callback, when set, takes the place of the application's own quit.
        if (quit)
            quit();
        else
            OrvanEngine::Application::Quit();
    }
}
} // namespace Game
