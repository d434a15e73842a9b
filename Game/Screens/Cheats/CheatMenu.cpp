/*
 * Drives the four-page cheat menu: it binds the buttons, picks the page to show and hands each
 * cheat to the recipe, floor or progress operations that carry it out. With a tabbed host, a page
 * button selects the host's tab and the page arrives through OnTabSelected; without one,
 * SelectPage applies the page itself and keeps it in m_OwnPage. Actions that must not meet a
 * moving menu or a tutorial take their player from FreePlayer and stop on null. OnRefresh writes
 * the labels, so code that changes a shown value calls Refresh afterwards.
 */
#include "Game/Screens/Cheats/CheatMenu.h"

#include <iterator>
#include <optional>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/LevelTables.h"
#include "Game/CoreServices/BuildInfo.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Gameplay/Operations/SettingsOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Cheats/CheatRecipes.h"
#include "Game/Screens/Windows/ContentPanelHost.h"
#include "Game/Screens/Windows/StackedContentWindow.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
void CheatSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    // An unassigned label is skipped, so a layout that lacks one still fills the others.
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

void CheatSetActive(const OrvanEngine::Ref<OrvanEngine::GameObject>& go, bool on)
{
    if (go)
        go->SetActive(on);
}

void CheatListen(const OrvanEngine::Ref<OrvanEngine::UI::Button>& button, CheatMenu* menu, void (CheatMenu::*action)())
{
    if (button)
        button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(menu), action));
}

// Null both when there is no game model and when the model has no player, so callers test one
// pointer.
Player* CheatGamePlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}

// Indexed by page number: the order must match Page0 to Page3 and the host's tab numbers.
const char* const kCheatPageKeys[CheatMenu::kPageCount] = {"cheats.page.profiles", "cheats.page.currencies", "cheats.page.floors", "cheats.page.time"};
} // namespace

const char* CheatMenu::GetPageTitleKey(int32_t page)
{
    // The range is tested before the array is read; TabTitle turns the null for page -1 or 4 into
    // an empty title.
    return page >= 0 && page < kPageCount ? kCheatPageKeys[page] : nullptr;
}

std::string CheatMenu::TabTitle(int32_t tab) const
{
    const char* key = GetPageTitleKey(tab);
    return key ? ToUpperInvariant(LocalizedText::Get(key)) : std::string();
}

// With tutorialToo false a running tutorial does not refuse the player; the one-time grant and the
// console's quick grants ask that way. A missing menu manager or runner counts as idle, so it does
// not block the cheats. The answer holds for the moment of the call, so ask again for each action
// instead of keeping the pointer.
Player* CheatMenu::FreePlayer(bool tutorialToo)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && manager->get_IsBusy())
        return nullptr;
    if (tutorialToo)
        if (TutorialRunner* runner = TutorialRunner::Current(); runner && runner->get_IsRunning())
            return nullptr;
    return CheatGamePlayer();
}

