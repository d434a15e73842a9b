// orvan-scripted-player: the player program with one more script image, as a
// game adds its own: "EndToEndScripts.dll" with static methods a test bundle
// runs on load. Test.PrefsRun.Count counts the runs in the preferences store,
// prints the count and quits. Test.DownloadRun.Begin adds a game object whose
// script downloads from the streaming-assets folder: "greeting.txt" as text,
// whose first line names an asset, then "notices.bundle" through the bundle
// cache (version 3); it logs the asset's text and quits. Test.TextsRun.Begin adds a
// game object that waits for the app bootstrap's localisation manager, logs the
// language it chose and two texts with placeholders (raw and fixed), and quits.
// Test.TextsAndStoreRun.Begin keeps a JSON document through the game's file store (encrypted, as the game's
// local files are) in the home folder's persistent data, reads it back, prints
// where it went and quits. Test.ServicesRun.Begin adds a game object whose script
// posts a form to the echo server named by ORVAN_TEST_ECHO_URL and logs the answer,
// schedules a local notification a second ahead and logs it once it was
// delivered, then signs in to the game service and logs the answer; then it quits.
// Test.WebRequestRun.Begin adds a game object whose script sends web requests to the
// recording server named by ORVAN_TEST_WEB_URL (a redirect chain, POSTs answered 303,
// 307 and 301, a simple and a multipart form, a PUT, a 404, a PNG into a texture, an
// asset bundle streamed into the bundle cache and fetched again from there, an
// abort and a host that cannot resolve) and logs each one's code, error and text; then it quits.
// Test.RenderingRun.Begin adds a camera whose command buffer sets a global value and
// calls a plugin event at the camera's final image-effect stage, and a culling group
// on that camera with a sphere in front of it and one behind that is moved into view
// later; it logs what the plugin event and the group's handler saw, and quits.
// Test.CasterVisibilityRun.Begin (on the shadow scene) moves the cube above the camera's
// view, where only its shadow falls into what the camera sees, logs the cube's
// became-visible and became-invisible messages for ten frames, and quits.
// Test.MotionVectorRun.Begin adds a camera drawn last that turns 12 degrees left every frame
// with motion vectors on and a buffer blitting its motion texture over the screen; the player's
// frame count ends the run.
// Test.DepthNormalsRun.Begin (on the shadow scene) turns the main camera's depth-normals texture
// on and gives it a buffer blitting that texture over the screen.
// Test.LightEventsRun.Begin (on the shadow scene) puts a buffer at each of the sun's four light
// events and reports after ten frames the order of the first four replays and their counts.
#include "Classes/PlayerMain.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "Game/Utilities/Storage/FileStore.h"
#include "Platform/Notifications/LocalNotification.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/AssetBundle.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/CommandBuffer.h"
#include "ScriptApi/CullingGroup.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/WWW.h"
#include "ScriptApi/OrvanWebRequest.h"
#include "ScriptApi/GameCenterPlatform.h"
#include "ScriptApi/iOSNotifications.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

struct StoreCheckRecord
{
    int32_t runs = 0;
    std::string greeting;
    std::vector<int32_t> ids;
    static void Describe(Game::JsonFields<StoreCheckRecord>& f)
    {
        f("runs", &StoreCheckRecord::runs)("greeting", &StoreCheckRecord::greeting)("ids", &StoreCheckRecord::ids);
    }
};

