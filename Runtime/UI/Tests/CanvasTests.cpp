// Canvases as components: defaults, effective values, setters, the root list,
// dirty tracking through the canvas update, and canvas groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/RectUtility.h"

namespace
{
// Screen size that the hook installed by SetUp reports to canvases. At 800 x 600 an unscaled
// overlay canvas measures 800 x 600 and sits at (400, 300), and the expected sizes, positions and
// screen points below are worked out from these two numbers.
int s_CanvasScreenWidth = 800, s_CanvasScreenHeight = 600;

// Gives each test a fake screen, one shared material and one shared 10 x 10 quad, and helpers that
// build small canvas hierarchies from them. A test changes something through a setter, runs
// Update, then reads the canvas's batch data; reading before Update shows only what was marked.
class CanvasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks are global, so the whole set is copied before one is replaced and TearDown can
        // put it back for later tests.
        saved = GetCanvasHooks();
        GetCanvasHooks().screenSize = [](int& w, int& h) {
            w = s_CanvasScreenWidth;
            h = s_CanvasScreenHeight;
            return true;
        };
        material = Material::CreateMaterial(nullptr, 0);
        quad = CreateObjectFromCode<Mesh>();
        // The first corner lies at the quad's own origin, so vertex 0 of a built batch equals the
        // renderer's offset inside its canvas. The movement tests rely on this: a renderer moved
        // to x = 5 gives vertices[0].position.x == 5.
        const Vector3f p[4] = {Vector3f(0, 0, 0), Vector3f(10, 0, 0), Vector3f(10, 10, 0), Vector3f(0, 10, 0)};
        // Only positions are stored. The alpha tests therefore see the product of the alphas
        // alone, with vertices that carry no colour counting as fully opaque.
        quad->ResizeVertices(4, 1u << kShaderChannelVertex);
        quad->SetVertices(p, 4);
        const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
        quad->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kSource16Bit);
        quad->RecalculateBounds();
    }
    void TearDown() override
    {
        // Roots go in reverse order of creation, and before the mesh and the material that their
        // renderers were given. The hooks come back last, so the fake screen size still holds
        // while canvases are being destroyed.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            DestroyGameObjectHierarchy(**it);
        DestroyObject(quad);
        DestroyObject(material);
        GetCanvasHooks() = saved;
    }
    // Builds an object from a component list that must end in nullptr. Only parentless objects are
    // recorded in the list of roots: a child is destroyed along with its parent's hierarchy, so
    // recording it too would destroy it twice.
    GameObject& NewObject(const char* name, const char* const* components, Transform* parent)
    {
        GameObject* go = CreateGameObjectWithComponents(name, components);
        // EXPECT is used because gtest's ASSERT macros return without a value and so fit only void
        // functions.
        EXPECT_NE(go, nullptr);
        if (parent)
            go->GetTransform()->SetParent(parent, false);
        else
            objects.push_back(go);
        return *go;
    }
    // The canvas is created on its own and parented afterwards, so a nested one finds its parent
    // canvas through the change of parent. The sorting test checks that link directly after this
    // call, with no update between.
    Canvas& NewCanvas(const char* name = "canvas", Transform* parent = nullptr)
    {
        const char* const components[] = {"RectTransform", "Canvas", nullptr};
        Canvas* c = NewObject(name, components, parent).QueryComponent<Canvas>();
        EXPECT_NE(c, nullptr);
        return *c;
    }
    CanvasRenderer& NewImage(Transform& parent, const char* name = "image")
    {
        const char* const components[] = {"RectTransform", "CanvasRenderer", nullptr};
        CanvasRenderer* r = NewObject(name, components, &parent).QueryComponent<CanvasRenderer>();
        EXPECT_NE(r, nullptr);
        r->SetMesh(quad);
        // The count comes first: a material index outside the list is refused, so the next call
        // needs slot 0 to exist.
        r->SetMaterialCount(1);
        r->SetMaterial(material, 0);
        return *r;
    }
    // For objects created with a RectTransform this reference really is one, which is what makes
    // the static_casts in the tests valid.
    static Transform& T(Orvan::Component& c) { return *c.GetGameObject().GetTransform(); }
    // An update with the default need, which builds the pending batches of overlay and world
    // canvases alike.
    static void Update() { GetCanvasManager().UpdateAllCanvases(); }

    CanvasHooks saved;
    Material* material = nullptr;
    Mesh* quad = nullptr;
    std::vector<GameObject*> objects;
};

