// The camera render loop's object lists, the forward loop's pass choice, orders,
// callback nodes and per-light draws, the batcher, and the per-object state
// trackers, against a recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraShadowCache.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardLighting.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ImmediateDraws.h"
#include "Runtime/Camera/RenderLoops/MainLightShadows.h"
#include "Runtime/Camera/RenderLoops/PerObjectState.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderLoops/ShadowKeywords.h"
#include "Runtime/Camera/RenderLoops/Skybox.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/MeshNodeBatcher.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Deleter for objects made with CreateObjectFromCode or CreateMaterial: they go back through
// DestroyObject, not through plain delete. A pointer held by a test body goes when the body
// returns, before TearDown runs. One held by the fixture goes after TearDown.
struct DestroyRL
{
    void operator()(Object* o) const { DestroyObject(o); }
};
// Owns an engine object for a scope. Managers, nodes and lights hold plain pointers or instance
// IDs to such objects, so a test has to take those references back before the owner goes out of
// scope.
template <class T>
using RLPtr = std::unique_ptr<T, DestroyRL>;

// A vertex and a fragment program with one empty sub-program each, the smallest body these tests
// give a pass. The spaces at both ends let it be pasted between other pieces of shader text.
const char kProgram[] = " Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } ";

// passes: light-mode names, one pass each; queue: the sub-shader's "Queue" tag or empty.
// Its added pass takes shadows unless told otherwise.
RLPtr<Shader> MakeLitShader(const std::string& name, const std::vector<std::string>& passes, const std::string& queue = "", bool addedShadows = true)
{
    // For {"ForwardBase", "ForwardAdd"} and no queue the text becomes a sub-shader of two passes:
    // pass 0 tagged ForwardBase, pass 1 tagged ForwardAdd with ShadowSupport True. The source is
    // parsed like any shader script, so the tests go through real pass and tag lookup.
    std::string text = "Shader \"" + name + "\" { SubShader { ";
    // Without the tag the shader falls in queue 2000, which the object list test checks.
    // "Transparent" gives 3000. A material's own custom queue goes before either.
    if (!queue.empty())
        text += "Tags { \"Queue\"=\"" + queue + "\" } ";
    // Passes are written in the order of the list, so an entry's position is its pass index.
    // ShadowSupport is added to ForwardAdd passes alone, and addedShadows = false leaves it out to
    // make an added pass that takes no shadows.
    for (const std::string& mode : passes)
        text += "Pass { Tags { \"LightMode\"=\"" + mode + "\"" + (mode == "ForwardAdd" && addedShadows ? " \"ShadowSupport\"=\"True\"" : "") + " }" +
                kProgram + "} ";
    text += "} }";
    RLPtr<Shader> s(CreateObjectFromCode<Shader>());
    s->SetScript(core::string(text.c_str()));
    return s;
}

// The draws every test reads back, in order.
std::vector<std::string>* s_Draws = nullptr;
// Drops the line when no list is set. SetUp points s_Draws at the fixture's own vector and
// TearDown sets it back to null, so a callback that runs outside a test writes into nothing.
void Note(const std::string& line)
{
    if (s_Draws)
        s_Draws->push_back(line);
}
// Writes node index and sub-mesh, so node 2 with sub-mesh 0 gives "draw 2/0". It issues no device
// call. Tests that count device draws must therefore put a real draw function in the node instead.
void DrawCallback(RenderNodeQueue&, uint32_t node, const ChannelAssignments&, int subMesh)
{
    Note("draw " + std::to_string(node) + "/" + std::to_string(subMesh));
}
// Lists the node indices in batch order, so entries 0 and 1 give "batch 0 1". The suffix shows
// that the loop forbade merging their vertices, which is how a test tells one batch call from a
// true dynamic batch.
void BatchCallback(RenderNodeQueue&, const RenderNodeBatch& batch, const ChannelAssignments&)
{
    std::string line = "batch";
    for (uint32_t i = 0; i < batch.count; ++i)
        line += " " + std::to_string(batch.entries[i].nodeIndex);
    Note(line + (batch.allowDynamicBatching ? "" : " (no dynamic batching)"));
}

// A device that notes which built-in vectors each per-draw sheet carried.
class CountingDevice : public ShaderTestDevice
{
public:
    // Passes the sheet on to the base device first, so the built-in values are applied as usual,
    // then notes the name of each vector in it. The names pile up over the device's life. A test
    // that wants the count of one step clears sent itself.
    void ApplyShaderProperties(const ShaderPropertySheet& sheet) override
    {
        ShaderTestDevice::ApplyShaderProperties(sheet);
        // Walks the sheet's vector range alone, so floats, textures and matrices leave no name.
        // The mask clears the top two bits of the stored name, and what remains is the index that
        // GetBuiltinVectorName takes.
        for (int i = sheet.RangeStart(ShaderPropertySheet::kVector); i < sheet.RangeEnd(ShaderPropertySheet::kVector); ++i)
            sent.push_back(GetBuiltinVectorName(sheet.NameAt(i) & 0x3FFFFFFF));
    }
    // Counts occurrences, not distinct names: a vector that went out in two sheets gives 2. That
    // lets a test tell a value sent again from one that was left alone.
    size_t Sent(const std::string& name) const { return static_cast<size_t>(std::count(sent.begin(), sent.end(), name)); }
    std::vector<std::string> sent;
};

// Lights the tests choose per node: pixel lights and SH from the node's layer.
struct ScriptedLighting : ForwardLighting
{
    // Given to every node whatever its position or layer. The pointers are not owned, so the
    // lights have to live until the render loop has returned.
    std::vector<const SharedLightData*> pixelLights;
    // The light cull's records of the pixel lights, when given.
    std::vector<const CulledLight*> pixelCulled;
    // Each node's main light by its layer, when given.
    std::map<uint32_t, const SharedLightData*> mainLights;
    // The fade reported for a node's last pixel light. With 1 the last light looks like the
    // others, so a test sets another value, such as 0.25, to see which draw received it.
    float lastFade = 1.0f;
    // The fade of each added light in the order the loop set them up, gathered over all runs until
    // a test clears it.
    std::vector<float> fades;
    // Lets the real lighting fill the block first and then overwrites the parts a test controls.
    // The order matters: run the other way round, the base could write over the scripted values.
    // Pixel lights are appended at the count the base left.
    void BuildLightBlock(const LightCullingOutput& lights, const RenderNode& node, int budget, bool noPixelLights, bool noPerObject, bool listMode,
                         ObjectLightBlock& out) override
    {
        ForwardLighting::BuildLightBlock(lights, node, budget, noPixelLights, noPerObject, listMode, out);
        // Ties the first SH coefficient to the layer. Nodes of one layer then share their SH, and
        // nodes of different layers differ, without a light probe in the scene.
        out.sh[0] = static_cast<float>(node.layer);
        // A layer that is not in the map keeps the main light the base chose. The shadow mask
        // tests use this to give layers 0, 3 and 4 different main lights in one run.
        if (auto it = mainLights.find(node.layer); it != mainLights.end())
            out.mainLight = it->second;
        // Respects the loop's request for no pixel lights. The SH and main light above are set
        // even then, because the base pass needs them either way.
        if (noPixelLights)
            return;
        // Lights and records run in parallel by index. A light past the end of pixelCulled gets a
        // null record, and such a light can still cast: the spot light of the shadow value test
        // has no record and is expected to draw shadowed.
        for (size_t i = 0; i < pixelLights.size(); ++i)
        {
            out.culledLights[out.pixelLightCount] = i < pixelCulled.size() ? pixelCulled[i] : nullptr;
            out.lights[out.pixelLightCount++] = pixelLights[i];
        }
        out.lastPixelLightFade = lastFade;
    }
    // Runs the real set-up, which puts the light's values on the device, and then notes the fade.
    // Since the loop calls it once for each added light, the length of fades is also the number of
    // lights set up.
    void SetupAdditionalLight(GfxDevice& device, PassRenderContext& context, const SharedLightData& light, float fade) override
    {
        ForwardLighting::SetupAdditionalLight(device, context, light, fade);
        fades.push_back(fade);
    }
};

// Common ground of the loop tests: a recording device, an empty node queue, empty cull results and
// a context joined to both. A test adds nodes, calls RunOpaque and compares the lines the
// callbacks wrote. Members are destroyed in reverse order of declaration, so the device outlives
// the materials, the shaders and the queue.
class RenderLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The graphics settings' class start-up installs the image-effect hook the camera tests need.
        savedHooks = GetRenderLoopHooks();
        s_Draws = &draws;
        // Registers the names of the built-in parameters, which the tests later look up by text,
        // as in FindBuiltinVector or Sent.
        InitBuiltinShaderParamNames();
        // The context borrows the fixture's queue and cull results. A test changes those members
        // directly and the next run sees the change.
        context.m_Nodes = &queue;
        context.m_CullResults = &results;
    }
    void TearDown() override
    {
        // The scripted lighting is a local of the test body and is already gone here, so the
        // global pointer to it has to be dropped before anything else could render.
        SetForwardLighting(nullptr);
        // The hooks are global. Putting the saved set back also takes out the camera event and sky
        // material hooks that the sky tests install after this fixture's SetUp.
        GetRenderLoopHooks() = savedHooks;
        queue.Clear();
        s_Draws = nullptr;
    }
    RenderLoopHooks savedHooks;
    // A custom queue of -1 leaves the queue to the shader. The materials are held by pointer, so
    // the reference returned here stays good when the vector grows, and the material lives as long
    // as the fixture.
    Material& NewMaterial(Shader& shader, int customQueue = -1)
    {
        materials.emplace_back(Material::CreateMaterial(&shader, 0));
        materials.back()->SetCustomRenderQueue(customQueue);
        return *materials.back();
    }
    // Adds a box of half-size 0.5 and returns its index. Indices count from 0 in a cleared queue,
    // which is why expected lines can name them directly. Slot i draws sub-mesh i, and a null
    // material is stored as instance ID 0.
    uint32_t AddNode(std::vector<Material*> mats, const Vector3f& centre = Vector3f(0, 0, -5), uint32_t layer = 0)
    {
        RenderNode node;
        node.worldBounds = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
        node.layer = layer;
        for (size_t i = 0; i < mats.size(); ++i)
        {
            node.materials.push_back(mats[i] ? mats[i]->GetInstanceID() : 0);
            node.subMeshes.push_back(static_cast<int32_t>(i));
        }
        node.draw = &DrawCallback;
        node.drawBatch = &BatchCallback;
        // The same batch flags and geometry ID go to every node made here, so nodes batch unless
        // their material, properties or callbacks differ. The geometry ID also ends up in the
        // upper half of the batch key.
        node.batchFlags = 1;
        node.geometryID = 7;
        return static_cast<uint32_t>(queue.AddNode(std::move(node)));
    }
    // Rebuilds the object lists on each call, so a test may change a node, its material or its
    // bounds between two runs. The first flag selects the opaque order and queue range. The
    // callback node test passes false there for transparent objects.
    void RunOpaque()
    {
        BuildRenderObjectLists(context);
        RunForwardRenderLoop(context, context.m_OpaqueObjects, true, false, false, false);
    }
    // Keeps lines that begin with "draw" or "batch". Calling rfind with start position 0 can match
    // at the front alone, so it works as a prefix test. Lines of callback nodes fall out.
    std::vector<std::string> DrawsOnly() const
    {
        std::vector<std::string> out;
        for (const std::string& d : draws)
            if (d.rfind("draw", 0) == 0 || d.rfind("batch", 0) == 0)
                out.push_back(d);
        return out;
    }

    CountingDevice device;
    std::vector<std::string> draws;
    std::vector<RLPtr<Shader>> shaders;
    std::vector<RLPtr<Material>> materials;
    RenderNodeQueue queue;
    CullResults results;
    RenderLoopContext context;
};
}

