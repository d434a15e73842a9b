#include "Game/Tutorials/ScreenSupport.h"

#include <cmath>
#include <string>
#include <utility>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Hud/CharacterViews/ViewPresetController.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuManager.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace Game
{
OrvanEngine::Enumerator OpenMenuTask::Execute()
{
    // Held throughout: a caller may drop the task once it has the routine.
    const OrvanEngine::Ref<OpenMenuTask> self = OrvanEngine::RefTo(this);
    // Kept: the registry's manager may be replaced by a restart while this waits.
    const OrvanEngine::Ref<MenuManager> menus = Ui::ServiceRegistry::get_MenuManager();
    MenuManager& manager = Deref(menus.Get());
    while (manager.get_IsBusy())
        co_yield nullptr;
    const OrvanEngine::Ref<CanvasMenuBase> top = manager.GetTopMenu();
    // The option a window shows is its content.
    if (top && top->MenuId() == self->MenuId && top->ShownContentId() == self->Option)
    {
        Log("Tutorial: menu " + std::to_string(self->MenuId) + " is on top already");
        co_return;
    }
    if (const MenuManager::Handle closing = manager.CloseAllMenus())
        co_yield closing;
    if (const MenuManager::Handle opening = manager.OpenMenu(self->MenuId, self->Option, self->Parameters, false, true, 0.0f))
        co_yield opening;
}

OrvanEngine::Enumerator ScreenSupport::ShopPanelRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    const OrvanEngine::Ref<OpenMenuTask> task = OrvanEngine::New<OpenMenuTask>(kShopMenu, 0, std::move(parameters));
    GAME_FORWARD_ROUTINE(task->Run());
}

OrvanEngine::Enumerator ScreenSupport::CloseWhenFree()
{
    const OrvanEngine::Ref<MenuManager> menus = Ui::ServiceRegistry::get_MenuManager();
    MenuManager& manager = Deref(menus.Get());
    while (manager.get_IsBusy())
        co_yield nullptr;
    manager.CloseMenu(true);
}

OrvanEngine::Enumerator TeaserView::FadeRoutine()
{
    // Held throughout: the view's owner may destroy it while it fades.
    const OrvanEngine::Ref<TeaserView> self = OrvanEngine::RefTo(this);
    const OrvanEngine::Ref<CanvasFader> fader = self->Fader;
    if (fader)
    {
        // An unusable time would leave the fade running for ever.
        const float seconds = std::isfinite(self->Duration) && self->Duration > 0 ? self->Duration : 0.0f;
        fader->FadeOut(seconds, 0.0f);
        while (fader->get_IsFading())
            co_yield nullptr;
    }
    self->m_Finished = true;
}

void DualImageView::Awake() { m_RectTransform = get_gameObject()->GetComponent<OrvanEngine::RectTransform>(); }

void DualImageView::Clear()
{
    if (First)
        First->set_sprite(nullptr);
    if (Second)
        Second->set_sprite(nullptr);
}

FloorViewBinder::FloorViewBinder(std::shared_ptr<Hud::ViewPresetController> controller) : m_Controller(std::move(controller))
{
    if (m_Hub.Join())
        Game::ServiceRegistry::get_Events()->add_FloorEntered(GameEvent001Handler::BindRaw<&FloorViewBinder::OnFloorEntered>(this));
}

void FloorViewBinder::Dispose()
{
    // A restart may have torn the hub down already: only the one still in the registry is told.
    if (m_Hub.Leave())
        Game::ServiceRegistry::get_Events()->remove_FloorEntered(GameEvent001Handler::BindRaw<&FloorViewBinder::OnFloorEntered>(this));
}

void FloorViewBinder::OnFloorEntered(FloorState* floor)
{
    if (!floor)
        return;
    const FloorState& entered = *floor;
    if (const OrvanEngine::Ref<StateService> state = Game::ServiceRegistry::get_StateService(); state && state->GetValue() == 1.0f)
        return;
    if (!entered.definition || entered.definition->get_FloorKind() == kModeFloorKind || !m_Controller)
        return;
    const std::string where = "floor " + std::to_string(entered.floorNumber);
    if (entered.viewPreset.empty())
    {
        Log(kLogPrefix + where + " has no view preset of its own");
        return;
    }
    Hud::ViewPresetController& presets = *m_Controller;
    presets.MakeCurrent(presets.FindPreset(entered.viewPreset));
    if (entered.get_SkipIntro())
    {
        presets.ApplyEffects();
        Log(kLogPrefix + where + " entered again in \"" + entered.viewPreset + "\": its effects mode " + std::to_string(presets.get_EffectsMode()) + " only");
        return;
    }
    presets.ApplyHudRect();
    presets.ApplyCamera(0.0f);
    presets.ApplyEffects();
    Log(kLogPrefix + where + " shown in \"" + entered.viewPreset + "\" at once: effects mode " + std::to_string(presets.get_EffectsMode()));
}