struct TextsAndStoreRun : OrvanEngine::ScriptObject
{
    static void Begin()
    {
        using namespace OrvanEngine;
        StoreCheckRecord record;
        record.runs = 1;
        record.greeting = "kept through the file store";
        record.ids = {4, 8, 15};
        const char* name = "checks/store-check.json";
        const bool written = Game::FileStore::WriteObject(record, name);
        const std::optional<StoreCheckRecord> back = Game::FileStore::ReadObject<StoreCheckRecord>(name);
        std::printf("store written: %s, read back: %s\n", written ? "yes" : "no",
                    back && back->greeting == record.greeting && back->ids == record.ids ? "same" : "different");
        std::printf("store file: %s\n", Game::FileStore::GetPath(name).c_str());

        // A texture pair: 4 x 4 RGBA32 with its mip chain; pixel (x, y) holds
        // (10x, 20y, 30, 255), so level 0's bytes are known without the code under test.
        Ref<Texture2D> texture = New<Texture2D>(4, 4, TextureFormat::RGBA32, true);
        Ref<Array<Color32>> pixels = New<Array<Color32>>(16);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                (*pixels)[y * 4 + x] = Color32(uint8_t(10 * x), uint8_t(20 * y), 30, 255);
        texture->SetPixels32(pixels);
        texture->Apply(true, false);
        const bool saved = Game::FileStore::SaveTexture(texture, "checks/texture", true);
        Ref<Texture2D> loaded = Game::FileStore::LoadTexture("checks/texture");
        bool same = saved && loaded && loaded->get_width() == 4 && loaded->get_height() == 4 && loaded->get_format() == TextureFormat::RGBA32 &&
                    loaded->get_mipmapCount() == texture->get_mipmapCount() && texture->get_mipmapCount() > 1;
        if (same)
        {
            Ref<Array<uint8_t>> a = texture->GetRawTextureData();
            Ref<Array<uint8_t>> b = loaded->GetRawTextureData();
            same = a->Length() == b->Length() && std::equal(a->begin(), a->end(), b->begin());
            // Pixel (1, 2) of level 0 at byte (2 * 4 + 1) * 4.
            same = same && b->Length() > 40 && (*b)[36] == 10 && (*b)[37] == 40 && (*b)[38] == 30 && (*b)[39] == 255;
        }
        std::printf("texture pair: %s\n", same ? "same" : "different");
        std::printf("texture file: %s\n", Game::FileStore::GetPath("checks/texture").c_str());
        std::fflush(stdout);
        Application::Quit();
    }
};

// Waits (a bounded number of frames) for the localiser the app bootstrap registers.
class TextsReporter : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Enumerator Start()
    {
        using namespace OrvanEngine;
        for (int frame = 0; frame < 100 && !Game::Core::ServiceRegistry::get_Localizer(); ++frame)
            co_yield nullptr;
        const Game::TextLocalizer* localizer = Game::Core::ServiceRegistry::get_Localizer();
        if (!localizer)
        {
            Debug::LogError("texts: no localiser was registered");
            Application::Quit();
            co_return;
        }
        Debug::Log("texts language: " + Game::TextLocalizer::LanguageName(localizer->get_Language()) + " code " +
                   localizer->get_LanguageCode().value_or("none") + (Game::LocalizedText::ActiveTable().get_RightToLeft() ? " right to left" : " left to right"));
        const Game::TextContext welcome = Game::TextContext().Set("name", "Ada");
        Debug::Log("texts welcome raw: " + Game::LocalizedText::Get("Game.Welcome", welcome, true));
        Debug::Log("texts welcome: " + Game::LocalizedText::Get("Game.Welcome", welcome));
        const Game::TextContext floor = Game::TextContext().Set("floor", 3).Set("total", 12);
        Debug::Log("texts floor raw: " + Game::LocalizedText::Get("Game.FloorReached", floor, true));
        Debug::Log("texts floor: " + Game::LocalizedText::Get("Game.FloorReached", floor));
        Application::Quit();
    }
};

struct TextsRun : OrvanEngine::ScriptObject
{
    static void Begin()
    {
        using namespace OrvanEngine;
        Ref<GameObject> go = New<GameObject>("TextsReporter");
        go->AddComponent(TypeOf<TextsReporter>());
    }
};

