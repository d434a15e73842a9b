/*
 * Wraps the logging views as menus that a preview scene can open and close, and supplies the
 * services such a scene may lack. Opening writes a log line first and then passes control to the
 * wrapped view, which raises its event so that a presenter can fill it. The Awake methods fill
 * only empty registry slots, so they can run in either order and leave services already set up in
 * place.
 */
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
namespace
{
// The previews' texts: a scene without the app's start-up gets a localiser of its own.
void EnsurePreviewTexts()
{
    if (!Core::ServiceRegistry::get_Localizer())
        Core::ServiceRegistry::set_Localizer(std::make_shared<TextLocalizer>());
    // Reads the slot again, since the line above may just have filled it; a localiser that is
    // already loaded keeps its language.
    if (TextLocalizer* localizer = Core::ServiceRegistry::get_Localizer(); !localizer->get_IsLoaded())
        localizer->SetLanguage(OrvanEngine::SystemLanguage::Unknown);
}
} // namespace

void PreviewResultsMenu::Open(std::any)
{
    Log(std::string(kLogPrefix) + "the results open");
    m_View.Show();
}

void PreviewResultsMenu::Close() { Log(std::string(kLogPrefix) + "the results close"); }

void PreviewBannerMenu::Awake() { EnsurePreviewTexts(); }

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
    EnsurePreviewTexts();
}

void RegisterPreviewMenuClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    img.Class<PreviewResultsMenu>("Ui", "PreviewResultsMenu").Base<MonoBehaviour>();
    img.Class<PreviewBannerMenu>("Ui", "PreviewBannerMenu").Base<MonoBehaviour>().Method("Awake", &PreviewBannerMenu::Awake);
    img.Class<PreviewHud>("Ui", "PreviewHud").Base<MonoBehaviour>().Method("Awake", &PreviewHud::Awake);
}
} // namespace Game::Ui