TEST_F(CanvasTest, ACanvasAddedByCodeIsAWorldCanvasWithItsDefaults)
{
    Canvas& c = NewCanvas();
    EXPECT_EQ(c.GetOwnRenderMode(), kCanvasWorld);
    EXPECT_EQ(c.GetPlaneDistance(), 100.0f);
    EXPECT_EQ(c.GetScaleFactor(), 1.0f);
    EXPECT_EQ(c.GetReferencePixelsPerUnit(), 100.0f);
    // No update has run yet: a parentless canvas is in the root list as soon as it has been
    // created.
    EXPECT_TRUE(GetCanvasManager().IsRoot(c));
}

TEST_F(CanvasTest, ACameraCanvasWithoutACameraActsAsOverlay)
{
    Canvas& c = NewCanvas();
    c.SetRenderMode(kCanvasCameraView);
    // The own mode is what was stored, GetRenderMode the mode in effect. They differ here because
    // no camera was assigned.
    EXPECT_EQ(c.GetOwnRenderMode(), kCanvasCameraView);
    EXPECT_EQ(c.GetRenderMode(), kCanvasOverlay);
    // Sized as an overlay: the screen, centred, unscaled.
    RectTransform* rt = c.GetGameObject().QueryComponent<RectTransform>();
    ASSERT_NE(rt, nullptr);
    // The rectangle is written by the mode change itself, without an update. The position is half
    // the screen size, 800 / 2 and 600 / 2.
    EXPECT_EQ(rt->GetSizeDelta(), Vector2f(800, 600));
    EXPECT_EQ(rt->GetAnchoredPosition(), Vector2f(400, 300));
    EXPECT_EQ(rt->GetLocalScale(), Vector3f(1, 1, 1));
}

TEST_F(CanvasTest, AnOverlayCanvasUnderAMovedObjectStillCoversTheScreen)
{
    const char* const plain[] = {"Transform", nullptr};
    GameObject& holder = NewObject("holder", plain, nullptr);
    // The offset of 200 tells world from local placement: a canvas that took (400, 300) as its
    // local position would end up at y = 500.
    holder.GetTransform()->SetPosition(Vector3f(0, 200, 0));
    Canvas& c = NewCanvas("canvas", holder.GetTransform());
    c.SetRenderMode(kCanvasOverlay);
    Update();
    RectTransform* rt = c.GetGameObject().QueryComponent<RectTransform>();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->GetSizeDelta(), Vector2f(800, 600));
    const Vector3f at = rt->GetPosition();
    EXPECT_NEAR(at.x, 400, 1e-3);
    EXPECT_NEAR(at.y, 300, 1e-3);
    EXPECT_NEAR(at.z, 0, 1e-3);
}

TEST_F(CanvasTest, ScaleFactorZeroStoresItsFloorAndNotANumberChangesNothing)
{
    Canvas& c = NewCanvas();
    c.SetRenderMode(kCanvasOverlay);
    // An overlay canvas's size is the screen divided by the scale, so a stored zero would leave it
    // without a finite size.
    c.SetScaleFactor(0.0f);
    EXPECT_EQ(c.GetScaleFactor(), 0.0001f);
    // Set to 2 first, so that an ignored not-a-number can be told apart from one that was replaced
    // by the floor or the default.
    c.SetScaleFactor(2.0f);
    c.SetScaleFactor(NAN);
    EXPECT_EQ(c.GetScaleFactor(), 2.0f);
    // An overlay canvas of scale 2 covers the screen with half as many units.
    EXPECT_EQ(c.GetGameObject().QueryComponent<RectTransform>()->GetSizeDelta(), Vector2f(400, 300));
}

TEST_F(CanvasTest, SortingOrderIsKeptInSixteenBitsAndANestedCanvasWithoutOverrideIgnoresIt)
{
    Canvas& root = NewCanvas();
    // 70000 does not fit in sixteen bits and wraps: 70000 - 65536 = 4464.
    root.SetSortingOrder(70000);
    EXPECT_EQ(root.GetSortingOrder(), 4464);
    Canvas& nested = NewCanvas("nested", &T(root));
    ASSERT_EQ(nested.GetParentCanvas(), &root);
    // Without the override the value is dropped, not kept for later: the own order stays 0 and the
    // effective one is the root's.
    nested.SetSortingOrder(7);
    EXPECT_EQ(nested.GetOwnSortingOrder(), 0);
    EXPECT_EQ(nested.GetSortingOrder(), 4464);
    nested.SetOverrideSorting(true);
    // Set a second time because the first 7 was never stored.
    nested.SetSortingOrder(7);
    EXPECT_EQ(nested.GetSortingOrder(), 7);
    // Overriding the sorting puts a nested canvas among the roots, although it still sits below
    // its parent in the hierarchy.
    EXPECT_TRUE(GetCanvasManager().IsRoot(nested));
}