class ServicesRunner : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Enumerator Start()
    {
        using namespace OrvanEngine;
        const char* url = std::getenv("ORVAN_TEST_ECHO_URL");
        if (!url)
        {
            Debug::LogError("services: no echo server");
            Application::Quit();
            co_return;
        }
        Ref<WWWForm> form = New<WWWForm>();
        form->AddField(String::New("greeting"), String::New("hello world"));
        form->AddField(String::New("mark"), String::New("a&b"));
        Ref<WWW> post = New<WWW>(String::New(url), form);
        co_yield post;
        if (!post->get_error().IsNullReference())
            Debug::LogError("services echo failed: " + ToUTF8(post->get_error()));
        else
            Debug::Log("services echo: " + ToUTF8(post->get_text()));
        post->Dispose();

        // A second ahead by the platform's date, the clock that delivers it (headless, it moves
        // 1/60 s a refresh: the wall clock runs ahead of it by however long the post took),
        // written as script code writes it: the local time now, plus a second.
        DateTime utcNow = DateTime::FromSecondsSince2001(pal::DateNow());
        utcNow.kind = DateTimeKind::Utc;
        const DateTime localNow = utcNow.ToLocalTime();
        Ref<iOS::LocalNotification> reminder = New<iOS::LocalNotification>();
        reminder->set_alertBody(String::New("the gates open at dawn"));
        reminder->set_fireDate(DateTime{localNow.ticks + 10000000, DateTimeKind::Local});
        iOS::NotificationServices::ScheduleLocalNotification(reminder);
        for (int frame = 0; frame < 600 && iOS::NotificationServices::get_localNotificationCount() == 0; ++frame)
            co_yield nullptr;
        if (iOS::NotificationServices::get_localNotificationCount() == 0)
            Debug::LogError("services notification: nothing was delivered");
        else
            Debug::Log("services notification: " + ToUTF8(iOS::NotificationServices::GetLocalNotification(0)->get_alertBody()));

        using SocialPlatforms::GameCenter::GameCenterPlatform;
        Ref<GameCenterPlatform> platform = New<GameCenterPlatform>();
        platform->Authenticate(GameCenterPlatform::get_localUser(), [](bool signedIn) {
            if (signedIn)
                Debug::Log("services sign-in: signed in");
            else
                Debug::Log("services sign-in failed: no game service answered");
        });
        Application::Quit();
    }
};

struct ServicesRun : OrvanEngine::ScriptObject
{
    static void Begin()
    {
        using namespace OrvanEngine;
        Ref<GameObject> go = New<GameObject>("ServicesRunner");
        go->AddComponent(TypeOf<ServicesRunner>());
    }
};

class WebRequestRunner : public OrvanEngine::MonoBehaviour
{
public:
    static void Report(const char* name, const OrvanEngine::Ref<OrvanEngine::Networking::OrvanWebRequest>& r)
    {
        using namespace OrvanEngine;
        Ref<String> error = r->get_error();
        Ref<Networking::DownloadHandler> d = r->get_downloadHandler();
        const std::string text = d.IsNullReference() ? std::string("-") : ToUTF8(d->get_text());
        Debug::Log(std::string("web ") + name + ": code " + std::to_string(r->get_responseCode()) + " error " +
                   (error.IsNullReference() ? std::string("none") : ToUTF8(error)) + " text " + text);
    }

