#include "UILibrary/Core/UIScriptClasses.h"

#include "ScriptApi/System.h"
#include "UILibrary/EventSystem/ScriptPhysicsRaycast.h"
#include "UILibrary/Graphics/GraphicsScriptClasses.h"

namespace OrvanEngine::UI
{
void RegisterUIScriptClasses()
{
    ScriptImageBuilder img = RegisterScriptImage("OrvanEngine.UI.dll");
    RegisterEventSystemScriptClasses(img);
    RegisterControlScriptClasses(img);
    RegisterGraphicsScriptClasses(img);
    RegisterLayoutScriptClasses(img);
    InstallUIGraphics();
    // The physics raycasters and the graphic raycaster's blocking objects ask the
    // engine's physics from here on.
    IPhysicsRaycast::Install(&ScriptPhysicsRaycast::Shared());
}
} // namespace OrvanEngine::UI
