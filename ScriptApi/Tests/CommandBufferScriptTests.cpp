// Command buffers recorded from script code and replayed at a camera's or a
// light's events: the commands in their order, the draws' pass check, targets
// by name and built-in kind, several targets, procedural draws, matrix arrays, and
// the cameras' and lights' hold on their buffers, also when they are destroyed.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraBindings.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/CommandBufferBindings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/CommandBuffer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Camera/RendererBindings.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/Bindings/MeshBindings.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/Bindings/ShaderBindings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/CommandBuffer.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
using Rendering::BuiltinRenderTextureType;
using Rendering::CameraEvent;
using Rendering::CommandBuffer;
using Rendering::LightEvent;

// The shader has a single pass, so pass index 0 is valid and 1 is the smallest index the draw
// check must refuse.
const char kOnePassShader[] = R"(Shader "Test/CommandBufferDraw" { SubShader { Pass { Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } } })";

// What the plugin events saw: their number and the step a setter before them left.
std::vector<std::string> s_PluginEvents;
// Reads the global pass context, where replayed setters leave their values. A property that was
// never set gives -1, so a test that uses this reader should not pick -1 as a real value.
float GlobalFloatNow(const char* name)
{
    const ShaderPropertySheet& globals = GetGlobalPassContext()->properties;
    const int index = globals.FindPropertyIndex(FastPropertyName::GetOrCreate(name), ShaderPropertySheet::kFloat);
    return index < 0 ? -1.0f : globals.GetFloatAt(index);
}
// Writes the event id, an @ and the current _CBStep cut to a whole number. Event 7 after a setter
// of 1 gives "7@1"; with no _CBStep in the globals, event 5 gives "5@-1".
void RecordPluginEvent(int id) { s_PluginEvents.push_back(std::to_string(id) + "@" + std::to_string(static_cast<int>(GlobalFloatNow("_CBStep")))); }

// A plug-in event that destroys the camera whose buffer is running.
Ref<OrvanEngine::Camera> s_CameraToDestroy;
// The callback cannot be handed a camera, so the test stores one in s_CameraToDestroy just before
// the replay and clears it right after.
void DestroyCameraFromPluginEvent(int) { Object::DestroyImmediate(s_CameraToDestroy); }
int s_TargetCountSeen = 0;
// The count has to be taken from inside the replay, because the end of the buffer puts the
// camera's target back.
void RecordTargetCount(int) { s_TargetCountSeen = GetGfxDevice().GetActiveRenderTargetCount(); }

// Each test gets a fresh device and one object carrying both a camera and a light. Events are
// replayed by direct calls, so no scene has to be rendered and nothing but the listed buffers
// runs.
struct ScriptCommandBuffers : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        // SetUp runs before each test, but classes and bindings are registered once per process,
        // hence the static flag.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            InitializeGraphicsModuleClasses();
            InitializeShadersModuleClasses();
            InitializeCameraModuleClasses();
            RegisterShaderBindings();
            RegisterMaterialBindings();
            RegisterMeshBindings();
            RegisterRendererBindings();
            RegisterCameraBindings();
            RegisterCommandBufferBindings();
        }
        // Some warnings are logged only once. Forgetting which ones were already given lets a test
        // expect its warning whatever ran before it.
        ClearLogMessageOnce();
        s_PluginEvents.clear();
        device = std::make_unique<ShaderTestDevice>();
        go = New<GameObject>("Eye");
        camera = go->AddComponent<OrvanEngine::Camera>();
        light = go->AddComponent<OrvanEngine::Light>();
        ASSERT_TRUE(camera && light);
        cameraID = camera->GetInstanceID();
        lightID = light->GetInstanceID();
    }
    void TearDown() override
    {
        // The lists are dropped by instance ID, which still works when the test has already
        // destroyed the camera or the light. The device goes last, after the objects and the
        // script world that may still use it.
        ForgetCommandBuffers(cameraID);
        ForgetCommandBuffers(lightID);
        Object::DestroyImmediate(go);
        ScriptWorld::TearDown();
        device.reset();
    }
    ::Camera& NativeCamera() const { return *static_cast<::Camera*>(camera->GetCachedNative()); }
    // Needs a living camera, since the native object is reached through the script object's cached
    // pointer.
    void RunCameraEvent(CameraEvent event) { RunCameraCommandBufferEvent(NativeCamera(), static_cast<int>(event)); }
    // m_Ptr holds the native address as an integer and becomes 0 on ReleaseBuffer, so call this
    // before the release. The reference returned adds nothing to the reference count.
    static RenderingCommandBuffer& Native(const Ref<CommandBuffer>& b) { return *reinterpret_cast<RenderingCommandBuffer*>(b->m_Ptr); }

    std::unique_ptr<ShaderTestDevice> device;
    Ref<GameObject> go;
    Ref<OrvanEngine::Camera> camera;
    Ref<OrvanEngine::Light> light;
    // Taken while both components are alive, so that lookups and clean-up still work after a test
    // destroys them.
    InstanceID cameraID = 0, lightID = 0;
};
} // namespace