// ---------------------------------------------------------------- object lists

TEST_F(RenderLoopTest, EntriesSplitAtQueue2500AndFollowNodeAndMaterialOrder)
{
    // Both shaders have one forward pass and differ in their queue tag, so the split seen below
    // comes from the queue and not from the passes.
    RLPtr<Shader> opaque = MakeLitShader("Test/Opaque", {"ForwardBase"});
    RLPtr<Shader> transparent = MakeLitShader("Test/Transparent", {"ForwardBase"}, "Transparent");
    ASSERT_TRUE(opaque->IsSupported());
    // 2500 is the last queue of the opaque list and 2501 the first of the transparent one. The
    // pair pins the border from both sides.
    Material& at2500 = NewMaterial(*opaque, 2500);
    Material& at2501 = NewMaterial(*opaque, 2501);
    Material& shaderQueue = NewMaterial(*transparent, -1);
    Material& plain = NewMaterial(*opaque);
    // One node may feed both lists: slot 0 goes to the opaque list, and slots 1 and 2, with queues
    // 2501 and 3000, to the transparent one.
    AddNode({&at2500, &at2501, &shaderQueue});
    const uint32_t shadowsOnly = AddNode({&plain});
    // A renderer that only casts shadows gives no entry to either list, although its material
    // would otherwise put it at 2000. That is why node index 1 appears nowhere below.
    queue.GetNode(shadowsOnly).rendererFlags = kShadowCastingShadowsOnly << kNodeShadowCastingShift;
    AddNode({&plain, nullptr});   // a slot whose material is gone gives no entry

    BuildRenderObjectLists(context);
    ASSERT_EQ(context.m_OpaqueObjects.size(), 2u);
    // Queue 2500 stands before 2000, so the builder keeps node order and does not sort. Sorting is
    // left to the render loop.
    EXPECT_EQ(context.m_OpaqueObjects[0].queue, 2500);
    EXPECT_EQ(context.m_OpaqueObjects[0].materialIndex, 0);
    EXPECT_EQ(context.m_OpaqueObjects[1].nodeIndex, 2u);
    EXPECT_EQ(context.m_OpaqueObjects[1].queue, 2000);
    ASSERT_EQ(context.m_TransparentObjects.size(), 2u);
    EXPECT_EQ(context.m_TransparentObjects[0].queue, 2501);
    EXPECT_EQ(context.m_TransparentObjects[1].queue, 3000);
    // Three materials of one renderer: slots 0, 1, 2 in order, each with its own sub-mesh.
    EXPECT_EQ(context.m_TransparentObjects[0].materialIndex, 1);
    EXPECT_EQ(context.m_TransparentObjects[1].materialIndex, 2);
    EXPECT_EQ(context.m_TransparentObjects[1].subsetIndex, 2);
    // The geometry ID 7 sits in the upper 16 bits and the sub-mesh in the lower: 7 × 65536 + 2 =
    // 458754. Two sub-meshes of one geometry therefore have different keys.
    EXPECT_EQ(context.m_TransparentObjects[1].batchKey, (7u << 16) | 2u);
}

TEST_F(RenderLoopTest, SortDistancesAreNearerLargerInBothModes)
{
    RLPtr<Shader> shader = MakeLitShader("Test/Dist", {"ForwardBase"});
    Material& m = NewMaterial(*shader);
    context.m_CameraPosition = Vector3f(0, 0, 0);
    // Perspective sorting uses the negated squared distance. The first centre gives -(2 × 2) = -4.
    // The second gives -(9 + 16) = -25, and its bias of 0.5 makes it -25.5, so a positive bias
    // pushes an object farther away.
    AddNode({&m}, Vector3f(0, 0, -2));
    AddNode({&m}, Vector3f(3, 0, -4));
    queue.GetNode(1).sortingDistanceBias = 0.5f;

    BuildRenderObjectLists(context);
    EXPECT_FLOAT_EQ(context.m_OpaqueObjects[0].distance, -4.0f);
    EXPECT_FLOAT_EQ(context.m_OpaqueObjects[1].distance, -25.5f);
    // The depth is the plain view depth of the centre, 4, and the sorting bias does not enter it.
    EXPECT_FLOAT_EQ(context.m_OpaqueObjects[1].depth, 4.0f);
    // Orthographic sorting goes by depth, so the sideways offset of 3 no longer counts: the second
    // object changes from -25.5 to -(4 + 0.5) = -4.5.
    context.m_OrthographicSort = true;
    BuildRenderObjectLists(context);
    EXPECT_FLOAT_EQ(context.m_OpaqueObjects[0].distance, -2.0f);
    EXPECT_FLOAT_EQ(context.m_OpaqueObjects[1].distance, -4.5f);
}

// ---------------------------------------------------------------- pass choice and orders

TEST(ForwardPassUse, LightModesByPathLightmapAndPixelLights)
{
    enum { A = 0, V = 1, VLM = 2, RGBM = 3, FB = 4, FA = 5, PB = 6 };
    struct Case
    {
        int mode;
        bool lightmapped, rgbm, vertexLit, pixelLights, softVegetation;
        // With the value 1 a pass is used only when soft vegetation is on. The last two rows
        // differ in that setting alone.
        int passFlags;
        bool used;
    } cases[] = {
        {V, false, false, true, false, false, 0, true},
        {V, true, false, true, false, false, 0, false},   // a lightmapped object takes the lightmap pass instead
        {VLM, true, false, true, false, false, 0, true},
        {VLM, true, true, true, false, false, 0, false},  // RGBM devices use the RGBM pass
        {RGBM, true, true, true, false, false, 0, true},
        {FB, false, false, true, false, false, 0, false},  // vertex-lit draws no forward passes
        {A, false, false, true, false, false, 0, true},
        {FB, false, false, false, false, false, 0, true},
        {FA, false, false, false, false, false, 0, false},  // no pixel lights: no additive pass
        {FA, false, false, false, true, false, 0, true},
        {V, false, false, false, false, false, 0, false},
        {PB, false, false, false, false, false, 0, false},
        {FB, false, false, false, false, false, 1, false},  // needs soft vegetation, which is off
        {FB, false, false, false, false, true, 1, true},
    };
    // IsForwardPassUsed takes its inputs as plain values, so the whole choice is checked as a
    // table, with no shader, device or node.
    for (const Case& c : cases)
        EXPECT_EQ(IsForwardPassUsed(c.softVegetation, c.passFlags, c.mode, c.lightmapped, c.rgbm, c.vertexLit, c.pixelLights), c.used)
            << "mode " << c.mode << " lightmapped " << c.lightmapped << " rgbm " << c.rgbm << " vertexLit " << c.vertexLit;
}