    OrvanEngine::Enumerator Start()
    {
        using namespace OrvanEngine;
        using Networking::OrvanWebRequest;
        const char* base = std::getenv("ORVAN_TEST_WEB_URL");
        if (!base)
        {
            Debug::LogError("web: no server");
            Application::Quit();
            co_return;
        }
        const std::string url = base;
        {
            Ref<OrvanWebRequest> r = OrvanWebRequest::Get(String::New(url + "/hop/3"));
            co_yield r->Send();
            Report("chain", r);
            r->Dispose();
        }
        for (const char* status : {"303", "307", "301"})
        {
            Ref<OrvanWebRequest> r = New<OrvanWebRequest>(String::New(url + "/moved/" + status), String::New("post"),
                                                          Ref<Networking::DownloadHandler>(New<Networking::DownloadHandlerBuffer>()),
                                                          Ref<Networking::UploadHandler>(New<Networking::UploadHandlerRaw>(
                                                              BytesOf("payload"))));
            co_yield r->Send();
            Report((std::string("post ") + status).c_str(), r);
            r->Dispose();
        }
        {
            Ref<StringDictionary> fields = New<StringDictionary>();
            fields->Add(String::New("greeting"), String::New("hello world"));
            fields->Add(String::New("name"), String::New("\xc3\xa9"));
            Ref<OrvanWebRequest> r = OrvanWebRequest::Post(String::New(url + "/form"), fields);
            co_yield r->Send();
            Report("form", r);
            r->Dispose();
        }
        {
            std::vector<Ref<Networking::MultipartFormDataSection>> sections;
            sections.push_back(New<Networking::MultipartFormDataSection>(String::New("field"), String::New("value one")));
            sections.push_back(New<Networking::MultipartFormDataSection>(String::New("upload"), BytesOf("file bytes"), String::New("notes.txt"),
                                                                         String::New("text/plain")));
            Ref<OrvanWebRequest> r = OrvanWebRequest::Post(String::New(url + "/multipart"), sections);
            co_yield r->Send();
            Report("multipart", r);
            r->Dispose();
        }
        {
            Ref<OrvanWebRequest> r = OrvanWebRequest::Put(String::New(url + "/put"), String::New("stored text"));
            co_yield r->Send();
            Report("put", r);
            r->Dispose();
        }
        {
            Ref<OrvanWebRequest> r = OrvanWebRequest::Get(String::New(url + "/missing"));
            co_yield r->Send();
            Report("missing", r);
            r->Dispose();
        }
        {
            Ref<OrvanWebRequest> r = OrvanWebRequest::GetTexture(String::New(url + "/picture.png"));
            co_yield r->Send();
            Ref<Networking::DownloadHandlerTexture> t = r->get_downloadHandler().As<Networking::DownloadHandlerTexture>();
            Ref<Texture2D> texture = t.IsNullReference() ? nullptr : t->get_texture();
            if (texture)
                Debug::Log("web texture: " + std::to_string(texture->get_width()) + "x" + std::to_string(texture->get_height()));
            else
                Debug::Log("web texture: none");
            r->Dispose();
        }
        // The bundle twice under one version: the second comes from the bundle cache, without a connection.
        for (int pass = 0; pass < 2; ++pass)
        {
            const std::string where = url + "/news.bundle";
            Ref<OrvanWebRequest> r =
                New<OrvanWebRequest>(String::New(where), String::New("GET"),
                                     Ref<Networking::DownloadHandler>(New<Networking::DownloadHandlerAssetBundle>(String::New(where), Hash128(0, 0, 0, 7), 0u)),
                                     Ref<Networking::UploadHandler>());
            co_yield r->Send();
            Ref<String> error = r->get_error();
            Debug::Log("web bundle " + std::to_string(pass) + ": code " + std::to_string(r->get_responseCode()) + " error " +
                       (error.IsNullReference() ? std::string("none") : ToUTF8(error)) + " bytes " + std::to_string(r->get_downloadedBytes()));
            // The bundle is made on the main thread once the stream ends: a few frames at most.
            std::string news = "none";
            for (int frame = 0; frame < 600 && news == "none"; ++frame)
            {
                ObjectArray<Object> bundles = Resources::FindObjectsOfTypeAll(TypeOf<AssetBundle>());
                for (int32_t i = 0; i < bundles.Length() && news == "none"; ++i)
                {
                    Ref<AssetBundle> bundle = bundles[i].As<AssetBundle>();
                    ObjectArray<TextAsset> texts = bundle->LoadAssetWithSubAssets<TextAsset>("news");
                    if (texts.Length() == 1)
                    {
                        news = ToUTF8(texts[0]->get_text());
                        bundle->Unload(true);
                    }
                }
                if (news == "none")
                    co_yield nullptr;
            }
            Debug::Log("web bundle " + std::to_string(pass) + " news: " + news);
            r->Dispose();
        }
        {
            Ref<OrvanWebRequest> r = OrvanWebRequest::Get(String::New(url + "/slow"));
            Ref<AsyncOperation> op = r->Send();
            r->Abort();
            co_yield op;
            Report("abort", r);
            r->Dispose();
        }
        {
            Ref<OrvanWebRequest> r = OrvanWebRequest::Get(String::New("http://nowhere.invalid/"));
            co_yield r->Send();
            Report("unresolved", r);
            r->Dispose();
        }
        Application::Quit();
    }

private:
    static OrvanEngine::Ref<OrvanEngine::Array<uint8_t>> BytesOf(const char* text)
    {
        const size_t n = std::strlen(text);
        OrvanEngine::Ref<OrvanEngine::Array<uint8_t>> a = OrvanEngine::New<OrvanEngine::Array<uint8_t>>(static_cast<int32_t>(n));
        std::memcpy(a->begin(), text, n);
        return a;
    }
};

struct WebRequestRun : OrvanEngine::ScriptObject
{
    static void Begin()
    {
        using namespace OrvanEngine;
        Ref<GameObject> go = New<GameObject>("WebRequestRunner");
        go->AddComponent(TypeOf<WebRequestRunner>());
    }
};

