// The deferred paths against a recording device: the G-buffer and the light
// pre-pass on an empty and a mixed scene, the forward leftovers, a light
// buffer with no lights, the stencil and depth states of a light volume, the
// reflections buffer failure, the combined depth-normals texture with the
// leftovers drawn into it, the shadows kept for the leftovers, and the
// rules behind them (stencil bits, light layers, sort keys, job chunks).
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraShadowCache.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/CommandBuffer.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ShadowKeywords.h"
#include "Runtime/Camera/RenderLoops/ShadowMaps.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
struct DestroyDeferredObject
{
    void operator()(Object* o) const { DestroyObject(o); }
};
template <class T>
using DeferredPtr = std::unique_ptr<T, DestroyDeferredObject>;

const char kDeferredProgram[] = " Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } ";

DeferredPtr<Shader> MakeDeferredTestShader(const std::string& name, const std::vector<std::string>& lightModes)
{
    std::string text = "Shader \"" + name + "\" { SubShader { ";
    for (const std::string& mode : lightModes)
        text += (mode.empty() ? std::string("Pass {") : "Pass { Tags { \"LightMode\"=\"" + mode + "\" }") + kDeferredProgram + "} ";
    text += "} }";
    DeferredPtr<Shader> s(CreateObjectFromCode<Shader>());
    s->SetScript(core::string(text.c_str()));
    return s;
}

// Depth and stencil states spelled out, so the tests read functions and masks.
class DeferredTestDevice : public ShaderTestDevice
{
public:
    void SetDepthState(const DeviceDepthState* s) override
    {
        if (s)
            LogF("Depth func=%d write=%d", s->source.depthFunc, s->source.depthWrite);
    }
    void SetStencilState(const DeviceStencilState* s, int ref) override
    {
        if (!s)
            return;
        const GfxStencilState& t = s->source;
        LogF("Stencil on=%d read=%d write=%d func=%d pass=%d zfail=%d ref=%d", t.stencilEnable, t.readMask, t.writeMask, t.funcFront, t.passFront,
             t.zFailFront, ref);
    }
};

DeferredTestDevice* s_DeferredDevice = nullptr;
void DeferredDrawCallback(RenderNodeQueue&, uint32_t node, const ChannelAssignments&, int)
{
    if (s_DeferredDevice)
        s_DeferredDevice->Log("draw " + std::to_string(node));
}

class DeferredLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitBuiltinShaderParamNames();
        GfxDeviceCaps& caps = GetGfxDeviceCaps();
        caps.hasRenderToTexture = true;
        caps.hasDepthTextures = true;
        caps.supportsRenderTextureFormat[0] = true;
        caps.supportsRenderTextureFormat[1] = true;
        // The recording device stands for one that can draw the G-buffer; shaders keep their deferred passes.
        caps.supportsDeferredShading = true;
        caps.supportsDeferredLighting = true;
        savedHooks = GetRenderLoopHooks();
        savedCameraHooks = GetCameraHooks();
        GetCameraHooks().screenSize = [](int& w, int& h) {
            w = 64;
            h = 64;
            return true;
        };
        s_DeferredDevice = &device;
        GetRenderLoopHooks().cameraEvent = [](Camera&, int event) { s_DeferredDevice->Log("CameraEvent " + std::to_string(event)); };
        settings.reset(CreateObjectFromCode<GraphicsSettings>());
        deferredShader = MakeDeferredTestShader("Hidden/Internal-DeferredShading", {"", ""});
        prePassShader = MakeDeferredTestShader("Hidden/Internal-PrePassLighting", {"", ""});
        settings->EditBuiltinShaderSettings(kBuiltinDeferredShading).m_Shader.SetInstanceID(deferredShader->GetInstanceID());
        settings->EditBuiltinShaderSettings(kBuiltinLegacyDeferred).m_Shader.SetInstanceID(prePassShader->GetInstanceID());
        settings->EditBuiltinShaderSettings(kBuiltinDeferredReflections).m_Mode = 0;
        SetManager(kGraphicsSettings, settings.get());
        const char* const components[] = {"Transform", "Camera", nullptr};
        go = CreateGameObjectWithComponents("DeferredEye", components);
        ASSERT_NE(go, nullptr);
        camera = go->QueryComponent<Camera>();
        ASSERT_NE(camera, nullptr);
        camera->SetClearFlags(kCameraClearSolidColor);
    }
    void TearDown() override
    {
        queue.Clear();
        CleanupDeferredRenderLoops();
        DestroyGameObjectHierarchy(*go);
        SetManager(kGraphicsSettings, nullptr);
        GetRenderLoopHooks() = savedHooks;
        GetCameraHooks() = savedCameraHooks;
        s_DeferredDevice = nullptr;
        GetTempBufferManager().ReleaseAll();
    }
    Material& NewMaterial(Shader& shader)
    {
        materials.emplace_back(Material::CreateMaterial(&shader, 0));
        return *materials.back();
    }
    void AddNode(Material& material, const Vector3f& centre = Vector3f(0, 0, 5))
    {
        RenderNode node;
        node.worldBounds = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
        node.materials.push_back(material.GetInstanceID());
        node.subMeshes.push_back(0);
        node.draw = &DeferredDrawCallback;
        queue.AddNode(std::move(node));
    }
    // One camera render on the path; the log from the start of the loop.
    void Render(int path, CameraShadowCache* cache = nullptr)
    {
        CameraRenderLoop* loop = CreateCameraRenderLoop();
        StartRenderLoop(*camera, queue, *loop);
        device.ClearLog();
        DoRenderLoop(*loop, path, results, cache);
        DeleteCameraRenderLoop(loop);
    }
    // The log lines between two camera events.
    std::vector<std::string> Between(int first, int second, const std::string& prefix = "") const
    {
        std::vector<std::string> out;
        bool inside = first < 0;
        for (const std::string& line : device.log)
        {
            if (line == "CameraEvent " + std::to_string(first))
                inside = true;
            else if (line == "CameraEvent " + std::to_string(second))
                inside = false;
            else if (inside && line.compare(0, prefix.size(), prefix) == 0)
                out.push_back(line);
        }
        return out;
    }
    std::vector<int> Events() const
    {
        std::vector<int> out;
        for (const std::string& line : device.log)
            if (line.rfind("CameraEvent ", 0) == 0)
                out.push_back(std::stoi(line.substr(12)));
        return out;
    }
    size_t IndexOf(const std::string& line) const
    {
        return static_cast<size_t>(std::find(device.log.begin(), device.log.end(), line) - device.log.begin());
    }

    DeferredTestDevice device;
    RenderLoopHooks savedHooks;
    CameraHooks savedCameraHooks;
    DeferredPtr<GraphicsSettings> settings;
    DeferredPtr<Shader> deferredShader, prePassShader;
    std::vector<DeferredPtr<Shader>> shaders;
    std::vector<DeferredPtr<Material>> materials;
    RenderNodeQueue queue;
    CullResults results;
    GameObject* go = nullptr;
    Camera* camera = nullptr;
};
}

TEST_F(DeferredLoopTest, AnEmptySceneStillBindsAndClearsTheGBufferAndRunsEveryEvent)
{
    Render(3);
    const std::vector<int> events = Events();
    ASSERT_GE(events.size(), 6u);
    EXPECT_EQ(std::vector<int>(events.begin(), events.begin() + 6), (std::vector<int>{4, 5, 6, 7, 8, 9}));
    // Four targets bound with the camera's depth and cleared whole before the G-buffer event.
    const size_t bind = IndexOf("SetRenderTargets colors=4 mip=0 face=-1");
    const size_t clear = IndexOf("Clear flags=7 color=0,0,0,0 depth=1 stencil=0");
    ASSERT_LT(bind, device.log.size());
    EXPECT_LT(bind, clear);
    EXPECT_LT(clear, IndexOf("CameraEvent 4"));
    // No lights: the lighting events have nothing between them but the state resets.
    EXPECT_TRUE(Between(6, 7, "draw").empty());
}

TEST_F(DeferredLoopTest, ObjectsWithoutAPathPassAreDrawnByTheForwardLoopAfterwards)
{
    DeferredPtr<Shader> deferred = MakeDeferredTestShader("Test/Deferred", {"Deferred", "PrePassBase", "PrePassFinal", "ForwardBase"});
    DeferredPtr<Shader> forward = MakeDeferredTestShader("Test/ForwardOnly", {"ForwardBase"});
    AddNode(NewMaterial(*deferred));
    AddNode(NewMaterial(*forward), Vector3f(1, 0, 5));
    Render(3);
    EXPECT_EQ(Between(4, 5, "draw"), std::vector<std::string>{"draw 0"});
    EXPECT_EQ(Between(10, 11, "draw"), std::vector<std::string>{"draw 1"});
    // The G-buffer writes the non-background and dynamic bits of a dynamic object within the shadow distance... or beyond it.
    const std::vector<std::string> stencil = Between(4, 5, "Stencil");
    ASSERT_FALSE(stencil.empty());
    EXPECT_NE(stencil.back().find("on=1 read=255 write=239 func=8 pass=2"), std::string::npos) << stencil.back();
    const int ref = std::stoi(stencil.back().substr(stencil.back().find("ref=") + 4));
    EXPECT_EQ(ref & 0xC0, 0xC0);

    // The light pre-pass: base pass between 4 and 5, final pass between 8 and 9, the forward object after.
    Render(2);
    EXPECT_EQ(Between(4, 5, "draw"), std::vector<std::string>{"draw 0"});
    EXPECT_EQ(Between(8, 9, "draw"), std::vector<std::string>{"draw 0"});
    EXPECT_EQ(Between(10, 11, "draw"), std::vector<std::string>{"draw 1"});

    // A mixed main light: the lightmapped object is drawn forward, not into the G-buffer.
    queue.GetNode(0).lightmapIndex = 3;
    std::unique_ptr<SharedLightData, void (*)(SharedLightData*)> sun(new SharedLightData(), [](SharedLightData* l) { l->Release(); });
    sun->m_Type = kLightDirectional;
    sun->m_Lightmapping = 1;
    CulledLight main;
    main.lightData = sun.get();
    main.type = kLightDirectional;
    results.lights.lights.push_back(main);
    results.lights.hasMainLight = true;
    Render(3);
    EXPECT_TRUE(Between(4, 5, "draw").empty());
    EXPECT_EQ(Between(10, 11, "draw"), (std::vector<std::string>{"draw 0", "draw 1"}));
    results.lights.lights.clear();
    results.lights.hasMainLight = false;
}

