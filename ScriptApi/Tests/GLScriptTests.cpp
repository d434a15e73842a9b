// GL and GeometryUtility from script code, on a recording device: the primitive
// modes, clears by flag, the matrix stacks and their limits, the projection in the
// device's conventions, and the frustum planes of a matrix with the box test.
#include <memory>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/GLBindings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/Skybox.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GL.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
// Puts a fresh recording device on top of the script world for each test. Tests call the script
// API, then read the device's log or its matrices.
struct ScriptGL : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        // SetUp runs for each test, but the bindings are registered once per process, hence the
        // static flag.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            RegisterGLBindings();
        }
        device = std::make_unique<ShaderTestDevice>();
        // Drops anything logged while the device was built, so that tests can count calls from
        // zero.
        device->ClearLog();
    }
    void TearDown() override
    {
        // The device goes before the world, the reverse of the order in SetUp.
        device.reset();
        ScriptWorld::TearDown();
    }
    // Scales x, y and z and leaves the last diagonal element at 1. Different factors give matrices
    // that a test can tell apart.
    static Matrix4x4f Scaled(float s)
    {
        Matrix4x4f m = Matrix4x4f::identity;
        m[0] = s;
        m[5] = s;
        m[10] = s;
        return m;
    }
    // Compares exactly, without a tolerance: a saved matrix has to come back bit for bit in value,
    // not recomputed with rounding.
    static bool Same(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        for (int i = 0; i < 16; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    std::unique_ptr<ShaderTestDevice> device;
};
} // namespace

TEST_F(ScriptGL, BeginTakesTheFourModesAndRefusesTheRest)
{
    // The refusal is an exception from Begin itself, so no vertices and no End follow it.
    for (const int32_t bad : {0, 2, 3, 6, 8})
        EXPECT_EQ(RaisedMessage<OrvanException>([&] { GL::Begin(bad); }), "Invalid mode for GL.Begin") << bad;

    // Each mode draws as the device's primitive: lines 3, triangles 0, strip 1, quads 2.
    const struct
    {
        int32_t mode;
        const char* topology;
    } modes[] = {{GL::LINES, "topology=3"}, {GL::TRIANGLES, "topology=0"}, {GL::TRIANGLE_STRIP, "topology=1"}, {GL::QUADS, "topology=2"}};
    for (const auto& m : modes)
    {
        device->ClearLog();
        GL::Begin(m.mode);
        GL::Vertex3(0, 0, 0);
        GL::Vertex3(1, 0, 0);
        GL::Vertex3(1, 1, 0);
        GL::Vertex3(0, 1, 0);
        GL::End();
        // One Begin and End pair must give a single draw. The log is cleared for each mode, so
        // draws of the mode before are not counted.
        const std::vector<std::string> draws = device->Calls("DynamicVBO.DrawChunk");
        ASSERT_EQ(draws.size(), 1u) << ::testing::PrintToString(device->log);
        // The channels are those of the pass set last, whichever that was.
        EXPECT_EQ(draws[0].rfind(std::string("DynamicVBO.DrawChunk vertices=4 indices=0 ") + m.topology + " channels=", 0), 0u) << draws[0];
    }
}

TEST_F(ScriptGL, ClearSendsTheFlagsOfWhatIsCleared)
{
    // Colour adds 1 and depth adds 6, which takes the stencil along: both give 7. With neither,
    // the call still reaches the device, as a clear with flags=0.
    const struct
    {
        bool depth, color;
        const char* flags;
    } cases[] = {{true, true, "flags=7"}, {false, true, "flags=1"}, {true, false, "flags=6"}, {false, false, "flags=0"}};
    for (const auto& c : cases)
    {
        device->ClearLog();
        GL::Clear(c.depth, c.color, Color(0.5f, 0, 0, 1));
        const std::vector<std::string> clears = device->Calls("Clear");
        ASSERT_EQ(clears.size(), 1u);
        // rfind with position 0 can match only at the start of the text, so this is a prefix test
        // and the rest of the log line is free to vary.
        EXPECT_EQ(clears[0].rfind(std::string("Clear ") + c.flags + " color=0.5,0,0,1 depth=1", 0), 0u) << clears[0];
    }
}

namespace
{
::Material* s_TestSky = nullptr;
}

