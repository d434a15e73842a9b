// The order of a camera's callbacks, its guards against re-entry, the manager's
// deferred list changes, and the renderer scene's node moves and notifications.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Points at the running fixture's event list; set in SetUp and cleared in TearDown.
std::vector<std::string>* s_Events = nullptr;
// An extra step a test can run inside an event. It may hold references to that test's locals, so
// it must not outlive the test; empty means the event is just logged.
std::function<void(CameraHooks::ScriptEvent, Camera&)> s_OnEvent;

// A renderer with settable bounds and layer that counts its visibility messages, so culling can be
// tested without any mesh or material.
struct FakeRenderer : BaseRenderer
{
    AABB bounds = AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1));
    int layer = 0;
    int visible = 0, invisible = 0;
    // Runs inside the visibility message, hence while a cull is under way, which lets a test call
    // back into the camera from there.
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

// Logs every script event as "<event> <object name>" and owns the cameras and renderers a test
// makes. Tests compare that log, so the order of calls can be checked as plain text.
class CameraRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = GetCameraHooks();
        s_Events = &events;
        // A fixed 200 x 100 screen makes pixel rectangles and the aspect of 2 predictable,
        // whatever window the tests run in.
        GetCameraHooks().screenSize = [](int& w, int& h) {
            w = 200;
            h = 100;
            return true;
        };
        GetCameraHooks().fireScriptEvent = [](CameraHooks::ScriptEvent e, Camera& c) {
            // Indexed by the event's value, so the names must stay in the order of the ScriptEvent
            // values.
            static const char* const kNames[] = {"PreCull", "PreRender", "PostRender"};
            // Logged before s_OnEvent runs: the events of a nested render therefore stand after
            // the outer event that started it.
            s_Events->push_back(std::string(kNames[e]) + " " + c.GetGameObject().GetName());
            if (s_OnEvent)
                s_OnEvent(e, c);
        };
    }
    void TearDown() override
    {
        s_OnEvent = nullptr;
        // The renderers leave the scene before they are deleted, as it refers to them by node. The
        // handle is read anew for each one because a removal can move another renderer into the
        // freed slot, and -1 is skipped since removing it would log an error.
        for (FakeRenderer* r : renderers)
            if (r->GetSceneHandle() >= 0)
                GetRendererScene().RemoveRenderer(r->GetSceneHandle());
        for (FakeRenderer* r : renderers)
            delete r;
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        // Put back before s_Events is cleared, since the logging lambda dereferences that pointer
        // unchecked.
        GetCameraHooks() = saved;
        s_Events = nullptr;
    }
    // The game object stays owned by the fixture; the returned reference is good until TearDown.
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
        // Bounds and layer are filled in before the renderer is added, because the scene keeps
        // bounds per node of its own, as GetBounds() shows in the removal test.
        r->bounds = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
        r->layer = layer;
        // Listed before it is added, so TearDown deletes it even if the scene refuses it.
        renderers.push_back(r);
        EXPECT_GE(GetRendererScene().AddRenderer(*r), 0);
        return *r;
    }
    CameraHooks saved;
    std::vector<std::string> events;
    std::vector<GameObject*> objects;
    std::vector<FakeRenderer*> renderers;
};

// Both renders cull and so send PreCull. With a replacement shader PreRender and PostRender are
// left out, and the rendering flag must still be down at the end.
TEST_F(CameraRenderTest, ScriptCallbacksComeInOrderAndAReplacementRenderSendsNoRenderMessages)
{
    Camera& camera = NewCamera("Eye");
    camera.StandaloneRender(0);
    EXPECT_EQ(events, (std::vector<std::string>{"PreCull Eye", "PreRender Eye", "PostRender Eye"}));
    events.clear();
    Shader* replacement = CreateObjectFromCode<Shader>();
    camera.StandaloneRender(0, replacement, "RenderType");
    DestroyObject(replacement);
    EXPECT_EQ(events, (std::vector<std::string>{"PreCull Eye"}));
    EXPECT_FALSE(camera.IsCurrentlyRendering());
}

TEST_F(CameraRenderTest, ARenderFromInsideTheSameCamerasRenderIsSkippedWithAWarning)
{
    Camera& camera = NewCamera("Eye");
    // The callback has no depth limit of its own. It ends because the inner render stops before
    // sending its PreRender; if it got that far, the callback would call itself without end.
    s_OnEvent = [](CameraHooks::ScriptEvent e, Camera& c) {
        if (e == CameraHooks::kPreRender)
            c.StandaloneRender(0);
    };
    LogCapture log;
    camera.StandaloneRender(0);
    EXPECT_TRUE(log.ExpectMessages({kRenderWhileRenderingMessage}));
    // The inner call culled (its own precull) and stopped at the guard: one render's messages.
    EXPECT_EQ(events, (std::vector<std::string>{"PreCull Eye", "PreRender Eye", "PreCull Eye", "PostRender Eye"}));
    EXPECT_FALSE(camera.IsCurrentlyRendering());
}

// The nested cull is refused and leaves its results unculled, while the outer one still completes.
// The camera must also drop its culling flag afterwards.
TEST_F(CameraRenderTest, ACullFromInsideTheSameCamerasCullIsRefused)
{
    Camera& camera = NewCamera("Eye");
    FakeRenderer& r = AddRenderer(Vector3f(0, 0, 10));
    CullResults inner;
    // Set before the outer cull, since the message comes just once, when the renderer turns
    // visible.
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
    // Layers left at 0 have no distance of their own: the layer 0 renderer at z = 10 is still
    // expected to be visible, and the far plane of 100 limits it.
    float distances[32] = {};
    distances[3] = 50.0f;
    camera.SetLayerCullDistances(distances);
    // Every bit but bit 4 is set, so layer 4 alone is hidden by the mask.
    camera.SetCullingMask(~(1u << 4));
    struct Row
    {
        Vector3f centre;
        int layer;
        bool visible;
        const char* why;
    };
    // Each hidden row fails for a single reason. The one at z = 60 is inside the far plane of 100
    // and ahead of the camera, so just its layer's 50 can drop it; the same layer at z = 40
    // passes.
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
    // Each renderer is its own heap object, so the pointers stay good while the vectors grow. made
    // and rows share their index.
    for (const Row& row : rows)
        made.push_back(&AddRenderer(row.centre, row.layer));
    CullResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isCulled);
    for (size_t i = 0; i < made.size(); ++i)
    {
        // visibleNodes holds scene handles, not renderers. The handle is searched for instead of
        // comparing whole lists, since the scene is global and the order of nodes is no part of
        // this test.
        const uint32_t handle = static_cast<uint32_t>(made[i]->GetSceneHandle());
        bool found = false;
        for (uint32_t v : results.visibleNodes)
            found |= v == handle;
        EXPECT_EQ(found, rows[i].visible) << rows[i].why;
    }
}