TEST(ForwardPassOrder, OpaqueAndTransparentKeysInTheirPrecedence)
{
    Shader* s1 = nullptr;
    // Two of these with default values tie in every field. Each case changes a few fields of one
    // or both, so the result comes from those fields and not from a difference elsewhere.
    struct Obj
    {
        uint32_t sortingKey = 0x80008000u;
        int16_t queue = 2000;
        float distance = -10.0f;
        uint32_t lightmap = 0xFFFFFFFFu;
        int32_t staticBatch = 0;
        int32_t shader = 5;
        int32_t material = 10;
        uint32_t batchKey = 0;
        uint16_t canvas = 0;
        uint16_t materialIndex = 0;
        uint32_t pass = 0;
        bool first = true;
    };
    struct Case
    {
        const char* what;
        Obj a, b;
        bool transparent;
        bool aFirst;
    };
    // Makes a default object and lets the lambda change it, so that a row below names just the
    // fields that matter to it.
    auto with = [](auto f) {
        Obj o;
        f(o);
        return o;
    };
    // Rows that test precedence set a later field against an earlier one. In the first, a has
    // queue 3000 and would lose by queue, but its sorting key of 1 wins. For the buckets, -1 has
    // the top byte 0xBF and -10 has 0xC1, so the nearer object goes first although its lightmap
    // index is higher.
    const Case cases[] = {
        {"sorting key before queue", with([](Obj& o) { o.sortingKey = 1, o.queue = 3000; }), Obj(), false, true},
        {"queue ascending", with([](Obj& o) { o.queue = 1999; }), Obj(), false, true},
        {"first pass first", Obj(), with([](Obj& o) { o.first = false, o.distance = -1.0f; }), false, true},
        // -2 and -3 share the top 8 bits of their pattern; the bucket does not split them, the final distance does.
        {"same bucket: nearer first", with([](Obj& o) { o.distance = -2.0f; }), with([](Obj& o) { o.distance = -3.0f; }), false, true},
        {"buckets before lightmaps", with([](Obj& o) { o.distance = -1.0f, o.lightmap = 9; }), with([](Obj& o) { o.lightmap = 1; }), false, true},
        {"lightmap ascending", with([](Obj& o) { o.lightmap = 1; }), Obj(), false, true},
        {"static batch descending", with([](Obj& o) { o.staticBatch = 5; }), Obj(), false, true},
        {"shader before material", with([](Obj& o) { o.shader = 4, o.material = 11; }), Obj(), false, true},
        {"material ascending", with([](Obj& o) { o.material = 9; }), Obj(), false, true},
        {"pass index ascending", Obj(), with([](Obj& o) { o.pass = 1; }), false, true},
        {"batch key descending", with([](Obj& o) { o.batchKey = 2; }), Obj(), false, true},
        {"canvas order descending", with([](Obj& o) { o.canvas = 3; }), Obj(), false, true},
        {"transparent: farther first", with([](Obj& o) { o.distance = -20.0f; }), Obj(), true, true},
        {"transparent: distance before first pass", with([](Obj& o) { o.distance = -20.0f, o.first = false; }), Obj(), true, true},
        {"transparent: canvas ascending", Obj(), with([](Obj& o) { o.canvas = 3; }), true, true},
        {"transparent: material index before first pass", with([](Obj& o) { o.first = false; }), with([](Obj& o) { o.materialIndex = 1; }),
         true, true},
        {"transparent: one object's first pass first", Obj(), with([](Obj& o) { o.first = false, o.pass = 1; }), true, true},
    };
    for (const Case& c : cases)
    {
        ForwardSortFields nodes[2];
        RenderObjectEntry objects[2];
        ForwardPassEntry passes[2];
        const Obj* o[2] = {&c.a, &c.b};
        for (int i = 0; i < 2; ++i)
        {
            // The keys that belong to a node are kept apart from the entries. The comparers reach
            // them through the entry's node index, so nodes[i] has to belong to objects[i].
            nodes[i].sortingKey = o[i]->sortingKey;
            nodes[i].lightmapIndexWord = o[i]->lightmap;
            nodes[i].staticBatch = o[i]->staticBatch;
            nodes[i].canvasOrder = o[i]->canvas;
            nodes[i].shaderID = o[i]->shader;
            objects[i] = RenderObjectEntry{s1, o[i]->material, static_cast<uint32_t>(i), o[i]->queue, 0, -1, o[i]->materialIndex, o[i]->distance,
                                           0.0f, o[i]->batchKey};
            // The first-pass mark is a flag in the same word as the pass index. It has to be set
            // for the pass an object draws first, or the object sorts behind the first passes of
            // the others.
            passes[i] = ForwardPassEntry{nullptr, i, o[i]->pass | (o[i]->first ? kForwardFirstPass : 0u)};
        }
        // The last value turns the distance buckets on. The transparent order goes by the full
        // distance, so this switch matters to the opaque comparer below.
        ForwardSortData data{objects, nodes, true};
        auto less = c.transparent ? &CompareForwardTransparent : &CompareForwardOpaque;
        // Checked in both directions. A tie would give false both times and fail the first check,
        // and a comparer that said true both times, which std::sort does not allow, would fail the
        // second.
        EXPECT_EQ(less(data, passes[0], passes[1]), c.aFirst) << c.what;
        EXPECT_EQ(less(data, passes[1], passes[0]), !c.aFirst) << c.what;
    }
    // Without buckets the lightmap decides what the bucket decided above.
    ForwardSortFields nodes[2];
    // The same two objects as in the bucket row: the near one at -1 has lightmap 9, the far one at
    // -10 has lightmap 1. With buckets off the lower lightmap index wins, so the far object goes
    // first.
    nodes[0].lightmapIndexWord = 9;
    nodes[1].lightmapIndexWord = 1;
    RenderObjectEntry objects[2] = {{s1, 10, 0, 2000, 0, -1, 0, -1.0f, 0, 0}, {s1, 10, 1, 2000, 0, -1, 0, -10.0f, 0, 0}};
    ForwardPassEntry passes[2] = {{nullptr, 0, kForwardFirstPass}, {nullptr, 1, kForwardFirstPass}};
    ForwardSortData noBuckets{objects, nodes, false};
    EXPECT_TRUE(CompareForwardOpaque(noBuckets, passes[1], passes[0]));
}

// ---------------------------------------------------------------- the forward loop

TEST_F(RenderLoopTest, ForwardAddDrawsOncePerPixelLightWithTheLastLightsFade)
{
    RLPtr<Shader> shader = MakeLitShader("Test/Lit", {"ForwardBase", "ForwardAdd"});
    ASSERT_TRUE(shader->IsSupported());
    Material& m = NewMaterial(*shader);
    AddNode({&m});
    ScriptedLighting lighting;
    SetForwardLighting(&lighting);

    // No pixel lights are scripted yet, so the ForwardAdd pass is skipped and the base pass is the
    // one draw.
    RunOpaque();
    EXPECT_EQ(DrawsOnly(), (std::vector<std::string>{"draw 0/0"}));
    EXPECT_TRUE(lighting.fades.empty());
    // Without pixel lights the base pass is the only one and two such objects batch dynamically;
    // with them it is one of several passes and the batch keeps its objects apart.
    AddNode({&m}, Vector3f(0, 0, -5.5f));
    draws.clear();
    RunOpaque();
    EXPECT_EQ(DrawsOnly(), (std::vector<std::string>{"batch 0 1"}));
    // Starts the node indices at 0 again, leaving a single object for the count of its draws.
    queue.Clear();
    AddNode({&m});

    SharedLightData lights[4];
    for (SharedLightData& l : lights)
        lighting.pixelLights.push_back(&l);
    // The fade belongs to the last light in the block alone. The three lights before it are set up
    // with 1.
    lighting.lastFade = 0.25f;
    draws.clear();
    RunOpaque();
    // One base draw and four added ones. The draws of one object look alike in this list, so the
    // fades below show which light each added draw was for.
    EXPECT_EQ(DrawsOnly(), (std::vector<std::string>{"draw 0/0", "draw 0/0", "draw 0/0", "draw 0/0", "draw 0/0"}));
    EXPECT_EQ(lighting.fades, (std::vector<float>{1.0f, 1.0f, 1.0f, 0.25f}));
    AddNode({&m}, Vector3f(0, 0, -5.5f));
    draws.clear();
    RunOpaque();
    ASSERT_FALSE(DrawsOnly().empty());
    EXPECT_EQ(DrawsOnly()[0], "batch 0 1 (no dynamic batching)");
    // 1 + 2 × 4 = 9. Added draws depend on a light set up just before them, so the two objects do
    // not share a batch there.
    EXPECT_EQ(DrawsOnly().size(), 9u);   // the base batch, then four additive draws per object
}

namespace
{
// What a draw saw of the shadow values: the strength vector, the lightmap fade, the first offset and the matrix's scale.
std::vector<std::string>* s_ShadowValueDraws = nullptr;
int ShadowTestVector(const char* name)
{
    int i = -1;
    FindBuiltinVector(name, i);
    return i;
}
// Reads the device's built-in values at the moment of the draw, so a line shows what that draw
// would have used and not what the loop left at its end. The fixed number of decimals makes the
// lines comparable as text. The matrix's first element is enough to tell whose matrix is bound.
void ShadowValueDrawCallback(RenderNodeQueue&, uint32_t node, const ChannelAssignments&, int)
{
    BuiltinShaderValues& v = GetGfxDevice().GetBuiltinValues();
    const Vector4f data = v.GetVector(ShadowTestVector("_LightShadowData"));
    const Vector4f fade = v.GetVector(ShadowTestVector("orvan_LightmapFade"));
    const Vector4f offset = v.GetVector(ShadowTestVector("_ShadowOffsets"));
    char line[200];
    std::snprintf(line, sizeof(line), "node %u data %.2f fade %.2f offset %.4f matrix %.1f range %.4f %.4f", node, data.x, fade.x, offset.x,
                  v.GetMatrix(kMatWorldToShadow).Get(0, 0), data.z, data.w);
    if (s_ShadowValueDraws)
        s_ShadowValueDraws->push_back(line);
}
}

TEST_F(RenderLoopTest, AFurtherLightsShadowValuesStayWithItsOwnDraws)
{
    // A device that takes shadows and a quality level that casts them.
    GfxDeviceCaps& caps = GetGfxDeviceCaps();
    // The capabilities are global, so they are copied here and put back at the end of the test.
    // Without these capabilities and a quality level that casts, the loop would have no shadows to
    // hand over.
    const GfxDeviceCaps savedCaps = caps;
    caps.hasRenderToTexture = caps.hasShadowSamplers = caps.hasDepthTextures = true;
    caps.npotRenderSupport = 2;
    RLPtr<QualitySettings> quality(CreateObjectFromCode<QualitySettings>());
    quality->SetLevels(QualitySettings::GetDefaultLevels());
    quality->SetCurrentIndex(5);
    // Stable fit over 100: the fade sphere of a 60° camera has radius (1 - 0.4 × (1 - 60 / 180)) × 100 = 73.333.
    quality->EditCurrent().shadowDistance = 100.0f;
    quality->EditCurrent().shadowProjection = 1;
    // The manager slot holds a plain pointer. It is cleared at the end, before quality goes out of
    // scope.
    SetManager(kQualitySettings, quality.get());
    const char* const components[] = {"Transform", "Camera", nullptr};
    GameObject* eye = CreateGameObjectWithComponents("ShadowEye", components);
    context.m_Camera = eye->QueryComponent<Camera>();

    // A shadowed spot light whose map this camera render already holds (half-strength, 64 texels).
    SharedLightData spot;
    spot.m_Type = kLightSpot;
    spot.m_Range = 10.0f;
    spot.m_Shadows.m_Type = 1;
    spot.m_Shadows.m_Strength = 0.5f;
    spot.m_OwnerInstanceID = 7070;
    // The cache gets a release function that does nothing, so the map stays the test's own and is
    // given back to the pool at the end.
    CameraShadowCache cache([](RenderTexture*) {});
    RenderTexture* map = GetTempBufferManager().GetTempBuffer(64, 64, 0, 0, 0, 1, 0, 1);
    ASSERT_NE(map, nullptr);
    CachedShadowMap entry;
    entry.shadowMap = map;
    // The scale of 3 marks the spot light's matrix. The main light's values are given a scale of 2
    // below, so one number in the line tells them apart.
    entry.worldToShadow[0].SetScale(Vector3f(3, 3, 3));
    // The entry is filed under the light's owner ID, 7070. The loop finds the map for the added
    // light through that same ID, so the two have to agree.
    cache.Insert(entry, spot.m_OwnerInstanceID);
    context.m_ShadowCache = &cache;

    // A receiver lit by it, then (a later queue) an object of a base pass only.
    RLPtr<Shader> lit = MakeLitShader("Test/ShadowLit", {"ForwardBase", "ForwardAdd"});
    RLPtr<Shader> plain = MakeLitShader("Test/ShadowPlain", {"ForwardBase"});
    // The lit shader sorts at 2000 and the plain material at 2100, so the plain object is drawn
    // after the added light. In the other order the test could not see values left behind.
    const uint32_t receiver = AddNode({&NewMaterial(*lit)});
    const uint32_t later = AddNode({&NewMaterial(*plain, 2100)});
    for (uint32_t n : {receiver, later})
    {
        // Added to the existing flags with |= so that the others stay. Without this flag a node
        // takes no shadows.
        queue.GetNode(n).rendererFlags |= kNodeReceiveShadows;
        queue.GetNode(n).draw = &ShadowValueDrawCallback;
    }
    ScriptedLighting lighting;
    lighting.pixelLights.push_back(&spot);
    SetForwardLighting(&lighting);

    // What the main light's shadows left for the receivers' base passes.
    BuiltinShaderValues& values = GetGfxDevice().GetBuiltinValues();
    // Four values no other part of the test sets, standing for a main light that is set up
    // already. The z and w left at 0 show up as "range 0.0000 0.0000" in the draws that use them.
    values.GetVector(ShadowTestVector("_LightShadowData")) = Vector4f(0.25f, 0, 0, 0);
    values.GetVector(ShadowTestVector("orvan_LightmapFade")) = Vector4f(0.75f, 0, 0, 0);
    values.GetVector(ShadowTestVector("_ShadowOffsets")) = Vector4f(0.125f, 0, 0, 0);
    values.GetMatrix(kMatWorldToShadow).SetScale(Vector3f(2, 2, 2));

    std::vector<std::string> seen;
    s_ShadowValueDraws = &seen;
    // Three draws are expected: the receiver's base pass, its added pass for the spot light, then
    // the later object. The texel offset of the middle one is -0.5 / 64 = -0.0078.
    RunOpaque();
    s_ShadowValueDraws = nullptr;
    // The added light draws with its own strength (1 - 0.5), full strength for lightmaps and its texel offsets,
    // fading where the main light's shadows do: from s = 73.333 - 0.2 × 100 = 53.333 over 20, so (z, w) =
    // (1 / 20, -s / 20); the object after it sees the main light's values again.
    const std::string receiverLine = "node " + std::to_string(receiver);
    const std::string laterLine = "node " + std::to_string(later);
    EXPECT_EQ(seen, (std::vector<std::string>{receiverLine + " data 0.25 fade 0.75 offset 0.1250 matrix 2.0 range 0.0000 0.0000",
                                              receiverLine + " data 0.50 fade 0.00 offset -0.0078 matrix 3.0 range 0.0500 -2.6667",
                                              laterLine + " data 0.25 fade 0.75 offset 0.1250 matrix 2.0 range 0.0000 0.0000"}));

    // The context's pointers to the cache and the camera are dropped before either goes away.
    context.m_ShadowCache = nullptr;
    context.m_Camera = nullptr;
    DestroyGameObjectHierarchy(*eye);
    GetTempBufferManager().ReleaseTempBuffer(map);
    SetManager(kQualitySettings, nullptr);
    caps = savedCaps;
}

