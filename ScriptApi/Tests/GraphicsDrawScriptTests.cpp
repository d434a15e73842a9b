// Graphics.DrawMeshNow from script code: it draws with the pass Material.SetPass
// set last, every sub-mesh for -1, in the current camera's view, and puts the view
// and world matrices back; without a live pass it logs and draws nothing, and a
// null or destroyed mesh draws nothing.
#include <memory>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/RenderLoops/ImmediateDrawBindings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/Bindings/MeshBindings.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/Bindings/ShaderBindings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Camera.h"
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
// Calls both script forms of DrawMeshNow, one taking a position and rotation and one a matrix, on
// a device that logs its draws and remembers the view each was made in. The pass is state left
// behind by Material.SetPass, so a test sets it before drawing and keeps the material alive for as
// long as the pass is needed. The fixture's mesh has three sub-meshes, so the number of
// DrawBuffers calls tells how many were drawn. The device's view and world matrices are given
// recognisable translations beforehand and read back afterwards.
const char kDrawShader[] = R"(Shader "Test/ImmediateDraw" { SubShader { Pass { Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } } })";

// Keeps the view matrix each draw was made in.
class ViewRecordingDevice : public ShaderTestDevice
{
public:
    // The view has to be recorded during the draw, because DrawMeshNow puts the old one back
    // before it returns and a later look would miss the camera's. The call then goes on to the
    // base class, which keeps the log that Draws counts.
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration, const ChannelAssignments& channels) override
    {
        views.push_back(GetViewMatrix());
        ShaderTestDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, channels);
    }
    std::vector<Matrix4x4f> views;
};

struct ScriptImmediateDraws : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        // Static, so the registrations run once per process although SetUp runs for every test.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            InitializeCameraModuleClasses();
            RegisterMaterialBindings();
            RegisterMeshBindings();
            RegisterImmediateDrawBindings();
        }
        // Exists before the shader and mesh are made and is reset after they are destroyed.
        device = std::make_unique<ViewRecordingDevice>();
        shader = CreateObjectFromCode<::Shader>();
        shader->SetScript(core::string(kDrawShader));
        // Three sub-meshes of one triangle each.
        mesh = CreateObjectFromCode<::Mesh>();
        const Vector3f v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->SetVertices(v, 3);
        // The count is set first, so that the loop below has sub-meshes 0, 1 and 2 to fill. They
        // share the same three vertices and differ only in index.
        mesh->SetSubMeshCount(3, false);
        const uint32_t t[3] = {0, 1, 2};
        for (int s = 0; s < 3; ++s)
            mesh->SetTriangles(t, 3, s, kPrimitiveTriangles, true);
    }
    void TearDown() override
    {
        // The script world goes down while the native mesh and shader behind its wrappers still
        // exist; they are destroyed after it.
        ScriptWorld::TearDown();
        ::DestroyObject(mesh);
        ::DestroyObject(shader);
        device.reset();
    }
    // Counts from the start of the test, since nothing clears the log in between. One sub-mesh
    // drawn is one DrawBuffers call.
    size_t Draws() const { return device->Calls("DrawBuffers").size(); }

    std::unique_ptr<ViewRecordingDevice> device;
    ::Shader* shader = nullptr;
    ::Mesh* mesh = nullptr;
};
} // namespace

TEST_F(ScriptImmediateDraws, DrawMeshNowDrawsWithTheSetPassAndRestoresTheWorldMatrix)
{
    Ref<Material> material = New<Material>(GetScriptingObjectFor(shader).As<Shader>());
    // An assertion, because without a pass the draws below would only log and the counts would say
    // nothing about the mesh.
    ASSERT_TRUE(material->SetPass(0));
    Ref<Mesh> wrapper = GetScriptingObjectFor(mesh).As<Mesh>();
    Matrix4x4f before = Matrix4x4f::identity;
    // Neither identity nor the (5, 0, 0) drawn at, so the later check can tell a restored matrix
    // from a reset one or from one left over.
    before.SetTranslate(Vector3f(0, 2, 0));
    device->SetWorldMatrix(before);

    Graphics::DrawMeshNow(wrapper, Vector3(5, 0, 0), Quaternion(0, 0, 0, 1), -1);
    // The index -1 draws sub-meshes 0, 1 and 2, one call each.
    EXPECT_EQ(Draws(), 3u);
    EXPECT_EQ(device->GetWorldMatrix().GetPosition(), Vector3f(0, 2, 0));
    // An index past the last sub-mesh draws the last one.
    const Matrix4x4 m = Matrix4x4::get_identity();
    Graphics::DrawMeshNow(wrapper, m, 7);
    // Index 7 is brought down to 2, the last sub-mesh, and adds one draw to the three before: 3 +
    // 1 = 4.
    EXPECT_EQ(Draws(), 4u);
    Object::DestroyImmediate(material);
}

