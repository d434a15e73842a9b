#pragma once
// The motion-vector pass: a two-channel screen texture of per-pixel motion, first
// the camera's own (a full-screen quad from the depth texture), then every opaque
// object that moved or has its own "MOTIONVECTORS" pass, drawn with its previous
// and current matrices. Runs after the opaque objects and the sky when the camera
// asks for depth and motion vectors. Main thread.
#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Containers/DynamicArray.h"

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
// The index of a sub-shader's "MOTIONVECTORS" pass, or -1.
int FindMotionVectorPass(Shader& shader);
// None unless the camera's depth-texture mode has depth and motion vectors and the shader exists.
RenderTexture* RenderMotionVectors(CameraRenderLoop& loop);
