#pragma once
// Sampling a muscle clip's curves at a time: the streamed cubic segments read
// forward through a per-player cache, the dense frames linearly interpolated,
// the constants copied. Playing forward costs the keys passed, not the clip's length.
#include <cstdint>

#include "Runtime/Animation/Rozezaz/MuscleClip.h"

namespace rozezaz
{
namespace animation
{
struct StreamedCacheEntry
{
    float time = 0, a = 0, b = 0, c = 0, d = 0;
};

struct ClipSamplingCache
{
    StreamedCacheEntry* m_Entries = nullptr;
    uint32_t m_StreamedCount = 0;
    float m_Time = 0;
    uint32_t m_Position = 0;   // byte offset in the stream
    int32_t m_ConstantCount = 0;
    uint32_t m_FramesRead = 0;   // frames taken since creation (for the cost of a seek)
};

struct ClipSampleOutput
{
    float* m_Values = nullptr;
    uint32_t m_Count = 0;
};

uint32_t ClipCurveCount(const Clip& clip);
ClipSamplingCache* CreateClipSamplingCache(const Clip& clip, uint32_t totalCurveCount, memory::Allocator& allocator);
void DestroyClipSamplingCache(ClipSamplingCache* cache, memory::Allocator& allocator);
ClipSampleOutput* CreateClipSampleOutput(const Clip& clip, memory::Allocator& allocator);
void DestroyClipSampleOutput(ClipSampleOutput* output, memory::Allocator& allocator);

void SeekStreamedClip(const Clip& clip, ClipSamplingCache& cache, float time);
void SampleClipCurves(const Clip& clip, float time, ClipSamplingCache& cache, ClipSampleOutput& output);
float SampleClipCurve(const Clip& clip, float time, ClipSamplingCache& cache, uint32_t index);

// Whether the stream and the dense frames can be read as they say (every key's
// curve below the count, every frame inside the data, times not decreasing, a last
// frame beyond the stop time; dense samples = frames x curves); null when they can.
const char* ValidateClip(const Clip& clip, float stopTime);
// The clip's check, and the per-channel and per-curve tables against its curve count.
const char* ValidateMuscleClip(const ClipMuscleConstant& constant);
} // namespace animation
} // namespace rozezaz