// Called by the device while it replays the camera's buffer (the rendering thread
// when the device is threaded).
std::atomic<int> s_RenderingPluginEvents{0};
std::atomic<int> s_RenderingPluginEventID{0};
std::atomic<int> s_RenderingStepSeen{-1};
std::atomic<bool> s_RenderingTemporarySeen{false};
std::atomic<bool> s_RenderingMatricesSeen{false};
void OnRenderingPluginEvent(int eventID)
{
    s_RenderingPluginEventID = eventID;
    // The value the buffer's setter before this event left among the globals.
    if (const PassRenderContext* context = GetGlobalPassContext())
    {
        const int index = context->properties.FindPropertyIndex(FastPropertyName::GetOrCreate("_ScriptedStep"), ShaderPropertySheet::kFloat);
        s_RenderingStepSeen = index < 0 ? -1 : static_cast<int>(context->properties.GetFloatAt(index));
        s_RenderingTemporarySeen = context->properties.FindPropertyIndex(FastPropertyName::GetOrCreate("_ScriptedTemp"), ShaderPropertySheet::kTexture) >= 0;
        s_RenderingMatricesSeen = context->properties.FindPropertyIndex(FastPropertyName::GetOrCreate("_ScriptedMatrices"), ShaderPropertySheet::kMatrix) >= 0;
    }
    ++s_RenderingPluginEvents;
}

class RenderingReporter : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Enumerator Start()
    {
        using namespace OrvanEngine;
        using namespace OrvanEngine::Rendering;
        Ref<GameObject> eye = New<GameObject>("ScriptedEye");
        Ref<Camera> camera = eye->AddComponent<Camera>();
        Ref<CommandBuffer> buffer = New<CommandBuffer>();
        buffer->set_name("Scripted");
        buffer->SetGlobalFloat("_ScriptedStep", 3);
        // A temporary of the replay's own, cleared and bound as a global texture.
        const int32_t temporary = Shader::PropertyToID("_ScriptedTempTarget");
        buffer->GetTemporaryRT(temporary, 64, 64, 0, FilterMode::Bilinear);
        buffer->SetRenderTarget(temporary);
        buffer->ClearRenderTarget(false, true, Color(0, 0, 1, 1));
        // Two temporaries cleared at once, the second's depth with them.
        const int32_t second = Shader::PropertyToID("_ScriptedTempSecond");
        buffer->GetTemporaryRT(second, 64, 64, 24);
        buffer->SetRenderTarget(Array<RenderTargetIdentifier>::From({temporary, second}), second);
        buffer->ClearRenderTarget(true, true, Color(0, 1, 0, 1));
        buffer->SetRenderTarget(BuiltinRenderTextureType::CameraTarget);
        buffer->SetGlobalTexture("_ScriptedTemp", temporary);
        buffer->SetGlobalMatrixArray("_ScriptedMatrices", Array<Matrix4x4>::From({Matrix4x4::get_identity(), Matrix4x4::get_identity()}));
        buffer->IssuePluginEvent(&OnRenderingPluginEvent, 42);
        camera->AddCommandBuffer(CameraEvent::BeforeImageEffects, buffer);
        Debug::Log("rendering: " + std::to_string(camera->get_commandBufferCount()) + " command buffer on the camera, " +
                   std::to_string(buffer->get_sizeInBytes()) + " bytes");

        // The camera looks down +z from the origin: the first sphere is in view, the second behind it.
        Ref<Array<BoundingSphere>> spheres = New<Array<BoundingSphere>>(2);
        (*spheres)[0] = BoundingSphere(Vector3(0, 0, 5), 1);
        (*spheres)[1] = BoundingSphere(Vector3(0, 0, -5), 1);
        Ref<CullingGroup> group = New<CullingGroup>();
        group->set_targetCamera(camera);
        group->SetBoundingSpheres(spheres);
        group->onStateChanged = CullingGroup::StateChanged([](CullingGroupEvent e) {
            Debug::Log("rendering: sphere " + std::to_string(e.get_index()) + (e.get_hasBecomeVisible() ? " became visible" : " became invisible") +
                       " at frame " + std::to_string(Time::get_frameCount()));
        });
        for (int frame = 0; frame < 10; ++frame)
            co_yield nullptr;
        const int ranBefore = s_RenderingPluginEvents;
        Debug::Log(std::string("rendering: plugin event ") + std::to_string(s_RenderingPluginEventID.load()) + (ranBefore > 0 ? " ran" : " never ran") +
                   " after the global value " + std::to_string(s_RenderingStepSeen.load()) +
                   (s_RenderingTemporarySeen ? " and the temporary texture" : " without the temporary texture") +
                   (s_RenderingMatricesSeen ? " and the matrix array" : " without the matrix array") + ", sphere 1 " + (group->IsVisible(1) ? "visible" : "unseen") +
                   " before it moved");
        (*spheres)[1].position = Vector3(0, 0, 8);
        for (int frame = 0; frame < 5; ++frame)
            co_yield nullptr;
        Debug::Log(std::string("rendering: the buffer ran ") + (s_RenderingPluginEvents >= ranBefore + 4 ? "every frame on" : "not every frame"));
        camera->RemoveCommandBuffer(CameraEvent::BeforeImageEffects, buffer);
        const int ranAtRemoval = s_RenderingPluginEvents;
        co_yield nullptr;
        co_yield nullptr;
        Debug::Log(std::string("rendering: taken off, the buffer ") + (s_RenderingPluginEvents == ranAtRemoval ? "ran no more" : "still ran"));
        group->Dispose();
        // A camera destroyed with the buffer still listed lets go of it; script code's release comes after.
        camera->AddCommandBuffer(CameraEvent::AfterEverything, buffer);
        Object::Destroy(eye);
        co_yield nullptr;
        co_yield nullptr;
        buffer->ReleaseBuffer();
        Debug::Log("rendering: the camera went with the buffer listed, which was released after it");
        Application::Quit();
    }
};

