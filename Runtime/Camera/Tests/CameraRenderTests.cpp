// The order of a camera's callbacks, its guards against re-entry, the manager's
// deferred list changes, and the renderer scene's node moves and notifications.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
std::vector<std::string>* s_Events = nullptr;
std::function<void(CameraHooks::ScriptEvent, Camera&)> s_OnEvent;

struct FakeRenderer : BaseRenderer
{
    AABB bounds = AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1));
    int layer = 0;
    int visible = 0, invisible = 0;
    std::function<void()> onVisible;

    void GetWorldBounds(AABB& out) override { out = bounds; }
    int GetLayer() const override { return layer; }
    void RendererBecameVisible() override
    {
        ++visible;
        if (onVisible)
            onVisible();
    }
    void RendererBecameInvisible() override { ++invisible; }
};

class CameraRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = GetCameraHooks();
        s_Events = &events;
        GetCameraHooks().screenSize = [](int& w, int& h) {
            w = 200;
            h = 100;
            return true;
        };
        GetCameraHooks().fireScriptEvent = [](CameraHooks::ScriptEvent e, Camera& c) {
            static const char* const kNames[] = {"PreCull", "PreRender", "PostRender"};
            s_Events->push_back(std::string(kNames[e]) + " " + c.GetGameObject().GetName());
            if (s_OnEvent)
                s_OnEvent(e, c);
        };
    }
    void TearDown() override
    {
        s_OnEvent = nullptr;
        for (FakeRenderer* r : renderers)
            if (r->GetSceneHandle() >= 0)
                GetRendererScene().RemoveRenderer(r->GetSceneHandle());
        for (FakeRenderer* r : renderers)
            delete r;
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        GetCameraHooks() = saved;
        s_Events = nullptr;
    }
    Camera& NewCamera(const char* name)
    {
        const char* const components[] = {"Transform", "Camera", nullptr};
        GameObject* go = CreateGameObjectWithComponents(name, components);
        EXPECT_NE(go, nullptr);
        objects.push_back(go);
        Camera* camera = go->QueryComponent<Camera>();
        EXPECT_NE(camera, nullptr);
        return *camera;
    }
    FakeRenderer& AddRenderer(const Vector3f& centre, int layer = 0)
    {
        FakeRenderer* r = new FakeRenderer();
        r->bounds = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
        r->layer = layer;
        renderers.push_back(r);
        EXPECT_GE(GetRendererScene().AddRenderer(*r), 0);
        return *r;
    }
    CameraHooks saved;
    std::vector<std::string> events;
    std::vector<GameObject*> objects;
    std::vector<FakeRenderer*> renderers;
};

TEST_F(CameraRenderTest, ScriptCallbacksComeInOrderAndAReplacementRenderSendsNoRenderMessages)
{
    Camera& camera = NewCamera("Eye");
    camera.StandaloneRender(0, false);
    EXPECT_EQ(events, (std::vector<std::string>{"PreCull Eye", "PreRender Eye", "PostRender Eye"}));
    events.clear();
    camera.StandaloneRender(0, true);
    EXPECT_EQ(events, (std::vector<std::string>{"PreCull Eye"}));
    EXPECT_FALSE(camera.IsCurrentlyRendering());
}

TEST_F(CameraRenderTest, ARenderFromInsideTheSameCamerasRenderIsSkippedWithAWarning)
{
    Camera& camera = NewCamera("Eye");
    s_OnEvent = [](CameraHooks::ScriptEvent e, Camera& c) {
        if (e == CameraHooks::kPreRender)
            c.StandaloneRender(0, false);
    };
    LogCapture log;
    camera.StandaloneRender(0, false);
    EXPECT_TRUE(log.ExpectMessages({kRenderWhileRenderingMessage}));
    // The inner call culled (its own precull) and stopped at the guard: one render's messages.
    EXPECT_EQ(events, (std::vector<std::string>{"PreCull Eye", "PreRender Eye", "PreCull Eye", "PostRender Eye"}));
    EXPECT_FALSE(camera.IsCurrentlyRendering());
}

