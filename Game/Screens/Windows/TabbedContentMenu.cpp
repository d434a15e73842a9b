/*
 * Shows one of several contents at a time and draws a button for each. PrepareRoutine turns the
 * option or the boxed parameters into lists of ids and parameters, fetches the contents and opens
 * the starting tab before OpenRoutine shows the frame. Later switches go through SelectTab, which
 * closes the old content, opens the new one and has RebuildTabBar redraw the buttons. Ids,
 * parameters, contents and buttons belong together by index, so an id without a content keeps an
 * empty slot.
 */
#include "Game/Screens/Windows/TabbedContentMenu.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Screens/SpriteCache.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
namespace
{
OrvanEngine::Ref<OrvanEngine::Sprite> TabSheetSprite(const std::string& sheet, const std::string& name)
{
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    return cache ? cache->GetLoadedSprite(sheet, name) : nullptr;
}
} // namespace

void TabbedContentMenu::OnFrameAwake()
{
    for (const OrvanEngine::Ref<TabButtonView>& view : {TabA, TabB, TabC, TabD})
    {
        if (!view)
            continue;
        // Taken before the push, so it is the button's own place in the list even when a view is
        // missing: with only TabA and TabC set, TabC gets 1. The click handler keeps its own copy.
        const int32_t index = static_cast<int32_t>(TabButtons.size());
        TabButtons.push_back(view);
        TabBadges.push_back(view->Badge);
        TabMarkers.push_back(view->Marker);
        if (view->Button)
            view->Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>([this, index] { OnTabClicked(index); }));
    }
    // Everything starts hidden until RebuildTabBar shows what is needed. The loops cover the whole
    // lists, including entries that were there before waking.
    for (const auto& badge : TabBadges)
        if (badge)
            badge->SetActive(false);
    for (const auto& marker : TabMarkers)
        if (marker)
            marker->SetActive(false);
    for (const auto& button : TabButtons)
        if (button)
            button->get_gameObject()->SetActive(false);
}

OrvanEngine::Ref<MenuBase> TabbedContentMenu::CurrentContent() const
{
    // Covers -1, the value for no tab. The result can also be null for an index in range whose
    // slot is empty, so callers check it.
    if (m_CurrentTab < 0 || m_CurrentTab >= static_cast<int32_t>(m_TabContents.size()))
        return nullptr;
    return m_TabContents[m_CurrentTab];
}

void TabbedContentMenu::SetTitle(const std::string& title, const std::string& subtitle, const std::string& caption)
{
    WindowFrame::SetTitle(title, subtitle, caption);
    if (SubtitleText)
        SubtitleText->set_text(OrvanEngine::String::New(subtitle));
    if (CaptionText)
        CaptionText->set_text(OrvanEngine::String::New(caption));
}

void TabbedContentMenu::SetCloseButtonVisible(bool visible)
{
    if (CloseControl)
        CloseControl->set_enabled(visible);
}

OrvanEngine::Ref<OrvanEngine::ScriptObject> TabbedContentMenu::TabParameter(int32_t index) const
{
    // The parameter list may be shorter than the tabs: with three ids and one parameter, tabs 1
    // and 2 open with null.
    return index >= 0 && index < static_cast<int32_t>(m_TabParams.size()) ? m_TabParams[index] : nullptr;
}

void TabbedContentMenu::SelectTab(int32_t index)
{
    if (index != -1 && (index < 0 || index >= static_cast<int32_t>(m_TabContents.size()) || !m_TabContents[index]))
    {
        LogWarning(kOutOfRangeWarning + std::to_string(index));
        return;
    }
    if (index != m_CurrentTab)
    {
        // Only an active content is closed. After CloseRoutine the remembered tab is already
        // closed and hidden, and a second Close is avoided here.
        if (const OrvanEngine::Ref<MenuBase> shown = CurrentContent(); shown && shown->get_gameObject()->get_activeSelf())
        {
            shown->Close();
            shown->get_gameObject()->SetActive(false);
        }
        // Set before Open, because a content may call OnContentChanged while it opens, and the bar
        // must then mark the new tab.
        m_CurrentTab = index;
        if (index == -1)
            return;
        const OrvanEngine::Ref<MenuBase>& content = m_TabContents[index];
        content->get_gameObject()->SetActive(true);
        content->Open(OrvanEngine::RefTo<OrvanEngine::Component>(this), TabParameter(index));
    }
    // Also reached when the index was already the current one: the content is not opened again,
    // only the bar is redrawn.
    if (m_CurrentTab != -1)
        OnContentChanged(false);
}

void TabbedContentMenu::OnTabClicked(int32_t index)
{
    if (index != m_CurrentTab)
        SelectTab(index);
}

void TabbedContentMenu::RefreshContent()
{
    if (const OrvanEngine::Ref<MenuBase> content = CurrentContent())
        content->Refresh();
}

