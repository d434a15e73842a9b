// A camera's culling and rendering reach the script camera class's callback
// lists in order, with the camera's own wrapper; a replacement-shader render
// runs the pre-cull callbacks only. Internal calls read the native camera.
#include "Runtime/Camera/CameraBindings.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/Camera.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Texture.h"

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

    Native().StandaloneRender(0, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"precull", "prerender", "postrender"}));
    calls.clear();
    Native().StandaloneRender(0, true);   // RenderWithShader
    EXPECT_EQ(calls, (std::vector<std::string>{"precull"}));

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
