#pragma once
// Window 32: a popup frame hosting several contents at once, one per tab, showing
// one. The opener names the tabs by content ids (or gives one id as the option);
// each tab button draws its content's icon or, without one, its label. One tab
// shows no bar. The tab shown last survives a close.
#include <optional>
#include <vector>

#include "Game/Screens/Windows/WindowFrame.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"

namespace Game
{
class TabButtonView : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    // Set in a prefab: the touch target, and the tab's two markers.
    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    OrvanEngine::Ref<OrvanEngine::GameObject> Badge;
    OrvanEngine::Ref<OrvanEngine::GameObject> Marker;
};

class TabbedContentMenu : public WindowFrame
{
public:
    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        std::vector<int32_t> TabbedMenuContentTypes;
        std::vector<OrvanEngine::Ref<OrvanEngine::ScriptObject>> TabParams;
        std::optional<int32_t> InitialTab;
    };
    static constexpr float kDefaultIconSize = 108.0f;
    static constexpr const char* kSelectedTabSprite = "tab_selected";
    static constexpr const char* kTabSprite = "tab_normal";
    static constexpr const char* kOutOfRangeWarning = "Menus: the tabbed window has no tab ";

    OrvanEngine::Ref<OrvanEngine::UI::Text> SubtitleText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CaptionText;
    std::vector<OrvanEngine::Ref<TabButtonView>> TabButtons;
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> TabBadges;
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> TabMarkers;
    // A prefab's tab buttons, in order; they join TabButtons (with their markers) on waking.
    OrvanEngine::Ref<TabButtonView> TabA;
    OrvanEngine::Ref<TabButtonView> TabB;
    OrvanEngine::Ref<TabButtonView> TabC;
    OrvanEngine::Ref<TabButtonView> TabD;

    TabbedContentMenu() { Id = 32; }
    OrvanEngine::Ref<MenuBase> CurrentContent() const override;
    void SetTitle(const std::string& title, const std::string& subtitle, const std::string& caption) override;
    void SetCloseButtonVisible(bool visible) override;
    void OnContentChanged(bool) override { RebuildTabBar(); }
    // -1 hides the shown tab; an index without a content is ignored with a warning.
    void SelectTab(int32_t index);
    void OnTabClicked(int32_t index);
    void RefreshContent();
    int32_t get_CurrentTab() const { return m_CurrentTab; }
    size_t get_TabCount() const { return m_TabContents.size(); }
    OrvanEngine::Enumerator PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool instant) override;

protected:
    void OnFrameAwake() override;

private:
    void RebuildTabBar();
    OrvanEngine::Ref<OrvanEngine::ScriptObject> TabParameter(int32_t index) const;

    std::vector<int32_t> m_ContentTypes;
    std::vector<OrvanEngine::Ref<OrvanEngine::ScriptObject>> m_TabParams;
    std::optional<int32_t> m_InitialTab;
    int32_t m_CurrentTab = -1;
    std::vector<OrvanEngine::Ref<MenuBase>> m_TabContents;
};
} // namespace Game
