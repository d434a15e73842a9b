/*
 * Runs the screen between floors as a chain of checks made once a frame. Update tries the service
 * notices, the pending rewards, the floor banner, an offered competition and last the entry of the
 * next floor, and the first step that acts ends the frame's turn. PlayFloor and StartFloorEndFlow
 * each start a coroutine and raise a flag, m_Entering or m_FlowRunning, that holds the notices,
 * the banner and the entry back until the coroutine has finished. The game's events only record
 * what is due, such as a banner or a newly reached level, and a later frame shows it once the
 * menus allow.
 */
#include "Game/Hud/MainScreen/MainScreenController.h"

#include "Game/Hud/MainScreen/HeaderMenu.h"

#include <algorithm>
#include <memory>

#include "Game/AppServices/AccountService.h"
#include "Game/AppServices/ServerNotices.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorCommands.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorEntry.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/StartupConsole.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Hud/CharacterViews/CharacterSoundView.h"
#include "Game/Hud/CharacterViews/GameAudio.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/MainScreen/BannerOverlay.h"
#include "Game/Hud/MainScreen/EndOfFloorFlow.h"
#include "Game/Hud/MainScreen/LevelEntryContent.h"
#include "Game/Hud/MainScreen/LevelProgressBar.h"
#include "Game/Hud/MainScreen/UiTimingConfig.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Presentation/Audio/SoundIds.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Social/AccountPrompts.h"
#include "Game/Screens/Social/FeedTicker.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Base/Text.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Screens/Widgets/PageMenus.h"
#include "Game/Screens/Windows/MessageContents.h"

namespace Game
{
namespace
{
void MainScreenLog(const std::string& text) { Log(std::string(MainScreenController::kLogPrefix) + text); }
} // namespace

OrvanEngine::Ref<OrvanEngine::MonoBehaviour> MainScreenController::Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    // The screens' timings, once a run, before any sequence reads them.
    UiTimingConfig::Load();
    OrvanEngine::Ref<MainScreenController> controller = GameObjectUtil::CreatePersistentChild<MainScreenController>(parent);
    // Settled once at creation: a run driven by console lines never gets the entry opened by
    // Update, though PlayFloor still works there.
    controller->OffersEntry = !StartupConsole::LinesDriveTheRun();
    return controller;
}

MainScreenController* MainScreenController::Current()
{
    // The registry hands out a general object, so the cast gives null both when nothing is
    // registered and when the registered object is of another type. Callers have to check for it.
    return dynamic_cast<MainScreenController*>(Ui::ServiceRegistry::GetObject(Ui::UiService::MainScreenView).Get());
}

// The stored floor index plus one, held within the table. With 60 floors, index 11 gives 12, index
// 75 gives 76 and is cut to 60, and index -5 gives -4 and is raised to 1.
int32_t MainScreenController::NextFloorNumber()
{
    const DungeonLevelRegistry* levels = ServiceRegistry::get_DungeonLevels();
    const int32_t floors = levels ? static_cast<int32_t>(levels->get_Floors().size()) : 1;
    IGameModel* model = ServiceRegistry::get_Game();
    const Player* player = model ? model->get_Player() : nullptr;
    // A floor index from a save is trusted only within the table.
    const int64_t next = player ? static_cast<int64_t>(player->GetFloorIndex(true)) + 1 : 1;
    // The sum is made in 64 bits so that the largest 32-bit index cannot overflow before it is
    // clamped. An empty table would give an upper bound of 0, below the lower one, which
    // std::clamp does not allow, hence the inner max.
    return static_cast<int32_t>(std::clamp<int64_t>(next, 1, std::max(floors, 1)));
}

void MainScreenController::OnEnable()
{
    const OrvanEngine::Ref<MainScreenController> self = OrvanEngine::RefTo(this);
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->add_FloorPrepared(GameEvent002Handler::Bind<&MainScreenController::OnFloorPrepared>(self));
    }
    if (App::AppEventHub* app = App::ServiceRegistry::Events().get())
    {
        // Taken off before it is added, so that enabling again does not leave two subscriptions to
        // the same handler.
        app->ConfigReplaced -= Delegate<void()>::Bind<&MainScreenController::OnConfigReplaced>(self);
        app->ConfigReplaced += Delegate<void()>::Bind<&MainScreenController::OnConfigReplaced>(self);
    }
}

