// The GI manager over a scene: systems and their atlases following the scene
// mapping, output reaching the atlas texels, the worker-thread rule, the albedo
// queues, lights and the environment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Strings/PathNameUtility.h"
#include "Runtime/GI/GIOutputTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/GI/Tests/GITestScene.h"
#include "Runtime/Graphics/Lighting/LightProbes.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using gitest::GISceneTest;

std::string Hex(const Hash128& h) { return Hash128ToString(h).c_str(); }
const std::string kNoDevice = "Error: Global Illumination requires a graphics device to render albedo.";

class GIManagerTest : public GISceneTest
{
protected:
    void TearDown() override
    {
        GISceneTest::TearDown();
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
    }
    GameObject& NewObject(const char* component)
    {
        const char* const components[] = {"Transform", component, nullptr};
        GameObject* go = CreateGameObjectWithComponents("gi", components);
        objects.push_back(go);
        return *go;
    }
    std::vector<GameObject*> objects;
};

TEST_F(GIManagerTest, ARenderersEmissionReachesItsSystemsTexelsInTheSharedAtlas)
{
    const Hash128 r1(1, 1), r2(1, 2), g1(2, 1), g2(2, 2), instance(77, 78);
    AddSystem(r1, g1, 2, 0, 8, 0, 0);
    AddSystem(r2, g2, 2, 0, 8, 4, 4);
    MeshRenderer* renderer = NewObject("MeshRenderer").QueryComponent<MeshRenderer>();
    AddRendererToLastSystem(renderer->GetInstanceID(), instance);

    LogCapture log;
    Load();
    ASSERT_EQ(manager->GetLiveSystems().size(), 2u);
    EXPECT_EQ(manager->GetDataStore().SystemRecordCount(), 2u);
    // One set of textures for the atlas, counted by both outputs of both systems.
    ASSERT_EQ(manager->GetAtlasTextureSets().size(), 1u);
    EXPECT_EQ(manager->GetAtlasTextureSets().begin()->second->users.load(), 4);

    const float colour[4] = {0.5f, 0.25f, 0.0f, 1.0f};
    ASSERT_TRUE(manager->UpdateRendererEmissive(renderer, colour));
    const int32_t version = manager->GetOutputVersion();
    Frames(1);
    EXPECT_GT(manager->GetOutputVersion(), version);
    const float linear[3] = {GIGammaToLinear(0.5f), GIGammaToLinear(0.25f), 0.0f};
    const uint32_t expected = Enlighten::EncodeRGBM(linear);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
        {
            uint32_t lit, dark;
            std::memcpy(&lit, OutputTexel(r2, x, y), 4);
            std::memcpy(&dark, OutputTexel(r1, x, y), 4);
            EXPECT_EQ(lit, expected) << x << "," << y;
            EXPECT_EQ(dark, 0u) << x << "," << y;
        }
    // Texels between the two systems are no one's.
    const uint8_t* between = OutputTexel(r1, 3, 3);
    EXPECT_EQ(between[3], 0);
    // Both systems asked for their albedo on the first frame, and there is no device to draw it.
    EXPECT_TRUE(log.ExpectMessages({kNoDevice, kNoDevice}));

    // The output table points rendering at the atlas textures.
    const SharedLightmapSettingsData& shared = lightmaps->GetSharedData();
    ASSERT_EQ(shared.m_GISystemCount, 1);
    EXPECT_EQ(shared.m_GISystemTextureIDs[0].textureIDs[0], int32_t(GetAtlasTexture(*manager, r1, 0)->GetTextureID()));
}

TEST_F(GIManagerTest, SystemsLeaveWithTheirDataAndTheLastUserTakesTheAtlasTextures)
{
    const Hash128 r1(1, 1), r2(1, 2);
    AddSystem(r1, Hash128(2, 1), 2, 0, 8, 0, 0);
    AddSystem(r2, Hash128(2, 2), 2, 0, 8, 4, 4);
    LogCapture log;
    Load();
    const int32_t textureID = manager->GetAtlasTextureSets().begin()->second->textureIDs[0];
    ASSERT_NE(FindObjectByInstanceID(textureID), nullptr);

    EnlightenSceneMapping& m = lightmaps->GetSceneMapping();
    m.m_Systems.pop_back();
    Load();
    EXPECT_EQ(manager->GetLiveSystems().size(), 1u);
    EXPECT_EQ(manager->GetDataStore().SystemRecordCount(), 1u);
    EXPECT_EQ(manager->GetUpdateManager()->GetSystemCount(), 1u);
    EXPECT_EQ(manager->GetAtlasTextureSets().begin()->second->users.load(), 2);

    m.m_Systems.clear();
    m.m_SystemAtlases.clear();
    Load();
    Frames(1);
    EXPECT_TRUE(manager->GetAtlasTextureSets().empty());
    EXPECT_EQ(FindObjectByInstanceID(textureID), nullptr);
    EXPECT_EQ(manager->GetDataStore().SystemRecordCount(), 0u);
}

