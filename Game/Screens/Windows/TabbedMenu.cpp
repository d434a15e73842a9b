/*
 * Shows one page of a tabbed window at a time and keeps the button sprites in step with it.
 * OnFrameAwake collects buttons and pages from their two parents, and a button and a page with the
 * same index belong together. PrepareRoutine picks the tab through SwitchTab and hides the
 * unwanted buttons, OpenRoutine plays the shared show, and CloseRoutine fades the panel out and
 * brings the hidden buttons back. The current index outlives a close, so an opening without
 * parameters returns to it.
 */
#include "Game/Screens/Windows/TabbedMenu.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Screens/SpriteCache.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "Game/Utilities/CountdownTimer.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
namespace
{
void TabbedMenuSprite(const OrvanEngine::Ref<OrvanEngine::GameObject>& button, const char* sprite)
{
    OrvanEngine::Ref<OrvanEngine::UI::Image> image = button ? button->GetComponent<OrvanEngine::UI::Image>() : nullptr;
    if (!image)
        return;
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    // Without a sprite cache the image's sprite is cleared, not left showing the previous tab
    // state.
    image->set_sprite(cache ? cache->GetLoadedSprite(SpriteCache::IconSheetName, sprite) : nullptr);
}
} // namespace

void TabbedMenu::OnFrameAwake()
{
    m_Buttons.clear();
    m_Pages.clear();
    if (TabBar)
        for (int32_t i = 0; i < TabBar->get_childCount(); ++i)
            m_Buttons.push_back(TabBar->GetChild(i)->get_gameObject());
    if (Pages)
        for (int32_t i = 0; i < Pages->get_childCount(); ++i)
            m_Pages.push_back(Pages->GetChild(i)->get_gameObject());
    // SwitchTab turns off just the page it leaves, so all pages must start inactive for one to
    // show at a time.
    for (const auto& page : m_Pages)
        page->SetActive(false);
}

bool TabbedMenu::IsTabVisible(int32_t index) const
{
    return index >= 0 && index < static_cast<int32_t>(m_Buttons.size()) && m_Buttons[index]->get_activeSelf();
}

void TabbedMenu::SelectTab(int32_t index)
{
    if (index != m_CurrentTab)
        SwitchTab(index);
}

// The range check counts pages, and button access is checked apart. With three pages and two
// buttons, index 2 still shows its page, and only the button of the tab being left changes its
// sprite.
void TabbedMenu::SwitchTab(int32_t index)
{
    if (!InRange(index))
    {
        LogWarning(kOutOfRangeWarning + std::to_string(index));
        return;
    }
    if (index != m_CurrentTab)
    {
        if (m_CurrentTab != -1)
        {
            m_Pages[m_CurrentTab]->SetActive(false);
            if (m_CurrentTab < static_cast<int32_t>(m_Buttons.size()))
                TabbedMenuSprite(m_Buttons[m_CurrentTab], kTabSprite);
        }
        m_CurrentTab = index;
        m_Pages[index]->SetActive(true);
        if (index < static_cast<int32_t>(m_Buttons.size()))
            TabbedMenuSprite(m_Buttons[index], kActiveTabSprite);
    }
    // This stands outside the change check, so SwitchTab(1) on tab 1 writes the title again, while
    // SelectTab(1) would do nothing.
    if (m_CurrentTab == 1 && TitleText)
        TitleText->set_text(OrvanEngine::String::New(LocalizedText::Get(kSecondTabTitleKey)));
}

void TabbedMenu::SetTabVisible(int32_t index, bool visible)
{
    if (index < 0 || index >= static_cast<int32_t>(m_Buttons.size()))
    {
        LogWarning(kOutOfRangeWarning + std::to_string(index));
        return;
    }
    m_Buttons[index]->SetActive(visible);
}

void TabbedMenu::OnCloseClicked() { CloseFrontIfIdle(); }

OrvanEngine::Enumerator TabbedMenu::PrepareRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    // Null parameters are a valid call, but an object of another type throws before any tab has
    // changed.
    auto* boxed = parameters ? dynamic_cast<InputParameters*>(parameters.Get()) : nullptr;
    if (parameters && !boxed)
        ThrowInvalidCast("Specified cast is not valid.");
    if (boxed)
    {
        SwitchTab(boxed->TabIndex);
        for (int32_t hidden : boxed->HiddenTabIndices)
            SetTabVisible(hidden, false);
    }
    else if (!m_Pages.empty())
        SwitchTab(m_CurrentTab == -1 ? 0 : m_CurrentTab);
    return FinishedRoutine();
}

OrvanEngine::Enumerator TabbedMenu::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    // CloseRoutine switches the panel object off, so it must be on again before the show animates
    // it.
    if (PanelGroup)
        PanelGroup->get_gameObject()->SetActive(true);
    GAME_RUN_TO_END(StandardShow(nullptr, false));
}

OrvanEngine::Enumerator TabbedMenu::CloseRoutine(bool instant)
{
    if (instant)
    {
        if (Dim)
            Dim->FadeTo(0, 0.0f, 0.0f);
        if (m_Tweens)
            m_Tweens->Clear();
    }
    else
    {
        // The panel keeps its scale at the end; it is switched off instead.
        constexpr float start = UiConstants::popupStartScale;
        if (const OrvanEngine::Ref<OrvanEngine::Transform> panel = get_Panel(); panel && m_Tweens)
            m_Tweens->EnqueueScale(panel, OrvanEngine::Vector3(start, start, start), UiConstants::popupCloseDuration, UiConstants::popupCloseEasing);
        if (Dim)
            Dim->FadeOut(0, UiConstants::popupCloseDuration);
        CountdownTimer timer(UiConstants::popupCloseDuration);
        while (!timer.get_IsFinished())
        {
            if (PanelGroup)
                PanelGroup->set_alpha(1.0f - timer.get_Progress());
            timer.Tick(ScreenFrameTime());
            co_yield nullptr;
        }
        // The dim fades apart from the timer, so the panel is switched off only once that fade has
        // ended too.
        while (Dim && Dim->get_IsFading())
            co_yield nullptr;
    }
    if (PanelGroup)
    {
        PanelGroup->get_gameObject()->SetActive(false);
        PanelGroup->set_alpha(1.0f);
    }
    // Undoes the hiding done in PrepareRoutine, so a tab hidden for one opening is back for the
    // next.
    for (size_t i = 0; i < m_Buttons.size(); ++i)
        m_Buttons[i]->SetActive(true);
}

void TitleOnlyContent::OnRefresh()
{
    if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()))
        window->SetTitle(LocalizedText::Get(kTitleKey), std::string(), std::string());
}
} // namespace Game
