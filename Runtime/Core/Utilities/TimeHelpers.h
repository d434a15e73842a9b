#pragma once
// Tick conversion of the high-resolution clock and the download time estimate.
#include <cstdint>

// Ticks of the platform clock (pal::GetAbsoluteTime) to nanoseconds. The
// timebase is fetched once, on the first call from any thread.
uint64_t TicksToNanoseconds(uint64_t ticks);
// The same with a given timebase; a denominator of 0 gives 0.
uint64_t TicksToNanoseconds(uint64_t ticks, uint32_t numerator, uint32_t denominator);

// Seconds a download still needs, from the bytes received and expected (0 when
// unknown) and the reading of GetTimeSinceStartup taken when it began.
double EstimateRemainingDownloadTime(int32_t downloaded, int32_t total, double startTime);
// The same against a given current reading.
double EstimateRemainingDownloadTime(int32_t downloaded, int32_t total, double startTime, double now);