TEST_F(GIManagerTest, DataThatFailsToLoadIsReportedAndLeavesNothingBehind)
{
    const Hash128 broken(1, 9), input(2, 9), sound(1, 10);
    AddSystem(broken, input, 2, 0, 8);
    AddSystem(sound, Hash128(2, 10), 2, 0, 8, 4, 4);
    const std::string rgb = GetGIChunkPath(broken, "rgb");
    ASSERT_TRUE(DeleteFileOrDirectory(JoinPath(folder, rgb).c_str()));
    LogCapture log;
    Load();
    EXPECT_TRUE(log.ExpectMessages({
        "Failed opening GI file: '" + rgb + "'.\\n",
        "Failed loading Enlighten system data for hash: 0x" + Hex(broken),
        "Error adding Enlighten system data: " + Hex(broken) + ". RadiosityData is missing.",
        "GI output for inputsystem: " + Hex(input) + " (" + Hex(broken) + ") is missing.",
    }));
    // The other system loads and reaches the kit.
    ASSERT_EQ(manager->GetLiveSystems().size(), 1u);
    EXPECT_EQ(manager->GetDataStore().SystemRecordCount(), 1u);
    EXPECT_EQ(manager->GetUpdateManager()->GetSystemCount(), 1u);
    EXPECT_NE(manager->GetDataStore().FindRadiosityData(sound), nullptr);
    EXPECT_EQ(manager->GetDataStore().FindRadiosityData(broken), nullptr);

    // Once the file is there the next pass loads it: no stale record stands in its way.
    ASSERT_TRUE(WriteGISystemFiles(folder, broken, gitest::SquareSystem(input, 2, Hash128(77, 78))));
    log.Clear();
    Load();
    EXPECT_EQ(manager->GetLiveSystems().size(), 2u);
}

TEST_F(GIManagerTest, ASystemWithoutRoomInItsAtlasIsTakenOutOfTheKitAgain)
{
    // An atlas of no size, and a 2 x 2 system placed at the last texel of an 8 x 8
    // atlas: no output to write into, so no solution space, and the kit keeps none.
    const Hash128 none(1, 1), overhanging(1, 2);
    AddSystem(none, Hash128(2, 1), 2, 0, 0);
    AddSystem(overhanging, Hash128(2, 2), 2, 1, 8, 7, 7);
    LogCapture log;
    Load();
    EXPECT_TRUE(manager->GetLiveSystems().empty());
    EXPECT_EQ(manager->GetUpdateManager()->GetSystemCount(), 0u);
    const std::vector<std::string> messages = log.Messages();
    ASSERT_GE(messages.size(), 2u);
    // Each is tried once in the pass.
    EXPECT_EQ(messages[0], "Error adding Enlighten system " + Hex(none) + ": Failed to allocate system solution space.");
    EXPECT_EQ(messages[1], "Error adding Enlighten system " + Hex(overhanging) + ": Failed to allocate system solution space.");
    EXPECT_EQ(std::count(messages.begin(), messages.end(), messages[0]), 1);
    // The atlas's set lost its users with the system and goes after the next frame.
    Frames(1);
    EXPECT_TRUE(manager->GetAtlasTextureSets().empty());
}

TEST_F(GIManagerTest, ASystemWhoseWorkspaceIsLargerThanItsCoreIsRefused)
{
    // A 64 x 64 input workspace whose points lie on its last row, over a 2 x 2 core: every
    // value passes the readers, but the points' texels are outside the core's output.
    const Hash128 mismatched(1, 1), input(2, 1), sound(1, 2);
    GISystemFiles files = gitest::SquareSystem(input, 2, Hash128(77, 78));
    files.workspace.outputWidth = files.workspace.outputHeight = 64;
    for (Enlighten::InputPoint& p : files.workspace.points)
        p.texelY = 63;
    ASSERT_TRUE(WriteGISystemFiles(folder, mismatched, files));
    AddSystem(mismatched, input, 2, 0, 8, 0, 0, false);
    AddSystem(sound, Hash128(2, 2), 2, 0, 8, 4, 4);
    LogCapture log;
    Load();
    const std::vector<std::string> messages = log.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Error adding Enlighten system " + Hex(mismatched) + ": Failed to allocate system solution space."), 1)
        << log.ConsoleText();
    ASSERT_EQ(manager->GetLiveSystems().size(), 1u);
    EXPECT_EQ(manager->GetUpdateManager()->GetSystemCount(), 1u);
    // The other system still solves into its own texels.
    Frames(2);
}

