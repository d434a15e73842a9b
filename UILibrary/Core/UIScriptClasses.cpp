#include "UILibrary/Core/UIScriptClasses.h"

#include "ScriptApi/System.h"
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
}
} // namespace OrvanEngine::UI
