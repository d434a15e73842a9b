// A camera's culling and rendering reach the script camera class's callback
// lists in order, with the camera's own wrapper; a replacement-shader render
// runs the pre-cull callbacks only. Internal calls read the native camera.
#include "Runtime/Camera/CameraBindings.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Texture.h"
#include "Runtime/Testing/LogCapture.h"

#include <set>

namespace OrvanEngine::scripttest
{
namespace
{
struct ScriptCameras : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            InitializeCameraModuleClasses();
            RegisterCameraBindings();
        }
        saved = GetCameraHooks();
        InstallCameraScriptCallbacks();
        GetCameraHooks().screenSize = [](int& w, int& h) {
            w = 640;
            h = 480;
            return true;
        };
        go = New<GameObject>("Eye");
        camera = go->AddComponent<OrvanEngine::Camera>();
        ASSERT_TRUE(camera);
    }
    void TearDown() override
    {
        Object::DestroyImmediate(go);
        GetCameraHooks() = saved;
        ScriptWorld::TearDown();
    }
    ::Camera& Native() const { return *static_cast<::Camera*>(camera->GetCachedNative()); }

    CameraHooks saved;
    Ref<GameObject> go;
    Ref<OrvanEngine::Camera> camera;
};
} // namespace

TEST_F(ScriptCameras, RenderRunsTheThreeCallbackListsInOrderWithTheCamera)
{
    std::vector<std::string> calls;
    const Ref<OrvanEngine::Camera> self = camera;
    const Camera::CameraCallback preCull([&](Ref<Camera> c) { calls.push_back(c.Get() == self.Get() ? "precull" : "precull: another"); });
    const Camera::CameraCallback preRender([&](Ref<Camera> c) { calls.push_back(c.Get() == self.Get() ? "prerender" : "prerender: another"); });
    const Camera::CameraCallback postRender([&](Ref<Camera> c) { calls.push_back(c.Get() == self.Get() ? "postrender" : "postrender: another"); });
    Camera::preCullCallbacks() += preCull;
    Camera::preRenderCallbacks() += preRender;
    Camera::postRenderCallbacks() += postRender;

    Native().StandaloneRender(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"precull", "prerender", "postrender"}));
    calls.clear();
    // Without a shader a replacement render is a plain one, callback lists included.
    camera->RenderWithShader(nullptr, "RenderType");
    EXPECT_EQ(calls, (std::vector<std::string>{"precull", "prerender", "postrender"}));
    calls.clear();
    InitializeShadersModuleClasses();
    ::Shader* replacement = CreateObjectFromCode<::Shader>();
    camera->RenderWithShader(GetScriptingObjectFor(replacement).As<Shader>(), "RenderType");
    EXPECT_EQ(calls, (std::vector<std::string>{"precull"}));
    EXPECT_EQ(Native().GetReplacementShader(), nullptr) << "the replacement lasts for its render only";
    ::DestroyObject(replacement);

    Camera::preCullCallbacks() -= preCull;
    Camera::preRenderCallbacks() -= preRender;
    Camera::postRenderCallbacks() -= postRender;
}

TEST_F(ScriptCameras, PropertiesReadTheNativeCamera)
{
    Native().SetNear(0.5f);
    Native().SetCullingMask(0x30u);
    Native().SetClearFlags(kCameraClearSolidColor);
    Rectf right;
    right.x = 0.5f;
    right.width = 0.5f;
    Native().SetNormalizedViewportRect(right);
    EXPECT_EQ(camera->get_nearClipPlane(), 0.5f);
    EXPECT_EQ(camera->get_farClipPlane(), 1000.0f);
    EXPECT_EQ(camera->get_cullingMask(), 0x30);
    EXPECT_EQ(camera->get_clearFlags(), CameraClearFlags::SolidColor);
    const Rect r = camera->get_pixelRect();
    EXPECT_EQ(r.x, 320.0f);
    EXPECT_EQ(r.width, 320.0f);
    EXPECT_EQ(r.height, 480.0f);
    EXPECT_TRUE(camera->get_targetTexture().IsNullReference());
}
} // namespace OrvanEngine::scripttest

