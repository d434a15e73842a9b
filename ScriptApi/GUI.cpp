#include "ScriptApi/GUI.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/GUIContent.h"

namespace OrvanEngine
{
namespace
{
int32_t s_GUIPassSkinMode = 0;
int32_t s_GUIPassInstanceID = 0;
int32_t s_GUIPassesRunning = 0;
} // namespace

int32_t GUIPass::SkinMode() { return s_GUIPassSkinMode; }
int32_t GUIPass::OriginalInstanceID() { return s_GUIPassInstanceID; }
bool GUIPass::IsRunning() { return s_GUIPassesRunning > 0; }

int32_t GUI::get_depth()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.GUI::get_depth()"};
    return ic();
}

void GUI::set_depth(int32_t value)
{
    static InternalCall<void(int32_t)> ic{"OrvanEngine.GUI::set_depth(System.Int32)"};
    ic(value);
}

void GUI::ExitGUI() { ThrowScriptException(NewExceptionObject(ScriptClassOf<GUIExitException>(), "")); }

// There is no skin or automatic layout on the script side yet: a pass only
// remembers whose it is.
void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t)
{
    s_GUIPassSkinMode = skinMode;
    s_GUIPassInstanceID = instanceID;
    ++s_GUIPassesRunning;
}

void GUIUtility::EndGUI(int32_t)
{
    if (s_GUIPassesRunning > 0)
        --s_GUIPassesRunning;
}

bool GUIUtility::EndGUIFromException(Ref<ExceptionObject> exception)
{
    if (s_GUIPassesRunning > 0)
        --s_GUIPassesRunning;
    return exception && exception->GetScriptClass() == ScriptClassOf<GUIExitException>();
}

int32_t GUIUtility::Internal_GetGUIDepth()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.GUIUtility::Internal_GetGUIDepth()"};
    return ic();
}

void RegisterGUIClasses(ScriptImageBuilder& img)
{
    img.Class<GUIExitException>("OrvanEngine", "GUIExitException").Base<ExceptionObject>();
    img.Class<GUI>("OrvanEngine", "GUI", kScriptClassAbstract | kScriptClassSealed)
        .StaticMethod("get_depth", &GUI::get_depth)
        .StaticMethod("set_depth", &GUI::set_depth)
        .StaticMethod("ExitGUI", &GUI::ExitGUI);
}
} // namespace OrvanEngine
