#include "Classes/EndToEnd/PlayerEndToEnd.h"

#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "ScriptApi/Texture.h"

namespace
{
    namespace oe = OrvanEngine;
}

#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"

TEST_F(BuiltinShaderStartup, GraphicsStartMakesTheBuiltinTexturesAndScriptTexturesDrawReadAndRecycle)
{
    Start();
    ASSERT_TRUE(IsEngineGraphicsInitialized());
    ASSERT_TRUE(IsGfxDevice());
    // Made at graphics start and bound to the device's built-in texture names.
    ASSERT_NE(GetBuiltinWhiteTexture(), nullptr);
    EXPECT_EQ(GetGfxDevice().GetBuiltinValues().textures[0].textureID, GetBuiltinWhiteTexture()->GetTextureID());
    oe::Ref<oe::Texture2D> white = oe::Texture2D::get_whiteTexture();
    ASSERT_TRUE(white);
    EXPECT_EQ(white->get_width(), 4);

    // A script texture filled, applied, encoded and loaded back.
    oe::Ref<oe::Texture2D> t = oe::New<oe::Texture2D>(8, 8, oe::TextureFormat::RGBA32, false);
    oe::Ref<oe::Array<oe::Color32>> pixels = oe::New<oe::Array<oe::Color32>>(64);
    for (int i = 0; i < 64; ++i)
        (*pixels)[i] = oe::Color32(uint8_t(i * 4), 0, 255, 255);
    t->SetPixels32(pixels);
    t->Apply(false, false);
    oe::Ref<oe::Array<uint8_t>> png = t->EncodeToPNG();
    ASSERT_TRUE(png);
    oe::Ref<oe::Texture2D> loaded = oe::New<oe::Texture2D>(2, 2);
    ASSERT_TRUE(loaded->LoadImage(png));
    EXPECT_EQ(loaded->get_width(), 8);
    oe::Ref<oe::Array<oe::Color32>> back = loaded->GetPixels32();
    ASSERT_EQ(back->Length(), 64);
    EXPECT_EQ((*back)[10].r, 40);
    EXPECT_EQ((*back)[10].b, 255);
    // A material of a textured shader holds the script texture as its main texture.
    ::Shader* unlit = CreateObjectFromCode<::Shader>();
    unlit->SetScript(core::string(R"(Shader "Test/Textured" { Properties { _MainTex ("Base", 2D) = "white" {} }
SubShader { Pass { Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } } })"));
    oe::Ref<oe::Material> textured = oe::New<oe::Material>(GetScriptingObjectFor(unlit).As<oe::Shader>());
    EXPECT_TRUE(textured->get_mainTexture().IsNullReference());
    textured->set_mainTexture(t);
    EXPECT_EQ(textured->GetTexture("_MainTex"), t);
    textured->SetTexture("_MainTex", nullptr);
    EXPECT_TRUE(textured->get_mainTexture().IsNullReference());
    oe::Object::DestroyImmediate(textured);
    ::DestroyObject(unlit);
    // Levels the texture lacks, however far out, read nothing and write nothing; the read
    // answers null after naming the valid range.
    {
        LogCapture log;
        EXPECT_TRUE(loaded->GetPixels32(40).IsNullReference());
        EXPECT_TRUE(loaded->GetPixels32(-1).IsNullReference());
        EXPECT_EQ(loaded->get_mipmapCount(), 4);
        EXPECT_TRUE(log.ExpectMessages({"GetPixels32 failed: invalid miplevel, must be between 0 and 4",
                                        "GetPixels32 failed: invalid miplevel, must be between 0 and 4"}));
    }
    loaded->SetPixels32(pixels, 33);
    EXPECT_EQ((*loaded->GetPixels32())[10].r, 40);
    // A rectangle far larger than the texture is refused without sizing a buffer for it.
    EXPECT_EQ(loaded->GetPixels(0, 0, 1 << 15, 1 << 15, 0)->Length(), 0);
    EXPECT_EQ(loaded->GetPixels(2, 3, 1, 1, 0)->Length(), 1);

    // A temporary render texture made the target, cleared and read back into a script texture.
    oe::Ref<oe::RenderTexture> rt = oe::RenderTexture::GetTemporary(16, 16, 24);
    ASSERT_TRUE(rt);
    const int rtID = rt->GetInstanceID();
    oe::Graphics::SetRenderTarget(rt->get_colorBuffer(), rt->get_depthBuffer());
    EXPECT_EQ(oe::RenderTexture::get_active(), rt);
    GetGfxDevice().BeginFrame();
    GetGfxDevice().Clear(kGfxClearAll, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    oe::Ref<oe::Texture2D> grab = oe::New<oe::Texture2D>(16, 16, oe::TextureFormat::RGB24, false);
    grab->ReadPixels(oe::Rect(0, 0, 16, 16), 0, 0, false);
    // The start installs the clear shader's passes for clears drawn as a quad: a colour clear of
    // the left half leaves the right half alone.
    GetGfxDevice().SetViewport(RectInt{0, 0, 8, 16});
    GraphicsHelper::ClearWithQuad(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), nullptr);
    GetGfxDevice().SetViewport(RectInt{0, 0, 16, 16});
    oe::Ref<oe::Texture2D> halves = oe::New<oe::Texture2D>(16, 16, oe::TextureFormat::RGB24, false);
    halves->ReadPixels(oe::Rect(0, 0, 16, 16), 0, 0, false);
    GetGfxDevice().EndFrame();
    EXPECT_EQ(grab->GetPixel(3, 3).g, 1.0f);
    EXPECT_EQ(grab->GetPixel(3, 3).r, 0.0f);
    EXPECT_EQ(halves->GetPixel(3, 3), oe::Color(1, 0, 0, 1));
    EXPECT_EQ(halves->GetPixel(12, 3), oe::Color(0, 1, 0, 1));
    // One texel each, never a mix with its neighbours; outside, coordinates wrap.
    oe::Ref<oe::Texture2D> rows = oe::New<oe::Texture2D>(4, 2, oe::TextureFormat::RGBA32, false);
    for (int x = 0; x < 4; ++x)
    {
        rows->SetPixel(x, 0, oe::Color(1, 0, 0, 1));
        rows->SetPixel(x, 1, oe::Color(0, 0, 1, 1));
    }
    rows->SetPixel(3, 0, oe::Color(0, 1, 0, 1));
    EXPECT_EQ(rows->GetPixel(1, 0), oe::Color(1, 0, 0, 1));
    EXPECT_EQ(rows->GetPixel(2, 0), oe::Color(1, 0, 0, 1));
    EXPECT_EQ(rows->GetPixel(3, 0), oe::Color(0, 1, 0, 1));
    EXPECT_EQ(rows->GetPixel(1, 1), oe::Color(0, 0, 1, 1));
    EXPECT_EQ(rows->GetPixel(7, -2), oe::Color(0, 1, 0, 1));
    oe::RenderTexture::set_active(nullptr);
    oe::RenderTexture::ReleaseTemporary(rt);
    // The player loop frees it once it has gone unused for more than 15 frames.
    app().AdvanceDisplayFrames(5);
    EXPECT_NE(FindObjectByInstanceID(rtID), nullptr);
    app().AdvanceDisplayFrames(15);
    EXPECT_EQ(FindObjectByInstanceID(rtID), nullptr);

    // Buffers kept past their texture's release name no surface any more: refused, never read.
    oe::Ref<oe::RenderTexture> own = oe::New<oe::RenderTexture>(16, 16, 24);
    const oe::RenderBuffer color = own->get_colorBuffer(), depth = own->get_depthBuffer();
    ASSERT_TRUE(own->IsCreated());
    own->ReleaseTexture();
    std::string refused;
    try
    {
        oe::Graphics::SetRenderTarget(color, depth);
    }
    catch (const oe::ArgumentException& e)
    {
        refused = e.what();
    }
    EXPECT_NE(refused.find("Graphics.SetRenderTarget called with bad depth RenderBuffer."), std::string::npos) << refused;
    EXPECT_EQ(oe::RenderTexture::get_active(), nullptr);
    app().Terminate();
    EXPECT_EQ(GetBuiltinWhiteTexture(), nullptr);
}

