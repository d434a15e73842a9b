// The engine side of OrvanEngine.Application: values of the shell, the player
// settings and the file system, and the quit request.
#include "Platform/Helpers/PlatformHelpers.h"
#include "Platform/Helpers/PlayerPrefs.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/Core/Utilities/LocalServices.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Loading/Settings/InputManager.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Player/PlatformEvents.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/ScriptBindings/PlayerBindings.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace
{
using OrvanEngine::Ref;
using OrvanEngine::String;

// The input manager's quit flag; the player loop ends the run after the frame.
void Application_Quit()
{
    // Without an input manager the request is dropped, and nothing here keeps it for later.
    if (InputManager* input = GetInputManagerPtr())
        input->QuitApplication();
}

// The same, with the status the program ends with (the last one asked for wins).
void Application_QuitWithStatus(int32_t status)
{
    // The status is stored before the quit flag is raised, and it is stored even when there is no
    // input manager to take the request. A plain quit never touches it: a status of 3 followed by
    // Application_Quit leaves the 3 in place.
    SetPlayerExitStatus(status);
    Application_Quit();
}

// Play state and editor state are constants here, so script code that branches on them takes the
// player's path in every run.
bool Application_IsPlaying() { return true; }
bool Application_IsEditor() { return false; }
bool Application_IsBatchMode() { return IsBatchMode(); }
int32_t Application_Platform() { return 8; }

// The text goes over as a C string, so it ends at its first zero byte. The path and version
// getters below share this conversion.
Ref<String> AppText(const std::string& s) { return ScriptingStringNew(s.c_str()); }
Ref<String> Application_DataPath() { return AppText(GetDataPath()); }
Ref<String> Application_StreamingAssetsPath() { return AppText(GetStreamingAssetsPath()); }
Ref<String> Application_PersistentDataPath() { return AppText(GetPersistentDataPath()); }
Ref<String> Application_TemporaryCachePath() { return AppText(GetTemporaryCachePath()); }
// This value is a literal, while the application's own version on the next line is read from the
// platform info.
Ref<String> Application_OrvanVersion() { return AppText("5.4.2f2"); }
Ref<String> Application_Version() { return AppText(GetPlatformInfo().GetApplicationVersion()); }

Ref<String> Application_CloudProjectId()
{
    // The settings may not be there; scripts then get an empty text and not a null reference, so
    // they need no null test for this case.
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return ScriptingStringNew(settings ? settings->cloudProjectId.c_str() : "");
}

// Set by the player from its checked command line, never from the bundle or a save.
Ref<String> Application_LocalServicesAddress() { return ScriptingStringNew(GetLocalServicesAddress().c_str()); }

// Nothing outside the engine is called: the text only goes to the log and the script gets no
// result. A text of "show(1)" is logged as "External Call: show(1)".
void Application_ExternalCall(const String* text)
{
    const std::string message = "External Call: " + binding::UTF8(text);
    LogString(message.c_str());
}

// The converted address is a temporary that lives until the call returns, so the pointer is good
// only during OpenURL.
void Application_OpenURL(const String* url) { OpenURL(binding::UTF8(url).c_str()); }
// The rate is not checked or clamped here: zero and negative values reach the engine's setter as
// the script gave them.
void Application_SetTargetFrameRate(int32_t rate) { SetTargetFrameRate(rate); }
int32_t Application_SystemLanguage() { return GetSystemLanguageCode(); }
int32_t Application_InternetReachability() { return GetInternetReachability(); }
} // namespace

// The text of a name is what ties a function here to its script method, written as the full type
// name, two colons and the method name. Renaming or moving the script method means changing the
// text with it. The get_ and set_ names are the accessors of script properties.
void RegisterApplicationBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.Application::Quit", &Application_Quit);
    RegisterInternalCall("OrvanEngine.Application::Internal_QuitWithStatus", &Application_QuitWithStatus);
    RegisterInternalCall("OrvanEngine.Application::get_isPlaying", &Application_IsPlaying);
    RegisterInternalCall("OrvanEngine.Application::get_isEditor", &Application_IsEditor);
    RegisterInternalCall("OrvanEngine.Application::get_isBatchMode", &Application_IsBatchMode);
    RegisterInternalCall("OrvanEngine.Application::get_platform", &Application_Platform);
    RegisterInternalCall("OrvanEngine.Application::get_dataPath", &Application_DataPath);
    RegisterInternalCall("OrvanEngine.Application::get_streamingAssetsPath", &Application_StreamingAssetsPath);
    RegisterInternalCall("OrvanEngine.Application::get_persistentDataPath", &Application_PersistentDataPath);
    RegisterInternalCall("OrvanEngine.Application::get_temporaryCachePath", &Application_TemporaryCachePath);
    RegisterInternalCall("OrvanEngine.Application::Internal_ExternalCall", &Application_ExternalCall);
    RegisterInternalCall("OrvanEngine.Application::get_orvanVersion", &Application_OrvanVersion);
    RegisterInternalCall("OrvanEngine.Application::get_version", &Application_Version);
    RegisterInternalCall("OrvanEngine.Application::get_cloudProjectId", &Application_CloudProjectId);
    RegisterInternalCall("OrvanEngine.Application::get_localServicesAddress", &Application_LocalServicesAddress);
    RegisterInternalCall("OrvanEngine.Application::OpenURL", &Application_OpenURL);
    RegisterInternalCall("OrvanEngine.Application::set_targetFrameRate", &Application_SetTargetFrameRate);
    RegisterInternalCall("OrvanEngine.Application::get_systemLanguage", &Application_SystemLanguage);
    RegisterInternalCall("OrvanEngine.Application::get_internetReachability", &Application_InternetReachability);
}

