// Graphic: dirty marking, the base quad, the raycast filter walk with canvas
// groups; the graphic registry and raycaster: order, refusals, the viewport edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ScriptApi/Camera.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/EventSystem/EventSystem.h"
#include "UILibrary/Graphics/CanvasUpdateRegistry.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Graphics/GraphicRegistry.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/RectMask2D.h"
#include "UILibrary/Graphics/Tests/GraphicTestClasses.h"
#include "UILibrary/Graphics/Tests/GraphicsTestWorld.h"

namespace OrvanEngine::UI::test
{
namespace
{
struct UIGraphics : GraphicsWorld
{
    void SetUp() override
    {
        GraphicsWorld::SetUp();
        canvas = OverlayCanvas("Canvas");
        Canvas::ForceUpdateCanvases();
        FilterLog().clear();
    }
    Ref<Image> NewImage(const char* name, const Ref<GameObject>& parent, float x, float y, float w, float h)
    {
        const Ref<GameObject> go = Child(name, parent);
        Place(go, x, y, w, h);
        const Ref<Image> image = go->AddComponent<Image>();
        EXPECT_TRUE(image);
        return image;
    }
    Ref<Canvas> canvas;
};

// 10 right of and above the overlay canvas's centre, where the images placed at (0, 0)
// begin: the canvas is sized to the screen once a camera screen size is set, else empty.
Vector2 NearCanvasCentre(const Ref<Canvas>& canvas)
{
    const Vector3 c = canvas->get_transform()->get_position();
    return Vector2(c.x + 10, c.y + 10);
}

std::vector<Vector3> WorkerVertices()
{
    std::vector<Vector3> out;
    const Ref<Array<Vector3>> vertices = Graphic::workerMesh()->get_vertices();
    for (const Vector3& v : *vertices)
        out.push_back(v);
    return out;
}
} // namespace

TEST_F(UIGraphics, SettingTheSameColourMarksNothingAndAnyChannelMarksTheVertices)
{
    const Ref<Image> image = NewImage("Image", canvas->get_gameObject(), 0, 0, 10, 10);
    Canvas::ForceUpdateCanvases();
    ASSERT_FALSE(image->vertsDirty());
    image->set_color(Color(1, 1, 1, 1));
    EXPECT_FALSE(image->vertsDirty());
    image->set_color(Color(1, 1, 1, 0.5f));
    EXPECT_TRUE(image->vertsDirty());
    Canvas::ForceUpdateCanvases();
    EXPECT_FALSE(image->vertsDirty());
    // Setting the material it already has marks nothing; null falls back to the default.
    image->set_material(nullptr);
    EXPECT_FALSE(image->materialDirty());
    EXPECT_TRUE(image->get_material() == Graphic::defaultGraphicMaterial());
}

TEST_F(UIGraphics, CrossFadesActOnTheRendererColourAndAnInactiveOneJumpsToTheEnd)
{
    const Ref<Image> image = NewImage("Image", canvas->get_gameObject(), 0, 0, 10, 10);
    const Ref<CanvasRenderer> renderer = image->get_canvasRenderer();
    ASSERT_TRUE(renderer);
    // Disabling clears the renderer, so its colour is set once the object is inactive.
    image->get_gameObject()->SetActive(false);
    renderer->SetColor(Color(0.2f, 0.4f, 0.6f, 1.0f));
    // Only the alpha moves; the vertex colour is left alone.
    image->CrossFadeAlpha(0.5f, 1.0f, true);
    EXPECT_EQ(renderer->GetColor(), Color(0.2f, 0.4f, 0.6f, 0.5f));
    image->CrossFadeColor(Color(1, 0, 0, 0.25f), 1.0f, true, false);
    EXPECT_EQ(renderer->GetColor(), Color(1, 0, 0, 0.5f));
    EXPECT_EQ(image->get_color(), Color(1, 1, 1, 1));
}

TEST_F(UIGraphics, ACulledGraphicKeepsItsDirtyFlags)
{
    const Ref<Image> image = NewImage("Image", canvas->get_gameObject(), 0, 0, 10, 10);
    Canvas::ForceUpdateCanvases();
    image->get_canvasRenderer()->set_cull(true);
    image->set_color(Color(0, 0, 0, 1));
    Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(image->vertsDirty());
    image->get_canvasRenderer()->set_cull(false);
    image->SetVerticesDirty();
    Canvas::ForceUpdateCanvases();
    EXPECT_FALSE(image->vertsDirty());
}

TEST_F(UIGraphics, TheBaseQuadCoversThePixelAdjustedRectangle)
{
    const Ref<Image> image = NewImage("Image", canvas->get_gameObject(), 0, 0, 30, 40);
    // Pivot so that the local rectangle starts at (10, 20).
    image->get_rectTransform()->set_pivot(Vector2(-10.0f / 30.0f, -20.0f / 40.0f));
    Canvas::ForceUpdateCanvases();
    const Rect r = image->get_rectTransform()->get_rect();
    ASSERT_NEAR(r.x, 10.0f, 1e-4f);
    ASSERT_NEAR(r.y, 20.0f, 1e-4f);
    const std::vector<Vector3> v = WorkerVertices();
    ASSERT_EQ(v.size(), 4u);
    const float expected[4][2] = {{10, 20}, {10, 60}, {40, 60}, {40, 20}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(v[i].x, expected[i][0], 1e-4f) << i;
        EXPECT_NEAR(v[i].y, expected[i][1], 1e-4f) << i;
    }
    // A negative rectangle draws nothing.
    image->get_rectTransform()->set_sizeDelta(Vector2(-5, 10));
    Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(WorkerVertices().empty());
}

TEST_F(UIGraphics, RaycastFiltersAreAskedInComponentOrderUpTheHierarchy)
{
    const Ref<GameObject> parent = Child("Parent", canvas->get_gameObject());
    const Ref<Image> image = NewImage("Image", parent, 0, 0, 10, 10);
    const Ref<FilterProbe> first = image->get_gameObject()->AddComponent<FilterProbe>();
    const Ref<FilterProbe> second = image->get_gameObject()->AddComponent<FilterProbe>();
    const Ref<FilterProbe> above = parent->AddComponent<FilterProbe>();
    ASSERT_TRUE(first && second && above);
    EXPECT_TRUE(image->Raycast(Vector2(1, 1), nullptr));
    // The image itself is a filter too (alpha threshold 0 accepts): probes answer in order.
    EXPECT_EQ(FilterLog(), (std::vector<std::string>{"Image yes", "Image yes", "Parent yes"}));
    FilterLog().clear();
    first->answer = false;
    EXPECT_FALSE(image->Raycast(Vector2(1, 1), nullptr));
    EXPECT_EQ(FilterLog(), (std::vector<std::string>{"Image no"}));
}

TEST_F(UIGraphics, CanvasGroupsAboveIgnoringParentGroupsStopTheWalkOfGroups)
{
    const Ref<GameObject> grandparent = Child("Grandparent", canvas->get_gameObject());
    const Ref<GameObject> parent = Child("Parent", grandparent);
    const Ref<Image> image = NewImage("Image", parent, 0, 0, 10, 10);
    const Ref<CanvasGroup> blocking = parent->AddComponent<CanvasGroup>();
    const Ref<CanvasGroup> open = grandparent->AddComponent<CanvasGroup>();
    ASSERT_TRUE(blocking && open);
    blocking->set_blocksRaycasts(true);
    open->set_blocksRaycasts(false);
    // Without the flag the grandparent's group refuses.
    EXPECT_FALSE(image->Raycast(Vector2(1, 1), nullptr));
    // With it on the parent's group, groups above it are no longer asked.
    scripttest::SetCanvasGroupIgnoresParentGroups(blocking, true);
    ASSERT_TRUE(blocking->get_ignoreParentGroups());
    EXPECT_TRUE(image->Raycast(Vector2(1, 1), nullptr));
    // The flag ends only the walk of groups: a refusing group below it still refuses.
    blocking->set_blocksRaycasts(false);
    EXPECT_FALSE(image->Raycast(Vector2(1, 1), nullptr));
    blocking->set_blocksRaycasts(true);
    scripttest::SetCanvasGroupIgnoresParentGroups(blocking, false);
    EXPECT_FALSE(image->Raycast(Vector2(1, 1), nullptr));
    // A canvas that overrides sorting ends the walk the same way.
    const Ref<Canvas> nested = parent->AddComponent<Canvas>();
    ASSERT_TRUE(nested);
    nested->set_overrideSorting(true);
    EXPECT_TRUE(image->Raycast(Vector2(1, 1), nullptr));
}

TEST_F(UIGraphics, TheRaycasterOrdersHitsFrontFirstAndSkipsHiddenOrNonTargets)
{
    const Ref<GraphicRaycaster> raycaster = canvas->get_gameObject()->AddComponent<GraphicRaycaster>();
    ASSERT_TRUE(raycaster);
    auto depthImage = [&](const char* name, int32_t depth) {
        const Ref<GameObject> go = Child(name, canvas->get_gameObject());
        Place(go, 0, 0, 50, 50);
        const Ref<DepthImage> image = go->AddComponent<DepthImage>();
        EXPECT_TRUE(image);
        image->fixedDepth = depth;
        return image;
    };
    depthImage("Five", 5);
    depthImage("Seven", 7);
    depthImage("Hidden", -1);
    depthImage("NotTarget", 9)->set_raycastTarget(false);
    const Ref<PointerEventData> pointer = New<PointerEventData>(Ref<EventSystem>());
    pointer->position = NearCanvasCentre(canvas);
    std::vector<RaycastResult> results;
    raycaster->Raycast(pointer, results);
    std::vector<std::string> names;
    for (const RaycastResult& r : results)
        names.push_back(r.m_GameObject->get_name()->ToUTF8());
    EXPECT_EQ(names, (std::vector<std::string>{"Seven", "Five"}));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].depth, 7);
    EXPECT_EQ(results[1].index, 1.0f);
    EXPECT_EQ(results[0].distance, 0.0f);
}