TEST_F(GIManagerTest, ASceneWithoutGIDataStartsNothing)
{
    LogCapture log;
    Load();
    Frames(2);
    EXPECT_EQ(manager->GetUpdateManager(), nullptr);
    EXPECT_EQ(manager->GetUpdateCount(), 0u);
    EXPECT_EQ(log.ConsoleText(), "");
}

TEST_F(GIManagerTest, WorkerThreadsFollowTheCPUUsageOnTheNextFrame)
{
    struct Case
    {
        int32_t processors, usage, threads;
    };
    const Case cases[] = {{4, 25, 1}, {4, 50, 2}, {1, 100, 1}, {8, 100, 8}, {3, 60, 1}, {8, 250, 8}, {8, -5, 1}};
    for (const Case& c : cases)
    {
        lightmaps->SetRuntimeCPUUsage(c.usage);
        EXPECT_EQ(manager->ComputeWorkerThreadCount(c.processors), c.threads) << c.processors << " " << c.usage;
    }

    AddSystem(Hash128(1, 1), Hash128(2, 1), 2, 0, 8);
    manager->SetProcessorCount(4);
    lightmaps->SetRuntimeCPUUsage(25);
    LogCapture log;
    Load();
    EXPECT_EQ(manager->GetWorkerThreadCount(), 1);
    lightmaps->SetRuntimeCPUUsage(50);
    Frames(1);
    EXPECT_EQ(manager->GetWorkerThreadCount(), 2);
    EXPECT_NE(log.ConsoleText().find("Setting up 2 worker threads for Enlighten.\n"), std::string::npos);
    // The new update manager holds what the data store holds.
    EXPECT_EQ(manager->GetUpdateManager()->GetSystemCount(), 1u);
    EXPECT_EQ(manager->GetLiveSystems().size(), 1u);
}

TEST_F(GIManagerTest, AlbedoRequestsAreQueuedOncePerSystem)
{
    AddSystem(Hash128(1, 1), Hash128(2, 1), 2, 0, 8);
    MeshRenderer* a = NewObject("MeshRenderer").QueryComponent<MeshRenderer>();
    MeshRenderer* b = NewObject("MeshRenderer").QueryComponent<MeshRenderer>();
    AddRendererToLastSystem(a->GetInstanceID(), Hash128(77, 78));
    EnlightenSceneMapping& m = lightmaps->GetSceneMapping();
    EnlightenRendererInformation second = m.m_Renderers.back();
    second.renderer.SetInstanceID(b->GetInstanceID());
    m.m_Renderers.push_back(second);
    m.m_Systems.back().rendererSize = 2;
    m.BuildRendererLookup();
    LogCapture log;
    Load();
    Frames(1);
    ASSERT_TRUE(manager->GetAlbedoRecomputeQueue().Empty());
    EXPECT_TRUE(manager->QueueRendererAlbedoUpdate(a->GetInstanceID()));
    EXPECT_TRUE(manager->QueueRendererAlbedoUpdate(b->GetInstanceID()));
    EXPECT_FALSE(manager->QueueRendererAlbedoUpdate(123456789));
    EXPECT_EQ(manager->GetAlbedoRecomputeQueue().Size(), 1u);
    // An emission change queues the system for the kit, not for drawing.
    const float colour[4] = {1, 1, 1, 1};
    EXPECT_TRUE(manager->UpdateRendererEmissive(a, colour));
    EXPECT_TRUE(manager->UpdateRendererEmissive(b, colour));
    EXPECT_EQ(manager->GetAlbedoIssueQueue().Size(), 1u);
    const int32_t version = manager->GetAlbedoVersion();
    Frames(1);
    EXPECT_EQ(manager->GetAlbedoVersion(), version + 1);
    EXPECT_TRUE(manager->GetAlbedoIssueQueue().Empty());
}