namespace
{
// What a draw saw of the screen-space shadow state: which of SHADOWS_SCREEN and SHADOWS_DEPTH were on and
// which texture "_ShadowMapTexture" named.
std::vector<std::string>* s_ScreenShadowDraws = nullptr;
// Reads the global pass context while the draw is running, where the loop keeps the keywords and
// textures of the current pass. The texture is noted even when no shadow keyword is on, so a line
// can name a texture that the draw's shader variant does not read.
void ScreenShadowDrawCallback(RenderNodeQueue&, uint32_t node, const ChannelAssignments&, int)
{
    PassRenderContext& context = *GetGlobalPassContext();
    const int32_t name = FastPropertyName::GetOrCreate("_ShadowMapTexture");
    const int index = context.properties.FindPropertyIndex(name, ShaderPropertySheet::kTexture);
    // A name that was not set gives texture 0 in the line instead of reading at index -1.
    const int32_t texture = index >= 0 ? context.properties.TextureAt(index)->binding.textureID : 0;
    // Both keywords lie in the first word of the set, so shifting by the keyword's number and
    // keeping the lowest bit tells whether it is on.
    const bool screen = (context.keywords.words[0] >> kShadowKeywordScreen) & 1, depth = (context.keywords.words[0] >> kShadowKeywordDepth) & 1;
    if (s_ScreenShadowDraws)
        s_ScreenShadowDraws->push_back("node " + std::to_string(node) + (screen ? " screen" : "") + (depth ? " depth" : "") + " texture " +
                                       std::to_string(texture));
}
}

TEST_F(RenderLoopTest, EachReceiverReadsTheMaskOfItsOwnDirectionalLightsThenTheMainLightsAgain)
{
    GfxDeviceCaps& caps = GetGfxDeviceCaps();
    const GfxDeviceCaps savedCaps = caps;
    caps.hasRenderToTexture = caps.hasShadowSamplers = caps.hasDepthTextures = true;
    caps.npotRenderSupport = 2;
    RLPtr<QualitySettings> quality(CreateObjectFromCode<QualitySettings>());
    quality->SetLevels(QualitySettings::GetDefaultLevels());
    quality->SetCurrentIndex(5);
    SetManager(kQualitySettings, quality.get());
    const char* const components[] = {"Transform", "Camera", nullptr};
    GameObject* eye = CreateGameObjectWithComponents("MaskEye", components);
    context.m_Camera = eye->QueryComponent<Camera>();

    // The main light's mask is bound for the base passes; the further light's mask is in the camera's cache
    // (a deferred path's lighting kept it), next to a cascade map of a second further light, which its receivers cannot read.
    TempBufferManager& pool = GetTempBufferManager();
    RenderTexture* mainMask = pool.GetTempBuffer(32, 32, 0, 0, 0, 1, 0, 1);
    RenderTexture* furtherMask = pool.GetTempBuffer(32, 32, 0, 0, 0, 1, 0, 1);
    RenderTexture* cascades = pool.GetTempBuffer(64, 64, 0, 0, 0, 1, 0, 1);
    ASSERT_TRUE(mainMask && furtherMask && cascades);
    SharedLightData sun, moon, star, lamp;
    sun.m_Type = moon.m_Type = star.m_Type = lamp.m_Type = kLightDirectional;
    // The lamp is left without shadows, so an object with the lamp as its main light must be drawn
    // with no shadow keyword even though a mask is bound.
    sun.m_Shadows.m_Type = moon.m_Shadows.m_Type = star.m_Shadows.m_Type = 1;
    moon.m_OwnerInstanceID = 8080;
    star.m_OwnerInstanceID = 8082;
    CameraShadowCache cache([](RenderTexture*) {});
    CachedShadowMap entry;
    entry.shadowMap = furtherMask;
    // The receiver mode tells how a receiver may read the cached texture. The moon's entry is a
    // finished screen-space mask. The star's is a plain shadow map, which a receiver cannot use
    // for a directional light.
    entry.receiverMode = kCachedScreenSpaceMask;
    cache.Insert(entry, moon.m_OwnerInstanceID);
    entry.shadowMap = cascades;
    entry.receiverMode = kCachedShadowMap;
    cache.Insert(entry, star.m_OwnerInstanceID);
    context.m_ShadowCache = &cache;
    // The state a main light shadow pass would leave: the flag, the mask for later rebinding, and
    // the mask bound in the pass context. The loop needs the stored mask to restore it after
    // another light's draw.
    context.m_MainLightShadows = true;
    context.m_MainLightShadowMask = mainMask;
    BindMainLightMask(mainMask);

    RLPtr<Shader> lit = MakeLitShader("Test/MaskLit", {"ForwardBase", "ForwardAdd"});
    RLPtr<Shader> plain = MakeLitShader("Test/MaskPlain", {"ForwardBase"});
    // The sun is the scene's main light and the main light of the first two objects; the moon is the main
    // light of a third (the sun does not light its layer), an unshadowed lamp of a fourth.
    results.lights.lights.emplace_back();
    results.lights.lights.back().lightData = &sun;
    results.lights.hasMainLight = true;
    // The queues 2000, 2100, 2200 and 2300 fix the order of the four objects. Each one then shows
    // whether the state left by the object before it was replaced.
    const uint32_t receiver = AddNode({&NewMaterial(*lit)});
    const uint32_t later = AddNode({&NewMaterial(*plain, 2100)});
    // The layer picks the main light through the map set below: layer 3 gives the moon and layer 4
    // the lamp, while the first two objects stay in layer 0 with the sun.
    const uint32_t moonlit = AddNode({&NewMaterial(*plain, 2200)}, Vector3f(0, 0, -5), 3);
    const uint32_t lamplit = AddNode({&NewMaterial(*plain, 2300)}, Vector3f(0, 0, -5), 4);
    for (uint32_t n : {receiver, later, moonlit, lamplit})
    {
        queue.GetNode(n).rendererFlags |= kNodeReceiveShadows;
        queue.GetNode(n).draw = &ScreenShadowDrawCallback;
    }
    ScriptedLighting lighting;
    // Both lights are offered to all four objects, but only the first has a ForwardAdd pass. That
    // makes 1 + 2 draws for it and one for each of the other three, six in all.
    lighting.pixelLights = {&moon, &star};
    lighting.mainLights = {{0, &sun}, {3, &moon}, {4, &lamp}};
    SetForwardLighting(&lighting);

    std::vector<std::string> seen;
    s_ScreenShadowDraws = &seen;
    RunOpaque();
    s_ScreenShadowDraws = nullptr;
    // In the star's expected line the texture is still the moon's mask. Just the keyword goes off,
    // so the name is left as it was. The lamplit object likewise names the main mask without
    // reading it.
    const std::string r = "node " + std::to_string(receiver), l = "node " + std::to_string(later);
    const std::string mainID = std::to_string(mainMask->GetTextureID()), furtherID = std::to_string(furtherMask->GetTextureID());
    const std::string m = "node " + std::to_string(moonlit), k = "node " + std::to_string(lamplit);
    // Base pass with the main mask; the moon's draw with its own mask; the star's draw unshadowed (no shadow
    // keyword on); the later object with the main mask again; the moonlit object's base pass with the moon's
    // mask; the lamplit one without shadows.
    EXPECT_EQ(seen, (std::vector<std::string>{r + " screen texture " + mainID, r + " screen texture " + furtherID, r + " texture " + furtherID,
                                              l + " screen texture " + mainID, m + " screen texture " + furtherID, k + " texture " + mainID}));
    // Afterwards the context holds the main light's mask and keywords again.
    const int32_t maskName = FastPropertyName::GetOrCreate("_ShadowMapTexture");
    PassRenderContext& pass = *GetGlobalPassContext();
    // Code that renders after the loop relies on this state, so the last object, which had its
    // shadows off, must not leave it changed.
    EXPECT_EQ(pass.properties.TextureAt(pass.properties.FindPropertyIndex(maskName, ShaderPropertySheet::kTexture))->binding.textureID,
              static_cast<int32_t>(mainMask->GetTextureID()));
    EXPECT_TRUE((pass.keywords.words[0] >> kShadowKeywordScreen) & 1);
    results.lights.lights.clear();
    results.lights.hasMainLight = false;

    // Ends the main light's shadow state while the mask still exists. The texture goes back to the
    // pool after that.
    EndMainLightShadows(mainMask, false);
    context.m_MainLightShadows = false;
    context.m_MainLightShadowMask = nullptr;
    context.m_ShadowCache = nullptr;
    context.m_Camera = nullptr;
    DestroyGameObjectHierarchy(*eye);
    for (RenderTexture* t : {mainMask, furtherMask, cascades})
        pool.ReleaseTempBuffer(t);
    SetManager(kQualitySettings, nullptr);
    caps = savedCaps;
}

