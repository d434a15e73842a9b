// Canvases, canvas groups, canvas renderers, rectangle utilities and 3D text
// from script code: every internal call the script side names resolves, the
// stored forms of the setters, the vertex-stream helpers, the null-safe
// utilities, the frame's willRenderCanvases callback and a dead component.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/MeshBindings.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Text/TextBindings.h"
#include "Runtime/Text/TextClasses.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBindings.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/UIClasses.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/TypedLookups.h"

namespace OrvanEngine::scripttest
{
namespace
{
// Exercises the script-side canvas, renderer, mesh and text classes on real engine objects and
// checks the results through script getters or by reaching the native object behind a wrapper. The
// fixture registers classes and bindings once per process, then gives each test a fresh root
// canvas. Helpers build objects below or beside that root, and parentless ones are listed in made
// so that TearDown can destroy them. The tests then write through a script setter or utility and
// read back the stored form, the captured log, the raised exception or the renderer's shared mesh
// block. Registration has to come before the first canvas is created.
struct ScriptCanvases : ScriptWorld
{
    // The base world comes up first, then the one-time registration, and the root canvas last,
    // because creating it already adds components of the classes registered here.
    void SetUp() override
    {
        ScriptWorld::SetUp();
        // The test framework builds a new fixture object for every test, so the flag is a function
        // static rather than a member: it outlives the fixture, and the second and later tests
        // skip the registration.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            InitializeUIModuleClasses();
            InitializeTextModuleClasses();
            RegisterCanvasBindings();
            RegisterTextBindings();
            RegisterTransformBindings();
            RegisterRectBindings();
            RegisterMeshBindings();
        }
        root = NewCanvas("Root");
    }
    // Destroys the recorded objects newest first, while the script world still exists, and hands
    // over to the base class afterwards. Children are not in the list; they are left to go with
    // their parents. A test that destroys a component itself leaves the game object here for this
    // loop.
    void TearDown() override
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            Object::DestroyImmediate(*it);
        made.clear();
        ScriptWorld::TearDown();
    }
    // Builds a game object with a rectangle transform. With a parent it is attached and not
    // recorded; without one it goes into made. The component is added before get_transform is
    // called, so that the parenting works on the rectangle transform.
    Ref<GameObject> NewUIObject(const char* name, const Ref<GameObject>& parent)
    {
        Ref<GameObject> go = New<GameObject>(name);
        // EXPECT and not ASSERT, here and in the two helpers below: a fatal assertion returns
        // without a value, which does not compile in a function that returns one.
        EXPECT_TRUE(go->AddComponent(TypeOf<RectTransform>()));
        if (parent)
            go->get_transform()->SetParent(parent->get_transform(), false);
        else
            made.push_back(go);
        return go;
    }
    // Leaving out the parent gives a root canvas; passing another canvas's game object gives a
    // nested one.
    Ref<Canvas> NewCanvas(const char* name, const Ref<GameObject>& parent = nullptr)
    {
        Ref<Canvas> c = NewUIObject(name, parent)->AddComponent<Canvas>();
        EXPECT_TRUE(c);
        return c;
    }
    Ref<CanvasRenderer> NewRenderer(const char* name, const Ref<GameObject>& parent)
    {
        Ref<CanvasRenderer> r = NewUIObject(name, parent)->AddComponent<CanvasRenderer>();
        EXPECT_TRUE(r);
        return r;
    }
    // Reduces the captured records to their texts in order, so that comparing the whole vector
    // checks wording, number and sequence of the messages at once.
    static std::vector<std::string> Messages(const LogCapture& log)
    {
        std::vector<std::string> m;
        for (const CapturedLogRecord& r : log.Records())
            m.push_back(r.message);
        return m;
    }

    // Parentless objects in order of creation. A test that makes one without NewUIObject has to
    // push it here itself, or it outlives the test.
    std::vector<Ref<GameObject>> made;
    Ref<Canvas> root;
};
} // namespace