TEST_F(ScriptImmediateDraws, DrawMeshNowDrawsInTheCurrentCamerasViewAndPutsTheViewBack)
{
    // A manager may already be there from elsewhere. Only one made here is destroyed at the end,
    // after the camera's game object.
    const bool madeManager = GetCameraManagerPtr() == nullptr;
    if (madeManager)
        CreateCameraManager();
    Ref<GameObject> go = New<GameObject>("Eye");
    ::Camera* eye = static_cast<::Camera*>(go->AddComponent<Camera>()->GetCachedNative());
    Matrix4x4f cameraView = Matrix4x4f::identity;
    // The camera's view moves along z and the script's along x, so the recorded position shows
    // which of the two was used.
    cameraView.SetTranslate(Vector3f(0, 0, -10));
    eye->SetWorldToCameraMatrix(cameraView);
    Ref<Material> material = New<Material>(GetScriptingObjectFor(shader).As<Shader>());
    ASSERT_TRUE(material->SetPass(0));
    Ref<Mesh> wrapper = GetScriptingObjectFor(mesh).As<Mesh>();
    // The view a script leaves after GL.LoadIdentity and the like.
    Matrix4x4f scriptView = Matrix4x4f::identity;
    scriptView.SetTranslate(Vector3f(3, 0, 0));
    Matrix4x4f world = Matrix4x4f::identity;
    world.SetTranslate(Vector3f(0, 2, 0));

    const struct
    {
        ::Camera* current;
        // A reference to one of the matrices above, which outlive the loop. With no current camera
        // the draw keeps the view the script left on the device.
        const Matrix4x4f& drawnIn;
    } cases[] = {{eye, cameraView}, {nullptr, scriptView}};
    for (const auto& c : cases)
    {
        GetCameraManager().SetCurrentCamera(c.current);
        // The state is set anew for each case, so a view or world matrix left wrong by the first
        // can't carry over into the second.
        device->SetViewMatrix(scriptView);
        device->SetWorldMatrix(world);
        // Emptied so that the two draws below, one per script form, are the only entries.
        device->views.clear();
        Graphics::DrawMeshNow(wrapper, Vector3(5, 0, 0), Quaternion(0, 0, 0, 1), 0);
        Graphics::DrawMeshNow(wrapper, Matrix4x4::get_identity(), 1);
        // Were nothing recorded, the loop over the views would pass without checking anything, so
        // the count is asserted first. The streamed value is 1 for the case with a camera.
        ASSERT_EQ(device->views.size(), 2u) << (c.current != nullptr);
        for (const Matrix4x4f& v : device->views)
            EXPECT_EQ(v.GetPosition(), c.drawnIn.GetPosition()) << (c.current != nullptr);
        // The script's view is back in both cases, including the one where the camera's view
        // replaced it during the draw.
        EXPECT_EQ(device->GetViewMatrix().GetPosition(), Vector3f(3, 0, 0));
        EXPECT_EQ(device->GetWorldMatrix().GetPosition(), Vector3f(0, 2, 0));
    }
    // Cleared before the game object is destroyed, so the manager isn't left with a current camera
    // that no longer exists.
    GetCameraManager().SetCurrentCamera(nullptr);
    Object::DestroyImmediate(material);
    Object::DestroyImmediate(go);
    if (madeManager)
        DestroyCameraManager();
}

TEST_F(ScriptImmediateDraws, WithoutALivePassNothingIsDrawn)
{
    Ref<Material> material = New<Material>(GetScriptingObjectFor(shader).As<Shader>());
    ASSERT_TRUE(material->SetPass(0));
    // SetPass succeeded, but the pass goes with its material, so the draw below finds none.
    Object::DestroyImmediate(material);
    LogCapture log;
    Graphics::DrawMeshNow(GetScriptingObjectFor(mesh).As<Mesh>(), Vector3(0, 0, 0), Quaternion(0, 0, 0, 1), 0);
    EXPECT_TRUE(log.ExpectMessages({"DrawMesh requires material.SetPass before!"}));
    EXPECT_EQ(Draws(), 0u);
    // The pass is asked for first, whatever the mesh.
    Graphics::DrawMeshNow(Ref<Mesh>(), Matrix4x4::get_identity(), 0);
    // The capture keeps the first message, so the second call brings the total to two. A null mesh
    // alone would have logged nothing.
    EXPECT_TRUE(log.ExpectMessages({"DrawMesh requires material.SetPass before!", "DrawMesh requires material.SetPass before!"}));
}

TEST_F(ScriptImmediateDraws, ANullOrDestroyedMeshDrawsNothing)
{
    Ref<Material> material = New<Material>(GetScriptingObjectFor(shader).As<Shader>());
    // With a live pass in place, a missing one can't be the reason why nothing is drawn.
    ASSERT_TRUE(material->SetPass(0));
    ::Mesh* other = CreateObjectFromCode<::Mesh>();
    // Fetched before the native mesh is destroyed, to get a wrapper that outlives it.
    Ref<Mesh> gone = GetScriptingObjectFor(other).As<Mesh>();
    ::DestroyObject(other);
    LogCapture log;
    // The null and the destroyed mesh each go through both script forms, with a single sub-mesh
    // and with all of them.
    for (const Ref<Mesh>& m : {Ref<Mesh>(), gone})
    {
        Graphics::DrawMeshNow(m, Vector3(0, 0, 0), Quaternion(0, 0, 0, 1), 0);
        Graphics::DrawMeshNow(m, Matrix4x4::get_identity(), -1);
    }
    EXPECT_EQ(Draws(), 0u);
    // A missing mesh is skipped silently, unlike a missing pass, which is logged.
    EXPECT_TRUE(log.ExpectNothing());
    Object::DestroyImmediate(material);
}
} // namespace OrvanEngine::scripttest