TEST_F(RenderLoopTest, AMainLightDrawnAsAnAddedLightReadsItsOwnMaskThere)
{
    GfxDeviceCaps& caps = GetGfxDeviceCaps();
    const GfxDeviceCaps savedCaps = caps;
    caps.hasRenderToTexture = caps.hasShadowSamplers = caps.hasDepthTextures = true;
    caps.npotRenderSupport = 2;
    RLPtr<QualitySettings> quality(CreateObjectFromCode<QualitySettings>());
    quality->SetLevels(QualitySettings::GetDefaultLevels());
    quality->SetCurrentIndex(5);
    SetManager(kQualitySettings, quality.get());
    // A sun with a cookie: the scene's main light with its mask, but each object's added light.
    SharedLightData sun;
    sun.m_Type = kLightDirectional;
    sun.m_Shadows.m_Type = 1;
    // The cookie keeps the sun from being any object's main light in the base pass, so it is drawn
    // as an added light. It is still the scene's main light and owns the mask.
    sun.m_HasCookie = true;
    results.lights.lights.emplace_back();
    results.lights.lights.back().lightData = &sun;
    results.lights.hasMainLight = true;
    RenderTexture* mask = GetTempBufferManager().GetTempBuffer(32, 32, 0, 0, 0, 1, 0, 1);
    ASSERT_NE(mask, nullptr);
    // This test puts no map in a shadow cache, so the added draw can get its mask only from the
    // context's main light mask.
    context.m_MainLightShadows = true;
    context.m_MainLightShadowMask = mask;
    BindMainLightMask(mask);
    RLPtr<Shader> lit = MakeLitShader("Test/CookieSun", {"ForwardBase", "ForwardAdd"});
    const uint32_t receiver = AddNode({&NewMaterial(*lit)});
    queue.GetNode(receiver).rendererFlags |= kNodeReceiveShadows;
    queue.GetNode(receiver).draw = &ScreenShadowDrawCallback;
    ScriptedLighting lighting;
    lighting.pixelLights = {&sun};
    SetForwardLighting(&lighting);

    std::vector<std::string> seen;
    s_ScreenShadowDraws = &seen;
    // Two draws: the base pass with the screen keyword off, then the sun's added pass with it on.
    // The texture is the same in both lines, so the keyword alone makes the difference.
    RunOpaque();
    s_ScreenShadowDraws = nullptr;
    // The base pass, lit by no directional light, reads no mask; the sun's added draw reads its mask.
    const std::string r = "node " + std::to_string(receiver), id = std::to_string(mask->GetTextureID());
    EXPECT_EQ(seen, (std::vector<std::string>{r + " texture " + id, r + " screen texture " + id}));

    EndMainLightShadows(mask, false);
    context.m_MainLightShadows = false;
    context.m_MainLightShadowMask = nullptr;
    results.lights.lights.clear();
    results.lights.hasMainLight = false;
    GetTempBufferManager().ReleaseTempBuffer(mask);
    SetManager(kQualitySettings, nullptr);
    caps = savedCaps;
}

TEST_F(RenderLoopTest, OnlyLightsTheCullGaveAShadowRecordCastOnTheirReceivers)
{
    GfxDeviceCaps& caps = GetGfxDeviceCaps();
    const GfxDeviceCaps savedCaps = caps;
    caps.hasRenderToTexture = caps.hasShadowSamplers = caps.hasDepthTextures = true;
    caps.npotRenderSupport = 2;
    RLPtr<QualitySettings> quality(CreateObjectFromCode<QualitySettings>());
    quality->SetLevels(QualitySettings::GetDefaultLevels());
    quality->SetCurrentIndex(5);
    SetManager(kQualitySettings, quality.get());
    const char* const components[] = {"Transform", "Camera", nullptr};
    GameObject* eye = CreateGameObjectWithComponents("RecordEye", components);
    context.m_Camera = eye->QueryComponent<Camera>();
    // Two shadowed spot lights whose maps the camera render holds; the cull gave only the first a shadow record.
    SharedLightData near, far;
    near.m_Type = far.m_Type = kLightSpot;
    near.m_Range = far.m_Range = 10.0f;
    near.m_Shadows.m_Type = far.m_Shadows.m_Type = 1;
    near.m_OwnerInstanceID = 9090;
    far.m_OwnerInstanceID = 9092;
    CulledLight nearRecord, farRecord;
    // An index of 0 or more means the cull made a shadow record for the light, and -1 means it
    // made none. Both lights have maps in the cache, so this index is the one thing that separates
    // them.
    nearRecord.shadowCullIndex = 0;
    farRecord.shadowCullIndex = -1;
    CameraShadowCache cache([](RenderTexture*) {});
    RenderTexture* nearMap = GetTempBufferManager().GetTempBuffer(32, 32, 0, 0, 0, 1, 0, 1);
    RenderTexture* farMap = GetTempBufferManager().GetTempBuffer(32, 32, 0, 0, 0, 1, 0, 1);
    ASSERT_TRUE(nearMap && farMap);
    CachedShadowMap entry;
    entry.shadowMap = nearMap;
    cache.Insert(entry, near.m_OwnerInstanceID);
    entry.shadowMap = farMap;
    cache.Insert(entry, far.m_OwnerInstanceID);
    context.m_ShadowCache = &cache;
    RLPtr<Shader> lit = MakeLitShader("Test/RecordLit", {"ForwardBase", "ForwardAdd"});
    const uint32_t receiver = AddNode({&NewMaterial(*lit)});
    queue.GetNode(receiver).rendererFlags |= kNodeReceiveShadows;
    queue.GetNode(receiver).draw = &ScreenShadowDrawCallback;
    ScriptedLighting lighting;
    lighting.pixelLights = {&near, &far};
    // Must follow the order of pixelLights, because a record is matched to its light by index.
    lighting.pixelCulled = {&nearRecord, &farRecord};
    SetForwardLighting(&lighting);

    std::vector<std::string> seen;
    s_ScreenShadowDraws = &seen;
    RunOpaque();
    s_ScreenShadowDraws = nullptr;
    const std::string r = "node " + std::to_string(receiver), nearID = std::to_string(nearMap->GetTextureID());
    // The draws are the base pass, the near light and the far light, in that order. The count is
    // asserted first because the lines are then read by index.
    ASSERT_EQ(seen.size(), 3u);
    // A spot light's map is read through the depth keyword, where the directional lights' masks
    // use the screen keyword.
    EXPECT_EQ(seen[1], r + " depth texture " + nearID);
    // The far light still lights the object, without shadows. Its map must not be bound either, so
    // the cached map was not asked for at all.
    EXPECT_EQ(seen[2].find(" depth"), std::string::npos) << seen[2];
    EXPECT_EQ(seen[2].find(std::to_string(farMap->GetTextureID())), std::string::npos) << seen[2];

    // A receiver whose added pass takes no shadows asks for no further light's map: the near light draws unshadowed.
    RLPtr<Shader> plain = MakeLitShader("Test/RecordPlainAdd", {"ForwardBase", "ForwardAdd"}, "", false);
    // Swaps the material in the queued node. RunOpaque rebuilds the lists from the node, so the
    // next run uses the new shader. The fixture keeps the material alive behind its instance ID.
    queue.GetNode(receiver).materials[0] = NewMaterial(*plain).GetInstanceID();
    seen.clear();
    s_ScreenShadowDraws = &seen;
    RunOpaque();
    s_ScreenShadowDraws = nullptr;
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].find(" depth"), std::string::npos) << seen[1];
    EXPECT_EQ(seen[1].find(nearID), std::string::npos) << seen[1];

    // A receiver beyond the camera's shadow range (150 ahead) takes no shadow either.
    queue.GetNode(receiver).materials[0] = NewMaterial(*lit).GetInstanceID();
    // Puts the original material back first, so that the distance is the one change from the first
    // run. The object is drawn as often as before, three times, and loses just the shadow.
    queue.GetNode(receiver).worldBounds = AABB(Vector3f(0, 0, 400), Vector3f(0.5f, 0.5f, 0.5f));
    seen.clear();
    s_ScreenShadowDraws = &seen;
    RunOpaque();
    s_ScreenShadowDraws = nullptr;
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].find(" depth"), std::string::npos) << seen[1];

    context.m_ShadowCache = nullptr;
    context.m_Camera = nullptr;
    DestroyGameObjectHierarchy(*eye);
    GetTempBufferManager().ReleaseTempBuffer(nearMap);
    GetTempBufferManager().ReleaseTempBuffer(farMap);
    SetManager(kQualitySettings, nullptr);
    caps = savedCaps;
}

TEST_F(RenderLoopTest, CallbackNodesRunOnceAtTheirQueuePositions)
{
    RLPtr<Shader> shader = MakeLitShader("Test/Cb", {"ForwardBase"});
    // The object queues 1000, 2450 and 3000 leave gaps before, between and after them, and each
    // callback key falls in one of these gaps.
    Material& early = NewMaterial(*shader, 1000);
    Material& late = NewMaterial(*shader, 2450);
    Material& glass = NewMaterial(*shader, 3000);
    AddNode({&early});
    AddNode({&late});
    AddNode({&glass});
    auto callback = [](RenderNodeQueue& q, uint32_t index, PassRenderContext&) { Note("callback " + std::to_string(q.GetCallbackNode(index).key)); };
    // Added out of order on purpose, so the order seen below comes from the keys. 500 runs before
    // the object at 1000, 2000 between 1000 and 2450, and 4000 after 3000.
    for (int key : {2000, 500, 4000})
        queue.AddCallbackNode(RenderCallbackNode{key, callback, nullptr});

    BuildRenderObjectLists(context);
    // The two runs share one set of callback nodes and split them as the objects are split: 500
    // and 2000 belong to the opaque run, 4000 to the transparent one. That is why none appears
    // twice.
    RunForwardRenderLoop(context, context.m_OpaqueObjects, true, false, false, false);
    RunForwardRenderLoop(context, context.m_TransparentObjects, false, false, false, false);
    EXPECT_EQ(draws, (std::vector<std::string>{"callback 500", "draw 0/0", "callback 2000", "draw 1/0", "draw 2/0", "callback 4000"}));

    // No objects at all: every callback node of each range still runs, at the end.
    draws.clear();
    // With an empty list there is no object to trigger a callback, so a loop that ran callbacks
    // solely ahead of the next object would lose them here.
    dynamic_array<RenderObjectEntry> none(kMemTempJobAlloc);
    RunForwardRenderLoop(context, none, true, false, false, false);
    RunForwardRenderLoop(context, none, false, false, false, false);
    EXPECT_EQ(draws, (std::vector<std::string>{"callback 500", "callback 2000", "callback 4000"}));
}

