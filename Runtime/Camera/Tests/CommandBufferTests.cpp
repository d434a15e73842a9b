// Rendering command buffers against a recording device: the stream's replay, a
// damaged stream, pass checks, target resolution and restoring, several targets at
// once, procedural draws, matrix arrays, and the event lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/CommandBuffer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Drops one reference instead of deleting, so a buffer that an event list still holds outlives the
// test's own pointer.
struct ReleaseCommandBuffer
{
    void operator()(RenderingCommandBuffer* b) const { b->Release(); }
};
using CommandBufferPtr = std::unique_ptr<RenderingCommandBuffer, ReleaseCommandBuffer>;
// The name matters beyond labelling: the buffer's warnings quote it, and the tests compare those
// messages word for word.
CommandBufferPtr MakeCommandBuffer(const char* name)
{
    CommandBufferPtr b(ORVAN_NEW(RenderingCommandBuffer, kMemRenderer)());
    b->SetName(name);
    return b;
}

// Engine objects go through DestroyObject rather than plain delete, also when a failed ASSERT
// leaves the test early.
struct DestroyCommandBufferTestObject
{
    void operator()(Object* o) const { DestroyObject(o); }
};
template <class T>
using CommandBufferTestPtr = std::unique_ptr<T, DestroyCommandBufferTestObject>;

// Sum of the event ids, not a count: an event with id 3 that runs twice gives 6. It is global
// because the callback is a plain function that can capture nothing, so a test must zero it before
// running.
int g_PluginEvents = 0;
void CountPluginEvent(int id) { g_PluginEvents += id; }

class CommandBufferTest : public ::testing::Test
{
protected:
    // Some messages are logged only once. Forgetting which were logged keeps an earlier test from
    // swallowing a message that this one expects.
    void SetUp() override { ClearLogMessageOnce(); }
    // Prepare comes first because it creates the temporary targets that commands refer to. Nothing
    // is recorded here, so calling Run again replays the same stream.
    void Run(RenderingCommandBuffer& b)
    {
        b.Prepare(context, nodes);
        b.Execute(context, nodes);
    }
    // Reads a float back from the context's global properties. -1 means the name was never set, so
    // tests should not store -1 themselves. GetOrCreate only makes the name known and adds no
    // value.
    float GlobalFloat(const char* name)
    {
        const int index = context.properties.FindPropertyIndex(FastPropertyName::GetOrCreate(name), ShaderPropertySheet::kFloat);
        return index < 0 ? -1.0f : context.properties.GetFloatAt(index);
    }
    // Declared first, so it is constructed before the context and the node queue and destroyed
    // after them.
    ShaderTestDevice device;
    PassRenderContext context;
    RenderNodeQueue nodes;
};
}