// Compares the two sides in both directions: each listed signature has to resolve, and each
// registered name under the four class prefixes has to be in the list. Adding or removing a
// binding therefore means changing this table too.
TEST_F(ScriptCanvases, EveryInternalCallOfTheCanvasClassesResolves)
{
    // The call sites' full signatures, as the script side writes them.
    const char* const signatures[] = {
        "OrvanEngine.Canvas::get_renderMode()",
        "OrvanEngine.Canvas::set_renderMode(OrvanEngine.RenderMode)",
        "OrvanEngine.Canvas::get_isRootCanvas()",
        "OrvanEngine.Canvas::get_worldCamera()",
        "OrvanEngine.Canvas::set_worldCamera(OrvanEngine.Camera)",
        "OrvanEngine.Canvas::get_scaleFactor()",
        "OrvanEngine.Canvas::set_scaleFactor(System.Single)",
        "OrvanEngine.Canvas::get_referencePixelsPerUnit()",
        "OrvanEngine.Canvas::set_referencePixelsPerUnit(System.Single)",
        "OrvanEngine.Canvas::get_pixelPerfect()",
        "OrvanEngine.Canvas::get_renderOrder()",
        "OrvanEngine.Canvas::get_overrideSorting()",
        "OrvanEngine.Canvas::set_overrideSorting(System.Boolean)",
        "OrvanEngine.Canvas::get_sortingOrder()",
        "OrvanEngine.Canvas::set_sortingOrder(System.Int32)",
        "OrvanEngine.Canvas::get_targetDisplay()",
        "OrvanEngine.Canvas::get_sortingLayerID()",
        "OrvanEngine.Canvas::set_sortingLayerID(System.Int32)",
        "OrvanEngine.Canvas::get_rootCanvas()",
        "OrvanEngine.Canvas::GetDefaultCanvasMaterial()",
        "OrvanEngine.Canvas::GetETC1SupportedCanvasMaterial()",
        "OrvanEngine.CanvasGroup::get_alpha()",
        "OrvanEngine.CanvasGroup::set_alpha(System.Single)",
        "OrvanEngine.CanvasGroup::get_interactable()",
        "OrvanEngine.CanvasGroup::set_interactable(System.Boolean)",
        "OrvanEngine.CanvasGroup::get_blocksRaycasts()",
        "OrvanEngine.CanvasGroup::set_blocksRaycasts(System.Boolean)",
        "OrvanEngine.CanvasGroup::get_ignoreParentGroups()",
        "OrvanEngine.CanvasRenderer::INTERNAL_CALL_SetColor(OrvanEngine.CanvasRenderer,OrvanEngine.Color&)",
        "OrvanEngine.CanvasRenderer::INTERNAL_CALL_GetColor(OrvanEngine.CanvasRenderer,OrvanEngine.Color&)",
        "OrvanEngine.CanvasRenderer::SetAlpha(System.Single)",
        "OrvanEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping(OrvanEngine.CanvasRenderer,OrvanEngine.Rect&)",
        "OrvanEngine.CanvasRenderer::DisableRectClipping()",
        "OrvanEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)",
        "OrvanEngine.CanvasRenderer::get_materialCount()",
        "OrvanEngine.CanvasRenderer::set_materialCount(System.Int32)",
        "OrvanEngine.CanvasRenderer::SetMaterial(OrvanEngine.Material,System.Int32)",
        "OrvanEngine.CanvasRenderer::set_popMaterialCount(System.Int32)",
        "OrvanEngine.CanvasRenderer::SetPopMaterial(OrvanEngine.Material,System.Int32)",
        "OrvanEngine.CanvasRenderer::SetTexture(OrvanEngine.Texture)",
        "OrvanEngine.CanvasRenderer::SetAlphaTexture(OrvanEngine.Texture)",
        "OrvanEngine.CanvasRenderer::SetMesh(OrvanEngine.Mesh)",
        "OrvanEngine.CanvasRenderer::SetMeshFromStreamsInternal(OrvanEngine.Mesh,System.Object,System.Object,System.Object,System.Object,System.Object,"
        "System.Object,System.Object)",
        "OrvanEngine.CanvasRenderer::Clear()",
        "OrvanEngine.CanvasRenderer::get_cull()",
        "OrvanEngine.CanvasRenderer::set_cull(System.Boolean)",
        "OrvanEngine.CanvasRenderer::get_absoluteDepth()",
        "OrvanEngine.CanvasRenderer::get_hasMoved()",
        "OrvanEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,"
        "System.Object)",
        "OrvanEngine.CanvasRenderer::SplitIndiciesStreamsInternal(System.Object,System.Object)",
        "OrvanEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,"
        "System.Object,System.Object)",
        "OrvanEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(OrvanEngine.RectTransform,OrvanEngine.Vector2&,OrvanEngine.Camera)",
        "OrvanEngine.RectTransformUtility::INTERNAL_CALL_RectanglesContainScreenPoint(OrvanEngine.RectTransform[],OrvanEngine.Vector2&,OrvanEngine."
        "Camera,System.Boolean[])",
        "OrvanEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(OrvanEngine.Vector2&,OrvanEngine.Transform,OrvanEngine.Canvas,OrvanEngine."
        "Vector2&)",
        "OrvanEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect(OrvanEngine.RectTransform,OrvanEngine.Canvas,OrvanEngine.Rect&)",
    };
    // Adjacent string literals join, and some long signatures rely on that. A comma lost between
    // two entries would fuse them into one, which this count reveals.
    EXPECT_EQ(std::size(signatures), 55u);
    for (const char* s : signatures)
        EXPECT_NE(ResolveInternalCall(s), nullptr) << s;
    // And nothing registered under these classes that the script side does not call.
    std::set<std::string> named;
    // Registered names are compared without their parameter lists, so the signature is cut at the
    // first parenthesis: "OrvanEngine.Canvas::get_cull()" would become
    // "OrvanEngine.Canvas::get_cull". Overloads would fall together into one entry of the set.
    for (const char* s : signatures)
        named.insert(std::string(s).substr(0, std::string(s).find('(')));
    std::vector<std::string> extra;
    ForEachInternalCallName([&](std::string_view n) {
        const std::string name(n);
        // rfind with position 0 tests for a prefix. The prefixes keep their "::", so the one for
        // Canvas does not also match CanvasGroup or CanvasRenderer.
        for (const char* prefix : {"OrvanEngine.Canvas::", "OrvanEngine.CanvasGroup::", "OrvanEngine.CanvasRenderer::", "OrvanEngine.RectTransformUtility::"})
            if (name.rfind(prefix, 0) == 0 && !named.count(name))
                extra.push_back(name);
    });
    // The streamed part is evaluated on failure alone, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(extra.empty()) << extra.front();
}

