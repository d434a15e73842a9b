#include "Game/Bootstrap/UiPreviewMenus.h"

#include <memory>
#include <string>
#include <utility>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "ScriptApi/System.h"

namespace Game::Ui
{
void PreviewResultsMenu::Open(std::any)
{
    Log(std::string(kLogPrefix) + "the results open");
    m_View.Show();
}

void PreviewResultsMenu::Close() { Log(std::string(kLogPrefix) + "the results close"); }

void PreviewBannerMenu::Open(std::any parameters)
{
    Log(std::string(kLogPrefix) + "the stage banner opens");
    m_View.Show(std::move(parameters));
}

void PreviewBannerMenu::Close() { Log(std::string(kLogPrefix) + "the stage banner closes"); }

void PreviewHud::Awake()
{
    if (!ServiceRegistry::get_Events())
        ServiceRegistry::set_Events(std::make_shared<UiEventHub>());
    // The widget's texts: a localiser that has loaded nothing yet loads the device's language.
    if (TextLocalizer* localizer = Core::ServiceRegistry::get_Localizer(); localizer && !localizer->get_IsLoaded())
        localizer->SetLanguage(OrvanEngine::SystemLanguage::Unknown);
}

void RegisterPreviewMenuClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    img.Class<PreviewResultsMenu>("Ui", "PreviewResultsMenu").Base<MonoBehaviour>();
    img.Class<PreviewBannerMenu>("Ui", "PreviewBannerMenu").Base<MonoBehaviour>();
    img.Class<PreviewHud>("Ui", "PreviewHud").Base<MonoBehaviour>().Method("Awake", &PreviewHud::Awake);
}
} // namespace Game::Ui
