/*
 * Plays the timed sequences round a floor's boss as coroutines that wait, act on the HUD or the
 * hero, and then ask for the next floor phase. The banner step leads to the panel step and that
 * one to the fight, while the defeated routine pauses a running fight and gives it back. Each
 * holds on to the floor it started on, and the phase changes go through HandPhaseIfStill, which
 * drops a request that comes too late. BossBanner stands apart from the phases: it keeps a name
 * and looks the boss up again when it completes.
 */
#include "Game/Tutorials/BossRoutines.h"

#include <memory>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Hud/CharacterViews/CharacterSoundView.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/MainScreen/BannerOverlay.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "Game/Tutorials/FloorRoutines.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Tutorials/TutorialScreenOverlay.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace TutorialRoutines
{
namespace
{
void BossLog(const std::string& text) { Log(std::string(TutorialRunner::kLogPrefix) + text); }

// Null when no game is registered or when it is not a GameModel, so callers either test the result
// or pass it through Deref.
GameModel* BossModel() { return dynamic_cast<GameModel*>(ServiceRegistry::get_Game()); }

// Without a state service the game counts as not blocked.
bool GameBlocked()
{
    const OrvanEngine::Ref<StateService> state = ServiceRegistry::get_StateService();
    return state && state->IsBlocked();
}

// Asks for the next phase only while the given floor is still current and still in the phase being
// answered. The routines wait between their steps, so the floor or its phase may have changed
// meanwhile, and a late step would otherwise overwrite the newer phase. The request goes to the
// coroutine service with no delay and is not waited for here.
void HandPhaseIfStill(const std::shared_ptr<FloorState>& floor, FloorPhase answered, FloorPhase next)
{
    GameModel* model = BossModel();
    if (!floor || !model || model->currentFloor != floor || floor->phase != static_cast<int32_t>(answered))
    {
        BossLog("phase " + std::to_string(static_cast<int32_t>(next)) + " not set: the floor moved on");
        return;
    }
    Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<KindValueArgs>(next, 0.0f), 0.0f);
}

// An empty key, an unknown key and a missing registry all give an empty name; the banner then
// plays with a blank subtitle.
std::string PrototypeName(const std::string& key)
{
    const CharacterPrototypeRegistry* prototypes = ServiceRegistry::get_CharacterPrototypes();
    const CharacterPrototypeRef* prototype = prototypes && !key.empty() ? prototypes->Items().TryGet(key) : nullptr;
    return prototype && *prototype ? LocalizedText::Get((*prototype)->DisplayName) : std::string();
}

void PlayBannerSound()
{
    if (Hud::IGameAudio* audio = Hud::CurrentGameAudio())
        audio->PlayById(kBossBannerSound, Hud::PlayParams());
}
} // namespace

std::string FloorBannerTitle(bool hasContent, const StreakRecord& streak)
{
    std::string title = ToUpperInvariant(LocalizedText::Get(hasContent ? kFloorBannerContentKey : kFloorBannerKey));
    // floorCounter counts from zero and the title from one: a counter of 1 with 5 floors granted
    // reads 2/5.
    if (streak.active)
        title += " " + std::to_string(streak.floorCounter + 1) + "/" + std::to_string(streak.floorsGranted);
    return title;
}

// The pointer is borrowed from the battlefield's list, so it is good only while something still
// owns the character.
Character* FindFloorBoss(const FloorState& floor)
{
    if (!floor.battlefield)
        return nullptr;
    for (const CharacterRef& character : floor.battlefield->characters)
        if (character && !character->IsDead && IsFloorBoss(*character))
            return character.get();
    return nullptr;
}

// Uses the same test as FindFloorBoss, so it is 0 exactly when that one finds nobody; change the
// two together.
int32_t CountLiveBosses(const FloorState& floor)
{
    int32_t count = 0;
    if (floor.battlefield)
        for (const CharacterRef& character : floor.battlefield->characters)
            if (character && !character->IsDead && IsFloorBoss(*character))
                ++count;
    return count;
}

void ShowBossOnHud(const Character* boss)
{
    BossLog(boss ? "the HUD's character panel shows " + boss->Name : std::string("the HUD's character panel is hidden"));
    // The HUD's character panel is its progress panel's boss bar.
    if (const OrvanEngine::Ref<Hud::HudController> hud = Hud::HudController::Current(); hud && hud->Progress)
        hud->Progress->SetCharacter(boss);
}

BossDefeatedPlan PlanBossDefeated(bool noKiller, bool blocked, bool fightInPlay)
{
    BossDefeatedPlan plan;
    plan.pause = fightInPlay && !blocked;
    plan.caption = noKiller;
    plan.cameraMove = !blocked;
    // A blocked game skips the camera's second, so the caption needs a wait of its own to stay
    // readable.
    plan.holdCaption = noKiller && blocked;
    return plan;
}

