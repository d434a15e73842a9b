#pragma once
// Per visible render node, the lights that may reach it, ranked by importance:
// what the forward loop picks its main, pixel and vertex lights from, and what
// the deferred loops use for the objects they draw forward. Built by range jobs
// over the visible nodes (about 500 node-light pairs each) and one combine step.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Jobs/JobTypes.h"

struct SceneNode;
struct LightCullingOutput;
class AABB;

struct ForwardLightPair
{
    int32_t lightIndex;   // into the culled light array
    float importance;
};

struct ForwardLightLists
{
    // Each node's lights contiguous, best first.
    std::vector<ForwardLightPair> pairs;
    // Node count + 1 values: node i's run is [offsets[i] & 0x7FFFFFFF, offsets[i + 1] & 0x7FFFFFFF);
    // bit 31 says an off-screen light is in it. Empty when the lists were not built.
    std::vector<uint32_t> offsets;
    // The scene node of each run (the visible list the lists were built for, ascending as culling leaves it).
    std::vector<uint32_t> sceneNodes;

    static constexpr uint32_t kOffScreenBit = 0x80000000u;
    size_t GetNodeCount() const { return offsets.empty() ? 0 : offsets.size() - 1; }
    const ForwardLightPair* Begin(size_t node) const { return pairs.data() + (offsets[node] & ~kOffScreenBit); }
    const ForwardLightPair* End(size_t node) const { return pairs.data() + (offsets[node + 1] & ~kOffScreenBit); }
    bool HasOffScreenLights(size_t node) const { return (offsets[node] & kOffScreenBit) != 0; }
    // The run of a scene node (its scene handle), -1 when it was not visible.
    int FindSceneNode(uint32_t sceneNode) const;
    void Clear()
    {
        pairs.clear();
        offsets.clear();
        sceneNodes.clear();
    }
};

enum RenderingPathValue : int32_t
{
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathLegacyDeferred = 2,
    kRenderPathDeferred = 3,
};

// What render mode 1 adds to a light's importance and mode 2 takes away.
constexpr float kForwardLightImportantBonus = 1000.0f;

struct ForwardLightListInput
{
    int32_t renderingPath = kRenderPathForward;
    const SceneNode* nodes = nullptr;
    const AABB* bounds = nullptr;
    const uint32_t* visible = nullptr;
    size_t visibleCount = 0;
    const LightCullingOutput* lights = nullptr;
    // The lightmap settings' two light-probe availability checks.
    bool lightProbesAvailable = false;
    bool proxyVolumesAvailable = false;
};

// Node-light pairs a job aims at.
enum { kForwardLightPairsPerJob = 500 };
// The ranges the visible nodes are cut into for the given light count.
int ComputeForwardLightListRanges(JobRange* ranges, size_t nodeCount, size_t lightCount, int workerCount);

// Builds `out` for the visible nodes (main thread: the material checks of the deferred paths
// run here, the ranking on the job workers). Nothing happens without visible nodes or lights:
// `out` is left as it was. workerCount < 0: the job system's.
void ScheduleForwardLightLists(const ForwardLightListInput& input, ForwardLightLists& out, int workerCount = -1);
