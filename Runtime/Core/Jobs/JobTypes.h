#pragma once
// Small types shared by the job system's users: functions, fences and ranges.
#include <cstdint>

struct JobGroup;

typedef void (*JobFunc)(void* userData);
typedef void (*JobForEachFunc)(void* userData, unsigned index);

// The group and the version at which it counts as complete. A null group means
// there is nothing to wait for. Versions are 64-bit, so a recycled group never
// comes back round to an old fence's value.
struct JobFence
{
    JobGroup* group = nullptr;
    uint64_t version = 0;

    void Clear() { group = nullptr; }
    bool IsNull() const { return group == nullptr; }
};
static_assert(sizeof(JobFence) == 16);

// One (function, user data) pair of ScheduleMultipleJobs.
struct JobInfo
{
    JobFunc function;
    void* userData;
};

// Scheduling flags.
enum JobScheduleFlags : uint32_t
{
    kJobScheduleNone = 0,
    kJobScheduleReleaseAtOnce = 1,   // skip the group queue: jobs go straight to the workers
};

// A slice of a loop handed to one job.
struct JobRange
{
    uint32_t startIndex;
    uint32_t itemCount;
    uint32_t rangeCount;   // total number of ranges of the split
};

enum { kMaxJobRanges = 16 };
