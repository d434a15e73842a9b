/*
 * Exercises Camera, CameraManager and the image filter path end to end, using real game objects
 * and, where something is drawn, a ShaderTestDevice whose log can be read back. A fixture replaces
 * the screen size hook with two file-level integers, so pixel results follow from known numbers.
 * Cameras made through the fixture register themselves with the global manager when enabled and
 * are destroyed after each test. The callbacks given to the engine capture nothing, so tests that
 * need to record calls point file-level or function-level statics at their own locals before
 * rendering and reset the file-level pointers afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The size the screenSize hook reports. A test that needs another shape writes here, and SetUp
// puts 1000 x 500 back so the change does not reach the next test.
int s_ScreenWidth = 1000, s_ScreenHeight = 500;

// Owns the cameras of a test and the override of the global camera hooks. Both are undone in
// TearDown, so a test may replace further hooks without restoring them itself.
class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The whole struct is copied before anything is overridden, because GetCameraHooks gives
        // access to the shared instance itself.
        saved = GetCameraHooks();
        GetCameraHooks().screenSize = [](int& w, int& h) {
            w = s_ScreenWidth;
            h = s_ScreenHeight;
            return true;
        };
        s_ScreenWidth = 1000;
        s_ScreenHeight = 500;
    }
    void TearDown() override
    {
        // The objects go while the test's hooks are still installed, and the hooks are restored
        // last. A test that destroys one of these objects itself must take it out of the list
        // first, or it would be destroyed twice here.
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        GetCameraHooks() = saved;
    }
    // Builds a game object with a Transform and a Camera and hands out a reference that stays
    // valid until TearDown. The camera starts enabled, so it is already in the manager's on-screen
    // list when this returns. The checks are EXPECT because gtest's ASSERT macros only work in
    // functions returning void.
    Camera& NewCamera(const char* name = "cam")
    {
        // The null pointer ends the list, as no count is passed along.
        const char* const components[] = {"Transform", "Camera", nullptr};
        GameObject* go = CreateGameObjectWithComponents(name, components);
        EXPECT_NE(go, nullptr);
        objects.push_back(go);
        Camera* camera = go->QueryComponent<Camera>();
        EXPECT_NE(camera, nullptr);
        return *camera;
    }
    CameraHooks saved;
    // Game objects still to be destroyed by TearDown, in creation order.
    std::vector<GameObject*> objects;
};

TEST_F(CameraTest, StoredFieldsRoundTripInTheirStoredOrder)
{
    Camera& a = NewCamera("a");
    // The values differ from the defaults wherever ResetGivesTheDefaults pins one, so a field lost
    // in the transfer would show up in b as its default instead of matching by luck.
    a.SetClearFlags(kCameraClearSolidColor);
    a.SetBackgroundColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    Rectf half;
    half.x = 0.5f;
    half.width = 0.5f;
    a.SetNormalizedViewportRect(half);
    a.SetNear(2.0f);
    a.SetFar(300.0f);
    a.SetFov(45.0f);
    a.SetDepth(3.0f);
    a.SetCullingMask(0x00F0u);
    a.SetRenderingPath(2);
    a.SetTargetDisplay(1);
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(a, bytes);

    Camera& b = NewCamera("b");
    // ASSERT, since comparing fields after a failed read would only add noise.
    ASSERT_TRUE(ReadObjectFromVector(b, bytes));
    EXPECT_EQ(b.GetClearFlags(), uint32_t(kCameraClearSolidColor));
    EXPECT_EQ(b.GetBackgroundColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(b.GetNormalizedViewportRect().x, 0.5f);
    EXPECT_EQ(b.GetNormalizedViewportRect().width, 0.5f);
    EXPECT_EQ(b.GetNear(), 2.0f);
    EXPECT_EQ(b.GetFar(), 300.0f);
    EXPECT_EQ(b.GetFov(), 45.0f);
    EXPECT_EQ(b.GetDepth(), 3.0f);
    EXPECT_EQ(b.GetCullingMask(), 0x00F0u);
    EXPECT_EQ(b.GetRenderingPathSetting(), 2);
    EXPECT_EQ(b.GetTargetDisplay(), 1);

    TypeTree tree;
    GenerateTypeTree(a, tree);
    std::vector<std::string> keys;
    // Node 0 is the object itself, so the walk starts at 1. Keeping depth 1 takes the camera's
    // direct fields and leaves out their parts, such as the components of the colour.
    for (size_t i = 1; i < tree.GetNodeCount(); ++i)
        if (tree.GetNode(i).depth == 1)
            keys.push_back(tree.GetFieldName(i));
    // These are the stored keys with their exact spelling and order, so renaming, moving or adding
    // a serialized field in Camera fails here.
    const std::vector<std::string> expected = {"m_GameObject", "m_Enabled", "m_ClearFlags", "m_BackGroundColor", "m_NormalizedViewPortRect",
                                               "near clip plane", "far clip plane", "field of view", "orthographic", "orthographic size",
                                               "m_Depth", "m_CullingMask", "m_RenderingPath", "m_TargetTexture", "m_TargetDisplay",
                                               "m_TargetEye", "m_HDR", "m_OcclusionCulling", "m_StereoConvergence", "m_StereoSeparation",
                                               "m_StereoMirrorMode"};
    EXPECT_EQ(keys, expected);
}

// CheckConsistency is called directly on values placed by the setters. That works because SetNear
// and SetFar store what they are given, and the repair happens only in the check.
TEST_F(CameraTest, LoadRepairsClipPlanesWithoutRefusingTheCamera)
{
    struct Case
    {
        bool orthographic;
        float nearIn, farIn;
        float nearOut, farOut;
        const char* why;
    };
    // The near plane is settled first and the far plane is judged against it. In the last row near
    // stays -5, far -6 is not beyond it, so far becomes -5 + 0.01 = -4.99. In the second row near
    // rises to 0.01 and far 100 is left alone because it is still beyond.
    const Case cases[] = {
        {false, 1.0f, 1.0f, 1.0f, 1.01f, "far not beyond near is raised to near + 0.01"},
        {false, 0.001f, 100.0f, 0.01f, 100.0f, "a perspective near below 0.01 is raised"},
        {true, -5.0f, 100.0f, -5.0f, 100.0f, "an orthographic near keeps any value"},
        {true, -5.0f, -6.0f, -5.0f, -4.99f, "the orthographic far follows the negative near"},
    };
    for (const Case& c : cases)
    {
        Camera& camera = NewCamera();
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearIn);
        camera.SetFar(c.farIn);
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(camera.GetNear(), c.nearOut) << c.why;
        EXPECT_FLOAT_EQ(camera.GetFar(), c.farOut) << c.why;
    }
}

TEST_F(CameraTest, ResetGivesTheDefaults)
{
    // No setter runs before the checks, so these are the values creation leaves behind. Exact
    // float comparison is fine as no arithmetic lies between the stored constant and the expected
    // one.
    Camera& camera = NewCamera();
    EXPECT_EQ(camera.GetClearFlags(), uint32_t(kCameraClearSkybox));
    EXPECT_EQ(camera.GetBackgroundColor(), ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f));
    EXPECT_EQ(camera.GetNear(), 0.3f);
    EXPECT_EQ(camera.GetFar(), 1000.0f);
    EXPECT_EQ(camera.GetFov(), 60.0f);
    EXPECT_EQ(camera.GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(camera.GetRenderingPathSetting(), -1);
}

TEST_F(CameraTest, ThePixelRectangleIsTheViewportClippedToTheTarget)
{
    Camera& camera = NewCamera();
    Rectf r;
    r.x = 0.5f;
    camera.SetNormalizedViewportRect(r);   // (0.5, 0, 1, 1)
    // The viewport runs from 0.5 to 1.5 of the width, which is pixels 500 to 1500 on a 1000 wide
    // screen. Clipping at 1000 leaves a width of 500, with the full height of 500.
    const RectInt pixels = camera.GetPixelRect();
    EXPECT_EQ(pixels.x, 500);
    EXPECT_EQ(pixels.y, 0);
    EXPECT_EQ(pixels.width, 500);
    EXPECT_EQ(pixels.height, 500);
    // The aspect comes from the clipped rectangle, 500 / 500, and not from the 1000 x 500 screen,
    // which would give 2.
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
    // With no height the aspect falls back to 1.
    s_ScreenHeight = 0;
    camera.ResetAspect();
    EXPECT_EQ(camera.GetAspect(), 1.0f);
}

TEST_F(CameraTest, DegenerateCamerasAreNotValidToRender)
{
    struct Case
    {
        float x, width, nearClip, farClip;
        bool orthographic;
        bool valid;
        const char* why;
    };
    // The edge rows touch the target without covering any of it: x 1 with width 1 spans 1 to 2,
    // and x -1 with width 1 spans -1 to 0. The last two rows differ only in projection, because
    // near 0 breaks a perspective divide but not an orthographic projection.
    const Case cases[] = {
        {0.0f, 1.0f, 0.3f, 1000.0f, false, true, "the defaults"},
        {0.0f, 0.0f, 0.3f, 1000.0f, false, false, "no width"},
        {1.0f, 1.0f, 0.3f, 1000.0f, false, false, "starts at the right edge"},
        {-1.0f, 1.0f, 0.3f, 1000.0f, false, false, "ends at the left edge"},
        {0.0f, 1.0f, 5.0f, 5.0f, false, false, "far equal to near"},
        {0.0f, 1.0f, 0.0f, 10.0f, false, false, "perspective with near 0"},
        {0.0f, 1.0f, 0.0f, 10.0f, true, true, "orthographic with near 0"},
    };
    for (const Case& c : cases)
    {
        Camera& camera = NewCamera();
        Rectf r;
        r.x = c.x;
        r.width = c.width;
        camera.SetNormalizedViewportRect(r);
        // The bad plane pairs reach IsValidToRender unchanged, since the setters do not repair
        // them and CheckConsistency is not called here.
        camera.SetNear(c.nearClip);
        camera.SetFar(c.farClip);
        camera.SetOrthographic(c.orthographic);
        EXPECT_EQ(camera.IsValidToRender(), c.valid) << c.why;
    }
}

TEST_F(CameraTest, MotionVectorsWithoutDepthAddDepthWithAWarning)
{
    Camera& camera = NewCamera();
    LogCapture log;
    // Asking for motion vectors alone still yields 5, the same value as asking for both bits
    // below. The second call already carries the depth bit, so two calls account for a single
    // warning.
    camera.SetDepthTextureMode(kDepthTextureMotionVectors);
    EXPECT_EQ(camera.GetDepthTextureMode(), 5u);
    camera.SetDepthTextureMode(kDepthTextureMotionVectors | kDepthTextureDepth);
    EXPECT_EQ(camera.GetDepthTextureMode(), 5u);
    EXPECT_TRUE(log.ExpectMessages({kMotionVectorsNeedDepthMessage}));
}

TEST_F(CameraTest, PointConversionsGoThroughThePixelRectangle)
{
    // A camera at the origin looking down +z, 90 degrees over a square 1000 x 1000 target.
    s_ScreenHeight = 1000;
    Camera& camera = NewCamera();
    // The aspect is taken again from the square target so that the 90 degree vertical field is 90
    // degrees horizontally too.
    camera.ResetAspect();
    camera.SetFov(90.0f);
    camera.SetNear(1.0f);
    camera.SetFar(100.0f);
    struct Case
    {
        Vector3f world;
        Vector3f screen;
        const char* why;
    };
    // With 90 degrees the half extent of the view at distance z is z itself, as tan 45 is 1. For
    // (0, -5, 10) that gives -5 / 10 = -0.5, mapped to (-0.5 + 1) / 2 = 0.25 of the height, or
    // pixel 250, so y counts upwards from the bottom. The returned z is the distance along the
    // view, not a depth buffer value.
    const Case cases[] = {
        {Vector3f(0, 0, 10), Vector3f(500, 500, 10), "straight ahead is the centre, z the distance"},
        {Vector3f(10, 0, 10), Vector3f(1000, 500, 10), "45 degrees right is the right edge"},
        {Vector3f(0, -5, 10), Vector3f(500, 250, 10), "half way down"},
        {Vector3f(3, 4, 0), Vector3f(0, 0, 0), "on the camera plane w is 0: no projection"},
    };
    for (const Case& c : cases)
    {
        const Vector3f s = camera.WorldToScreenPoint(c.world);
        // The pixel tolerance is wider than the one for z because the projected value has been
        // scaled by 1000, and its rounding error with it.
        EXPECT_NEAR(s.x, c.screen.x, 1e-2f) << c.why;
        EXPECT_NEAR(s.y, c.screen.y, 1e-2f) << c.why;
        EXPECT_NEAR(s.z, c.screen.z, 1e-4f) << c.why;
    }
    const Vector3f v = camera.WorldToViewportPoint(Vector3f(10, 0, 10));
    EXPECT_NEAR(v.x, 1.0f, 1e-5f);
    EXPECT_NEAR(v.y, 0.5f, 1e-5f);
    // And back: the viewport point at distance 10 is the world point.
    const Vector3f w = camera.ViewportToWorldPoint(Vector3f(1.0f, 0.5f, 10.0f));
    EXPECT_NEAR(w.x, 10.0f, 1e-3f);
    EXPECT_NEAR(w.y, 0.0f, 1e-3f);
    EXPECT_NEAR(w.z, 10.0f, 1e-3f);
    // The ray starts on the near plane, here at z 1, and not at the camera's own position at z 0.
    const CameraRay ray = camera.ScreenPointToRay(Vector3f(500, 500, 0));
    EXPECT_NEAR(ray.origin.z, 1.0f, 1e-4f);
    EXPECT_NEAR(ray.direction.z, 1.0f, 1e-5f);
}

TEST_F(CameraTest, LayerCullDistancesBecomeFarDistances)
{
    Camera& camera = NewCamera();
    camera.SetFar(200.0f);
    // Every layer but 5 is left at 0, which stands for no distance of its own.
    float distances[32] = {};
    distances[5] = 50.0f;
    camera.SetLayerCullDistances(distances);
    CullResults results;
    camera.Cull(results);
    // The cull parameters are only worth reading if the cull went through, hence ASSERT.
    ASSERT_TRUE(results.isCulled);
    EXPECT_EQ(results.sceneCullParameters.layerCullMode, kLayerCullPlanar);
    EXPECT_FLOAT_EQ(results.sceneCullParameters.layerFarCullDistances[5], 50.0f);
    // In planar mode a layer without its own distance gets the camera's far plane, 200, while
    // layer 5 keeps its 50.
    EXPECT_FLOAT_EQ(results.sceneCullParameters.layerFarCullDistances[0], 200.0f);

    camera.SetLayerCullSpherical(true);
    // A fresh result object, so nothing from the planar cull can pass for the spherical one. In
    // spherical mode the zeros are kept as 0 and are not replaced by the far plane.
    CullResults spherical;
    camera.Cull(spherical);
    EXPECT_EQ(spherical.sceneCullParameters.layerCullMode, kLayerCullSpherical);
    EXPECT_EQ(spherical.sceneCullParameters.layerFarCullDistances[0], 0.0f);
    EXPECT_EQ(spherical.sceneCullParameters.layerFarCullDistances[5], 50.0f);
}

TEST_F(CameraTest, ADisabledCameraCullsOnlyWhenRenderedExplicitly)
{
    Camera& camera = NewCamera();
    camera.SetEnabled(false);
    CullResults ordinary;
    // Cull respects the enabled state and leaves the results marked as not culled. CustomCull
    // below is the explicit path and goes ahead on the same disabled camera.
    camera.Cull(ordinary);
    EXPECT_FALSE(ordinary.isCulled);
    CullResults explicitCull;
    camera.CustomCull(0, explicitCull);
    EXPECT_TRUE(explicitCull.isCulled);
}

TEST_F(CameraTest, EqualDepthsKeepEnableOrderAndADepthChangeResorts)
{
    CameraManager& manager = GetCameraManager();
    // This camera is created first but given depth 5, so enable order alone would put it in front.
    // The expected list has it last, which shows that depth is compared before enable order.
    Camera& late = NewCamera("late");
    late.SetDepth(5.0f);
    Camera& first = NewCamera("first");
    Camera& second = NewCamera("second");
    const std::vector<InstanceID> expected = {first.GetInstanceID(), second.GetInstanceID(), late.GetInstanceID()};
    std::vector<InstanceID> mine;
    // Only the three cameras of this test are kept, so the relative order is checked without
    // relying on the rest of the list.
    for (InstanceID id : manager.GetOnscreenCameras())
        if (id == first.GetInstanceID() || id == second.GetInstanceID() || id == late.GetInstanceID())
            mine.push_back(id);
    EXPECT_EQ(mine, expected);
    // Raising a camera's depth re-sorts it.
    first.SetDepth(10.0f);
    EXPECT_EQ(manager.GetOnscreenCameras().back(), first.GetInstanceID());
    // Disabling takes the camera out of the list altogether, whatever its depth.
    first.SetEnabled(false);
    for (InstanceID id : manager.GetOnscreenCameras())
        EXPECT_NE(id, first.GetInstanceID());
}
TEST_F(CameraTest, ATargetTextureMovesTheCameraToTheOffscreenListAndSizesItsViewport)
{
    CameraManager& manager = GetCameraManager();
    Camera& camera = NewCamera("Mirror");
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    ASSERT_NE(texture, nullptr);
    texture->SetWidth(256);
    texture->SetHeight(128);
    // Counts the entries instead of just finding one, so a camera listed twice would also fail.
    auto listed = [&](const std::vector<InstanceID>& list) { return std::count(list.begin(), list.end(), camera.GetInstanceID()); };
    EXPECT_EQ(listed(manager.GetOnscreenCameras()), 1);
    camera.SetTargetTexture(texture);
    EXPECT_EQ(listed(manager.GetOnscreenCameras()), 0);
    EXPECT_EQ(listed(manager.GetOffscreenCameras()), 1);
    // The width set on the texture is enough for the viewport, as the test makes no call to
    // Create.
    EXPECT_EQ(camera.GetPixelRect().width, 256);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
    camera.SetTargetTexture(nullptr);
    EXPECT_EQ(listed(manager.GetOnscreenCameras()), 1);
    EXPECT_EQ(listed(manager.GetOffscreenCameras()), 0);
    // The target was cleared above, so the texture goes without the message a camera reports when
    // it loses a target still in use.
    DestroyObject(texture);
}

TEST_F(CameraTest, TheGraphicsSettingsClassCallbacksMakeAndEndTheCameraManager)
{
    // The class start-up ran when the classes were initialised.
    ASSERT_NE(GetCameraManagerPtr(), nullptr);
    // Ends the global manager that the other tests share. InitializeClass has to run again further
    // down, because later tests reach for the manager without checking it.
    GraphicsSettings::CleanupClass();
    EXPECT_EQ(GetCameraManagerPtr(), nullptr);
    Camera& camera = NewCamera("Early");   // no manager: enabling it registers nowhere
    GraphicsSettings::InitializeClass();
    ASSERT_NE(GetCameraManagerPtr(), nullptr);
    // A new manager does not look for cameras that are already enabled. Switching the camera off
    // and on is what registers it, giving exactly one entry.
    EXPECT_TRUE(GetCameraManager().GetOnscreenCameras().empty());
    camera.SetEnabled(false);
    camera.SetEnabled(true);
    EXPECT_EQ(GetCameraManager().GetOnscreenCameras().size(), 1u);
}

TEST_F(CameraTest, ReleasedTargetBuffersAndADestroyedTargetTextureAreDroppedWithTheirErrors)
{
    ShaderTestDevice device;
    // These capabilities let Create succeed for the 64 x 32 texture, and only a created texture
    // has the surfaces the camera is pointed at below.
    GetGfxDeviceCaps().hasRenderToTexture = true;
    GetGfxDeviceCaps().supportsRenderTextureFormat[0] = true;
    GetGfxDeviceCaps().maxRenderTextureSize = 1024;
    CameraManager& manager = GetCameraManager();
    Camera& camera = NewCamera("Buffers");
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    texture->SetWidth(64);
    texture->SetHeight(32);
    ASSERT_TRUE(texture->Create());
    GfxRenderSurface* color = texture->GetColorSurfaceHandle();
    ASSERT_NE(color, nullptr);
    // Buffers without their texture as the target: the camera stays a screen camera.
    camera.SetTargetBuffers(nullptr, 1, &color, texture->GetDepthSurfaceHandle(), &texture);
    EXPECT_EQ(camera.GetTargetColorBuffer(0), color);
    EXPECT_EQ(std::count(manager.GetOnscreenCameras().begin(), manager.GetOnscreenCameras().end(), camera.GetInstanceID()), 1);
    {
        // Each capture lives in its own scope, so it sees just the messages of the one step it
        // surrounds.
        LogCapture log;
        texture->Release();
        EXPECT_TRUE(log.ExpectMessages({kReleasedTargetBufferMessage}));
    }
    // Releasing the texture frees its surfaces, so the camera has to let go of both the colour and
    // the depth pointer or it would render into freed memory.
    EXPECT_EQ(camera.GetTargetColorBuffer(0), nullptr);
    EXPECT_EQ(camera.GetTargetDepthBuffer(), nullptr);

    camera.SetTargetTexture(texture);
    ASSERT_EQ(std::count(manager.GetOffscreenCameras().begin(), manager.GetOffscreenCameras().end(), camera.GetInstanceID()), 1);
    {
        LogCapture log;
        DestroyObject(texture);
        EXPECT_TRUE(log.ExpectMessages({kReleasedTargetTextureMessage}));
    }
    // Instance ID 0 means no target. With the texture gone the camera falls back to the screen and
    // changes lists, as it would for SetTargetTexture(nullptr).
    EXPECT_EQ(camera.GetTargetTexturePPtr().GetInstanceID(), 0);
    EXPECT_EQ(std::count(manager.GetOnscreenCameras().begin(), manager.GetOnscreenCameras().end(), camera.GetInstanceID()), 1);
    EXPECT_EQ(std::count(manager.GetOffscreenCameras().begin(), manager.GetOffscreenCameras().end(), camera.GetInstanceID()), 0);
}

TEST_F(CameraTest, ThePreviousViewProjectionIsStoredOnEnableAndByTheManagerOnly)
{
    Camera& camera = NewCamera("Moving");
    // Projection times view, the same product the camera stored when NewCamera enabled it.
    const Matrix4x4f atEnable = camera.GetProjectionMatrix() * camera.GetWorldToCameraMatrix();
    auto same = [](const Matrix4x4f& a, const Matrix4x4f& b) {
        for (int i = 0; i < 16; ++i)
            if (std::fabs(a.m_Data[i] - b.m_Data[i]) > 1e-5f)
                return false;
        return true;
    };
    EXPECT_TRUE(same(camera.GetPreviousWorldToClipMatrix(), atEnable));
    camera.GetGameObject().GetTransform()->SetPosition(Vector3f(3, 0, 0));
    const Matrix4x4f moved = camera.GetProjectionMatrix() * camera.GetWorldToCameraMatrix();
    // Guards the checks after it: if moving the camera did not change the matrix, the old and new
    // values could not be told apart.
    ASSERT_FALSE(same(moved, atEnable));
    // Neither moving the camera nor reading its matrices updates the stored one. That waits for
    // StorePreviousMatrices, so it keeps describing the earlier view until the manager moves it
    // on.
    EXPECT_TRUE(same(camera.GetPreviousWorldToClipMatrix(), atEnable));
    GetCameraManager().StorePreviousMatrices();
    EXPECT_TRUE(same(camera.GetPreviousWorldToClipMatrix(), moved));
}

TEST_F(CameraTest, CopyFromTakesTheSettingsTransformAndPlaceButKeepsItsOwnSubmissions)
{
    Camera& source = NewCamera("Source");
    Camera& copy = NewCamera("Copy");
    source.SetDepth(4.0f);
    source.SetFov(30.0f);
    source.SetClearFlags(kCameraClearNothing);
    source.SetCullingMask(0x5u);
    source.GetGameObject().GetTransform()->SetPosition(Vector3f(1, 2, 3));
    source.GetGameObject().SetLayer(7);
    MeshIntermediateRenderer* own = new MeshIntermediateRenderer();
    own->Initialize(Matrix4x4f::identity, nullptr, PPtr<Material>(), 0, 1, true, 0);
    // The source has no submissions, so a copy that took over the source's list would end with 0
    // entries instead of the 1 checked below.
    copy.GetIntermediateRenderers().Add(own);

    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetDepth(), 4.0f);
    EXPECT_EQ(copy.GetFov(), 30.0f);
    EXPECT_EQ(copy.GetClearFlags(), static_cast<uint32_t>(kCameraClearNothing));
    EXPECT_EQ(copy.GetCullingMask(), 0x5u);
    EXPECT_EQ(copy.GetGameObject().GetLayer(), 7u);
    EXPECT_NEAR(copy.GetPosition().z, 3.0f, 1e-5f);
    EXPECT_EQ(copy.GetIntermediateRenderers().Size(), 1u);
    // Re-sorted by its new depth: after the source, which was enabled first.
    const std::vector<InstanceID>& list = GetCameraManager().GetOnscreenCameras();
    const auto at = [&](const Camera& c) { return std::find(list.begin(), list.end(), c.GetInstanceID()) - list.begin(); };
    // Both cameras now have depth 4, so the tie is settled by enable order, in which the source
    // comes first.
    EXPECT_LT(at(source), at(copy));
}

TEST_F(CameraTest, ClearingEveryCamerasSubmissionsLeavesNoneBehind)
{
    Camera& a = NewCamera("A");
    Camera& b = NewCamera("B");
    for (Camera* c : {&a, &b})
    {
        MeshIntermediateRenderer* r = new MeshIntermediateRenderer();
        r->Initialize(Matrix4x4f::identity, nullptr, PPtr<Material>(), 0, 1, true, 0);
        c->GetIntermediateRenderers().Add(r);
    }
    MeshIntermediateRenderer* global = new MeshIntermediateRenderer();
    global->Initialize(Matrix4x4f::identity, nullptr, PPtr<Material>(), 0, 1, true, 0);
    GetGlobalIntermediateRenderers().Add(global);
    // Empties the list of each camera but not the global one. That one is emptied by the graphics
    // callback list, invoked at the end.
    GetCameraManager().ClearAllIntermediateRenderers();
    EXPECT_EQ(a.GetIntermediateRenderers().Size(), 0u);
    EXPECT_EQ(b.GetIntermediateRenderers().Size(), 0u);
    EXPECT_EQ(GetGlobalIntermediateRenderers().Size(), 1u);   // the frame's list is the player loop's
    // The graphics layer's list asks for the global ones too.
    GetGraphicsCallbackList().Invoke();
    EXPECT_EQ(GetGlobalIntermediateRenderers().Size(), 0u);
}

TEST_F(CameraTest, AStereoEyePassWithAPendingClearEmptiesTheTargetOnceBeforeTheScreenCameras)
{
    ShaderTestDevice device;
    CameraManager& manager = GetCameraManager();
    auto clears = [&] {
        // rfind with position 0 tests only for a prefix, so anything the device logs after the
        // stencil value does not matter.
        return std::count_if(device.log.begin(), device.log.end(), [](const std::string& l) { return l.rfind("Clear flags=7 color=0,0,0,0 depth=1 stencil=0", 0) == 0; });
    };
    // Starting the eye pass leaves one clear pending. The first RenderCameras uses it up, and the
    // second finds none although the pass is still active. The log is emptied before each call so
    // that each count covers one call.
    manager.SetStereoEyePass(true);
    EXPECT_TRUE(manager.IsStereoEyePass());
    device.ClearLog();
    manager.RenderCameras(0);
    EXPECT_EQ(clears(), 1);
    device.ClearLog();
    manager.RenderCameras(0);
    EXPECT_EQ(clears(), 0);
    manager.EndStereoEyePass();
    EXPECT_FALSE(manager.IsStereoEyePass());
}

// The source and destination of each filter run, in call order. It points at a local of the
// running test and is null otherwise.
std::vector<std::pair<RenderTexture*, RenderTexture*>>* s_FilterRuns = nullptr;
// Temporaries handed out and not yet returned. It goes up in get and down in release, so 0 after a
// render means none was leaked.
int s_CameraTemporariesOut = 0;

TEST_F(CameraTest, ACamerasRenderDrawsIntoTheFirstTemporaryAndItsFilterWritesTheTarget)
{
    ShaderTestDevice device;
    GfxDeviceCaps& caps = GetGfxDeviceCaps();
    caps.hasRenderToTexture = true;
    caps.npotRenderSupport = 2;
    caps.supportsRenderTextureFormat[0] = true;
    caps.maxRenderTextureSize = 4096;
    // Keeps every temporary handed out, because the release callback only counts. The textures
    // therefore stay alive for the pointer comparisons and are destroyed at the end of the test.
    std::vector<RenderTexture*> made;
    // A function static lets the capture-free lambda reach the local vector. It starts as null and
    // is pointed at the vector separately, so a repeated run of the test does not keep the address
    // of an old one.
    static std::vector<RenderTexture*>* s_Made = nullptr;
    s_Made = &made;
    ImageFilterTemporaries temporaries;
    temporaries.get = [](bool, bool, int) {
        RenderTexture* t = CreateObjectFromCode<RenderTexture>();
        t->SetWidth(64);
        t->SetHeight(64);
        s_Made->push_back(t);
        ++s_CameraTemporariesOut;
        return t;
    };
    temporaries.release = [](RenderTexture*) { --s_CameraTemporariesOut; };
    SetImageFilterTemporaries(temporaries);
    std::vector<std::pair<RenderTexture*, RenderTexture*>> runs;
    s_FilterRuns = &runs;

    Camera& camera = NewCamera("Filtered");
    RenderTexture* target = CreateObjectFromCode<RenderTexture>();
    target->SetWidth(64);
    target->SetHeight(64);
    camera.SetTargetTexture(target);
    ImageFilter filter;
    filter.behaviour = &camera;
    filter.function = [](Object*, RenderTexture* source, RenderTexture* destination) {
        s_FilterRuns->push_back({source, destination});
        // The render wrote into the source, and the filter finds its destination bound.
        EXPECT_EQ(RenderTexture::GetActive(), destination);
    };
    camera.GetImageFilters().Add(filter);
    GetCameraManager().RenderOffscreenCameras();
    // The entries are indexed just below, so an empty list has to stop the test here.
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(runs[0].first, made[0]);
    // The last filter in the chain writes straight into the camera's target. With a single filter
    // that means one run, from the first temporary to the target.
    EXPECT_EQ(runs[0].second, target);
    EXPECT_EQ(s_CameraTemporariesOut, 0);

    SetImageFilterTemporaries(GetDefaultImageFilterTemporaries());
    s_FilterRuns = nullptr;
    camera.SetTargetTexture(nullptr);
    for (RenderTexture* t : made)
        DestroyObject(t);
    DestroyObject(target);
}
// Points at the fixture's object list, so that the filter can take its own game object out of it.
std::vector<GameObject*>* s_DoomedCameraOwners = nullptr;
std::vector<std::string>* s_DoomedCameraEvents = nullptr;

// An after-opaque filter runs script code in the middle of the render loop; a
// script that destroys its camera there must not leave the rest of the render
// (transparent objects, the final chain, the closing events) touching it.
TEST_F(CameraTest, AnAfterOpaqueFilterThatDestroysItsCameraEndsTheRenderQuietly)
{
    ShaderTestDevice device;
    GfxDeviceCaps& caps = GetGfxDeviceCaps();
    caps.hasRenderToTexture = true;
    caps.npotRenderSupport = 2;
    caps.supportsRenderTextureFormat[0] = true;
    caps.maxRenderTextureSize = 4096;
    std::vector<RenderTexture*> made;
    static std::vector<RenderTexture*>* s_Made = nullptr;
    s_Made = &made;
    ImageFilterTemporaries temporaries;
    temporaries.get = [](bool, bool, int) {
        RenderTexture* t = CreateObjectFromCode<RenderTexture>();
        t->SetWidth(64);
        t->SetHeight(64);
        s_Made->push_back(t);
        ++s_CameraTemporariesOut;
        return t;
    };
    temporaries.release = [](RenderTexture*) { --s_CameraTemporariesOut; };
    SetImageFilterTemporaries(temporaries);
    // The counter is shared with the previous test, so it starts from 0 here whatever that one
    // left.
    s_CameraTemporariesOut = 0;
    std::vector<std::string> events;
    s_DoomedCameraEvents = &events;
    // Records the script messages in order. The hook is not reset here because TearDown restores
    // the saved hooks.
    GetCameraHooks().fireScriptEvent = [](CameraHooks::ScriptEvent e, Camera&) {
        s_DoomedCameraEvents->push_back(e == CameraHooks::kPreCull ? "PreCull" : e == CameraHooks::kPreRender ? "PreRender" : "PostRender");
    };

    Camera& camera = NewCamera("Doomed");
    RenderTexture* target = CreateObjectFromCode<RenderTexture>();
    target->SetWidth(64);
    target->SetHeight(64);
    camera.SetTargetTexture(target);
    s_DoomedCameraOwners = &objects;
    ImageFilter filter;
    filter.behaviour = &camera;
    filter.afterOpaque = true;
    filter.function = [](Object* behaviour, RenderTexture*, RenderTexture*) {
        s_DoomedCameraEvents->push_back("filter");
        GameObject* go = &static_cast<Camera*>(behaviour)->GetGameObject();
        // Taken out of the fixture's list before it is destroyed, otherwise TearDown would destroy
        // the same object again.
        s_DoomedCameraOwners->erase(std::remove(s_DoomedCameraOwners->begin(), s_DoomedCameraOwners->end(), go), s_DoomedCameraOwners->end());
        DestroyGameObjectHierarchy(*go);
    };
    camera.GetImageFilters().Add(filter);
    // Read before the render, since the camera reference is dangling afterwards and the ID is the
    // only way left to ask about it.
    const InstanceID id = camera.GetInstanceID();
    GetCameraManager().RenderOffscreenCameras();

    EXPECT_EQ(static_cast<Camera*>(PPtr<Camera>::FromInstanceID(id)), nullptr);
    // The gone camera sends no post-render message.
    EXPECT_EQ(events, (std::vector<std::string>{"PreCull", "PreRender", "filter"}));
    // The temporaries are returned even though the camera that asked for them died halfway through
    // the render.
    EXPECT_EQ(s_CameraTemporariesOut, 0);

    SetImageFilterTemporaries(GetDefaultImageFilterTemporaries());
    s_DoomedCameraOwners = nullptr;
    s_DoomedCameraEvents = nullptr;
    for (RenderTexture* t : made)
        DestroyObject(t);
    // The target needs no clearing first, as in the previous test, because the camera that used it
    // no longer exists.
    DestroyObject(target);
}
} // namespace