namespace OrvanEngine::scripttest
{
TEST_F(ScriptCameras, SettersReachTheNativeCameraAndPointsConvertThroughItsRectangle)
{
    camera->set_fieldOfView(45.0f);
    camera->set_farClipPlane(250.0f);
    camera->set_depth(3.0f);
    camera->set_cullingMask(0x7);
    camera->set_clearFlags(CameraClearFlags::Depth);
    camera->set_backgroundColor(Color(0.25f, 0.5f, 0.75f, 1.0f));
    camera->set_orthographicSize(7.0f);
    EXPECT_EQ(Native().GetFov(), 45.0f);
    EXPECT_EQ(camera->get_fieldOfView(), 45.0f);
    EXPECT_EQ(camera->get_farClipPlane(), 250.0f);
    EXPECT_EQ(camera->get_depth(), 3.0f);
    EXPECT_EQ(Native().GetCullingMask(), 0x7u);
    EXPECT_EQ(camera->get_clearFlags(), CameraClearFlags::Depth);
    EXPECT_EQ(camera->get_backgroundColor().b, 0.75f);
    EXPECT_EQ(camera->get_orthographicSize(), 7.0f);
    EXPECT_FALSE(camera->get_orthographic());
    EXPECT_FALSE(camera->get_hdr());
    // The fixture's 640 x 480 screen.
    EXPECT_EQ(camera->get_pixelWidth(), 640);
    EXPECT_EQ(camera->get_pixelHeight(), 480);
    EXPECT_FLOAT_EQ(camera->get_aspect(), 640.0f / 480.0f);
    // Motion vectors need depth: 4 is stored as 5.
    camera->set_depthTextureMode(4);
    EXPECT_EQ(camera->get_depthTextureMode(), 5);

    // The camera at the origin looks down +z: a point ahead on the axis is the screen's centre.
    const Vector3 screen = camera->WorldToScreenPoint(Vector3(0, 0, 10));
    EXPECT_NEAR(screen.x, 320.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 240.0f, 1e-3f);
    EXPECT_NEAR(screen.z, 10.0f, 1e-3f);
    const Vector3 viewport = camera->WorldToViewportPoint(Vector3(0, 0, 10));
    EXPECT_NEAR(viewport.x, 0.5f, 1e-5f);
    const Vector3 back = camera->ScreenToWorldPoint(Vector3(320, 240, 10));
    EXPECT_NEAR(back.z, 10.0f, 1e-3f);
    EXPECT_NEAR(back.x, 0.0f, 1e-3f);
    EXPECT_NEAR(camera->ScreenToViewportPoint(Vector3(160, 120, 0)).x, 0.25f, 1e-5f);
    EXPECT_NEAR(camera->ViewportToWorldPoint(Vector3(0.5f, 0.5f, 4)).z, 4.0f, 1e-3f);
}

TEST_F(ScriptCameras, RenderCopyFromAndTheMainCamera)
{
    std::vector<std::string> calls;
    const Camera::CameraCallback postRender([&](Ref<Camera>) { calls.push_back("postrender"); });
    Camera::postRenderCallbacks() += postRender;
    // An explicit render runs even for a disabled camera.
    Native().SetEnabled(false);
    camera->Render();
    EXPECT_EQ(calls, (std::vector<std::string>{"postrender"}));
    Camera::postRenderCallbacks() -= postRender;
    Native().SetEnabled(true);

    Ref<GameObject> other = New<GameObject>("Copy");
    Ref<Camera> copy = other->AddComponent<Camera>();
    ASSERT_TRUE(copy);
    camera->set_fieldOfView(30.0f);
    camera->set_depth(-2.0f);
    copy->CopyFrom(camera);
    EXPECT_EQ(copy->get_fieldOfView(), 30.0f);
    EXPECT_EQ(copy->get_depth(), -2.0f);

    // Neither is tagged "MainCamera" yet.
    EXPECT_TRUE(Camera::get_main().IsNullReference());
    go->set_tag("MainCamera");
    const Ref<Camera> main = Camera::get_main();
    ASSERT_FALSE(main.IsNullReference());
    EXPECT_EQ(main.Get(), camera.Get());
    Object::DestroyImmediate(other);
}
} // namespace OrvanEngine::scripttest

