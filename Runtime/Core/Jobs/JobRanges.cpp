/*
 * Turns a loop count into consecutive ranges in two steps: a range count is chosen from the
 * workers and the minimum job size, then the items are dealt out in equal slices.
 */
#include "Runtime/Core/Jobs/JobRanges.h"

#include <algorithm>

#include "Runtime/Core/Jobs/JobSystem.h"

int ComputeJobRangeCountForWorkers(uint32_t count, uint32_t minItemsPerJob, int workerCount)
{
    if (workerCount <= 0)
        return 1;
    if (minItemsPerJob == 0)
        minItemsPerJob = 1;
    // Widened to 64 bits so that rounding up cannot overflow for a count near the 32-bit limit.
    uint64_t byItems = (uint64_t(count) + minItemsPerJob - 1) / minItemsPerJob;
    uint64_t n = std::min<uint64_t>({uint64_t(2 * workerCount + 2), byItems, uint64_t(kMaxJobRanges)});
    return int(n);
}

int FillJobRanges(JobRange* ranges, uint32_t count, int jobCount)
{
    uint32_t per = jobCount > 0 ? uint32_t((uint64_t(count) + jobCount - 1) / uint64_t(jobCount)) : 0;
    // Rounding per up can need fewer ranges than jobCount: 5 items for 4 jobs give per 2 and n 3.
    // A fourth range would start at 6, and count - i * per would wrap.
    uint32_t n = per > 0 ? uint32_t((uint64_t(count) + per - 1) / per) : 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        ranges[i].startIndex = i * per;
        ranges[i].itemCount = std::min(per, count - i * per);
        ranges[i].rangeCount = n;
    }
    return int(n);
}

int SplitIntoJobRangesForWorkers(JobRange* ranges, uint32_t count, uint32_t minItemsPerJob, int workerCount)
{
    return FillJobRanges(ranges, count, ComputeJobRangeCountForWorkers(count, minItemsPerJob, workerCount));
}

int SplitIntoJobRanges(JobRange* ranges, uint32_t count, uint32_t minItemsPerJob)
{
    return SplitIntoJobRangesForWorkers(ranges, count, minItemsPerJob, JobSystemExists() ? GetJobQueueThreadCount() : 0);
}
