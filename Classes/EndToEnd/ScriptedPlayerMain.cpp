// orvan-scripted-player: the player program with one more script image, as a
// game adds its own: "EndToEndScripts.dll" with static methods a test bundle
// runs on load. Test.PrefsRun.Count counts the runs in the preferences store,
// prints the count and quits.
#include "Classes/PlayerMain.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/PlayerPrefs.h"

#include <cstdio>

namespace
{
struct PrefsRun : OrvanEngine::ScriptObject
{
    static void Count()
    {
        using namespace OrvanEngine;
        const int32_t runs = PlayerPrefs::GetInt("runs@count", 0) + 1;
        PlayerPrefs::SetInt("runs@count", runs);
        PlayerPrefs::SetString("last@run", runs == 1 ? "first" : "later");
        std::printf("prefs run %d (last %s)\n", runs, ToUTF8(PlayerPrefs::GetString("last_run")).c_str());
        std::fflush(stdout);
        Application::Quit();
    }
};

bool (*s_StartScriptingRuntime)(const char*) = nullptr;

bool StartWithTestScripts(const char* managedFolder)
{
    const bool started = s_StartScriptingRuntime(managedFolder);
    OrvanEngine::RegisterScriptImage("EndToEndScripts.dll").Class<PrefsRun>("Test", "PrefsRun").StaticMethod("Count", &PrefsRun::Count);
    return started;
}
} // namespace

int main(int argc, char** argv)
{
    InstallScriptingEngineServices();
    PlayerEngineServices& e = GetPlayerEngineServices();
    s_StartScriptingRuntime = e.startScriptingRuntime;
    e.startScriptingRuntime = &StartWithTestScripts;
    return PlayerMain(argc, argv);
}