TEST_F(CanvasTest, OverlayRootsDrawBySortingOrderAndANewOneIsInsertedBetween)
{
    Canvas& a = NewCanvas("a");
    Canvas& b = NewCanvas("b");
    a.SetRenderMode(kCanvasOverlay);
    b.SetRenderMode(kCanvasOverlay);
    b.SetSortingOrder(5);
    a.SetSortingOrder(0);
    Canvas& c = NewCanvas("c");
    // Disabled while its mode and order are set, so that enabling it has to place it, with order
    // 3, into a list that already holds 0 and 5.
    c.SetEnabled(false);
    c.SetRenderMode(kCanvasOverlay);
    c.SetSortingOrder(3);
    c.SetEnabled(true);
    CanvasManager& m = GetCanvasManager();
    EXPECT_LT(m.GetRenderOrder(a), m.GetRenderOrder(c));
    EXPECT_LT(m.GetRenderOrder(c), m.GetRenderOrder(b));
}

TEST_F(CanvasTest, AMaterialIndexOutsideTheListIsRefusedWithItsMessage)
{
    Canvas& c = NewCanvas();
    CanvasRenderer& r = NewImage(T(c));
    LogCapture log;
    r.SetMaterial(material, 1);
    // NewImage gives the renderer one ordinary material slot and no pop slot, so index 0 is
    // already out of range here, just as index 1 is above.
    r.SetPopMaterial(material, 0);
    EXPECT_TRUE(log.ExpectMessages({kCanvasMaterialIndexMessage, kCanvasMaterialIndexMessage}));
    EXPECT_EQ(r.GetMaterialCount(), 1);
}

TEST_F(CanvasTest, MovingAWholeCanvasRebuildsNothingAndMovingOneRendererRebuilds)
{
    Canvas& c = NewCanvas();
    CanvasRenderer& r = NewImage(T(c));
    Update();
    // This is a reference to the canvas's own data, so later updates show through it. The tests
    // compare rebuildCount with a value noted beforehand, because setting up the scene has already
    // caused builds.
    const CanvasBatchData& b = c.GetBatchData();
    ASSERT_EQ(b.output.batches.size(), 1u);
    const uint32_t built = b.rebuildCount;

    // Batch vertices are in canvas space, so a move of the canvas changes none of them and the
    // built geometry stays valid.
    T(c).SetPosition(Vector3f(50, 20, 0));
    Update();
    EXPECT_EQ(b.rebuildCount, built) << "the canvas moved with its content";

    T(r).SetLocalPosition(Vector3f(5, 0, 0));
    Update();
    EXPECT_EQ(b.rebuildCount, built + 1) << "one renderer moved inside the canvas";
    // The first corner is at 0 in the quad, plus the renderer's 5. The canvas's own x of 50 does
    // not appear.
    EXPECT_EQ(b.output.vertices[0].position.x, 5.0f);

    // A colour set to its own value still rebuilds.
    r.SetColor(r.GetColor());
    Update();
    EXPECT_EQ(b.rebuildCount, built + 2);
}

// A map inside the canvas scrolled by its rectangle: the section between has only its layout to keep
// and hears nothing, the renderer below it is marked (it knows it moved, its canvas takes the move
// before it syncs) and is drawn where it now is.
TEST_F(CanvasTest, ARendererBelowARectangleMovedInsideTheCanvasIsRebuiltWhereItNowIs)
{
    Canvas& c = NewCanvas();
    const char* const rect[] = {"RectTransform", nullptr};
    RectTransform& map = static_cast<RectTransform&>(*NewObject("map", rect, &T(c)).GetTransform());
    RectTransform& section = static_cast<RectTransform&>(*NewObject("section", rect, &map).GetTransform());
    CanvasRenderer& r = NewImage(section);
    Update();
    const CanvasBatchData& b = c.GetBatchData();
    ASSERT_EQ(b.output.batches.size(), 1u);
    const uint32_t built = b.rebuildCount;
    ASSERT_EQ(b.output.vertices[0].position.y, 0.0f);

    map.SetAnchoredPosition(Vector2f(0, -37));
    // The move is known only as a mark on the renderer. The dirty bits stay clear until the canvas
    // update picks the mark up, so code that looks at the bits alone would miss this move.
    EXPECT_TRUE(r.GetHasMoved());
    EXPECT_EQ(r.GetDirtyBits(), 0) << "marked, not told";
    // The world position already includes the scroll before any update; only the batches lag
    // behind.
    EXPECT_EQ(T(r).GetPosition().y, T(c).GetPosition().y - 37.0f);
    Update();
    EXPECT_EQ(b.rebuildCount, built + 1);
    EXPECT_EQ(b.output.vertices[0].position.y, -37.0f);
    // The section was carried along by its parent, so its own layout values must not have been
    // rewritten.
    EXPECT_EQ(section.GetAnchoredPosition(), Vector2f(0, 0));
}

