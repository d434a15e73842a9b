#pragma once
// Splitting a loop of `count` items into at most 16 job ranges.
#include <cstdint>

#include "Runtime/Core/Jobs/JobTypes.h"

// min(2 × workers + 2, ceil(count / minItemsPerJob), 16); 1 without workers.
int ComputeJobRangeCountForWorkers(uint32_t count, uint32_t minItemsPerJob, int workerCount);
// Fills ranges[0 .. n) with ceil(count / jobCount) items each (the last holds the rest); returns n.
int FillJobRanges(JobRange* ranges, uint32_t count, int jobCount);
// ComputeJobRangeCount on the global job queue, then FillJobRanges. ranges holds kMaxJobRanges.
int SplitIntoJobRanges(JobRange* ranges, uint32_t count, uint32_t minItemsPerJob);
int SplitIntoJobRangesForWorkers(JobRange* ranges, uint32_t count, uint32_t minItemsPerJob, int workerCount);
