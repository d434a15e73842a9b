#pragma once
// Window 25: one of several tab pages at a time, the tab to open on chosen by the
// opener and some tabs hidden for one opening; the pages and their buttons are the
// children of the window's page root and tab bar, in the same order.
#include <vector>

#include "Game/Screens/Windows/WindowFrame.h"
#include "UILibrary/Graphics/Image.h"

namespace Game
{
class TabbedMenu : public WindowFrame
{
public:
    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        int32_t TabIndex = 0;
        std::vector<int32_t> HiddenTabIndices;
    };
    static constexpr const char* kActiveTabSprite = "tab_selected";
    static constexpr const char* kTabSprite = "tab_normal";
    static constexpr const char* kSecondTabTitleKey = "menu.tabs.second";
    static constexpr const char* kOutOfRangeWarning = "Menus: the tab window has no tab ";

    // The tab buttons' parent and the pages' parent.
    OrvanEngine::Ref<OrvanEngine::Transform> TabBar;
    OrvanEngine::Ref<OrvanEngine::Transform> Pages;

    TabbedMenu() { Id = 25; }
    int32_t get_CurrentTab() const { return m_CurrentTab; }
    size_t get_TabCount() const { return m_Pages.size(); }
    bool IsTabVisible(int32_t index) const;
    void SelectTab(int32_t index);
    // An index outside the tabs is ignored with a warning.
    void SwitchTab(int32_t index);
    void SetTabVisible(int32_t index, bool visible);
    void OnCloseClicked();
    OrvanEngine::Enumerator PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool instant) override;

protected:
    void OnFrameAwake() override;

private:
    bool InRange(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(m_Pages.size()); }
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> m_Buttons;
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> m_Pages;
    int32_t m_CurrentTab = -1;
};

// Content 15: asks its window for a fixed title whenever it opens or refreshes.
class TitleOnlyContent : public MenuBase
{
public:
    static constexpr const char* kTitleKey = "menu.content.15";
    int32_t MenuId() const override { return 15; }
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&) override { Refresh(); }
    void OnRefresh() override;
};
} // namespace Game
