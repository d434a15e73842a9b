/*
 * Keeps a table of named node poses and a table of camera poses, and combines the two to move
 * cameras and build view matrices. UpdateNodes refreshes the first table from the device and
 * derives the centre eye from the two eyes. UpdateCameras then applies that centre eye, so it has
 * to run afterwards to use the current pose. The pose it saves for a camera is what NodeViewMatrix
 * and RestoreCameras later work from.
 */
#include "Runtime/Player/VR/VRNodeTracker.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/VR/VRDevice.h"

const char kVRLeftEyeNode[] = "HMD1_LeftEye";
const char kVRRightEyeNode[] = "HMD1_RightEye";
const char kVRCenterEyeNode[] = "HMD1_CenterEye";

// Only a reference to the state is kept, so the state must outlive the tracker.
VRNodeTracker::VRNodeTracker(const VRDeviceState& state) : m_State(state) { Reset(); }

void VRNodeTracker::Reset()
{
    m_Nodes.clear();
    m_Cameras.clear();
    for (const char* name : {kVRLeftEyeNode, kVRRightEyeNode, kVRCenterEyeNode})
        m_Nodes[name] = Node();
}

const VRNodeTracker::Node* VRNodeTracker::FindNode(const std::string& name) const
{
    const auto it = m_Nodes.find(name);
    return it == m_Nodes.end() ? nullptr : &it->second;
}

void VRNodeTracker::UpdateNodes()
{
    if (m_State.enumerateNode)
    {
        // A device reports a handful of nodes; the bound only guards against one that never says it is done.
        for (int index = 0; index < 4096; ++index)
        {
            VRNodeRecord record;
            std::memset(&record, 0, sizeof(record));
            if (!m_State.enumerateNode(index, &record))
                break;
            // The bounded length copes with a name that fills all 64 bytes with no terminator. A
            // repeated name overwrites the earlier pose.
            Node& node = m_Nodes[std::string(record.name, strnlen(record.name, sizeof(record.name)))];
            node.position = Vector3f(record.position[0], record.position[1], record.position[2]);
            node.rotation = Quaternionf(record.rotation[0], record.rotation[1], record.rotation[2], record.rotation[3]);
            node.updated = true;
        }
    }
    Node& left = m_Nodes[kVRLeftEyeNode];
    Node& right = m_Nodes[kVRRightEyeNode];
    // Marking both eyes keeps them through the sweep below; an eye the device did not report keeps
    // its last pose.
    left.updated = right.updated = true;
    Node& centre = m_Nodes[kVRCenterEyeNode];
    centre.position = (left.position + right.position) * 0.5f;
    // The shorter way round: q and -q are the same rotation.
    const Quaternionf r = Dot(left.rotation, right.rotation) < 0 ? right.rotation * -1.0f : right.rotation;
    const Quaternionf mid = left.rotation + (r - left.rotation) * 0.5f;
    // After the sign choice the sum is zero only if both rotations are zero, as when the device
    // leaves the cleared record's rotation unwritten. Normalizing would then divide by zero, so
    // identity is used.
    centre.rotation = Magnitude(mid) > 0 ? Normalize(mid) : Quaternionf(0, 0, 0, 1);
    centre.updated = true;
    for (auto it = m_Nodes.begin(); it != m_Nodes.end();)
    {
        if (!it->second.updated)
        {
            it = m_Nodes.erase(it);
            continue;
        }
        // Cleared for the next pass, where a node survives only if it is marked again.
        it->second.updated = false;
        ++it;
    }
}

void VRNodeTracker::UpdateCameras(const std::vector<Camera*>& cameras)
{
    const Node* centre = FindNode(kVRCenterEyeNode);
    const Vector3f position = centre ? centre->position : Vector3f(0, 0, 0);
    const Quaternionf rotation = centre ? centre->rotation : Quaternionf(0, 0, 0, 1);
    for (Camera* camera : cameras)
    {
        if (!camera || camera->GetTargetEye() == 0 || !camera->IsImplicitWorldToCamera() || !camera->GetGameObjectPtr())
            continue;
        Transform* t = camera->GetGameObjectPtr()->GetTransform();
        if (!t)
            continue;
        // The pose is captured once, before the first move. Later frames start from it and not
        // from the current pose, so offsets don't add up: saved x 1 with centre x 0.1 gives 1.1
        // every frame.
        auto it = m_Cameras.find(t->GetInstanceID());
        if (it == m_Cameras.end())
        {
            RememberedPose pose;
            pose.position = t->GetLocalPosition();
            pose.rotation = t->GetLocalRotation();
            pose.inverse.SetTRInverse(pose.position, pose.rotation);
            it = m_Cameras.emplace(t->GetInstanceID(), pose).first;
        }
        const RememberedPose& pose = it->second;
        t->SetLocalPosition(pose.position + RotateVectorByQuat(pose.rotation, position));
        t->SetLocalRotation(pose.rotation * rotation);
    }
}

void VRNodeTracker::RestoreCameras()
{
    // Looking up by instance ID skips transforms that have since been destroyed.
    for (const auto& [id, pose] : m_Cameras)
        if (Transform* t = dynamic_cast<Transform*>(FindObjectByInstanceID(id)))
        {
            t->SetLocalPosition(pose.position);
            t->SetLocalRotation(pose.rotation);
        }
    Reset();
}

Matrix4x4f VRNodeTracker::NodeViewMatrix(const char* name, const Transform* camera) const
{
    Matrix4x4f view;
    view.SetScale(Vector3f(1, 1, -1));
    Matrix4x4f nodeInverse = Matrix4x4f::identity;
    if (const Node* node = FindNode(name))
        nodeInverse.SetTRInverse(node->position, node->rotation);
    view = view * nodeInverse;
    if (!camera)
        return view;
    // The saved pose is used because the transform's current one already contains the centre eye,
    // which would otherwise count twice.
    const auto it = m_Cameras.find(camera->GetInstanceID());
    if (it != m_Cameras.end())
        view = view * it->second.inverse;
    if (const Transform* parent = camera->GetParent())
    {
        const Vector3f scale = parent->GetLossyScale();
        view.m_Data[12] *= scale.x;
        view.m_Data[13] *= scale.y;
        view.m_Data[14] *= scale.z;
        view = view * parent->GetWorldToLocalMatrix();
    }
    return view;
}

float VRNodeTracker::EyeSeparation() const
{
    const Node* left = FindNode(kVRLeftEyeNode);
    const Node* right = FindNode(kVRRightEyeNode);
    if (!left || !right)
        return 0;
    // Undoing each eye's own rotation first measures x along that eye's axis. With identity
    // rotations, x of -0.03 and 0.03 give 0.06.
    const Vector3f l = RotateVectorByQuat(Inverse(left->rotation), left->position);
    const Vector3f r = RotateVectorByQuat(Inverse(right->rotation), right->position);
    return std::fabs(l.x - r.x);
}
