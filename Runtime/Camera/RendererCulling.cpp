/*
 * Cuts lists of render nodes into ranges, filters the ranges in jobs and packs the surviving
 * indices of each list into its output array. Schedule fills one ListJob per non-empty list, and
 * the range jobs and the combine step then work on that shared record. The caller keeps the
 * parameters, nodes, bounds and outputs alive and unchanged until Sync returns, because the jobs
 * hold pointers to them.
 */
#include "Runtime/Camera/RendererCulling.h"

#include <cstring>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingFilters.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Jobs/JobSystem.h"

int ComputeRendererCullingRanges(JobRange* ranges, uint32_t nodeCount, int workerCount)
{
    const int jobs = ComputeJobRangeCountForWorkers(nodeCount, kMinNodesPerCullingRange, workerCount);
    return FillJobRanges(ranges, nodeCount, jobs);
}

int CountNodeLists(const RendererCullingList* lists, int listCount)
{
    int n = 0;
    for (int i = 0; i < listCount; ++i)
        n += lists[i].count != 0;
    return n;
}

void CullRendererRangeJob(void* data, unsigned r)
{
    RendererCullingJobs::ListJob& job = *static_cast<RendererCullingJobs::ListJob*>(data);
    const SceneCullingParameters& p = *job.params;
    const JobRange& range = job.ranges[r];
    // Survivors start at the range's own start, so ranges never write the same slot.
    uint32_t* out = job.output->data() + range.startIndex;
    // This first step writes the indices and the later ones thin them out in place, each taking
    // the count left by the one before. The custom callback comes last and sees just the nodes
    // that passed the other tests.
    size_t n = CullNodeRange(job.list.nodes, range.startIndex, range.itemCount, p, out);
    n = CullNodesByFrustum(job.list.bounds, p.planes, p.planeCount, out, n);
    n = CullNodesByLayerDistance(job.list.nodes, job.list.bounds, p, out, n);
    if (p.customCull)
        n = p.customCull(job.list.nodes, job.list.bounds, out, n, p.customCullUserData);
    job.survivors[r] = static_cast<uint32_t>(n);
}

// Must run after the list's range jobs, as it reads their survivor counts. With ranges starting at
// 0, 300 and 600 and survivors 120, 0 and 50, the last 50 indices move from 600 to 120 and the
// output shrinks to 170.
void CombineCulledRanges(void* data)
{
    RendererCullingJobs::ListJob& job = *static_cast<RendererCullingJobs::ListJob*>(data);
    uint32_t* indices = job.output->data();
    size_t total = job.rangeCount > 0 ? job.survivors[0] : 0;
    for (int r = 1; r < job.rangeCount; ++r)
    {
        const JobRange& range = job.ranges[r];
        // Source and target can overlap when few nodes were dropped, hence memmove.
        if (total != range.startIndex && job.survivors[r] != 0)
            std::memmove(indices + total, indices + range.startIndex, job.survivors[r] * sizeof(uint32_t));
        total += job.survivors[r];
    }
    job.output->resize(total);
}

void RendererCullingJobs::Schedule(const SceneCullingParameters& params, const RendererCullingList* lists, dynamic_array<uint32_t>* const* outputs,
                                   int listCount, const JobFence& dependsOn, int workerCount)
{
    // Earlier jobs may still be using m_Jobs, which is refilled below.
    Sync();
    const bool jobs = JobSystemExists();
    if (workerCount < 0)
        workerCount = jobs ? GetJobQueueThreadCount() : 0;
    if (listCount > kRendererCullingListCount)
        listCount = kRendererCullingListCount;
    m_JobCount = 0;
    for (int i = 0; i < listCount; ++i)
    {
        outputs[i]->clear();
        if (lists[i].count == 0 || !lists[i].nodes)
            continue;
        ListJob& job = m_Jobs[m_JobCount++];
        job.params = &params;
        job.list = lists[i];
        job.output = outputs[i];
        job.listIndex = i;
        job.rangeCount = ComputeRendererCullingRanges(job.ranges, static_cast<uint32_t>(lists[i].count), workerCount);
        // Full size up front, since every node may survive and the range jobs write through data()
        // without growing the array.
        job.output->resize_uninitialized(lists[i].count);
    }
    if (m_JobCount == 0)
        return;
    // Without workers (or a job system) the ranges run here, in order.
    if (!jobs || workerCount == 0)
    {
        WaitForFence(dependsOn);
        for (int j = 0; j < m_JobCount; ++j)
        {
            for (int r = 0; r < m_Jobs[j].rangeCount; ++r)
                CullRendererRangeJob(&m_Jobs[j], static_cast<unsigned>(r));
            CombineCulledRanges(&m_Jobs[j]);
        }
        m_JobCount = 0;
        return;
    }
    JobFenceList* fences = JobFenceList::Create(m_Fence, static_cast<uint32_t>(m_JobCount));
    for (int j = 0; j < m_JobCount; ++j)
        JobFenceList::AddJobForEach(fences, &CullRendererRangeJob, &m_Jobs[j], static_cast<uint32_t>(m_Jobs[j].rangeCount), dependsOn,
                                    &CombineCulledRanges);
    JobFenceList::ScheduleWaitAll(fences, m_Fence);
}

void RendererCullingJobs::Sync()
{
    // The fence is null after an in-place run or a previous Sync, so calling this again does
    // nothing more.
    if (!m_Fence.IsNull())
        SyncFence(m_Fence);
    m_Fence.Clear();
    m_JobCount = 0;
}
