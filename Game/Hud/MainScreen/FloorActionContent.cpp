/*
 * Puts the start of a floor's action behind a single button and keeps gameplay input off until
 * that button is pressed. OnOpened, OnStartClicked and LateUpdate share one flag, m_Used: opening
 * clears it, an accepted click sets it, and LateUpdate acts only while it is clear. The floor is
 * looked up at each step rather than stored, so opening and clicking each judge the floor then in
 * play.
 */
#include "Game/Hud/MainScreen/FloorActionContent.h"

#include <memory>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
// The floor is read from GameModel's own field, hence the cast; another kind of model, or none,
// gives an empty pointer, which callers treat as no floor.
std::shared_ptr<FloorState> FloorActionFloor()
{
    auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    return model ? model->currentFloor : nullptr;
}

void FloorActionInput(bool on)
{
    if (const OrvanEngine::Ref<GameplayInput> input = ServiceRegistry::get_Input())
        input->set_Enabled(on);
}
} // namespace

void FloorActionContent::OnAwake()
{
    if (StartButton)
        StartButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &FloorActionContent::OnStartClicked));
    if (StartLabel)
        StartLabel->set_text(OrvanEngine::String::New(ToUpperInvariant(LocalizedText::Get(kStartKey))));
}

void FloorActionContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    m_Used = false;
    const std::shared_ptr<FloorState> floor = FloorActionFloor();
    // Without a floor (or its definition) there is nothing to start.
    const bool usable = floor && floor->definition && !FloorState::IsStandardFloor(*floor);
    if (StartButton)
        StartButton->set_interactable(usable);
    // The start button is this content's only control.
    if (auto* popup = dynamic_cast<ContentPopupMenu*>(Opener.Get()))
        popup->HideOwnControls();
    FloorActionInput(true);
    // usable is true only with a floor, so floorNumber is not read through an empty pointer.
    Log(std::string(kLogPrefix) + (usable ? "floor " + std::to_string(floor->floorNumber) + " waits for its start" : std::string("nothing to start here")));
    Refresh();
}

void FloorActionContent::OnRefresh()
{
    if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()))
        window->SetTitle(ToUpperInvariant(LocalizedText::Get(kTitleKey)), std::string(), std::string());
}

void FloorActionContent::OnStartClicked()
{
    const std::shared_ptr<FloorState> floor = FloorActionFloor();
    ICoroutineService* coroutines = ServiceRegistry::get_Coroutines();
    // Tested again because the floor may have changed since the opening; a refused click leaves
    // m_Used clear, so a later one can still succeed.
    if (m_Used || !floor || !floor->definition || FloorState::IsStandardFloor(*floor) || !coroutines)
        return;
    Log(std::string(kLogPrefix) + "the action of floor " + std::to_string(floor->floorNumber) + " starts");
    coroutines->RunDelayed(std::make_shared<ObjectKindArgs>(floor, 0), 0.0f);
    if (StartButton)
        StartButton->set_interactable(false);
    m_Used = true;
}

void FloorActionContent::LateUpdate()
{
    // Repeated each frame so that input switched on elsewhere, as OnOpened itself does, goes off
    // again.
    if (!m_Used)
        FloorActionInput(false);
}
} // namespace Game