void MainScreenController::OnDisable()
{
    // The handlers are bound anew here and still match those added in OnEnable, because they pair
    // the same method with the same object. A change to one side's binding has to be made on the
    // other as well.
    const OrvanEngine::Ref<MainScreenController> self = OrvanEngine::RefTo(this);
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->remove_FloorPrepared(GameEvent002Handler::Bind<&MainScreenController::OnFloorPrepared>(self));
    }
    if (App::AppEventHub* app = App::ServiceRegistry::Events().get())
        app->ConfigReplaced -= Delegate<void()>::Bind<&MainScreenController::OnConfigReplaced>(self);
}

// Only records what is due; nothing is shown from inside the event. A second prepared floor
// overwrites the banner of the first, so at most one banner waits.
void MainScreenController::OnFloorPrepared(FloorState* floor)
{
    if (!floor || FloorState::IsStandardFloor(*floor))
        return;
    const auto* definition = dynamic_cast<const FloorDefinition*>(floor->definition.get());
    // A floor without a definition of this type is not taken for a special one: it still gets its
    // banner, with an empty name under the title.
    if (definition && definition->Kind == FloorKind::Special)
        return;
    m_BannerPending = true;
    m_BannerFloor = floor->floorNumber;
    m_BannerName = definition ? definition->DisplayName : std::string();
    IGameModel* model = ServiceRegistry::get_Game();
    const Player* player = model ? model->get_Player() : nullptr;
    // This gates only the level announcement. The banner has been asked for by now and shows for a
    // player without the flag too.
    if (!player || !PlayerRules::IsNamedFlagSet(*player))
        return;
    // The highest floor reached moves up only once the floor is entered, so a new one is still above it here.
    if (floor->floorNumber > PlayerRules::GetCappedLevel(*player) && m_Unlocks.BringsUnlock(*player, floor->floorNumber))
    {
        // With a highest floor of 11, floor 12 gets here if it opens something, while a replay of
        // floor 9 does not. The unlock list is asked only after the number test has passed.
        m_PendingLevel = floor->floorNumber;
        MainScreenLog("level " + std::to_string(m_PendingLevel) + " opens " + std::to_string(m_Unlocks.get_Names().size()) + " unlockables");
    }
}

bool MainScreenController::StartFloorEndFlow(std::shared_ptr<IEndOfFloorFlow> flow)
{
    if (m_FlowRunning || !flow)
        return false;
    // Raised before the coroutine starts, so a second call in the same frame is already refused.
    m_FlowRunning = true;
    StartCoroutine(FlowRoutine(std::move(flow)));
    return true;
}

// The flow is taken by value, so the coroutine's own share keeps it alive over every yield,
// whatever the caller does with its pointer.
OrvanEngine::Enumerator MainScreenController::FlowRoutine(std::shared_ptr<IEndOfFloorFlow> flow)
{
    // What the won floor shows first (its rewards) is closed by the player before the flow goes on.
    for (;;)
    {
        // Fetched again each frame, since the manager may change or go away between yields.
        // Without a manager there is nothing to wait for and the flow runs at once.
        const OrvanEngine::Ref<MenuManager> manager = Ui::ServiceRegistry::get_MenuManager();
        if (!manager || (!manager->get_IsBusy() && manager->GetTopMenuId() == 0))
            break;
        co_yield nullptr;
    }
    GAME_RUN_TO_END(flow->Run());
    m_FlowRunning = false;
}