// Setters and plugin events are interleaved on purpose: each event notes the step value it sees,
// which shows that setters take effect in place and are not gathered up front.
TEST_F(ScriptCommandBuffers, RecordedCommandsReplayInTheirOrderAtTheirCameraEventOnly)
{
    Ref<CommandBuffer> b = New<CommandBuffer>();
    b->set_name("Steps");
    EXPECT_EQ(ToUTF8(b->get_name()), "Steps");
    EXPECT_EQ(b->get_sizeInBytes(), 0);
    b->SetGlobalFloat("_CBStep", 1);
    b->IssuePluginEvent(RecordPluginEvent, 7);
    // Depth is cleared and colour is not, so the red passed here has no effect and the device logs
    // flags=2.
    b->ClearRenderTarget(true, false, Color(1, 0, 0, 1), 0.5f);
    b->SetGlobalFloat("_CBStep", 2);
    b->SetGlobalVector("_CBVector", Vector4(1, 2, 3, 4));
    b->IssuePluginEvent(RecordPluginEvent, 8);
    EXPECT_GT(b->get_sizeInBytes(), 0);
    EXPECT_TRUE(Native(b).HasGlobalState());
    camera->AddCommandBuffer(CameraEvent::AfterForwardOpaque, b);

    device->ClearLog();
    RunCameraEvent(CameraEvent::BeforeForwardOpaque);
    EXPECT_TRUE(s_PluginEvents.empty()) << "another event runs nothing";
    RunCameraEvent(CameraEvent::AfterForwardOpaque);
    // Had both setters run ahead of the events, both entries would end in @2.
    EXPECT_EQ(s_PluginEvents, (std::vector<std::string>{"7@1", "8@2"}));
    const std::vector<std::string> clears = device->Calls("Clear");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_NE(clears[0].find("flags=2"), std::string::npos) << clears[0] << ": depth only";
    const ShaderPropertySheet& globals = GetGlobalPassContext()->properties;
    const int vector = globals.FindPropertyIndex(FastPropertyName::GetOrCreate("_CBVector"), ShaderPropertySheet::kVector);
    ASSERT_GE(vector, 0);
    EXPECT_EQ(globals.GetVectorAt(vector), Vector4f(1, 2, 3, 4));

    // Once more per replay; after Clear the buffer is empty and runs nothing.
    RunCameraEvent(CameraEvent::AfterForwardOpaque);
    // Replaying does not use up the commands: two events from the first run and two from the
    // second make four.
    EXPECT_EQ(s_PluginEvents.size(), 4u);
    b->Clear();
    EXPECT_EQ(b->get_sizeInBytes(), 0);
    EXPECT_FALSE(Native(b).HasGlobalState());
    RunCameraEvent(CameraEvent::AfterForwardOpaque);
    EXPECT_EQ(s_PluginEvents.size(), 4u);
}

