// Per-object state: intermediate renderers, render nodes, texture bindings and lightmap keywords.
#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/ObjectShaderState.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Checks the state that goes with an object on its way to being drawn: renderers submitted for a
// single render, render nodes built from cull results, texture slots with an expected dimension,
// and the lightmap keywords and textures. An IntermediateRenderers list owns what is added to it,
// and cull results refer to its entries by index, so the list must stay unchanged between culling
// and PrepareRenderNodeQueue. Lightmap indices first become a LightmapState, which
// SetLightmapState then puts into the pass context and the device's builtin slots.
TEST(IntermediateRenderers, ALayerOutsideTheRangeIsStoredAsZeroAndTheListOwnsItsRenderers)
{
    IntermediateRenderers list;
    struct Case
    {
        int layer, stored;
    };
    // Layers 0 to 31 are accepted; 32 and -1 are the first values outside on either side.
    for (const Case& c : {Case{5, 5}, Case{31, 31}, Case{32, 0}, Case{-1, 0}})
    {
        MeshIntermediateRenderer* r = new MeshIntermediateRenderer();
        r->Initialize(Matrix4x4f::identity, nullptr, PPtr<Material>(), c.layer, 1, true, 3);
        EXPECT_EQ(r->GetLayer(), c.stored) << c.layer;
        EXPECT_TRUE(r->IsVisible());
        list.Add(r);
    }
    EXPECT_EQ(list.Size(), 4u);
    // The argument is the size to keep, not the number to remove. Clear(2) on four entries leaves
    // two in either reading, but Clear(0) then leaves none, where removing zero would have left
    // two.
    list.Clear(2);
    EXPECT_EQ(list.Size(), 2u);
    list.Clear(0);
    EXPECT_EQ(list.Size(), 0u);
}

TEST(IntermediateRenderers, ACamerasSubmissionsAreCulledByItAndGoneAfterItRendered)
{
    // The hook stands in for a window of 100 by 100, so the camera has a screen size to work with.
    GetCameraHooks().screenSize = [](int& w, int& h) {
        w = 100;
        h = 100;
        return true;
    };
    const char* const components[] = {"Transform", "Camera", nullptr};
    GameObject* go = CreateGameObjectWithComponents("Eye", components);
    ASSERT_NE(go, nullptr);
    Camera* camera = go->QueryComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    Matrix4x4f ahead, behind;
    // The camera sits at the origin and looks along positive z, so +10 is in view and -10 is
    // behind it.
    ahead.SetTranslate(Vector3f(0, 0, 10));
    behind.SetTranslate(Vector3f(0, 0, -10));
    for (const Matrix4x4f* m : {&ahead, &behind})
    {
        MeshIntermediateRenderer* r = new MeshIntermediateRenderer();
        r->Initialize(*m, nullptr, PPtr<Material>(), 0, 1, true, 0);
        // The camera's list takes ownership, so the test doesn't delete the renderers. The one
        // ahead becomes entry 0, the one behind entry 1.
        camera->GetIntermediateRenderers().Add(r);
    }
    CullResults results;
    camera->Cull(results);
    ASSERT_TRUE(results.isCulled);
    ASSERT_EQ(results.visibleCameraIntermediate.size(), 1u);
    // The visible list holds indices into the camera's own list; 0 is the renderer ahead.
    EXPECT_EQ(results.visibleCameraIntermediate[0], 0u);
    GetCameraManager().RenderCameras(0);
    EXPECT_EQ(camera->GetIntermediateRenderers().Size(), 0u);
    DestroyGameObjectHierarchy(*go);
    // The hook is shared by the whole process, so it is taken back before other tests run.
    GetCameraHooks().screenSize = nullptr;
}

TEST(TextureBindings, ADimensionTheSlotDoesNotExpectIsLoggedAndStillBound)
{
    LogCapture log;
    // A new binding expects a 2D texture, as the message checked below shows.
    CheckedTextureBinding flat;
    SetTextureBinding(flat, 7, kTexDimCUBE, "_MainTex");
    EXPECT_EQ(flat.textureID, 7u);
    CheckedTextureBinding any;
    // A slot that expects any dimension takes the 3D texture without a message.
    any.expectedDimension = kTexDimAny;
    SetTextureBinding(any, 8, kTexDim3D, "_Volume");
    SetTextureBinding(flat, 0, 0, "_MainTex");   // unbinding is silent
    CheckedTextureBinding arrays;
    SetTextureBinding(arrays, 9, kTexDim2DArray, "_Layers");
    // Four bindings give two messages, in this order. The second says "any" because that is the
    // word the message uses for a 2D array.
    EXPECT_TRUE(log.ExpectMessages({"Error assigning cubemap texture to 2D texture property '_MainTex': Dimensions must match",
                                    "Error assigning any texture to 2D texture property '_Layers': Dimensions must match"}));
}

