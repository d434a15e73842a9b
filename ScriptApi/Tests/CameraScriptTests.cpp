// A camera's culling and rendering reach the script camera class's callback
// lists in order, with the camera's own wrapper; a replacement-shader render
// runs the pre-cull callbacks only. Internal calls read the native camera.
#include "Runtime/Camera/CameraBindings.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/CameraRayQuery.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GUILayerBindings.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GUILayer.h"
#include "ScriptApi/SendMouseEvents.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Texture.h"
#include "Runtime/Testing/LogCapture.h"

#include <cmath>
#include <limits>
#include <map>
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
            RegisterGUILayerBindings();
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
    // Motion vectors need depth: 4 is stored as 5, with the warning.
    {
        LogCapture log;
        camera->set_depthTextureMode(4);
        EXPECT_TRUE(log.ExpectMessages({"Motion vectors require depth texture. Adding this flag to depthTexureMode"}));
    }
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

namespace OrvanEngine::scripttest
{
// What a camera's pointer ray casts: nothing for a distance below the float epsilon or a
// direction that cannot be normalised; the camera's own layers, never layer 2.
TEST(CameraRayQueries, TheCameraChoosesTheLayersAndTooShortRaysCastNothing)
{
    struct Case
    {
        Vector3 direction;
        float distance;
        uint32_t culling, events;
        bool casts;
        uint32_t layers;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {Vector3(0, 0, 2), 10.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, true, 0xFFFFFFFBu},
        {Vector3(0, 0, 2), inf, 0x0Fu, 0x3Cu, true, 0x08u},
        {Vector3(0, 0, 2), 0.0f, 0xFFu, 0xFFu, false, 0},
        {Vector3(0, 0, 2), 1e-7f, 0xFFu, 0xFFu, false, 0},
        {Vector3(0, 0, 2), 1.1920929e-7f, 0xFFu, 0xFFu, true, 0xFBu},
        {Vector3(0, 1e-6f, 0), 10.0f, 0xFFu, 0xFFu, false, 0},
        {Vector3(0, 0, 0), 10.0f, 0xFFu, 0xFFu, false, 0},
    };
    for (const Case& c : cases)
    {
        Ray ray;
        ray.origin = Vector3(1, 2, 3);
        ray.direction = c.direction;
        CameraRayQuery q;
        ASSERT_EQ(MakeCameraRayQuery(ray, c.distance, c.culling, c.events, q), c.casts) << &c - cases;
        if (!c.casts)
            continue;
        EXPECT_EQ(q.layers, c.layers) << &c - cases;
        EXPECT_EQ(q.direction, Vector3(0, 0, 1)) << "normalised";
        EXPECT_EQ(q.origin, Vector3(1, 2, 3));
        EXPECT_EQ(q.distance, c.distance);
    }
}

namespace
{
// The physics answers of the dispatch, by camera: what its 3D ray hits, and what it was asked.
struct PointerRays
{
    struct Asked
    {
        const ScriptObject* camera;
        float distance;
        int32_t mask;
    };
    static inline std::map<const ScriptObject*, Ref<GameObject>> hits;
    static inline std::vector<Asked> asked;
    static Ref<ScriptObject> Hit3D(const ScriptObject* camera, const Ray*, float distance, int32_t mask, int32_t)
    {
        asked.push_back({camera, distance, mask});
        auto it = hits.find(camera);
        return it == hits.end() ? Ref<ScriptObject>() : Ref<ScriptObject>(it->second.Get());
    }
    static Ref<ScriptObject> Miss2D(const ScriptObject*, const Ray*, float, int32_t) { return nullptr; }
};
} // namespace

// The layer's hit test through its internal call: none over an empty registry, none
// outside the camera's viewport, and a destroyed layer raises the empty null reference.
TEST_F(ScriptCameras, AGUILayerHitTestsThroughTheEngineAndADeadLayerRaises)
{
    ClearGUIElementsForTesting();
    Ref<GUILayer> layer = go->AddComponent(TypeOf<GUILayer>()).As<GUILayer>();
    ASSERT_FALSE(layer.IsNullReference());
    ASSERT_NE(Native().QueryComponent<::GUILayer>(), nullptr);
    EXPECT_TRUE(layer->HitTest(Vector3(100, 100, 0)).IsNullReference());
    EXPECT_TRUE(layer->HitTest(Vector3(-5, 100, 0)).IsNullReference());
    Object::DestroyImmediate(layer);
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { layer->HitTest(Vector3(100, 100, 0)); }), "");
}