struct RenderingRun : OrvanEngine::ScriptObject
{
    static void Begin()
    {
        using namespace OrvanEngine;
        Ref<GameObject> go = New<GameObject>("RenderingReporter");
        go->AddComponent(TypeOf<RenderingReporter>());
    }
};

// A camera that turns left by a fixed step every frame, with depth and motion vectors on and a
// buffer that copies its motion texture over its target: every frame shows the camera's own
// motion, which the test works out from the step alone. The player's frame count ends the run
// (a quit leaves no frame to write).
constexpr float kMotionStepDegrees = 12.0f;
class MotionVectorReporter : public OrvanEngine::MonoBehaviour
{
public:
    void Start()
    {
        using namespace OrvanEngine;
        using namespace OrvanEngine::Rendering;
        m_Eye = New<GameObject>("MotionEye");
        Ref<Camera> camera = m_Eye->AddComponent<Camera>();
        camera->set_depth(100);
        camera->set_fieldOfView(60);
        camera->set_farClipPlane(20);
        camera->set_clearFlags(CameraClearFlags::SolidColor);
        camera->set_backgroundColor(Color(0, 0, 0, 1));
        camera->set_depthTextureMode(1 | 4);
        Ref<CommandBuffer> buffer = New<CommandBuffer>();
        buffer->set_name("Motion");
        buffer->Blit(BuiltinRenderTextureType::MotionVectors, BuiltinRenderTextureType::CameraTarget);
        camera->AddCommandBuffer(CameraEvent::BeforeImageEffectsOpaque, buffer);
        Debug::Log("motion: the camera turns " + std::to_string(static_cast<int>(kMotionStepDegrees)) + " degrees a frame, " +
                   std::to_string(camera->get_pixelWidth()) + " pixels wide");
    }
    // Turning left: a yaw of -step degrees more each frame about +y.
    void Update()
    {
        using namespace OrvanEngine;
        ++m_Steps;
        const float half = -kMotionStepDegrees * static_cast<float>(m_Steps) * 3.14159265f / 360.0f;
        m_Eye->get_transform()->set_rotation(Quaternion(0, std::sin(half), 0, std::cos(half)));
    }

private:
    OrvanEngine::Ref<OrvanEngine::GameObject> m_Eye;
    int m_Steps = 0;
};