TEST_F(CameraRenderTest, ACullFromInsideTheSameCamerasCullIsRefused)
{
    Camera& camera = NewCamera("Eye");
    FakeRenderer& r = AddRenderer(Vector3f(0, 0, 10));
    CullResults inner;
    r.onVisible = [&] { camera.Cull(inner); };
    LogCapture log;
    CullResults outer;
    camera.Cull(outer);
    EXPECT_TRUE(outer.isCulled);
    EXPECT_FALSE(inner.isCulled);
    EXPECT_TRUE(log.ExpectMessages({kRecursiveCullingMessage}));
    EXPECT_FALSE(camera.IsCulling());
}

TEST_F(CameraRenderTest, CullingKeepsLayersInTheMaskInsideTheFrustumAndTheLayerDistance)
{
    // The camera at the origin looks down +z (its forward is the transform's z).
    Camera& camera = NewCamera("Eye");
    camera.SetFar(100.0f);
    float distances[32] = {};
    distances[3] = 50.0f;
    camera.SetLayerCullDistances(distances);
    camera.SetCullingMask(~(1u << 4));
    struct Row
    {
        Vector3f centre;
        int layer;
        bool visible;
        const char* why;
    };
    const Row rows[] = {
        {Vector3f(0, 0, 10), 0, true, "ahead"},
        {Vector3f(0, 0, -10), 0, false, "behind"},
        {Vector3f(0, 0, 150), 0, false, "beyond far"},
        {Vector3f(0, 0, 40), 3, true, "within its layer's 50"},
        {Vector3f(0, 0, 60), 3, false, "beyond its layer's 50"},
        {Vector3f(0, 0, 10), 4, false, "layer not in the mask"},
        {Vector3f(100, 0, 10), 0, false, "far to the right"},
    };
    std::vector<FakeRenderer*> made;
    for (const Row& row : rows)
        made.push_back(&AddRenderer(row.centre, row.layer));
    CullResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isCulled);
    for (size_t i = 0; i < made.size(); ++i)
    {
        const uint32_t handle = static_cast<uint32_t>(made[i]->GetSceneHandle());
        bool found = false;
        for (uint32_t v : results.visibleNodes)
            found |= v == handle;
        EXPECT_EQ(found, rows[i].visible) << rows[i].why;
    }
}

TEST_F(CameraRenderTest, VisibilityNotificationsArriveOnceEach)
{
    Camera& camera = NewCamera("Eye");
    FakeRenderer& r = AddRenderer(Vector3f(0, 0, 10));
    RendererScene& scene = GetRendererScene();
    for (int frame = 0; frame < 3; ++frame)
    {
        CullResults a, b;
        camera.Cull(a);
        camera.Cull(b);   // a second camera's cull in the same frame
        scene.AdvanceVisibilityFrame();
    }
    EXPECT_EQ(r.visible, 1);
    EXPECT_EQ(r.invisible, 0);
    camera.SetCullingMask(0);
    CullResults none;
    camera.Cull(none);
    scene.AdvanceVisibilityFrame();
    EXPECT_EQ(r.invisible, 1);
    scene.AdvanceVisibilityFrame();
    EXPECT_EQ(r.invisible, 1);
}

TEST_F(CameraRenderTest, RemovalMovesTheLastNodeAndWaitsWhileTheSceneIsLocked)
{
    RendererScene& scene = GetRendererScene();
    const size_t before = scene.GetNodeCount();
    FakeRenderer& a = AddRenderer(Vector3f(0, 0, 1));
    FakeRenderer& b = AddRenderer(Vector3f(0, 0, 2));
    FakeRenderer& c = AddRenderer(Vector3f(0, 0, 3));
    const SceneHandle ha = a.GetSceneHandle();
    EXPECT_EQ(scene.RemoveRenderer(ha), &a);
    EXPECT_EQ(c.GetSceneHandle(), ha);   // the last node took the slot
    EXPECT_EQ(scene.GetBounds()[ha].m_Center.z, 3.0f);
    EXPECT_EQ(scene.GetNodeCount(), before + 2);

    scene.SetPreventAddRemove(true);
    FakeRenderer late;
    EXPECT_EQ(scene.AddRenderer(late), -1);
    EXPECT_EQ(scene.GetNodeCount(), before + 2);   // no gap left by the refused add
    EXPECT_EQ(scene.RemoveRenderer(b.GetSceneHandle()), &b);
    EXPECT_EQ(scene.GetNodeCount(), before + 2);   // waits for the unlock
    scene.SetPreventAddRemove(false);
    scene.ApplyPendingRemovals();
    EXPECT_EQ(scene.GetNodeCount(), before + 1);
    EXPECT_EQ(b.GetSceneHandle(), -1);

    LogCapture log;
    EXPECT_EQ(scene.RemoveRenderer(-1), nullptr);
    EXPECT_EQ(scene.RemoveRenderer(static_cast<SceneHandle>(scene.GetNodeCount())), nullptr);
    EXPECT_TRUE(log.ExpectMessages({kInvalidSceneHandleMessage, kInvalidSceneHandleMessage}));
}

