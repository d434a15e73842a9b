// The survival mode's results in window 27: the menus open content 81 through the
// menu manager and hand every other content to the stand-in; the content fills
// itself through the results view only when the menus asked for it; the counts
// show as the stages they are; a refused open is told and leaves nothing pending;
// the close button tells the mode's presenter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Hud/MainScreen/HeaderMenu.h"
#include "Game/Hud/MainScreen/ModeNotice.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/StubMenus.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::scripttest::ScriptLogCapture;

class NoticeOtherMenus final : public IModeMenus
{
public:
    std::vector<std::string> calls;
    void OpenMenu(int32_t menuId, int32_t option, std::any, bool, bool, float) override
    {
        calls.push_back("open " + std::to_string(menuId) + "/" + std::to_string(option));
    }
    void CloseMenu(bool) override { calls.push_back("close"); }
    bool IsBusy() override { return false; }
    bool IsOpen(int32_t) override { return false; }
};

// Fills the view as the mode's presenter does, counting the shows.
struct NoticeFiller
{
    ModeNoticeView* view = nullptr;
    int shown = 0;
    ModeResultsSummary summary;
    void OnShown()
    {
        ++shown;
        view->SetReached(summary.reached);
        view->SetBestVisible(summary.best > 0);
        if (summary.best > 0)
            view->SetBest(summary.best);
        view->SetNewBest(summary.isNewBest);
        view->SetHasUnclaimed(summary.hasUnclaimed);
    }
};

struct ModeNoticeWorld : GameWorld
{
    ModePorts kept;
    std::shared_ptr<ModeNoticeView> view = std::make_shared<ModeNoticeView>();
    std::shared_ptr<NoticeOtherMenus> others = std::make_shared<NoticeOtherMenus>();
    std::shared_ptr<ModeNoticeMenus> menus;
    Ref<MenuManager> manager;
    Ref<ModeNoticeMenu> notice;
    NoticeFiller filler;

    Ref<OrvanEngine::UI::Text> Label(const char* name, const Ref<OrvanEngine::GameObject>& parent)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(parent->get_transform(), false);
        return go->AddComponent<OrvanEngine::UI::Text>();
    }
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        kept = ModePorts::Current();
        ModePorts::Current() = {};
        ModeNoticeMenus::Publish(ModePorts::Current());
        // Published once: a second call keeps what is there.
        const std::shared_ptr<IModeMenus> first = ModePorts::Current().menus;
        ModeNoticeMenus::Publish(ModePorts::Current());
        EXPECT_EQ(ModePorts::Current().menus, first);
        EXPECT_NE(dynamic_cast<ModeNoticeView*>(ModePorts::Current().resultsView.get()), nullptr);
        menus = std::make_shared<ModeNoticeMenus>(view, others);
        ModePorts::Current().resultsView = view;
        ModePorts::Current().menus = menus;
        filler.view = view.get();
        view->Shown() += Delegate<void()>::BindRaw<&NoticeFiller::OnShown>(&filler);
        manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
        Ui::ServiceRegistry::set_MenuManager(manager);
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Content81");
        go->AddComponent<OrvanEngine::RectTransform>();
        go->SetActive(false);
        notice = go->AddComponent<ModeNoticeMenu>();
        notice->FirstCountText = Label("FirstCount", go);
        notice->SecondCountText = Label("SecondCount", go);
        notice->ModeText = Label("Mode", go);
        Ref<MenuDirectory> directory = OrvanEngine::New<OrvanEngine::GameObject>("Directory")->AddComponent<MenuDirectory>();
        directory->AddContent(ModeNoticeMenu::kMenuId, go);
        Ui::ServiceRegistry::set_MenuDirectory(directory);
        manager->AddMenu(StubWindow::Build(ModeNoticeMenu::kWindowId, true, true));
    }
    void TearDown() override
    {
        view->Shown() -= Delegate<void()>::BindRaw<&NoticeFiller::OnShown>(&filler);
        ModePorts::Current() = kept;
        Ui::ServiceRegistry::set_MenuDirectory(nullptr);
        Ui::ServiceRegistry::set_MenuManager(nullptr);
        notice = nullptr;
        manager = nullptr;
        GameWorld::TearDown();
    }
    void Settle()
    {
        for (int i = 0; i < 400 && manager->get_IsBusy(); ++i)
            Frame();
    }
    static std::string Text(const Ref<OrvanEngine::UI::Text>& label) { return label->get_text()->ToUTF8(); }
};

