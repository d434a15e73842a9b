/*
 * Plays the rebirth as one coroutine, from the old floor's outro to the reveal of the new floor.
 * The order matters: the white has to cover the screen before the loading window opens, and the
 * floor to enter is read from the player only after the ascension. Overlay, fader and menus are
 * looked up again step by step instead of being kept for the whole routine, and a missing one
 * skips its step.
 */
#include "Game/Tutorials/RebirthRoutine.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorEntry.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/AscensionOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/MainScreen/LevelProgressBar.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Screens/Widgets/MaterialFader.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "Game/Tutorials/FloorRoutines.h"
#include "Game/Tutorials/RoutineHelpers.h"
#include "Game/Tutorials/TutorialScreenOverlay.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Time.h"

namespace Game::TutorialRoutines
{
namespace
{
// The hero is looked up on each call, so the call after the ascension acts on whoever is active
// then. Without a player, an active hero or a view for it, nothing happens.
void ShowHeroView(bool shown)
{
    GameModel& model = tutorial_routine_detail::RoutineModel();
    const Player* player = model.get_Player();
    Character* hero = player ? tutorial_routine_detail::ActiveHeroOf(*player) : nullptr;
    if (const OrvanEngine::Ref<CharacterView> view = hero ? SceneViewManager::FindView(hero) : nullptr)
        view->SetVisible(shown);
}

std::string RebirthDigits(float value, int digits)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, static_cast<double>(value));
    return text;
}

// A grey level at full alpha: 0 is black, 1 is white.
OrvanEngine::Color RebirthOverlayColour(float white) { return OrvanEngine::Color(white, white, white, 1.0f); }
} // namespace