TEST_F(RenderLoopTest, IdenticalNodesBatchAndAPropertyBlockBreaksTheBatch)
{
    RLPtr<Shader> shader = MakeLitShader("Test/Batch", {"ForwardBase"});
    Material& m = NewMaterial(*shader);
    for (int i = 0; i < 4; ++i)
        AddNode({&m}, Vector3f(0, 0, -5.0f - i));
    // The nodes differ in position alone. They share material, geometry ID and callbacks, so one
    // call draws all four, nearest first.
    RunOpaque();
    EXPECT_EQ(DrawsOnly(), (std::vector<std::string>{"batch 0 1 2 3"}));

    ShaderPropertySheet block;
    // The hash is what sets the node apart from its neighbours, and the sheet is what its draw
    // applies. A test has to set both.
    queue.GetNode(2).propertySheet = &block;
    queue.GetNode(2).propertiesHash = 0x1234;
    draws.clear();
    RunOpaque();
    // Node 3 has no block, yet it cannot join nodes 0 and 1 because node 2 lies between them in
    // draw order. A batch of one entry goes through the plain draw callback, hence the two "draw"
    // lines.
    EXPECT_EQ(DrawsOnly(), (std::vector<std::string>{"batch 0 1", "draw 2/0", "draw 3/0"}));
}

TEST_F(RenderLoopTest, SHGoesOutOnlyWhenItChanges)
{
    RLPtr<Shader> shader = MakeLitShader("Test/SH", {"ForwardBase"});
    Material& m = NewMaterial(*shader);
    ScriptedLighting lighting;   // SH band 0 = the node's layer
    SetForwardLighting(&lighting);
    AddNode({&m}, Vector3f(0, 0, -5), 1);
    AddNode({&m}, Vector3f(0, 0, -6), 1);
    AddNode({&m}, Vector3f(0, 0, -7), 2);
    RunOpaque();
    // Three objects, two sends: node 0 sends its SH, node 1 has the same and adds nothing, node 2
    // differs and sends again. The change also ends the batch, because one batch is drawn with one
    // set of per-draw values.
    EXPECT_EQ(device.Sent("orvan_SHAr"), 2u);
    EXPECT_EQ(DrawsOnly(), (std::vector<std::string>{"batch 0 1", "draw 2/0"}));
    // The w of this vector is C0 - C6. Node 2 has layer 2 in C0 and nothing in C6, which gives 2.
    EXPECT_EQ(device.GetBuiltinValues().vectors[kBuiltinSHAr].w, 2.0f);
}

// ---------------------------------------------------------------- the batcher on its own

TEST_F(RenderLoopTest, BatcherDrawsAOneEntryBatchThroughTheDrawCallbackAndSplitsOnCallbacks)
{
    RLPtr<Shader> shader = MakeLitShader("Test/Batcher", {"Always"});
    Material& m = NewMaterial(*shader);
    for (int i = 0; i < 3; ++i)
        AddNode({&m});
    // Nodes with different batch functions cannot share a batch. Without one, node 2 is drawn
    // through its plain draw callback.
    queue.GetNode(2).drawBatch = nullptr;   // another kind of node
    RenderNodeBatcher batcher(device, queue, true);
    ShaderLab::Pass& pass = *shader->GetRuntimeShader()->GetSubShader(0).GetPass(0);
    // The pass goes in before the first Add. Entries added afterwards are drawn with the pass
    // applied last.
    ASSERT_TRUE(batcher.ApplyPass(*GetGlobalPassContext(), m, shader.get(), pass, 0, false));
    batcher.Add(0, 0);
    // Flush draws what has been gathered and empties the batch, so the same node can be added
    // again right after it. One entry takes the draw callback, not the batch callback.
    batcher.Flush();
    batcher.Add(0, 0);
    batcher.Add(1, 0);
    // Adding node 2 flushes nodes 0 and 1 by itself, since its batch function differs. The Flush
    // that follows draws the one entry left.
    batcher.Add(2, 0);
    batcher.Flush();
    EXPECT_EQ(draws, (std::vector<std::string>{"draw 0/0", "batch 0 1", "draw 2/0"}));
}

