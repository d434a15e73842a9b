// A headset's tracked nodes: the centre eye made from the two eyes, nodes the
// device stops reporting dropped, the eye separation in each eye's own frame,
// cameras moved from the pose they had before and given it back, and the eye
// views that put the eye at the origin looking down -z.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/VR/VRDevice.h"
#include "Runtime/Player/VR/VRNodeTracker.h"

namespace
{
std::vector<VRNodeRecord> g_Nodes;

VRNodeRecord Node(const char* name, Vector3f p, Quaternionf q = Quaternionf(0, 0, 0, 1))
{
    VRNodeRecord r;
    std::memset(&r, 0, sizeof(r));
    std::strcpy(r.name, name);
    r.position[0] = p.x, r.position[1] = p.y, r.position[2] = p.z;
    r.rotation[0] = q.x, r.rotation[1] = q.y, r.rotation[2] = q.z, r.rotation[3] = q.w;
    return r;
}

bool Enumerate(int index, void* record)
{
    if (index < 0 || size_t(index) >= g_Nodes.size())
        return false;
    std::memcpy(record, &g_Nodes[size_t(index)], sizeof(VRNodeRecord));
    return true;
}

VRDeviceState TrackingState()
{
    VRDeviceState state;
    std::memset(&state, 0, sizeof(state));
    state.tracksNodes = 1;
    state.enumerateNode = &Enumerate;
    return state;
}

Quaternionf YawDegrees(float degrees) { return AxisAngleToQuaternion(Vector3f(0, 1, 0), degrees * 3.14159265f / 180.0f); }

void ExpectNear(const Vector3f& got, const Vector3f& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}
} // namespace

TEST(VRNodeTracker, TheEyesMakeTheCentreEyeAndNodesNoLongerReportedGo)
{
    const VRDeviceState state = TrackingState();
    VRNodeTracker tracker(state);
    ASSERT_EQ(tracker.GetNodeCount(), 3u);
    ASSERT_NE(tracker.FindNode("HMD1_CenterEye"), nullptr);

    // The right eye reports its 20 degrees as the negated quaternion: the centre is still halfway, at 10.
    const Quaternionf twenty = YawDegrees(20);
    g_Nodes = {Node("HMD1_LeftEye", Vector3f(-0.03f, 1.6f, 0)), Node("HMD1_RightEye", Vector3f(0.035f, 1.6f, 0), twenty * -1.0f),
               Node("Hand", Vector3f(0.3f, 1, 0.2f))};
    tracker.UpdateNodes();
    EXPECT_EQ(tracker.GetNodeCount(), 4u);
    const VRNodeTracker::Node* centre = tracker.FindNode("HMD1_CenterEye");
    ASSERT_NE(centre, nullptr);
    ExpectNear(centre->position, Vector3f(0.0025f, 1.6f, 0), "the centre sits between the eyes");
    EXPECT_TRUE(CompareApproximately(centre->rotation, YawDegrees(10))) << centre->rotation.y << " " << centre->rotation.w;
    // Each eye's position is measured in its own frame: the right eye's turn moves its x.
    EXPECT_NEAR(tracker.EyeSeparation(), 0.03f + 0.035f * std::cos(20 * 3.14159265f / 180), 1e-6f);

    // The hand is not reported again; the eyes stay even when the device leaves them out.
    g_Nodes = {};
    tracker.UpdateNodes();
    EXPECT_EQ(tracker.GetNodeCount(), 3u);
    EXPECT_EQ(tracker.FindNode("Hand"), nullptr);
    ASSERT_NE(tracker.FindNode("HMD1_LeftEye"), nullptr);

    // Turned 90 degrees, the eyes lie along z in the world: their separation is measured in their own frames.
    g_Nodes = {Node("HMD1_LeftEye", Vector3f(0, 0, 0.03f), YawDegrees(90)), Node("HMD1_RightEye", Vector3f(0, 0, -0.035f), YawDegrees(90))};
    tracker.UpdateNodes();
    EXPECT_NEAR(tracker.EyeSeparation(), 0.065f, 1e-5f);
}

