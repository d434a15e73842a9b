// A camera's render into the six faces of a cube: the refused targets, the faces
// a mask renders with their orientation, and the camera state put back after.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCubemap.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Lets a unique_ptr end an engine object through DestroyObject rather than delete, so a texture
// also goes away when an ASSERT leaves the test early.
struct CubeRenderDeleter
{
    void operator()(Object* o) const { DestroyObject(o); }
};
template <class T>
using CubeRenderObject = std::unique_ptr<T, CubeRenderDeleter>;

// One record per pre-render event. The values are copied out because the camera gets its own
// settings back once the cube is done.
struct CubeFaceSeen
{
    float fov, aspect;
    int path;
    Vector3f forward;   // the camera's view direction in world space
};
// The hook lambda captures nothing and reaches the running fixture's list through this pointer.
std::vector<CubeFaceSeen>* s_CubeFaces = nullptr;
// The object a pre-render callback destroys, once (0: none).
InstanceID s_CubeDestroyOnPreRender = InstanceID();

// Replaces the script-event hook so that each face reaching pre-render leaves a CubeFaceSeen;
// faces.size() therefore counts the faces begun, including one whose render was cut short.
class CameraCubemapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitBuiltinShaderParamNames();
        saved = GetCameraHooks();
        // TearDown destroys the manager only if it was made here; one that already existed stays.
        madeTemp = !HasTempBufferManager();
        if (madeTemp)
            CreateTempBufferManager();
        s_CubeFaces = &faces;
        GetCameraHooks().fireScriptEvent = [](CameraHooks::ScriptEvent e, Camera& c) {
            if (e != CameraHooks::kPreRender)
                return;
            // The hook reads the rotation part alone. A row 2 of (0, 0, -1) is recorded as the
            // direction (0, 0, 1), which is +Z.
            const Matrix4x4f& v = c.GetWorldToCameraMatrix();
            // Row 2 of the view rotation is the negated view direction.
            s_CubeFaces->push_back({c.GetFov(), c.GetAspect(), c.GetRenderingPathSetting(), Vector3f(-v.Get(2, 0), -v.Get(2, 1), -v.Get(2, 2))});
            if (Object* doomed = FindObjectByInstanceID(s_CubeDestroyOnPreRender))
            {
                // Cleared before the destruction, so a later pre-render event does not go looking
                // for the same object.
                s_CubeDestroyOnPreRender = InstanceID();
                if (GameObject* g = dynamic_cast<GameObject*>(doomed))
                    DestroyGameObjectHierarchy(*g);
                else
                    DestroyObject(doomed);
            }
        };
        const char* const components[] = {"Transform", "Camera", nullptr};
        go = CreateGameObjectWithComponents("CubeEye", components);
        ASSERT_NE(go, nullptr);
        go->GetTransform()->SetPosition(Vector3f(1, 2, 3));
        camera = go->QueryComponent<Camera>();
        // A test may destroy the object, after which go and camera dangle; TearDown therefore
        // finds it again by this id and skips it when the lookup gives null.
        goID = go->GetInstanceID();
    }
    void TearDown() override
    {
        s_CubeDestroyOnPreRender = InstanceID();
        if (GameObject* alive = PPtr<GameObject>::FromInstanceID(goID))
            DestroyGameObjectHierarchy(*alive);
        // The hooks go back before s_CubeFaces is cleared, since the lambda dereferences that
        // pointer without a null check.
        GetCameraHooks() = saved;
        s_CubeFaces = nullptr;
        if (madeTemp)
            DestroyTempBufferManager();
    }
    CubeRenderObject<RenderTexture> NewTexture(int dimension)
    {
        CubeRenderObject<RenderTexture> t(CreateObjectFromCode<RenderTexture>());
        t->SetWidth(16);
        t->SetHeight(16);
        t->SetDimension(dimension);
        return t;
    }
    ShaderTestDevice device;
    CameraHooks saved;
    bool madeTemp = false;
    GameObject* go = nullptr;
    InstanceID goID = InstanceID();
    Camera* camera = nullptr;
    std::vector<CubeFaceSeen> faces;
};
} // namespace