// A script in the running player downloads over the network: a text it yields
// for in a coroutine, then a bundle through the cache, which lands in the
// player's cache folder and loads.
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/URLConnection/Tests/LoopbackServer.h"
#include "Runtime/Network/WWW.h"
#include "ScriptApi/AssetBundle.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/WWW.h"

namespace
{
    std::vector<std::string> g_DownloadNotes;
    std::string g_TextUrl, g_BundleUrl;

    class PlayerDownloader : public OrvanEngine::MonoBehaviour
    {
    public:
        OrvanEngine::Enumerator Start()
        {
            namespace oe = OrvanEngine;
            oe::Ref<oe::WWW> text = oe::New<oe::WWW>(oe::String::New(g_TextUrl));
            co_yield text;
            g_DownloadNotes.push_back(oe::ToUTF8(text->get_text()));
            g_DownloadNotes.push_back(oe::ToUTF8(text->get_responseHeaders()->get_Item(oe::String::New("X-SHOP"))));
            text->Dispose();
            oe::Ref<oe::WWW> cached = oe::WWW::LoadFromCacheOrDownload(oe::String::New(g_BundleUrl), 7);
            co_yield cached;
            oe::Ref<oe::AssetBundle> bundle = cached->get_assetBundle();
            if (!bundle)
            {
                g_DownloadNotes.push_back("no bundle: " + oe::ToUTF8(cached->get_error()));
                co_return;
            }
            oe::ObjectArray<oe::TextAsset> notes = bundle->LoadAssetWithSubAssets<oe::TextAsset>("notice");
            g_DownloadNotes.push_back(notes->Length() == 1 ? oe::ToUTF8(notes[0]->get_text()) : "no notice");
            cached->Dispose();
        }
    };
}