// Each early return leaves the banner pending, so a refused attempt is simply repeated on a later
// frame.
bool MainScreenController::ShowBannerIfDue()
{
    if (!m_BannerPending || m_FlowRunning || m_Entering)
        return false;
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy() || !AllowsBanner(manager->GetTopMenuId()))
        return false;
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    // The banner waits until its own floor is the current one. If floor 12 was prepared while
    // floor 11 is still current, nothing shows until 12 takes over.
    if (!floor || floor->floorNumber != m_BannerFloor)
        return false;
    // Cleared before anything is played, so the banner is asked for once even when no overlay can
    // be had below.
    m_BannerPending = false;
    const std::string title = ToUpperInvariant(MenuHelper::Replace(LocalizedText::Get(kFloorTitleKey), "$number$", std::to_string(m_BannerFloor)));
    MainScreenLog("the floor banner shows \"" + title + "\" and \"" + m_BannerName + "\"");
    // Its chime a moment before the title comes in.
    if (Hud::IGameAudio* audio = Hud::CurrentGameAudio())
        audio->PlayById(static_cast<int32_t>(SoundId::NoticeChime), Hud::PlayParams().Delay(kBannerChimeDelay, kBannerChimeDelay));
    // The HUD's banner; the main screen's own only where the HUD is not the game's.
    if (const OrvanEngine::Ref<Hud::HudController> hud = Hud::HudController::Current())
        m_Banner = hud->get_Banner();
    // Reached with no banner when there is no HUD or the HUD has none to give. One made here is
    // kept in m_Banner and used again for later floors.
    if (!m_Banner)
        m_Banner = BannerOverlay::Create(get_transform());
    if (m_Banner)
        m_Banner->Play(title, m_BannerName, BannerOverlay::kPlain, OrvanEngine::Color(1, 1, 1, 1), 0.0f, 1.0f);
    return true;
}

// Picks at most one of four asks, in the order notice, link, record, state. The later flags
// require the earlier ones to be false, so with a notice and a link both waiting the notice opens
// now and the link on a later check. Nothing is taken from its service until all the conditions
// have passed, so an ask that cannot open yet is kept.
bool MainScreenController::ShowServiceNoticeIfDue()
{
    App::ServerNoticeHandler& notices = App::Notices();
    // The notice first; a link the log-in offered after it.
    App::AccountService& accounts = App::Accounts();
    const bool notice = notices.get_NoticePending();
    const bool link = !notice && !notices.get_PendingAddress().empty();
    // Then what the account service asks the player: its record, else its flagged state.
    const bool record = !notice && !link && accounts.get_RecordPromptDue() && accounts.get_PendingRecord();
    const bool state = !notice && !link && !record && accounts.get_StatePromptDue() && accounts.get_Flagged();
    if ((!notice && !link && !record && !state) || m_Entering || m_FlowRunning)
        return false;
    // The server's notice and link take the entry's place; the account's asks come on any run.
    if ((notice || link) && !OffersEntry)
        return false;
    const Core::IAppBootstrap* app = Core::ServiceRegistry::get_AppBootstrap();
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // Only a busy manager or the notice window itself holds the ask back; another window on top
    // does not.
    if (!app || app->IsStartingUp() || !manager || manager->get_IsBusy())
        return false;
    // Window 28 holds another notice, or the entry, which the notice takes the place of (it is offered again after).
    if (manager->GetTopMenuId() == kNoticeWindow)
    {
        // The window number alone cannot tell a notice from the entry, as both use window 28, so
        // the content decides. A window whose content cannot be read counts as taken.
        const OrvanEngine::Ref<MenuBase> content = manager->GetTopMenu()->CurrentContent();
        if (!content || content->MenuId() != kEntryContent)
            return false;
    }
    const Ui::InputController* input = Ui::ServiceRegistry::get_Input();
    // Without an input controller, input counts as enabled; CanOfferEntry treats it the same way.
    if (input && !input->get_InputEnabled())
        return false;
    if (link)
    {
        // The manager is free (checked above), so the open is taken.
        const auto address = OrvanEngine::New<LinkParameters>(notices.TakePendingAddress());
        manager->OpenMenu(kNoticeWindow, App::ServerNoticeHandler::kLinkContent, address);
        MainScreenLog("the server's link in window " + std::to_string(kNoticeWindow) + " with content " + std::to_string(App::ServerNoticeHandler::kLinkContent));
        return true;
    }
    if (record)
    {
        // The prompt is taken before the window opens so that the next frame does not ask again.
        // The record is read after that, so taking the prompt must leave the pending record in
        // place.
        accounts.TakeRecordPrompt();
        const auto values = OrvanEngine::New<AccountPromptContent::Parameters>();
        values->FirstValue = accounts.get_PendingRecord()->FlagWord;
        values->SecondValue = accounts.get_PlayerNumber();
        manager->OpenMenu(kNoticeWindow, AccountPromptContent::kMenuId, values);
        MainScreenLog("the account's record in window " + std::to_string(kNoticeWindow) + " with content " + std::to_string(AccountPromptContent::kMenuId));
        return true;
    }
    if (state)
    {
        // The same order as for the record: the flagged state is still read below and has to
        // outlive the taking of its prompt.
        accounts.TakeStatePrompt();
        const auto values = OrvanEngine::New<AccountOfferContent::Parameters>();
        values->Variant = accounts.get_Flagged()->Variant;
        values->Code = accounts.get_Flagged()->Code;
        values->PlayerNumber = accounts.get_PlayerNumber();
        manager->OpenMenu(kNoticeWindow, AccountOfferContent::kMenuId, values);
        MainScreenLog("the account's state in window " + std::to_string(kNoticeWindow) + " with content " + std::to_string(AccountOfferContent::kMenuId));
        return true;
    }
    auto parameters = OrvanEngine::New<MessageContent::InputParameters>();
    parameters->TitleText = ToUpperInvariant(LocalizedText::Get(App::ServerNoticeHandler::kTitleKey));
    parameters->BodyText = LocalizedText::Get(App::ServerNoticeHandler::kBodyKey);
    parameters->FooterText = LocalizedText::Get(App::ServerNoticeHandler::kButtonKey);
    // The manager is free (checked above), so the open is taken.
    notices.set_NoticePending(false);
    manager->OpenMenu(kNoticeWindow, kNoticeContent, parameters);
    MainScreenLog("the server's notice \"" + parameters->TitleText + "\" in window " + std::to_string(kNoticeWindow) + " with content " +
                  std::to_string(kNoticeContent));
    return true;
}

