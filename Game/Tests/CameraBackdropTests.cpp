// The distant sprite of a camera and the facer: the sprite stays in front of the camera by its
// distance and shifts against the camera's travel (10 units along the parent's z is 2 units down
// the camera's y), keeps the rotation taken at a reset while the camera only turns, comes inside a
// near far plane at the same size on screen, shows while the behaviour is enabled and its camera
// films, and goes with it. A facer with no camera to face does nothing; one its owner turns
// never turns itself.
#include <gtest/gtest.h>

#include "Game/Screens/Widgets/CameraBackdrop.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Quaternion;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

void ExpectPlaceNear(Vector3 got, Vector3 want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

struct CameraBackdropWorld : GameWorld
{
    Ref<OrvanEngine::GameObject> mount, eye;
    Ref<OrvanEngine::Camera> camera;
    Ref<CameraBackdrop> backdrop;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
        mount = OrvanEngine::New<OrvanEngine::GameObject>("Mount");
        mount->get_transform()->set_position(Vector3(5, 0, 0));
        eye = OrvanEngine::New<OrvanEngine::GameObject>("Eye");
        eye->get_transform()->SetParent(mount->get_transform(), false);
        eye->get_transform()->set_localPosition(Vector3(0, 2, 0));
        camera = eye->AddComponent<OrvanEngine::Camera>();
        camera->set_farClipPlane(1000.0f);
        backdrop = eye->AddComponent<CameraBackdrop>();
        backdrop->distance = 100.0f;
        backdrop->scale = 13.0f;
        Frame();
    }
    void TearDown() override
    {
        if (mount != nullptr)
            OrvanEngine::Object::DestroyImmediate(mount);
        GameWorld::TearDown();
    }
    Ref<OrvanEngine::Transform> Sprite() const { return backdrop->get_Backdrop(); }
};

TEST_F(CameraBackdropWorld, TheSpriteStandsBeforeTheCameraAndShiftsAgainstItsTravel)
{
    ASSERT_NE(Sprite(), nullptr);
    EXPECT_EQ(Sprite()->get_parent(), mount->get_transform()) << "beside the camera, not under it";
    EXPECT_NE(Sprite()->GetComponent<OrvanEngine::SpriteRenderer>(), nullptr);
    ASSERT_NE(backdrop->get_Facer(), nullptr);
    EXPECT_TRUE(backdrop->get_Facer()->updatedByOwner);
    ExpectPlaceNear(Sprite()->get_position(), Vector3(5, 2, 100), "at the start");
    ExpectPlaceNear(Sprite()->get_localScale(), Vector3(13, 13, 13), "scale");
    struct Step
    {
        Vector3 cameraAt;   // local, under the mount
        Vector3 sprite;     // world
        const char* what;
    };
    // Shifts sum: the second row goes back past the start.
    const Step steps[] = {{{0, 2, 10}, {5, 0, 110}, "10 along z: 2 down"},
                          {{4, 2, -5}, {8.2f, 3, 95}, "then 4 along x and 15 back"},
                          {{4, 7, -5}, {8.2f, 8, 95}, "a rise is no shift"}};
    for (const Step& s : steps)
    {
        eye->get_transform()->set_localPosition(s.cameraAt);
        Frame();
        ExpectPlaceNear(Sprite()->get_position(), s.sprite, s.what);
    }
    // A reset starts from where the camera is, unshifted.
    backdrop->ResetTracking();
    ExpectPlaceNear(Sprite()->get_position(), Vector3(9, 7, 95), "after a reset");
    EXPECT_EQ(backdrop->get_Offset(), OrvanEngine::Vector2(0, 0));
}

TEST_F(CameraBackdropWorld, ACameraThatOnlyTurnsKeepsTheShiftAndTheSpritesRotation)
{
    const Quaternion start = Sprite()->get_rotation();
    eye->get_transform()->set_rotation(Quaternion::Euler(0, 90, 0));
    Frame();
    EXPECT_EQ(backdrop->get_Offset(), OrvanEngine::Vector2(0, 0));
    EXPECT_NEAR(Quaternion::Angle(Sprite()->get_rotation(), start), 0.0f, 0.1f);
    // Its place follows the turn: now 100 along world x.
    ExpectPlaceNear(Sprite()->get_position(), Vector3(105, 2, 0), "turned");
    backdrop->ResetTracking();
    EXPECT_NEAR(Quaternion::Angle(Sprite()->get_rotation(), Quaternion::Euler(0, 90, 0)), 0.0f, 0.1f) << "in degrees";
}

TEST_F(CameraBackdropWorld, ANearFarPlaneBringsTheSpriteInAtTheSameSizeOnScreen)
{
    struct Case
    {
        float farPlane, depth, scale;
    };
    const Case cases[] = {{1000.0f, 100.0f, 13.0f}, {100.0f, 95.0f, 12.35f}, {27.0f, 25.65f, 3.3345f}};
    for (const Case& c : cases)
    {
        camera->set_farClipPlane(c.farPlane);
        Frame();
        ExpectPlaceNear(Sprite()->get_position(), Vector3(5, 2, c.depth), "depth");
        EXPECT_NEAR(Sprite()->get_localScale().x, c.scale, 1e-3f) << c.farPlane;
    }
}

TEST_F(CameraBackdropWorld, TheSpriteFollowsTheBehavioursStateAndGoesWithIt)
{
    const Ref<OrvanEngine::GameObject> sprite = Sprite()->get_gameObject();
    backdrop->set_enabled(false);
    EXPECT_FALSE(sprite->get_activeSelf());
    backdrop->set_enabled(true);
    EXPECT_TRUE(sprite->get_activeSelf());
    // A camera that does not film would leave it to other cameras' views.
    camera->set_enabled(false);
    Frame();
    EXPECT_FALSE(sprite->get_activeSelf());
    camera->set_enabled(true);
    Frame();
    EXPECT_TRUE(sprite->get_activeSelf());
    OrvanEngine::Object::DestroyImmediate(backdrop);
    Frame();
    EXPECT_EQ(sprite, nullptr) << "destroyed with the behaviour";
}

TEST_F(CameraBackdropWorld, AFacerTurnsToItsCameraOnlyWhenItsOwnUpdateMay)
{
    const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Facing");
    go->get_transform()->set_position(Vector3(5, 2, 10));
    const Ref<CameraFacer> facer = go->AddComponent<CameraFacer>();
    // No camera and no main camera: nothing turns, nothing raises.
    facer->FaceCamera();
    Frame();
    EXPECT_EQ(go->get_transform()->get_rotation(), Quaternion::get_identity());
    facer->camera = camera;
    facer->updatedByOwner = true;
    Frame();
    EXPECT_EQ(go->get_transform()->get_rotation(), Quaternion::get_identity()) << "the owner turns it";
    // Looking at the camera: forward points back along -z to it.
    facer->FaceCamera();
    ExpectPlaceNear(go->get_transform()->get_forward(), Vector3(0, 0, -1), "looks at the camera");
    // Shown like a sprite: forward from the camera through the object.
    facer->faceAway = true;
    facer->updatedByOwner = false;
    Frame();
    ExpectPlaceNear(go->get_transform()->get_forward(), Vector3(0, 0, 1), "faces away");
    ExpectPlaceNear(go->get_transform()->get_up(), Vector3(0, 1, 0), "with the camera's up");
    OrvanEngine::Object::DestroyImmediate(go);
}
} // namespace
} // namespace Game::test