TEST_F(CommandBufferTest, RecordedCommandsReplayOncePerEventAndADamagedStreamEndsTheBufferOnce)
{
    LogCapture log;
    CommandBufferPtr b = MakeCommandBuffer("effects");
    b->SetGlobalFloat(FastPropertyName::GetOrCreate("_CBFloat"), 2.5f);
    b->ClearRenderTarget(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    b->IssuePluginEvent(CountPluginEvent, 3);
    EXPECT_TRUE(b->HasGlobalState());
    g_PluginEvents = 0;
    device.ClearLog();
    Run(*b);
    Run(*b);
    EXPECT_EQ(device.Calls("Clear").size(), 2u) << "once per execution";
    EXPECT_EQ(g_PluginEvents, 6);
    EXPECT_FLOAT_EQ(GlobalFloat("_CBFloat"), 2.5f);
    EXPECT_TRUE(log.Messages().empty());

    // An unknown code ends the buffer: the setter after it never runs; the error names the previous code, once.
    b->AppendRawCode(19);
    // Recorded behind the unknown code. The bytes are in the stream, but replay stops before
    // reaching them, which the -1 below confirms.
    b->SetGlobalFloat(FastPropertyName::GetOrCreate("_CBAfter"), 1.0f);
    Run(*b);
    Run(*b);
    // Two runs, one message. The previous command, 18, is the plug-in event recorded just before
    // the raw code.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Unknown RenderingCommandBuffer command: 19 (previous command: 18) in effects"});
    EXPECT_EQ(GlobalFloat("_CBAfter"), -1.0f);
    // The device log was not cleared in between: two clears from the first pair of runs plus two
    // from the damaged pair.
    EXPECT_EQ(device.Calls("Clear").size(), 4u) << "the commands before it still run";
    // As the first command, the previous code reads 19.
    CommandBufferPtr first = MakeCommandBuffer("first");
    // A fresh buffer with nothing before the bad code. Here 19 is the value the previous code
    // starts with, not a command that ran.
    first->AppendRawCode(40);
    Run(*first);
    EXPECT_EQ(log.Messages().back(), "Unknown RenderingCommandBuffer command: 40 (previous command: 19) in first");
}

TEST_F(CommandBufferTest, PassIndicesAreCheckedAndMissingObjectsDrawNothing)
{
    CommandBufferTestPtr<Shader> shader(CreateObjectFromCode<Shader>());
    // One pass only, so 0 is the highest valid pass index and the 1 used below is the first
    // invalid one.
    shader->SetScript(core::string("Shader \"CB/One\" { SubShader { Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }"));
    CommandBufferTestPtr<Material> material(Material::CreateMaterial(shader.get(), 0));
    CommandBufferTestPtr<Mesh> mesh(CreateObjectFromCode<Mesh>());
    // Capture starts after the shader, material and mesh exist, so anything logged while building
    // them stays out of the exact comparison.
    LogCapture log;
    CommandBufferPtr b = MakeCommandBuffer("draws");
    b->DrawMesh(Matrix4x4f::identity, mesh->GetInstanceID(), material->GetInstanceID(), 0, 1);
    // The id is expected to belong to no live object. Unlike the bad pass index, a missing
    // renderer is skipped without a message.
    b->DrawRenderer(123456, material->GetInstanceID(), 0, -1);
    // Counted while recording, before anything is looked up, so draws that later turn out to draw
    // nothing are included.
    EXPECT_EQ(b->GetDrawNodeCount(), 2u);
    Run(*b);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"RenderingCommandBuffer: invalid pass index 1 in DrawMesh"});
    EXPECT_EQ(nodes.Size(), 0u) << "a renderer that is gone adds no node";
}

TEST_F(CommandBufferTest, UnknownTemporariesWarnAndTargetsComeBackOnlyWhenChanged)
{
    LogCapture log;
    const int32_t name = FastPropertyName::GetOrCreate("_CBMissing");
    CommandBufferPtr b = MakeCommandBuffer("targets");
    b->SetRenderTarget(TargetRef::Temporary(name));
    // Clears the calls logged so far, so that the empty check after the run speaks only of this
    // buffer.
    device.ClearLog();
    Run(*b);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"CommandBuffer: temporary render texture _CBMissing not found while executing targets (SetRenderTarget)"});
    EXPECT_TRUE(device.Calls("SetRenderTargets").empty()) << "nothing was changed, so nothing is restored";

    // The active target resolves; the buffer's end makes the saved targets active again.
    CommandBufferPtr active = MakeCommandBuffer("active");
    active->SetRenderTarget(TargetRef::Active());
    device.ClearLog();
    Run(*active);
    // One call for the command and one for the restore. Setting the active target counts as a
    // change even though it names what was already active.
    EXPECT_EQ(device.Calls("SetRenderTargets").size(), 2u);
    // A built-in slot the camera does not have warns.
    CommandBufferPtr builtin = MakeCommandBuffer("builtin");
    builtin->SetGlobalTexture(name, TargetRef::Builtin(5));
    Run(*builtin);
    // Only the last message is compared, because the log still holds the warning about the missing
    // temporary.
    EXPECT_EQ(log.Messages().back(), "CommandBuffer: built-in render texture type 5 not found while executing builtin (SetRenderTarget)");
}

TEST_F(CommandBufferTest, TemporariesAreEyeTargetsOnlyWhileTheDeviceDrawsBothEyesInOnePass)
{
    const int32_t name = FastPropertyName::GetOrCreate("_CBEyeTemp");
    struct Case
    {
        int stereoMode, vrUsage;
    };
    // The mode goes off, on and off again with the same name and size. The last round would fail
    // if a texture made for both eyes were handed out once the mode is off.
    for (const Case c : {Case{kStereoModeOff, 0}, Case{kStereoModeSinglePass, 2}, Case{kStereoModeOff, 0}})
    {
        device.SetStereoMode(c.stereoMode);
        CommandBufferPtr b = MakeCommandBuffer("eyes");
        b->GetTemporaryTarget(name, 32, 16, 0, 0, 1, 0, 1);
        // Prepare alone is enough: the temporary resolves below although Execute never runs.
        b->Prepare(context, nodes);
        Texture* texture = nullptr;
        // ASSERT rather than EXPECT, since the lines below use the texture that this call fills
        // in.
        ASSERT_TRUE(b->ResolveTarget(0, name, "test", texture));
        RenderTexture* rt = dynamic_cast<RenderTexture*>(texture);
        ASSERT_NE(rt, nullptr);
        EXPECT_EQ(rt->GetVRUsage(), c.vrUsage) << "stereo mode " << c.stereoMode;
        EXPECT_EQ(rt->GetWidth(), 32);
        // With no Execute in this test, the temporary is given back by hand before the buffer goes
        // away.
        b->ReleaseTemporaries();
    }
    device.SetStereoMode(kStereoModeOff);
}