namespace
{
// The texture ID bound as "_ShadowMapTexture" on the shared sheet and the screen-shadow keyword, per draw.
void LeftoverShadowDrawCallback(RenderNodeQueue&, uint32_t node, const ChannelAssignments&, int)
{
    const PassRenderContext& context = *GetGlobalPassContext();
    const int index = context.properties.FindPropertyIndex(FastPropertyName::GetOrCreate("_ShadowMapTexture"), ShaderPropertySheet::kTexture);
    const int id = index >= 0 ? context.properties.TextureAt(index)->binding.textureID : 0;
    s_DeferredDevice->Log("draw " + std::to_string(node) + " mask " + std::to_string(id) +
                          (context.keywords.IsEnabled(kShadowKeywordScreen) ? " screen" : ""));
}
}

TEST_F(DeferredLoopTest, LeftoversReadTheMainLightsMaskThatTheCameraKept)
{
    DeferredPtr<Shader> deferred = MakeDeferredTestShader("Test/Deferred", {"Deferred", "PrePassBase", "PrePassFinal", "ForwardBase"});
    DeferredPtr<Shader> forward = MakeDeferredTestShader("Test/ForwardOnly", {"ForwardBase"});
    AddNode(NewMaterial(*deferred));
    AddNode(NewMaterial(*forward), Vector3f(1, 0, 5));
    queue.GetNode(1).draw = &LeftoverShadowDrawCallback;
    queue.GetNode(1).rendererFlags |= kNodeReceiveShadows;
    std::unique_ptr<SharedLightData, void (*)(SharedLightData*)> sun(new SharedLightData(), [](SharedLightData* l) { l->Release(); });
    sun->m_Type = kLightDirectional;
    sun->m_Shadows.m_Type = 1;
    sun->m_OwnerInstanceID = 4242;
    CulledLight main;
    main.lightData = sun.get();
    main.type = kLightDirectional;
    main.cullingMask = 0xFFFFFFFFu;   // it lights the leftover's layer: its main light
    results.lights.lights.push_back(main);
    results.lights.hasMainLight = true;

    // The lighting kept the sun's screen-space mask for this camera render.
    std::vector<RenderTexture*> released;
    static std::vector<RenderTexture*>* s_Released = nullptr;
    s_Released = &released;
    CameraShadowCache cache([](RenderTexture* t) { s_Released->push_back(t); });
    RenderTexture* mask = GetTempBufferManager().GetTempBuffer(64, 64, 0, 0, 0, 1, 0, 1);
    ASSERT_NE(mask, nullptr);
    CachedShadowMap kept;
    kept.shadowMap = mask;
    kept.receiverMode = kCachedScreenSpaceMask;
    cache.Insert(kept, sun->m_OwnerInstanceID);
    for (int path : {2, 3})
    {
        Render(path, &cache);
        const std::string expected = "draw 1 mask " + std::to_string(mask->GetTextureID()) + " screen";
        EXPECT_EQ(Between(10, 11, "draw"), std::vector<std::string>{expected}) << "path " << path;
        // The keyword goes off after the leftovers; the cache still owns the mask.
        EXPECT_FALSE(GetGlobalPassContext()->keywords.IsEnabled(kShadowKeywordScreen));
        EXPECT_TRUE(released.empty());
    }
    // The end of the camera's render returns it.
    cache.Clear();
    EXPECT_EQ(released, std::vector<RenderTexture*>{mask});
    GetTempBufferManager().ReleaseTempBuffer(mask);
    results.lights.lights.clear();
    results.lights.hasMainLight = false;
    s_Released = nullptr;
}

