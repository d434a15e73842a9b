/*
 * Runs confirmation menus that spend one of a hero counter and then start an effect. The menu that
 * opened them must be a content popup: its content is filled in on opening, and its action button
 * is hooked to the confirmation until closing. A refresh greys that button by the same IsAllowed
 * test that a confirm repeats before spending. The two concrete menus supply that test and the
 * follow-up, which runs after the counter has dropped and before the menu closes.
 */
#include "Game/Heroes/CounterConfirmMenus.h"

#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CounterOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Gameplay/Services/StateServiceRequests.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "ScriptApi/System.h"
#include "UILibrary/Controls/Button.h"

namespace Game
{
namespace
{
// Null without a game, a player or a valid active index, so callers must check it. With three
// characters, indexes 0 to 2 pass, while -1 and 3 give null.
Character* ConfirmHero()
{
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    if (!player || player->activeCharacterIndex < 0 || player->activeCharacterIndex >= static_cast<int32_t>(player->characters.size()))
        return nullptr;
    return player->get_ActiveCharacter();
}

bool ConfirmManagerFree()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    return manager && !manager->get_IsBusy();
}
} // namespace

// Null when the opener is missing or is another kind of menu; the callers then leave the popup
// alone.
ContentPopupMenu* CounterConfirmMenu::Host() const { return dynamic_cast<ContentPopupMenu*>(Opener.Get()); }

void CounterConfirmMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    if (ContentPopupMenu* host = Host())
    {
        PopupContentDefinition definition;
        definition.TitleKey = TitleKey();
        definition.BodyKey = BodyKey();
        definition.Icon = SpriteRef(SpriteRef::kMainSheet, IconSprite());
        definition.ButtonLabelKey = "counters.confirm.button";
        host->SetContent(definition, true, nullptr, std::string(), nullptr, std::string());
    }
    Bind(true);
    Refresh();
}

void CounterConfirmMenu::OnClosed() { Bind(false); }

void CounterConfirmMenu::Bind(bool on)
{
    ContentPopupMenu* host = Host();
    // The m_Bound test keeps the listener single: a second one would call ConfirmFromButton twice
    // for one tap. It also makes a close without a bound listener do nothing.
    if (!host || !host->ActionButton || on == m_Bound)
        return;
    // Built anew on each call, so removal has to match the listener by its target and method, not
    // by a kept object.
    const OrvanEngine::ScriptAction<> action(OrvanEngine::RefTo(this), &CounterConfirmMenu::ConfirmFromButton);
    if (on)
        host->ActionButton->get_onClick()->AddListener(action);
    else
        host->ActionButton->get_onClick()->RemoveListener(action);
    m_Bound = on;
}

void CounterConfirmMenu::OnRefresh()
{
    ContentPopupMenu* host = Host();
    if (!host || !host->ActionButton)
        return;
    const bool allowed = IsAllowed();
    host->ActionButton->set_interactable(allowed);
    // The null material takes off the disabled one that an earlier refresh may have set.
    if (const auto image = SoftCast<OrvanEngine::UI::Graphic>(host->ActionButton->get_targetGraphic()))
        image->set_material(allowed ? nullptr : Ui::ServiceRegistry::get_DisabledMaterial());
    Log("Counter confirmation " + std::to_string(MenuId()) + ": " + (allowed ? "can spend" : "cannot spend") + " one of " +
        std::to_string(ConfirmHero() ? CharacterOps::GetValue(*ConfirmHero(), CounterKind()) : 0));
}

bool CounterConfirmMenu::OnCancel()
{
    if (!ConfirmManagerFree())
        return false;
    Ui::ServiceRegistry::get_MenuManager()->CloseMenu(true);
    return true;
}

bool CounterConfirmMenu::OnConfirm()
{
    if (!ConfirmManagerFree())
        return false;
    // Tested again here because the state may have changed since the button was last refreshed.
    if (!IsAllowed())
    {
        Log("Counter confirmation " + std::to_string(MenuId()) + ": refused, nothing spent");
        return false;
    }
    // Not null here: both IsAllowed overrides refuse without a hero.
    Character* hero = ConfirmHero();
    CharacterOps::AddValue(hero, CounterKind(), -1);
    Log("Counter confirmation " + std::to_string(MenuId()) + ": spent one, " + std::to_string(CharacterOps::GetValue(*hero, CounterKind())) + " left");
    FollowUp();
    Ui::ServiceRegistry::get_MenuManager()->CloseMenu(true);
    return true;
}

bool HeroCounterConfirmMenu::IsAllowed() const
{
    const Character* hero = ConfirmHero();
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    const TutorialRunner* runner = TutorialRunner::Current();
    const OrvanEngine::Ref<StateService> state = ServiceRegistry::get_StateService();
    // The checks on hero and floor come first because the return below dereferences both. A
    // running tutorial or an already active state service also refuses.
    if (!hero || !floor || !floor->definition || (runner && runner->get_IsRunning()) || StateServiceRequests::IsActive(state.Get()))
        return false;
    // Both must hold: a counter of 2 outside the Fight phase is still refused.
    return CharacterOps::GetValue(*hero, 1) > 0 && floor->phase == static_cast<int32_t>(FloorPhase::Fight);
}

void HeroCounterConfirmMenu::FollowUp() { StateServiceRequests::Trigger(ServiceRegistry::get_StateService().Get()); }

bool RunStartConfirmMenu::IsAllowed() const
{
    const Character* hero = ConfirmHero();
    return hero && CharacterOps::GetValue(*hero, 3) > 0;
}

void RunStartConfirmMenu::FollowUp()
{
    // IsAllowed found its hero through this same model, so a confirm gets here only with a game
    // present.
    IGameModel& model = Deref(ServiceRegistry::get_Game());
    const bool started = CounterOps::StartRun(model.get_CurrentFloor(), model.get_Player(), CounterOps::RunAmount());
    Log(std::string("Counter confirmation 61: ") +
        (started ? "a run of " + std::to_string(CounterOps::RunAmount()) + " floors starts" : std::string("a run is already under way")));
}
} // namespace Game