// Checks who owns what. Each list entry holds one reference, and copying hands the original
// buffers to the copy while the source goes on with duplicates.
TEST_F(CommandBufferTest, EventListsHoldReferencesAndCopiesKeepTheOrder)
{
    CommandBufferPtr a = MakeCommandBuffer("a"), b = MakeCommandBuffer("b");
    a->SetGlobalFloat(FastPropertyName::GetOrCreate("_CBListA"), 1.0f);
    {
        // The inner scope ends the lists' lives before the final reference counts are read.
        CommandBufferEventLists source(kLightEventCount), copy(kLightEventCount);
        source.Add(1, a.get());
        source.Add(1, b.get());
        source.Add(3, a.get());
        // One reference from the test's own pointer and one for each of its two entries, under
        // events 1 and 3.
        EXPECT_EQ(a->GetRefCount(), 3);
        // Changes its argument too: from here on the source no longer lists a or b, so pointers
        // taken from it earlier must not be used to find entries in it.
        copy.CopyFrom(source);
        // The copy lists the very buffers; the source now holds private copies in the same order.
        EXPECT_EQ(copy.Get(1), (std::vector<RenderingCommandBuffer*>{a.get(), b.get()}));
        ASSERT_EQ(source.Get(1).size(), 2u);
        EXPECT_NE(source.Get(1)[0], a.get());
        EXPECT_EQ(source.Get(1)[0]->GetName(), "a");
        EXPECT_EQ(source.Get(1)[1]->GetName(), "b");
        EXPECT_EQ(source.Get(1)[0]->GetStreamSize(), a->GetStreamSize());
        // The entry is looked up through the list itself, because passing a.get() would name a
        // buffer the source no longer holds.
        EXPECT_TRUE(source.Remove(3, source.Get(3)[0]));
        // Runs the private copy, so the value read next shows that the recorded commands were
        // copied and not just the name.
        source.ExecuteEventGlobalState(1, context, nullptr);
        EXPECT_FLOAT_EQ(GlobalFloat("_CBListA"), 1.0f);
    }
    EXPECT_EQ(a->GetRefCount(), 1) << "the lists dropped their references";
    EXPECT_EQ(b->GetRefCount(), 1);
}

namespace
{
// What the device had active when a plug-in event ran in the middle of a buffer.
struct ActiveTargetsSeen
{
    int count = 0;
    GfxRenderSurface* colors[2] = {};
    GfxRenderSurface* depth = nullptr;
    Matrix4x4f world;
};
// Filled by the callback below, which has no other way to hand back results. Once the buffer has
// ended, the device is back to its earlier state, so the values must be taken during the run.
ActiveTargetsSeen g_TargetsSeen;
// Exact comparison of all 16 floats. That works because the matrices are expected to pass through
// unchanged rather than be recomputed.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b) { return std::equal(a.GetPtr(), a.GetPtr() + 16, b.GetPtr()); }
void RecordActiveTargets(int)
{
    GfxDevice& device = GetGfxDevice();
    g_TargetsSeen.count = device.GetActiveRenderTargetCount();
    g_TargetsSeen.colors[0] = device.GetActiveRenderColorSurface(0);
    // The second slot is read only when it is in use; otherwise it is set to null so that no value
    // from an earlier event remains.
    g_TargetsSeen.colors[1] = g_TargetsSeen.count > 1 ? device.GetActiveRenderColorSurface(1) : nullptr;
    g_TargetsSeen.depth = device.GetActiveRenderDepthSurface();
    g_TargetsSeen.world = device.GetWorldMatrix();
}

// Makes a small 8x8 target, created at once so its surface handles can be compared before anything
// draws to it. The tests pass depth format 2 where they need a depth surface.
CommandBufferTestPtr<RenderTexture> MakeCommandBufferTarget(int depthFormat = 0)
{
    CommandBufferTestPtr<RenderTexture> t(CreateObjectFromCode<RenderTexture>());
    t->SetWidth(8);
    t->SetHeight(8);
    t->SetDepthFormat(depthFormat);
    t->Create();
    return t;
}
}