struct MotionVectorRun : OrvanEngine::ScriptObject
{
    static void Begin()
    {
        using namespace OrvanEngine;
        Ref<GameObject> go = New<GameObject>("MotionVectorReporter");
        go->AddComponent(TypeOf<MotionVectorReporter>());
    }
};

// The scene's main camera with the depth-normals texture on and a buffer that copies it over its
// target: the frame shows the encoded normals and depths, which the test works out from the
// scene's floor alone, on whichever rendering path the scene gives the camera.
class DepthNormalsReporter : public OrvanEngine::MonoBehaviour
{
public:
    void Start()
    {
        using namespace OrvanEngine;
        using namespace OrvanEngine::Rendering;
        Ref<Camera> camera = Camera::get_main();
        if (camera.IsNullReference())
        {
            Debug::LogError("depth-normals: no main camera");
            return;
        }
        camera->set_depthTextureMode(2);
        Ref<CommandBuffer> buffer = New<CommandBuffer>();
        buffer->set_name("DepthNormals");
        buffer->Blit(BuiltinRenderTextureType::DepthNormals, BuiltinRenderTextureType::CameraTarget);
        camera->AddCommandBuffer(CameraEvent::BeforeImageEffectsOpaque, buffer);
        Debug::Log("depth-normals: the camera copies its depth-normals texture over its target");
    }
};

struct DepthNormalsRun : OrvanEngine::ScriptObject
{
    static void Begin()
    {
        using namespace OrvanEngine;
        Ref<GameObject> go = New<GameObject>("DepthNormalsReporter");
        go->AddComponent(TypeOf<DepthNormalsReporter>());
    }
};

// Called by the device as it replays the sun's buffers, one event ID per light event: the
// first four IDs in the order they came, and the count of each.
std::atomic<int> s_LightEventCounts[4] = {};
std::atomic<int> s_LightEventOrder[4] = {};
std::atomic<int> s_LightEventsSeen{0};
void OnLightPluginEvent(int eventID)
{
    const int e = eventID - 100;
    if (e < 0 || e > 3)
        return;
    ++s_LightEventCounts[e];
    const int n = s_LightEventsSeen++;
    if (n < 4)
        s_LightEventOrder[n] = eventID;
}

// The shadow scene's sun with a buffer at each of its four light events, reported after ten frames.
class LightEventsReporter : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Enumerator Start()
    {
        using namespace OrvanEngine;
        for (int frame = 0; frame < 10; ++frame)
            co_yield nullptr;
        std::string order, counts;
        for (int i = 0; i < 4; ++i)
        {
            order += (i ? " " : "") + std::to_string(s_LightEventOrder[i].load());
            counts += (i ? " " : "") + std::to_string(s_LightEventCounts[i].load());
        }
        Debug::Log("light events: first in the order " + order + ", counts " + counts);
        Application::Quit();
    }
};

struct LightEventsRun : OrvanEngine::ScriptObject
{
    static void Begin()
    {
        using namespace OrvanEngine;
        using namespace OrvanEngine::Rendering;
        Ref<GameObject> sun = GameObject::Find("Sun");
        Ref<Light> light = sun.IsNullReference() ? Ref<Light>() : sun->GetComponent<Light>();
        if (light.IsNullReference())
        {
            Debug::LogError("light events: no sun");
            Application::Quit();
            return;
        }
        for (int e = 0; e < 4; ++e)
        {
            Ref<CommandBuffer> buffer = New<CommandBuffer>();
            buffer->IssuePluginEvent(&OnLightPluginEvent, 100 + e);
            light->AddCommandBuffer(static_cast<LightEvent>(e), buffer);
        }
        Debug::Log("light events: " + std::to_string(light->get_commandBufferCount()) + " buffers on the sun");
        Ref<GameObject> go = New<GameObject>("LightEventsReporter");
        go->AddComponent(TypeOf<LightEventsReporter>());
    }
};

class CasterVisibilityWatcher : public OrvanEngine::MonoBehaviour
{
public:
    void OnBecameVisible() { OrvanEngine::Debug::Log("caster visibility: the cube became visible at frame " + std::to_string(OrvanEngine::Time::get_frameCount())); }
    void OnBecameInvisible() { OrvanEngine::Debug::Log("caster visibility: the cube became invisible at frame " + std::to_string(OrvanEngine::Time::get_frameCount())); }
};