void TabbedContentMenu::RebuildTabBar()
{
    const size_t count = m_ContentTypes.size();
    for (size_t i = 0; i < TabButtons.size(); ++i)
    {
        const OrvanEngine::Ref<TabButtonView>& button = TabButtons[i];
        if (!button)
            continue;
        // A button needs more than one id in the list, a place within it and a content in its
        // slot. Buttons beyond the last tab are hidden.
        if (count > 1 && i < count && i < m_TabContents.size() && m_TabContents[i])
        {
            button->get_gameObject()->SetActive(true);
            const OrvanEngine::Ref<MenuBase>& content = m_TabContents[i];
            const MenuBase::TabSpriteParameters icon = content->TabSprite();
            // An empty sprite name is how a content asks for its text label instead of an icon.
            const bool hasIcon = !icon.SpriteName.empty();
            if (button->Label)
            {
                button->Label->get_gameObject()->SetActive(!hasIcon);
                if (!hasIcon)
                    button->Label->set_text(OrvanEngine::String::New(content->TabLabel()));
            }
            if (button->Icon)
            {
                button->Icon->get_gameObject()->SetActive(hasIcon);
                if (hasIcon)
                {
                    button->Icon->set_sprite(TabSheetSprite(icon.SheetName, icon.SpriteName));
                    // A content without a size of its own gets 108 by 108. The size is set each
                    // time, since another content may have used this button before.
                    button->Icon->get_rectTransform()->set_sizeDelta(icon.SpriteSize.value_or(OrvanEngine::Vector2(kDefaultIconSize, kDefaultIconSize)));
                }
            }
            if (i < TabBadges.size() && TabBadges[i])
                TabBadges[i]->SetActive(content->ShowsTabBadge());
            if (i < TabMarkers.size() && TabMarkers[i])
                TabMarkers[i]->SetActive(content->ShowsTabMarker());
        }
        else
            button->get_gameObject()->SetActive(false);
        // The index is cast to a signed type so that a current tab of -1 matches no button.
        if (button->Background)
            button->Background->set_sprite(TabSheetSprite(SpriteCache::IconSheetName, static_cast<int32_t>(i) == m_CurrentTab ? kSelectedTabSprite : kTabSprite));
    }
}

OrvanEngine::Enumerator TabbedContentMenu::PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    // An option makes a window with one tab. The parameters then belong to the content itself and
    // are not unpacked as InputParameters.
    if (option != 0)
    {
        m_ContentTypes = {option};
        m_TabParams = {parameters};
        m_InitialTab.reset();
    }
    else
    {
        auto* boxed = parameters ? dynamic_cast<InputParameters*>(parameters.Get()) : nullptr;
        // Missing parameters are accepted, but an object of another type is an error.
        if (parameters && !boxed)
            ThrowInvalidCast("Specified cast is not valid.");
        // Neither an option nor parameters: the window opens without tabs.
        m_ContentTypes = boxed ? boxed->TabbedMenuContentTypes : std::vector<int32_t>();
        m_TabParams = boxed ? boxed->TabParams : std::vector<OrvanEngine::Ref<OrvanEngine::ScriptObject>>();
        m_InitialTab = boxed ? boxed->InitialTab : std::nullopt;
    }
    m_TabContents.clear();
    const OrvanEngine::Ref<MenuDirectory>& directory = Ui::ServiceRegistry::get_MenuDirectory();
    for (int32_t id : m_ContentTypes)
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = directory ? directory->GetPrefab(id) : nullptr;
        OrvanEngine::Ref<MenuBase> content = go ? go->GetComponent<MenuBase>() : nullptr;
        if (content)
        {
            // The directory's object itself is moved under the window; no copy is made here. It
            // stays inactive until its tab is chosen.
            go->get_transform()->SetParent(ContentRoot ? ContentRoot : get_transform(), false);
            go->SetActive(false);
        }
        // A null is stored too: leaving it out would shift later contents away from their ids,
        // parameters and buttons.
        m_TabContents.push_back(content);
    }
    // A tab index the contents do not reach starts on none rather than failing.
    if (m_CurrentTab >= static_cast<int32_t>(m_TabContents.size()))
        m_CurrentTab = -1;
    // A requested tab wins, then the one remembered from the last opening, then the first. If tab
    // 2 was remembered and there is now one content, 2 >= 1 has reset it to -1, and tab 0 opens.
    if (m_InitialTab && *m_InitialTab != m_CurrentTab)
        SelectTab(*m_InitialTab);
    else if (m_CurrentTab == -1)
    {
        if (!m_TabContents.empty())
            SelectTab(0);
    }
    else if (const OrvanEngine::Ref<MenuBase> content = CurrentContent())
    {
        // SelectTab does not open a tab that is already current, so the remembered one is opened
        // here, with the new parameters.
        content->get_gameObject()->SetActive(true);
        content->Open(OrvanEngine::RefTo<OrvanEngine::Component>(this), TabParameter(m_CurrentTab));
        OnContentChanged(false);
    }
    m_Content = CurrentContent();
    return FinishedRoutine();
}

OrvanEngine::Enumerator TabbedContentMenu::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    GAME_RUN_TO_END(StandardShow(parameters, false));
}

OrvanEngine::Enumerator TabbedContentMenu::CloseRoutine(bool instant)
{
    GAME_RUN_TO_END(StandardCloseFrame(instant));
    // The content is closed after the frame. m_CurrentTab is left as it is, which lets the next
    // PrepareRoutine return to the same tab.
    if (const OrvanEngine::Ref<MenuBase> content = CurrentContent())
    {
        content->Close();
        content->get_gameObject()->SetActive(false);
    }
    m_Content = nullptr;
}
} // namespace Game