// Listeners are added, not replaced, so this has to run once per menu object: bound twice, a
// switch such as OnHudSwitch would flip and flip back on one click.
void CheatMenu::OnAwake()
{
    CheatListen(PageButton0, this, &CheatMenu::OnPage0);
    CheatListen(PageButton1, this, &CheatMenu::OnPage1);
    CheatListen(PageButton2, this, &CheatMenu::OnPage2);
    CheatListen(PageButton3, this, &CheatMenu::OnPage3);
    CheatListen(ProfileButton0, this, &CheatMenu::OnProfile0);
    CheatListen(ProfileButton1, this, &CheatMenu::OnProfile1);
    CheatListen(MoreGemsButton, this, &CheatMenu::OnMoreGems);
    CheatListen(MoreKeysButton, this, &CheatMenu::OnMoreKeys);
    CheatListen(OneTimeButton, this, &CheatMenu::OnOneTimeGrant);
    CheatListen(CycleJumpButton, this, &CheatMenu::OnCycleJump);
    CheatListen(SkipHourButton, this, &CheatMenu::OnSkipHour);
    CheatListen(SkipDayButton, this, &CheatMenu::OnSkipDay);
    CheatListen(HudSwitchButton, this, &CheatMenu::OnHudSwitch);
    CheatListen(TimersSwitchButton, this, &CheatMenu::OnTimersSwitch);
    // The page buttons take their texts from TabTitle, so a button and its tab share one title
    // key.
    const OrvanEngine::Ref<OrvanEngine::UI::Button> pageButtons[kPageCount] = {PageButton0, PageButton1, PageButton2, PageButton3};
    for (int32_t i = 0; i < kPageCount; ++i)
        if (pageButtons[i])
            CheatSetText(pageButtons[i]->get_gameObject()->GetComponentInChildren<OrvanEngine::UI::Text>(true), TabTitle(i));
    // This may be the first use of the profiles and then reads the data file. A missing or refused
    // file gives an empty list, which hides both buttons; with one profile, button 0 gets its
    // title and button 1 is hidden.
    const std::vector<CheatProfileRules::Profile>& profiles = CheatProfiles::Current();
    const OrvanEngine::Ref<OrvanEngine::UI::Button> profileButtons[] = {ProfileButton0, ProfileButton1};
    for (size_t i = 0; i < std::size(profileButtons); ++i)
    {
        if (!profileButtons[i])
            continue;
        const bool used = i < profiles.size();
        profileButtons[i]->get_gameObject()->SetActive(used);
        if (used)
            CheatSetText(profileButtons[i]->get_gameObject()->GetComponentInChildren<OrvanEngine::UI::Text>(true),
                         ToUpperInvariant(LocalizedText::Get(profiles[i].titleKey)));
    }
}

int32_t CheatMenu::SelectedPage() const
{
    // Window 10 and other hosts have no tabs: page 0 rather than a failed cast.
    const OrvanEngine::Ref<StackedContentWindow> window = Opener.As<StackedContentWindow>();
    if (!window || !window->Host)
        return m_OwnPage;
    const int32_t tab = window->Host->get_SelectedTab();
    // A tab number outside 0 to 3, such as -1, gives page 0, so callers can use the result as an
    // index.
    return tab >= 0 && tab < kPageCount ? tab : 0;
}

void CheatMenu::SelectPage(int32_t page)
{
    if (page < 0 || page >= kPageCount)
        return;
    const OrvanEngine::Ref<StackedContentWindow> window = Opener.As<StackedContentWindow>();
    if (window && window->Host)
    {
        // The host tells its top content, which applies the page.
        window->Host->SelectTab(page);
        // Leaving here keeps the page from being applied a second time below; m_OwnPage is for
        // hosts without tabs.
        return;
    }
    m_OwnPage = page;
    ApplyPage(page);
}

void CheatMenu::ApplyPage(int32_t page)
{
    // SelectPage ignores a bad index, but here it becomes page 0: the number may come straight
    // from the host, and some page has to be shown.
    if (page < 0 || page >= kPageCount)
        page = 0;
    const OrvanEngine::Ref<OrvanEngine::GameObject> pages[kPageCount] = {Page0, Page1, Page2, Page3};
    for (int32_t i = 0; i < kPageCount; ++i)
        CheatSetActive(pages[i], i == page);
    // m_ShownPage starts at -1, so the first page is logged too; applying the same page again
    // refreshes without a log line.
    if (page != m_ShownPage)
        Log("Cheats: page " + std::to_string(page));
    m_ShownPage = page;
    Refresh();
}

void CheatMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    Log("Cheats: open");
    ApplyPage(SelectedPage());
}