TEST(LightmapState, KeywordsAndTexturesFollowTheIndices)
{
    // A row holds the textures of one lightmap: colour and directionality here, and colour,
    // directionality and normal in the real-time triples. The numbers differ so that a mix-up
    // shows.
    const uint32_t pairs[1][2] = {{11, 12}};
    const uint32_t triples[1][3] = {{21, 22, 23}};
    LightmapTextures snapshot;
    snapshot.lightmaps = pairs;
    snapshot.lightmapCount = 1;
    snapshot.realtime = triples;
    snapshot.realtimeCount = 1;
    // Mode 2 selects the separate directional keyword; the next lightmap test uses mode 1 for the
    // combined one.
    snapshot.lightmapsMode = 2;
    struct Case
    {
        uint16_t staticIndex, dynamicIndex;
        uint32_t keywords;
        uint32_t lightmap, dynamicLightmap, dynamicNormal;
        const char* why;
    };
    // The keywords follow the index and not the texture found: static index 5 is past the single
    // entry, so it switches lightmaps on yet binds texture 0. 65534 means none for the static
    // index but not for the dynamic one.
    const Case cases[] = {
        {65535, 65535, kKeywordLightmapOff | kKeywordDynamicLightmapOff, 0, 0, 0, "no lightmaps: no directional keyword"},
        {65534, 65535, kKeywordLightmapOff | kKeywordDynamicLightmapOff, 0, 0, 0, "65534 counts as none"},
        {65534, 65534, kKeywordDirLightmapSeparate | kKeywordLightmapOff | kKeywordDynamicLightmapOn, 0, 0, 0,
         "a dynamic 65534 is a lightmap beyond the list: texture 0"},
        {0, 0, kKeywordDirLightmapSeparate | kKeywordLightmapOn | kKeywordDynamicLightmapOn, 11, 21, 23, "both in range"},
        {5, 65535, kKeywordDirLightmapSeparate | kKeywordLightmapOn | kKeywordDynamicLightmapOff, 0, 0, 0, "static beyond the list"},
    };
    for (const Case& c : cases)
    {
        // A new state for each row keeps textures of the row before from passing as results.
        LightmapState state;
        ComputeLightmapState(snapshot, c.staticIndex, c.dynamicIndex, state);
        EXPECT_EQ(state.keywords, c.keywords) << c.why;
        EXPECT_EQ(state.lightmap.textureID, c.lightmap) << c.why;
        EXPECT_EQ(state.dynamicLightmap.textureID, c.dynamicLightmap) << c.why;
        EXPECT_EQ(state.dynamicNormal.textureID, c.dynamicNormal) << c.why;
    }
}
} // namespace