TEST_F(PlayerEndToEnd, AScriptDownloadsTextAndACachedBundleInThePlayersFrames)
{
    for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(v);
    Start();
    AssetBundleBuildOptions options;
    options.bundleName = "notices";
    options.compression = 1;
    options.streamed = true;
    const std::string path = home.Path() + "/notices.bundle";
    std::string error;
    ASSERT_TRUE(BuildAssetBundle(path, options, {{"Assets/Notice.txt", "the gates open at dawn"}}, {}, error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& c) {
        if (r.target == "/greeting")
            c.Send(HttpResponse(200, "OK", "welcome, traveller", "Content-Type: text/plain; charset=utf-8\r\nX-Shop: open\r\n"));
        else
            c.Send(HttpResponse(200, "OK", bytes));
    }, 2);
    g_TextUrl = server.URL("/greeting");
    g_BundleUrl = server.URL("/notices.bundle?v=7");
    g_DownloadNotes.clear();

    namespace oe = OrvanEngine;
    oe::ScriptImageBuilder img = oe::RegisterScriptImage("DownloadEndToEnd.dll");
    img.Class<PlayerDownloader>("Test", "PlayerDownloader").Base<oe::MonoBehaviour>().Method("Start", &PlayerDownloader::Start);
    oe::Ref<oe::GameObject> go = oe::New<oe::GameObject>("Downloader");
    go->AddComponent(oe::TypeOf<PlayerDownloader>());
    for (int i = 0; i < 30000 && g_DownloadNotes.size() < 3; ++i)
    {
        app().AdvanceDisplayFrames(1);
        usleep(1000);
    }
    EXPECT_EQ(g_DownloadNotes, (std::vector<std::string>{"welcome, traveller", "open", "the gates open at dawn"}));
    ::Hash128 version;
    version.hashData.u32[3] = 7;
    const std::string folder = home.Path() + "/Library/OrvanCache/Shared/" + Cache::GetFolderNameForUrl(g_BundleUrl, version);
    EXPECT_TRUE(pal::FileExists(folder + "/__data")) << folder;
    ASSERT_TRUE(server.WaitForRequests(2));
    EXPECT_EQ(*server.Requests()[0].Header("X-Orvan-Version"), "5.4.2f2");
    oe::Object::Destroy(go);
    app().AdvanceDisplayFrames(1);
    // A disposed download is let go on a background worker.
    for (int i = 0; i < 10000 && ::WWW::GetLiveCount() != 0; ++i)
        usleep(1000);
    EXPECT_EQ(::WWW::GetLiveCount(), 0u);
}

#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"

TEST_F(PlayerEndToEnd, TheStartInstallsTheProbeRendererAndAnEveryFrameProbeGetsItsTextureInThePlayersFrames)
{
    Start();
    ReflectionProbeManager& probes = GetReflectionProbeManager();
    ASSERT_NE(probes.GetRenderer(), nullptr);
    ASSERT_NE(GetRenderSettingsHooks().setDefaultReflection, nullptr);
    ASSERT_NE(GetRenderSettingsHooks().refreshLights, nullptr);
    probes.SetRealtimeProbesEnabled(true);
    ReflectionProbeRecord probe;
    probe.name = "EveryFrame";
    probe.mode = kReflectionProbeRealtime;
    probe.refreshMode = 1;
    probe.timeSlicingMode = kReflectionProbeNoTimeSlicing;
    probe.resolution = 16;
    probes.AddProbe(&probe);
    app().AdvanceDisplayFrames(3);
    EXPECT_TRUE(probe.realtimeTextureValid);
    ASSERT_NE(probe.realtimeTexture, 0);
    RenderTexture* texture = PPtr<RenderTexture>::FromInstanceID(probe.realtimeTexture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDimension(), kTexDimCUBE);
    EXPECT_GE(probe.finishedFrame, 0);
    // The renderers' blend records point at the probe's own texture now.
    ASSERT_EQ(probes.GetCullingData().cubeEntries.size(), 1u);
    EXPECT_EQ(probes.GetCullingData().cubeEntries[0].textureID, texture->GetTextureID());
    probes.RemoveProbe(&probe);
    DestroyObject(texture);
}

// Script textures that cannot be made or decoded: a texture too wide is refused
// with the creation error and leaves no native texture behind (a 3D one too), and
// bytes that are no image leave the texture's placeholder and report failure.
#include "Runtime/Graphics/Texture/VolumeTextures.h"