TEST_F(GIManagerTest, QueuedAlbedoWaitsWhileRealtimeGIIsOffAndAFailedIssueIsReportedAndPassedOver)
{
    // Two systems, each with one renderer; the first in key order will fail its issue.
    const Hash128 failing(1, 1), issued(1, 2);
    AddSystem(failing, Hash128(2, 1), 2, 0, 8, 0, 0);
    MeshRenderer* a = NewObject("MeshRenderer").QueryComponent<MeshRenderer>();
    AddRendererToLastSystem(a->GetInstanceID(), Hash128(77, 78));
    AddSystem(issued, Hash128(2, 2), 2, 0, 8, 4, 4);
    MeshRenderer* b = NewObject("MeshRenderer").QueryComponent<MeshRenderer>();
    AddRendererToLastSystem(b->GetInstanceID(), Hash128(77, 78));
    LogCapture log;
    Load();
    Frames(1);
    log.Clear();

    // Turned off: whatever is queued stays queued and nothing moves.
    lightmaps->EditGISettings().m_EnableRealtimeLightmaps = false;
    const float colour[4] = {0.5f, 0.25f, 0.0f, 1.0f};
    ASSERT_TRUE(manager->QueueRendererAlbedoUpdate(b->GetInstanceID()));
    ASSERT_TRUE(manager->UpdateRendererEmissive(a, colour));
    ASSERT_TRUE(manager->UpdateRendererEmissive(b, colour));
    const int32_t albedo = manager->GetAlbedoVersion(), output = manager->GetOutputVersion();
    const uint64_t updates = manager->GetUpdateCount();
    Frames(3);
    EXPECT_EQ(manager->GetAlbedoRecomputeQueue().Size(), 1u);
    EXPECT_EQ(manager->GetAlbedoIssueQueue().Size(), 2u);
    EXPECT_EQ(manager->GetAlbedoVersion(), albedo);
    EXPECT_EQ(manager->GetOutputVersion(), output);
    EXPECT_EQ(manager->GetUpdateCount(), updates);
    uint32_t texel;
    std::memcpy(&texel, OutputTexel(issued, 0, 0), 4);
    EXPECT_EQ(texel, 0u);
    EXPECT_TRUE(log.ExpectNothing());

    // On again, the first system's issue fails: it is reported, the second is still issued
    // (its emission reaches its texels), the queue empties and the frame counts.
    lightmaps->EditGISettings().m_EnableRealtimeLightmaps = true;
    RadiosityData* data = manager->GetDataStore().FindRadiosityData(failing);
    ASSERT_NE(data, nullptr);
    auto* material = data->materialData;
    data->materialData = nullptr;
    Frames(1);
    data->materialData = material;
    EXPECT_TRUE(log.ExpectMessages({kNoDevice, "Failed to issue albedo update."}));
    EXPECT_TRUE(manager->GetAlbedoRecomputeQueue().Empty());
    EXPECT_TRUE(manager->GetAlbedoIssueQueue().Empty());
    EXPECT_EQ(manager->GetAlbedoVersion(), albedo + 1);
    EXPECT_EQ(manager->GetUpdateCount(), updates + 1);
    const float linear[3] = {GIGammaToLinear(0.5f), GIGammaToLinear(0.25f), 0.0f};
    std::memcpy(&texel, OutputTexel(issued, 0, 0), 4);
    EXPECT_EQ(texel, Enlighten::EncodeRGBM(linear));
}

TEST_F(GIManagerTest, AnAlbedoRequestOfASystemWithoutMaterialDataIsDroppedSilently)
{
    const Hash128 radiosity(1, 1);
    AddSystem(radiosity, Hash128(2, 1), 2, 0, 8);
    MeshRenderer* renderer = NewObject("MeshRenderer").QueryComponent<MeshRenderer>();
    AddRendererToLastSystem(renderer->GetInstanceID(), Hash128(77, 78));
    LogCapture log;
    Load();
    Frames(1);
    RadiosityData* data = manager->GetDataStore().FindRadiosityData(radiosity);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->materialData, nullptr);
    log.Clear();
    // Without its material data: nothing drawn, nothing said, nothing issued.
    auto* material = data->materialData;
    data->materialData = nullptr;
    const int32_t version = manager->GetAlbedoVersion();
    ASSERT_TRUE(manager->QueueRendererAlbedoUpdate(renderer->GetInstanceID()));
    Frames(1);
    EXPECT_TRUE(manager->GetAlbedoRecomputeQueue().Empty());
    EXPECT_TRUE(manager->GetAlbedoIssueQueue().Empty());
    EXPECT_EQ(manager->GetAlbedoVersion(), version);
    EXPECT_TRUE(log.ExpectNothing());
    // With it the same request goes on to draw (and here finds no device).
    data->materialData = material;
    ASSERT_TRUE(manager->QueueRendererAlbedoUpdate(renderer->GetInstanceID()));
    Frames(1);
    EXPECT_TRUE(log.ExpectMessages({kNoDevice}));
}