TEST_F(DeferredLoopTest, ASpotLightsMapStaysInTheCameraCacheOnlyWhenLeftoversReceiveShadows)
{
    DeferredPtr<QualitySettings> quality(CreateObjectFromCode<QualitySettings>());
    quality->SetLevels(QualitySettings::GetDefaultLevels());
    quality->SetCurrentIndex(5);
    SetManager(kQualitySettings, quality.get());
    std::unique_ptr<SharedLightData, void (*)(SharedLightData*)> spot(new SharedLightData(), [](SharedLightData* l) { l->Release(); });
    spot->m_Type = kLightSpot;
    spot->m_Range = 10.0f;
    spot->m_Shadows.m_Type = 1;
    spot->m_OwnerInstanceID = 4343;
    CulledLight culled;
    culled.lightData = spot.get();
    culled.type = kLightSpot;
    culled.onScreen = true;
    // Through both clip planes: one screen quad, no light mesh needed.
    culled.crossesNearPlane = culled.crossesFarPlane = true;
    culled.screenRect[0] = LightRect{0, 0, 1, 1};
    CameraShadowCache cache;
    for (bool leftoversReceive : {false, true})
    {
        CameraRenderLoop* loop = CreateCameraRenderLoop();
        StartRenderLoop(*camera, queue, *loop);
        DeferredLightList lights;
        DeferredLightEntry entry;
        entry.light = &culled;
        // A map of the set-up's size and format with no casters in it.
        entry.shadowJob = ORVAN_NEW(ShadowMapJobHeader, kMemTempJobAlloc)(*spot);
        entry.shadowJob->width = entry.shadowJob->height = 32;
        entry.shadowJob->format = 1;
        entry.shadowJob->lightType = kLightSpot;
        lights.entries.push_back(entry);
        DeferredLightingSetup setup;
        setup.loop = loop;
        setup.camera = camera;
        setup.prePass = true;
        setup.width = setup.height = 64;
        setup.forwardReceivers = leftoversReceive;
        setup.cache = &cache;
        const size_t used = GetTempBufferManager().GetUsedCount();
        device.ClearLog();
        RenderDeferredLighting(setup, lights);
        // The map was made and cleared whole to "nothing nearer" before the light drew.
        EXPECT_LT(IndexOf("Clear flags=7 color=1,1,1,1 depth=1 stencil=0"), device.log.size());
        const CachedShadowMap* kept = cache.Find(spot->m_OwnerInstanceID);
        if (leftoversReceive)
        {
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(kept->receiverMode, kCachedShadowMap);
            ASSERT_NE(kept->shadowMap, nullptr);
            EXPECT_EQ(kept->shadowMap->GetWidth(), 32);
            // Held for the leftovers: the light buffer and the map are still out of the pool.
            EXPECT_EQ(GetTempBufferManager().GetUsedCount(), used + 2);
        }
        else
        {
            EXPECT_EQ(kept, nullptr);
            // Only the light buffer: the map went back after the light.
            EXPECT_EQ(GetTempBufferManager().GetUsedCount(), used + 1);
        }
        ReleaseDeferredLights(lights);
        DeleteCameraRenderLoop(loop);
    }
    cache.Clear();
    SetManager(kQualitySettings, nullptr);
}

TEST_F(DeferredLoopTest, AnHDRCameraLightsIntoItsOwnTargetAndHasNoFinalPass)
{
    GetGfxDeviceCaps().supportsRenderTextureFormat[2] = true;
    camera->SetHDR(true);
    ASSERT_TRUE(camera->IsHDRUsable());
    // The camera's target, as its intermediate would be in the player.
    RenderTexture* target = GetTempBufferManager().GetTempBuffer(64, 64, 2, 2, 0, 1, 0, 1);
    ASSERT_NE(target, nullptr);
    camera->SetTargetTexture(target);
    Render(3);
    camera->SetTargetTexture(nullptr);
    RenderTexture::SetActive(nullptr);
    GetTempBufferManager().ReleaseTempBuffer(target);
    // Three temporaries with the camera's target as the fourth; events 8 and 9 with nothing between.
    const std::vector<std::string> targets = Between(-1, 4, "SetRenderTargets");
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(targets.back(), "SetRenderTargets colors=4 mip=0 face=-1");
    EXPECT_EQ(IndexOf("CameraEvent 9"), IndexOf("CameraEvent 8") + 1);
}

