// Rendering command buffers against a recording device: the stream's replay, a
// damaged stream, pass checks, target resolution and restoring, and the event lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/CommandBuffer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
struct ReleaseCommandBuffer
{
    void operator()(RenderingCommandBuffer* b) const { b->Release(); }
};
using CommandBufferPtr = std::unique_ptr<RenderingCommandBuffer, ReleaseCommandBuffer>;
CommandBufferPtr MakeCommandBuffer(const char* name)
{
    CommandBufferPtr b(ORVAN_NEW(RenderingCommandBuffer, kMemRenderer)());
    b->SetName(name);
    return b;
}

struct DestroyCommandBufferTestObject
{
    void operator()(Object* o) const { DestroyObject(o); }
};
template <class T>
using CommandBufferTestPtr = std::unique_ptr<T, DestroyCommandBufferTestObject>;

int g_PluginEvents = 0;
void CountPluginEvent(int id) { g_PluginEvents += id; }

class CommandBufferTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearLogMessageOnce(); }
    void Run(RenderingCommandBuffer& b)
    {
        b.Prepare(context, nodes);
        b.Execute(context, nodes);
    }
    float GlobalFloat(const char* name)
    {
        const int index = context.properties.FindPropertyIndex(FastPropertyName::GetOrCreate(name), ShaderPropertySheet::kFloat);
        return index < 0 ? -1.0f : context.properties.GetFloatAt(index);
    }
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
    b->SetGlobalFloat(FastPropertyName::GetOrCreate("_CBAfter"), 1.0f);
    Run(*b);
    Run(*b);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Unknown RenderingCommandBuffer command: 19 (previous command: 18) in effects"});
    EXPECT_EQ(GlobalFloat("_CBAfter"), -1.0f);
    EXPECT_EQ(device.Calls("Clear").size(), 4u) << "the commands before it still run";
    // As the first command, the previous code reads 19.
    CommandBufferPtr first = MakeCommandBuffer("first");
    first->AppendRawCode(40);
    Run(*first);
    EXPECT_EQ(log.Messages().back(), "Unknown RenderingCommandBuffer command: 40 (previous command: 19) in first");
}

TEST_F(CommandBufferTest, PassIndicesAreCheckedAndMissingObjectsDrawNothing)
{
    CommandBufferTestPtr<Shader> shader(CreateObjectFromCode<Shader>());
    shader->SetScript(core::string("Shader \"CB/One\" { SubShader { Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }"));
    CommandBufferTestPtr<Material> material(Material::CreateMaterial(shader.get(), 0));
    CommandBufferTestPtr<Mesh> mesh(CreateObjectFromCode<Mesh>());
    LogCapture log;
    CommandBufferPtr b = MakeCommandBuffer("draws");
    b->DrawMesh(Matrix4x4f::identity, mesh->GetInstanceID(), material->GetInstanceID(), 0, 1);
    b->DrawRenderer(123456, material->GetInstanceID(), 0, -1);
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
    device.ClearLog();
    Run(*b);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"CommandBuffer: temporary render texture _CBMissing not found while executing targets (SetRenderTarget)"});
    EXPECT_TRUE(device.Calls("SetRenderTargets").empty()) << "nothing was changed, so nothing is restored";

    // The active target resolves; the buffer's end makes the saved targets active again.
    CommandBufferPtr active = MakeCommandBuffer("active");
    active->SetRenderTarget(TargetRef::Active());
    device.ClearLog();
    Run(*active);
    EXPECT_EQ(device.Calls("SetRenderTargets").size(), 2u);
    // A built-in slot the camera does not have warns.
    CommandBufferPtr builtin = MakeCommandBuffer("builtin");
    builtin->SetGlobalTexture(name, TargetRef::Builtin(5));
    Run(*builtin);
    EXPECT_EQ(log.Messages().back(), "CommandBuffer: built-in render texture type 5 not found while executing builtin (SetRenderTarget)");
}

TEST_F(CommandBufferTest, EventListsHoldReferencesAndCopiesKeepTheOrder)
{
    CommandBufferPtr a = MakeCommandBuffer("a"), b = MakeCommandBuffer("b");
    a->SetGlobalFloat(FastPropertyName::GetOrCreate("_CBListA"), 1.0f);
    {
        CommandBufferEventLists source(kLightEventCount), copy(kLightEventCount);
        source.Add(1, a.get());
        source.Add(1, b.get());
        source.Add(3, a.get());
        EXPECT_EQ(a->GetRefCount(), 3);
        copy.CopyFrom(source);
        // The copy lists the very buffers; the source now holds private copies in the same order.
        EXPECT_EQ(copy.Get(1), (std::vector<RenderingCommandBuffer*>{a.get(), b.get()}));
        ASSERT_EQ(source.Get(1).size(), 2u);
        EXPECT_NE(source.Get(1)[0], a.get());
        EXPECT_EQ(source.Get(1)[0]->GetName(), "a");
        EXPECT_EQ(source.Get(1)[1]->GetName(), "b");
        EXPECT_EQ(source.Get(1)[0]->GetStreamSize(), a->GetStreamSize());
        EXPECT_TRUE(source.Remove(3, source.Get(3)[0]));
        source.ExecuteEventGlobalState(1, context, nullptr);
        EXPECT_FLOAT_EQ(GlobalFloat("_CBListA"), 1.0f);
    }
    EXPECT_EQ(a->GetRefCount(), 1) << "the lists dropped their references";
    EXPECT_EQ(b->GetRefCount(), 1);
}
