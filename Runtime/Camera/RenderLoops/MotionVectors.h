#pragma once
// The motion-vector pass: a two-channel screen texture of per-pixel motion, first
// the camera's own (a full-screen quad from the depth texture), then every opaque
// object that moved or has its own "MOTIONVECTORS" pass, drawn with its previous
// and current matrices. Runs after the opaque objects and the sky when the camera
// asks for depth and motion vectors. Main thread.
#include <cstdint>
#include <utility>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"

class Camera;
class GfxDevice;
class RenderTexture;
class Shader;

enum { kBuiltinSlotMotionVectors = 15 };
enum : uint32_t
{
    kNodeLastPositionData = 0x200,
    kNodeMotionVectors = 0x400,
};
extern const char* const kMotionVectorsShaderName;   // "Hidden/Internal-MotionVectors"

struct MotionVectorItem
{
    int32_t entry = 0;        // position in the opaque list
    bool ownPass = false;     // the object's shader has its own motion pass
};
// The opaque entries that get motion: the node's motion-vector flag set, and last-position
// data, an own motion pass, or a world matrix that moved by more than 0.00001.
void SelectMotionVectorItems(const RenderNodeQueue& nodes, const dynamic_array<RenderObjectEntry>& entries, dynamic_array<MotionVectorItem>& items);
// The draw order: the node's packed sorting key, queue, the top 8 bits of the distance,
// batch key (descending), distance (nearer first), canvas order (descending), list position.
void SortMotionVectorItems(const RenderNodeQueue& nodes, const dynamic_array<RenderObjectEntry>& entries, dynamic_array<MotionVectorItem>& items);
// The draw jobs' ranges [begin, end): max(items / workers + 1, 128) items each, at least one range.
dynamic_array<std::pair<int, int>> ComputeMotionVectorJobRanges(int itemCount, int workers);
// The index of a sub-shader's "MOTIONVECTORS" pass, or -1.
int FindMotionVectorPass(Shader& shader);

// Both view-projections in the device's clip convention: the camera's stored previous one
// and the current one, flipped alike when the device renders upside down.
struct MotionVectorMatrices
{
    Matrix4x4f previous, nonJittered;
};
MotionVectorMatrices ComputeMotionVectorMatrices(const Camera& camera, const Matrix4x4f& worldToCamera, const GfxDevice& device);

// A camera rendering into a single-sampled texture gets a motion texture of that size bound
// with that texture's depth (camera pass 1); any other its pixel size and a depth of its own
// (camera pass 2).
struct MotionVectorTarget
{
    int width = 1, height = 1;
    bool ownDepth = true;
    int cameraPass = 2;
};
MotionVectorTarget ChooseMotionVectorTarget(const Camera& camera);

// The graphics settings' motion-vector entry is on and its shader runs here, and the device
// renders two-channel half floats.
bool IsMotionVectorSupported();
// Destroys the material the pass made from the built-in shader; the next pass makes it again.
void CleanupMotionVectors();
// None unless the camera's depth-texture mode has depth and motion vectors and the pass is supported.
RenderTexture* RenderMotionVectors(CameraRenderLoop& loop);
