#pragma once
// A script culling group's native side: the scene keeps every live group in its
// culling list so that cameras can test the group's spheres. Groups are made and
// destroyed on the main thread.
#include <cstddef>

class CullingGroup;

CullingGroup* CreateCullingGroup();
// Takes the group out of the scene's culling and frees it; null does nothing.
void DestroyCullingGroup(CullingGroup* group);
size_t GetSceneCullingGroupCount();