// Three frames with two culls each see the renderer six times, yet it hears of it once; going out
// of sight is likewise told once.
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
    // An empty mask hides the renderer without moving or removing it. One cull that misses it,
    // followed by the frame advance, must bring the invisible message.
    camera.SetCullingMask(0);
    CullResults none;
    camera.Cull(none);
    scene.AdvanceVisibilityFrame();
    EXPECT_EQ(r.invisible, 1);
    // A further frame with no cull at all must not repeat the message.
    scene.AdvanceVisibilityFrame();
    EXPECT_EQ(r.invisible, 1);
}

// The scene keeps its nodes packed: a removed slot is filled by the last node, whose handle
// changes with it. While locked, an add is refused outright but a removal is remembered, so the
// node count stands still until ApplyPendingRemovals.
TEST_F(CameraRenderTest, RemovalMovesTheLastNodeAndWaitsWhileTheSceneIsLocked)
{
    RendererScene& scene = GetRendererScene();
    // Counts are taken relative to this, as the scene is global and may already hold nodes.
    const size_t before = scene.GetNodeCount();
    FakeRenderer& a = AddRenderer(Vector3f(0, 0, 1));
    FakeRenderer& b = AddRenderer(Vector3f(0, 0, 2));
    FakeRenderer& c = AddRenderer(Vector3f(0, 0, 3));
    // Kept aside because the slot outlives its renderer: after the removal the same number names
    // c.
    const SceneHandle ha = a.GetSceneHandle();
    EXPECT_EQ(scene.RemoveRenderer(ha), &a);
    EXPECT_EQ(c.GetSceneHandle(), ha);   // the last node took the slot
    // The bounds must move together with the handle: 3 is c's centre, where a's 1 stood.
    EXPECT_EQ(scene.GetBounds()[ha].m_Center.z, 3.0f);
    EXPECT_EQ(scene.GetNodeCount(), before + 2);

    scene.SetPreventAddRemove(true);
    // A plain local is enough here. The add is refused, so the scene never refers to it and it
    // needs no removal before it goes out of scope.
    FakeRenderer late;
    EXPECT_EQ(scene.AddRenderer(late), -1);
    EXPECT_EQ(scene.GetNodeCount(), before + 2);   // no gap left by the refused add
    // The locked call already returns the renderer although its node is still counted.
    EXPECT_EQ(scene.RemoveRenderer(b.GetSceneHandle()), &b);
    EXPECT_EQ(scene.GetNodeCount(), before + 2);   // waits for the unlock
    scene.SetPreventAddRemove(false);
    // Runs after the unlock; the count then drops from before + 2 to before + 1.
    scene.ApplyPendingRemovals();
    EXPECT_EQ(scene.GetNodeCount(), before + 1);
    // With the handle at -1, TearDown passes over b instead of removing it twice.
    EXPECT_EQ(b.GetSceneHandle(), -1);

    LogCapture log;
    EXPECT_EQ(scene.RemoveRenderer(-1), nullptr);
    // Valid handles run from 0 to the count minus one, so the count itself is the first one past
    // the end. Both bad calls return null and log the same message.
    EXPECT_EQ(scene.RemoveRenderer(static_cast<SceneHandle>(scene.GetNodeCount())), nullptr);
    EXPECT_TRUE(log.ExpectMessages({kInvalidSceneHandleMessage, kInvalidSceneHandleMessage}));
}

// Enabling or disabling a camera in the middle of a pass must not disturb the list being walked.
// The change of state counts at once for a camera whose turn is still to come, the change of the
// list after the pass.
TEST_F(CameraRenderTest, ListChangesDuringAPassWaitForItsEnd)
{
    CameraManager& manager = GetCameraManager();
    Camera& first = NewCamera("First");
    Camera& second = NewCamera("Second");
    // Puts Second behind First in the pass, so First's pre-cull can disable it before its turn.
    second.SetDepth(1.0f);
    Camera& joining = NewCamera("Joining");
    // Starts outside the list, so the callback's enabling is a real addition.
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
    // Both changes have been carried out by now: Second is gone and Joining is listed exactly
    // once, not twice.
    const auto& list = manager.GetOnscreenCameras();
    EXPECT_EQ(std::count(list.begin(), list.end(), second.GetInstanceID()), 0);
    EXPECT_EQ(std::count(list.begin(), list.end(), joining.GetInstanceID()), 1);
    // Cleared before the next pass, or First's pre-cull would make the same changes again.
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
    // Lets the test tell a filter that never ran from one that saw an empty viewport.
    int calls = 0;
};
ScreenBinding* s_Binding = nullptr;

// Has the signature of a filter function, but draws nothing: it binds its destination as a blit
// would and notes what the device then has set.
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

TEST_F(CameraRenderTest, TheGammaKeywordIsOnWhileACameraRendersUnlessTheColourSpaceIsLinear)
{
    ShaderTestDevice device;
    // Static because the provider lambda captures nothing. The test changes the value between
    // renders, and the provider hands out the current one at each call.
    static int32_t s_Space = kGammaColorSpace;
    SetDesiredColorSpaceProvider([](int32_t& out) {
        out = s_Space;
        return true;
    });
    const int keyword = ShaderKeywords::GetOrCreate("ORVAN_COLORSPACE_GAMMA");
    static int s_Keyword = -1;
    static std::vector<bool> s_Seen;
    s_Keyword = keyword;
    // The list is static and survives the test, so a repeated run in the same process has to start
    // by emptying it.
    s_Seen.clear();
    s_OnEvent = [](CameraHooks::ScriptEvent e, Camera&) {
        // Sampled in post-render, while the render's keywords are still in force. Without a pass
        // context nothing is pushed, and the comparison with three entries then fails.
        if (e == CameraHooks::kPostRender)
            if (PassRenderContext* context = GetGlobalPassContext())
                s_Seen.push_back(context->keywords.IsEnabled(s_Keyword));
    };
    Camera& camera = NewCamera("Eye");
    // Going back to gamma after linear shows that the keyword is switched on again, not just off.
    for (const int32_t space : {kGammaColorSpace, kLinearColorSpace, kGammaColorSpace})
    {
        s_Space = space;
        camera.StandaloneRender(0);
    }
    // The provider is global and not part of the hooks the fixture saves, so the test has to
    // remove it itself.
    SetDesiredColorSpaceProvider(nullptr);
    EXPECT_EQ(s_Seen, (std::vector<bool>{true, false, true}));
}

