/*
 * Two coroutines turn the view to the boss and back to the floor. The boss routine sets the Skip
 * phase, waits for the camera, plays the sound and banner, holds, and then sets the Fight phase,
 * while the floor routine only chooses a preset and applies it. Both reach the camera through the
 * published preset controller, and without one they log the fact and carry on.
 */
#include "Game/Tutorials/ViewRoutines.h"

#include <memory>
#include <string>

#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Hud/CharacterViews/CharacterSoundView.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/MainScreen/BannerOverlay.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Tutorials/BossRoutines.h"
#include "Game/Tutorials/FloorRoutines.h"
#include "Game/Tutorials/RoutineHelpers.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Color.h"

namespace Game::TutorialRoutines
{
namespace
{
// The preset for the key made the controller's target and applied over the move's time.
void TurnViewTo(const char* key)
{
    IModeViewPresets* presets = CurrentViewPresets();
    if (!presets)
    {
        tutorial_routine_detail::RoutineLog(std::string("no view presets to turn to \"") + key + "\"");
        return;
    }
    presets->SetTarget(presets->FindPreset(key));
    presets->Apply(kViewMoveSeconds);
}
} // namespace

IModeViewPresets* CurrentViewPresets() { return ModePorts::Current().viewPresets.get(); }

OrvanEngine::Enumerator BossViewRoutine::Run()
{
    using namespace tutorial_routine_detail;
    GameModel& model = RoutineModel();
    // A shared copy, since the routine is suspended several times below: it keeps the floor alive
    // for the later phase test even when the model has moved to another floor.
    const std::shared_ptr<FloorState> floor = model.currentFloor;
    const Player* player = model.get_Player();
    const Character* hero = player ? ActiveHeroOf(*player) : nullptr;
    if (!floor || !hero || hero->IsDead)
    {
        RoutineLog("the boss view is not taken: no hero stands on a floor");
        co_return;
    }
    // Set before the camera moves; the test after the hold expects to find the floor still in this
    // phase.
    co_yield RoutineCoroutines().RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Skip, 0.0f), 0.0f);
    // The banner waits for the camera's move to the boss view.
    if (IModeViewPresets* presets = CurrentViewPresets())
    {
        // The transition is run to its end here, unlike the Apply in TurnViewTo, which is not
        // waited for. Without presets the else branch comes down to TurnViewTo's log line.
        presets->SetTarget(presets->FindPreset(kBossViewPreset));
        GAME_RUN_TO_END(presets->CreateTransition(kViewMoveSeconds));
    }
    else
        TurnViewTo(kBossViewPreset);
    // Sound, HUD and banner are each optional: a missing one skips its own part, and the hold and
    // the phase change still follow.
    if (Hud::IGameAudio* audio = Hud::CurrentGameAudio())
        audio->PlayById(kBossBannerSound, Hud::PlayParams());
    const std::string title = ToUpperInvariant(LocalizedText::Get(kBossViewTitleKey));
    const std::string subtitle = LocalizedText::Get(kBossViewSubtitleKey);
    RoutineLog("the boss view's banner shows \"" + title + "\" and \"" + subtitle + "\"");
    if (Hud::HudController* hud = RoutineHud())
        if (const OrvanEngine::Ref<BannerOverlay> banner = hud->get_Banner())
            banner->Play(title, subtitle, BannerOverlay::kStamp, OrvanEngine::Color(1, 1, 1, 1), 0.0f, 1.0f);
    GAME_RUN_TO_END(Wait()(kBossViewHold));
    // The HUD has no boss-view element of its own yet: its showing is the log line.
    RoutineLog("the HUD's boss-view element is shown");
    // The floor may have been replaced or changed phase during the waits. Fight is set only if the
    // floor from the start is still current and still in Skip, so a late routine doesn't push
    // another floor into the fight.
    if (RoutineModel().currentFloor != floor || floor->phase != static_cast<int32_t>(FloorPhase::Skip))
    {
        RoutineLog("phase 4 not set: the floor moved on");
        co_return;
    }
    co_yield RoutineCoroutines().RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Fight, 0.0f), 0.0f);
}

OrvanEngine::Enumerator FloorViewRoutine::Run()
{
    using namespace tutorial_routine_detail;
    // A plain pointer is enough because nothing below suspends the routine while it is in use.
    const FloorState* floor = RoutineModel().get_CurrentFloor();
    // A floor in its Outro phase counts as out of play, so its view is not touched.
    if (!floor || !floor->battlefield || floor->phase == static_cast<int32_t>(FloorPhase::Outro))
    {
        RoutineLog("the floor's view is left as it is: no floor in play");
        co_return;
    }
    RoutineLog("the HUD's boss-view element is hidden");
    // The floor's own view; one whose table names none goes back to the standard floor's.
    TurnViewTo(floor->viewPreset.empty() ? kFloorViewPreset : floor->viewPreset.c_str());
    co_return;
}
} // namespace Game::TutorialRoutines