TEST_F(CommandBufferTest, SeveralTargetsBecomeActiveTogetherOnlyWhenEveryOneResolvesAndWhatWasActiveReturns)
{
    // Set before any target is made, since creating the textures depends on what the device claims
    // to support.
    GetGfxDeviceCaps().hasRenderToTexture = true;
    GetGfxDeviceCaps().supportsRenderTextureFormat[0] = true;
    GetGfxDeviceCaps().maxRenderTextureSize = 1024;
    CommandBufferTestPtr<RenderTexture> a = MakeCommandBufferTarget(), b = MakeCommandBufferTarget(), depth = MakeCommandBufferTarget(2),
                                        start = MakeCommandBufferTarget(2);
    // Without this check, the comparisons below could pass by matching null with null.
    ASSERT_TRUE(a->GetColorSurfaceHandle() && b->GetColorSurfaceHandle() && depth->GetDepthSurfaceHandle());
    // Gives the restore a known target to return to, different from all those the buffer sets.
    RenderTexture::SetActive(start.get());
    const TargetRef colors[2] = {TargetRef::Object(a->GetInstanceID()), TargetRef::Object(b->GetInstanceID())};
    CommandBufferPtr both = MakeCommandBuffer("both");
    both->SetRenderTargets(2, colors, TargetRef::Object(depth->GetInstanceID()));
    both->IssuePluginEvent(RecordActiveTargets, 0);
    // If the event never ran, the count would stay 0 and the checks would fail instead of reading
    // old values.
    g_TargetsSeen = ActiveTargetsSeen();
    Run(*both);
    EXPECT_EQ(g_TargetsSeen.count, 2);
    EXPECT_EQ(g_TargetsSeen.colors[0], a->GetColorSurfaceHandle());
    EXPECT_EQ(g_TargetsSeen.colors[1], b->GetColorSurfaceHandle());
    EXPECT_EQ(g_TargetsSeen.depth, depth->GetDepthSurfaceHandle());
    EXPECT_EQ(device.GetActiveRenderTargetCount(), 1);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), start->GetColorSurfaceHandle()) << "the buffer's end puts the first targets back";
    EXPECT_EQ(RenderTexture::GetActive(), start.get());

    // One unresolved reference, colour or depth, and nothing becomes active (nor needs restoring).
    LogCapture log;
    const int32_t missing = FastPropertyName::GetOrCreate("_CBNoSuchTarget");
    // The first colour resolves and the second does not, so a command that activated targets one
    // by one would show up as a device call.
    const TargetRef oneMissing[2] = {TargetRef::Object(a->GetInstanceID()), TargetRef::Temporary(missing)};
    CommandBufferPtr badColor = MakeCommandBuffer("badColor"), badDepth = MakeCommandBuffer("badDepth");
    badColor->SetRenderTargets(2, oneMissing, TargetRef::Object(depth->GetInstanceID()));
    badDepth->SetRenderTargets(2, colors, TargetRef::Temporary(missing));
    device.ClearLog();
    Run(*badColor);
    Run(*badDepth);
    EXPECT_TRUE(device.Calls("SetRenderTargets").empty());
    EXPECT_TRUE(log.ExpectMessages({"CommandBuffer: temporary render texture _CBNoSuchTarget not found while executing badColor (SetRenderTarget color buffer)",
                                    "CommandBuffer: temporary render texture _CBNoSuchTarget not found while executing badDepth (SetRenderTarget depth buffer)"}));

    // Several targets active at the start are all put back after a single-target command.
    GfxRenderSurface* pair[2] = {a->GetColorSurfaceHandle(), b->GetColorSurfaceHandle()};
    RenderTexture* pairTextures[2] = {a.get(), b.get()};
    // Starts with two colours and a depth surface. The buffer then switches to one target, so
    // restoring only the first colour would leave the count at 1 instead of 2.
    RenderTexture::SetActive(2, pair, depth->GetDepthSurfaceHandle(), pairTextures, 0, -1, 0, 0);
    CommandBufferPtr single = MakeCommandBuffer("single");
    single->SetRenderTarget(TargetRef::Object(start->GetInstanceID()));
    Run(*single);
    EXPECT_EQ(device.GetActiveRenderTargetCount(), 2);
    EXPECT_EQ(device.GetActiveRenderColorSurface(1), b->GetColorSurfaceHandle());
    EXPECT_EQ(device.GetActiveRenderDepthSurface(), depth->GetDepthSurfaceHandle());
    // Deactivates the pair before the smart pointers destroy the textures at the end of the scope.
    RenderTexture::SetActive(nullptr);
}