TEST_F(UIGraphics, TheRaycasterOrdersRealImagesByTheDepthsTheCanvasGaveThem)
{
    const Ref<GraphicRaycaster> raycaster = canvas->get_gameObject()->AddComponent<GraphicRaycaster>();
    ASSERT_TRUE(raycaster);
    // Drawn in hierarchy order: the back image, its child, then the front image.
    const Ref<Image> back = NewImage("Back", canvas->get_gameObject(), 0, 0, 50, 50);
    const Ref<Image> child = NewImage("Child", back->get_gameObject(), -25, -25, 50, 50);
    const Ref<Image> front = NewImage("Front", canvas->get_gameObject(), 0, 0, 50, 50);
    Canvas::ForceUpdateCanvases();
    scripttest::UpdateEngineCanvases();
    ASSERT_GE(back->get_depth(), 0) << "the canvas gave no drawing depths";
    EXPECT_LT(back->get_depth(), child->get_depth());
    EXPECT_LT(child->get_depth(), front->get_depth());
    const Ref<PointerEventData> pointer = New<PointerEventData>(Ref<EventSystem>());
    pointer->position = NearCanvasCentre(canvas);
    auto names = [&] {
        std::vector<RaycastResult> results;
        raycaster->Raycast(pointer, results);
        std::vector<std::string> out;
        for (const RaycastResult& r : results)
            out.push_back(r.m_GameObject->get_name()->ToUTF8());
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Front", "Child", "Back"}));
    // A destroyed image leaves the canvas's graphics; the others keep their order.
    Object::DestroyImmediate(front->get_gameObject());
    Canvas::ForceUpdateCanvases();
    scripttest::UpdateEngineCanvases();
    EXPECT_EQ(names(), (std::vector<std::string>{"Child", "Back"}));
}

TEST_F(UIGraphics, AFilterThatDisablesItsGraphicLeavesTheRestOfTheCastWhole)
{
    const Ref<GraphicRaycaster> raycaster = canvas->get_gameObject()->AddComponent<GraphicRaycaster>();
    ASSERT_TRUE(raycaster);
    std::vector<Ref<Image>> images;
    for (const char* name : {"First", "Second", "Third"})
    {
        images.push_back(NewImage(name, canvas->get_gameObject(), 0, 0, 50, 50));
        ASSERT_TRUE(images.back());
    }
    // Asked first, the first image's filter takes its graphic out of the canvas's set,
    // which moves the last one into its place there.
    ASSERT_TRUE(GraphicRegistry::GetGraphicsForCanvas(canvas)[0] == images[0]);
    const Ref<FilterProbe> probe = images[0]->get_gameObject()->AddComponent<FilterProbe>();
    ASSERT_TRUE(probe);
    probe->disableWhenAsked = images[0];
    // Depths come with the engine's canvas update; until then no image is a hit.
    Canvas::ForceUpdateCanvases();
    scripttest::UpdateEngineCanvases();
    const Ref<PointerEventData> pointer = New<PointerEventData>(Ref<EventSystem>());
    pointer->position = NearCanvasCentre(canvas);
    std::vector<RaycastResult> results;
    raycaster->Raycast(pointer, results);
    std::vector<std::string> names;
    for (const RaycastResult& r : results)
        names.push_back(r.m_GameObject->get_name()->ToUTF8());
    EXPECT_TRUE(std::find(names.begin(), names.end(), "Second") != names.end());
    EXPECT_TRUE(std::find(names.begin(), names.end(), "Third") != names.end());
    EXPECT_FALSE(images[0]->get_enabled());
}

TEST_F(UIGraphics, TheViewportEdgeIsInsideAndJustBeyondIsNot)
{
    const Ref<GraphicRaycaster> raycaster = canvas->get_gameObject()->AddComponent<GraphicRaycaster>();
    const Ref<GameObject> go = Child("Wide", canvas->get_gameObject());
    Place(go, -5000, -5000, 10000, 10000);
    go->AddComponent<DepthImage>();
    const Ref<PointerEventData> pointer = New<PointerEventData>(Ref<EventSystem>());
    struct Case
    {
        float x;
        size_t hits;
    };
    // The screen is 1136 wide: x / 1136 of 1.0 passes, 1.0001 does not.
    for (const Case c : {Case{1136.0f, 1u}, Case{1136.0f * 1.0001f, 0u}, Case{0.0f, 1u}, Case{-0.2f, 0u}})
    {
        pointer->position = Vector2(c.x, 10);
        std::vector<RaycastResult> results;
        raycaster->Raycast(pointer, results);
        EXPECT_EQ(results.size(), c.hits) << c.x;
    }
    // A pointer reported on another display never hits a canvas of display 0.
    TestScreen::Get().pointerDisplay = 1;
    pointer->position = Vector2(10, 10);
    std::vector<RaycastResult> results;
    raycaster->Raycast(pointer, results);
    EXPECT_TRUE(results.empty());
}
namespace
{
// Physics that reports one 3D hit at the distance a test sets and one 2D hit at the
// fraction of the reach it sets (none when negative), and records the 2D ray it was given.
struct StubPhysics final : IPhysicsRaycast
{
    float hit3D = -1.0f, fraction2D = -1.0f;
    Vector2 origin2D{0, 0}, direction2D{0, 0};
    float reach2D = 0.0f;
    void RaycastAll(const Ray&, float distance, int32_t, std::vector<Hit>& hits) override
    {
        if (hit3D >= 0.0f && hit3D <= distance)
            hits.push_back(Hit{nullptr, hit3D});
    }
    void GetRayIntersectionAll(const Ray&, float, int32_t, std::vector<Hit>&) override {}
    bool Raycast2D(Vector2 origin, Vector2 direction, float distance, int32_t, float& fraction) override
    {
        origin2D = origin;
        direction2D = direction;
        reach2D = distance;
        if (fraction2D < 0.0f)
            return false;
        fraction = fraction2D;
        return true;
    }
};
} // namespace

TEST_F(UIGraphics, WorldSpaceGraphicsFacingAwayOrBehindBlockersAreDropped)
{
    scripttest::SetCameraScreenSize(1136, 640);
    const Ref<GameObject> eye = Root("Eye");
    const Ref<Camera> camera = eye->AddComponent<Camera>();
    ASSERT_TRUE(camera);
    const Ref<Canvas> world = OverlayCanvas("World");
    world->set_renderMode(RenderMode::WorldSpace);
    world->set_worldCamera(camera);
    world->get_transform()->set_position(Vector3(0, 0, 10));
    const Ref<GraphicRaycaster> raycaster = world->get_gameObject()->AddComponent<GraphicRaycaster>();
    const Ref<GameObject> go = Child("Board", world->get_gameObject());
    Place(go, -50, -50, 100, 100);
    go->AddComponent<DepthImage>();
    const Ref<PointerEventData> pointer = New<PointerEventData>(Ref<EventSystem>());
    pointer->position = Vector2(568, 320);
    auto hits = [&] {
        std::vector<RaycastResult> results;
        raycaster->Raycast(pointer, results);
        return results;
    };
    std::vector<RaycastResult> r = hits();
    ASSERT_EQ(r.size(), 1u);
    // Measured from the ray's origin on the near plane (0.3).
    EXPECT_NEAR(r[0].distance, 9.7f, 1e-3f);

    // Reach 10 (far 10.3 less near 0.3); the board 4.5 beyond the near plane, then 5.5.
    camera->set_farClipPlane(10.3f);
    StubPhysics physics;
    IPhysicsRaycast::Install(&physics);
    struct BlockCase
    {
        GraphicRaycaster::BlockingObjects blocking;
        float hit3D, fraction2D, boardZ;
        size_t hits;
    };
    using B = GraphicRaycaster::BlockingObjects;
    const BlockCase cases[] = {
        {B::ThreeD, 4.0f, -1.0f, 4.8f, 0u},
        {B::ThreeD, 4.0f, 0.5f, 4.8f, 0u},   // 2D hits are not asked for
        {B::TwoD, 4.0f, 0.5f, 4.8f, 1u},     // 0.5 of 10 is 5, beyond 4.5
        {B::TwoD, -1.0f, 0.5f, 5.8f, 0u},    // ...and before 5.5
        {B::TwoD, -1.0f, -1.0f, 5.8f, 1u},
        {B::All, 4.0f, 0.5f, 4.8f, 1u},      // the 2D distance 5 stands over the nearer 3D 4
        {B::All, 4.0f, -1.0f, 4.8f, 0u},
        {B::None, 4.0f, 0.5f, 5.8f, 1u},
    };
    for (const BlockCase& c : cases)
    {
        physics.hit3D = c.hit3D;
        physics.fraction2D = c.fraction2D;
        physics.reach2D = 0.0f;
        world->get_transform()->set_position(Vector3(0, 0, c.boardZ));
        raycaster->set_blockingObjects(c.blocking);
        EXPECT_EQ(hits().size(), c.hits) << static_cast<int>(c.blocking) << " " << c.hit3D << " " << c.fraction2D << " " << c.boardZ;
    }
    // The 2D cast runs along the camera ray cut to x and y, up to the reach.
    raycaster->set_blockingObjects(B::TwoD);
    pointer->position = Vector2(700, 400);
    hits();
    EXPECT_NEAR(physics.reach2D, 10.0f, 1e-4f);
    const Ray ray = camera->ScreenPointToRay(Vector3(700, 400, 0));
    ASSERT_GT(std::fabs(ray.direction.x), 0.01f);
    EXPECT_NEAR(physics.origin2D.x, ray.origin.x, 1e-5f);
    EXPECT_NEAR(physics.origin2D.y, ray.origin.y, 1e-5f);
    EXPECT_NEAR(physics.direction2D.x, ray.direction.x, 1e-5f);
    EXPECT_NEAR(physics.direction2D.y, ray.direction.y, 1e-5f);
    raycaster->set_blockingObjects(B::None);
    IPhysicsRaycast::Install(nullptr);
    world->get_transform()->set_position(Vector3(0, 0, 10));
    pointer->position = Vector2(568, 320);

    // Turned about y to face away: dropped while reversed graphics are ignored.
    go->get_transform()->set_rotation(Quaternion::Euler(0, 180, 0));
    EXPECT_TRUE(hits().empty());
    go->get_transform()->set_rotation(Quaternion::Euler(0, 0, 0));
    EXPECT_EQ(hits().size(), 1u);
    // Behind the camera: dropped even with the facing test off.
    raycaster->set_ignoreReversedGraphics(false);
    world->get_transform()->set_position(Vector3(0, 0, -10));
    EXPECT_TRUE(hits().empty());
}
} // namespace OrvanEngine::UI::test