void CheatMenu::OnRefresh()
{
    // The opener need not be a canvas window; the cast then gives null and no title is set.
    if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()))
        window->SetTitle(ToUpperInvariant(LocalizedText::Get(kTitleKey)), std::string(), std::string());
    const Core::BuildInfo* info = Core::ServiceRegistry::get_BuildInfo();
    CheatSetText(VersionLabel, info ? info->GetVersionText() : std::string());
    const Player* player = CheatGamePlayer();
    // No player, no account id and an empty id all end as an empty string, which is shown as "-".
    const std::string account = player && player->accountId ? *player->accountId : std::string();
    CheatSetText(AccountLabel, LocalizedText::Get("cheats.account") + " " + (account.empty() ? std::string("-") : account));
    const auto state = [](bool on) { return ToUpperInvariant(LocalizedText::Get(on ? kOnKey : kOffKey)); };
    CheatSetText(HudSwitchLabel, ToUpperInvariant(LocalizedText::Get("cheats.hudDebug")) + " " + state(AppSettings::HudDebugEnabled));
    CheatSetText(TimersSwitchLabel, ToUpperInvariant(LocalizedText::Get("cheats.fastTimers")) + " " + state(AppSettings::FastNotificationTimers));
}

bool CheatMenu::ApplyProfileNamed(const std::string& name)
{
    const CheatProfileRules::Profile* profile = CheatProfiles::Find(name);
    Player* player = FreePlayer(true);
    if (!profile || !player)
        return false;
    if (!CheatRecipes::ApplyProfile(*player, *profile))
        return false;
    // The restart comes last, after ApplyProfile has changed and saved the player. An empty
    // function is allowed: the profile then stays applied without a restart.
    if (const std::function<void()>& restart = CheatRecipes::Restart())
        restart();
    return true;
}

void CheatMenu::ApplyProfileAt(size_t index)
{
    const std::vector<CheatProfileRules::Profile>& profiles = CheatProfiles::Current();
    // The list is fetched again at each press and may have been replaced since OnAwake set up the
    // buttons, so the index is checked again.
    if (index < profiles.size())
        ApplyProfileNamed(profiles[index].name);
}

void CheatMenu::OnMoreGems()
{
    if (Player* player = CheatGamePlayer())
        CheatRecipes::MoreOf(*player, 2);
}

void CheatMenu::OnMoreKeys()
{
    if (Player* player = CheatGamePlayer())
        CheatRecipes::MoreOf(*player, 4);
}

void CheatMenu::OnOneTimeGrant()
{
    // The grant's result is not used: the menu closes even when the grant had been given before.
    Player* player = FreePlayer(false);
    if (!player)
        return;
    CheatRecipes::GrantOnce(*player);
    if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
        manager->CloseMenu(true);
}

void CheatMenu::OnCycleJump()
{
    Player* player = FreePlayer(true);
    if (!player)
        return;
    // The target lies kCycleOffset (3) past the start of a cycle and above the current floor. If
    // LevelSpan were 10, floor 7 would lead to 13, and floor 13 to 23. No target means no jump.
    const std::optional<int32_t> target = CheatRecipes::CycleTarget(player->GetFloorNumber(false), LevelTables::LevelSpan, kCycleOffset);
    if (!target)
        return;
    Log("Cheats: jump to floor " + std::to_string(*target));
    FloorOps::JumpTo(*target);
}

void CheatMenu::SkipMinutes(int32_t minutes)
{
    // Used as a guard alone: the player is not passed on, since SimulateAbsence takes just the
    // minutes.
    if (!FreePlayer(true))
        return;
    if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
        manager->CloseMenu(true);
    Log("Cheats: skip " + std::to_string(minutes) + " minutes");
    ProgressOps::SimulateAbsence(minutes);
}

void CheatMenu::OnHudSwitch()
{
    // Flipped before the refresh, because OnRefresh reads the setting to write ON or OFF on the
    // label.
    AppSettings::HudDebugEnabled = !AppSettings::HudDebugEnabled;
    Refresh();
}

void CheatMenu::OnTimersSwitch()
{
    AppSettings::FastNotificationTimers = !AppSettings::FastNotificationTimers;
    Refresh();
}
} // namespace Game