// The camera draws into a temporary that starts at 0, 0, but its last filter writes the screen,
// where the camera owns just the right half. The viewport must change over from one to the other.
TEST_F(CameraRenderTest, AFinalFilterWritingTheScreenKeepsToTheCamerasPixelRectangle)
{
    ShaderTestDevice device;
    // Set before the first render: a device without render textures sends everything to the back
    // buffer, and no temporary would be needed.
    GetGfxDeviceCaps().hasRenderToTexture = true;
    GetGfxDeviceCaps().npotRenderSupport = 2;
    GetGfxDeviceCaps().supportsRenderTextureFormat[0] = true;
    GetGfxDeviceCaps().maxRenderTextureSize = 1024;
    ScreenBinding binding;
    s_Binding = &binding;
    Camera& camera = NewCamera("Right");
    camera.SetNormalizedViewportRect(Rectf{0.5f, 0.0f, 0.5f, 1.0f});   // (100, 0, 100, 100) of 200 x 100
    ImageFilter filter;
    // Behaviour and function together name the filter; the Remove call further down takes the same
    // pair.
    filter.behaviour = &camera;
    filter.function = &BindScreenAndLook;
    camera.GetImageFilters().Add(filter);
    // Plain textures stand in for the pool, which needs a real device.
    static std::vector<RenderTexture*> s_Textures;
    ImageFilterTemporaries temporaries;
    // Ignores what is asked for and makes a 100 x 100 texture, the size of the camera's rectangle.
    // Every one is kept in the list so it can be destroyed later.
    temporaries.get = [](bool, bool, int) {
        s_Textures.push_back(CreateObjectFromCode<RenderTexture>());
        s_Textures.back()->SetWidth(100);
        s_Textures.back()->SetHeight(100);
        return s_Textures.back();
    };
    // Releasing does nothing, so the textures stay alive until the loop after the render destroys
    // them, each one once.
    temporaries.release = [](RenderTexture*) {};
    SetImageFilterTemporaries(temporaries);
    camera.StandaloneRender(0);
    // The default callbacks return before the textures are destroyed, so no later render can reach
    // this test's list.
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
// Each texture handed out, kept because the release callback leaves them all to the test's end.
std::vector<RenderTexture*>* s_TemporaryTextures = nullptr;
} // namespace

// The number of entries in aa tells whether temporaries were asked for at all, and their values
// which sample count the camera chose. Each render that needs them asks for a pair.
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
    camera.StandaloneRender(0);
    EXPECT_TRUE(aa.empty());
    camera.SetRenderingPath(2);
    GetGfxDeviceCaps().supportsDeferredLighting = true;   // else the camera falls back to forward
    camera.StandaloneRender(0);
    GetGfxDeviceCaps().supportsDeferredLighting = false;
    EXPECT_EQ(aa, (std::vector<int>{1, 1}));   // and a deferred path never multisamples

    // A forward camera with a filter takes its target texture's sample count.
    aa.clear();
    RenderTexture* target = CreateObjectFromCode<RenderTexture>();
    target->SetWidth(64);
    target->SetHeight(64);
    // The only source of a sample count above 1 in this test: the pair asked for below must both
    // carry this 4.
    target->SetAntiAliasing(4);
    camera.SetRenderingPath(1);
    camera.SetTargetTexture(target);
    ImageFilter filter;
    filter.behaviour = &camera;
    filter.function = [](Object*, RenderTexture*, RenderTexture*) {};
    camera.GetImageFilters().Add(filter);
    camera.StandaloneRender(0);
    EXPECT_EQ(aa, (std::vector<int>{4, 4}));
    camera.GetImageFilters().Remove(&camera, filter.function);
    // The camera lets go of the texture before it is destroyed.
    camera.SetTargetTexture(nullptr);
    DestroyObject(target);

    SetImageFilterTemporaries(GetDefaultImageFilterTemporaries());
    for (RenderTexture* t : textures)
        DestroyObject(t);
    // Both pointers refer to locals of this test and would dangle after it.
    s_TemporaryAA = nullptr;
    s_TemporaryTextures = nullptr;
}

// Checks the choice as a plain calculation from caps and settings: no camera or device takes part,
// so combinations that no single device offers can be tried.
TEST(CameraTargetSetup, AntiAliasingIntermediateTargetAndSampleCountFollowTheDevice)
{
    struct Case
    {
        // Filled into hasMSAARenderTargets, msaaRestricted and msaaStoreOnDemand, in this order.
        bool ms, mr, md;
        int quality, path;
        bool opaqueFilters, filters;
        int targetAA;
        bool antiAliasing, needsIntermediate;
        int msaa;
    };
    // The first eight columns are input, the last three expected. In the third row, quality 4 on
    // an unrestricted device with on-demand storing and one ordinary filter gives anti-aliasing,
    // an intermediate target and 4 samples; without the filter, the row after it needs no
    // intermediate but keeps the 4.
    const Case cases[] = {
        // No multisampled targets: no anti-aliasing, even a target texture's samples are dropped.
        {false, false, false, 4, 1, false, false, 8, false, false, 1},
        // Anti-aliasing in the back buffer: opaque filters need no intermediate without on-demand storing.
        {true, false, false, 4, 1, true, true, 0, true, false, 1},
        // With on-demand storing any filter renders through an anti-aliased intermediate.
        {true, false, true, 4, 1, false, true, 0, true, true, 4},
        {true, false, true, 4, 1, false, false, 0, true, false, 4},
        // A restricted device renders as without anti-aliasing.
        {true, true, true, 4, 1, true, true, 0, false, true, 1},
        {true, false, true, 1, 1, false, true, 0, false, false, 1},
        // Deferred always has an intermediate and never multisamples.
        {true, false, true, 4, 2, false, false, 4, true, true, 1},
        {true, false, false, 0, 3, false, false, 0, false, true, 1},
        // A target texture's samples win.
        {true, false, false, 0, 1, false, true, 8, false, false, 8},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const Case& c = cases[i];
        // Made anew for each row, so nothing carries over from the one before.
        GfxDeviceCaps caps;
        caps.hasMSAARenderTargets = c.ms;
        caps.msaaRestricted = c.mr;
        caps.msaaStoreOnDemand = c.md;
        const CameraTargetSetup setup = CalculateCameraTargetSetup(caps, c.quality, c.path, c.opaqueFilters, c.filters, c.targetAA);
        EXPECT_EQ(setup.antiAliasing, c.antiAliasing) << i;
        EXPECT_EQ(setup.needsIntermediate, c.needsIntermediate) << i;
        EXPECT_EQ(setup.msaa, c.msaa) << i;
    }
}