namespace
{
// At namespace scope so that the cleanup lambda, which captures nothing, can count in it.
int s_Cleanups = 0;

TEST(LightmapState, TheKeywordsGoIntoThePassContextAndTheTexturesIntoTheBuiltinSlots)
{
    ShaderTestDevice device;
    const uint32_t pairs[1][2] = {{11, 12}};
    const uint32_t triples[1][3] = {{21, 22, 23}};
    LightmapTextures snapshot;
    snapshot.lightmaps = pairs;
    snapshot.lightmapCount = 1;
    snapshot.realtime = triples;
    snapshot.realtimeCount = 1;
    snapshot.lightmapsMode = 1;
    PassRenderContext context;
    // Tells whether the context has a keyword by building a set with that keyword alone and
    // comparing both words of the two sets bit by bit.
    auto has = [&](const char* name) {
        ShaderKeywordSet one;
        one.Enable(ShaderKeywords::GetOrCreate(name));
        return (context.keywords.words[0] & one.words[0]) != 0 || (context.keywords.words[1] & one.words[1]) != 0;
    };
    context.keywords.Enable(ShaderKeywords::GetOrCreate("FOG_LINEAR"));
    SetLightmapState(snapshot, 0, 0, context);
    EXPECT_TRUE(has("LIGHTMAP_ON"));
    EXPECT_TRUE(has("DIRLIGHTMAP_COMBINED"));
    EXPECT_TRUE(has("DYNAMICLIGHTMAP_ON"));
    EXPECT_FALSE(has("LIGHTMAP_OFF"));
    EXPECT_TRUE(has("FOG_LINEAR"));   // other keywords stay
    // A reference, so the values read after the second SetLightmapState call are the device's
    // current ones.
    const BuiltinShaderValues& values = device.GetBuiltinValues();
    EXPECT_EQ(values.textures[10].textureID, 11u);
    EXPECT_EQ(values.textures[11].textureID, 12u);
    EXPECT_EQ(values.textures[12].textureID, 21u);
    EXPECT_EQ(values.textures[13].textureID, 22u);   // combined directional: the directionality too
    EXPECT_EQ(values.textures[12].dimension, kTexDim2D);

    // The next object has no lightmaps: the keywords flip and the slots are left alone.
    SetLightmapState(snapshot, 65535, 65535, context);
    EXPECT_TRUE(has("LIGHTMAP_OFF"));
    EXPECT_TRUE(has("DYNAMICLIGHTMAP_OFF"));
    // ON and OFF are a pair, so setting one has to clear the other; otherwise keywords of the
    // object before would pile up.
    EXPECT_FALSE(has("LIGHTMAP_ON"));
    EXPECT_FALSE(has("DIRLIGHTMAP_COMBINED"));
    EXPECT_EQ(values.textures[10].textureID, 11u);

    SetLightmapDecodeValues(Vector4f(2, 1, 0, 0), Vector4f(4, 2, 0, 0), context);
    const int at = context.properties.FindPropertyIndex(FastPropertyName::GetOrCreate("orvan_DynamicLightmap_HDR"), ShaderPropertySheet::kVector);
    // A missing property gives a negative index, which must not reach GetVectorAt.
    ASSERT_GE(at, 0);
    // 4 comes from the second vector passed in, the one for dynamic lightmaps.
    EXPECT_EQ(context.properties.GetVectorAt(at).x, 4.0f);
}

TEST(RenderNodeQueue, RenderersWithoutANodeLeaveNoGapAndClearingCleansEachNodeOnce)
{
    IntermediateRenderers list;
    Matrix4x4f ahead;
    ahead.SetTranslate(Vector3f(0, 0, 10));
    // A mesh renderer whose mesh is gone makes no node; a plain one does.
    struct Plain : IntermediateRenderer
    {
    };
    MeshIntermediateRenderer* meshless = new MeshIntermediateRenderer();
    meshless->Initialize(ahead, nullptr, PPtr<Material>(), 0, 1, true, 0);
    Plain* first = new Plain();
    first->Initialize(ahead, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), PPtr<Material>(), 2, 1, true);
    Plain* second = new Plain();
    second->Initialize(ahead, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), PPtr<Material>(), 3, 1, true);
    // The meshless renderer goes in the middle, where a skipped entry would leave a hole between
    // the two nodes.
    list.Add(first);
    list.Add(meshless);
    list.Add(second);

    CullResults results;
    RenderNodeQueue queue;
    PrepareRenderNodeQueue(results, queue, &list);
    EXPECT_EQ(queue.Size(), 0u);   // nothing visible: nothing made

    for (uint32_t i = 0; i < 3; ++i)
        results.visibleCameraIntermediate.push_back(i);
    PrepareRenderNodeQueue(results, queue, &list);
    ASSERT_EQ(queue.Size(), 2u);
    EXPECT_EQ(queue.GetNode(0).renderer, first);
    // The renderer's visible index is 2 but its node index is 1, so one can't be used as the
    // other.
    EXPECT_EQ(queue.GetNode(1).renderer, second);
    EXPECT_EQ(queue.GetNode(1).layer, 3u);
    // The local box is centred at 0 and the matrix moves it by 10 in z.
    EXPECT_EQ(queue.GetNode(1).worldBounds.m_Center.z, 10.0f);

    s_Cleanups = 0;
    for (size_t i = 0; i < queue.Size(); ++i)
        queue.GetNode(i).cleanup = [](RenderNodeQueue&, size_t) { ++s_Cleanups; };
    queue.Clear();
    EXPECT_EQ(s_Cleanups, 2);
    EXPECT_EQ(queue.Size(), 0u);
    // The queue is already empty, so no cleanup may run again and the count stays 2.
    queue.Clear();
    EXPECT_EQ(s_Cleanups, 2);
}
} // namespace