// The dispatch goes through the cameras in list order: later cameras override earlier hits,
// and one that clears its background empties a slot its own ray misses.
TEST_F(ScriptCameras, PointerDispatchWalksTheCamerasInOrderAndLaterOnesOverride)
{
    TestPointer::Install();
    StandInForInternalCall("OrvanEngine.Camera::INTERNAL_CALL_RaycastTry", &PointerRays::Hit3D);
    StandInForInternalCall("OrvanEngine.Camera::INTERNAL_CALL_RaycastTry2D", &PointerRays::Miss2D);
    TestPointer::down = TestPointer::held = false;
    TestPointer::position = Vector3(100, 100, 0);
    // Whatever an earlier dispatch left in the slots goes first.
    SendMouseEvents::SetMouseMoved();
    SendMouseEvents::DoSendMouseEvents(0);

    Ref<GameObject> secondGo = New<GameObject>("Second");
    Ref<Camera> second = secondGo->AddComponent<Camera>();
    ::Camera& b = *static_cast<::Camera*>(second->GetCachedNative());
    camera->set_depth(0.0f);
    second->set_depth(1.0f);
    Ref<GameObject> x = New<GameObject>("X");
    Ref<GameObject> y = New<GameObject>("Y");
    x->AddComponent(TypeOf<Receiver>());
    y->AddComponent(TypeOf<Receiver>());
    PointerRays::hits = {{camera.Get(), x}};
    PointerRays::asked.clear();

    using V = std::vector<std::string>;
    auto dispatch = [](int32_t skip = 0) {
        Receiver::Log().clear();
        SendMouseEvents::DoSendMouseEvents(skip);
        return Receiver::Log();
    };
    Rectf full;
    full.width = full.height = 1.0f;
    Rectf rightHalf = full;
    rightHalf.x = rightHalf.width = 0.5f;

    // The second camera misses; it clears only depth, so the first camera's hit stays.
    b.SetClearFlags(kCameraClearDepth);
    EXPECT_EQ(dispatch(), (V{"X.OnMouseEnter", "X.OnMouseOver"}));
    ASSERT_EQ(PointerRays::asked.size(), 2u);
    EXPECT_EQ(PointerRays::asked[0].camera, camera.Get()) << "list order";
    EXPECT_EQ(PointerRays::asked[0].mask, camera->get_cullingMask() & camera->get_eventMask());
    // Clearing its background, its miss empties the slot.
    b.SetClearFlags(kCameraClearSolidColor);
    EXPECT_EQ(dispatch(), (V{"X.OnMouseExit"}));
    // A camera whose rectangle misses the pointer takes no part, not even by clearing.
    b.SetNormalizedViewportRect(rightHalf);
    EXPECT_EQ(dispatch(), (V{"X.OnMouseEnter", "X.OnMouseOver"}));
    b.SetNormalizedViewportRect(full);
    // Without event layers it casts no ray.
    b.SetEventMask(0);
    PointerRays::asked.clear();
    EXPECT_EQ(dispatch(), (V{"X.OnMouseOver"}));
    EXPECT_EQ(PointerRays::asked.size(), 1u);
    b.SetEventMask(0xFFFFFFFFu);
    // A hit of the later camera overrides the earlier one's.
    PointerRays::hits[second.Get()] = y;
    EXPECT_EQ(dispatch(), (V{"X.OnMouseExit", "Y.OnMouseEnter", "Y.OnMouseOver"}));

    // Once the GUI has used the pointer no camera is asked, every slot is sent empty, and
    // the flag is cleared for the next dispatch.
    SendMouseEvents::SetMouseMoved();
    PointerRays::asked.clear();
    EXPECT_EQ(dispatch(), (V{"Y.OnMouseExit"}));
    EXPECT_TRUE(PointerRays::asked.empty());
    EXPECT_EQ(dispatch(), (V{"Y.OnMouseEnter", "Y.OnMouseOver"}));

    // With the skip flag a camera that renders into a texture is left out entirely; without
    // it, that camera comes first in the list and the first camera, missing and clearing only
    // depth, keeps its hit.
    ::RenderTexture* target = CreateObjectFromCode<::RenderTexture>();
    target->SetWidth(640);
    target->SetHeight(480);
    b.SetTargetTexture(target);
    PointerRays::hits.erase(camera.Get());
    const uint32_t firstClears = Native().GetClearFlags();
    Native().SetClearFlags(kCameraClearDepth);
    EXPECT_EQ(dispatch(1), (V{"Y.OnMouseExit"}));
    EXPECT_EQ(dispatch(0), (V{"Y.OnMouseEnter", "Y.OnMouseOver"}));
    b.SetTargetTexture(nullptr);
    ::DestroyObject(target);
    PointerRays::hits[camera.Get()] = x;
    Native().SetClearFlags(firstClears);

    // The ray's length is the clip range along its depth.
    PointerRays::asked.clear();
    dispatch();
    ASSERT_FALSE(PointerRays::asked.empty());
    const float dz = camera->ScreenPointToRay(TestPointer::position).direction.z;
    EXPECT_FLOAT_EQ(PointerRays::asked[0].distance, std::fabs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / dz));

    // Slots emptied again before the objects go.
    SendMouseEvents::SetMouseMoved();
    dispatch();
    PointerRays::hits.clear();
    Object::DestroyImmediate(x);
    Object::DestroyImmediate(y);
    Object::DestroyImmediate(secondGo);
}
} // namespace OrvanEngine::scripttest