OrvanEngine::Enumerator FloorBannerStep::Run()
{
    GameModel& model = Deref(BossModel());
    // The shared pointer keeps the floor readable after the waits, even if the model has dropped
    // it by then.
    const std::shared_ptr<FloorState> floor = model.currentFloor;
    Player& player = Deref(model.get_Player());
    GAME_RUN_TO_END(Wait()(kBannerCalm));
    const std::string title = FloorBannerTitle(Deref(floor.get()).get_HasContent(), player.streak);
    const std::string subtitle = PrototypeName(floor->bossKey.empty() ? floor->name : floor->bossKey);
    PlayBannerSound();
    BossLog("the boss stage's banner shows \"" + title + "\" and \"" + subtitle + "\"");
    if (const OrvanEngine::Ref<Hud::HudController> hud = Hud::HudController::Current())
        if (const OrvanEngine::Ref<BannerOverlay> banner = hud->get_Banner())
            banner->Play(title, subtitle, BannerOverlay::kStamp, OrvanEngine::Color(1, 1, 1, 1), 0.0f, 1.0f);
    // The hero is looked up after this wait, so the heal goes to whoever is active at that moment.
    GAME_RUN_TO_END(Wait()(kBannerAfterShow));
    // The fight begins with the hero at full health (the heal clamps to the maximum).
    if (Character* hero = player.get_ActiveCharacter(); hero && !hero->IsDead)
        CharacterOps::Heal(hero, 0, hero->GetMaxHealth(true));
    // With the 0.5 and 0.1 seconds before it, the next phase is asked for about 2.6 seconds after
    // the start.
    GAME_RUN_TO_END(Wait()(kBannerHold));
    HandPhaseIfStill(floor, FloorPhase::Advance, FloorPhase::Reward);
}

// The wait for characters also ends when the floor is left, so the step cannot hang on an
// abandoned floor. A floor with no battlefield is not waited for at all.
OrvanEngine::Enumerator BossPanelStep::Run()
{
    GameModel& model = Deref(BossModel());
    const std::shared_ptr<FloorState> floor = model.currentFloor;
    const FloorState& state = Deref(floor.get());
    // The boss comes with the phase; a battlefield still empty is waited for.
    while (state.battlefield && state.battlefield->characters.empty() && model.currentFloor == floor)
        co_yield nullptr;
    // With no living boss this passes null and hides the panel; the step still goes on to the
    // fight.
    ShowBossOnHud(FindFloorBoss(state));
    GAME_RUN_TO_END(Wait()(kBossPanelWait));
    HandPhaseIfStill(floor, FloorPhase::Reward, FloorPhase::Fight);
}

OrvanEngine::Enumerator BossDefeatedRoutine::Run(bool noKiller)
{
    GameModel& model = Deref(BossModel());
    const std::shared_ptr<FloorState> floor = model.currentFloor;
    // A finished floor is not resumed: its end plays next.
    const bool inPlay = floor && floor->phase == static_cast<int32_t>(FloorPhase::Fight) && floor->battlefield && !floor->battlefield->finished;
    // The blocked state is read once, here: a game that becomes blocked during the waits below
    // does not change the plan.
    const BossDefeatedPlan plan = PlanBossDefeated(noKiller, GameBlocked(), inPlay);
    if (plan.pause)
        HandPhaseIfStill(floor, FloorPhase::Fight, FloorPhase::Skip);
    TutorialScreenOverlay* overlay = TutorialScreenOverlay::Current();
    if (plan.caption)
    {
        const std::string caption = ToUpperInvariant(LocalizedText::Get(kBossDownKey));
        BossLog("the boss-down caption shows \"" + caption + "\"");
        if (overlay && overlay->CaptionGroup)
        {
            overlay->SetCaption(caption);
            overlay->CaptionGroup->FadeIn(1.0f, 0.0f);
        }
    }
    // The camera's way back to the floor takes the second the caption shows.
    if (plan.cameraMove)
        GAME_RUN_TO_END(Wait()(1.0f));
    // A pause implies the camera move, so the fight is given back about 1.5 seconds after the
    // start, and only if the floor is then in Skip.
    if (plan.pause)
    {
        GAME_RUN_TO_END(Wait()(0.5f));
        HandPhaseIfStill(floor, FloorPhase::Skip, FloorPhase::Fight);
    }
    if (plan.caption)
    {
        if (plan.holdCaption)
            GAME_RUN_TO_END(Wait()(1.0f));
        // The runner's overlay may have gone with the scene meanwhile.
        overlay = TutorialScreenOverlay::Current();
        if (overlay && overlay->CaptionGroup)
            overlay->CaptionGroup->FadeOut(0.5f, 0.0f);
    }
}
} // namespace TutorialRoutines

// The base is built before m_BossName, so Deref meets the pointer before boss->Name reads it.
BossBanner::BossBanner(Character* boss)
    : ResultNotice(ToUpperInvariant(LocalizedText::Get(TutorialRoutines::kBossBannerKey)), LocalizedText::Get(Deref(boss).get_DisplayName()),
                   TutorialRoutines::kBossBannerSound),
      m_BossName(boss->Name)
{
    set_Stamp(true);
    set_ResumeCombat(true);
    set_Heal(true);
}

std::shared_ptr<BossBanner> BossBanner::Create(Character* boss) { return std::make_shared<BossBanner>(boss); }

// Matches by name among the living only. If several share the name, the last in the list is shown,
// and with no match the panel is hidden.
void BossBanner::OnCompleted()
{
    GameModel* model = TutorialRoutines::BossModel();
    const FloorState* floor = model ? model->currentFloor.get() : nullptr;
    const Character* shown = nullptr;
    if (floor && floor->battlefield)
        for (const CharacterRef& character : floor->battlefield->characters)
            if (character && !character->IsDead && character->Name == m_BossName)
                shown = character.get();
    TutorialRoutines::ShowBossOnHud(shown);
}
} // namespace Game