// Render targets chosen from script: a colour buffer that names no surface, or a screen buffer
// paired with a render texture's, is refused with the active target left as it was.
TEST_F(BuiltinShaderStartup, ScriptRenderTargetsRefuseBadAndMixedBuffersLeavingTheTargetAsItWas)
{
    Start();
    ASSERT_TRUE(IsGfxDevice());
    GfxDevice& device = GetGfxDevice();
    ASSERT_NE(device.GetBackBufferColorSurface(), nullptr);
    ASSERT_NE(device.GetBackBufferDepthSurface(), nullptr);
    const oe::RenderBuffer screenColor{0, reinterpret_cast<intptr_t>(device.GetBackBufferColorSurface())};
    const oe::RenderBuffer screenDepth{0, reinterpret_cast<intptr_t>(device.GetBackBufferDepthSurface())};
    oe::Ref<oe::RenderTexture> rt = oe::New<oe::RenderTexture>(16, 16, 24);
    ASSERT_TRUE(rt->Create());
    oe::Ref<oe::RenderTexture> gone = oe::New<oe::RenderTexture>(16, 16, 24);
    ASSERT_TRUE(gone->Create());
    const oe::RenderBuffer goneColor = gone->get_colorBuffer();
    gone->ReleaseTexture();

    oe::Graphics::SetRenderTarget(rt);
    ASSERT_EQ(oe::RenderTexture::get_active(), rt);
    const struct
    {
        oe::RenderBuffer color, depth;
        const char* message;
    } refused[] = {
        {goneColor, rt->get_depthBuffer(), "Graphics.SetRenderTarget called with bad color RenderBuffer."},
        {screenColor, rt->get_depthBuffer(), "Graphics.SetRenderTarget called with color RenderBuffer from screen and depth RenderBuffer from RenderTexture"},
        {rt->get_colorBuffer(), screenDepth, "Graphics.SetRenderTarget called with depth RenderBuffer from screen and color RenderBuffer from RenderTexture"},
    };
    for (const auto& c : refused)
    {
        try
        {
            oe::Graphics::SetRenderTarget(c.color, c.depth);
            ADD_FAILURE() << "taken: " << c.message;
        }
        catch (const oe::ArgumentException& e)
        {
            EXPECT_EQ(e.Object()->GetMessage(), c.message);
        }
        EXPECT_EQ(oe::RenderTexture::get_active(), rt) << c.message;
    }
    // Both of the screen's buffers are a pair.
    oe::Graphics::SetRenderTarget(screenColor, screenDepth);
    EXPECT_EQ(oe::RenderTexture::get_active(), nullptr);

    oe::Object::DestroyImmediate(rt);
    oe::Object::DestroyImmediate(gone);
    app().Terminate();
}

// A script texture made the target at a mip level draws into that level; a null or destroyed
// one at any level is the screen.
TEST_F(BuiltinShaderStartup, ScriptRenderTargetsTakeATexturesMipLevel)
{
    Start();
    ASSERT_TRUE(IsGfxDevice());
    GfxDevice& device = GetGfxDevice();
    // Mip level 2 of a 16 x 16 texture is 4 x 4.
    oe::Ref<oe::RenderTexture> mipped = oe::New<oe::RenderTexture>(16, 16, 0);
    mipped->set_useMipMap(true);
    ASSERT_TRUE(mipped->Create());
    oe::Graphics::SetRenderTarget(mipped, 2, -1, 0);
    EXPECT_EQ(oe::RenderTexture::get_active(), mipped);
    EXPECT_EQ(device.GetViewport().width, 4);
    EXPECT_EQ(device.GetViewport().height, 4);
    oe::Graphics::SetRenderTarget(mipped);
    EXPECT_EQ(device.GetViewport().width, 16);
    oe::Graphics::SetRenderTarget(nullptr, 1, -1, 0);
    EXPECT_EQ(oe::RenderTexture::get_active(), nullptr);
    oe::Graphics::SetRenderTarget(mipped, 1, -1, 0);
    EXPECT_EQ(device.GetViewport().width, 8);
    oe::Object::DestroyImmediate(mipped);
    oe::Graphics::SetRenderTarget(mipped, 1, -1, 0);
    EXPECT_EQ(oe::RenderTexture::get_active(), nullptr);
    app().Terminate();
}

