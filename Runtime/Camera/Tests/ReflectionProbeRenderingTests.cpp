// Real-time probes on the GPU side: pooled textures by their hashed shape, the
// hidden probes camera, and an update that leaves the probe its own texture.
#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ReflectionProbeRendering.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Runs the GPU renderer of reflection probes against a recording device, first its texture pool
// alone and then a whole update through the manager. Probes of equal texture shape share pool
// entries: GetPoolEntry takes a free one or adds one, and Finish gives back the entry named by the
// probe's poolEntry. In an update the pooled texture is just a work surface, and the probe ends up
// with a texture of its own.
ReflectionProbeRecord GpuProbe(int resolution, bool hdr)
{
    ReflectionProbeRecord p;
    p.name = "Gpu";
    p.mode = kReflectionProbeRealtime;
    p.resolution = resolution;
    p.hdr = hdr;
    return p;
}
} // namespace

TEST(ReflectionProbeRendering, PoolKeysFollowTheTextureShapeAndFreeEntriesAreReused)
{
    ShaderTestDevice device;
    uint64_t a[2], b[2], c[2], d[2];
    ReflectionProbeRecord p = GpuProbe(64, true), q = GpuProbe(64, true), ldr = GpuProbe(64, false);
    ReflectionProbePoolKey(p, 64, a);
    ReflectionProbePoolKey(q, 64, b);
    ReflectionProbePoolKey(p, 128, c);
    // Equal shapes must give equal keys, so p and q match. The resolution passed in and the HDR
    // setting each change the key.
    ReflectionProbePoolKey(ldr, 64, d);
    EXPECT_TRUE(a[0] == b[0] && a[1] == b[1]);
    EXPECT_FALSE(a[0] == c[0] && a[1] == c[1]);
    EXPECT_FALSE(a[0] == d[0] && a[1] == d[1]);

    GpuReflectionProbeRenderer renderer;
    EXPECT_EQ(renderer.GetPoolEntry(p), 0);
    EXPECT_EQ(renderer.GetPoolEntry(q), 1);   // entry 0 is in use
    renderer.Finish(p);                        // p holds no pool index: nothing is freed
    EXPECT_FALSE(renderer.GetPool()[0].free);
    // GetPoolEntry only returns the index; the caller has to store it in the record before Finish
    // can free the entry.
    p.poolEntry = 0;
    renderer.Finish(p);
    EXPECT_TRUE(renderer.GetPool()[0].free);
    // Entry 0 is free again and fits, so it is handed out and the pool stays at two.
    EXPECT_EQ(renderer.GetPoolEntry(q), 0);
    EXPECT_EQ(renderer.GetPool().size(), 2u);
    const RenderTexture* t = renderer.GetPool()[0].texture;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetDimension(), kTexDimCUBE);
    EXPECT_EQ(t->GetWidth(), 64);
    EXPECT_EQ(t->GetDepthFormat(), kDepthFormatNone);
    // A texture the probe received for itself is not part of the pool, so ReleasePool would leave
    // it alive.
    if (p.realtimeTexture)
        DestroyObject(PPtr<RenderTexture>::FromInstanceID(p.realtimeTexture));
    renderer.ReleasePool(true);
}

TEST(ReflectionProbeRendering, AnUpdateRendersThroughTheHiddenCameraAndGivesTheProbeItsTexture)
{
    InitBuiltinShaderParamNames();
    ShaderTestDevice device;
    // Remembers whether the manager was made here, so that one set up by other code is left in
    // place at the end.
    const bool madeTemp = !HasTempBufferManager();
    if (madeTemp)
        CreateTempBufferManager();
    ReflectionProbeManager manager;
    GpuReflectionProbeRenderer renderer(&manager);
    manager.SetRenderer(&renderer);
    manager.SetRealtimeProbesEnabled(true);
    ReflectionProbeRecord probe = GpuProbe(8, true);
    manager.AddProbe(&probe);
    manager.RebuildCullingData();
    LogCapture log;
    manager.RequestUpdate(probe, kReflectionProbeNoTimeSlicing, 0, 0);
    // Without time slicing, this one call carries the update through to its finish.
    manager.ProcessRequests();

    ASSERT_EQ(renderer.GetPool().size(), 1u);
    EXPECT_EQ(renderer.GetPool()[0].texture->GetWidth(), 16);   // raised from 8 with the minimum warning
    EXPECT_TRUE(renderer.GetPool()[0].free);
    ASSERT_NE(probe.realtimeTexture, 0);
    EXPECT_TRUE(probe.realtimeTextureValid);
    EXPECT_FALSE(probe.updatePending);
    RenderTexture* own = PPtr<RenderTexture>::FromInstanceID(probe.realtimeTexture);
    ASSERT_NE(own, nullptr);
    // The culling data already names the new texture, without another RebuildCullingData.
    EXPECT_EQ(manager.GetCullingData().cubeEntries[0].textureID, own->GetTextureID());
    Camera* camera = renderer.GetProbesCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->GetGameObject().GetName(), "Reflection Probes Camera");
    // Disabled, so it doesn't take part in normal camera rendering, and its target is cleared
    // after use.
    EXPECT_FALSE(camera->GetEnabled());
    EXPECT_EQ(camera->GetTargetTexture(), nullptr);
    EXPECT_EQ(camera->GetFar(), probe.farClip);

    // A pool release with destruction leaves no pooled texture alive.
    const InstanceID pooled = renderer.GetPool()[0].texture->GetInstanceID();
    renderer.ReleasePool(true);
    EXPECT_EQ(static_cast<RenderTexture*>(PPtr<RenderTexture>::FromInstanceID(pooled)), nullptr);
    // The probe's texture and the hidden camera outlive the pool and are destroyed by hand.
    DestroyObject(own);
    DestroyGameObjectHierarchy(camera->GetGameObject());
    manager.RemoveProbe(&probe);
    if (madeTemp)
        DestroyTempBufferManager();
}