// The steps build on each other: the root's order of 4464 left by the 16-bit checks is what the
// nested canvas reads further down.
TEST_F(ScriptCanvases, SettersStoreTheirLimitedFormsAndNestedCanvasesReadTheirRoot)
{
    root->set_scaleFactor(0.0f);
    EXPECT_EQ(root->get_scaleFactor(), 0.0001f);
    root->set_scaleFactor(NAN);
    EXPECT_EQ(root->get_scaleFactor(), 0.0001f) << "NaN is ignored";
    root->set_referencePixelsPerUnit(-3.0f);
    EXPECT_EQ(root->get_referencePixelsPerUnit(), 0.0001f);
    // The order is kept in 16 bits. 40000 is above 32767 and comes back as 40000 - 65536 = -25536;
    // 70000 loses its upper bits and comes back as 70000 - 65536 = 4464.
    root->set_sortingOrder(40000);
    EXPECT_EQ(root->get_sortingOrder(), -25536) << "sign-extended from 16 bits";
    root->set_sortingOrder(70000);
    EXPECT_EQ(root->get_sortingOrder(), 4464) << "truncated to 16 bits";
    root->set_renderMode(RenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(root->get_renderMode(), RenderMode::ScreenSpaceOverlay);

    Ref<Canvas> nested = NewCanvas("Nested", root->get_gameObject());
    EXPECT_TRUE(root->get_isRootCanvas());
    EXPECT_FALSE(nested->get_isRootCanvas());
    EXPECT_TRUE(nested->get_rootCanvas() == root);
    EXPECT_EQ(nested->get_sortingOrder(), 4464);
    // Until override sorting is on, the getter answers with the root's order and the setter has no
    // effect. The native read below shows that the 5 did not slip through to the root either.
    nested->set_sortingOrder(5);
    EXPECT_EQ(nested->get_sortingOrder(), 4464) << "a nested canvas without override sorting changes nothing";
    EXPECT_EQ(static_cast<::Canvas*>(root->GetCachedNative())->GetOwnSortingOrder(), 4464);
    // The flag has to be set before the order. From here on the nested canvas has its own 5 while
    // the root stays at 4464.
    nested->set_overrideSorting(true);
    nested->set_sortingOrder(5);
    EXPECT_EQ(nested->get_sortingOrder(), 5);
    EXPECT_EQ(root->get_sortingOrder(), 4464);
    // Render mode and scale are the root's.
    nested->set_renderMode(RenderMode::WorldSpace);
    // The root was in overlay mode, so reading WorldSpace from it shows that the nested canvas's
    // setter wrote to the root.
    EXPECT_EQ(root->get_renderMode(), RenderMode::WorldSpace);
    root->set_overrideSorting(true);
    EXPECT_FALSE(root->get_overrideSorting()) << "ignored on a root";
    EXPECT_FALSE(root->get_worldCamera());
    // Two calls have to give the same material. Equality alone would also hold for two nulls,
    // which is why the next line checks that there is one.
    EXPECT_TRUE(Canvas::GetDefaultCanvasMaterial() == Canvas::GetDefaultCanvasMaterial());
    EXPECT_TRUE(Canvas::GetDefaultCanvasMaterial());
    EXPECT_FALSE(Canvas::GetETC1SupportedCanvasMaterial() == Canvas::GetDefaultCanvasMaterial());
}

// Covers the colour and alpha setters, the bounds of the two material lists, culling, and the
// depth of a renderer that has no canvas above it.
TEST_F(ScriptCanvases, RendererColourMaterialsAndDepth)
{
    Ref<CanvasRenderer> image = NewRenderer("Image", root->get_gameObject());
    image->SetColor(Color(0.25f, 0.5f, 0.75f, 1.0f));
    // Comes after SetColor on purpose: the alpha of 1 becomes 0.5 and the other three components
    // have to survive.
    image->SetAlpha(0.5f);
    const Color c = image->GetColor();
    EXPECT_EQ(c.r, 0.25f);
    EXPECT_EQ(c.g, 0.5f);
    EXPECT_EQ(c.b, 0.75f);
    EXPECT_EQ(c.a, 0.5f) << "SetAlpha keeps red, green and blue";

    ::Material* native = ::Material::CreateMaterial(nullptr, 0);
    // The test creates the native material and destroys it at the end; the script calls receive
    // its wrapper.
    Ref<Material> material = detail::WrapperAs<Material>(GetScriptingObjectFor(native));
    // The typed empty texture reference selects the overload taking a texture rather than the one
    // taking an index. It leaves a single slot, so index 0 is the one valid index for the calls
    // below.
    image->SetMaterial(material, Ref<Texture>());
    EXPECT_EQ(image->get_materialCount(), 1) << "SetMaterial (material, texture) makes one slot";
    LogCapture log;
    image->SetMaterial(material, 3);
    // Pop materials have a count of their own. It has not been set here, so even index 0 is out of
    // bounds, although the ordinary list has a slot 0.
    image->SetPopMaterial(material, 0);
    EXPECT_EQ(Messages(log), (std::vector<std::string>{"Failed setting material. Index is out of bounds.",
                                                       "Failed setting material. Index is out of bounds."}));
    image->set_cull(true);
    EXPECT_TRUE(image->get_cull());

    // Made directly and without a parent, so there is no canvas to take a depth from and -1 is
    // returned. It bypasses NewUIObject and so has to be recorded for TearDown by hand.
    Ref<CanvasRenderer> loose = New<GameObject>("Loose")->AddComponent<CanvasRenderer>();
    made.push_back(loose->get_gameObject());
    EXPECT_EQ(loose->get_absoluteDepth(), -1) << "no canvas";
    ::DestroyObject(native);
}

// Splits vertex records into one list per channel, then joins the lists back through an index
// list.
TEST_F(ScriptCanvases, VertexStreamsSplitAndJoin)
{
    Ref<List<UIVertex>> verts = New<List<UIVertex>>();
    // The loop number goes into a different component from channel to channel: position x, colour
    // red, uv0 y and uv1 x. Swapped channels, components or elements would therefore show in the
    // checks below.
    for (int i = 0; i < 6; ++i)
    {
        // Normal and tangent are not overwritten, so the -1 values checked later come from
        // simpleVert.
        UIVertex v = UIVertex::simpleVert;
        v.position = Vector3(float(i), 1.0f, 2.0f);
        v.color = Color32(uint8_t(i), 2, 3, 4);
        v.uv0 = Vector2(0.5f, float(i));
        v.uv1 = Vector2(float(i), 0.25f);
        verts->Add(v);
    }
    Ref<List<Vector3>> positions = New<List<Vector3>>(), normals = New<List<Vector3>>();
    Ref<List<Color32>> colors = New<List<Color32>>();
    Ref<List<Vector2>> uv0 = New<List<Vector2>>(), uv1 = New<List<Vector2>>();
    Ref<List<Vector4>> tangents = New<List<Vector4>>();
    Ref<List<int32_t>> indices = New<List<int32_t>>();
    // A leftover entry: the split has to replace the list's content, giving six indices and not
    // seven.
    indices->Add(99);
    CanvasRenderer::SplitUIVertexStreams(verts, positions, colors, uv0, uv1, normals, tangents, indices);
    ASSERT_EQ(indices->Count(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ((*indices)[i], i);
        EXPECT_EQ((*positions)[i].x, float(i));
        EXPECT_EQ((*colors)[i].r, uint8_t(i));
        EXPECT_EQ((*uv0)[i].y, float(i));
        EXPECT_EQ((*uv1)[i].x, float(i));
        EXPECT_EQ((*normals)[i].z, -1.0f);
        EXPECT_EQ((*tangents)[i].w, -1.0f);
    }
    // SplitUIVertexChannels leaves the index list alone.
    indices->Clear();
    // The channel lists still hold six entries from the first split and are replaced, not
    // extended. If they grew to twelve, index 6 would be valid and the refusal at the end would
    // not happen.
    CanvasRenderer::SplitUIVertexChannels(verts, positions, colors, uv0, uv1, normals, tangents);
    EXPECT_EQ(indices->Count(), 0);

    // Back: one record per index, in index order.
    indices->Add(5);
    // With 5, 0, 5 the result has three records although the channels have six entries; the same
    // source vertex may be used twice, and the order follows the indices.
    indices->Add(0);
    indices->Add(5);
    Ref<List<UIVertex>> joined = New<List<UIVertex>>();
    // The list's change counter. The join fills the list from outside its own methods, and the
    // counter has to rise all the same so that a running enumeration can notice the change.
    const int32_t version = joined->_version;
    CanvasRenderer::CreateUIVertexStream(joined, positions, colors, uv0, uv1, normals, tangents, indices);
    ASSERT_EQ(joined->Count(), 3);
    EXPECT_GT(joined->_version, version);
    EXPECT_EQ((*joined)[0].position.x, 5.0f);
    EXPECT_EQ((*joined)[1].position.x, 0.0f);
    EXPECT_EQ((*joined)[2].color.r, 5);
    // An index past the channels is refused and the list stays as it was.
    indices->Add(6);
    // Six channel entries allow indices 0 to 5, so 6 raises. The count stays at 3 and does not
    // become 4: the list is not resized before the indices have been checked.
    EXPECT_NE(RaisedMessage<IndexOutOfRangeException>(
                  [&] { CanvasRenderer::CreateUIVertexStream(joined, positions, colors, uv0, uv1, normals, tangents, indices); }),
              "");
    EXPECT_EQ(joined->Count(), 3);
}

// The one-call fill against the mesh's own setters on the same streams, and the block a
// renderer was given staying as it was when the mesh is filled again for another.
TEST_F(ScriptCanvases, StreamsFillTheMeshAsItsSettersDoAndTheRendererKeepsItsBlock)
{
    Ref<List<Vector3>> positions = New<List<Vector3>>(), normals = New<List<Vector3>>();
    Ref<List<Color32>> colors = New<List<Color32>>();
    Ref<List<Vector2>> uv0 = New<List<Vector2>>(), uv1 = New<List<Vector2>>();
    Ref<List<Vector4>> tangents = New<List<Vector4>>();
    Ref<List<int32_t>> indices = New<List<int32_t>>();
    for (int i = 0; i < 4; ++i)
    {
        // A 2 by 2 grid: x is -3 or 7, y is 1 or 5, and z rises by 0.5 per vertex. Vertex 0 is
        // (-3, 1, 0), and its x later tells the old geometry from the new.
        positions->Add(Vector3(float(i % 2) * 10.0f - 3.0f, float(i / 2) * 4.0f + 1.0f, 0.5f * float(i)));
        colors->Add(Color32(uint8_t(10 * i), 20, 30, 255));
        uv0->Add(Vector2(float(i % 2), float(i / 2)));
        uv1->Add(Vector2(0.25f * float(i), 0.0f));
        normals->Add(Vector3(0.0f, 0.0f, -1.0f));
        tangents->Add(Vector4(1.0f, 0.0f, 0.0f, -1.0f));
    }
    for (int32_t k : {0, 1, 3, 3, 2, 0})
        indices->Add(k);
    const Ref<Mesh> filled = New<Mesh>(), reference = New<Mesh>();
    const Ref<CanvasRenderer> first = NewRenderer("First", root->get_gameObject());
    first->SetMeshFromStreams(filled, positions, colors, uv0, uv1, normals, tangents, indices);
    // The vertices go in before the other channels, whose lengths are checked against them, and
    // the bounds are recalculated last. The single call has to do all this itself, bounds
    // included, for the comparison to hold.
    reference->Clear();
    reference->SetVertices(positions);
    reference->SetColors(colors);
    reference->SetUVs(0, uv0);
    reference->SetUVs(1, uv1);
    reference->SetNormals(normals);
    reference->SetTangents(tangents);
    reference->SetTriangles(indices, 0);
    reference->RecalculateBounds();
    // Compares the raw bytes, so there is no tolerance. The length check is fatal because memcmp
    // would otherwise read past the shorter array; it leaves this lambda only, and the test goes
    // on.
    auto same = [](const auto& a, const auto& b) {
        ASSERT_EQ(a->Length(), b->Length());
        EXPECT_EQ(std::memcmp(a->Data(), b->Data(), sizeof((*a)[0]) * size_t(a->Length())), 0);
    };
    same(filled->get_vertices(), reference->get_vertices());
    same(filled->get_colors32(), reference->get_colors32());
    same(filled->get_uv(), reference->get_uv());
    same(filled->get_uv2(), reference->get_uv2());
    same(filled->get_normals(), reference->get_normals());
    same(filled->get_tangents(), reference->get_tangents());
    same(filled->GetIndices(0), reference->GetIndices(0));
    EXPECT_EQ(filled->get_bounds().get_center(), reference->get_bounds().get_center());
    EXPECT_EQ(filled->get_bounds().get_extents(), reference->get_bounds().get_extents());

    const ::CanvasRenderer& native = binding::NativeOf<::CanvasRenderer>(first.Get());
    // A borrowed pointer: no reference is taken here, so the block stays alive through the
    // renderers that hold it.
    const SharedMeshData* block = native.GetMeshData();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->m_VertexData.GetVertexCount(), 4u);
    EXPECT_EQ(block->GetIndexCount(), 6u);
    // Filled again for another renderer: the first keeps its own geometry.
    (*positions)[0] = Vector3(100.0f, 100.0f, 100.0f);
    const Ref<CanvasRenderer> second = NewRenderer("Second", root->get_gameObject());
    // Same mesh object, but vertex 0 has moved to x = 100. The first renderer has to keep both its
    // block and the old -3 in it, while the mesh itself already reads 100.
    second->SetMeshFromStreams(filled, positions, colors, uv0, uv1, normals, tangents, indices);
    EXPECT_EQ(native.GetMeshData(), block);
    Vector3f kept;
    std::memcpy(&kept, block->m_VertexData.GetChannelPointer(kShaderChannelVertex), sizeof(kept));
    EXPECT_EQ(kept.x, -3.0f);
    EXPECT_EQ((*filled->get_vertices())[0].x, 100.0f);

    // Refilled, the first renderer's earlier block is its spare; the fill after that reuses it
    // once nothing else holds it, and leaves it alone while something does.
    const SharedMeshData* secondBlock = binding::NativeOf<::CanvasRenderer>(second.Get()).GetMeshData();
    // Three fills of the first renderer follow. This one must not write into the block in use, so
    // a second block appears and the old one becomes the spare; the next fill swaps back to the
    // old block, whose vertex 0 then reads 100.
    first->SetMeshFromStreams(filled, positions, colors, uv0, uv1, normals, tangents, indices);
    const SharedMeshData* newer = native.GetMeshData();
    EXPECT_NE(newer, block);
    first->SetMeshFromStreams(filled, positions, colors, uv0, uv1, normals, tangents, indices);
    EXPECT_EQ(native.GetMeshData(), block) << "the spare's storage is filled again";
    std::memcpy(&kept, block->m_VertexData.GetChannelPointer(kShaderChannelVertex), sizeof(kept));
    EXPECT_EQ(kept.x, 100.0f);
    // After the swap, newer is the spare, and the next fill would take it. The extra reference
    // stands for another reader and has to stop that.
    SharedMeshData* held = const_cast<SharedMeshData*>(newer);
    held->AddRef();
    first->SetMeshFromStreams(filled, positions, colors, uv0, uv1, normals, tangents, indices);
    EXPECT_NE(native.GetMeshData(), newer) << "a spare someone still reads is not written";
    // Released after the comparison: while the reference is held the block cannot be freed and its
    // address handed out again, so differing pointers really mean different blocks.
    held->Release();
    EXPECT_EQ(binding::NativeOf<::CanvasRenderer>(second.Get()).GetMeshData(), secondBlock);

    // Streams that disagree are refused channel by channel with the setters' messages.
    uv1->RemoveAt(3);
    LogCapture log;
    // uv1 now has three entries against four vertices. The mismatch is logged rather than raised:
    // that channel ends up empty, while vertices and indices are still filled. The message says
    // uv2 because channel 1 is the mesh's uv2.
    second->SetMeshFromStreams(filled, positions, colors, uv0, uv1, normals, tangents, indices);
    EXPECT_EQ(Messages(log),
              (std::vector<std::string>{"Mesh.uv2 is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."}));
    EXPECT_EQ(filled->get_uv2()->Length(), 0);
    EXPECT_EQ(filled->get_vertices()->Length(), 4);
    EXPECT_EQ(filled->GetIndices(0)->Length(), 6);
    // A missing mesh, unlike a mismatched channel, is an exception.
    EXPECT_NE(RaisedMessage<ArgumentException>([&] { second->SetMeshFromStreams(nullptr, positions, colors, uv0, uv1, normals, tangents, indices); }), "");
}

// Alpha is limited to 0..1: 1.5 is stored as 1 and -1 as 0. Turning interactable off does not
// change the raycast answer; turning blocksRaycasts off does.
TEST_F(ScriptCanvases, GroupsClampAlphaAndAnswerRaycastsWithTheirFlag)
{
    Ref<CanvasGroup> group = root->get_gameObject()->AddComponent<CanvasGroup>();
    ASSERT_TRUE(group);
    group->set_alpha(1.5f);
    EXPECT_EQ(group->get_alpha(), 1.0f);
    group->set_alpha(-1.0f);
    EXPECT_EQ(group->get_alpha(), 0.0f);
    group->set_interactable(false);
    EXPECT_FALSE(group->get_interactable());
    EXPECT_TRUE(group->AcceptsRaycastAt(Vector2(0, 0), nullptr));
    group->set_blocksRaycasts(false);
    EXPECT_FALSE(group->AcceptsRaycastAt(Vector2(0, 0), nullptr));
    EXPECT_FALSE(group->get_ignoreParentGroups());
}

TEST_F(ScriptCanvases, RectangleUtilitiesTakeMissingObjectsAsNone)
{
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(nullptr, Vector2(0, 0)));
    // A missing rectangle gives an empty one back instead of raising.
    const Rect zero = RectTransformUtility::PixelAdjustRect(nullptr, root);
    EXPECT_EQ(zero.width, 0.0f);
    EXPECT_EQ(zero.height, 0.0f);
    Ref<RectTransform> rt = root->get_gameObject()->get_transform().As<RectTransform>();
    ASSERT_TRUE(rt);
    rt->set_sizeDelta(Vector2(100, 50));
    // With the pivot in the corner the rectangle runs from its position to the right and up, 100
    // wide and 50 high, which the point tests at the end rely on.
    rt->set_pivot(Vector2(0, 0));
    const Rect unsnapped = RectTransformUtility::PixelAdjustRect(rt, nullptr);
    EXPECT_EQ(unsnapped.width, 100.0f);
    // Without a canvas there is no pixel grid to snap to. The point comes back unchanged, so exact
    // comparison is right.
    const Vector2 p = RectTransformUtility::PixelAdjustPoint(Vector2(1.3f, 2.7f), rt, nullptr);
    EXPECT_EQ(p.x, 1.3f);
    EXPECT_EQ(p.y, 2.7f);
    // No camera: x and y alone, a point on the edge inside.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rt, Vector2(100, 25)));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, Vector2(100.5f, 25)));
}