TEST_F(BuiltinShaderStartup, ScriptTexturesRefuseBadParametersAndUndecodableBytesAndVolumesFillThroughTheBindings)
{
    Start();
    ASSERT_TRUE(IsGfxDevice());
    const auto count = [](int classID) {
        dynamic_array<Object*> found;
        FindLoadedObjectsOfClass(classID, found);
        return found.size();
    };
    const size_t textures2D = count(ClassID(Texture2D)), textures3D = count(ClassID(Texture3D));
    {
        LogCapture log;
        try
        {
            oe::New<oe::Texture2D>(16385, 4, oe::TextureFormat::RGBA32, false);
            ADD_FAILURE() << "a texture 16,385 wide was made";
        }
        catch (const oe::OrvanException& e)
        {
            EXPECT_EQ(e.Object()->GetMessage(), "Failed to create texture because of invalid parameters.");
        }
        EXPECT_TRUE(log.ExpectMessages({"Texture has out of range width / height"}));
    }
    EXPECT_EQ(count(ClassID(Texture2D)), textures2D) << "the half-made texture is destroyed";
    try
    {
        oe::New<oe::Texture3D>(3, 4, 4, oe::TextureFormat::RGBA32, false);   // not a power of two
        ADD_FAILURE() << "a 3 x 4 x 4 volume was made";
    }
    catch (const oe::OrvanException& e)
    {
        EXPECT_EQ(e.Object()->GetMessage(), "Failed to create texture because of invalid parameters.");
    }
    EXPECT_EQ(count(ClassID(Texture3D)), textures3D) << "the half-made volume is destroyed";

    // A volume filled level by level and applied; unreadable afterwards, its pixels are refused.
    oe::Ref<oe::Texture3D> volume = oe::New<oe::Texture3D>(2, 2, 2, oe::TextureFormat::RGBA32, false);
    oe::Ref<oe::Array<oe::Color>> colors = oe::New<oe::Array<oe::Color>>(8);
    for (int i = 0; i < 8; ++i)
        (*colors)[i] = oe::Color(i / 8.0f, 0, 1, 1);
    volume->SetPixels(colors);
    volume->Apply(false, true);
    EXPECT_FALSE(static_cast<Texture3D*>(volume->GetCachedNative())->IsReadable());
    try
    {
        volume->SetPixels(colors);
        ADD_FAILURE() << "an unreadable volume took pixels";
    }
    catch (const oe::OrvanException& e)
    {
        EXPECT_NE(e.Object()->GetMessage().find("is not readable, the texture memory can not be accessed from scripts. You can make the texture "
                                                 "readable in the Texture Import Settings."),
                  std::string::npos);
    }
    oe::Object::DestroyImmediate(volume);

    // Bytes that are no image: false, and the texture keeps its 8 x 8 placeholder.
    oe::Ref<oe::Texture2D> t = oe::New<oe::Texture2D>(2, 2);
    EXPECT_FALSE(t->LoadImage(oe::Array<uint8_t>::From({1, 2, 3, 4, 5, 6, 7, 8, 9})));
    EXPECT_EQ(t->get_width(), 8);
    EXPECT_EQ(t->get_height(), 8);
    oe::Object::DestroyImmediate(t);
}

namespace
{
    std::vector<std::string> s_MetalRulesBroken;
    void KeepMetalRule(const mtl::RuleViolation& v) { s_MetalRulesBroken.push_back(v.rule + ": " + v.detail); }

    // A bundle that lists Metal first, with the project's Metal stand-in enabled by its setting.
    class MetalPlayer : public PlayerEndToEnd
    {
    protected:
        void SetUp() override
        {
            setenv("ORVAN_METAL_STAND_IN", "gles", 1);
            s_MetalRulesBroken.clear();
            mtl::SetRuleHandler(&KeepMetalRule);
            PlayerEndToEnd::SetUp();
        }
        void TearDown() override
        {
            PlayerEndToEnd::TearDown();
            unsetenv("ORVAN_METAL_STAND_IN");
            mtl::EnableSystemDevice(false);
            mtl::SetRuleHandler(nullptr);
        }
        TestBundleOptions BundleOptions() override
        {
            TestBundleOptions o;
            o.graphicsAPIs = {16, 11};
            return o;
        }
    };
}

TEST_F(MetalPlayer, SelectsMetalAndRendersThroughTheRecordingDevice)
{
    Start();
    EXPECT_EQ(OrvanSelectedRenderingAPI(), apiMetal);
    ASSERT_TRUE(IsGfxDevice()) << launchOutput;
    EXPECT_NE(dynamic_cast<GfxDeviceClient*>(&GetGfxDevice()), nullptr);
    GfxDeviceMetal* metal = GetRealGfxDeviceMetal();
    ASSERT_NE(metal, nullptr);
    SetDisplayClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    const uint32_t before = metal->FrameCounter();
    app().AdvanceDisplayFrames(4);
    // The frames end on the device's worker thread: count them once it has run them all.
    GetGfxDevice().FinishCommands();
    EXPECT_GE(metal->FrameCounter(), before + 4);
    // The frame as the player's screenshot reads it: the display's clear, drawn by the GPU timeline.
    int w = 0, h = 0;
    GetDisplaySystemSize(pal::Screen::Main().get(), &w, &h);
    ASSERT_GT(w, 0);
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0);
    EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, w, h, rgba.data()));
    for (const size_t i : {size_t(0), (size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4, rgba.size() - 4})
    {
        EXPECT_EQ(rgba[i], 255) << i;
        EXPECT_NEAR(rgba[i + 1], 128, 1) << i;
        EXPECT_EQ(rgba[i + 2], 0) << i;
        EXPECT_EQ(rgba[i + 3], 255) << i;
    }
    EXPECT_EQ(s_MetalRulesBroken, std::vector<std::string>());
}