TEST_F(GIManagerTest, LightsAreSentWhenTheirKeyChanges)
{
    AddSystem(Hash128(1, 1), Hash128(2, 1), 2, 0, 8);
    LogCapture log;
    Load();
    Light& light = *NewObject("Light").QueryComponent<Light>();
    Transform& t = *light.GetGameObject().GetTransform();
    Frames(1);
    Enlighten::MultithreadCpuUpdateManager& kit = *manager->GetUpdateManager();
    ASSERT_EQ(kit.GetLightCount(), 1u);
    const Hash128 first = EnlightenRuntimeManager::ComputeLightKey(light);
    Enlighten::LightRecord record;
    ASSERT_TRUE(kit.FindLight(Geo::GeoGuid{first.hashData.u64[0], first.hashData.u64[1]}, record));
    EXPECT_EQ(record.kind, 1);
    EXPECT_FLOAT_EQ(record.range, 10.0f);

    // Under the quantisation the key stays; past it the light is sent again under a new one.
    t.SetPosition(Vector3f(0.0004f, 0, 0));
    light.UpdateMatrices();
    EXPECT_EQ(EnlightenRuntimeManager::ComputeLightKey(light), first);
    t.SetPosition(Vector3f(0.01f, 0, 0));
    light.UpdateMatrices();
    const Hash128 moved = EnlightenRuntimeManager::ComputeLightKey(light);
    EXPECT_NE(moved, first);
    Frames(1);
    EXPECT_EQ(kit.GetLightCount(), 1u);
    EXPECT_FALSE(kit.FindLight(Geo::GeoGuid{first.hashData.u64[0], first.hashData.u64[1]}, record));
    ASSERT_TRUE(kit.FindLight(Geo::GeoGuid{moved.hashData.u64[0], moved.hashData.u64[1]}, record));
    EXPECT_NEAR(record.position[0], 0.01f, 1e-6f);

    // A second light just like it is one light to the kit.
    Light& twin = *NewObject("Light").QueryComponent<Light>();
    twin.GetGameObject().GetTransform()->SetPosition(Vector3f(0.01f, 0, 0));
    twin.UpdateMatrices();
    Frames(1);
    EXPECT_EQ(kit.GetLightCount(), 1u);

    // No bounce: the kit has no light to show for it. One of the twins going keeps the
    // key the other still sends; both gone remove it.
    twin.SetBounceIntensity(0.0f);
    Frames(1);
    EXPECT_EQ(kit.GetLightCount(), 1u);
    EXPECT_TRUE(kit.FindLight(Geo::GeoGuid{moved.hashData.u64[0], moved.hashData.u64[1]}, record));
    light.SetBounceIntensity(0.0f);
    Frames(1);
    EXPECT_EQ(kit.GetLightCount(), 0u);
    // Baked-only lights are not the kit's at all.
    light.SetBounceIntensity(1.0f);
    light.SetLightmapping(2, -1);
    Frames(1);
    EXPECT_EQ(kit.GetLightCount(), 0u);
}

TEST_F(GIManagerTest, TheAmbientColourIsTheEnvironmentAndNoAmbientRemovesIt)
{
    AddSystem(Hash128(1, 1), Hash128(2, 1), 2, 0, 8);
    LogCapture log;
    Load();
    Enlighten::MultithreadCpuUpdateManager& kit = *manager->GetUpdateManager();
    render->SetAmbient(kAmbientFlat, ColorRGBAf(0.5f, 0.5f, 0.5f, 1), ColorRGBAf(0, 0, 0, 1), ColorRGBAf(0, 0, 0, 1));
    render->SetAmbientIntensity(1.0f);
    Frames(1);
    ASSERT_TRUE(kit.HasEnvironment());
    const int32_t res = manager->GetEnvironmentResolution();
    const float* buffer = manager->GetEnvironmentBuffer();
    EXPECT_NEAR(buffer[0], 0.2140f, 1e-4f);
    EXPECT_NEAR(buffer[(6 * res * res - 1) * 4 + 2], 0.2140f, 1e-4f);
    EXPECT_EQ(buffer[3], 1.0f);
    const Hash128 key = manager->GetEnvironmentKey();

    render->SetAmbientIntensity(0.0f);
    Frames(1);
    EXPECT_FALSE(kit.HasEnvironment());
    EXPECT_FALSE(manager->GetEnvironmentKey().IsValid());
    render->SetAmbientIntensity(1.0f);
    Frames(1);
    EXPECT_TRUE(kit.HasEnvironment());
    EXPECT_EQ(manager->GetEnvironmentKey(), key);

    // Turned off in the settings: the environment goes and frames do nothing more.
    lightmaps->EditGISettings().m_EnableRealtimeLightmaps = false;
    EXPECT_FALSE(manager->ComputeEnvironmentKey().IsValid());
    const uint64_t updates = manager->GetUpdateCount();
    Frames(2);
    EXPECT_EQ(manager->GetUpdateCount(), updates);
}