TEST_F(CameraRenderTest, ListChangesDuringAPassWaitForItsEnd)
{
    CameraManager& manager = GetCameraManager();
    Camera& first = NewCamera("First");
    Camera& second = NewCamera("Second");
    second.SetDepth(1.0f);
    Camera& joining = NewCamera("Joining");
    joining.SetEnabled(false);
    // The first camera's pre-cull disables the second and enables the third.
    s_OnEvent = [&](CameraHooks::ScriptEvent e, Camera& c) {
        if (e == CameraHooks::kPreCull && &c == &first)
        {
            second.SetEnabled(false);
            joining.SetEnabled(true);
        }
    };
    manager.RenderCameras(0);
    // The second stayed listed but, disabled, was not culled; the third joins afterwards.
    for (const std::string& e : events)
    {
        EXPECT_EQ(e.find("Second"), std::string::npos) << e;
        EXPECT_EQ(e.find("Joining"), std::string::npos) << e;
    }
    const auto& list = manager.GetOnscreenCameras();
    EXPECT_EQ(std::count(list.begin(), list.end(), second.GetInstanceID()), 0);
    EXPECT_EQ(std::count(list.begin(), list.end(), joining.GetInstanceID()), 1);
    s_OnEvent = nullptr;
    events.clear();
    manager.RenderCameras(0);
    EXPECT_NE(std::find(events.begin(), events.end(), "PreCull Joining"), events.end());
}
} // namespace

namespace
{
// What a filter writing the screen would draw into: the viewport and scissor once the screen is bound.
struct ScreenBinding
{
    RectInt viewport;
    bool scissor = false;
    RectInt scissorRect;
    int calls = 0;
};
ScreenBinding* s_Binding = nullptr;

void BindScreenAndLook(Object*, RenderTexture*, RenderTexture* destination)
{
    RenderTexture::SetActive(destination);
    GfxDevice& device = GetGfxDevice();
    s_Binding->viewport = device.GetViewport();
    s_Binding->scissor = device.IsScissorEnabled();
    s_Binding->scissorRect = device.GetScissorRect();
    ++s_Binding->calls;
}
} // namespace

TEST_F(CameraRenderTest, AFinalFilterWritingTheScreenKeepsToTheCamerasPixelRectangle)
{
    ShaderTestDevice device;
    GetGfxDeviceCaps().hasRenderToTexture = true;
    GetGfxDeviceCaps().npotRenderSupport = 2;
    GetGfxDeviceCaps().supportsRenderTextureFormat[0] = true;
    GetGfxDeviceCaps().maxRenderTextureSize = 1024;
    ScreenBinding binding;
    s_Binding = &binding;
    Camera& camera = NewCamera("Right");
    camera.SetNormalizedViewportRect(Rectf{0.5f, 0.0f, 0.5f, 1.0f});   // (100, 0, 100, 100) of 200 x 100
    ImageFilter filter;
    filter.behaviour = &camera;
    filter.function = &BindScreenAndLook;
    camera.GetImageFilters().Add(filter);
    // Plain textures stand in for the pool, which needs a real device.
    static std::vector<RenderTexture*> s_Textures;
    ImageFilterTemporaries temporaries;
    temporaries.get = [](bool, bool, int) {
        s_Textures.push_back(CreateObjectFromCode<RenderTexture>());
        s_Textures.back()->SetWidth(100);
        s_Textures.back()->SetHeight(100);
        return s_Textures.back();
    };
    temporaries.release = [](RenderTexture*) {};
    SetImageFilterTemporaries(temporaries);
    camera.StandaloneRender(0, false);
    SetImageFilterTemporaries(GetDefaultImageFilterTemporaries());
    for (RenderTexture* t : s_Textures)
        DestroyObject(t);
    s_Textures.clear();
    camera.GetImageFilters().Remove(&camera, &BindScreenAndLook);
    s_Binding = nullptr;

    ASSERT_EQ(binding.calls, 1);
    const RectInt rect = camera.GetPixelRect();
    EXPECT_EQ(rect.x, 100);
    EXPECT_EQ(rect.width, 100);
    EXPECT_EQ(binding.viewport.x, rect.x);
    EXPECT_EQ(binding.viewport.y, rect.y);
    EXPECT_EQ(binding.viewport.width, rect.width);
    EXPECT_EQ(binding.viewport.height, rect.height);
    // A scissor left from the camera's temporary would cut the blit short of the rectangle.
    EXPECT_FALSE(binding.scissor && (binding.scissorRect.x > rect.x || binding.scissorRect.x + binding.scissorRect.width < rect.x + rect.width))
        << binding.scissorRect.x << " " << binding.scissorRect.width;

    // With no camera rendering the screen is bound whole again.
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(device.GetViewport().x, 0);
}