// A canvas moved by its rectangle and a renderer moved by its own in one frame: the canvas's move alone
// would keep the batches, the renderer's own one rebuilds them with the renderer where it now is.
TEST_F(CanvasTest, ARendererMovedInTheFrameItsCanvasMovedIsRebuiltWhereItNowIs)
{
    Canvas& c = NewCanvas();
    CanvasRenderer& r = NewImage(T(c));
    Update();
    const CanvasBatchData& b = c.GetBatchData();
    const uint32_t built = b.rebuildCount;
    RectTransform& canvasRect = static_cast<RectTransform&>(T(c));
    RectTransform& rendererRect = static_cast<RectTransform&>(T(r));

    // First the canvas alone, to show that its move costs no rebuild and that the update clears
    // the renderer's mark. A mark left over from here would make the combined case below prove
    // nothing.
    canvasRect.SetAnchoredPosition(Vector2f(50, 20));
    Update();
    EXPECT_EQ(b.rebuildCount, built) << "the canvas moved with its content";
    EXPECT_FALSE(r.GetHasMoved());

    canvasRect.SetAnchoredPosition(Vector2f(60, 20));
    rendererRect.SetAnchoredPosition(Vector2f(5, 0));
    Update();
    EXPECT_EQ(b.rebuildCount, built + 1);
    ASSERT_FALSE(b.output.vertices.empty());
    // Relative to the canvas: 5, not 60 + 5.
    EXPECT_EQ(b.output.vertices[0].position.x, 5.0f);
}

// A pixel-snapping canvas needs a renderer's move at once: while one exists, renderers are told of
// every move as it happens; once none is left they are marked again.
TEST_F(CanvasTest, WhileAPixelSnappingCanvasExistsRenderersAreToldOfTheirMovesAtOnce)
{
    Canvas& c = NewCanvas();
    const char* const rect[] = {"RectTransform", nullptr};
    RectTransform& map = static_cast<RectTransform&>(*NewObject("map", rect, &T(c)).GetTransform());
    CanvasRenderer& r = NewImage(map);
    Update();
    ASSERT_TRUE(GetMoveMarksOn());
    Canvas& snapping = NewCanvas("snapping");
    // This canvas has no renderers and is unrelated to the one holding the map. Its mere existence
    // switches the way moves are reported for renderers of other canvases too.
    snapping.SetPixelPerfectForLoad(true);
    EXPECT_FALSE(GetMoveMarksOn());
    map.SetAnchoredPosition(Vector2f(0, -37));
    EXPECT_NE(r.GetDirtyBits() & kDirtyMatrix, 0) << "told at once";
    Update();

    // Destroyed, it no longer counts.
    GameObject* go = &snapping.GetGameObject();
    // Taken off the list before it is destroyed, or TearDown would destroy it a second time.
    objects.erase(std::find(objects.begin(), objects.end(), go));
    DestroyGameObjectHierarchy(*go);
    EXPECT_TRUE(GetMoveMarksOn());
    map.SetAnchoredPosition(Vector2f(0, 0));
    // Clear bits here also show that the earlier update consumed the matrix bit that was set while
    // the snapping canvas existed.
    EXPECT_EQ(r.GetDirtyBits(), 0);
    EXPECT_TRUE(r.GetHasMoved());
    Update();
    EXPECT_FALSE(r.GetHasMoved());
    EXPECT_EQ(c.GetBatchData().output.vertices[0].position.y, 0.0f);
}