TEST_F(ModeNoticeWorld, TheResultsOpenInWindow27AndShowTheStagesAsTheyAre)
{
    struct Case
    {
        ModeResultsSummary summary;
        const char* line;
        std::string reached, best;
    };
    const Case cases[] = {
        {{2, true, 0, false}, "Mode results: reached 2, no best before, a new best, nothing unclaimed",
         CountChoiceMenu::CountText(CountChoiceMenu::kFirstCountKey, 1), ""},
        {{3, false, 7, true}, "Mode results: reached 3, best 7, not a new best, rewards unclaimed",
         CountChoiceMenu::CountText(CountChoiceMenu::kFirstCountKey, 2), CountChoiceMenu::CountText(CountChoiceMenu::kSecondCountKey, 6)},
        // No stage reached: no stage below the first is shown.
        {{0, false, 0, false}, "Mode results: reached 0, no best before, not a new best, nothing unclaimed",
         CountChoiceMenu::CountText(CountChoiceMenu::kFirstCountKey, -1), ""},
    };
    for (const Case& c : cases)
    {
        filler.summary = c.summary;
        notice->SecondCountText->set_text(OrvanEngine::String::New(""));
        ScriptLogCapture log;
        menus->OpenMenu(ModeMenuIds::kContentWindow, ModeMenuIds::kResults, std::any(), false, true, 0.0f);
        Settle();
        EXPECT_EQ(manager->GetTopMenuId(), ModeMenuIds::kContentWindow);
        EXPECT_TRUE(menus->IsOpen(ModeMenuIds::kContentWindow));
        EXPECT_EQ(filler.shown, 1) << c.line;
        EXPECT_EQ(MessagesWith(log, c.line).size(), 1u) << c.line;
        EXPECT_EQ(Text(notice->FirstCountText), c.reached);
        EXPECT_EQ(Text(notice->SecondCountText), c.best);
        // Asked again while it is up: filled anew in place, no second window.
        menus->OpenMenu(ModeMenuIds::kContentWindow, ModeMenuIds::kResults, std::any(), false, true, 0.0f);
        EXPECT_EQ(filler.shown, 2);
        EXPECT_EQ(manager->get_OpenMenus().size(), 1u);
        menus->CloseMenu(true);
        Settle();
        EXPECT_EQ(manager->GetTopMenuId(), 0);
        EXPECT_EQ(MessagesWith(log, "Menus: menu 27 closed (content 81)").size(), 1u);
        filler.shown = 0;
    }
    EXPECT_TRUE(others->calls.empty());
}

TEST_F(ModeNoticeWorld, OtherContentsGoToTheStandInABareOrRefusedOpenFillsNothingAndTheCloseButtonTellsThePresenter)
{
    menus->OpenMenu(ModeMenuIds::kContentWindow, ModeMenuIds::kStageBanner, std::any(), false, true, 0.0f);
    EXPECT_EQ(others->calls, std::vector<std::string>{"open 27/82"});
    EXPECT_EQ(manager->GetTopMenuId(), 0);
    menus->CloseMenu(true);
    EXPECT_EQ(others->calls.back(), "close") << "nothing of the notice's is up";

    // The menu check opens the content bare: the mode is not told.
    manager->OpenMenu(ModeMenuIds::kContentWindow, ModeMenuIds::kResults);
    Settle();
    EXPECT_EQ(filler.shown, 0);
    manager->CloseMenu(true);
    Settle();

    // Asked while the manager is busy (window 27 opening the detail popup, which pauses a
    // moment): told, and nothing left pending for the next opening.
    Ref<OrvanEngine::GameObject> detail = OrvanEngine::New<OrvanEngine::GameObject>("Content76");
    detail->AddComponent<OrvanEngine::RectTransform>();
    detail->SetActive(false);
    detail->AddComponent<HeaderMenu>();
    Ui::ServiceRegistry::get_MenuDirectory()->AddContent(HeaderMenu::kMenuId, detail);
    TestDevice::UnscaledDeltaTime() = 0.02f;
    manager->OpenMenu(ModeNoticeMenu::kWindowId, HeaderMenu::kMenuId);
    ASSERT_TRUE(manager->get_IsBusy());
    {
        ScriptLogCapture log;
        menus->OpenMenu(ModeMenuIds::kContentWindow, ModeMenuIds::kResults, std::any(), false, true, 0.0f);
        EXPECT_TRUE(menus->IsBusy());
        EXPECT_EQ(MessagesWith(log, "with content 81 did not open (the menus are busy)").size(), 1u);
    }
    Settle();
    manager->CloseMenu(true);
    Settle();
    manager->OpenMenu(ModeMenuIds::kContentWindow, ModeMenuIds::kResults);
    Settle();
    EXPECT_EQ(filler.shown, 0);
    manager->CloseMenu(true);
    Settle();

    // The content's close button tells the mode's presenter (who closes the window).
    manager->OpenMenu(ModeMenuIds::kContentWindow, ModeMenuIds::kResults);
    Settle();
    int closes = 0;
    struct CloseCounter
    {
        int* n;
        void On() { ++*n; }
    } counter{&closes};
    view->CloseClicked() += Delegate<void()>::BindRaw<&CloseCounter::On>(&counter);
    notice->OnCloseClicked();
    // The window's own close control and the back key go the same way.
    EXPECT_TRUE(notice->OnClosePressed());
    EXPECT_TRUE(notice->OnBackPressed());
    view->CloseClicked() -= Delegate<void()>::BindRaw<&CloseCounter::On>(&counter);
    EXPECT_EQ(closes, 3);
    EXPECT_EQ(manager->GetTopMenuId(), ModeNoticeMenu::kWindowId) << "the presenter closes it, not the content";
    // Without a presenter the window's controls close it as usual, and so does the content's button.
    EXPECT_FALSE(notice->OnClosePressed());
    EXPECT_FALSE(notice->OnBackPressed());
    notice->OnCloseClicked();
    Settle();
    EXPECT_EQ(manager->GetTopMenuId(), 0);
}
} // namespace
} // namespace Game::test
