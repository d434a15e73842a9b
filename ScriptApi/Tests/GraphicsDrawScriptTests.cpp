// Graphics.DrawMeshNow from script code: it draws with the pass Material.SetPass
// set last, every sub-mesh for -1, and puts the world matrix back; without a
// live pass it logs and draws nothing.
#include <memory>

#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/RenderLoops/ImmediateDrawBindings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/Bindings/MeshBindings.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/Bindings/ShaderBindings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Texture.h"

namespace OrvanEngine::scripttest
{
namespace
{
const char kDrawShader[] = R"(Shader "Test/ImmediateDraw" { SubShader { Pass { Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } } })";

struct ScriptImmediateDraws : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            InitializeCameraModuleClasses();
            RegisterMaterialBindings();
            RegisterMeshBindings();
            RegisterImmediateDrawBindings();
        }
        device = std::make_unique<ShaderTestDevice>();
        shader = CreateObjectFromCode<::Shader>();
        shader->SetScript(core::string(kDrawShader));
        // Three sub-meshes of one triangle each.
        mesh = CreateObjectFromCode<::Mesh>();
        const Vector3f v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->SetVertices(v, 3);
        mesh->SetSubMeshCount(3, false);
        const uint32_t t[3] = {0, 1, 2};
        for (int s = 0; s < 3; ++s)
            mesh->SetTriangles(t, 3, s, kPrimitiveTriangles, true);
    }
    void TearDown() override
    {
        ScriptWorld::TearDown();
        ::DestroyObject(mesh);
        ::DestroyObject(shader);
        device.reset();
    }
    size_t Draws() const { return device->Calls("DrawBuffers").size(); }

    std::unique_ptr<ShaderTestDevice> device;
    ::Shader* shader = nullptr;
    ::Mesh* mesh = nullptr;
};
} // namespace

TEST_F(ScriptImmediateDraws, DrawMeshNowDrawsWithTheSetPassAndRestoresTheWorldMatrix)
{
    Ref<Material> material = New<Material>(GetScriptingObjectFor(shader).As<Shader>());
    ASSERT_TRUE(material->SetPass(0));
    Ref<Mesh> wrapper = GetScriptingObjectFor(mesh).As<Mesh>();
    Matrix4x4f before = Matrix4x4f::identity;
    before.SetTranslate(Vector3f(0, 2, 0));
    device->SetWorldMatrix(before);

    Graphics::DrawMeshNow(wrapper, Vector3(5, 0, 0), Quaternion(0, 0, 0, 1), -1);
    EXPECT_EQ(Draws(), 3u);
    EXPECT_EQ(device->GetWorldMatrix().GetPosition(), Vector3f(0, 2, 0));
    // An index past the last sub-mesh draws the last one.
    const Matrix4x4 m = Matrix4x4::get_identity();
    Graphics::DrawMeshNow(wrapper, m, 7);
    EXPECT_EQ(Draws(), 4u);
    Object::DestroyImmediate(material);
}

TEST_F(ScriptImmediateDraws, WithoutALivePassNothingIsDrawn)
{
    Ref<Material> material = New<Material>(GetScriptingObjectFor(shader).As<Shader>());
    ASSERT_TRUE(material->SetPass(0));
    Object::DestroyImmediate(material);
    LogCapture log;
    Graphics::DrawMeshNow(GetScriptingObjectFor(mesh).As<Mesh>(), Vector3(0, 0, 0), Quaternion(0, 0, 0, 1), 0);
    EXPECT_TRUE(log.ExpectMessages({"DrawMesh requires material.SetPass before!"}));
    EXPECT_EQ(Draws(), 0u);
}
} // namespace OrvanEngine::scripttest
