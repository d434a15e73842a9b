// orvan-scripted-player: the player program with one more script image, as a
// game adds its own: "EndToEndScripts.dll" with static methods a test bundle
// runs on load. Test.PrefsRun.Count counts the runs in the preferences store,
// prints the count and quits. Test.DownloadRun.Begin adds a game object whose
// script downloads from the streaming-assets folder: "greeting.txt" as text,
// whose first line names an asset, then "notices.bundle" through the bundle
// cache (version 3); it logs the asset's text and quits.
#include "Classes/PlayerMain.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/AssetBundle.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/WWW.h"

#include <cstdio>
#include <string>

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

class StreamingDownloader : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Enumerator Start()
    {
        using namespace OrvanEngine;
        const std::string folder = "file://" + ToUTF8(Application::get_streamingAssetsPath()) + "/";
        Ref<WWW> text = New<WWW>(String::New(folder + "greeting.txt"));
        co_yield text;
        if (!text->get_error().IsNullReference())
        {
            Debug::LogError("download failed: " + ToUTF8(text->get_error()));
            Application::Quit();
            co_return;
        }
        std::string name = ToUTF8(text->get_text());
        name = name.substr(0, name.find('\n'));
        text->Dispose();
        Debug::Log("download text: " + name);

        Ref<WWW> cached = WWW::LoadFromCacheOrDownload(String::New(folder + "notices.bundle"), 3);
        co_yield cached;
        Ref<AssetBundle> bundle = cached->get_assetBundle();
        if (!bundle)
        {
            Debug::LogError("cached download failed: " + ToUTF8(cached->get_error()));
            cached->Dispose();
            Application::Quit();
            co_return;
        }
        ObjectArray<TextAsset> found = bundle->LoadAssetWithSubAssets<TextAsset>(name);
        Debug::Log("download bundle: " + (found->Length() == 1 ? ToUTF8(found[0]->get_text()) : std::string("no asset ") + name));
        bundle->Unload(true);
        cached->Dispose();
        Application::Quit();
    }
};

struct DownloadRun : OrvanEngine::ScriptObject
{
    static void Begin()
    {
        using namespace OrvanEngine;
        Ref<GameObject> go = New<GameObject>("Downloader");
        go->AddComponent(TypeOf<StreamingDownloader>());
    }
};

bool (*s_StartScriptingRuntime)(const char*) = nullptr;

bool StartWithTestScripts(const char* managedFolder)
{
    const bool started = s_StartScriptingRuntime(managedFolder);
    OrvanEngine::ScriptImageBuilder image = OrvanEngine::RegisterScriptImage("EndToEndScripts.dll");
    image.Class<PrefsRun>("Test", "PrefsRun").StaticMethod("Count", &PrefsRun::Count);
    image.Class<StreamingDownloader>("Test", "StreamingDownloader").Base<OrvanEngine::MonoBehaviour>().Method("Start", &StreamingDownloader::Start);
    image.Class<DownloadRun>("Test", "DownloadRun").StaticMethod("Begin", &DownloadRun::Begin);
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