// Recording and drawing are judged apart. Four draws are recorded and take four nodes, but only
// the first of them reaches the device when the buffer is replayed.
TEST_F(ScriptCommandBuffers, DrawsCheckThePassIndexAndTakeANodeEachEvenWithoutAnObject)
{
    ::Shader* shader = CreateObjectFromCode<::Shader>();
    shader->SetScript(core::string(kOnePassShader));
    ::Mesh* mesh = CreateObjectFromCode<::Mesh>();
    const Vector3f v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(v, 3);
    const uint32_t t[3] = {0, 1, 2};
    mesh->SetTriangles(t, 3, 0, kPrimitiveTriangles, true);
    Ref<Material> material = New<Material>(GetScriptingObjectFor(shader).As<Shader>());
    Ref<Mesh> wrapper = GetScriptingObjectFor(mesh).As<Mesh>();
    Ref<MeshRenderer> renderer = go->AddComponent<MeshRenderer>();

    Ref<CommandBuffer> b = New<CommandBuffer>();
    b->set_name("Draws");
    b->DrawMesh(wrapper, Matrix4x4::get_identity(), material, 0, 0);
    b->DrawMesh(wrapper, Matrix4x4::get_identity(), material, 0, 1);
    // The renderer's object was given no mesh, so this command has nothing to draw, yet it still
    // takes a node.
    b->DrawRenderer(renderer, material);
    // A missing material is accepted while recording and skipped at replay, whereas a missing
    // mesh, tried below, throws at once.
    b->DrawMesh(wrapper, Matrix4x4::get_identity(), nullptr);
    EXPECT_EQ(Native(b).GetDrawNodeCount(), 4u);
    EXPECT_FALSE(Native(b).HasGlobalState());
    EXPECT_THROW(b->DrawMesh(nullptr, Matrix4x4::get_identity(), material), ArgumentNullException);
    camera->AddCommandBuffer(CameraEvent::BeforeImageEffects, b);

    LogCapture log;
    device->ClearLog();
    RunCameraEvent(CameraEvent::BeforeImageEffects);
    RunCameraEvent(CameraEvent::BeforeImageEffects);
    EXPECT_EQ(device->Calls("DrawBuffers").size(), 2u) << "pass 0 once a replay; pass 1 and the mesh without a material draw nothing";
    const std::vector<std::string> messages = log.Messages();
    // Counts this one message instead of comparing the whole log, so unrelated log lines do not
    // matter. Two replays of the bad pass must still give a single entry.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "RenderingCommandBuffer: invalid pass index 1 in DrawMesh"), 1)
        << "once, however often it replays";

    // The recorded commands are left as they are. The next replay has to notice that the material
    // was destroyed and skip the draw.
    Object::DestroyImmediate(material);
    device->ClearLog();
    RunCameraEvent(CameraEvent::BeforeImageEffects);
    EXPECT_TRUE(device->Calls("DrawBuffers").empty()) << "the material is gone";
    ::DestroyObject(mesh);
    ::DestroyObject(shader);
}

TEST_F(ScriptCommandBuffers, TargetsByNameOrBuiltInKindThatDoNotExistWarnOnceAndChangeNothing)
{
    LogCapture log;
    Ref<CommandBuffer> b = New<CommandBuffer>();
    b->set_name("Targets");
    // Recording accepts a name nobody has created; whether the target exists is settled at replay,
    // which is where the warning comes from.
    b->SetRenderTarget(Rendering::RenderTargetIdentifier("_CBNeverMade"));
    b->SetGlobalTexture("_CBGBuffer", BuiltinRenderTextureType::GBuffer0);
    // The camera's own target always resolves (the back buffer here).
    b->SetRenderTarget(BuiltinRenderTextureType::CameraTarget);
    camera->AddCommandBuffer(CameraEvent::AfterImageEffects, b);
    device->ClearLog();
    RunCameraEvent(CameraEvent::AfterImageEffects);
    RunCameraEvent(CameraEvent::AfterImageEffects);
    // Two replays, but one line per missing target. The text names the buffer as set by set_name,
    // so renaming it changes the expected messages.
    EXPECT_TRUE(log.ExpectMessages({"CommandBuffer: temporary render texture _CBNeverMade not found while executing Targets (SetRenderTarget)",
                                    "CommandBuffer: built-in render texture type 10 not found while executing Targets (SetRenderTarget)"}));

    // Without the camera-target command nothing was made active, so nothing is put back.
    Ref<CommandBuffer> failing = New<CommandBuffer>();
    failing->set_name("Failing");
    failing->SetRenderTarget(Rendering::RenderTargetIdentifier("_CBNeverMade"));
    // Takes the earlier buffer off the same event; its camera-target command would otherwise set a
    // target and spoil the check for no calls.
    camera->RemoveAllCommandBuffers();
    camera->AddCommandBuffer(CameraEvent::AfterImageEffects, failing);
    device->ClearLog();
    RunCameraEvent(CameraEvent::AfterImageEffects);
    EXPECT_TRUE(device->Calls("SetRenderTargets").empty());
}