// A pure query without side effects, which Update may ask twice in a frame. It becomes false by
// itself once the entry is open, because the top menu is then no longer 0.
bool MainScreenController::CanOfferEntry() const
{
    // m_Entering covers only entries started through PlayFloor. The count from FloorCommands is
    // asked as well, so that an entry under way by another path blocks the offer too.
    if (m_Entering || m_FlowRunning || FloorCommands::EntriesUnderWay() > 0)
        return false;
    const Core::IAppBootstrap* app = Core::ServiceRegistry::get_AppBootstrap();
    if (!app || app->IsStartingUp())
        return false;
    IGameModel* model = ServiceRegistry::get_Game();
    if (!model || !model->get_Player() || model->get_CurrentFloor())
        return false;
    // PlayFloor and its routine dereference these two services without a check of their own, so
    // the entry is not offered until both exist.
    if (!ServiceRegistry::get_DungeonLevels() || !ServiceRegistry::get_Coroutines())
        return false;
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy() || manager->GetTopMenuId() != 0)
        return false;
    const Ui::InputController* input = Ui::ServiceRegistry::get_Input();
    return !input || input->get_InputEnabled();
}

// The order of the steps is their priority, and each return keeps a second window from being asked
// for in the same frame. A step that reports false must have opened nothing, since the next one
// then gets its turn.
void MainScreenController::Update()
{
    // The competition ticker's panel, once, on the main screen's first frame.
    if (!m_TickerMade)
    {
        m_TickerMade = true;
        FeedTicker::Create(get_transform());
    }
    if (ShowServiceNoticeIfDue())
        return;
    if (CanShowRewards())
    {
        // The model and the player are used here without a check, so CanShowRewards has to return
        // true only when both exist.
        IGameModel* model = ServiceRegistry::get_Game();
        if (TryShowPendingRewards(Deref(model->get_Player())))
            return;
    }
    if (ShowBannerIfDue())
        return;
    // An offered competition comes before the floor entry under the same conditions. OffersEntry
    // is not asked here, so a run driven by console lines can show it too.
    if (CanOfferEntry() && HeaderMenu::ShowOfferedCompetitionIfDue())
        return;
    if (!OffersEntry || !CanOfferEntry())
        return;
    auto parameters = OrvanEngine::New<LevelEntryContent::InputParameters>();
    parameters->FloorNumber = NextFloorNumber();
    MainScreenLog("offering floor " + std::to_string(parameters->FloorNumber) + " in window " + std::to_string(kEntryWindow) + " with content " +
                  std::to_string(kEntryContent));
    // No flag notes that the entry was offered. The open window makes CanOfferEntry false, and
    // when the player closes it without starting a floor, a later frame offers it again.
    Ui::ServiceRegistry::get_MenuManager()->OpenMenu(kEntryWindow, kEntryContent, parameters);
}