TEST_F(ScriptCanvases, ManyRectanglesAnswerInOneCallAsEachDoesAlone)
{
    // Two rectangles overlapping on x 50..100, a missing one, and one scaled to x 100..150, y 0..100.
    std::vector<Ref<RectTransform>> rects;
    for (int i = 0; i < 3; ++i)
    {
        const Ref<RectTransform> rt = NewUIObject("Rect", nullptr)->get_transform().As<RectTransform>();
        rt->set_pivot(Vector2(0, 0));
        rt->set_sizeDelta(Vector2(100, 50));
        rt->set_position(Vector3(float(i) * 50.0f, 0, 0));
        rects.push_back(rt);
    }
    rects[2]->set_localScale(Vector3(0.5f, 2.0f, 1.0f));
    // The missing rectangle sits in the middle on purpose: its answer is false, and the one after
    // it must not move up. rects[2] is therefore at index 3 of the batch.
    const Ref<Array<Ref<RectTransform>>> batch = Array<Ref<RectTransform>>::From({rects[0], rects[1], nullptr, rects[2]});
    const Ref<Array<bool>> inside = New<Array<bool>>(4);
    // The points cover an overlap, single hits, a shared edge, the area reached through scaling
    // alone, and a miss. The answer array is reused, so a slot that was not rewritten would keep
    // its value from the previous point.
    for (const Vector2 p : {Vector2(75, 25), Vector2(25, 25), Vector2(125, 10), Vector2(100, 25), Vector2(120, 80), Vector2(-1, 0)})
    {
        RectTransformUtility::RectanglesContainScreenPoint(batch, p, nullptr, inside);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ((*inside)[i], RectTransformUtility::RectangleContainsScreenPoint((*batch)[i], p)) << p.x << "," << p.y << " #" << i;
        EXPECT_FALSE((*inside)[2]);
    }
    // The loop compares two calls that could be wrong in the same way, so two points are also
    // checked against known answers. y = 80 is above the unscaled height of 50 and inside the
    // scaled 50 * 2 = 100.
    RectTransformUtility::RectanglesContainScreenPoint(batch, Vector2(120, 80), nullptr, inside);
    EXPECT_FALSE((*inside)[0]);
    EXPECT_FALSE((*inside)[1]);
    EXPECT_TRUE((*inside)[3]);
    RectTransformUtility::RectanglesContainScreenPoint(batch, Vector2(75, 25), nullptr, inside);
    EXPECT_TRUE((*inside)[0] && (*inside)[1] && !(*inside)[3]);
    // The answers match the rectangles one for one, or nothing is written.
    const Ref<Array<bool>> shorter = New<Array<bool>>(3);
    EXPECT_FALSE(RaisedMessage<ArgumentException>([&] { RectTransformUtility::RectanglesContainScreenPoint(batch, Vector2(0, 0), nullptr, shorter); }).empty());
    // (0, 0) is a corner of the first rectangle and would count as inside, so a false here means
    // that the slot was not written.
    EXPECT_FALSE((*shorter)[0]);
}