namespace
{
// What a filter finds bound while the camera renders. The filter fills it in and the test reads it
// after the render, when the device state has already moved on.
struct BackBufferProbe
{
    int calls = 0;
    // Taken inside the filter because the camera answers false again as soon as its render is
    // over.
    bool direct = false;
    GfxRenderSurface* color = nullptr;
    GfxRenderSurface* depth = nullptr;
    // Where the filter's own blit to the screen went.
    Material* blit = nullptr;
    // Filled in just when blit is set; otherwise they keep their earlier values.
    GfxRenderSurface* blitColor = nullptr;
    GfxRenderSurface* blitDepth = nullptr;
};
BackBufferProbe* s_BackBufferProbe = nullptr;
std::vector<RenderTexture*>* s_ProbeTextures = nullptr;

// Runs as the camera's final filter. It first notes what the camera left bound, then, given a
// material, blits to its destination and notes where that went, so the two can be compared with
// the expected surfaces.
void ProbeCameraTarget(Object* behaviour, RenderTexture* source, RenderTexture* destination)
{
    ++s_BackBufferProbe->calls;
    // The cast holds because the test registers the camera itself as the filter's behaviour.
    s_BackBufferProbe->direct = static_cast<Camera*>(behaviour)->RendersToBackBuffer();
    s_BackBufferProbe->color = GetGfxDevice().GetActiveRenderColorSurface(0);
    s_BackBufferProbe->depth = GetGfxDevice().GetActiveRenderDepthSurface();
    if (!s_BackBufferProbe->blit)
        return;
    // Whatever was bound in between, a blit to the screen finds the camera's stand-ins.
    RenderTexture::SetActive(source);
    Graphics::BlitMaterial(source, destination, *s_BackBufferProbe->blit, -1, true);
    s_BackBufferProbe->blitColor = GetGfxDevice().GetActiveRenderColorSurface(0);
    s_BackBufferProbe->blitDepth = GetGfxDevice().GetActiveRenderDepthSurface();
}
} // namespace

// One camera is rendered four times with different settings, and the probe's call count, asserted
// each time, shows that its values belong to the latest render and are not left over.
TEST_F(CameraRenderTest, ACameraKeepingItsContentsDrawsStraightIntoTheBackBufferAndItsOwnTargetsStandInForTheScreen)
{
    ShaderTestDevice device;
    GetGfxDeviceCaps().hasRenderToTexture = true;
    GetGfxDeviceCaps().npotRenderSupport = 2;
    GetGfxDeviceCaps().supportsRenderTextureFormat[0] = true;
    GetGfxDeviceCaps().maxRenderTextureSize = 1024;
    std::vector<RenderTexture*> textures;
    s_ProbeTextures = &textures;
    ImageFilterTemporaries temporaries;
    // Depth is honoured here, unlike in the other tests' callbacks: a request without it gets a
    // texture with depth format 0.
    temporaries.get = [](bool, bool depth, int) {
        s_ProbeTextures->push_back(CreateObjectFromCode<RenderTexture>());
        s_ProbeTextures->back()->SetWidth(200);
        s_ProbeTextures->back()->SetHeight(100);
        s_ProbeTextures->back()->SetDepthFormat(depth ? 2 : 0);
        return s_ProbeTextures->back();
    };
    temporaries.release = [](RenderTexture*) {};
    SetImageFilterTemporaries(temporaries);
    BackBufferProbe probe;
    s_BackBufferProbe = &probe;

    Camera& camera = NewCamera("Probe");
    ImageFilter final;
    final.behaviour = &camera;
    final.function = &ProbeCameraTarget;
    camera.GetImageFilters().Add(final);
    // Clearing colour needs the temporary; keeping what is under the camera does not.
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.StandaloneRender(0);
    ASSERT_EQ(probe.calls, 1);
    EXPECT_FALSE(probe.direct);
    // The clear flags are the only change since the last render, so they alone decide between the
    // temporary and the back buffer.
    camera.SetClearFlags(kCameraClearNothing);
    camera.StandaloneRender(0);
    ASSERT_EQ(probe.calls, 2);
    EXPECT_TRUE(probe.direct);
    EXPECT_FALSE(camera.RendersToBackBuffer());   // only while it renders

    // An opaque filter makes an intermediate target; the last final filter then writes
    // the camera's explicit buffers in place of the screen.
    camera.SetClearFlags(kCameraClearSolidColor);
    // Same size as the 200 x 100 screen it takes the place of.
    RenderTexture* buffers = CreateObjectFromCode<RenderTexture>();
    buffers->SetWidth(200);
    buffers->SetHeight(100);
    buffers->SetDepthFormat(2);
    GfxRenderSurface* color = buffers->GetColorBuffer();
    GfxRenderSurface* depth = buffers->GetDepthBuffer();
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    camera.SetTargetBuffers(nullptr, 1, &color, depth, nullptr);
    ImageFilter opaque;
    opaque.behaviour = &camera;
    opaque.function = [](Object*, RenderTexture*, RenderTexture*) {};
    opaque.afterOpaque = true;
    camera.GetImageFilters().Add(opaque);
    GetGfxDeviceCaps().cameraTargetsForImageFilters = true;
    Shader* shader = CreateObjectFromCode<Shader>();
    // One pass with empty programs is all the blit needs; nothing drawn is looked at, just the
    // surfaces bound.
    shader->SetScript(core::string("Shader \"Test/ProbeBlit\" { SubShader { Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }"));
    Material* material = Material::CreateMaterial(shader, 0);
    // From here on the probe also blits, so blitColor and blitDepth count.
    probe.blit = material;
    camera.StandaloneRender(0);
    ASSERT_EQ(probe.calls, 3);
    EXPECT_EQ(probe.color, color);
    EXPECT_EQ(probe.depth, depth);
    // The filter bound its source in between, so this shows that the blit finds the camera's
    // buffers again by itself.
    EXPECT_EQ(probe.blitColor, color);
    EXPECT_EQ(probe.blitDepth, depth);
    // A device that does not allow it writes the screen.
    GetGfxDeviceCaps().cameraTargetsForImageFilters = false;
    // Camera, filters and buffers are the same as before; the capability alone sends the output
    // back to the screen.
    camera.StandaloneRender(0);
    ASSERT_EQ(probe.calls, 4);
    EXPECT_EQ(probe.color, device.GetBackBufferColorSurface());
    EXPECT_EQ(probe.blitColor, device.GetBackBufferColorSurface());
    // Outside a filter the screen is the back buffer again.
    Graphics::BlitMaterial(nullptr, nullptr, *material, -1, true);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), device.GetBackBufferColorSurface());
    // The probe lets go of the material before it is destroyed.
    probe.blit = nullptr;
    DestroyObject(material);
    DestroyObject(shader);

    camera.GetImageFilters().Remove(&camera, final.function);
    camera.GetImageFilters().Remove(&camera, opaque.function);
    camera.SetTargetTexture(nullptr);
    SetImageFilterTemporaries(GetDefaultImageFilterTemporaries());
    DestroyObject(buffers);
    for (RenderTexture* t : textures)
        DestroyObject(t);
    s_BackBufferProbe = nullptr;
    s_ProbeTextures = nullptr;
}

