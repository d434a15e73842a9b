/*
 * Routes the mode's results notice to the real menu manager and fills it as it opens. OpenMenu in
 * the menus class tells the view to expect the notice, then asks the manager for the window; the
 * content's OnOpened finds the same view through the mode ports and has it raise Shown, whose
 * listener answers through the setters. Those write into the content and collect one log line.
 * Closing runs the other way, from the content through the view's CloseClicked event to its
 * listener.
 */
#include "Game/Hud/MainScreen/ModeNotice.h"

#include <utility>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiModePorts.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuManager.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
void ModeNoticeMenu::OnAwake()
{
    if (CloseButton)
        CloseButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ModeNoticeMenu::OnCloseClicked));
}

void ModeNoticeMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    // The cast gives null both when no results view is set and when the port holds another kind of
    // view; the content then stays as it is.
    if (auto* view = dynamic_cast<ModeNoticeView*>(ModePorts::Current().resultsView.get()))
        view->ShowIfExpected();
}

void ModeNoticeMenu::OnCloseClicked()
{
    if (TellPresenterOfClose())
        return;
    // Opened without the mode (the menu check): the button closes the window itself.
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && !manager->get_IsBusy())
        manager->CloseMenu(true);
}

// True means the press has been dealt with and the caller must not close the window itself. That
// includes a busy manager, where the press is swallowed without raising anything. False means
// there is no view or nobody listens to CloseClicked.
bool ModeNoticeMenu::TellPresenterOfClose()
{
    const std::shared_ptr<IModeResultsView>& view = ModePorts::Current().resultsView;
    if (!view || view->CloseClicked().Count() == 0)
        return false;
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && manager->get_IsBusy())
        return true;
    // This goes out ahead of CloseClicked, whose listener closes the window.
    RaiseThirdEvent();
    view->CloseClicked().Raise();
    return true;
}

// Nothing is cached between calls. A missing directory, content, prefab or component gives null,
// and the setters then add to the log line alone.
CountChoiceMenu* ModeNoticeView::Content()
{
    const OrvanEngine::Ref<MenuDirectory>& directory = Ui::ServiceRegistry::get_MenuDirectory();
    if (!directory || !directory->HasContent(ModeNoticeMenu::kMenuId))
        return nullptr;
    const OrvanEngine::Ref<OrvanEngine::GameObject> object = directory->GetPrefab(ModeNoticeMenu::kMenuId);
    return object ? object->GetComponent<CountChoiceMenu>().Get() : nullptr;
}

// The separator goes in front of later parts only, giving for example "reached 5, a new best, best
// 5".
void ModeNoticeView::Append(const std::string& part) { m_Line += (m_Line.empty() ? "" : ", ") + part; }

// Reached and best counts are whole stages, shown as they are (the view adds one to a zero-based count).
void ModeNoticeView::SetReached(int32_t reached)
{
    // The line logs the count as given, while the view gets it zero-based: 5 is passed as 4, and 0
    // or less as -1.
    Append("reached " + std::to_string(reached));
    if (CountChoiceMenu* content = Content())
        content->SetFirstCount(reached > 0 ? reached - 1 : -1);
}

void ModeNoticeView::SetNewBest(bool newBest)
{
    Append(newBest ? "a new best" : "not a new best");
    if (CountChoiceMenu* content = Content())
        content->SetMode(newBest);
}

void ModeNoticeView::SetBestVisible(bool visible)
{
    // A visible best adds nothing here, since SetBest writes the figure itself.
    if (!visible)
        Append("no best before");
    if (CountChoiceMenu* content = Content())
        content->SetPairVisible(visible);
}

void ModeNoticeView::SetBest(int32_t best)
{
    Append("best " + std::to_string(best));
    if (CountChoiceMenu* content = Content())
        content->SetSecondCount(best > 0 ? best - 1 : -1);
}

void ModeNoticeView::SetHasUnclaimed(bool unclaimed)
{
    Append(unclaimed ? "rewards unclaimed" : "nothing unclaimed");
    if (CountChoiceMenu* content = Content())
        content->SetOptionalVisible(unclaimed);
}

void ModeNoticeView::Show()
{
    // The setters append while Raise runs, so the line must be emptied before it and logged after
    // it. Otherwise parts of an earlier showing would be logged again.
    m_Line.clear();
    m_Shown.Raise();
    Log(std::string(kLogPrefix) + (m_Line.empty() ? "nothing shown" : m_Line));
}