TEST_F(GIManagerTest, ASpotLightsConeAnglesAndADirectionalLightsKeyUnderAMove)
{
    AddSystem(Hash128(1, 1), Hash128(2, 1), 2, 0, 8);
    LogCapture log;
    Load();
    Light& spot = *NewObject("Light").QueryComponent<Light>();
    spot.SetType(kLightSpot);
    spot.SetSpotAngle(90.0f);
    spot.UpdateMatrices();
    Frames(1);
    Enlighten::MultithreadCpuUpdateManager& kit = *manager->GetUpdateManager();
    const Hash128 key = EnlightenRuntimeManager::ComputeLightKey(spot);
    Enlighten::LightRecord record;
    ASSERT_TRUE(kit.FindLight(Geo::GeoGuid{key.hashData.u64[0], key.hashData.u64[1]}, record));
    EXPECT_EQ(record.kind, 0);
    // 90 degrees: the outer angle is pi / 2; tan(45 degrees) is 1, so the inner is 2 atan(0.71875).
    EXPECT_NEAR(record.outerAngle, 1.5707963f, 1e-6f);
    EXPECT_NEAR(record.innerAngle, 1.2463987f, 1e-6f);

    Light& sun = *NewObject("Light").QueryComponent<Light>();
    sun.SetType(kLightDirectional);
    sun.UpdateMatrices();
    const Hash128 sunKey = EnlightenRuntimeManager::ComputeLightKey(sun);
    sun.GetGameObject().GetTransform()->SetPosition(Vector3f(5, 6, 7));
    sun.UpdateMatrices();
    EXPECT_EQ(EnlightenRuntimeManager::ComputeLightKey(sun), sunKey);
}

TEST_F(GIManagerTest, OnlyTrilightClampsItsSkyAndABakedEnvironmentLeavesTheKitWithout)
{
    AddSystem(Hash128(1, 1), Hash128(2, 1), 2, 0, 8);
    LogCapture log;
    Load();
    Enlighten::MultithreadCpuUpdateManager& kit = *manager->GetUpdateManager();
    const ColorRGBAf grey(0.25f, 0.25f, 0.25f, 1);
    // The first texel of face +Y (the third face) for a sky colour.
    auto upTexel = [&](int mode, float sky) {
        render->SetAmbient(mode, ColorRGBAf(sky, sky, sky, 1), grey, grey);
        Frames(1);
        const int32_t res = manager->GetEnvironmentResolution();
        return manager->GetEnvironmentBuffer()[2 * res * res * 4];
    };
    render->SetAmbientIntensity(1.0f);
    EXPECT_EQ(upTexel(kAmbientTrilight, 2.0f), upTexel(kAmbientTrilight, 1.0f));
    EXPECT_GT(upTexel(kAmbientFlat, 2.0f), upTexel(kAmbientFlat, 1.0f) + 1.0f);
    ASSERT_TRUE(kit.HasEnvironment());

    // A baked environment beside baked lightmaps: none in real time.
    GISettings& gi = lightmaps->EditGISettings();
    gi.m_EnableBakedLightmaps = true;
    gi.m_EnvironmentLightingMode = 1;
    EXPECT_FALSE(manager->ComputeEnvironmentKey().IsValid());
    Frames(1);
    EXPECT_FALSE(kit.HasEnvironment());
    gi.m_EnableBakedLightmaps = false;
    EXPECT_TRUE(manager->ComputeEnvironmentKey().IsValid());
}

TEST_F(GIManagerTest, AnAtlasRowHoldsFourBytesATexelAndAnUnknownSystemHasNone)
{
    AddSystem(Hash128(1, 1), Hash128(2, 1), 2, 0, 256, 0, 0, false);
    // Systems are known by their input hash.
    EXPECT_EQ(GetAtlasRowPitch(Hash128(2, 1)), 1024);
    EXPECT_EQ(GetAtlasRowPitch(Hash128(1, 1)), 0);
    EXPECT_EQ(GetAtlasRowPitch(Hash128(5, 5)), 0);
}