namespace
{
// The anti-aliasing each temporary was asked with.
std::vector<int>* s_TemporaryAA = nullptr;
std::vector<RenderTexture*>* s_TemporaryTextures = nullptr;
} // namespace

TEST_F(CameraRenderTest, TheCameraPreparesItsTemporariesForItsPathAndItsTargetsSamples)
{
    ShaderTestDevice device;
    GetGfxDeviceCaps().hasRenderToTexture = true;
    GetGfxDeviceCaps().npotRenderSupport = 2;
    GetGfxDeviceCaps().supportsRenderTextureFormat[0] = true;
    GetGfxDeviceCaps().maxRenderTextureSize = 1024;
    GetGfxDeviceCaps().hasMSAARenderTargets = true;
    std::vector<int> aa;
    std::vector<RenderTexture*> textures;
    s_TemporaryAA = &aa;
    s_TemporaryTextures = &textures;
    ImageFilterTemporaries temporaries;
    temporaries.get = [](bool, bool, int antiAliasing) {
        s_TemporaryAA->push_back(antiAliasing);
        s_TemporaryTextures->push_back(CreateObjectFromCode<RenderTexture>());
        s_TemporaryTextures->back()->SetWidth(100);
        s_TemporaryTextures->back()->SetHeight(100);
        return s_TemporaryTextures->back();
    };
    temporaries.release = [](RenderTexture*) {};
    SetImageFilterTemporaries(temporaries);

    // A deferred camera needs its intermediate pair even without filters; forward does not.
    Camera& camera = NewCamera("Deferred");
    camera.SetRenderingPath(1);
    camera.StandaloneRender(0, false);
    EXPECT_TRUE(aa.empty());
    camera.SetRenderingPath(2);
    camera.StandaloneRender(0, false);
    EXPECT_EQ(aa, (std::vector<int>{1, 1}));   // and a deferred path never multisamples

    // A forward camera with a filter takes its target texture's sample count.
    aa.clear();
    RenderTexture* target = CreateObjectFromCode<RenderTexture>();
    target->SetWidth(64);
    target->SetHeight(64);
    target->SetAntiAliasing(4);
    camera.SetRenderingPath(1);
    camera.SetTargetTexture(target);
    ImageFilter filter;
    filter.behaviour = &camera;
    filter.function = [](Object*, RenderTexture*, RenderTexture*) {};
    camera.GetImageFilters().Add(filter);
    camera.StandaloneRender(0, false);
    EXPECT_EQ(aa, (std::vector<int>{4, 4}));
    camera.GetImageFilters().Remove(&camera, filter.function);
    camera.SetTargetTexture(nullptr);
    DestroyObject(target);

    SetImageFilterTemporaries(GetDefaultImageFilterTemporaries());
    for (RenderTexture* t : textures)
        DestroyObject(t);
    s_TemporaryAA = nullptr;
    s_TemporaryTextures = nullptr;
}