TEST_F(ScriptCommandBuffers, CamerasAndLightsHoldTheirBuffersAndRefuseWhatTheyCannotHold)
{
    Ref<CommandBuffer> b = New<CommandBuffer>();
    b->IssuePluginEvent(RecordPluginEvent, 1);
    camera->AddCommandBuffer(CameraEvent::AfterSkybox, b);
    camera->AddCommandBuffer(CameraEvent::AfterSkybox, b);
    camera->AddCommandBuffer(CameraEvent::BeforeSkybox, b);
    EXPECT_EQ(camera->get_commandBufferCount(), 3);
    RunCameraEvent(CameraEvent::AfterSkybox);
    EXPECT_EQ(s_PluginEvents.size(), 2u) << "listed twice, run twice";
    camera->RemoveCommandBuffer(CameraEvent::AfterSkybox, b);
    // Three listings less the two at AfterSkybox leave the one at BeforeSkybox.
    EXPECT_EQ(camera->get_commandBufferCount(), 1) << "every listing at that event goes";
    camera->RemoveCommandBuffers(CameraEvent::AfterSkybox);
    EXPECT_EQ(camera->get_commandBufferCount(), 1) << "the other event keeps its buffer";

    // Released by script code, the buffer lives on in the camera's list.
    b->ReleaseBuffer();
    // Release zeroes the pointer, which makes the second release below harmless.
    EXPECT_EQ(b->m_Ptr, 0);
    b->ReleaseBuffer();
    s_PluginEvents.clear();
    RunCameraEvent(CameraEvent::BeforeSkybox);
    EXPECT_EQ(s_PluginEvents.size(), 1u);
    // The script object is not null here, but its native pointer is 0, and that is refused in the
    // same way as a null argument.
    EXPECT_THROW(camera->AddCommandBuffer(CameraEvent::BeforeSkybox, b), ArgumentNullException);
    camera->RemoveAllCommandBuffers();
    EXPECT_EQ(camera->get_commandBufferCount(), 0);

    Ref<CommandBuffer> shadows = New<CommandBuffer>();
    shadows->IssuePluginEvent(RecordPluginEvent, 5);
    // The casts make values that are not valid events. They are refused when the buffer is added,
    // so no listing is left behind, as the light's count of 1 below confirms.
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { camera->AddCommandBuffer(static_cast<CameraEvent>(23), shadows); }), "23 is not a camera event.");
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { light->AddCommandBuffer(static_cast<LightEvent>(4), shadows); }), "4 is not a light event.");
    EXPECT_THROW(camera->AddCommandBuffer(CameraEvent::BeforeSkybox, nullptr), ArgumentNullException);
    light->AddCommandBuffer(LightEvent::AfterShadowMap, shadows);
    EXPECT_EQ(light->get_commandBufferCount(), 1);
    s_PluginEvents.clear();
    RenderNodeQueue casters;
    RunLightCommandBufferEvent(light->GetInstanceID(), static_cast<int>(LightEvent::AfterShadowMap), *GetGlobalPassContext(), casters);
    RunLightCommandBufferEvent(light->GetInstanceID(), static_cast<int>(LightEvent::BeforeShadowMap), *GetGlobalPassContext(), casters);
    // One entry, because only the AfterShadowMap run finds a listing. The -1 shows that no _CBStep
    // is set at this point.
    EXPECT_EQ(s_PluginEvents, std::vector<std::string>{"5@-1"});
    light->RemoveCommandBuffer(LightEvent::AfterShadowMap, shadows);
    EXPECT_EQ(light->get_commandBufferCount(), 0);

    // A destroyed camera raises the null-reference error like every camera call.
    Ref<OrvanEngine::Camera> kept = camera;
    Object::DestroyImmediate(kept);
    // The Ref itself is not null; it is the destroyed object behind it that raises the error,
    // although the event and the buffer are both valid.
    EXPECT_THROW(kept->AddCommandBuffer(CameraEvent::BeforeSkybox, shadows), NullReferenceException);
}
} // namespace OrvanEngine::scripttest