// The target is sampled in post-render, while it is still bound, for a target texture, explicit
// buffers and a device that can use neither. Afterwards the test checks what the render left on
// the device.
TEST_F(CameraRenderTest, ACameraWithoutFiltersDrawsIntoItsTargetTextureOrItsExplicitBuffers)
{
    ShaderTestDevice device;
    GetGfxDeviceCaps().hasRenderToTexture = true;
    GetGfxDeviceCaps().npotRenderSupport = 2;
    GetGfxDeviceCaps().supportsRenderTextureFormat[0] = true;
    GetGfxDeviceCaps().maxRenderTextureSize = 1024;
    RenderTexture* target = CreateObjectFromCode<RenderTexture>();
    target->SetWidth(64);
    target->SetHeight(32);
    target->SetDepthFormat(2);
    Camera& camera = NewCamera("Offscreen");
    // Of the 64 x 32 texture this is x = 0.5 * 64 = 32, width 32 and height 32. Had the 200 x 100
    // screen been used instead, x would be 100.
    camera.SetNormalizedViewportRect(Rectf{0.5f, 0.0f, 0.5f, 1.0f});
    camera.SetTargetTexture(target);
    // What the render pass saw bound, from the post-render callback.
    static RenderTexture* s_Bound = nullptr;
    static RectInt s_Viewport;
    static RenderTexture* s_Current = nullptr;
    static GfxRenderSurface* s_BoundColor = nullptr;
    static GfxRenderSurface* s_BoundDepth = nullptr;
    // GetCurrentTargetTexture has to be read here as well: once the render is over it gives null.
    s_OnEvent = [](CameraHooks::ScriptEvent e, Camera& c) {
        if (e != CameraHooks::kPostRender)
            return;
        s_Bound = RenderTexture::GetActive();
        s_Viewport = GetGfxDevice().GetViewport();
        s_Current = c.GetCurrentTargetTexture();
        s_BoundColor = GetGfxDevice().GetActiveRenderColorSurface(0);
        s_BoundDepth = GetGfxDevice().GetActiveRenderDepthSurface();
    };
    GetCameraManager().RenderOffscreenCameras();
    EXPECT_EQ(s_Bound, target);
    EXPECT_EQ(s_Current, target);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), target->GetColorSurfaceHandle());
    // The camera's rectangle of its texture: the right half.
    EXPECT_EQ(s_Viewport.x, 32);
    EXPECT_EQ(s_Viewport.y, 0);
    EXPECT_EQ(s_Viewport.width, 32);
    EXPECT_EQ(s_Viewport.height, 32);

    // Explicit buffers without a texture: those surfaces are bound.
    RenderTexture* buffers = CreateObjectFromCode<RenderTexture>();
    buffers->SetWidth(200);
    buffers->SetHeight(100);
    buffers->SetDepthFormat(2);
    GfxRenderSurface* color = buffers->GetColorBuffer();
    GfxRenderSurface* depth = buffers->GetDepthBuffer();
    // The last argument names the texture that GetCurrentTargetTexture reports during the render,
    // though the camera has no target texture set.
    camera.SetTargetBuffers(nullptr, 1, &color, depth, &buffers);
    // Starts from a known state, the back buffer with an uneven viewport that no camera would set
    // by itself, so that a restored value cannot be mistaken for a default.
    RenderTexture::SetActive(nullptr);
    const RectInt before{3, 4, 50, 60};
    device.SetViewport(before);
    camera.StandaloneRender(0);
    EXPECT_EQ(s_BoundColor, color);
    EXPECT_EQ(s_BoundDepth, depth);
    EXPECT_EQ(s_Current, buffers);
    EXPECT_EQ(camera.GetCurrentTargetTexture(), nullptr);
    // An explicit render puts back the target and viewport it found, unless told not to.
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), device.GetBackBufferColorSurface());
    EXPECT_EQ(device.GetViewport().x, 3);
    EXPECT_EQ(device.GetViewport().height, 60);
    // The flag leaves the camera's surfaces bound, which the next line relies on.
    camera.StandaloneRender(kRenderFlagNoStateSave);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), color);

    // Without render-texture support everything goes to the back buffer.
    GetGfxDeviceCaps().hasRenderToTexture = false;
    // The explicit buffers are still set on the camera, so the missing capability must override
    // them.
    camera.StandaloneRender(0);
    EXPECT_EQ(s_BoundColor, device.GetBackBufferColorSurface());
    GetGfxDeviceCaps().hasRenderToTexture = true;

    // The camera gives up its targets before the textures behind them are destroyed.
    s_OnEvent = nullptr;
    camera.SetTargetTexture(nullptr);
    DestroyObject(buffers);
    DestroyObject(target);
}