namespace OrvanEngine::scripttest
{
TEST_F(ScriptCameras, TheMatricesAreTheNativeCamerasColumnByColumn)
{
    Native().GetGameObject().GetTransform()->SetPosition(Vector3f(1, 2, 3));
    const Matrix4x4 view = camera->get_worldToCameraMatrix();
    const Matrix4x4 toWorld = camera->get_cameraToWorldMatrix();
    const Matrix4x4 projection = camera->get_projectionMatrix();
    // The view takes the camera's position to the origin and flips z; its inverse puts it back.
    EXPECT_NEAR(view.get_Item(0, 3), -1.0f, 1e-5f);
    EXPECT_NEAR(view.get_Item(2, 3), 3.0f, 1e-5f);
    EXPECT_NEAR(view.get_Item(2, 2), -1.0f, 1e-5f);
    EXPECT_NEAR(toWorld.get_Item(1, 3), 2.0f, 1e-5f);
    EXPECT_EQ(projection.get_Item(3, 2), -1.0f);
    EXPECT_EQ(projection.get_Item(1, 1), Native().GetProjectionMatrix().Get(1, 1));
}
} // namespace OrvanEngine::scripttest

namespace OrvanEngine::scripttest
{
TEST_F(ScriptCameras, CameraListsFillTheArrayAndRefuseNullOrShortOnes)
{
    Ref<GameObject> other = New<GameObject>("Second");
    Ref<Camera> second = other->AddComponent<Camera>();
    ASSERT_TRUE(second);
    const int32_t count = Camera::get_allCamerasCount();
    ASSERT_EQ(count, 2);
    EXPECT_EQ(RaisedMessage<NullReferenceException>([] { Camera::GetAllCameras(nullptr); }), "(null)");
    EXPECT_EQ(RaisedMessage<ArgumentException>([] { Camera::GetAllCameras(New<Array<Ref<Camera>>>(1)); }),
              "Passed in array to fill with cameras is to small to hold the number of cameras. Use Camera.allCamerasCount to get the needed size.");
    // A longer array: the cameras, then null.
    Ref<Array<Ref<Camera>>> filled = Array<Ref<Camera>>::From({camera, camera, camera, camera});
    EXPECT_EQ(Camera::GetAllCameras(filled), 2);
    std::set<const Camera*> found{(*filled)[0].Get(), (*filled)[1].Get()};
    EXPECT_EQ(found, (std::set<const Camera*>{camera.Get(), second.Get()}));
    EXPECT_TRUE(ReferenceEquals((*filled)[2], nullptr));
    EXPECT_TRUE(ReferenceEquals((*filled)[3], nullptr));
    EXPECT_EQ(Camera::get_allCameras()->Length(), 2);

    // Copying from null or a destroyed camera logs and changes nothing.
    second->set_fieldOfView(20.0f);
    camera->set_fieldOfView(70.0f);
    Ref<Camera> gone = second;
    Object::DestroyImmediate(other);
    for (const Ref<Camera>& source : {Ref<Camera>(), gone})
    {
        LogCapture log;
        camera->CopyFrom(source);
        EXPECT_TRUE(log.ExpectMessages({"Camera to copy from must not be null"}));
        EXPECT_EQ(camera->get_fieldOfView(), 70.0f);
    }
    EXPECT_EQ(Camera::get_allCameras()->Length(), 1);
}
} // namespace OrvanEngine::scripttest