void StartFlagWatcher::Bind(Player& player)
{
    if (player.get_StartFlag())
    {
        Stop();
        return;
    }
    if (m_Hub.Join())
        Game::ServiceRegistry::get_Events()->add_FloorEntered(GameEvent001Handler::BindRaw<&StartFlagWatcher::OnFloorEntered>(this));
}

void StartFlagWatcher::Stop()
{
    // A restart may have torn the hub down already: only the one still in the registry is told.
    if (m_Hub.Leave())
        Game::ServiceRegistry::get_Events()->remove_FloorEntered(GameEvent001Handler::BindRaw<&StartFlagWatcher::OnFloorEntered>(this));
}

void StartFlagWatcher::OnFloorEntered(FloorState* floor)
{
    Player* player = m_Holder ? m_Holder->player : nullptr;
    if (!player)
        return;
    if (!player->startFlag)
    {
        player->startFlag = true;
        Log(std::string(kLogPrefix) + "floor " + std::to_string(floor ? floor->floorNumber : 0) + " is the player's first; the start flag is set");
    }
    Stop();
}

PlayerStartBinder::PlayerStartBinder(OrvanEngine::Ref<OrvanEngine::GameObject> root)
{
    m_Support->root = root;
    m_Support->holder = m_Holder;
    m_Watcher = std::make_unique<StartFlagWatcher>(m_Holder);
    m_Link = std::make_shared<PlayerStartLink>();
    m_Link->support = m_Support;
    m_Link->holder = m_Holder;
    Ui::ServiceRegistry::SetShared(Ui::UiService::PlayerStart, m_Link);
    m_Hub.Join();
    if (m_Start.Join())
        Game::ServiceRegistry::get_Events()->add_GameReady(GameEvent000Handler::BindRaw<&PlayerStartBinder::OnGameReady>(this));
}

void PlayerStartBinder::StopListening()
{
    if (m_Start.Leave())
        Game::ServiceRegistry::get_Events()->remove_GameReady(GameEvent000Handler::BindRaw<&PlayerStartBinder::OnGameReady>(this));
}

bool PlayerStartBinder::Rejoin()
{
    // Still the hub it joined; or none now, and no player of a gone game to let go.
    if (m_Disposed || m_Hub.On() || (!Game::ServiceRegistry::get_Events() && !m_Holder->player))
        return false;
    // The old hub went with its handlers (the watcher's too): nothing is taken off it.
    m_Hub.Join();
    const bool held = m_Holder->player != nullptr;
    m_Holder->player = nullptr;
    m_Support->player = nullptr;
    if (m_Start.Join())
        Game::ServiceRegistry::get_Events()->add_GameReady(GameEvent000Handler::BindRaw<&PlayerStartBinder::OnGameReady>(this));
    Log(std::string(StartFlagWatcher::kLogPrefix) + "a new game hub; " + (held ? "the earlier player is let go, " : "") + "the next game start hands one over");
    return true;
}

void PlayerStartBinder::Dispose()
{
    m_Disposed = true;
    StopListening();
    m_Hub.Leave();
    // Only its own link leaves the registry: a later binder's stays.
    if (m_Link && Ui::ServiceRegistry::GetShared(Ui::UiService::PlayerStart) == m_Link)
        Ui::ServiceRegistry::SetShared(Ui::UiService::PlayerStart, nullptr);
    m_Link.reset();
    if (m_Watcher)
        m_Watcher->Stop();
    // Whoever still holds the holder must not reach a player of a game that has gone.
    m_Holder->player = nullptr;
    m_Support->player = nullptr;
}

void PlayerStartBinder::OnGameReady()
{
    // A start without a player hands nothing over; the one with it follows.
    IGameModel* model = Game::ServiceRegistry::get_Game();
    Player* started = model ? model->get_Player() : nullptr;
    if (!started)
        return;
    StopListening();
    Player& player = *started;
    m_Holder->Set(&player);
    m_Support->player = &player;
    m_Watcher->Bind(player);
    Log(std::string(StartFlagWatcher::kLogPrefix) + "the player is handed to the screens; " +
        (player.get_StartFlag() ? "it has started before" : "its first floor entry sets the start flag"));
}

void RegisterScreenSupportClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<PlainButton>("Game", "PlainButton").Base<OrvanEngine::UI::Button>();
    img.Class<TeaserView>("Game", "TeaserView").Base<OrvanEngine::MonoBehaviour>().Field("Fader", &TeaserView::Fader).Field("Duration", &TeaserView::Duration);
    img.Class<DualImageView>("Game", "DualImageView")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("First", &DualImageView::First)
        .Field("Second", &DualImageView::Second)
        .Method("Awake", &DualImageView::Awake);
}
} // namespace Game