TEST_F(DeferredLoopTest, APrePassWithoutLightsReadsAWhiteLightBuffer)
{
    Render(2);
    // The fake buffer is cleared to white (LDR) between the lighting events.
    const std::vector<std::string> clears = Between(6, 7, "Clear");
    EXPECT_EQ(clears, std::vector<std::string>{"Clear flags=1 color=1,1,1,1 depth=1 stencil=0"});

    // Without the lighting shader no light buffer is drawn at all: the final pass reads white.
    settings->EditBuiltinShaderSettings(kBuiltinLegacyDeferred).m_Shader.SetInstanceID(0);
    LogCapture log;
    Render(2);
    EXPECT_EQ(Between(6, 7, "Clear"), std::vector<std::string>{"Clear flags=1 color=1,1,1,1 depth=1 stencil=0"});
}

TEST_F(DeferredLoopTest, APointLightAroundTheCameraDrawsBackFacesBehindTheScene)
{
    std::unique_ptr<SharedLightData, void (*)(SharedLightData*)> light(new SharedLightData(), [](SharedLightData* l) { l->Release(); });
    light->m_Type = kLightPoint;
    // Any closed mesh stands for the light's sphere.
    DeferredPtr<Mesh> sphere(CreateObjectFromCode<Mesh>());
    const Vector3f v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    sphere->SetVertices(v, 3);
    const uint32_t t[3] = {0, 1, 2};
    sphere->SetTriangles(t, 3, 0, kPrimitiveTriangles, true);
    SetLightShapeMeshForTesting(sphere.get());
    light->m_Range = 10.0f;
    struct Case
    {
        bool crossesNear, crossesFar;
        const char* cull;
        const char* depth;
        const char* stencil;
    };
    const Case cases[] = {
        // Around the camera: back faces where the scene is in front of them.
        {true, false, "SetRasterState cull=1 bias=0 slope=0", "Depth func=5 write=0", "Stencil on=1 read=128 write=255 func=3 pass=0 zfail=0 ref=128"},
        // Inside the view depth: the volume is marked first, and the light pass clears the mark it reads.
        {false, false, "SetRasterState cull=2 bias=0 slope=0", "Depth func=4 write=0", "Stencil on=1 read=144 write=16 func=3 pass=1 zfail=1 ref=144"},
        // Through both planes: one screen quad, culling off.
        {true, true, "SetRasterState cull=0 bias=0 slope=0", "Depth func=4 write=0", "Stencil on=1 read=128 write=255 func=3 pass=0 zfail=0 ref=128"},
    };
    for (const Case& c : cases)
    {
        results.lights.lights.clear();
        CulledLight culled;
        culled.lightData = light.get();
        culled.type = kLightPoint;
        culled.onScreen = true;
        culled.crossesNearPlane = c.crossesNear;
        culled.crossesFarPlane = c.crossesFar;
        culled.screenRect[0] = LightRect{0, 0, 1, 1};
        results.lights.lights.push_back(culled);
        results.lights.hasMainLight = false;
        Render(2);
        const std::vector<std::string> lighting = Between(6, 7);
        const auto has = [&](const std::string& line) { return std::find(lighting.begin(), lighting.end(), line) != lighting.end(); };
        EXPECT_TRUE(has(c.cull)) << c.crossesNear << c.crossesFar;
        EXPECT_TRUE(has(c.depth)) << c.crossesNear << c.crossesFar;
        EXPECT_TRUE(has(c.stencil)) << c.crossesNear << c.crossesFar;
        const bool marked = !c.crossesNear && !c.crossesFar;
        EXPECT_EQ(has("Stencil on=1 read=255 write=16 func=8 pass=0 zfail=5 ref=192"), marked) << c.crossesNear << c.crossesFar;
        // The volume as a mesh, the quad as immediate geometry.
        const std::string drawn = c.crossesFar ? "DynamicVBO.DrawChunk" : "DrawBuffers";
        EXPECT_TRUE(std::any_of(lighting.begin(), lighting.end(), [&](const std::string& l) { return l.rfind(drawn, 0) == 0; })) << c.crossesNear << c.crossesFar;
    }
    // Without its mesh a light volume draws nothing.
    SetLightShapeMeshForTesting(nullptr);
    results.lights.lights[0].crossesFarPlane = false;
    Render(2);
    EXPECT_TRUE(Between(6, 7, "Depth").empty());
    results.lights.lights.clear();
}