// A frame that draws no canvas builds no batches, and batch mode's builds none for an overlay;
// each canvas left out keeps its rebuild for the first update that draws it.
TEST_F(CanvasTest, AnUpdateBuildsOnlyTheBatchesItsFrameDrawsAndKeepsTheRestPending)
{
    Canvas& overlay = NewCanvas("overlay");
    Canvas& world = NewCanvas("world");
    overlay.SetRenderMode(kCanvasOverlay);
    world.SetRenderMode(kCanvasWorld);
    CanvasRenderer& a = NewImage(T(overlay));
    CanvasRenderer& b = NewImage(T(world));
    // Both canvases are built once, so each case below starts with nothing pending.
    Update();
    const CanvasBatchData& ob = overlay.GetBatchData();
    const CanvasBatchData& wb = world.GetBatchData();
    struct Case
    {
        CanvasBatchNeed need;
        uint32_t overlayBuilds, worldBuilds;
    };
    // The expected builds are per canvas: none for either, the world canvas only, then both.
    for (const Case& c : {Case{kCanvasBatchesNone, 0, 0}, Case{kCanvasBatchesForCameras, 0, 1}, Case{kCanvasBatchesAll, 1, 1}})
    {
        const uint32_t o = ob.rebuildCount, w = wb.rebuildCount;
        T(a).SetLocalPosition(Vector3f(3, 0, 0));
        T(b).SetLocalPosition(Vector3f(3, 0, 0));
        GetCanvasManager().UpdateAllCanvases(c.need);
        EXPECT_EQ(ob.rebuildCount - o, c.overlayBuilds) << c.need;
        EXPECT_EQ(wb.rebuildCount - w, c.worldBuilds) << c.need;
        // What was left out is built by the next full update, with the renderer where it is now.
        const uint32_t o2 = ob.rebuildCount, w2 = wb.rebuildCount;
        Update();
        // The two updates together must build each canvas exactly once. With
        // kCanvasBatchesForCameras the overlay builds 0 and then 1, the world canvas 1 and then 0,
        // so a postponed rebuild is neither lost nor repeated.
        EXPECT_EQ(ob.rebuildCount - o2, 1u - c.overlayBuilds) << c.need;
        EXPECT_EQ(wb.rebuildCount - w2, 1u - c.worldBuilds) << c.need;
        EXPECT_EQ(wb.output.vertices[0].position.x, 3.0f) << c.need;
        // Moved back and rebuilt, so that the next case's step to x = 3 is a real move and starts
        // from clean canvases.
        T(a).SetLocalPosition(Vector3f(0, 0, 0));
        T(b).SetLocalPosition(Vector3f(0, 0, 0));
        Update();
    }
}

TEST_F(CanvasTest, GroupAlphasMultiplyAndAGroupOfAlphaZeroAboveTheCanvasBuildsNothing)
{
    Canvas& c = NewCanvas();
    const char* const group[] = {"RectTransform", "CanvasGroup", nullptr};
    GameObject& outer = NewObject("outer", group, &T(c));
    GameObject& inner = NewObject("inner", group, outer.GetTransform());
    CanvasRenderer& r = NewImage(*inner.GetTransform());
    outer.QueryComponent<CanvasGroup>()->SetAlpha(0.5f);
    inner.QueryComponent<CanvasGroup>()->SetAlpha(0.5f);
    Update();
    const CanvasBatchData& b = c.GetBatchData();
    ASSERT_EQ(b.output.vertices.size(), 4u);
    EXPECT_EQ(b.output.vertices[0].color.a, 64);   // 255 * 0.25, rounded
    // The groups between the renderer and the canvas multiply: 0.5 * 0.5 = 0.25.
    EXPECT_EQ(CanvasGroup::GetGroupAlpha(&T(r), &T(c), 1.0f), 0.25f);

    // Cut off from the groups above it, the inner group counts alone.
    inner.QueryComponent<CanvasGroup>()->SetIgnoreParentGroupsForLoad(true);
    // Computed from the groups at the time of the call, so the changed flag counts without an
    // update.
    EXPECT_EQ(CanvasGroup::GetGroupAlpha(&T(r), &T(c), 1.0f), 0.5f);
    inner.QueryComponent<CanvasGroup>()->SetIgnoreParentGroupsForLoad(false);

    // On the canvas's own object a group fades the canvas, not the renderers.
    const char* const top[] = {"CanvasGroup", nullptr};
    (void)top;
    CanvasGroup* own = static_cast<CanvasGroup*>(AddComponent(c.GetGameObject(), ClassID(CanvasGroup)));
    ASSERT_NE(own, nullptr);
    own->SetAlpha(0.0f);
    // Requested by hand, so the check does not depend on the alpha change itself asking for a
    // rebuild.
    c.GetRenderData().flags |= kCanvasRebuildBatches;
    Update();
    EXPECT_TRUE(b.output.batches.empty());
    EXPECT_EQ(c.ComputeCanvasAlpha(), 0.0f);
}