namespace OrvanEngine::UI::test
{
TEST_F(UIGraphics, NestedRectMasksThatDoNotOverlapCullTheirGraphics)
{
    const Ref<GameObject> outer = Child("Outer", canvas->get_gameObject());
    Place(outer, 0, 0, 100, 100);
    ASSERT_TRUE(outer->AddComponent<RectMask2D>());
    const Ref<GameObject> inner = Child("Inner", outer);
    Place(inner, 200, 200, 50, 50);
    const Ref<RectMask2D> innerMask = inner->AddComponent<RectMask2D>();
    ASSERT_TRUE(innerMask);
    const Ref<Image> image = NewImage("Clipped", inner, 0, 0, 50, 50);
    const Ref<Image> inside = NewImage("Inside", outer, 10, 10, 20, 20);
    // The clipping pass runs before the first mesh is set; the renderer reports movement after it.
    Canvas::ForceUpdateCanvases();
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(innerMask->TargetCount(), 1);
    // No common area: the clip rectangle is invalid and the graphic is culled.
    EXPECT_TRUE(image->get_canvasRenderer()->get_cull());
    EXPECT_FALSE(inside->get_canvasRenderer()->get_cull());
    // Touching rectangles have no area either.
    EXPECT_EQ(Clipping::RectIntersect(Rect(0, 0, 10, 10), Rect(10, 0, 10, 10)).width, 0.0f);
    bool valid = true;
    const std::vector<Ref<RectMask2D>> none;
    Clipping::FindCullAndClipWorldRect(none, valid);
    EXPECT_FALSE(valid);
}
} // namespace OrvanEngine::UI::test

