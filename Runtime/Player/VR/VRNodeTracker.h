#pragma once
// The headset's tracked nodes and the cameras they move. A device that reports
// nodes enumerates them each frame; the two eyes always exist and the centre
// eye is made from them. Cameras the device drives keep the local pose they
// had before it first moved them, and get it back when the device stops.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObject.h"

class Camera;
class Transform;
struct VRDeviceState;

// What a device's node enumeration writes: the name, then the position and rotation.
struct VRNodeRecord
{
    char name[64];
    float position[3];
    float rotation[4];   // x, y, z, w
};
static_assert(sizeof(VRNodeRecord) == 92, "a node record is 92 bytes");

extern const char kVRLeftEyeNode[];
extern const char kVRRightEyeNode[];
extern const char kVRCenterEyeNode[];

class VRNodeTracker
{
public:
    struct Node
    {
        Vector3f position = Vector3f(0, 0, 0);
        Quaternionf rotation = Quaternionf(0, 0, 0, 1);
        bool updated = false;
    };

    explicit VRNodeTracker(const VRDeviceState& state);

    // The three standard nodes at the origin, no remembered cameras.
    void Reset();
    // Reads the device's nodes, makes the centre eye and drops nodes it no longer reports.
    void UpdateNodes();
    // Moves each camera by the centre eye from the local pose it had before the device drove it.
    void UpdateCameras(const std::vector<Camera*>& cameras);
    // Gives every remembered camera that still exists its own pose back, then resets.
    void RestoreCameras();

    const Node* FindNode(const std::string& name) const;
    size_t GetNodeCount() const { return m_Nodes.size(); }
    size_t GetRememberedCameraCount() const { return m_Cameras.size(); }
    // The view of a node for a camera's transform (null: the node's view alone).
    Matrix4x4f NodeViewMatrix(const char* node, const Transform* camera) const;
    // The eyes' distance along x, each measured in its own frame.
    float EyeSeparation() const;

private:
    struct RememberedPose
    {
        Vector3f position;
        Quaternionf rotation;
        Matrix4x4f inverse;
    };
    const VRDeviceState& m_State;
    std::map<std::string, Node> m_Nodes;
    std::map<InstanceID, RememberedPose> m_Cameras;
};