TEST_F(ScriptGL, ClearWithSkyboxClearsDepthThenDrawsTheCamerasSkyOrItsBackground)
{
    InitializeCameraModuleClasses();
    InitializeShadersModuleClasses();
    Ref<GameObject> go = New<GameObject>("Eye");
    Ref<Camera> camera = go->AddComponent<Camera>();
    ASSERT_TRUE(camera);
    static_cast<::Camera*>(camera->GetCachedNative())->SetBackgroundColor(ColorRGBAf(0.25f, 0.5f, 0, 1));
    // The hooks are shared state outside the fixture, so they are copied here and put back at the
    // end of the test.
    const RenderLoopHooks saved = GetRenderLoopHooks();
    // The lambda captures nothing and reads s_TestSky when it is called. The same hook thus
    // reports no sky now and the test material once the pointer is set below.
    GetRenderLoopHooks().skyboxMaterial = [](::Camera&) { return s_TestSky; };

    // Without a sky: the background colour, after depth and stencil when asked.
    GL::ClearWithSkybox(true, camera);
    std::vector<std::string> clears = device->Calls("Clear");
    // Two separate clears are expected, depth and stencil first (6), then colour alone (1).
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[0].rfind("Clear flags=6", 0), 0u) << clears[0];
    EXPECT_EQ(clears[1].rfind("Clear flags=1 color=0.25,0.5,0,1", 0), 0u) << clears[1];

    ::Shader* shader = CreateObjectFromCode<::Shader>();
    // The smallest shader that serves here: one pass with an empty vertex and fragment program.
    // The test needs a draw to be recorded, not a picture.
    shader->SetScript(core::string("Shader \"T/Sky\" { SubShader { Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }"));
    s_TestSky = ::Material::CreateMaterial(shader, 0);
    device->ClearLog();
    // A view other than the identity, so that a view left at the identity after the sky is drawn
    // would be noticed.
    const Matrix4x4f view = Scaled(2.0f);
    device->SetViewMatrix(view);
    GL::ClearWithSkybox(false, camera);
    EXPECT_TRUE(device->Calls("Clear").empty()) << "the sky covers the colour";
    EXPECT_FALSE(device->Calls("DrawBuffers").empty());
    EXPECT_TRUE(Same(device->GetViewMatrix(), view)) << "the caller's view is put back";

    device->ClearLog();
    // Without a camera nothing is cleared, even though depth is asked for.
    GL::ClearWithSkybox(true, nullptr);
    EXPECT_TRUE(device->Calls("Clear").empty());

    // The hook goes first, so nothing can be handed the sky material once it is destroyed. The
    // skybox buffers are released while the device still exists, since TearDown deletes it.
    GetRenderLoopHooks() = saved;
    ReleaseSkyboxBuffers();
    ::DestroyObject(s_TestSky);
    // The pointer outlives the test, so a repeated run in the same process must find it null
    // again.
    s_TestSky = nullptr;
    ::DestroyObject(shader);
    Object::DestroyImmediate(go);
}

TEST_F(ScriptGL, PushLoadIdentityPopPutsTheThreeMatricesBack)
{
    // Three different scales, so that a pop that swaps two of the matrices fails as well.
    device->SetProjectionMatrix(Scaled(2));
    device->SetViewMatrix(Scaled(3));
    device->SetWorldMatrix(Scaled(4));
    GL::PushMatrix();
    GL::LoadIdentity();
    EXPECT_TRUE(Same(device->GetViewMatrix(), Matrix4x4f::identity));
    EXPECT_TRUE(Same(device->GetWorldMatrix(), Matrix4x4f::identity));
    // The projection leaves a view and world that are not the identity alone.
    device->SetViewMatrix(Scaled(6));
    device->SetWorldMatrix(Scaled(7));
    Matrix4x4 ortho = Matrix4x4::get_identity();
    ortho.e00 = 5;
    GL::LoadProjectionMatrix(ortho);
    EXPECT_TRUE(Same(device->GetViewMatrix(), Scaled(6)));
    EXPECT_TRUE(Same(device->GetWorldMatrix(), Scaled(7)));
    EXPECT_EQ(device->GetProjectionMatrix()[0], 5.0f);
    // One pop undoes everything since the push: the identities, the matrices set directly on the
    // device and the new projection.
    GL::PopMatrix();
    EXPECT_TRUE(Same(device->GetProjectionMatrix(), Scaled(2)));
    EXPECT_TRUE(Same(device->GetViewMatrix(), Scaled(3)));
    EXPECT_TRUE(Same(device->GetWorldMatrix(), Scaled(4)));
}

