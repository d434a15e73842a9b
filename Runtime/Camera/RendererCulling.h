#pragma once
// The jobs that reduce a camera's render-node lists to the nodes it sees. Each
// non-empty list is cut into at most 16 ranges of at least 256 nodes (at most
// two per job worker plus two); a range job writes its survivors from the
// range's start, and the list's combine job moves them together behind the
// first range's. Without job workers every list is one range, run in place.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/AABB.h"

struct SceneNode;
struct SceneCullingParameters;

enum
{
    kMinNodesPerCullingRange = 256,
    kRendererCullingListCount = 5,
};

struct RendererCullingList
{
    const SceneNode* nodes = nullptr;
    const AABB* bounds = nullptr;
    size_t count = 0;
};

// The ranges of one list; the count of ranges.
int ComputeRendererCullingRanges(JobRange* ranges, uint32_t nodeCount, int workerCount);
// Lists with a non-zero count.
int CountNodeLists(const RendererCullingList* lists, int listCount);

// The scheduled jobs of one cull. Sync waits for them; the outputs are final after it.
class RendererCullingJobs
{
public:
    RendererCullingJobs() = default;
    RendererCullingJobs(const RendererCullingJobs&) = delete;
    RendererCullingJobs& operator=(const RendererCullingJobs&) = delete;
    ~RendererCullingJobs() { Sync(); }

    // Up to five lists; outputs[i] receives the visible indices of lists[i] (replacing what it held).
    // workerCount < 0: the job system's worker count.
    void Schedule(const SceneCullingParameters& params, const RendererCullingList* lists, dynamic_array<uint32_t>* const* outputs, int listCount,
                  const JobFence& dependsOn = JobFence(), int workerCount = -1);
    void Sync();
    const JobFence& GetFence() const { return m_Fence; }

    struct ListJob
    {
        const SceneCullingParameters* params = nullptr;
        RendererCullingList list;
        dynamic_array<uint32_t>* output = nullptr;
        int listIndex = 0;
        JobRange ranges[kMaxJobRanges];
        uint32_t survivors[kMaxJobRanges] = {};
        int rangeCount = 0;
    };

private:
    ListJob m_Jobs[kRendererCullingListCount];
    int m_JobCount = 0;
    JobFence m_Fence;
};

// One range of a list through the filter chain; the combine job of a list.
void CullRendererRangeJob(void* listJob, unsigned range);
void CombineCulledRanges(void* listJob);