// Renders twice, first with the camera's own perspective and then with an explicit orthographic
// matrix, and reads the shader values the device holds after each.
TEST_F(CameraRenderTest, ARenderWritesTheCameraShaderGlobals)
{
    ShaderTestDevice device;
    // Clip depth -1..1, as OpenGL ES has it: the device projection is the camera's.
    const bool savedDepth = GetGfxDeviceCaps().usesMinusOneToOneClipDepth;
    GetGfxDeviceCaps().usesMinusOneToOneClipDepth = true;
    Camera& camera = NewCamera("Globals");
    camera.GetGameObject().GetTransform()->SetPosition(Vector3f(1, 2, 3));
    camera.SetNear(0.5f);
    camera.SetFar(100.0f);
    int position, screen, zBuffer, ortho, worldToCamera, planes;
    // Looks the index up by name. A missing name ends the test here, before an unset index could
    // be used.
    ASSERT_TRUE(FindBuiltinVector("_WorldSpaceCameraPos", position));
    // Holds width and height, then 1 + 1/200 = 1.005 and 1 + 1/100 = 1.01.
    ASSERT_TRUE(FindBuiltinVector("_ScreenParams", screen));
    ASSERT_TRUE(FindBuiltinVector("_ZBufferParams", zBuffer));
    ASSERT_TRUE(FindBuiltinVector("orvan_OrthoParams", ortho));
    ASSERT_TRUE(FindBuiltinMatrix("orvan_WorldToCamera", worldToCamera));
    ASSERT_TRUE(FindBuiltinVector("orvan_CameraWorldClipPlanes0", planes));
    // Reads the device at each call, so the same lambda gives fresh values after the second
    // render.
    auto vector = [&](int i) { return device.GetBuiltinValues().vectors[i]; };
    // The third component has a wider tolerance than the others, 1e-3 against 1e-4.
    auto near3 = [](const Vector4f& v, float x, float y, float z, float w) {
        return std::fabs(v.x - x) < 1e-4f && std::fabs(v.y - y) < 1e-4f && std::fabs(v.z - z) < 1e-3f && std::fabs(v.w - w) < 1e-4f;
    };

    camera.StandaloneRender(0);
    EXPECT_TRUE(near3(vector(position), 1, 2, 3, 0));
    // The near distance 0.5, the far distance 100 and 1/100 = 0.01.
    EXPECT_TRUE(near3(vector(kVecProjectionParams), 1, 0.5f, 100, 0.01f));
    // The 200 x 100 screen of the fixture.
    EXPECT_TRUE(near3(vector(screen), 200, 100, 1.005f, 1.01f));
    // far / near = 200: (1 - 200, 200, -199 / 100, 2).
    EXPECT_TRUE(near3(vector(zBuffer), -199, 200, -1.99f, 2));
    // A perspective camera has 0 here; the orthographic render below turns it to 1.
    EXPECT_EQ(vector(ortho).w, 0.0f);
    // The camera's world-to-local matrix takes its own position to the origin.
    const Vector3f local = device.GetBuiltinValues().matrices[worldToCamera].MultiplyPoint3(Vector3f(1, 2, 3));
    EXPECT_LT(Magnitude(local), 1e-5f);
    // The near clip plane passes half a unit in front of the camera (it looks down +z).
    const Vector4f nearPlane = vector(planes + kPlaneNear);
    // The point (1, 2, 3.5) is the camera's position moved by the near distance, 3 + 0.5. It lies
    // on the plane, so the plane equation gives 0.
    EXPECT_NEAR(nearPlane.x * 1 + nearPlane.y * 2 + nearPlane.z * 3.5f + nearPlane.w, 0.0f, 1e-3f);

    // An explicit projection gives its own planes back; an orthographic one says so.
    Matrix4x4f projection;
    // Its planes of 1 and 50 differ from the camera's 0.5 and 100, so the 1, 50 and 1/50 = 0.02
    // expected below can just come from the matrix.
    projection.SetOrtho(-4, 4, -2, 2, 1.0f, 50.0f);
    camera.SetProjectionMatrix(projection);
    camera.SetOrthographic(true);
    camera.StandaloneRender(0);
    EXPECT_TRUE(near3(vector(kVecProjectionParams), 1, 1.0f, 50, 0.02f));
    // These sizes do not follow the matrix, whose half extents are 4 and 2: they are the camera's
    // orthographic size of 5, and 5 times the aspect of 2.
    EXPECT_TRUE(near3(vector(ortho), 5 * 2, 5, 0, 1));
    GetGfxDeviceCaps().usesMinusOneToOneClipDepth = savedDepth;
}

namespace
{
// What the sky hook returns; null means that no sky material is set.
Material* s_ClearSky = nullptr;
int s_ClearColorSpace = kGammaColorSpace;
} // namespace

// Calls Clear directly, without a render, and compares the text the test device logs, so the
// flags, colour, depth and stencil are all checked in one string.
TEST_F(CameraRenderTest, TheClearFollowsTheFlagsTheSkyAndTheColorSpace)
{
    ShaderTestDevice device;
    Camera& camera = NewCamera("Clearing");
    // A middle grey, because 0 and 1 are the same in gamma and linear space and would not show a
    // conversion.
    camera.SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    Shader* shader = CreateObjectFromCode<Shader>();
    shader->SetScript(core::string("Shader \"Test/ClearSky\" { SubShader { Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }"));
    Material* sky = Material::CreateMaterial(shader, 0);
    const RenderLoopHooks savedHooks = GetRenderLoopHooks();
    GetRenderLoopHooks().skyboxMaterial = [](Camera&) { return s_ClearSky; };
    SetDesiredColorSpaceProvider([](int32_t& out) {
        out = s_ClearColorSpace;
        return true;
    });
    struct Case
    {
        uint32_t flags;
        bool sky, linear, colorOnly;
        const char* clear;   // the device's clear, or none
    };
    // Flag 1 is the colour and 6 the rest, so 7 clears both. In linear space the grey becomes
    // ((0.5 + 0.055) / 1.055) ^ 2.4 = 0.214041, with alpha left at 1.
    const Case cases[] = {
        {kCameraClearSolidColor, false, false, false, "Clear flags=7 color=0.5,0.5,0.5,1 depth=1 stencil=0"},
        // The background is stored in gamma space.
        {kCameraClearSolidColor, false, true, false, "Clear flags=7 color=0.214041,0.214041,0.214041,1 depth=1 stencil=0"},
        {kCameraClearSolidColor, false, false, true, "Clear flags=1 color=0.5,0.5,0.5,1 depth=1 stencil=0"},
        // A sky without its material clears like a solid colour; with one it leaves the colour to the sky.
        {kCameraClearSkybox, false, false, false, "Clear flags=7 color=0.5,0.5,0.5,1 depth=1 stencil=0"},
        {kCameraClearSkybox, true, false, false, "Clear flags=6 color=0,0,0,0 depth=1 stencil=0"},
        {kCameraClearSolidColor, true, false, false, "Clear flags=7 color=0.5,0.5,0.5,1 depth=1 stencil=0"},
        {kCameraClearDepth, false, false, false, "Clear flags=6 color=0.5,0.5,0.5,1 depth=1 stencil=0"},
        {kCameraClearNothing, false, false, false, nullptr},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const Case& c = cases[i];
        s_ClearSky = c.sky ? sky : nullptr;
        s_ClearColorSpace = c.linear ? kLinearColorSpace : kGammaColorSpace;
        camera.SetClearFlags(c.flags);
        // Emptied for each case, so the log holds just the clear under test.
        device.ClearLog();
        camera.Clear(c.colorOnly);
        const std::vector<std::string> clears = device.Calls("Clear");
        // A null text means that the device must not be asked to clear at all, not that it clears
        // with zero flags.
        if (!c.clear)
        {
            EXPECT_TRUE(clears.empty()) << i;
            continue;
        }
        ASSERT_EQ(clears.size(), 1u) << i;
        EXPECT_EQ(clears[0], c.clear) << i;
    }
    SetDesiredColorSpaceProvider(nullptr);
    // The hook goes back before the sky is destroyed, so it cannot hand out a dead material.
    GetRenderLoopHooks() = savedHooks;
    s_ClearSky = nullptr;
    DestroyObject(sky);
    DestroyObject(shader);
}