OrvanEngine::Enumerator RebirthRoutine::Run(std::optional<int32_t> startFloor)
{
    using namespace tutorial_routine_detail;
    GameModel& model = RoutineModel();
    const std::shared_ptr<Player> player = model.player;
    Deref(player.get());
    std::shared_ptr<FloorState> floor = model.currentFloor;
    Deref(floor.get());
    RoutineLog("the rebirth leaves floor " + std::to_string(floor->floorNumber) +
               (startFloor ? " for floor " + std::to_string(*startFloor) : std::string(" for the floor the ascension chooses")));
    co_yield RoutineCoroutines().RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Outro, 0.0f), 0.0f);
    if (const OrvanEngine::Ref<MenuManager> menus = RoutineMenus())
        if (const auto closing = menus->CloseAllMenus())
            co_yield closing;
    if (Hud::HudController* hud = RoutineHud())
    {
        while (hud->get_IsAnimating())
            co_yield nullptr;
        hud->Show(false, false);
    }
    // Waits for the hiding just started. Looking the HUD up after each frame ends the wait if it
    // has gone meanwhile.
    for (Hud::HudController* hud = RoutineHud(); hud && hud->get_IsAnimating(); hud = RoutineHud())
        co_yield nullptr;
    GAME_RUN_TO_END(Wait()(0.4f));

    // The hero glows and vanishes.
    ScreenSounds::PlayById(kGlowSound);
    GAME_RUN_TO_END(Wait()(kGlowSeconds));
    ShowHeroView(false);
    RoutineLog("the hero's view is hidden");
    GAME_RUN_TO_END(Wait()(0.5f));
    ScreenSounds::PlayById(kRiseSound);
    GAME_RUN_TO_END(Wait()(0.6f));

    // The screen darkens, then turns white as the swirl speeds up.
    if (TutorialScreenOverlay* overlay = TutorialScreenOverlay::Current())
    {
        overlay->SetOverlayColour(RebirthOverlayColour(0.0f));
        overlay->SetOverlay(true, kDarkenSeconds);
    }
    GAME_RUN_TO_END(Wait()(0.4f));
    // By the numbers: at 0.75 of 2.5 seconds, so after about 1.875, the white starts and takes
    // 0.5, ending near 2.375, just before the swirl does. A busy fader delays that start, which is
    // why the loops after this one may still have work.
    CountdownTimer swirl(RebirthSwirl::kSeconds);
    bool whiteStarted = false;
    bool curtainCovers = false;
    float whiteElapsed = 0.0f;
    // Capped at the full fade time so the grey level stays at or below 1: after 0.25 of 0.5
    // seconds it is 0.5.
    const auto stepWhite = [&](float frame) {
        whiteElapsed = std::min(whiteElapsed + frame, kWhiteFadeSeconds);
        if (TutorialScreenOverlay* overlay = TutorialScreenOverlay::Current())
            overlay->SetOverlayColour(RebirthOverlayColour(whiteElapsed / kWhiteFadeSeconds));
    };
    while (!swirl.get_IsFinished())
    {
        const float progress = swirl.get_Progress();
        const Ui::IScreenFader* fader = Ui::ServiceRegistry::get_ScreenFader();
        if (RebirthSwirl::StartsWhite(progress, fader && fader->get_IsFading(), whiteStarted))
        {
            whiteStarted = true;
            // The curtain covers in white over the overlay's own fade; it is taken away once the overlay is white.
            if (auto* curtain = dynamic_cast<MaterialFader*>(Ui::ServiceRegistry::get_ScreenFader()))
                curtainCovers = static_cast<bool>(curtain->CoverWhite(kWhiteFadeSeconds, 0.0f));
            RoutineLog("the fade to white starts at progress " + RebirthDigits(progress, 3) + ", the swirl's emission " +
                       RebirthDigits(RebirthSwirl::Emission(progress), 1) + " and gravity " + RebirthDigits(RebirthSwirl::Gravity(progress), 0) +
                       ", at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
        }
        const float frame = OrvanEngine::Time::get_deltaTime();
        if (whiteStarted)
            stepWhite(frame);
        swirl.Tick(frame);
        co_yield nullptr;
    }
    // Finishes a white that started late: begun at progress 0.9, or 2.25 seconds, it has run 0.25
    // when the swirl ends and needs 0.25 more here. One that never started is skipped.
    while (whiteStarted && whiteElapsed < kWhiteFadeSeconds)
    {
        stepWhite(OrvanEngine::Time::get_deltaTime());
        co_yield nullptr;
    }
    // Waits only for the cover this routine asked for; a fade that something else runs on the
    // fader does not hold it up.
    for (const Ui::IScreenFader* fader = Ui::ServiceRegistry::get_ScreenFader(); curtainCovers && fader && fader->get_IsFading();
         fader = Ui::ServiceRegistry::get_ScreenFader())
        co_yield nullptr;
    // Sets full white outright, which also covers the case where the fader stayed busy and no fade
    // ran. It has to come before the curtain is taken away, or the scene could show in between.
    if (TutorialScreenOverlay* overlay = TutorialScreenOverlay::Current())
    {
        overlay->SetOverlayColour(RebirthOverlayColour(1.0f));
        overlay->SetOverlay(true, 0.0f);
    }
    if (auto* curtain = dynamic_cast<MaterialFader*>(Ui::ServiceRegistry::get_ScreenFader()); curtain && curtainCovers)
        curtain->RevealWhite(0.0f, 0.0f);
    RoutineLog("the screen is white at frame " + std::to_string(OrvanEngine::Time::get_frameCount()) + ", the swirl's emission " +
               RebirthDigits(RebirthSwirl::Emission(swirl.get_Progress()), 1));

    // Behind the loading window: the floor left, the player started again and saved, its floor entered.
    auto parameters = OrvanEngine::New<LevelProgressBar::InputParameters>();
    if (const OrvanEngine::Ref<MenuManager> menus = RoutineMenus())
        if (const auto opening = menus->OpenMenuWhenFree(kLoadingWindow, 0, parameters))
            co_yield opening;
    RoutineLog("the loading window " + std::to_string(kLoadingWindow) + " is open");
    co_yield RoutineCoroutines().RunDelayed(std::make_shared<ObjectKindArgs>(floor, 0), 0.0f);
    // The old floor is not needed after the operation above; dropping the reference keeps this
    // routine from holding it alive while the next floor is entered.
    floor.reset();
    // Ascend first, save second: the save then holds the player as the ascension left them, and
    // the floor number below is read from the same state.
    AscensionOps::Ascend(player.get(), startFloor);
    SaveOps::Save(player.get());
    // The index counts from 0 and floor numbers from 1, so index 0 enters floor 1.
    const int32_t number = player->GetFloorIndex(false) + 1;
    const std::string key = Deref(ServiceRegistry::get_DungeonLevels()).KeyOfFloor(number);
    RoutineLog("the player is saved at floor index " + std::to_string(number - 1) + "; floor " + std::to_string(number) + " (" + key + ") is entered");
    co_yield RoutineCoroutines().RunDelayed(std::make_shared<EnterFloorOperation>(key, number, false, nullptr), 0.0f);
    // Shown only after the wait for the floor's entry, while the white has not yet been lifted.
    ShowHeroView(true);
    GAME_RUN_TO_END(Wait()(0.4f));
    if (const OrvanEngine::Ref<MenuManager> menus = RoutineMenus())
        menus->CloseAllMenus();
    GAME_RUN_TO_END(Wait()(0.4f));

    // The white gives way to the new floor; the overlay is black again for the next restart.
    if (TutorialScreenOverlay* overlay = TutorialScreenOverlay::Current())
        if (const auto reveal = overlay->SetOverlay(false, kRevealSeconds))
            co_yield reveal;
    // Turned black only after the reveal has been waited for; earlier, the fading white would
    // darken on screen.
    if (TutorialScreenOverlay* overlay = TutorialScreenOverlay::Current())
        overlay->SetOverlayColour(RebirthOverlayColour(0.0f));
    const FloorState* now = RoutineModel().get_CurrentFloor();
    RoutineLog(now ? "floor " + std::to_string(now->floorNumber) + " is in play after the rebirth" : std::string("no floor is in play after the rebirth"));
}
} // namespace Game::TutorialRoutines