TEST_F(DeferredLoopTest, AReflectionsBufferThatCannotBeMadeIsAnErrorAndDrawsNothing)
{
    DeferredPtr<Shader> reflections = MakeDeferredTestShader("Hidden/Internal-DeferredReflections", {"", ""});
    settings->EditBuiltinShaderSettings(kBuiltinDeferredReflections).m_Shader.SetInstanceID(reflections->GetInstanceID());
    CameraRenderLoop* loop = CreateCameraRenderLoop();
    StartRenderLoop(*camera, queue, *loop);
    GetGfxDeviceCaps().supportsRenderTextureFormat[0] = false;
    {
        LogCapture log;
        device.ClearLog();
        EXPECT_EQ(RenderDeferredReflections(*loop->m_Context, false), nullptr);
        // After whatever the texture itself reported.
        const std::vector<std::string> messages = log.Messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), "Failed to create RenderTexture with format 0");
        EXPECT_EQ(GetBuiltinTexture(*loop, 14), nullptr);
        EXPECT_TRUE(device.Calls("CameraEvent").empty());
    }
    GetGfxDeviceCaps().supportsRenderTextureFormat[0] = true;
    // A made buffer goes to slot 14, cleared, between events 21 and 22 with the sky quad.
    RenderTexture* buffer = RenderDeferredReflections(*loop->m_Context, false);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(GetBuiltinTexture(*loop, 14), buffer);
    EXPECT_STREQ(buffer->GetName(), "Deferred Reflections");
    EXPECT_EQ(device.Calls("CameraEvent"), (std::vector<std::string>{"CameraEvent 21", "CameraEvent 22"}));
    DeleteCameraRenderLoop(loop);
}

TEST_F(DeferredLoopTest, DepthNormalsAreCombinedOnlyWithTheCombineShader)
{
    camera->SetDepthTextureMode(kDepthTextureDepthNormals);
    Render(2);
    EXPECT_TRUE(device.Calls("Clear flags=1 color=0.5,0.5,1,1").empty()) << "no combine shader, no texture and no error";

    DeferredPtr<Shader> combine = MakeDeferredTestShader(kCombineDepthNormalsShaderName, {""});
    CameraRenderLoop* loop = CreateCameraRenderLoop();
    StartRenderLoop(*camera, queue, *loop);
    device.ClearLog();
    RenderTexture* out = RenderDepthNormalsTexture(*loop->m_Context);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out->GetName(), "Camera DepthNormals");
    EXPECT_EQ(GetBuiltinTexture(*loop, kBuiltinSlotDepthNormalsTexture), out);
    // What no object covers keeps the cleared encoding of a far, camera-facing normal.
    EXPECT_EQ(device.Calls("Clear"), std::vector<std::string>{"Clear flags=1 color=0.5,0.5,1,1 depth=1 stencil=0"});
    DeleteCameraRenderLoop(loop);

    // A forward leftover is drawn into it after the forward loop, by its "RenderType" with the depth-normals shader.
    DeferredPtr<Shader> depthNormals(CreateObjectFromCode<Shader>());
    depthNormals->SetScript(core::string((std::string("Shader \"Hidden/Internal-DepthNormalsTexture\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass {") +
                                          kDeferredProgram + "} } }").c_str()));
    settings->EditBuiltinShaderSettings(kBuiltinDepthNormals).m_Shader.SetInstanceID(depthNormals->GetInstanceID());
    DeferredPtr<Shader> deferred = MakeDeferredTestShader("Test/Deferred", {"Deferred", "PrePassBase", "PrePassFinal", "ForwardBase"});
    DeferredPtr<Shader> forward(CreateObjectFromCode<Shader>());
    forward->SetScript(core::string((std::string("Shader \"Test/ForwardOpaque\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { Tags { \"LightMode\"=\"ForwardBase\" }") +
                                     kDeferredProgram + "} } }").c_str()));
    AddNode(NewMaterial(*deferred));
    AddNode(NewMaterial(*forward), Vector3f(1, 0, 5));
    for (int path : {2, 3})
    {
        Render(path);
        const size_t forwardEnd = IndexOf("CameraEvent 11");
        ASSERT_LT(forwardEnd, device.log.size()) << path;
        std::vector<std::string> after;
        for (size_t i = forwardEnd; i < device.log.size(); ++i)
            if (device.log[i].rfind("draw", 0) == 0 || device.log[i].rfind("SetRenderTargets", 0) == 0)
                after.push_back(device.log[i]);
        ASSERT_GE(after.size(), 2u) << path;
        EXPECT_EQ(after[0], "SetRenderTargets colors=1 mip=0 face=-1") << path;
        EXPECT_EQ(after[1], "draw 1") << path;
    }
    settings->EditBuiltinShaderSettings(kBuiltinDepthNormals).m_Shader.SetInstanceID(0);
    CleanupDeferredRenderLoops();
}