// The path set on the camera is a wish, and GetRenderingPath gives the one it ends up with. A
// deferred path that cannot be used falls back to 1, while 0 and 1 stand whatever the device
// lacks.
TEST_F(CameraRenderTest, ADeferredPathSurvivesOnlyWhereTheDeviceAndTheProjectionAllowIt)
{
    Camera& camera = NewCamera("Paths");
    GfxDeviceCaps& caps = GetGfxDeviceCaps();
    // The whole struct is copied, since the loop overwrites several of its fields.
    const GfxDeviceCaps saved = caps;
    struct Case
    {
        int32_t path;
        bool lighting, shading, renderTextures, orthographic, oblique;
        int32_t expected;
    };
    // Path 2 depends on the lighting flag and path 3 on the shading flag; having the other one
    // does not help. Both also need render textures and a perspective, non-oblique projection, and
    // the last three rows each take away one of these.
    const Case cases[] = {
        {0, false, false, false, false, false, 0},
        {1, false, false, false, false, false, 1},
        // No player settings in this test: -1 takes forward.
        {-1, true, true, true, false, false, 1},
        {2, true, false, true, false, false, 2},
        {2, false, true, true, false, false, 1},
        {3, false, true, true, false, false, 3},
        {3, true, false, true, false, false, 1},
        {3, false, true, false, false, false, 1},
        {3, false, true, true, true, false, 1},
        {2, true, false, true, false, true, 1},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const Case& c = cases[i];
        caps.supportsDeferredLighting = c.lighting;
        caps.supportsDeferredShading = c.shading;
        caps.hasRenderToTexture = c.renderTextures;
        camera.SetRenderingPath(c.path);
        camera.SetOrthographic(c.orthographic);
        // Drops the explicit matrix an earlier row may have set. It comes before the oblique step,
        // so that step starts from this row's own projection.
        camera.ResetProjectionMatrix();
        if (c.oblique)
        {
            Matrix4x4f projection = camera.GetProjectionMatrix();
            // A non-zero x term in row 2 makes the clip depth depend on x, which tilts the near
            // plane.
            projection.Get(2, 0) = 0.25f;
            camera.SetProjectionMatrix(projection);
        }
        EXPECT_EQ(camera.GetRenderingPath(), c.expected) << i;
    }
    caps = saved;
}

namespace
{
// The HDR wish each temporary was asked with, in the order of the requests.
std::vector<bool>* s_TemporaryHDR = nullptr;
std::vector<RenderTexture*>* s_HDRTextures = nullptr;
} // namespace

TEST_F(CameraRenderTest, AnHDRCameraGetsHDRTemporariesOnlyWhereTheDeviceRendersTheFormat)
{
    ShaderTestDevice device;
    GfxDeviceCaps& caps = GetGfxDeviceCaps();
    caps.hasRenderToTexture = true;
    caps.npotRenderSupport = 2;
    caps.supportsRenderTextureFormat[0] = true;
    caps.maxRenderTextureSize = 1024;
    // Asked of the device, not fixed, because the test switches exactly this entry of the format
    // table off and on.
    const int hdrFormat = device.GetDefaultHDRRenderTextureFormat();
    std::vector<bool> hdr;
    std::vector<RenderTexture*> textures;
    s_TemporaryHDR = &hdr;
    s_HDRTextures = &textures;
    ImageFilterTemporaries temporaries;
    temporaries.get = [](bool wantsHDR, bool, int) {
        s_TemporaryHDR->push_back(wantsHDR);
        s_HDRTextures->push_back(CreateObjectFromCode<RenderTexture>());
        s_HDRTextures->back()->SetWidth(100);
        s_HDRTextures->back()->SetHeight(100);
        return s_HDRTextures->back();
    };
    temporaries.release = [](RenderTexture*) {};
    SetImageFilterTemporaries(temporaries);

    Camera& camera = NewCamera("HDR");
    camera.SetHDR(true);
    ImageFilter filter;
    filter.behaviour = &camera;
    filter.function = [](Object*, RenderTexture*, RenderTexture*) {};
    camera.GetImageFilters().Add(filter);
    // The camera wants HDR throughout and the default entry 0 stays supported. This one flag
    // decides whether the wish is usable and whether the pair of temporaries is asked for with it.
    caps.supportsRenderTextureFormat[hdrFormat] = false;
    EXPECT_FALSE(camera.IsHDRUsable());
    camera.StandaloneRender(0);
    EXPECT_EQ(hdr, (std::vector<bool>{false, false}));
    hdr.clear();
    caps.supportsRenderTextureFormat[hdrFormat] = true;
    EXPECT_TRUE(camera.IsHDRUsable());
    camera.StandaloneRender(0);
    EXPECT_EQ(hdr, (std::vector<bool>{true, true}));

    camera.GetImageFilters().Remove(&camera, filter.function);
    SetImageFilterTemporaries(GetDefaultImageFilterTemporaries());
    for (RenderTexture* t : textures)
        DestroyObject(t);
    s_TemporaryHDR = nullptr;
    s_HDRTextures = nullptr;
}