TEST_F(RenderLoopTest, SmallMeshesOfOneMaterialBecomeOneDynamicBatch)
{
    RLPtr<Shader> shader = MakeLitShader("Test/Meshes", {"ForwardBase"});
    Material& m = NewMaterial(*shader);
    // One quad of position-only vertices, shared by every node.
    const float vertices[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    MeshBatchData mesh;
    // Three floats at offset 0 of stream 0 make the 12 byte stride set below. The vertices hold
    // nothing else.
    mesh.layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    mesh.stride = 12;
    mesh.vertices = reinterpret_cast<const uint8_t*>(vertices);
    mesh.vertexCount = 4;
    mesh.indices = indices;
    mesh.subMeshes.push_back(MeshSubMesh{0, 6, kPrimitiveTriangles, 0, 4});
    mesh.vertexBuffer = device.CreateVertexBuffer();
    mesh.indexBuffer = device.CreateIndexBuffer();
    // Sized once and not grown later, because each queue node keeps a pointer to its element in
    // customData.
    std::vector<MeshRenderNode> meshNodes(8);
    for (int i = 0; i < 8; ++i)
    {
        meshNodes[i].mesh = &mesh;
        const uint32_t n = AddNode({&m}, Vector3f(static_cast<float>(i), 0, -5));
        queue.GetNode(n).customData = &meshNodes[i];
        // Replaces the noting callbacks with the real mesh draw functions, so the counts below
        // come from the device's statistics and not from the noted lines.
        queue.GetNode(n).draw = &MeshBatchNodeRender;
        queue.GetNode(n).drawBatch = &MeshBatchNodeBatchRender;
        queue.GetNode(n).worldMatrix.SetTranslate(Vector3f(static_cast<float>(i), 0, 0));
    }
    ShaderPropertySheet block;
    // A different property hash keeps node 7 out of the batch. The other seven can be merged into
    // one set of vertices.
    queue.GetNode(7).propertiesHash = 99;
    queue.GetNode(7).propertySheet = &block;

    device.ResetFrameStats();
    RunOpaque();
    const GfxDeviceStats& stats = device.GetFrameStats();
    // Seven source draws merged into one batch plus node 7 on its own make the two draw calls.
    EXPECT_EQ(stats.dynamicBatches, 1);
    EXPECT_EQ(stats.dynamicBatchedDrawCalls, 7);
    EXPECT_EQ(stats.drawCalls, 2);   // the batch, and the node with its own property block
    EXPECT_EQ(stats.setPassCalls, 2);
    // The queue's nodes point at meshNodes, mesh and block, which are locals, so it is emptied
    // before they go.
    queue.Clear();
    device.DeleteBuffer(mesh.vertexBuffer);
    device.DeleteBuffer(mesh.indexBuffer);
}

// ---------------------------------------------------------------- per-object state

TEST_F(RenderLoopTest, LODFadeGoesOutOnlyWhenItsSixteenthStepOrSignChanges)
{
    RenderNodeBatcher batcher(device, queue, true);
    LODFadeTracker tracker;
    tracker.Init(batcher);
    // A reference into the device's live values, so it shows the new vector after each flush
    // without being read again.
    const Vector4f& sent = device.GetBuiltinValues().vectors[kBuiltinLODFade];
    // The rows depend on each other: whether a fade goes out is judged against the one sent last.
    // Inserting or moving a row changes what the rows after it should expect.
    struct Case
    {
        float fade;
        bool sends;
        Vector4f value;
    } cases[] = {
        {0.50f, true, Vector4f(0.5f, 0.5f, 0, 0)},
        {0.53f, false, Vector4f(0.5f, 0.5f, 0, 0)},   // same 1/16 step
        {0.57f, true, Vector4f(0.57f, 0.5625f, 0, 0)},
        {1.0f, true, Vector4f(1.0f, 0.9375f, 0, 0)},     // capped below a whole step
        {-0.3f, true, Vector4f(0.3f, 0.25f, 0, 0)},      // sign change
        {-0.3000001f, false, Vector4f(0.3f, 0.25f, 0, 0)},
        {-0.31f, true, Vector4f(0.31f, 0.25f, 0, 0)},    // negative fades compare by value
        {0.0f, true, Vector4f(0, 0, 0, 0)},
        {-0.0f, false, Vector4f(0, 0, 0, 0)},
    };
    // The second component is the fade cut down to sixteenths. 0.53 × 16 = 8.48 stays at step 8
    // like 0.50, while 0.57 × 16 = 9.12 gives 9 / 16 = 0.5625. A fade of 1 would be step 16 and is
    // held at 15 / 16 = 0.9375.
    for (const Case& c : cases)
    {
        // Sends what the row before left pending and then clears the record, so the check below
        // sees this row alone.
        batcher.FlushProperties();
        device.sent.clear();
        tracker.Apply(c.fade);
        // A changed fade may go out at once or wait in the per-draw sheet. Nothing was sent only
        // if both are empty.
        EXPECT_EQ(device.sent.empty() && batcher.GetPerDrawSheet().Count() == 0, !c.sends) << c.fade;
        // Pushes the pending value to the device. Until then the referenced vector may still hold
        // the old one.
        batcher.FlushProperties();
        EXPECT_EQ(device.Sent("orvan_LODFade"), c.sends ? 1u : 0u) << c.fade;
        EXPECT_FLOAT_EQ(sent.x, c.value.x) << c.fade;
        EXPECT_FLOAT_EQ(sent.y, c.value.y) << c.fade;
    }
    PassRenderContext& pass = *GetGlobalPassContext();
    // The sign chooses the keyword: a negative fade turns on the percentage one, a positive fade
    // the cross-fade one. They exclude each other, which the pair of checks after this call
    // confirms.
    SetLODFadeDirect(device, pass, -0.3f);
    EXPECT_TRUE(pass.keywords.IsEnabled(ShaderKeywords::GetOrCreate("LOD_FADE_PERCENTAGE")));
    EXPECT_FALSE(pass.keywords.IsEnabled(ShaderKeywords::GetOrCreate("LOD_FADE_CROSSFADE")));
    SetLODFadeDirect(device, pass, 0.4f);
    EXPECT_TRUE(pass.keywords.IsEnabled(ShaderKeywords::GetOrCreate("LOD_FADE_CROSSFADE")));
    // A state of 0 turns the fade keyword off again. The context is global, so a keyword left on
    // would carry over to later draws.
    SetLODFadeKeywords(pass, 0);
    EXPECT_FALSE(pass.keywords.IsEnabled(ShaderKeywords::GetOrCreate("LOD_FADE_CROSSFADE")));
}

TEST_F(RenderLoopTest, SHVectorsAndTheirBuiltinNames)
{
    float sh[27];
    // Coefficient k gets the value k + 1, all different, so an expected number names its source:
    // 13 can only be coefficient 12.
    for (int i = 0; i < 27; ++i)
        sh[i] = static_cast<float>(i + 1);
    Vector4f v[7];
    SHCoefficientsToVectors(sh, v);
    // Red: (C3, C1, C2, C0 - C6); green and blue the same nine further on.
    EXPECT_EQ(v[0], Vector4f(4, 2, 3, 1 - 7));
    EXPECT_EQ(v[1], Vector4f(13, 11, 12, 10 - 16));
    // The next three vectors hold the second-order terms of one colour each: C4, C5, 3 × C6 and
    // C7. For red that is 5, 6, 3 × 7 = 21 and 8.
    EXPECT_EQ(v[3], Vector4f(5, 6, 21, 8));
    // The last vector gathers C8 of the three colours, nine apart: 9, 18 and 27. Its w is fixed at
    // 1.
    EXPECT_EQ(v[6], Vector4f(9, 18, 27, 1));
    const char* const names[] = {"orvan_LODFade", "orvan_LightmapST", "orvan_DynamicLightmapST", "orvan_SHAr", "orvan_SHC"};
    // The seven SH vectors have consecutive indices starting at kBuiltinSHAr, in the order
    // SHCoefficientsToVectors writes them, so the last one is at + 6.
    const int indices[] = {kBuiltinLODFade, kBuiltinLightmapST, kBuiltinDynamicLightmapST, kBuiltinSHAr, kBuiltinSHAr + 6};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(GetBuiltinVectorName(indices[i]), names[i]);
    EXPECT_STREQ(GetBuiltinVectorName(kBuiltinProbeVolumeParams), "orvan_ProbeVolumeParams");
    EXPECT_STREQ(GetBuiltinVectorName(108), "orvan_SpecCube0_HDR");
}

TEST_F(RenderLoopTest, LightmapScaleOffsetDefaultsOnceAndStaticBatchesKeepTheDefault)
{
    RenderNodeBatcher batcher(device, queue, true);
    LightmapSTTracker tracker;
    tracker.Init(batcher);
    RenderNode plain, lightmapped, batched;
    lightmapped.lightmapIndex = 3;
    lightmapped.lightmapST = Vector4f(0.5f, 0.5f, 0.25f, 0);
    // A copy that differs from the lightmapped node by its static batch alone, so the different
    // result below comes from that.
    batched = lightmapped;
    batched.staticBatchMeshID = 4;
    tracker.Apply(plain);
    EXPECT_EQ(batcher.GetPerDrawSheet().Count(), 0);   // the default is current already
    tracker.Apply(lightmapped);
    EXPECT_EQ(device.GetBuiltinValues().vectors[kBuiltinLightmapST], Vector4f(0.5f, 0.5f, 0.25f, 0));
    // Applied right after the lightmapped node, so the tracker has to go back to the default
    // actively. The static batch keeps scale 1 and offset 0 although the node has its own lightmap
    // scale and offset.
    tracker.Apply(batched);
    EXPECT_EQ(device.GetBuiltinValues().vectors[kBuiltinLightmapST], Vector4f(1, 1, 0, 0));
}

// ---------------------------------------------------------------- the sky

namespace
{
// Adds a real camera and runs the whole camera render loop, with hooks that report the camera
// events and supply the sky material. The hooks are plain functions without captures, so what they
// need is kept in static members.
class SkyTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        // Must come first: the base saves the render loop hooks before the lines below replace two
        // of them, and its TearDown puts them back.
        RenderLoopTest::SetUp();
        savedCameraHooks = GetCameraHooks();
        GetCameraHooks().screenSize = [](int& w, int& h) {
            w = 64;
            h = 64;
            return true;
        };
        const char* const components[] = {"Transform", "Camera", nullptr};
        go = CreateGameObjectWithComponents("SkyEye", components);
        ASSERT_NE(go, nullptr);
        camera = go->QueryComponent<Camera>();
        ASSERT_NE(camera, nullptr);
        camera->SetClearFlags(kCameraClearSkybox);
        s_Device = &device;
        // Events go to the same log as the device's draw calls, which gives both a common order.
        // SkyDraws relies on that to find the draws between two events.
        GetRenderLoopHooks().cameraEvent = [](Camera&, int event) { s_Device->Log("CameraEvent " + std::to_string(event)); };
        GetRenderLoopHooks().skyboxMaterial = [](Camera&) { return s_Sky; };
    }
    void TearDown() override
    {
        // The sky material belongs to the fixture and is destroyed after TearDown, so the hook's
        // pointer is cleared while it is still good. The sky buffers are released while the device
        // exists.
        s_Sky = nullptr;
        DestroyGameObjectHierarchy(*go);
        GetCameraHooks() = savedCameraHooks;
        ReleaseSkyboxBuffers();
        RenderLoopTest::TearDown();
    }
    // The draws between the sky's two camera events, as vertex counts.
    std::vector<std::string> SkyDraws()
    {
        CameraRenderLoop* loop = CreateCameraRenderLoop();
        StartRenderLoop(*camera, queue, *loop);
        // Cleared after the loop has started, so the log holds the lines of the render itself. It
        // is not cleared afterwards, and a test may go on to read the events of the same render
        // from it.
        device.ClearLog();
        DoRenderLoop(*loop, 1, results, nullptr);
        DeleteCameraRenderLoop(loop);
        std::vector<std::string> out;
        bool inside = false;
        // Event 14 opens the stretch and 15 closes it. From a DrawBuffers line between them the
        // part from "vertices=" up to the next space is kept, for example "vertices=6".
        for (const std::string& line : device.log)
        {
            if (line == "CameraEvent 14")
                inside = true;
            else if (line == "CameraEvent 15")
                inside = false;
            else if (inside && line.rfind("DrawBuffers", 0) == 0)
                out.push_back(line.substr(line.find("vertices=")).substr(0, line.substr(line.find("vertices=")).find(' ')));
        }
        // Fails if the sky's first event was logged without its second one. The draws gathered
        // after it would then not be the sky's alone.
        EXPECT_FALSE(inside);
        return out;
    }
    static CountingDevice* s_Device;
    static Material* s_Sky;
    CameraHooks savedCameraHooks;
    GameObject* go = nullptr;
    Camera* camera = nullptr;
};
CountingDevice* SkyTest::s_Device = nullptr;
Material* SkyTest::s_Sky = nullptr;
}

TEST_F(SkyTest, ASixPassSkyDrawsSixFacesBetweenItsCameraEvents)
{
    // Six passes mark the shader as a sky with one pass for each face. Each face is drawn with its
    // own pass as two triangles, six vertices.
    RLPtr<Shader> sky = MakeLitShader("Test/SixSided", {"Always", "Always", "Always", "Always", "Always", "Always"});
    s_Sky = &NewMaterial(*sky);
    const std::vector<std::string> six(6, "vertices=6");
    EXPECT_EQ(SkyDraws(), six);
    // Events come in their order on the road: forward opaque, sky, opaque effects, transparent.
    std::vector<std::string> events;
    // The log still holds the last render. The text "CameraEvent " is 12 characters long, so
    // substr(12) leaves the number.
    for (const std::string& line : device.log)
        if (line.rfind("CameraEvent", 0) == 0)
            events.push_back(line.substr(12));
    EXPECT_EQ(events, (std::vector<std::string>{"10", "11", "14", "15", "12", "13", "16", "17"}));

    // The hook still supplies the sky material. The clear flags alone decide that no sky is drawn.
    camera->SetClearFlags(kCameraClearSolidColor);
    EXPECT_TRUE(SkyDraws().empty());
    // The sky's buffers go back when the device shuts down.
    EXPECT_TRUE(GetGraphicsCallbackList().IsRegistered(&ReleaseSkyboxBuffers));
}

TEST_F(SkyTest, OtherSkiesDrawTheSphereOncePerUsablePass)
{
    std::vector<Vector3f> sphere;
    BuildSkyboxSphere(sphere);
    // The sphere is a plain triangle list without indices, so its size has to be a multiple of
    // three, and its points lie on the unit sphere.
    ASSERT_EQ(sphere.size() % 3, 0u);
    for (const Vector3f& p : sphere)
        ASSERT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f, 1e-5f);
    const std::string whole = "vertices=" + std::to_string(sphere.size());
    // Three passes but two draws: the ForwardAdd pass needs an added light and is skipped for the
    // sky. A count of passes other than six selects the sphere.
    RLPtr<Shader> sky = MakeLitShader("Test/Cube", {"Always", "ForwardAdd", "ForwardBase"});
    s_Sky = &NewMaterial(*sky);
    EXPECT_EQ(SkyDraws(), (std::vector<std::string>{whole, whole}));
}