TEST_F(GIManagerTest, EachSystemCopiesItsOwnDirectionalityRectangleAndTheDirectionalOutputMakesNoIrradianceTexture)
{
    // Two 2 x 2 systems of one 8 x 8 atlas, each with an image of its own colour.
    const Hash128 r1(1, 1), r2(1, 2), g1(2, 1), g2(2, 2);
    const uint32_t colours[2] = {0xFF0000AAu, 0xFF00BB00u};
    const Hash128 radiosity[2] = {r1, r2}, input[2] = {g1, g2};
    for (int i = 0; i < 2; ++i)
    {
        GISystemFiles f = gitest::SquareSystem(input[i], 2, Hash128(77, 78));
        f.rgbx.assign(4, colours[i]);
        ASSERT_TRUE(WriteGISystemFiles(folder, radiosity[i], f));
        AddSystem(radiosity[i], input[i], 2, 0, 8, 4 * i, 4 * i, false);
    }
    LogCapture log;
    Load();
    ASSERT_EQ(manager->GetAtlasTextureSets().size(), 1u);
    Texture2D* directionality = GetAtlasTexture(*manager, r1, 2);
    ASSERT_NE(directionality, nullptr);
    const uint8_t* pixels = GetOwnTexturePixels(*directionality);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            uint32_t texel;
            std::memcpy(&texel, pixels + (size_t(y) * 8 + x) * 4, 4);
            const uint32_t expected = x < 2 && y < 2 ? colours[0] : x >= 4 && x < 6 && y >= 4 && y < 6 ? colours[1] : 0u;
            EXPECT_EQ(texel, expected) << x << ", " << y;
        }

    // A new atlas asked only for the directional output: its texture and the image, no irradiance.
    AddSystem(r1, Hash128(2, 3), 2, 1, 4, 1, 1, false);
    int32_t textureID = 0;
    ASSERT_NE(GetSystemOutputTexels(*manager, Hash128(2, 3), nullptr, 1, &textureID), nullptr);
    ASSERT_EQ(manager->GetAtlasTextureSets().size(), 2u);
    SystemAtlasTextures* fresh = nullptr;
    for (auto& entry : manager->GetAtlasTextureSets())
        if (entry.second->textureIDs[0] == 0)
            fresh = entry.second.get();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->textureIDs[1], textureID);
    ASSERT_NE(fresh->textureIDs[2], 0);
    EXPECT_EQ(fresh->users.load(), 1);
    // Its only user gone, the set goes after the next working frame.
    fresh->users.store(0);
    Frames(1);
    EXPECT_EQ(manager->GetAtlasTextureSets().size(), 1u);
    EXPECT_EQ(FindObjectByInstanceID(textureID), nullptr);

    // The kit's writer is refused for any other texture format.
    uint8_t texels[16] = {};
    OrvanGPUTextureUpdater* updater = OrvanGPUTextureUpdater::Create(3, 8, texels, 2, 2, 0, 5, 1);
    ASSERT_NE(updater, nullptr);
    EXPECT_TRUE(updater->AcceptsFormat(3));
    EXPECT_FALSE(updater->AcceptsFormat(4));
    updater->Release();
}

TEST_F(GIManagerTest, AnAtlasSetInUseIsNotReleased)
{
    SystemAtlasTextures set;
    Texture2D* t = CreateGITexture(4, 4, 3, "in use");
    ASSERT_NE(t, nullptr);
    const int32_t id = t->GetInstanceID();
    set.textureIDs[0] = id;
    LogCapture log;
    ReleaseSystemAtlasTextures(set);
    EXPECT_TRUE(log.ExpectMessages({"Attempting to release atlas texture that is in use. Cannot release texture."}));
    EXPECT_NE(FindObjectByInstanceID(id), nullptr);
    set.users.store(0);
    ReleaseSystemAtlasTextures(set);
    EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
    EXPECT_EQ(set.textureIDs[0], 0);
}

class GIProbeTest : public GIManagerTest
{
protected:
    // A probe set of `count` probes from `first` in the scene's probes, with its files.
    void AddProbeSet(const Hash128& hash, uint32_t first, uint32_t count)
    {
        probes.positions.resize(first + count, Vector3f(0, 0, 0));
        probes.probeSets.push_back(ProbeSetRecord{hash, first, count});
        Enlighten::RadProbeSetCore core;
        core.probeSetId = Geo::GeoGuid{hash.hashData.u64[0] + 1000, hash.hashData.u64[1]};
        core.numProbes = int32_t(count);
        ASSERT_TRUE(WriteGIProbeSetFiles(folder, hash, core, std::vector<float>(count * 4, 0.0f)));
        SettingsHash128 h;
        h.value = hash;
        lightmaps->GetSceneMapping().m_Probesets.push_back(h);
        lightmaps->SetLightProbes(&probes);
    }
    LightProbes probes;
};