// Full-screen and GUI projections, with and without the half-texel shift: where a
// clip-space origin lands is the shift's whole effect, checked by hand-derived values.
TEST(ProjectionHelpers, OrthographicMatricesAndTheHalfTexelOffset)
{
    ShaderTestDevice device;
    GfxDeviceCaps& caps = GetGfxDeviceCaps();
    const bool savedHalfTexel = caps.needsHalfTexelOffset;
    // The shift is half a pixel of this viewport, so its size sets the expected translations.
    device.SetViewport(RectInt{0, 0, 200, 100});
    // Only bound as a colour target, never drawn into; being bound is what turns the y shift.
    GfxRenderSurface texture;   // a render texture's surface, not the back buffer
    struct Case
    {
        const char* name;
        bool deviceNeedsIt, refused, backBuffer;
        float tx, ty;   // translation of the full-screen matrix
    };
    // Without a shift the 0..1 square maps onto -1..1: translation -1, -1. With
    // one the square moves by 0.5/200 and 0.5/100, so the translation grows by
    // twice that: -(2*0.0025) - 1 and -(2*0.005) - 1, y mirrored for the back buffer.
    const Case cases[] = {
        {"device without the need", false, false, true, -1.0f, -1.0f},
        {"refused by the caller", true, true, true, -1.0f, -1.0f},
        {"into the back buffer", true, false, true, -1.005f, -0.99f},
        {"into a texture", true, false, false, -1.005f, -1.01f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        caps.needsHalfTexelOffset = c.deviceNeedsIt;
        RenderTargetSetup targets;
        targets.colorCount = 1;
        if (!c.backBuffer)
        {
            // Rows for the back buffer bind nothing and rely on it being current, which is why a
            // texture row has to undo its binding at the end.
            targets.color[0] = &texture;
            device.SetRenderTargets(targets);
        }
        const Matrix4x4f m = BuildFullScreenOrthoMatrix(c.refused, device, 0.0f, 50.0f);
        EXPECT_FLOAT_EQ(m.Get(0, 0), 2.0f);
        EXPECT_FLOAT_EQ(m.Get(1, 1), 2.0f);
        // Follows from the depth range 0..50: scale -2 / (50 - 0), and in the next line -(50 + 0)
        // / (50 - 0) = -1.
        EXPECT_FLOAT_EQ(m.Get(2, 2), -2.0f / 50.0f);
        EXPECT_FLOAT_EQ(m.Get(2, 3), -1.0f);
        EXPECT_NEAR(m.Get(0, 3), c.tx, 1e-6f);
        EXPECT_NEAR(m.Get(1, 3), c.ty, 1e-6f);
        if (!c.backBuffer)
        {
            // Loading it also resets the view; back to the back buffer for the next case.
            device.SetViewMatrix(Matrix4x4f().SetScale(Vector3f(2, 2, 2)));
            LoadFullScreenOrthoMatrix(c.refused, device, 0.0f, 50.0f);
            EXPECT_NEAR(device.GetProjectionMatrix().Get(1, 3), c.ty, 1e-6f);
            EXPECT_FLOAT_EQ(device.GetViewMatrix().Get(0, 0), 1.0f);
            // A target setup with a null colour surface means the back buffer again.
            targets.color[0] = nullptr;
            device.SetRenderTargets(targets);
        }
    }

    // A 640 x 480 GUI rectangle from (10, 20): its corners map to -1 and 1; depth -1..100.
    caps.needsHalfTexelOffset = false;
    // The last two arguments are width and height, so the far corner is (650, 500) and the x
    // translation -(10 + 650) / 640. The depth range -1..100 is 101 deep, giving -2/101 and -(100
    // - 1)/101.
    Matrix4x4f gui = OrthoMatrixFromRect(Rectf(10.0f, 20.0f, 640.0f, 480.0f));
    EXPECT_FLOAT_EQ(gui.Get(0, 0), 2.0f / 640.0f);
    EXPECT_FLOAT_EQ(gui.Get(1, 1), 2.0f / 480.0f);
    EXPECT_FLOAT_EQ(gui.Get(0, 3), -(10.0f + 650.0f) / 640.0f);
    EXPECT_FLOAT_EQ(gui.Get(1, 3), -(20.0f + 500.0f) / 480.0f);
    EXPECT_FLOAT_EQ(gui.Get(2, 2), -2.0f / 101.0f);
    EXPECT_FLOAT_EQ(gui.Get(2, 3), -99.0f / 101.0f);
    ApplyHalfTexelOffset(false, gui, true);   // no need: unchanged
    EXPECT_FLOAT_EQ(gui.Get(0, 3), -(10.0f + 650.0f) / 640.0f);

    // Half a pixel is 0.5 * (2/640) in clip x; y turns with the back buffer and again with flip.
    struct Shift
    {
        bool flip, backBuffer;
        float oy;
    };
    // The y shift is positive when flip and backBuffer are equal and negative when they differ, so
    // turning both brings the first sign back.
    const Shift shifts[] = {{false, true, -0.5f}, {false, false, 0.5f}, {true, true, 0.5f}, {true, false, -0.5f}};
    caps.needsHalfTexelOffset = true;
    for (const Shift& s : shifts)
    {
        // Built anew for each row, since ApplyHalfTexelOffset changes the matrix in place and the
        // shifts would add up.
        Matrix4x4f m = OrthoMatrixFromRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
        ApplyHalfTexelOffset(s.flip, m, s.backBuffer);
        EXPECT_FLOAT_EQ(m.Get(0, 3), -1.0f - 0.5f * 2.0f / 640.0f) << s.flip << s.backBuffer;
        // With oy = -0.5 this is -1 + 1/480, about -0.9979; with 0.5 it is about -1.0021.
        EXPECT_FLOAT_EQ(m.Get(1, 3), -1.0f - s.oy * 2.0f / 480.0f) << s.flip << s.backBuffer;
    }
    caps.needsHalfTexelOffset = savedHalfTexel;
}

// A full-screen pass inside the scope leaves the camera's matrices and clip planes as it found them.
TEST(ProjectionHelpers, TheMatricesScopePutsBackMatricesAndClipPlanes)
{
    ShaderTestDevice device;
    int planes;
    ASSERT_TRUE(FindBuiltinVector("orvan_CameraWorldClipPlanes0", planes));
    Matrix4x4f world, view, projection;
    // Each matrix gets values of its own, so one restored in another's place would show: 2 in the
    // world's y, -5 in the view's z.
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetTranslate(Vector3f(0, 0, -5));
    projection.SetPerspective(60.0f, 2.0f, 0.3f, 100.0f);
    device.SetViewMatrix(view);   // setting the view resets the world matrix
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(projection);
    // The planes come from the matrices the device holds at this moment, so all of them must be
    // set first.
    UpdateCameraClipPlanes(device);
    // A copy, not a reference, because the scope below overwrites this entry.
    const Vector4f left = device.GetBuiltinValues().vectors[planes];
    {
        // Keeps the state when it is made and puts it back at the closing brace; the inner block
        // sets how long that lasts.
        GfxMatricesScope scope(device);
        LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
        device.SetWorldMatrix(Matrix4x4f::identity);
        // Overwrites the planes on purpose. Matrices alone coming back would leave these wrong,
        // since nothing after the block computes them again.
        UpdateCameraClipPlanes(device);
        EXPECT_FLOAT_EQ(device.GetViewMatrix().Get(2, 3), 0.0f);
        EXPECT_NE(device.GetBuiltinValues().vectors[planes].x, left.x);
    }
    EXPECT_FLOAT_EQ(device.GetWorldMatrix().Get(1, 3), 2.0f);
    EXPECT_FLOAT_EQ(device.GetViewMatrix().Get(2, 3), -5.0f);
    EXPECT_FLOAT_EQ(device.GetProjectionMatrix().Get(0, 0), projection.Get(0, 0));
    const Vector4f restored = device.GetBuiltinValues().vectors[planes];
    EXPECT_FLOAT_EQ(restored.x, left.x);
    EXPECT_FLOAT_EQ(restored.w, left.w);
}
