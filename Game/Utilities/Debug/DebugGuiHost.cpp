/*
 * Settles once, in Start, whether the debug tools draw at all, then draws the web action panel
 * from OnGUI when an endpoint is configured. One flag set in Start steers OnGUI, and a second
 * records the subscription, so that OnDestroy undoes only what Start did.
 */
#include "Game/Utilities/Debug/DebugGuiHost.h"

#include <string>

#include "Game/Utilities/Debug/DebugTools.h"
#include "Game/Utilities/Web/WebActionClient.h"
#include "Game/Utilities/Web/WebActionTestPanel.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
using OrvanEngine::Ref;

void DebugGuiHost::Start()
{
    if (!isDebugBuild())
    {
        // Outside a debug build nothing is drawn, so the overlays collect nothing either.
        for (const Ref<DebugLogOverlay>& overlay : get_gameObject()->GetComponents<DebugLogOverlay>())
            overlay->set_enabled(false);
        set_enabled(false);
        return;
    }
    const std::string endpoint = WebActionSettings::Endpoint();
    webActionPanel = !endpoint.empty();
    if (webActionPanel)
    {
        WebActionTestPanel::Subscribe();
        m_Subscribed = true;
        OrvanEngine::Debug::Log(OrvanEngine::String::New(kPanelLine + endpoint));
    }
}

void DebugGuiHost::OnGUI()
{
    OrvanEngine::GUI::set_depth(kPanelDepth);
    if (webActionPanel)
        WebActionTestPanel::DrawGui();
}

void DebugGuiHost::OnDestroy()
{
    // The flag is still false when Start left early or found no endpoint; Subscribe did not run
    // then, so there is nothing to undo.
    if (m_Subscribed)
        WebActionTestPanel::Unsubscribe();
    m_Subscribed = false;
}

void RegisterDebugGuiHostClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<DebugGuiHost>("Game", "DebugGuiHost")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Start", &DebugGuiHost::Start)
        .Method("OnGUI", &DebugGuiHost::OnGUI)
        .Method("OnDestroy", &DebugGuiHost::OnDestroy);
}
} // namespace Game