TEST(DeferredRules, StencilBitsLightLayersAndPassModes)
{
    // Light stencil: read mask and reference per pass mode and pass, volume marking adding bit 4.
    struct StencilCase
    {
        int mode, pass, lightMask;
        bool marked;
        int read, ref, write;
    };
    const StencilCase stencils[] = {
        {0, 0, 0, false, 128, 128, 255}, {1, 0, 0, false, 192, 192, 255}, {2, 0, 0, false, 128, 192, 255},
        {2, 1, 0, false, 128, 128, 255}, {0, 0, 6, false, 134, 128, 255},
        // Marked volumes: only the marked pixels, clearing the mark.
        {0, 0, 0, true, 144, 144, 16},
    };
    for (const StencilCase& c : stencils)
    {
        const DeferredLightStencil s = GetDeferredLightStencil(c.mode, c.pass, c.lightMask, c.marked);
        EXPECT_EQ(s.readMask, c.read) << c.mode << "/" << c.pass;
        EXPECT_EQ(s.reference, c.ref) << c.mode << "/" << c.pass;
        EXPECT_EQ(s.writeMask, c.write) << c.mode << "/" << c.pass;
        EXPECT_EQ(s.zeroOps, c.marked);
    }

    // Layers 2, 5, 7, 9 and 11 left out by some light: the first four get bits 3 to 0, the fifth none.
    const uint32_t masks[] = {~((1u << 2) | (1u << 5)), ~((1u << 7) | (1u << 9) | (1u << 11)), 0u};
    const uint32_t excluded = GetLightExcludedLayers(masks, 3);
    EXPECT_EQ(excluded, (1u << 2) | (1u << 5) | (1u << 7) | (1u << 9) | (1u << 11)) << "a zero mask takes no part";
    LightLayerStencilMap map;
    BuildLightLayerStencilMap(excluded, map);
    EXPECT_EQ(map.excludedCount, 5);
    EXPECT_EQ(GetLayerStencilBit(2, map), 8);
    EXPECT_EQ(GetLayerStencilBit(5, map), 4);
    EXPECT_EQ(GetLayerStencilBit(7, map), 2);
    EXPECT_EQ(GetLayerStencilBit(9, map), 1);
    EXPECT_EQ(GetLayerStencilBit(11, map), 0) << "a fifth excluded layer cannot be honoured";
    EXPECT_EQ(GetLightStencilMask(masks[0], map), 8 | 4);
    EXPECT_EQ(GetLightStencilMask(0xFFFFFFFFu, map), 0);

    SharedLightData* light = new SharedLightData();
    light->m_Type = kLightSpot;
    EXPECT_EQ(GetDeferredLightPassMode(*light), 0) << "not baked";
    light->m_BakedIndex = 3;
    light->m_Lightmapping = 1;
    EXPECT_EQ(GetDeferredLightPassMode(*light), 1) << "mixed: dynamic objects only";
    light->m_Lightmapping = 2;
    EXPECT_EQ(GetDeferredLightPassMode(*light), 2);
    light->m_Type = kLightArea;
    light->m_BakedIndex = -1;
    EXPECT_EQ(GetDeferredLightPassMode(*light), 2);
    light->Release();

    // Object stencil: background, dynamic, beyond the shadow distance, layer bit.
    RenderNode dynamic;
    EXPECT_EQ(DeferredObjectStencilRef(dynamic, true, 0), 192);
    EXPECT_EQ(DeferredObjectStencilRef(dynamic, false, 2), 192 | 32 | 2);
    RenderNode lightmapped;
    lightmapped.lightmapIndex = 3;
    EXPECT_EQ(DeferredObjectStencilRef(lightmapped, true, 0), 128);
}