// Reads the canvas's rebuild counter from inside the callback and compares it with the value from
// before the update: equal values mean that no batch has been built yet.
TEST_F(ScriptCanvases, TheCanvasUpdateRunsWillRenderCanvasesFirst)
{
    int calls = 0;
    int dirtyAtCall = -1;
    Ref<CanvasRenderer> image = NewRenderer("Image", root->get_gameObject());
    ::Canvas& native = *static_cast<::Canvas*>(root->GetCachedNative());
    // The hook captures locals by reference, so it has to be removed before the test returns. It
    // is kept in a variable because removal needs the same delegate that was added.
    const Canvas::WillRenderCanvases hook([&] {
        ++calls;
        dirtyAtCall = int(native.GetBatchData().rebuildCount);
        image->SetColor(Color(1, 0, 0, 1));
    });
    Canvas::add_willRenderCanvases(hook);
    const uint32_t before = native.GetBatchData().rebuildCount;
    GetCanvasManager().UpdateAllCanvases();
    Canvas::remove_willRenderCanvases(hook);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(dirtyAtCall, int(before)) << "before the batches are built";
    GetCanvasManager().UpdateAllCanvases();
    EXPECT_EQ(calls, 1) << "removed";
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(calls, 1);
}

// Two updates run before the clean-up, so the second can use the method kept by the first, and one
// runs after it. Three calls mean that the subscription survived too; the log has to stay silent
// throughout.
TEST_F(ScriptCanvases, WillRenderCanvasesIsFoundAgainAfterTheClassTablesAreCleared)
{
    // The engine keeps the script method between frames; once the scripting layer
    // clears its class tables the kept method is stale and must be looked up again.
    int calls = 0;
    const Canvas::WillRenderCanvases hook([&] { ++calls; });
    Canvas::add_willRenderCanvases(hook);
    LogCapture log;
    GetCanvasManager().UpdateAllCanvases();
    GetCanvasManager().UpdateAllCanvases();
    RunScriptingClassesCleanups();
    GetCanvasManager().UpdateAllCanvases();
    Canvas::remove_willRenderCanvases(hook);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(ScriptCanvases, TextMeshColourIsStoredAsBytes)
{
    Ref<GameObject> go = New<GameObject>("Label");
    made.push_back(go);
    Ref<TextMesh> text = go->AddComponent<TextMesh>();
    ASSERT_TRUE(text);
    // Out-of-range components are limited first: 2 becomes 1 and -1 becomes 0. 0.5 * 255 = 127.5
    // is rounded to 128, so blue reads back as 128 / 255, about 0.502, and not as 0.5.
    text->set_color(Color(2.0f, -1.0f, 0.5f, 1.0f));
    const Color c = text->get_color();
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_EQ(c.b, 128.0f / 255.0f);
    EXPECT_EQ(c.a, 1.0f);
    text->set_text(String::New("Hello"));
    text->set_fontSize(20);
}

// The references keep the script wrappers alive after their components are destroyed, so the calls
// still reach an object and have to raise there, getter and setter alike. The game objects remain
// for TearDown.
TEST_F(ScriptCanvases, DestroyedComponentsRaiseTheEmptyNullReference)
{
    Ref<CanvasRenderer> image = NewRenderer("Image", root->get_gameObject());
    Ref<Canvas> kept = root;
    Object::DestroyImmediate(image);
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { image->SetAlpha(1.0f); }), "");
    Object::DestroyImmediate(kept);
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { kept->get_sortingOrder(); }), "");
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { kept->set_scaleFactor(2.0f); }), "");
}
} // namespace OrvanEngine::scripttest