// The number is passed on as given, without the clamp of NextFloorNumber, and the level table must
// exist.
bool MainScreenController::PlayFloor(int32_t floorNumber)
{
    if (m_Entering)
        return false;
    const DungeonLevelRegistry& levels = Deref(ServiceRegistry::get_DungeonLevels());
    const std::string key = levels.KeyOfFloor(floorNumber);
    // Raised only after the key has been looked up, and before the coroutine starts, so a second
    // tap on the play button is refused from here on.
    m_Entering = true;
    StartCoroutine(PlayRoutine(floorNumber, key));
    return true;
}

// Closes the menus, opens the loading window, loads the floor, closes the menus again and starts
// the fight. The key is taken by value because the caller's string is gone after the first yield.
OrvanEngine::Enumerator MainScreenController::PlayRoutine(int32_t floorNumber, std::string levelKey)
{
    MainScreenLog("entering floor " + std::to_string(floorNumber) + " (" + levelKey + ")");
    {
        const OrvanEngine::Ref<MenuManager> manager = Ui::ServiceRegistry::get_MenuManager();
        // An empty result means there is nothing to wait for, so the routine yields only on a real
        // one. The loading window's opening and the second closing are handled alike.
        if (const auto closing = Deref(manager.Get()).CloseAllMenus())
            co_yield closing;
        auto parameters = OrvanEngine::New<LevelProgressBar::InputParameters>();
        if (const auto opening = manager->OpenMenuWhenFree(kLoadingWindow, 0, parameters))
            co_yield opening;
    }
    // The bar is optional: if the window is missing or is not a progress bar, the floor loads all
    // the same, just without progress shown.
    OrvanEngine::Ref<LevelProgressBar> bar = Deref(Ui::ServiceRegistry::get_MenuManager().Get()).GetMenu(kLoadingWindow).As<LevelProgressBar>();
    if (bar)
        MainScreenLog("loading window open with a tip \"" + bar->get_Tip() + "\"");
    // The bar is captured by value, so the handler stored in the operation holds its own reference
    // and does not depend on this routine's locals.
    FloorLoadProgressHandler progress = [bar](float value) {
        if (bar)
            bar->SetProgress(value);
    };
    // The load gives no result back to this routine. Whether it worked is read from the model
    // afterwards: there must be a current floor, and it must be in its Start phase.
    co_yield Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<EnterFloorOperation>(levelKey, floorNumber, false, progress), 0.0f);
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    MainScreenLog(floor && floor->phase == static_cast<int32_t>(FloorPhase::Start) ? "floor " + std::to_string(floor->floorNumber) + " is in play"
                                                                                : "the entry of floor " + std::to_string(floorNumber) + " did not finish");
    // Runs after a failed entry as well, so the loading window does not stay on screen.
    if (const OrvanEngine::Ref<MenuManager> manager = Ui::ServiceRegistry::get_MenuManager())
    {
        if (const auto closing = manager->CloseAllMenus())
            co_yield closing;
        MainScreenLog("the menus are closed, top menu " + std::to_string(manager->GetTopMenuId()));
    }
    // The floor in play goes straight into its fight: the play button asked for it.
    if (floor && floor->phase == static_cast<int32_t>(FloorPhase::Start))
    {
        MainScreenLog("the fight on floor " + std::to_string(floorNumber) + " begins");
        // The routine waits for the change to the Fight phase, so m_Entering still holds back the
        // banner and the notices until it is done.
        co_yield Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Fight, 0.0f), 0.0f);
    }
    // Lowered on both outcomes. After an entry that left no current floor, Update can then offer
    // the floor again.
    m_Entering = false;
}
} // namespace Game
