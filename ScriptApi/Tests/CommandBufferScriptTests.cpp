// Command buffers recorded from script code and replayed at a camera's or a
// light's events: the commands in their order, the draws' pass check, targets
// by name and built-in kind, and the cameras' and lights' hold on their buffers.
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

const char kOnePassShader[] = R"(Shader "Test/CommandBufferDraw" { SubShader { Pass { Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } } })";

// What the plugin events saw: their number and the step a setter before them left.
std::vector<std::string> s_PluginEvents;
float GlobalFloatNow(const char* name)
{
    const ShaderPropertySheet& globals = GetGlobalPassContext()->properties;
    const int index = globals.FindPropertyIndex(FastPropertyName::GetOrCreate(name), ShaderPropertySheet::kFloat);
    return index < 0 ? -1.0f : globals.GetFloatAt(index);
}
void RecordPluginEvent(int id) { s_PluginEvents.push_back(std::to_string(id) + "@" + std::to_string(static_cast<int>(GlobalFloatNow("_CBStep")))); }

struct ScriptCommandBuffers : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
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
        ForgetCommandBuffers(cameraID);
        ForgetCommandBuffers(lightID);
        Object::DestroyImmediate(go);
        ScriptWorld::TearDown();
        device.reset();
    }
    ::Camera& NativeCamera() const { return *static_cast<::Camera*>(camera->GetCachedNative()); }
    void RunCameraEvent(CameraEvent event) { RunCameraCommandBufferEvent(NativeCamera(), static_cast<int>(event)); }
    static RenderingCommandBuffer& Native(const Ref<CommandBuffer>& b) { return *reinterpret_cast<RenderingCommandBuffer*>(b->m_Ptr); }

    std::unique_ptr<ShaderTestDevice> device;
    Ref<GameObject> go;
    Ref<OrvanEngine::Camera> camera;
    Ref<OrvanEngine::Light> light;
    InstanceID cameraID = 0, lightID = 0;
};
} // namespace

TEST_F(ScriptCommandBuffers, RecordedCommandsReplayInTheirOrderAtTheirCameraEventOnly)
{
    Ref<CommandBuffer> b = New<CommandBuffer>();
    b->set_name("Steps");
    EXPECT_EQ(ToUTF8(b->get_name()), "Steps");
    EXPECT_EQ(b->get_sizeInBytes(), 0);
    b->SetGlobalFloat("_CBStep", 1);
    b->IssuePluginEvent(RecordPluginEvent, 7);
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
    EXPECT_EQ(s_PluginEvents.size(), 4u);
    b->Clear();
    EXPECT_EQ(b->get_sizeInBytes(), 0);
    EXPECT_FALSE(Native(b).HasGlobalState());
    RunCameraEvent(CameraEvent::AfterForwardOpaque);
    EXPECT_EQ(s_PluginEvents.size(), 4u);
}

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
    b->DrawRenderer(renderer, material);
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
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "RenderingCommandBuffer: invalid pass index 1 in DrawMesh"), 1)
        << "once, however often it replays";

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
    b->SetRenderTarget(Rendering::RenderTargetIdentifier("_CBNeverMade"));
    b->SetGlobalTexture("_CBGBuffer", BuiltinRenderTextureType::GBuffer0);
    // The camera's own target always resolves (the back buffer here).
    b->SetRenderTarget(BuiltinRenderTextureType::CameraTarget);
    camera->AddCommandBuffer(CameraEvent::AfterImageEffects, b);
    device->ClearLog();
    RunCameraEvent(CameraEvent::AfterImageEffects);
    RunCameraEvent(CameraEvent::AfterImageEffects);
    EXPECT_TRUE(log.ExpectMessages({"CommandBuffer: temporary render texture _CBNeverMade not found while executing Targets (SetRenderTarget)",
                                    "CommandBuffer: built-in render texture type 10 not found while executing Targets (SetRenderTarget)"}));

    // Without the camera-target command nothing was made active, so nothing is put back.
    Ref<CommandBuffer> failing = New<CommandBuffer>();
    failing->set_name("Failing");
    failing->SetRenderTarget(Rendering::RenderTargetIdentifier("_CBNeverMade"));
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
    EXPECT_EQ(camera->get_commandBufferCount(), 1) << "every listing at that event goes";
    camera->RemoveCommandBuffers(CameraEvent::AfterSkybox);
    EXPECT_EQ(camera->get_commandBufferCount(), 1) << "the other event keeps its buffer";

    // Released by script code, the buffer lives on in the camera's list.
    b->ReleaseBuffer();
    EXPECT_EQ(b->m_Ptr, 0);
    b->ReleaseBuffer();
    s_PluginEvents.clear();
    RunCameraEvent(CameraEvent::BeforeSkybox);
    EXPECT_EQ(s_PluginEvents.size(), 1u);
    EXPECT_THROW(camera->AddCommandBuffer(CameraEvent::BeforeSkybox, b), ArgumentNullException);
    camera->RemoveAllCommandBuffers();
    EXPECT_EQ(camera->get_commandBufferCount(), 0);

    Ref<CommandBuffer> shadows = New<CommandBuffer>();
    shadows->IssuePluginEvent(RecordPluginEvent, 5);
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { camera->AddCommandBuffer(static_cast<CameraEvent>(23), shadows); }), "23 is not a camera event.");
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { light->AddCommandBuffer(static_cast<LightEvent>(4), shadows); }), "4 is not a light event.");
    EXPECT_THROW(camera->AddCommandBuffer(CameraEvent::BeforeSkybox, nullptr), ArgumentNullException);
    light->AddCommandBuffer(LightEvent::AfterShadowMap, shadows);
    EXPECT_EQ(light->get_commandBufferCount(), 1);
    s_PluginEvents.clear();
    RenderNodeQueue casters;
    RunLightCommandBufferEvent(light->GetInstanceID(), static_cast<int>(LightEvent::AfterShadowMap), *GetGlobalPassContext(), casters);
    RunLightCommandBufferEvent(light->GetInstanceID(), static_cast<int>(LightEvent::BeforeShadowMap), *GetGlobalPassContext(), casters);
    EXPECT_EQ(s_PluginEvents, std::vector<std::string>{"5@-1"});
    light->RemoveCommandBuffer(LightEvent::AfterShadowMap, shadows);
    EXPECT_EQ(light->get_commandBufferCount(), 0);

    // A destroyed camera raises the null-reference error like every camera call.
    Ref<OrvanEngine::Camera> kept = camera;
    Object::DestroyImmediate(kept);
    EXPECT_THROW(kept->AddCommandBuffer(CameraEvent::BeforeSkybox, shadows), NullReferenceException);
}
} // namespace OrvanEngine::scripttest