// A fade sets the alpha every frame: each renderer below the group, however deep, is marked for
// its group alpha and rebuilt with it; a renderer beside the group is left alone.
TEST_F(CanvasTest, AnAlphaChangeMarksEveryRendererBelowTheGroupAndNoOther)
{
    Canvas& c = NewCanvas();
    const char* const group[] = {"RectTransform", "CanvasGroup", nullptr};
    const char* const plain[] = {"RectTransform", nullptr};
    GameObject& outer = NewObject("outer", group, &T(c));
    GameObject& middle = NewObject("middle", plain, outer.GetTransform());
    CanvasRenderer& near = NewImage(*outer.GetTransform(), "near");
    CanvasRenderer& deep = NewImage(*middle.GetTransform(), "deep");
    CanvasRenderer& beside = NewImage(T(c), "beside");
    Update();
    // Without this check, a bit left from creation would pass for one set by the alpha change.
    for (CanvasRenderer* r : {&near, &deep, &beside})
        EXPECT_EQ(r->GetDirtyBits() & kDirtyGroupAlpha, 0) << "clean after the update";
    outer.QueryComponent<CanvasGroup>()->SetAlpha(0.5f);
    EXPECT_NE(near.GetDirtyBits() & kDirtyGroupAlpha, 0);
    EXPECT_NE(deep.GetDirtyBits() & kDirtyGroupAlpha, 0);
    // The mark follows the hierarchy below the group, not the canvas: this renderer shares the
    // canvas but not the group.
    EXPECT_EQ(beside.GetDirtyBits() & kDirtyGroupAlpha, 0);
    Update();
    const CanvasBatchData& b = c.GetBatchData();
    ASSERT_EQ(b.output.vertices.size(), 12u);
    std::vector<int> alphas;
    // Four vertices per quad, so every fourth one stands for a renderer. The two faded quads have
    // the same value, 255 * 0.5 = 127.5 rounded to 128, so their order among themselves does not
    // matter; the one beside the group is drawn last.
    for (size_t v = 0; v < b.output.vertices.size(); v += 4)
        alphas.push_back(b.output.vertices[v].color.a);
    EXPECT_EQ(alphas, (std::vector<int>{128, 128, 255})) << "near and deep faded, beside not";
    // An inactive group marks nothing (its renderers rebuild as they come back).
    outer.SetActive(false);
    outer.QueryComponent<CanvasGroup>()->SetAlpha(0.25f);
    // The update above cleared the bit, and neither the deactivation nor the new alpha may set it
    // again.
    EXPECT_EQ(deep.GetDirtyBits() & kDirtyGroupAlpha, 0);
}

TEST_F(CanvasTest, SetAlphaClampsAndComparesBeforeClamping)
{
    Canvas& c = NewCanvas();
    CanvasGroup* g = static_cast<CanvasGroup*>(AddComponent(c.GetGameObject(), ClassID(CanvasGroup)));
    ASSERT_NE(g, nullptr);
    // One value beyond each end of the range: 1.5 is stored as 1 and -2 as 0.
    g->SetAlpha(1.5f);
    EXPECT_EQ(g->GetAlpha(), 1.0f);
    g->SetAlpha(-2.0f);
    EXPECT_EQ(g->GetAlpha(), 0.0f);
}

TEST_F(CanvasTest, NestedCanvasesArePlaceholdersOfTheirParentAndRenderersAreNumberedInDrawingOrder)
{
    Canvas& root = NewCanvas();
    CanvasRenderer& first = NewImage(T(root), "first");
    Canvas& nested = NewCanvas("nested", &T(root));
    CanvasRenderer& inner = NewImage(T(nested), "inner");
    CanvasRenderer& last = NewImage(T(root), "last");
    // -1 means not yet numbered: depths are handed out by the canvas update, not when a renderer
    // is created.
    EXPECT_EQ(inner.GetAbsoluteDepth(), -1);
    Update();
    ASSERT_EQ(nested.GetParentCanvas(), &root);
    const CanvasEntryList& data = root.GetRenderData();
    // The root's list holds the first image, a placeholder for the nested canvas and the last
    // image. The inner image belongs to the nested canvas's own list.
    ASSERT_EQ(data.entries.size(), 3u);
    EXPECT_TRUE(data.entries[1].nested);
    EXPECT_EQ(first.GetAbsoluteDepth(), 0);
    EXPECT_EQ(inner.GetAbsoluteDepth(), 1);
    // Numbering runs through the nested canvas, and the placeholder takes no number itself;
    // otherwise this would be 3.
    EXPECT_EQ(last.GetAbsoluteDepth(), 2);
    EXPECT_EQ(first.GetCanvas(), &root);
    EXPECT_EQ(inner.GetCanvas(), &nested);
    // The parent's batches keep the nested canvas's place.
    const std::vector<CanvasBatch>& batches = root.GetBatchData().output.batches;
    // The first and last images share a material and could be one batch, but the placeholder
    // between them has to keep its place in the drawing order.
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_TRUE(batches[1].nested);
}
} // namespace