TEST(DeferredRules, ShadowDistanceSortKeysChunksAndProbeOrder)
{
    RenderNode node;
    node.worldBounds = AABB(Vector3f(0, 0, 52), Vector3f(1, 1, 3));
    const Vector3f axis(0, 0, 1);
    EXPECT_TRUE(IsWithinShadowDistance(node, 52.0f, axis, 50.0f)) << "its near end at 49";
    EXPECT_FALSE(IsWithinShadowDistance(node, 54.0f, axis, 50.0f));

    // Keys in their precedence: sorting key, queue, distance bucket, lightmaps, static batch (descending), material, batch key (descending), distance (descending).
    RenderObjectEntry a{}, b{};
    DeferredSortFields fa, fb;
    a.queue = b.queue = 2000;
    a.materialID = 5;
    b.materialID = 6;
    EXPECT_TRUE(CompareDeferredObjects(a, fa, b, fb, true));
    fb.staticBatch = 9;
    EXPECT_TRUE(CompareDeferredObjects(b, fb, a, fa, true)) << "the larger static batch first";
    fa.lightmapIndexWord = 1;
    fb.lightmapIndexWord = 2;
    EXPECT_TRUE(CompareDeferredObjects(a, fa, b, fb, true));
    a.queue = 2001;
    EXPECT_TRUE(CompareDeferredObjects(b, fb, a, fa, true));
    fa.sortingKey = 0x80008000u - 1;
    EXPECT_TRUE(CompareDeferredObjects(a, fa, b, fb, true));
    // Equal but for distance: the far one (smaller) after; the pre-pass then breaks ties on its last key.
    RenderObjectEntry c{}, d{};
    DeferredSortFields fc, fd;
    c.distance = -1.0f;
    d.distance = -4.0f;
    EXPECT_TRUE(CompareDeferredObjects(c, fc, d, fd, false));
    fd.tieBreak = 3;
    EXPECT_TRUE(ComparePrePassObjects(d, fd, d, fc, false));
    EXPECT_FALSE(ComparePrePassObjects(d, fc, d, fd, false));
    EXPECT_TRUE(UseDeferredDistanceBuckets(1, true));
    EXPECT_FALSE(UseDeferredDistanceBuckets(0, true));
    EXPECT_FALSE(UseDeferredDistanceBuckets(2, false));

    EXPECT_EQ(DeferredGBufferChunkSize(0, 1), 128);
    EXPECT_EQ(DeferredGBufferChunkSize(1000, 4), 251);
    EXPECT_EQ(DeferredGBufferChunkSize(1000, 16), 128);

    // Probes: lower importance first; at equal importance the larger box first.
    std::vector<ReflectionProbeSortItem> probes = {{2, 1.0f}, {1, 4.0f}, {1, 9.0f}};
    std::sort(probes.begin(), probes.end(), CompareReflectionProbes);
    EXPECT_EQ(probes[0].boxSizeSq, 9.0f);
    EXPECT_EQ(probes[1].boxSizeSq, 4.0f);
    EXPECT_EQ(probes[2].importance, 2);
}

namespace
{
// What a camera's buffer at the end of its G-buffer found in the built-in slots, next to the target the loop had bound.
struct SeenBuiltins
{
    int gBuffer0 = -1, gBuffer1 = -1, active = -1;
};
SeenBuiltins s_SeenBuiltins;
int SeenTexture(const char* name)
{
    const PassRenderContext& context = *GetGlobalPassContext();
    const int index = context.properties.FindPropertyIndex(FastPropertyName::GetOrCreate(name), ShaderPropertySheet::kTexture);
    return index >= 0 ? context.properties.TextureAt(index)->binding.textureID : 0;
}
}

TEST_F(DeferredLoopTest, ACamerasCommandBufferReadsTheGBufferItsLoopMadeThroughTheBuiltinSlots)
{
    LogCapture log;
    ClearLogMessageOnce();
    GetCameraManager().SetCurrentCamera(camera);
    RenderingCommandBuffer* buffer = ORVAN_NEW(RenderingCommandBuffer, kMemRenderer)();
    buffer->SetName("reads the G-buffer");
    buffer->SetGlobalTexture(FastPropertyName::GetOrCreate("_SeenGBuffer0"), TargetRef::Builtin(10));
    buffer->SetGlobalTexture(FastPropertyName::GetOrCreate("_SeenGBuffer1"), TargetRef::Builtin(11));
    GetCameraCommandBuffers(camera->GetInstanceID()).Add(5, buffer);
    buffer->Release();
    s_SeenBuiltins = SeenBuiltins();
    GetRenderLoopHooks().cameraEvent = [](Camera& c, int event) {
        s_DeferredDevice->Log("CameraEvent " + std::to_string(event));
        RunCameraCommandBufferEvent(c, event);
        if (event == 5)
        {
            s_SeenBuiltins.gBuffer0 = SeenTexture("_SeenGBuffer0");
            s_SeenBuiltins.gBuffer1 = SeenTexture("_SeenGBuffer1");
            s_SeenBuiltins.active = RenderTexture::GetActive() ? RenderTexture::GetActive()->GetTextureID() : 0;
        }
    };
    Render(3);
    ForgetCommandBuffers(camera->GetInstanceID());
    GetCameraManager().SetCurrentCamera(nullptr);
    // The first G-buffer texture is the first of the targets the loop drew the G-buffer into; the second is another texture.
    EXPECT_NE(s_SeenBuiltins.active, 0);
    EXPECT_EQ(s_SeenBuiltins.gBuffer0, s_SeenBuiltins.active);
    EXPECT_NE(s_SeenBuiltins.gBuffer1, 0);
    EXPECT_NE(s_SeenBuiltins.gBuffer1, s_SeenBuiltins.gBuffer0);
    const std::vector<std::string> messages = log.Messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.find("not found while executing") != std::string::npos; }),
              0);
    // Outside a camera's render no loop is running.
    EXPECT_EQ(GetRunningCameraRenderLoop(), nullptr);
}