TEST_F(ScriptGL, TheStacksHoldFifteenPushesAndRefuseAnEmptyPop)
{
    {
        // PopMatrix works on the projection, view and world stacks together, so one refused call
        // logs the message three times. Each LogCapture has its own scope to keep the expected
        // messages of one step out of the next.
        LogCapture log;
        GL::PopMatrix();
        EXPECT_TRUE(log.ExpectMessages({"Matrix stack empty", "Matrix stack empty", "Matrix stack empty"}));
    }
    for (int i = 0; i < 15; ++i)
        GL::PushMatrix();
    {
        LogCapture log;
        GL::PushMatrix();
        EXPECT_TRUE(log.ExpectMessages({"Matrix stack full depth reached", "Matrix stack full depth reached", "Matrix stack full depth reached"}));
    }
    LogCapture log;
    // Fifteen pops without a message show that the refused calls changed no depth: the sixteenth
    // push was not counted, and the early pop on the empty stacks took nothing away.
    for (int i = 0; i < 15; ++i)
        GL::PopMatrix();
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(ScriptGL, TheGPUProjectionFollowsTheDevicesDepthConvention)
{
    // Depth row (0, 0, 1, 3) and w row (0, 0, 0, 1): a 0..1 device halves their sum into
    // (0, 0, 0.5, 2); rendering into a texture there also flips the y row.
    Matrix4x4 p = Matrix4x4::get_identity();
    p.e11 = 2;
    p.e23 = 3;
    // A device with -1..1 depth gets the matrix unchanged, and there rendering into a texture does
    // not flip y either: e11 stays 2 in both of its cases. For 0..1 the depth row becomes (1 + 0)
    // / 2 = 0.5 and (3 + 1) / 2 = 2.
    const struct
    {
        bool minusOneToOne, intoTexture;
        float e11, e22, e23;
    } cases[] = {
        {false, false, 2, 0.5f, 2},
        {false, true, -2, 0.5f, 2},
        {true, false, 2, 1, 3},
        {true, true, 2, 1, 3},
    };
    for (const auto& c : cases)
    {
        GetGfxDeviceCaps().usesMinusOneToOneClipDepth = c.minusOneToOne;
        const Matrix4x4 gpu = GL::GetGPUProjectionMatrix(p, c.intoTexture);
        EXPECT_EQ(gpu.e11, c.e11) << c.minusOneToOne << c.intoTexture;
        EXPECT_EQ(gpu.e22, c.e22) << c.minusOneToOne << c.intoTexture;
        EXPECT_EQ(gpu.e23, c.e23) << c.minusOneToOne << c.intoTexture;
        // The x and w rows are the same under each convention.
        EXPECT_EQ(gpu.e00, 1.0f);
        EXPECT_EQ(gpu.e33, 1.0f);
    }
}

TEST_F(ScriptGL, FrustumPlanesOfTheIdentityAreTheUnitCubesInwardFaces)
{
    const Ref<Array<Plane>> planes = GeometryUtility::CalculateFrustumPlanes(Matrix4x4::get_identity());
    ASSERT_EQ(planes->Length(), 6);
    // Left, right, bottom, top, near, far: x >= -1, x <= 1, y >= -1, y <= 1, z >= -1, z <= 1.
    const Vector3 normals[6] = {Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, -1, 0), Vector3(0, 0, 1), Vector3(0, 0, -1)};
    // A point is on the inner side when dot(normal, point) + distance >= 0. For the left plane
    // that is x + 1 >= 0, so each face of the cube has distance 1.
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ((*planes)[i].normal, normals[i]) << i;
        EXPECT_EQ((*planes)[i].distance, 1.0f) << i;
    }
    // A box is refused only when it lies wholly outside some plane. The one around x = 1.4 still
    // reaches across x = 1 and passes, the one around x = 3 does not. With no planes nothing can
    // refuse a box, so even x = 30 passes.
    EXPECT_TRUE(GeometryUtility::TestPlanesAABB(planes, Bounds(Vector3(0, 0, 0), Vector3(1, 1, 1))));
    EXPECT_TRUE(GeometryUtility::TestPlanesAABB(planes, Bounds(Vector3(1.4f, 0, 0), Vector3(1, 1, 1))));   // half inside
    EXPECT_FALSE(GeometryUtility::TestPlanesAABB(planes, Bounds(Vector3(3, 0, 0), Vector3(1, 1, 1))));
    EXPECT_TRUE(GeometryUtility::TestPlanesAABB(New<Array<Plane>>(0), Bounds(Vector3(30, 0, 0), Vector3(1, 1, 1))));
}

TEST_F(ScriptGL, FrustumPlanesOfAScaledMatrixHaveUnitNormals)
{
    Matrix4x4 m = Matrix4x4::get_identity();
    m.e00 = 0.5f;   // x spans -2..2
    const Ref<Array<Plane>> planes = GeometryUtility::CalculateFrustumPlanes(m);
    // Left is r3 + r0 = (0.5, 0, 0, 1) divided by its normal's length 0.5.
    EXPECT_EQ((*planes)[0].normal, Vector3(1, 0, 0));
    EXPECT_EQ((*planes)[0].distance, 2.0f);
    // Right is r3 - r0 = (-0.5, 0, 0, 1), divided by 0.5 as well. Scaling the distance along with
    // the normal is what puts the plane at x = 2; dividing the normal alone would leave it at 1.
    EXPECT_EQ((*planes)[1].normal, Vector3(-1, 0, 0));
    EXPECT_EQ((*planes)[1].distance, 2.0f);
    // The y rows are untouched, so the bottom plane stays at distance 1.
    EXPECT_EQ((*planes)[2].distance, 1.0f);
}
} // namespace OrvanEngine::scripttest