namespace OrvanEngine::UI::test
{
namespace
{
// A clip target that, at its first clip rectangle, removes the other one from the mask
// and destroys the real images it is given; it records what it was asked afterwards.
class ClipSaboteur final : public ScriptObject, public IClippable
{
public:
    Ref<RectMask2D> mask;
    ClipSaboteur* other = nullptr;
    std::vector<Ref<GameObject>> victims;
    bool acted = false;
    int32_t clipCalls = 0, cullCalls = 0;
    Ref<GameObject> get_clippableGameObject() const override { return nullptr; }
    void RecalculateClipping() override {}
    Ref<RectTransform> get_clippableRectTransform() const override { return nullptr; }
    void Cull(Rect, bool) override { ++cullCalls; }
    void SetClipRect(Rect, bool validRect) override
    {
        if (!validRect)
            return;   // the removal's switch-off
        ++clipCalls;
        if (acted || (other && other->acted))
            return;
        acted = true;
        if (other)
            mask->RemoveClippable(other);
        for (const Ref<GameObject>& v : victims)
            Object::DestroyImmediate(v);
    }
};
} // namespace

TEST_F(UIGraphics, ARectMaskSkipsTargetsRemovedOrDestroyedDuringItsPass)
{
    const Ref<GameObject> maskObject = Child("Mask", canvas->get_gameObject());
    Place(maskObject, 0, 0, 100, 100);
    const Ref<RectMask2D> mask = maskObject->AddComponent<RectMask2D>();
    ASSERT_TRUE(mask);
    // Real images under the mask, destroyed by whichever saboteur the pass reaches first.
    std::vector<Ref<GameObject>> images;
    for (int i = 0; i < 6; ++i)
        images.push_back(NewImage("Victim", maskObject, 10, 10, 20, 20)->get_gameObject());
    const Ref<Image> survivor = NewImage("Survivor", maskObject, 10, 10, 20, 20);
    Canvas::ForceUpdateCanvases();
    ASSERT_EQ(mask->TargetCount(), 7);
    const Ref<ClipSaboteur> a = New<ClipSaboteur>(), b = New<ClipSaboteur>();
    a->mask = b->mask = mask;
    a->other = b.Get();
    b->other = a.Get();
    a->victims = b->victims = images;
    mask->AddClippable(a.Get(), a);
    mask->AddClippable(b.Get(), b);
    ScriptLogCapture log;
    Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
    // One acted and was culled; the other, removed before its turn, was asked nothing.
    ClipSaboteur& first = a->acted ? *a : *b;
    ClipSaboteur& removed = a->acted ? *b : *a;
    EXPECT_EQ(first.clipCalls, 1);
    EXPECT_EQ(first.cullCalls, 1);
    EXPECT_EQ(removed.clipCalls, 0);
    EXPECT_EQ(removed.cullCalls, 0);
    EXPECT_EQ(mask->TargetCount(), 2);
    // The pass went on to the end: the survivor is clipped and not culled.
    EXPECT_FALSE(survivor->get_canvasRenderer()->get_cull());
    mask->RemoveClippable(&first);
}
} // namespace OrvanEngine::UI::test