TEST(VRNodeTracker, ADrivenCameraMovesFromItsOwnPoseAndGetsItBackAtTheRestore)
{
    if (!FindClassInfo(ClassID(GameObject)))
        InitializeObjectsModuleClasses();
    if (!FindClassInfo(ClassID(Camera)))
        InitializeCameraModuleClasses();
    const VRDeviceState state = TrackingState();
    VRNodeTracker tracker(state);
    const char* const parentComponents[] = {"Transform", nullptr};
    const char* const cameraComponents[] = {"Transform", "Camera", nullptr};
    GameObject* rig = CreateGameObjectWithComponents("rig", parentComponents);
    GameObject* head = CreateGameObjectWithComponents("head", cameraComponents);
    GameObject* flat = CreateGameObjectWithComponents("flat", cameraComponents);
    rig->GetTransform()->SetPosition(Vector3f(10, 0, 0));
    Transform& t = *head->GetTransform();
    t.SetParent(rig->GetTransform(), false);
    t.SetLocalPosition(Vector3f(1, 2, 3));
    t.SetLocalRotation(YawDegrees(90));
    flat->QueryComponent<Camera>()->SetTargetEye(0);   // renders no eye: the headset leaves it alone
    flat->GetTransform()->SetLocalPosition(Vector3f(5, 5, 5));
    const std::vector<Camera*> cameras = {head->QueryComponent<Camera>(), flat->QueryComponent<Camera>()};

    g_Nodes = {Node("HMD1_LeftEye", Vector3f(-0.03f, 0, 0.1f)), Node("HMD1_RightEye", Vector3f(0.03f, 0, 0.1f))};
    tracker.UpdateNodes();
    tracker.UpdateCameras(cameras);
    // Turned 90 degrees about y, the centre eye's 0.1 forward is +x.
    ExpectNear(t.GetLocalPosition(), Vector3f(1.1f, 2, 3), "moved by the centre eye");
    EXPECT_EQ(tracker.GetRememberedCameraCount(), 1u);
    ExpectNear(flat->GetTransform()->GetLocalPosition(), Vector3f(5, 5, 5), "a camera rendering no eye");

    // Each frame starts from the remembered pose, so moves do not add up.
    g_Nodes = {Node("HMD1_LeftEye", Vector3f(-0.03f, 0, 0.2f)), Node("HMD1_RightEye", Vector3f(0.03f, 0, 0.2f))};
    tracker.UpdateNodes();
    tracker.UpdateCameras(cameras);
    ExpectNear(t.GetLocalPosition(), Vector3f(1.2f, 2, 3), "from the remembered pose");

    // The left eye's view puts the eye at the origin and its forward at z -1, whatever the parent.
    Matrix4x4f rememberedWorld;
    rememberedWorld.SetTR(Vector3f(11, 2, 3), YawDegrees(90));
    const Vector3f eye = rememberedWorld.MultiplyPoint3(Vector3f(-0.03f, 0, 0.2f));
    const Vector3f ahead = rememberedWorld.MultiplyPoint3(Vector3f(-0.03f, 0, 1.2f));
    const Matrix4x4f view = tracker.NodeViewMatrix(kVRLeftEyeNode, &t);
    ExpectNear(view.MultiplyPoint3(eye), Vector3f(0, 0, 0), "the eye");
    ExpectNear(view.MultiplyPoint3(ahead), Vector3f(0, 0, -1), "one ahead of the eye");

    tracker.RestoreCameras();
    ExpectNear(t.GetLocalPosition(), Vector3f(1, 2, 3), "restored");
    EXPECT_NEAR(t.GetLocalRotation().y, YawDegrees(90).y, 1e-6f);
    EXPECT_EQ(tracker.GetRememberedCameraCount(), 0u);
    EXPECT_EQ(tracker.GetNodeCount(), 3u);

    // A remembered camera destroyed before the restore is skipped.
    tracker.UpdateNodes();
    tracker.UpdateCameras(cameras);
    DestroyGameObjectHierarchy(*rig);
    tracker.RestoreCameras();
    EXPECT_EQ(tracker.GetRememberedCameraCount(), 0u);
    DestroyGameObjectHierarchy(*flat);
}