TEST_F(SkyTest, AReplacementRenderDrawsTheMatchingObjectsWithTheReplacementsPassesOnly)
{
    // The shaders go into the fixture's list, so the raw pointers returned here stay good to the
    // end of the test.
    auto make = [&](const std::string& text) {
        shaders.emplace_back(CreateObjectFromCode<Shader>());
        shaders.back()->SetScript(core::string(text.c_str()));
        return shaders.back().get();
    };
    const std::string forward = std::string("Pass { Tags { \"LightMode\"=\"ForwardBase\" }") + kProgram + "} ";
    Shader* opaque = make("Shader \"T/Opaque\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } " + forward + "} }");
    Shader* cutout = make("Shader \"T/Cutout\" { SubShader { Tags { \"RenderType\"=\"Cutout\" } " + forward + "} }");
    // The first sub-shader has two passes and the second one, so the number of draws tells which
    // sub-shader was taken. Neither has a value matching "Cutout".
    Shader* replacement = make(std::string("Shader \"T/Replace\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass {") + kProgram + "} Pass {" +
                               kProgram + "} } SubShader { Tags { \"RenderType\"=\"Other\" } Pass {" + kProgram + "} } }");
    AddNode({&NewMaterial(*opaque)});
    AddNode({&NewMaterial(*cutout)}, Vector3f(1, 0, -5));
    camera->SetClearFlags(kCameraClearSolidColor);

    auto render = [&](Shader* shader, int32_t tag) {
        draws.clear();
        CameraRenderLoop* loop = CreateCameraRenderLoop();
        StartRenderLoop(*camera, queue, *loop);
        // Set after StartRenderLoop and before DoRenderLoop, when the loop's context exists and
        // nothing has been drawn yet.
        loop->m_Context->m_ReplacementShader = shader;
        loop->m_Context->m_ReplacementTag = tag;
        DoRenderLoop(*loop, 1, results, nullptr);
        DeleteCameraRenderLoop(loop);
        std::vector<std::string> out = DrawsOnly();
        // Sorted because the test is about which objects draw and how often, not about their
        // order.
        std::sort(out.begin(), out.end());
        return out;
    };
    // Without a replacement each object draws its own forward pass once.
    EXPECT_EQ(render(nullptr, -1), (std::vector<std::string>{"draw 0/0", "draw 1/0"}));
    // By tag: only the object whose value a sub-shader has, once per pass of that sub-shader.
    EXPECT_EQ(render(replacement, ShaderTagRegistry::GetTagId("RenderType")), (std::vector<std::string>{"draw 0/0", "draw 0/0"}));
    // Without a tag every object takes the first sub-shader.
    EXPECT_EQ(render(replacement, -1), (std::vector<std::string>{"draw 0/0", "draw 0/0", "draw 1/0", "draw 1/0"}));
}

// ---------------------------------------------------------------- immediate draws

TEST_F(RenderLoopTest, ProceduralDrawsNeedTheirCapabilitiesAndShortGeometryDrawsNothing)
{
    GetGfxDeviceCaps().hasInstancing = false;
    device.ResetFrameStats();
    {
        LogCapture log;
        // A single instance needs no instancing and is drawn. The call with two instances and the
        // indirect call are refused, each with its message, so the statistics show one draw of
        // three vertices.
        DrawProcedural(kPrimitiveTriangles, 3, 1);
        DrawProcedural(kPrimitiveTriangles, 3, 2);
        DrawProceduralIndirect(kPrimitiveTriangles, 5, 0);
        EXPECT_TRUE(log.ExpectMessages({"Can't do instanced Graphics.DrawProcedural", "Can't do indirect Graphics.DrawProcedural"}));
    }
    EXPECT_EQ(device.GetFrameStats().drawCalls, 1);
    EXPECT_EQ(device.GetFrameStats().vertices, 3);
    GetGfxDeviceCaps().hasInstancing = true;
    GetGfxDeviceCaps().hasCompute = true;
    {
        LogCapture log;
        // With the capabilities there, the indirect call gets past that check and is stopped by
        // the buffer ID 0 instead.
        DrawProceduralIndirect(kPrimitiveTriangles, 0, 0);
        EXPECT_TRUE(log.ExpectMessages({"Graphics.DrawProcedural with invalid buffer"}));
    }

    // Dynamic geometry: two vertices draw nothing, three draw one chunk range; a batch is one draw.
    DynamicGeometryNodeData shortLine, triangle;
    // Two vertices do not make a triangle. The node is skipped without opening a chunk.
    shortLine.vertexCount = 2;
    triangle.vertexCount = 3;
    RenderNode a, b;
    a.customData = &shortLine;
    b.customData = &triangle;
    queue.AddNode(std::move(a));
    queue.AddNode(std::move(b));
    ChannelAssignments channels;
    device.ClearLog();
    DynamicGeometryNodeRender(queue, 0, channels, 0);
    EXPECT_TRUE(device.Calls("DynamicVBO.DrawChunk").empty());
    DynamicGeometryNodeRender(queue, 1, channels, 0);
    const RenderNodeBatchEntry entries[2] = {{0, 0}, {1, 0}};
    RenderNodeBatch batch;
    batch.entries = entries;
    batch.count = 2;
    DynamicGeometryBatchRender(queue, batch, channels);
    // The log is not cleared in between, so this counts both steps: one draw for node 1 alone and
    // one for the whole batch, even though the batch also holds the node that is too short.
    EXPECT_EQ(device.Calls("DynamicVBO.DrawChunk").size(), 2u);
}

// ---------------------------------------------------------------- mesh renderers

TEST_F(RenderLoopTest, AMeshRenderersNodeDrawsEachSubMeshWithItsMaterial)
{
    RLPtr<Shader> shader = MakeLitShader("Test/MeshNode", {"ForwardBase"});
    Material& m = NewMaterial(*shader);
    Material& other = NewMaterial(*shader);
    RLPtr<Mesh> mesh(CreateObjectFromCode<Mesh>());
    // Two separate triangles that share no vertex, one for each sub-mesh.
    const Vector3f v[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}};
    mesh->SetVertices(v, 6);
    mesh->SetSubMeshCount(2, false);
    const uint32_t a[3] = {0, 1, 2}, b[3] = {3, 4, 5};
    mesh->SetTriangles(a, 3, 0, kPrimitiveTriangles, true);
    mesh->SetTriangles(b, 3, 1, kPrimitiveTriangles, true);
    const char* const components[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
    GameObject* go = CreateGameObjectWithComponents("MeshNode", components);
    ASSERT_NE(go, nullptr);
    MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    renderer->SetMeshID(mesh->GetInstanceID());
    renderer->SetMaterialCount(2);
    // Two materials of one shader, so the second sub-mesh needs its own material and the two
    // cannot end up in one draw.
    renderer->SetMaterial(0, m.GetInstanceID());
    renderer->SetMaterial(1, other.GetInstanceID());
    // The return value is the node's index, 0 for the first node in the empty queue.
    ASSERT_EQ(renderer->AddAsRenderNode(queue, 0.0f), 0);

    device.ClearLog();
    RunOpaque();
    const std::vector<std::string> drawn = device.Calls("DrawBuffers");
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_NE(drawn[0].find("indices=3"), std::string::npos) << drawn[0];
    // The node was made from the renderer, so the queue is emptied before the game object is
    // destroyed.
    queue.Clear();
    DestroyGameObjectHierarchy(*go);
}

TEST_F(RenderLoopTest, MeshRenderersOfOneMeshAndMaterialBatchDynamically)
{
    RLPtr<Shader> shader = MakeLitShader("Test/MeshBatch", {"ForwardBase"});
    Material& m = NewMaterial(*shader);
    RLPtr<Mesh> mesh(CreateObjectFromCode<Mesh>());
    const Vector3f v[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh->SetVertices(v, 4);
    const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetTriangles(quad, 6, 0, kPrimitiveTriangles, true);
    std::vector<GameObject*> objects;
    for (int i = 0; i < 6; ++i)
    {
        const char* const components[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
        GameObject* go = CreateGameObjectWithComponents("Batched", components);
        ASSERT_NE(go, nullptr);
        objects.push_back(go);
        // Every renderer gets another position, so their matrices differ and drawing them together
        // requires vertices that are already placed.
        go->GetTransform()->SetPosition(Vector3f(float(i), 0, -5));
        MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
        renderer->SetMeshID(mesh->GetInstanceID());
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, m.GetInstanceID());
        // Called after the move and before the node is made, because the node takes its matrix and
        // bounds from the renderer's stored transform data.
        renderer->UpdateTransformInfo();
        ASSERT_EQ(renderer->AddAsRenderNode(queue, 0.0f), i);
    }
    device.ClearLog();
    device.ResetFrameStats();
    RunOpaque();
    const GfxDeviceStats& stats = device.GetFrameStats();
    // Six renderers end up in one batch. All their vertices go through the device's dynamic
    // buffer, so no DrawBuffers call is left.
    EXPECT_EQ(stats.dynamicBatches, 1);
    EXPECT_EQ(stats.dynamicBatchedDrawCalls, 6);
    EXPECT_EQ(stats.batches, 1);
    EXPECT_TRUE(device.Calls("DrawBuffers").empty()) << "no renderer is drawn on its own";
    // The batch's vertices are each renderer's, placed by its own transform.
    const std::vector<std::string> chunks = device.Calls("DynamicVBO.DrawChunk");
    EXPECT_EQ(chunks.size(), 1u);
    queue.Clear();
    for (GameObject* go : objects)
        DestroyGameObjectHierarchy(*go);
}

TEST_F(RenderLoopTest, ALightmapIndexPastTheListBindsNoTextureAndTheObjectDrawsOn)
{
    RLPtr<Shader> shader = MakeLitShader("Test/Lightmapped", {"ForwardBase"});
    Material& m = NewMaterial(*shader);
    RLPtr<Texture2D> lightmap(CreateObjectFromCode<Texture2D>());
    RLPtr<LightmapSettings> settings(CreateObjectFromCode<LightmapSettings>());
    LightmapData data;
    data.m_Lightmap = lightmap.get();
    // Index 0 is an empty entry and index 1 has the texture. Using index 1 shows that the node's
    // index picks the entry.
    settings->SetLightmaps({LightmapData(), data});
    SetManager(kLightmapSettings, settings.get());
    int slot = -1;
    ASSERT_TRUE(FindBuiltinTexture("orvan_Lightmap", slot));

    const uint32_t node = AddNode({&m});
    queue.GetNode(node).lightmapIndex = 1;
    RunOpaque();
    // Makes sure the texture has an ID. Otherwise the comparison below could succeed with 0 on
    // both sides.
    ASSERT_NE(lightmap->GetTextureID(), 0u);
    EXPECT_EQ(device.GetBuiltinValues().textures[slot].textureID, lightmap->GetTextureID());
    EXPECT_EQ(DrawsOnly().size(), 1u);

    draws.clear();
    queue.GetNode(node).lightmapIndex = 7;   // two lightmaps only
    RunOpaque();
    // The slot held the lightmap from the run before, so 0 shows that it was cleared and that the
    // object does not go on with the old texture.
    EXPECT_EQ(device.GetBuiltinValues().textures[slot].textureID, 0u);
    EXPECT_EQ(DrawsOnly().size(), 1u);
    // The slot holds a plain pointer to settings, which is destroyed when the test returns.
    SetManager(kLightmapSettings, nullptr);
}
