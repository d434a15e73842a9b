/*
 * Serves the kit's memory from the engine's heap and counts the live blocks per label. The kit's
 * memory type picks the label on every call, so a block has to be freed with the type it was
 * allocated with, or the wrong counter drops.
 */
#include "Runtime/Audio/AudioKitMemory.h"

#include <atomic>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Core/Memory/Memory.h"

namespace
{
constexpr MemoryLabel kKitLabels[] = {kMemFMOD, kMemFMODStream, kMemFMODSample, kMemFMODExtraDSP};
// One counter per entry of kKitLabels, in the same order. Relaxed atomics are enough, as nothing
// else is ordered by these counts.
std::atomic<int64_t> s_Live[4];

int SlotOf(MemoryLabel label)
{
    for (int i = 0; i < 4; ++i)
        if (kKitLabels[i] == label)
            return i;
    return -1;
}

void Count(MemoryLabel label, int64_t delta)
{
    const int slot = SlotOf(label);
    if (slot >= 0)
        s_Live[slot].fetch_add(delta, std::memory_order_relaxed);
}
} // namespace

MemoryLabel AudioKitMemoryLabel(unsigned type)
{
    // 0x10004 counts as 4; a mix of bits such as 3 matches no case and gets the general label.
    switch (type & 0xFFFFu)
    {
    case 1:
    case 2: return kMemFMODStream;
    case 4: return kMemFMODSample;
    case 8: return kMemFMODExtraDSP;
    default: return kMemFMOD;
    }
}

void* AudioKitAllocate(unsigned size, unsigned type, const char* source)
{
    const MemoryLabel label = AudioKitMemoryLabel(type);
    // May fail: the kit answers out of memory rather than the engine stopping.
    void* p = AllocateMemory(size, 16, label, kAllocateOptionMayFail, source ? source : "", 0);
    if (p)
        Count(label, 1);
    return p;
}

void* AudioKitReallocate(void* pointer, unsigned size, unsigned type, const char* source)
{
    const MemoryLabel label = AudioKitMemoryLabel(type);
    void* p = ReallocateMemory(pointer, size, 16, label, kAllocateOptionMayFail, source ? source : "", 0);
    // Only growing from null makes a new block; a resize or a failure leaves the count as it was.
    if (p && !pointer)
        Count(label, 1);
    return p;
}

void AudioKitFree(void* pointer, unsigned type, const char*)
{
    if (!pointer)
        return;
    const MemoryLabel label = AudioKitMemoryLabel(type);
    Count(label, -1);
    FreeMemory(pointer, label);
}

int InstallAudioKitMemory()
{
    return audiokit::Memory_Initialize(nullptr, 0, &AudioKitAllocate, &AudioKitReallocate, &AudioKitFree);
}

int64_t AudioKitBlocksLive(MemoryLabel label)
{
    const int slot = SlotOf(label);
    return slot < 0 ? 0 : s_Live[slot].load(std::memory_order_relaxed);
}