namespace OrvanEngine::scripttest
{
TEST_F(ScriptCommandBuffers, ADestroyedCameraOrLightLetsGoOfItsBuffersWhicheverGoesFirst)
{
    // The camera goes first: its list lets go, and script code's release later frees nothing twice.
    Ref<CommandBuffer> b = New<CommandBuffer>();
    b->IssuePluginEvent(RecordPluginEvent, 1);
    // A plain reference that keeps nothing alive. It may be read as long as a list or the script
    // object holds the buffer, so it is not used again once the light is destroyed.
    RenderingCommandBuffer& native = Native(b);
    camera->AddCommandBuffer(CameraEvent::AfterSkybox, b);
    light->AddCommandBuffer(LightEvent::AfterShadowMap, b);
    // One reference each for the script object, the camera's list and the light's list. Destroying
    // the camera makes it 2, and the script release makes it 1.
    EXPECT_EQ(native.GetRefCount(), 3);
    Object::DestroyImmediate(camera);
    EXPECT_EQ(FindCameraCommandBuffers(cameraID), nullptr);
    EXPECT_EQ(native.GetRefCount(), 2);
    b->ReleaseBuffer();
    EXPECT_EQ(native.GetRefCount(), 1) << "the light still holds it";
    RenderNodeQueue casters;
    RunLightCommandBufferEvent(lightID, static_cast<int>(LightEvent::AfterShadowMap), *GetGlobalPassContext(), casters);
    EXPECT_EQ(s_PluginEvents.size(), 1u);

    // The buffer goes first: the light's list holds its last reference and drops it with the light.
    Object::DestroyImmediate(light);
    EXPECT_EQ(FindLightCommandBuffers(lightID), nullptr);
    // Running an event for an ID that no longer has a list does nothing, so the count stays at 1.
    RunLightCommandBufferEvent(lightID, static_cast<int>(LightEvent::AfterShadowMap), *GetGlobalPassContext(), casters);
    EXPECT_EQ(s_PluginEvents.size(), 1u);
}

// The camera's list is the buffer's last holder, and the first command destroys that camera. The
// replay must keep the buffer alive by itself to reach the setter that follows.
TEST_F(ScriptCommandBuffers, ACameraDestroyedByItsOwnBufferFinishesThatBuffer)
{
    Ref<CommandBuffer> b = New<CommandBuffer>();
    b->IssuePluginEvent(DestroyCameraFromPluginEvent, 0);
    b->SetGlobalFloat("_CBAfterDestroy", 3);
    camera->AddCommandBuffer(CameraEvent::AfterForwardOpaque, b);
    // Only the camera's list holds the buffer now.
    b->ReleaseBuffer();
    s_CameraToDestroy = camera;
    RunCameraEvent(CameraEvent::AfterForwardOpaque);
    s_CameraToDestroy = nullptr;
    EXPECT_EQ(FindCameraCommandBuffers(cameraID), nullptr);
    // Had the replay stopped at the destruction, the property would be unset and this would read
    // -1.
    EXPECT_FLOAT_EQ(GlobalFloatNow("_CBAfterDestroy"), 3.0f) << "the rest of the buffer ran";
}

TEST_F(ScriptCommandBuffers, SeveralTargetsProceduralDrawsAndMatrixArraysReplayFromScriptCode)
{
    ::Shader* shader = CreateObjectFromCode<::Shader>();
    shader->SetScript(core::string(kOnePassShader));
    Ref<Material> material = New<Material>(GetScriptingObjectFor(shader).As<Shader>());
    const int32_t first = Shader::PropertyToID("_CBFirst"), second = Shader::PropertyToID("_CBSecond");
    Matrix4x4 scaled = Matrix4x4::get_identity();
    scaled.set_Item(0, 2.0f);
    // Index 14 lies off the diagonal, so a transposed copy would be caught: the 5 would turn up at
    // 11 instead.
    scaled.set_Item(14, 5.0f);

    Ref<CommandBuffer> b = New<CommandBuffer>();
    b->set_name("Several");
    b->GetTemporaryRT(first, 16, 16);
    b->GetTemporaryRT(second, 16, 16, 24);
    // The second temporary is used twice, as a colour target and as the depth target; the expected
    // count of 2 covers the colour targets only.
    b->SetRenderTarget(Array<Rendering::RenderTargetIdentifier>::From({first, second}), second);
    b->IssuePluginEvent(RecordTargetCount, 0);
    b->DrawProcedural(Matrix4x4::get_identity(), material, 0, MeshTopology::Points, 5);
    b->SetGlobalMatrixArray("_CBBones", Array<Matrix4x4>::From({Matrix4x4::get_identity(), scaled}));
    // The typed null selects the array overload. The calls that throw here are made on the buffer
    // that is replayed below, so a command left behind by one would show up in the draw and target
    // counts.
    EXPECT_THROW(b->SetRenderTarget(Ref<Array<Rendering::RenderTargetIdentifier>>(), BuiltinRenderTextureType::CameraTarget), ArgumentNullException);
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] {
                  // Nine entries, one over the limit. They all name the same target, so it is the
                  // length that is refused.
                  b->SetRenderTarget(Array<Rendering::RenderTargetIdentifier>::From({first, first, first, first, first, first, first, first, first}), second);
              }),
              "A command buffer sets 1 to 8 colour targets at once, not 9.");
    EXPECT_THROW(b->DrawProcedural(Matrix4x4::get_identity(), nullptr, 0, MeshTopology::Triangles, 3), ArgumentNullException);
    camera->AddCommandBuffer(CameraEvent::BeforeForwardOpaque, b);

    LogCapture log;
    s_TargetCountSeen = 0;
    // The device's counters keep running, so the draw is measured as a difference: one call and
    // the five points asked for.
    const GfxDeviceStats before = device->GetFrameStats();
    RunCameraEvent(CameraEvent::BeforeForwardOpaque);
    EXPECT_EQ(s_TargetCountSeen, 2) << "both temporaries are drawn into at once";
    EXPECT_EQ(device->GetActiveRenderTargetCount(), 1) << "the buffer's end puts the camera's target back";
    EXPECT_EQ(device->GetFrameStats().drawCalls - before.drawCalls, 1);
    EXPECT_EQ(device->GetFrameStats().vertices - before.vertices, 5);
    const ShaderPropertySheet& globals = GetGlobalPassContext()->properties;
    const int bones = globals.FindPropertyIndex(FastPropertyName::GetOrCreate("_CBBones"), ShaderPropertySheet::kMatrix);
    ASSERT_GE(bones, 0);
    EXPECT_EQ(ShaderPropertySheet::ArraySizeOf(globals.DescriptorAt(bones)), 2);
    // The matrices lie one after another, 16 floats each, so the second starts at float 16 and its
    // element 14 is float 30.
    EXPECT_FLOAT_EQ(globals.FloatPtrAt(bones)[16], 2.0f);
    EXPECT_FLOAT_EQ(globals.FloatPtrAt(bones)[16 + 14], 5.0f);
    // Other log lines are allowed; only a message that mentions the command buffer would mean that
    // a target or a draw was not accepted.
    for (const std::string& message : log.Messages())
        EXPECT_EQ(message.find("CommandBuffer"), std::string::npos) << message;
    RunCameraEvent(CameraEvent::AfterEverything);
    ::DestroyObject(shader);
}
} // namespace OrvanEngine::scripttest