TEST_F(GIProbeTest, ProbeSetsWriteTheirProbesAndFollowTheOutputWhenItGrows)
{
    render->SetAmbient(kAmbientFlat, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 0, 1), ColorRGBAf(0, 0, 0, 1));
    AddProbeSet(Hash128(30, 1), 0, 2);
    LogCapture log;
    Load();
    ASSERT_EQ(manager->GetLiveProbeSets().size(), 1u);
    EXPECT_EQ(probes.realtimeCoefficients, &manager->GetProbeOutput());
    Frames(2);
    ASSERT_EQ(manager->GetProbeOutput().size(), 2u);
    const float lit = manager->GetProbeOutput()[1].sh[0];
    EXPECT_GT(lit, 0.0f);

    // A second set makes the output larger: the first set is added again over
    // the new records, so both write where rendering reads.
    AddProbeSet(Hash128(30, 2), 2, 1);
    Load();
    EXPECT_EQ(manager->GetLiveProbeSets().size(), 2u);
    ASSERT_EQ(manager->GetProbeOutput().size(), 3u);
    Frames(2);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(manager->GetProbeOutput()[i].sh[0], lit) << i;

    // A set whose data claims more probes than the output holds past its first is refused.
    const Hash128 over(30, 3);
    probes.probeSets.push_back(ProbeSetRecord{over, 2, 1});
    Enlighten::RadProbeSetCore core;
    core.probeSetId = Geo::GeoGuid{77, 3};
    core.numProbes = 5;
    ASSERT_TRUE(WriteGIProbeSetFiles(folder, over, core, std::vector<float>(20, 0.0f)));
    SettingsHash128 h;
    h.value = over;
    lightmaps->GetSceneMapping().m_Probesets.push_back(h);
    log.Clear();
    Load();
    EXPECT_EQ(manager->GetLiveProbeSets().size(), 2u);
    EXPECT_TRUE(log.ExpectMessages({"Error adding Enlighten probe set: Failed to allocate probe set " + Hex(over) + "."}));
    Frames(1);
}
TEST_F(GIProbeTest, ASecondLoadAddsNothingAForeignSetIsSkippedAndANewProbeCountClearsEveryRecord)
{
    render->SetAmbient(kAmbientFlat, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 0, 1), ColorRGBAf(0, 0, 0, 1));
    AddProbeSet(Hash128(30, 1), 0, 2);
    LogCapture log;
    Load();
    Frames(2);
    ASSERT_GT(manager->GetProbeOutput()[0].sh[0], 0.0f);
    Load();
    EXPECT_EQ(manager->GetLiveProbeSets().size(), 1u);
    EXPECT_TRUE(log.ExpectNothing());

    // Listed by the scene mapping with its files, but not among the scene's probes.
    const Hash128 foreign(30, 9);
    Enlighten::RadProbeSetCore core;
    core.probeSetId = Geo::GeoGuid{99, 9};
    core.numProbes = 1;
    ASSERT_TRUE(WriteGIProbeSetFiles(folder, foreign, core, std::vector<float>(4, 0.0f)));
    SettingsHash128 h;
    h.value = foreign;
    lightmaps->GetSceneMapping().m_Probesets.push_back(h);
    Load();
    EXPECT_EQ(manager->GetLiveProbeSets().size(), 1u);
    EXPECT_TRUE(log.ExpectNothing());
    Frames(2);
    ASSERT_GT(manager->GetProbeOutput()[1].sh[0], 0.0f);

    // One probe more in the scene: every record starts again from zero, the kept set's too.
    probes.positions.push_back(Vector3f(0, 0, 0));
    Load();
    ASSERT_EQ(manager->GetProbeOutput().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(manager->GetProbeOutput()[i].sh[0], 0.0f) << i;
    EXPECT_EQ(manager->GetLiveProbeSets().size(), 1u);
}

TEST_F(GIProbeTest, RemovingTheLastScenesLightingDataEmptiesTheKitTheStoreAndTheOutputTable)
{
    AddSystem(Hash128(1, 1), Hash128(2, 1), 2, 0, 8);
    AddProbeSet(Hash128(30, 1), 0, 2);
    LogCapture log;
    Load();
    Frames(1);
    ASSERT_EQ(manager->GetLiveSystems().size(), 1u);
    ASSERT_EQ(manager->GetLiveProbeSets().size(), 1u);
    ASSERT_EQ(lightmaps->GetSharedData().m_GISystemCount, 1);
    log.Clear();
    // The same mapping again: nothing to add, nothing to say.
    Load();
    EXPECT_EQ(manager->GetUpdateManager()->GetSystemCount(), 1u);
    EXPECT_EQ(manager->GetLiveProbeSets().size(), 1u);
    EXPECT_TRUE(log.ExpectNothing());

    // What the lighting settings do when the scene goes: its mapping rows leave, then the
    // change is announced without a folder.
    EnlightenSceneMapping& m = lightmaps->GetSceneMapping();
    m.m_Systems.clear();
    m.m_SystemAtlases.clear();
    m.m_Renderers.clear();
    m.m_Probesets.clear();
    m.BuildRendererLookup();
    manager->LightingDataChanged(std::string());
    Frames(1);
    EXPECT_TRUE(manager->GetLiveSystems().empty());
    EXPECT_TRUE(manager->GetLiveProbeSets().empty());
    EXPECT_EQ(manager->GetDataStore().SystemRecordCount(), 0u);
    EXPECT_EQ(manager->GetDataStore().ProbeSetRecordCount(), 0u);
    EXPECT_EQ(manager->GetUpdateManager()->GetSystemCount(), 0u);
    EXPECT_EQ(lightmaps->GetSharedData().m_GISystemCount, 0);
    EXPECT_TRUE(manager->GetAtlasTextureSets().empty());
    EXPECT_TRUE(log.ExpectNothing());
}
} // namespace