// Each refusal has its own scope and LogCapture, so a message is matched to the call that caused
// it. Mask 63 asks for all six faces, so an empty mask cannot explain a false result.
TEST_F(CameraCubemapTest, TargetsThatCannotTakeACubeAreRefusedWithTheirMessages)
{
    {
        CubeRenderObject<RenderTexture> flat = NewTexture(2);
        LogCapture log;
        EXPECT_FALSE(RenderToCubemap(*camera, flat.get(), 63));
        EXPECT_TRUE(log.ExpectMessages({kCubemapRenderTextureNotCubeMessage}));
    }
    {
        LogCapture log;
        EXPECT_FALSE(RenderToCubemap(*camera, nullptr, 63));
        EXPECT_TRUE(log.ExpectMessages({kCubemapNoTargetMessage}));
    }
    CubeRenderObject<Cubemap> cube(CreateObjectFromCode<Cubemap>());
    ASSERT_TRUE(cube->InitTexture(16, 16, 5, 0));
    cube->SetIsReadable(false);
    {
        LogCapture log;
        EXPECT_FALSE(RenderToCubemap(*camera, cube.get(), 63));
        EXPECT_TRUE(log.ExpectMessages({kCubemapNotReadableMessage}));
    }
    CubeRenderObject<Cubemap> half(CreateObjectFromCode<Cubemap>());
    ASSERT_TRUE(half->InitTexture(16, 16, 17, 0));
    {
        LogCapture log;
        EXPECT_FALSE(RenderToCubemap(*camera, half.get(), 63));
        EXPECT_TRUE(log.ExpectMessages({kCubemapUnsupportedFormatMessage}));
    }
    // The refusals come before any face reaches pre-render.
    EXPECT_TRUE(faces.empty());
}

TEST_F(CameraCubemapTest, FaceMasksRenderTheirFacesAndTheCameraStateComesBack)
{
    // Both settings differ from the 90 degrees and path 1 expected of a face, so a mix-up in
    // either direction shows.
    camera->SetFov(30.0f);
    camera->SetRenderingPath(3);
    const float aspect = camera->GetAspect();
    CubeRenderObject<RenderTexture> cube = NewTexture(kTexDimCUBE);
    struct Row
    {
        int mask;
        size_t faces;
    };
    // Mask 0 is a success with no faces, and 63 = 1 + 2 + 4 + 8 + 16 + 32 gives six. The row with
    // 63 has to stay last, because the direction check after the loop reads its six records.
    for (const Row& row : {Row{0, 0}, Row{1, 1}, Row{63, 6}})
    {
        faces.clear();
        EXPECT_TRUE(RenderToCubemap(*camera, cube.get(), row.mask)) << row.mask;
        ASSERT_EQ(faces.size(), row.faces) << row.mask;
        for (const CubeFaceSeen& f : faces)
        {
            EXPECT_EQ(f.fov, 90.0f);
            EXPECT_EQ(f.aspect, 1.0f);
            EXPECT_EQ(f.path, 1);
        }
        EXPECT_EQ(camera->GetFov(), 30.0f);
        // The flags are checked beside the values: SetFov made the field of view explicit, while
        // the aspect and the view matrix were left implicit and must still follow the camera
        // afterwards.
        EXPECT_FALSE(camera->IsImplicitFov());
        EXPECT_EQ(camera->GetAspect(), aspect);
        EXPECT_TRUE(camera->IsImplicitAspect());
        EXPECT_EQ(camera->GetRenderingPathSetting(), 3);
        EXPECT_TRUE(camera->IsImplicitWorldToCamera());
        EXPECT_EQ(camera->GetTargetTexture(), nullptr);
        EXPECT_EQ(GetTempBufferManager().GetUsedCount(), 0u);
    }
    // The faces look along +X, -X, +Y, -Y, +Z, -Z in that order.
    const Vector3f looks[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(faces[static_cast<size_t>(i)].forward, looks[i]) << i;
}

TEST_F(CameraCubemapTest, ACallbackThatDestroysTheTargetOrTheCameraStopsTheCubeAsAFailure)
{
    camera->SetFov(30.0f);
    {
        // The callback owns this texture's end.
        RenderTexture* doomed = NewTexture(kTexDimCUBE).release();
        // doomed dangles once the render returns, so the checks read the recorded faces, the
        // camera and the buffer count. The camera outlives this failure and must have its state
        // back.
        s_CubeDestroyOnPreRender = doomed->GetInstanceID();
        EXPECT_FALSE(RenderToCubemap(*camera, doomed, 63));
        EXPECT_EQ(faces.size(), 1u);
        EXPECT_EQ(camera->GetFov(), 30.0f);
        EXPECT_EQ(camera->GetTargetTexture(), nullptr);
        EXPECT_EQ(GetTempBufferManager().GetUsedCount(), 0u);
    }
    faces.clear();
    CubeRenderObject<RenderTexture> cube = NewTexture(kTexDimCUBE);
    // Here the camera itself goes. After the call nothing may be read through camera or go, which
    // is why the check looks up goID.
    s_CubeDestroyOnPreRender = goID;
    EXPECT_FALSE(RenderToCubemap(*camera, cube.get(), 63));
    EXPECT_EQ(faces.size(), 1u);
    EXPECT_EQ(static_cast<GameObject*>(PPtr<GameObject>::FromInstanceID(goID)), nullptr);
    EXPECT_EQ(GetTempBufferManager().GetUsedCount(), 0u);
}
