#pragma once
// A script culling group's native side: bounding spheres whose visibility from
// one target camera and whose distance band from a reference point are worked
// out every time a camera culls, with the changes reported back as events. The
// scene keeps every live group in its culling list. Groups are made, changed and
// destroyed on the main thread.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Objects/BaseObject.h"

class CullingGroup;

// State byte: bit 7 visible, bits 0..6 the distance band.
enum : uint8_t { kCullingGroupVisible = 0x80 };

struct CullingGroupEvent
{
    int32_t index;
    uint8_t previousState;
    uint8_t currentState;
    uint8_t unused[2];
};
static_assert(sizeof(CullingGroupEvent) == 8, "the script side reads events 8 bytes apart");

CullingGroup* CreateCullingGroup();
// Takes the group out of the scene's culling and frees it; null does nothing.
void DestroyCullingGroup(CullingGroup* group);
size_t GetSceneCullingGroupCount();

// The group's values; the spheres are (x, y, z, radius), copied.
void SetCullingGroupSpheres(CullingGroup& group, const float* spheres, int count);
// The caller's own spheres, read at every cull: they must stay where they are until
// replaced or the group is destroyed. Every state starts again at 0.
void SetCullingGroupSphereArray(CullingGroup& group, const float* spheres, int count);
// How many of the spheres count, at most as many as were given; the states of the
// spheres kept stay, those added start at 0.
void SetCullingGroupSphereCount(CullingGroup& group, int count);
int GetCullingGroupSphereCount(const CullingGroup& group);
void SetCullingGroupTargetCamera(CullingGroup& group, InstanceID camera);
InstanceID GetCullingGroupTargetCamera(const CullingGroup& group);
// The stored point; a reference transform that is alive wins over it (0 for none).
void SetCullingGroupReferencePoint(CullingGroup& group, float x, float y, float z);
void SetCullingGroupReferenceTransform(CullingGroup& group, InstanceID transform);
// Distances (not squared), ascending; a sphere past the last one is invisible unless keepBeyondLast.
void SetCullingGroupDistances(CullingGroup& group, const float* distances, int count, bool keepBeyondLast);
void SetCullingGroupScriptObject(CullingGroup& group, void* scriptObject);
uint8_t GetCullingGroupState(const CullingGroup& group, int sphere);
int GetCullingGroupDistanceCount(const CullingGroup& group);

// Where the events go: the script side's SendEvents, called twice per group and camera
// (the spheres that became visible, then every other change), even with no events.
typedef void (*CullingGroupEventSink)(void* scriptObject, const CullingGroupEvent* events, int count);
void SetCullingGroupEventSink(CullingGroupEventSink sink);

// Every group for one culled camera: planes are (nx, ny, nz, d), a point p is inside when n·p + d >= 0.
void UpdateCullingGroups(InstanceID camera, const float (*planes)[4], int planeCount);