// Texture memory is guarded by the readable flag, screen reads by the download permission, and
// a script-made render texture takes its settings until its surfaces exist.
TEST_F(BuiltinShaderStartup, ScriptTexturesGuardTheirMemoryAndRenderTexturesTakeSettingsUntilCreated)
{
    Start();
    ASSERT_TRUE(IsGfxDevice());
    const std::string notReadable = "Texture 'locked' is not readable, the texture memory can not be accessed from scripts. You can make the "
                                    "texture readable in the Texture Import Settings.";
    // The two-size form: ARGB32 with mipmaps, in sRGB colour space.
    oe::Ref<oe::Texture2D> t = oe::New<oe::Texture2D>(4, 4);
    auto* native = static_cast<::Texture2D*>(t->GetCachedNative());
    EXPECT_EQ(t->get_format(), oe::TextureFormat::ARGB32);
    EXPECT_GT(t->get_mipmapCount(), 1);
    EXPECT_EQ(native->GetStoredColorSpace(), 1);
    {
        LogCapture log;
        EXPECT_EQ(t->GetRawTextureData()->Length(), int32_t(native->GetSharedTextureData()->GetImageSize()));
        t->LoadRawTextureData(oe::New<oe::Array<uint8_t>>(0));
        EXPECT_TRUE(log.ExpectMessages({"No texture data provided to LoadRawTextureData"}));
    }
    try
    {
        t->LoadRawTextureData(oe::New<oe::Array<uint8_t>>(3));
        ADD_FAILURE() << "three bytes were taken for a 4 x 4 texture";
    }
    catch (const oe::OrvanException& e)
    {
        EXPECT_EQ(e.Object()->GetMessage(), "LoadRawTextureData: not enough data provided (will result in overread).");
    }
    try
    {
        t->set_width(8);
        ADD_FAILURE() << "a texture's width was set";
    }
    catch (const oe::ScriptException&)
    {
    }
    EXPECT_EQ(t->get_width(), 4);

    // Screen reads are refused for the rest of the run once a download lacked permission,
    // whichever texture asks.
    SetScreenReadAllowed(false);
    try
    {
        t->ReadPixels(oe::Rect(0, 0, 4, 4), 0, 0);
        ADD_FAILURE() << "the screen was read";
    }
    catch (const oe::SecurityException& e)
    {
        EXPECT_EQ(e.Object()->GetMessage(),
                  "Reading from the screen is not allowed when you have used a downloaded texture without proper crossdomain.xml authorization");
    }
    SetScreenReadAllowed(true);

    // Made unreadable: every call that touches its memory raises, loading an image still works.
    native->SetName("locked");
    t->Apply(false, true);
    ASSERT_FALSE(native->IsReadable());
    const std::vector<std::pair<const char*, std::function<void()>>> guarded = {
        {"SetPixel", [&] { t->SetPixel(0, 0, oe::Color(1, 0, 0, 1)); }},
        {"GetPixelBilinear", [&] { t->GetPixelBilinear(0.5f, 0.5f); }},
        {"SetPixels", [&] { t->SetPixels(oe::New<oe::Array<oe::Color>>(16)); }},
        {"GetPixels", [&] { t->GetPixels(); }},
        {"GetPixels32", [&] { t->GetPixels32(); }},
        {"Apply", [&] { t->Apply(); }},
        {"Resize", [&] { t->Resize(2, 2); }},
        {"ReadPixels", [&] { t->ReadPixels(oe::Rect(0, 0, 4, 4), 0, 0); }},
        {"LoadRawTextureData", [&] { t->LoadRawTextureData(oe::New<oe::Array<uint8_t>>(64)); }},
        {"EncodeToPNG", [&] { t->EncodeToPNG(); }},
    };
    for (const auto& [name, call] : guarded)
    {
        try
        {
            call();
            ADD_FAILURE() << name << " touched an unreadable texture";
        }
        catch (const oe::OrvanException& e)
        {
            EXPECT_EQ(e.Object()->GetMessage(), notReadable) << name;
        }
    }
    // The full resize has a check of its own that logs instead.
    {
        LogCapture log;
        EXPECT_FALSE(t->Resize(2, 2, oe::TextureFormat::RGB24, false));
        EXPECT_TRUE(log.ExpectMessages({"Texture is not readable."}));
        EXPECT_EQ(t->get_width(), 4);
    }
    {
        LogCapture log;
        oe::Ref<oe::Array<uint8_t>> raw = t->GetRawTextureData();
        ASSERT_TRUE(raw);
        EXPECT_TRUE(std::all_of(raw->begin(), raw->end(), [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(log.ExpectMessages({"Texture needs to be marked as Read/Write to be able to GetRawTextureData in player"}));
    }
    oe::Object::DestroyImmediate(t);

    // A script render texture: settings taken before its surfaces exist, refused after.
    oe::Ref<oe::RenderTexture> rt = oe::New<oe::RenderTexture>(32, 16, 8, oe::RenderTextureFormat::ARGB32, oe::RenderTextureReadWrite::sRGB);
    auto* rtNative = static_cast<::RenderTexture*>(rt->GetCachedNative());
    EXPECT_FALSE(rt->IsCreated());
    EXPECT_EQ(rt->get_width(), 32);
    EXPECT_EQ(static_cast<oe::Texture*>(rt.Get())->get_height(), 16) << "the texture's getter answers the set size";
    EXPECT_EQ(rt->get_depth(), 16);
    EXPECT_FALSE(rtNative->GetSRGBReadWrite()) << "sRGB reads and writes only in the linear colour space";
    EXPECT_TRUE(rtNative->m_CreatedFromScript);
    // In the linear colour space (on a device with sRGB reads and writes) the asked mode reaches
    // the texture, the default following the space.
    {
        PlayerSettings& settings = GetPlayerSettings();
        const int32_t space = settings.m_ActiveColorSpace;
        const bool sRGBSupport = GetGraphicsCapsSRGBSupport();
        settings.m_ActiveColorSpace = kLinearColorSpace;
        SetGraphicsCapsSRGBSupport(true);
        if (GetActiveColorSpace() == kLinearColorSpace)
            for (auto [readWrite, sRGB] : {std::pair{oe::RenderTextureReadWrite::sRGB, true}, std::pair{oe::RenderTextureReadWrite::Linear, false},
                                           std::pair{oe::RenderTextureReadWrite::Default, true}})
            {
                oe::Ref<oe::RenderTexture> made = oe::New<oe::RenderTexture>(8, 8, 0, oe::RenderTextureFormat::ARGB32, readWrite);
                EXPECT_EQ(static_cast<::RenderTexture*>(made->GetCachedNative())->GetSRGBReadWrite(), sRGB) << int(readWrite);
                oe::Object::DestroyImmediate(made);
            }
        else
            ADD_FAILURE() << "the player settings' colour space is not the active one";
        settings.m_ActiveColorSpace = space;
        SetGraphicsCapsSRGBSupport(sRGBSupport);
    }
    rt->set_width(64);
    EXPECT_EQ(rt->get_width(), 64);
    EXPECT_NE(rt->get_colorBuffer().m_BufferPtr, 0);
    EXPECT_TRUE(rt->IsCreated()) << "asking for a buffer makes the surfaces";
    {
        LogCapture log;
        rt->set_width(128);
        rt->set_height(128);
        EXPECT_TRUE(log.ExpectMessages({"Setting width of already created render texture is not supported!",
                                        "Setting height of already created render texture is not supported!"}));
    }
    EXPECT_EQ(rt->get_width(), 64);

    // The temporary pool: two held at once are two textures, one given back is handed out
    // again; an anti-aliasing count the device cannot have gives none; a texture that is
    // not the pool's is refused with the message.
    oe::Ref<oe::RenderTexture> first = oe::RenderTexture::GetTemporary(32, 32);
    oe::Ref<oe::RenderTexture> second = oe::RenderTexture::GetTemporary(32, 32);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.Get(), second.Get());
    oe::RenderTexture::ReleaseTemporary(first);
    EXPECT_EQ(oe::RenderTexture::GetTemporary(32, 32).Get(), first.Get());
    EXPECT_TRUE(oe::RenderTexture::GetTemporary(32, 32, 0, oe::RenderTextureFormat::Default, oe::RenderTextureReadWrite::Default, 3).IsNullReference());
    {
        LogCapture log;
        oe::RenderTexture::ReleaseTemporary(rt);
        EXPECT_TRUE(log.ExpectMessages({"Attempting to release RenderTexture that were not gotten as a temp buffer"}));
    }
    oe::RenderTexture::ReleaseTemporary(first);
    oe::RenderTexture::ReleaseTemporary(second);
    oe::Object::DestroyImmediate(rt);

    // Depth bits become the pool's depth formats (none, 16 bits, 24 with stencil); a texture
    // made with bits between 16 and 24 reads 24.
    for (const auto& [bits, format] : {std::pair{24, 2}, std::pair{17, 2}, std::pair{16, 1}, std::pair{0, 0}})
    {
        oe::Ref<oe::RenderTexture> temp = oe::RenderTexture::GetTemporary(8, 8, bits);
        ASSERT_TRUE(temp) << bits;
        EXPECT_EQ(static_cast<::RenderTexture*>(temp->GetCachedNative())->GetDepthFormat(), format) << bits;
        oe::RenderTexture::ReleaseTemporary(temp);
    }
    oe::Ref<oe::RenderTexture> deep = oe::New<oe::RenderTexture>(8, 8, 17);
    EXPECT_EQ(deep->get_depth(), 24);
    oe::Object::DestroyImmediate(deep);
}

// The start installs the cloth hand-off with the physics module: a cloth added beside a skinned
// mesh renderer takes its skin from it, and the fixed steps of the player's frames skin the
// renderer for it and give it back the cloth's positions (its bounds blown out of the strip),
// until the cloth is disabled.
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Physics/PhysicsCloth.h"

TEST_F(PointerStartup, TheStartInstallsTheClothHandOffAndTheFixedStepsDriveACapesCloth)
{
    Start();
    ASSERT_NE(GetClothRendererHooks(), nullptr);
    PhysicsManager* settings = nullptr;
    if (!GetPhysicsManagerIfExists())
    {
        settings = CreateObjectFromCode<PhysicsManager>();
        SetManager(kPhysicsManager, settings);
    }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    const Vector3f v[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    mesh->SetVertices(v, 4);
    const uint32_t tris[6] = {0, 2, 1, 1, 2, 3};
    mesh->SetTriangles(tris, 6, 0, kPrimitiveTriangles, true);
    const Matrix4x4f bind = Matrix4x4f::identity;
    mesh->SetBindposes(&bind, 1);
    std::vector<BoneInfluence> w(4, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
    ASSERT_TRUE(mesh->SetBoneWeights(w.data(), w.size()));
    mesh->RecalculateBounds();
    const char* const capeComponents[] = {"Transform", "SkinnedMeshRenderer", nullptr};
    const char* const boneComponents[] = {"Transform", nullptr};
    GameObject* cape = CreateGameObjectWithComponents("Cape", capeComponents);
    GameObject* bone = CreateGameObjectWithComponents("CapeBone", boneComponents);
    SkinnedMeshRenderer& r = *cape->QueryComponent<SkinnedMeshRenderer>();
    r.SetMesh(mesh);
    r.SetBones({bone->GetComponentTransform().GetInstanceID()});
    r.RendererBecameVisible();
    Cloth* cloth = static_cast<Cloth*>(AddComponent(*cape, ClassID(Cloth)));
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(r.GetCloth(), cloth->GetInstanceID());
    // The lower edge pinned, the upper blown along +z within half a unit.
    cloth->SetMaxDistances({0, 0, 0.5f, 0.5f});
    cloth->SetUseGravity(false);
    cloth->SetExternalAcceleration(Vector3f(0, 0, 20));
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    const uint64_t stepsBefore = GetPhysicsStepsRun();
    app().AdvanceDisplayFrames(30);
    EXPECT_GT(GetPhysicsStepsRun(), stepsBefore);
    const AABB bounds = r.GetLocalBounds();
    EXPECT_GT(bounds.GetMax().z, 0.2f);
    EXPECT_LE(bounds.GetMax().z, 0.5001f);
    EXPECT_NEAR(bounds.GetMin().z, 0.0f, 1e-4f);
    // Disabled, the renderer draws its own skinning (the flat strip) while the kit cloth sleeps;
    // enabled again, the same kit cloth wakes and blows out anew.
    physkit::Cloth* kit = cloth->GetKitCloth();
    cloth->SetEnabled(false);
    ASSERT_EQ(cloth->GetKitCloth(), kit);
    EXPECT_EQ(r.GetCloth(), 0);
    EXPECT_TRUE(kit->IsSleeping());
    app().AdvanceDisplayFrames(5);
    EXPECT_NEAR(r.GetLocalBounds().GetMax().z, 0.0f, 1e-4f);
    cloth->SetEnabled(true);
    EXPECT_EQ(cloth->GetKitCloth(), kit);
    EXPECT_EQ(r.GetCloth(), cloth->GetInstanceID());
    app().AdvanceDisplayFrames(30);
    EXPECT_FALSE(kit->IsSleeping());
    EXPECT_GT(r.GetLocalBounds().GetMax().z, 0.2f);
    DestroyGameObjectHierarchy(*cape);
    DestroyGameObjectHierarchy(*bone);
    DestroyObject(mesh);
    if (settings)
    {
        SetManager(kPhysicsManager, nullptr);
        DestroyObject(settings);
    }
}
