#pragma once
// The report of a run of in-scene tests: the runner adds the results it reports
// as problems under their scene's name, shows the window when the whole run is
// over and draws it every frame. It counts the failures, lists each scene's
// failed results with their messages and offers a button that quits.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Game/Utilities/Testing/TestResults.h"
#include "ScriptApi/EngineString.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/Vector2.h"

namespace Game
{
class TestResultsWindow
{
public:
    static constexpr const char* kAllPassedText = "All tests passed";
    static constexpr const char* kHeadlinePrefix = "Failed tests: ";
    static constexpr const char* kGroupPrefix = "Scene ";
    static constexpr const char* kGroupSuffix = ":\n";
    static constexpr const char* kSeparator = " - failed: ";
    static constexpr const char* kLineSeparator = "\n";
    static constexpr const char* kQuitText = "Quit";

    void Add(const std::string& groupKey, const TestResultPtr& result);
    void Show();
    // Nothing while hidden; called from the runner's immediate-mode drawing.
    void Draw();
    // The text the report area shows: each group's line, then its unsuccessful results.
    std::string ReportText() const;
    // The headline over the report: every result added, in the headline format.
    std::string HeadlineText() const;

    int32_t get_FailureCount() const { return m_FailureCount; }
    bool IsVisible() const { return m_Visible; }
    const std::vector<std::pair<std::string, std::vector<TestResultPtr>>>& Groups() const { return m_Results; }

    // How Show makes the cursor visible (the engine's, unless a test puts its own).
    static inline void (*showCursor)(bool) = nullptr;
    // How the quit button ends the program (the application's, unless a test puts its own).
    static inline void (*quit)() = nullptr;

private:
    void MakeStyles();
    void CacheTexts();
    // In the order the groups were first added.
    std::vector<std::pair<std::string, std::vector<TestResultPtr>>> m_Results;
    bool m_Visible = false;
    OrvanEngine::Vector2 m_Scroll{0.0f, 0.0f};
    int32_t m_FailureCount = 0;
    OrvanEngine::Ref<OrvanEngine::GUIStyle> m_PassedStyle;
    OrvanEngine::Ref<OrvanEngine::GUIStyle> m_FailedStyle;
    OrvanEngine::Ref<OrvanEngine::GUIStyle> m_ReportStyle;
    std::string m_Headline;
    OrvanEngine::Ref<OrvanEngine::String> m_Report;
};
} // namespace Game
