#pragma once
// The survival mode's results on screen: window 27 with content 81. The mode's
// presenter fills the notice through the view below as the content opens; the
// content's close button tells the presenter, which closes the window. The
// stage banner (content 82) has no screen of its own yet and stays with the
// logged stand-in, which the mode's menus below hand everything else to.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Gameplay/Mode/ModeScreens.h"
#include "Game/Screens/Windows/MessageContents.h"
#include "UILibrary/Controls/Button.h"

namespace Game
{
// Content 81: the count view with a close button.
class ModeNoticeMenu : public CountChoiceMenu
{
public:
    static constexpr int32_t kWindowId = ModeMenuIds::kContentWindow;
    static constexpr int32_t kMenuId = ModeMenuIds::kResults;

    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseButton;

    void OnAwake() override;
    // The mode's results view hears of the opening and fills this content.
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnCloseClicked();
    // The window's own close control and the back key go the same way while the mode's
    // presenter listens (it closes the window); else the window closes itself.
    bool OnClosePressed() override { return TellPresenterOfClose(); }
    bool OnBackPressed() override { return TellPresenterOfClose(); }

private:
    bool TellPresenterOfClose();
};

// The results view the mode's presenter talks to: it writes into the notice
// content the menu directory holds, looked up at each call.
class ModeNoticeView final : public IModeResultsView
{
public:
    static constexpr const char* kLogPrefix = "Mode results: ";
    Event<>& Shown() override { return m_Shown; }
    Event<>& RefreshRequested() override { return m_Refresh; }
    Event<>& CloseClicked() override { return m_Close; }
    void SetReached(int32_t reached) override;
    void SetNewBest(bool newBest) override;
    void SetBestVisible(bool visible) override;
    void SetBest(int32_t best) override;
    void SetHasUnclaimed(bool unclaimed) override;
    // The content is up: the presenter fills it, then one line tells what it shows.
    void Show();
    // The menus asked for the notice; the content opening next fills it (opened
    // otherwise, by the menu check, it shows what it holds).
    void Expect() { m_Expected = true; }
    void Forget() { m_Expected = false; }
    void ShowIfExpected();
    // The notice content of the menu directory, or none.
    static CountChoiceMenu* Content();

private:
    void Append(const std::string& part);

    Event<> m_Shown, m_Refresh, m_Close;
    std::string m_Line;
    bool m_Expected = false;
};

// The mode's menus: the results open window 27 through the menu manager; any other
// content goes to the stand-in given (the banner shows in the log and closes).
class ModeNoticeMenus final : public IModeMenus
{
public:
    static constexpr const char* kLogPrefix = "Menus: ";
    ModeNoticeMenus(std::shared_ptr<ModeNoticeView> view, std::shared_ptr<IModeMenus> others) : m_View(std::move(view)), m_Others(std::move(others)) {}
    void OpenMenu(int32_t menuId, int32_t option, std::any parameters, bool closeCurrent, bool replaceOverlay, float delay) override;
    void CloseMenu(bool flag) override;
    bool IsBusy() override;
    bool IsOpen(int32_t menuId) override;
    // Where the mode has no menus yet: these, the notice's view, and the logged banner.
    static void Publish(ModePorts& ports);

private:
    static bool NoticeOnTop();

    std::shared_ptr<ModeNoticeView> m_View;
    std::shared_ptr<IModeMenus> m_Others;
};
} // namespace Game