void ModeNoticeView::ShowIfExpected()
{
    if (!m_Expected)
        return;
    // The expectation is used up before Show raises its event, so one request fills the notice
    // once even if a listener causes another opening.
    m_Expected = false;
    Show();
}

// Both ids are compared, because the same window also carries other contents.
bool ModeNoticeMenus::NoticeOnTop()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    const OrvanEngine::Ref<CanvasMenuBase> top = manager ? manager->GetTopMenu() : nullptr;
    return top && top->MenuId() == ModeNoticeMenu::kWindowId && top->ShownContentId() == ModeNoticeMenu::kMenuId;
}

// Just the exact pair of notice window and content is handled here, and only with a manager at
// hand; other requests pass to m_Others unchanged. The notice itself opens without the given
// parameters, as its values come through the view.
void ModeNoticeMenus::OpenMenu(int32_t menuId, int32_t option, std::any parameters, bool closeCurrent, bool replaceOverlay, float delay)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (menuId != ModeNoticeMenu::kWindowId || option != ModeNoticeMenu::kMenuId || !manager)
    {
        if (m_Others)
            m_Others->OpenMenu(menuId, option, std::move(parameters), closeCurrent, replaceOverlay, delay);
        return;
    }
    Log(std::string(kLogPrefix) + "menu " + std::to_string(menuId) + " opened with content " + std::to_string(option));
    const std::string refused = std::string(kLogPrefix) + "menu " + std::to_string(menuId) + " with content " + std::to_string(option) + " did not open";
    // Tested before Expect, so a refused request leaves no expectation behind for some later
    // opening.
    if (manager->get_IsBusy())
    {
        LogWarning(refused + " (the menus are busy)");
        return;
    }
    // Shown again while it is up: filled anew in place.
    if (NoticeOnTop())
    {
        // No new opening takes place here that could run OnOpened, so the view is told to show
        // directly.
        if (m_View)
            m_View->Show();
        return;
    }
    // This has to precede OpenMenu: the content may open inside that call, and OnOpened looks for
    // the flag.
    if (m_View)
        m_View->Expect();
    // No handle: refused, or opened within the call (the content has filled itself then).
    if (!manager->OpenMenu(menuId, option, nullptr, closeCurrent, replaceOverlay, delay))
    {
        // After a refusal this withdraws the expectation; after an opening within the call it is
        // already used up and this changes nothing. NoticeOnTop tells the two apart for the
        // warning. When a handle is returned, the flag stays set for the opening to come.
        if (m_View)
            m_View->Forget();
        if (!NoticeOnTop())
            LogWarning(refused);
    }
}

void ModeNoticeMenus::CloseMenu(bool flag)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // The manager is asked to close only while the notice is on top, so a close meant for other
    // content does not take down an unrelated window.
    if (manager && NoticeOnTop())
    {
        Log(std::string(kLogPrefix) + "menu " + std::to_string(ModeNoticeMenu::kWindowId) + " closed (content " + std::to_string(ModeNoticeMenu::kMenuId) + ")");
        manager->CloseMenu(flag);
        return;
    }
    if (m_Others)
        m_Others->CloseMenu(flag);
}

bool ModeNoticeMenus::IsBusy()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    return (manager && manager->get_IsBusy()) || (m_Others && m_Others->IsBusy());
}

bool ModeNoticeMenus::IsOpen(int32_t menuId)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    return (manager && manager->IsMenuOpen(menuId)) || (m_Others && m_Others->IsOpen(menuId));
}

void ModeNoticeMenus::Publish(ModePorts& ports)
{
    // One port already set is enough to leave all three alone, so a set of ports is not mixed from
    // two sources.
    if (ports.menus || ports.resultsView || ports.bannerView)
        return;
    auto view = std::make_shared<ModeNoticeView>();
    auto banner = std::make_shared<Ui::LoggedStageBannerView>();
    ports.resultsView = view;
    ports.bannerView = banner;
    // The menus must share the view published in the ports: Expect sets the flag on this object,
    // and OnOpened reads it through resultsView. The banner is shared with the logged menus in the
    // same way.
    ports.menus = std::make_shared<ModeNoticeMenus>(view, std::make_shared<Ui::LoggedModeMenus>(nullptr, banner));
}
} // namespace Game