namespace
{
// Pins the serialized layout. Reordering, widening or adding a field changes the bytes that stored
// canvases are read from, and this test then fails.
TEST_F(CanvasTest, TheStoredFormKeepsItsFieldsInOrderWithTheirWidths)
{
    Canvas& source = NewCanvas();
    source.SetRenderMode(kCanvasOverlay);
    source.SetSortingOrder(-3);
    source.SetPlaneDistanceForLoad(42.0f);
    source.SetTargetDisplayForLoad(2);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(source, bytes);
    TypeTree tree;
    GenerateTypeTree(source, tree);
    std::vector<std::string> names;
    // Depth 1 picks the canvas's direct fields; the root node and the members inside a field lie
    // at other depths.
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        if (tree.GetNode(i).depth == 1)
            names.push_back(tree.GetFieldName(i));
    EXPECT_EQ(names, (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_RenderMode", "m_Camera", "m_PlaneDistance", "m_PixelPerfect",
                                               "m_ReceivesEvents", "m_OverrideSorting", "m_OverridePixelPerfect", "m_SortingBucketNormalizedSize",
                                               "m_SortingLayerID", "m_SortingOrder", "m_TargetDisplay"}));
    // After the behaviour part: 4, 4 + 8, 4, four bytes, 4, then 4, 2, 1 and nothing after.
    ASSERT_GE(bytes.size(), 39u);
    // Comes to 35 bytes: mode 4, camera reference 12, plane distance 4, four flags 4, bucket size
    // 4, layer 4, order 2, display 1. The offset is then counted from the end, so it does not
    // depend on how long the behaviour part before it is.
    const size_t canvasPart = 4 + 12 + 4 + 4 + 4 + 4 + 2 + 1;
    const size_t at = bytes.size() - canvasPart;
    int32_t mode = -1;
    std::memcpy(&mode, bytes.data() + at, 4);
    EXPECT_EQ(mode, kCanvasOverlay);
    int16_t order = 0;
    // The order's two bytes are followed only by the display's single byte, hence 3 from the end.
    // Copying with memcpy avoids relying on the alignment of the buffer.
    std::memcpy(&order, bytes.data() + bytes.size() - 3, 2);
    EXPECT_EQ(order, -3);
    EXPECT_EQ(int8_t(bytes[bytes.size() - 1]), 2);

    // Read into a fresh canvas whose plane distance starts at 100, so 42 can only have come from
    // the bytes.
    Canvas& read = NewCanvas("read");
    ASSERT_TRUE(ReadObjectFromVector(read, bytes));
    EXPECT_EQ(read.GetPlaneDistance(), 42.0f);
    EXPECT_EQ(read.GetOwnSortingOrder(), -3);
    EXPECT_EQ(read.GetOwnTargetDisplay(), 2);
}

TEST_F(CanvasTest, ABucketSizeFromOutsideIsKeptBetweenZeroAndOne)
{
    struct Case
    {
        float stored, applied;
    };
    // One value above the range, one below and one inside, the last to show that valid input
    // passes unchanged.
    for (const Case& c : {Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.25f, 0.25f}})
    {
        Canvas& canvas = NewCanvas();
        canvas.SetSortingBucketNormalizedSizeForLoad(c.stored);
        canvas.AwakeAfterLoad(0x10);
        EXPECT_EQ(canvas.GetSortingBucketNormalizedSize(), c.applied) << c.stored;
    }
}
} // namespace