class CasterVisibilityReporter : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Enumerator Start()
    {
        for (int frame = 0; frame < 10; ++frame)
            co_yield nullptr;
        OrvanEngine::Debug::Log("caster visibility: ten frames drawn");
        OrvanEngine::Application::Quit();
    }
};

struct CasterVisibilityRun : OrvanEngine::ScriptObject
{
    static void Begin()
    {
        using namespace OrvanEngine;
        Ref<GameObject> cube = GameObject::Find("Cube");
        if (cube.IsNullReference())
        {
            Debug::LogError("caster visibility: no cube");
            Application::Quit();
            return;
        }
        // Above the top of the view (the camera at height 4 looks 30 degrees down with a 60 degree field),
        // towards the sun from the floor point (0.28, 0, 3.27) that the camera sees.
        cube->get_transform()->set_position(Vector3(2, 6, 8));
        cube->AddComponent(TypeOf<CasterVisibilityWatcher>());
        Ref<GameObject> go = New<GameObject>("CasterVisibilityReporter");
        go->AddComponent(TypeOf<CasterVisibilityReporter>());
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
    // The texts run goes on the data builder's bundle, whose scripting manager names the
    // game's image only: its classes join that image.
    OrvanEngine::ScriptImageBuilder game = OrvanEngine::RegisterScriptImage("Assembly-Game.dll");
    game.Class<TextsReporter>("Test", "TextsReporter").Base<OrvanEngine::MonoBehaviour>().Method("Start", &TextsReporter::Start);
    game.Class<TextsRun>("Test", "TextsRun").StaticMethod("Begin", &TextsRun::Begin);
    game.Class<CasterVisibilityWatcher>("Test", "CasterVisibilityWatcher")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("OnBecameVisible", &CasterVisibilityWatcher::OnBecameVisible)
        .Method("OnBecameInvisible", &CasterVisibilityWatcher::OnBecameInvisible);
    game.Class<CasterVisibilityReporter>("Test", "CasterVisibilityReporter").Base<OrvanEngine::MonoBehaviour>().Method("Start", &CasterVisibilityReporter::Start);
    game.Class<CasterVisibilityRun>("Test", "CasterVisibilityRun").StaticMethod("Begin", &CasterVisibilityRun::Begin);
    game.Class<MotionVectorReporter>("Test", "MotionVectorReporter")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Start", &MotionVectorReporter::Start)
        .Method("Update", &MotionVectorReporter::Update);
    game.Class<MotionVectorRun>("Test", "MotionVectorRun").StaticMethod("Begin", &MotionVectorRun::Begin);
    game.Class<DepthNormalsReporter>("Test", "DepthNormalsReporter").Base<OrvanEngine::MonoBehaviour>().Method("Start", &DepthNormalsReporter::Start);
    game.Class<DepthNormalsRun>("Test", "DepthNormalsRun").StaticMethod("Begin", &DepthNormalsRun::Begin);
    game.Class<LightEventsReporter>("Test", "LightEventsReporter").Base<OrvanEngine::MonoBehaviour>().Method("Start", &LightEventsReporter::Start);
    game.Class<LightEventsRun>("Test", "LightEventsRun").StaticMethod("Begin", &LightEventsRun::Begin);
    image.Class<TextsAndStoreRun>("Test", "TextsAndStoreRun").StaticMethod("Begin", &TextsAndStoreRun::Begin);
    image.Class<ServicesRunner>("Test", "ServicesRunner").Base<OrvanEngine::MonoBehaviour>().Method("Start", &ServicesRunner::Start);
    image.Class<ServicesRun>("Test", "ServicesRun").StaticMethod("Begin", &ServicesRun::Begin);
    image.Class<WebRequestRunner>("Test", "WebRequestRunner").Base<OrvanEngine::MonoBehaviour>().Method("Start", &WebRequestRunner::Start);
    image.Class<WebRequestRun>("Test", "WebRequestRun").StaticMethod("Begin", &WebRequestRun::Begin);
    image.Class<RenderingReporter>("Test", "RenderingReporter").Base<OrvanEngine::MonoBehaviour>().Method("Start", &RenderingReporter::Start);
    image.Class<RenderingRun>("Test", "RenderingRun").StaticMethod("Begin", &RenderingRun::Begin);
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
