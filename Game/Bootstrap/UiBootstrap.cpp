#include "Game/Bootstrap/UiBootstrap.h"

#include <memory>

#include "Game/Bootstrap/RatingPrompt.h"
#include "Game/Bootstrap/UiModePorts.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "ScriptApi/GameObject.h"

namespace Game::Ui
{
using namespace OrvanEngine;

Enumerator UiBootstrap::SetupRoutine(bool)
{
    // A restart runs the set-up again: the hub and its subscribers stay.
    if (!ServiceRegistry::get_Events())
        ServiceRegistry::set_Events(std::make_shared<UiEventHub>());
    if (!ServiceRegistry::get_Input())
        ServiceRegistry::set_Input(std::make_shared<InputController>());
    if (!ServiceRegistry::get_RatingPrompt())
    {
        auto prompt = std::make_shared<RatingPrompt>();
        prompt->Initialize();
        ServiceRegistry::set_RatingPrompt(std::move(prompt));
    }
    // The survival mode's screens, toasts and feature panel, before the mode is built on GameReady.
    UiModePorts::Publish(ModePorts::Current());
    // The screens need texts: a localiser that has loaded nothing yet loads the device's language.
    if (TextLocalizer* localizer = Core::ServiceRegistry::get_Localizer(); localizer && !localizer->get_IsLoaded())
        localizer->SetLanguage(OrvanEngine::SystemLanguage::Unknown);
    co_return;
}
} // namespace Game::Ui