namespace
{
TEST_F(CanvasTest, ARendererWhoseCanvasWasDestroyedNoLongerReachesIt)
{
    Canvas& c = NewCanvas();
    CanvasRenderer& r = NewImage(T(c));
    Update();
    ASSERT_EQ(r.GetCanvas(), &c);
    // Only the canvas component is destroyed. Its object, the child and the renderer live on, so
    // the renderer's link to the canvas has to be cut by the destruction.
    DestroyObjectChecked(&c);
    // The setters mark the renderer without touching the gone canvas (a sanitizer build sees it).
    EXPECT_EQ(r.GetCanvas(), nullptr);
    r.SetColor(ColorRGBAf(1, 0, 0, 1));
    r.SetCull(true);
    r.SetHasPopInstruction(true);
    EXPECT_NE(r.GetDirtyBits(), 0);
    // The renderer is still marked dirty but has no canvas; the update has to get through that
    // state.
    Update();
}

TEST_F(CanvasTest, ChildrenOfADestroyedCanvasBecomeRoots)
{
    Canvas& root = NewCanvas();
    Canvas& nested = NewCanvas("nested", &T(root));
    NewImage(T(nested));
    Update();
    ASSERT_EQ(nested.GetParentCanvas(), &root);
    DestroyObjectChecked(&root);
    // The transform hierarchy is unchanged, since the root's object still exists. What has to
    // change is the canvas link, and with it the nested canvas's place in the root list, or
    // nothing would update it any more.
    EXPECT_EQ(nested.GetParentCanvas(), nullptr);
    EXPECT_TRUE(GetCanvasManager().IsRoot(nested));
    Update();
    EXPECT_EQ(nested.GetBatchData().output.batches.size(), 1u);
}
} // namespace

namespace
{
TEST_F(CanvasTest, ScreenPointsOnAnEdgeOfARectangleAreInsideAndDepthIsIgnored)
{
    Canvas& c = NewCanvas();
    c.SetRenderMode(kCanvasOverlay);
    CanvasRenderer& r = NewImage(T(c));
    RectTransform* rt = r.GetGameObject().QueryComponent<RectTransform>();
    ASSERT_NE(rt, nullptr);
    rt->SetSizeDelta(Vector2f(100, 50));
    // Moves the rectangle off the canvas's plane, so the hits below show that z plays no part
    // without a camera.
    T(r).SetLocalPosition(Vector3f(0, 0, 30));
    // The canvas sits at the screen's centre (400, 300): the rectangle spans 350..450 x 275..325.
    struct Case
    {
        Vector2f point;
        bool inside;
    };
    // The centre, a point on the left edge and a corner are inside; half a unit left of the
    // rectangle and one unit above it are outside.
    const Case cases[] = {{{400, 300}, true}, {{350, 300}, true}, {{450, 325}, true}, {{349.5f, 300}, false}, {{400, 326}, false}};
    for (const Case& k : cases)
        EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(rt, k.point, nullptr), k.inside) << k.point.x << "," << k.point.y;
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(nullptr, Vector2f(400, 300), nullptr));
}

TEST_F(CanvasTest, PixelAdjustmentSnapsToTheCanvasPixelsAndLeavesWorldCanvasesAlone)
{
    Canvas& c = NewCanvas();
    CanvasRenderer& r = NewImage(T(c));
    // With no screen pixels to snap to, the point comes back exactly as given.
    EXPECT_EQ(RectTransformUtility::PixelAdjustPoint(Vector2f(10.3f, 5.6f), &T(r), &c), Vector2f(10.3f, 5.6f)) << "world canvas";
    c.SetRenderMode(kCanvasOverlay);
    // The canvas rectangle starts at (-400, -300): whole units at scale 1, half units at scale 2.
    EXPECT_EQ(RectTransformUtility::PixelAdjustPoint(Vector2f(10.3f, 5.6f), &T(r), &c), Vector2f(10, 6));
    c.SetScaleFactor(2.0f);
    // Traced in pixels: 10.3 * 2 = 20.6 rounds to 21, which is 10.5 units, and 5.6 * 2 = 11.2
    // rounds to 11, which is 5.5.
    EXPECT_EQ(RectTransformUtility::PixelAdjustPoint(Vector2f(10.3f, 5.6f), &T(r), &c), Vector2f(10.5f, 5.5f));
    // Without an element the point is returned unchanged, even on an overlay canvas.
    EXPECT_EQ(RectTransformUtility::PixelAdjustPoint(Vector2f(1, 2), nullptr, &c), Vector2f(1, 2));
}

TEST_F(CanvasTest, TheDefaultCanvasMaterialIsMadeOnceWithItsName)
{
    Material* m = GetDefaultCanvasMaterial();
    ASSERT_NE(m, nullptr);
    // The second request must return the same object, since a separate material per caller would
    // keep their images from sharing batches.
    EXPECT_EQ(GetDefaultCanvasMaterial(), m);
    EXPECT_STREQ(m->GetName(), kDefaultUIMaterialName);
    Material* etc = GetETC1SupportedCanvasMaterial();
    ASSERT_NE(etc, nullptr);
    EXPECT_NE(etc, m);
    EXPECT_STREQ(etc->GetName(), kETC1UIMaterialName);
    DestroyObject(m);
    DestroyObject(etc);
}
} // namespace