TEST_F(CommandBufferTest, ProceduralDrawsRunEveryRequestedPassAtTheirMatrixAndCheckThePassIndex)
{
    CommandBufferTestPtr<Shader> shader(CreateObjectFromCode<Shader>());
    // Two passes, 0 and 1. That makes 2 the first invalid index, while -1 asks for both.
    shader->SetScript(core::string("Shader \"CB/Two\" { SubShader { Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } "
                                   "Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }"));
    CommandBufferTestPtr<Material> material(Material::CreateMaterial(shader.get(), 0));
    GetGfxDeviceCaps().hasInstancing = true;
    Matrix4x4f placed;
    placed.SetTranslate(Vector3f(1, 2, 3));
    device.SetWorldMatrix(Matrix4x4f::identity);
    LogCapture log;
    CommandBufferPtr b = MakeCommandBuffer("procedural");
    b->DrawProcedural(placed, material->GetInstanceID(), -1, kPrimitiveTriangles, 3, 2);
    // Placed right after the first draw to catch the world matrix while the buffer is still
    // running; the original one returns only at the end.
    b->IssuePluginEvent(RecordActiveTargets, 0);
    b->DrawProcedural(placed, material->GetInstanceID(), 2, kPrimitiveTriangles, 3, 1);
    b->DrawProcedural(placed, 0, 0, kPrimitivePoints, 5, 1);
    EXPECT_EQ(b->GetDrawNodeCount(), 0u) << "procedural draws take no render node";
    // The statistics keep adding up, so the checks use the difference from this point.
    const GfxDeviceStats before = device.GetFrameStats();
    Run(*b);
    // Instances do not add draw calls: two instances in two passes make 2 calls, not 4.
    EXPECT_EQ(device.GetFrameStats().drawCalls - before.drawCalls, 2) << "both passes; the bad pass and the missing material draw nothing";
    EXPECT_EQ(device.GetFrameStats().vertices - before.vertices, 12) << "3 vertices, 2 instances, 2 passes";
    EXPECT_TRUE(SameMatrix(g_TargetsSeen.world, placed));
    EXPECT_TRUE(SameMatrix(device.GetWorldMatrix(), Matrix4x4f::identity)) << "the device's matrix returns at the end";
    const std::vector<std::string> messages = log.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "RenderingCommandBuffer: invalid pass index 2 in DrawProcedural"), 1);
}

TEST_F(CommandBufferTest, MatrixArraysReachTheGlobalsInFullAndInTheGlobalStateReplay)
{
    Matrix4x4f m[2];
    m[0].SetTranslate(Vector3f(1, 0, 0));
    // A translation and a scale, so swapped or repeated elements would not match.
    m[1].SetScale(Vector3f(2, 3, 4));
    const int32_t name = FastPropertyName::GetOrCreate("_CBMatrices");
    CommandBufferPtr b = MakeCommandBuffer("matrices");
    b->SetGlobalMatrixArray(name, m, 2);
    // Follows the array on purpose. If replay read too few or too many of its 32 floats, this
    // command would be decoded from the wrong place.
    b->SetGlobalFloat(FastPropertyName::GetOrCreate("_CBAfterMatrices"), 4.0f);
    EXPECT_TRUE(b->HasGlobalState());
    // The same buffer goes through a full run and then through the replay of global state alone;
    // both must give the same result.
    for (bool globalOnly : {false, true})
    {
        // Removes the first round's values, so the second cannot pass on what is left over.
        context.properties.Clear(false);
        if (globalOnly)
            b->ExecuteGlobalState(context, nullptr);
        else
            Run(*b);
        const int index = context.properties.FindPropertyIndex(name, ShaderPropertySheet::kMatrix);
        ASSERT_GE(index, 0) << globalOnly;
        EXPECT_EQ(ShaderPropertySheet::ArraySizeOf(context.properties.DescriptorAt(index)), 2);
        // The matrices lie one after another, 16 floats each, so the second starts at offset 16.
        const float* values = context.properties.FloatPtrAt(index);
        EXPECT_TRUE(SameMatrix(Matrix4x4f(values), m[0]));
        EXPECT_TRUE(SameMatrix(Matrix4x4f(values + 16), m[1]));
        EXPECT_FLOAT_EQ(GlobalFloat("_CBAfterMatrices"), 4.0f) << "the stream goes on after the array";
    }
}
