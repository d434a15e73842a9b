#include "UILibrary/Core/UIScriptClasses.h"

#include "ScriptApi/System.h"

namespace OrvanEngine::UI
{
void RegisterUIScriptClasses()
{
    ScriptImageBuilder img = RegisterScriptImage("OrvanEngine.UI.dll");
    RegisterEventSystemScriptClasses(img);
    RegisterControlScriptClasses(img);
}
} // namespace OrvanEngine::UI
