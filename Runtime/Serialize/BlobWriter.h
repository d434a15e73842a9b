#pragma once
// Builds one contiguous block in which every pointer is stored relative to its
// own position, so that the block can be copied or moved as raw bytes. The
// structures' field writing belongs to their owners; this lays them out.
#include <cstdint>
#include <deque>

#include "Runtime/Core/Containers/DynamicArray.h"

struct BlobAllocation
{
    int64_t start;           // offset of the structure in the block
    int64_t writePosition;   // inside the structure
    const void* source;
    int64_t size;
};
static_assert(sizeof(BlobAllocation) == 32);

// Where an offset pointer went: its place, its target and the block length then.
struct BlobPlacement
{
    int64_t place;
    int64_t target;
    int64_t length;
};

class BlobWriter
{
public:
    enum : uint32_t { kSwapByteOrder = 0x200 };
    enum : int32_t { kRunningPlatform = -2 };

    void Init(dynamic_array<uint8_t>& output, uint32_t options, int32_t targetPlatform);
    // Starts a structure at the block's next aligned end (alignment a power of two).
    void PushAllocation(int64_t size, const void* source, int64_t alignment);
    // Writes one offset pointer at the current structure's write position. Answers
    // false, writing nothing, when the pointer does not fit in the structure.
    bool WriteOffsetPointer(bool present, BlobPlacement* placement, int64_t alignment);
    void PopAllocation();

    // Field writing for the structure being written (the image transfers use these).
    // Moves the write position up to a multiple of the alignment.
    void AlignWritePosition(int64_t alignment);
    void SetWritePosition(int64_t position);
    // Copies the bytes at the write position (aligned first) and advances; answers
    // false, writing nothing, when they do not fit in the structure.
    bool WriteData(const void* bytes, int64_t size, int64_t alignment);
    // Stores into an offset pointer already written at `place` a new target.
    void StoreOffset(int64_t place, int64_t target);
    // Cuts the block back to `length` bytes (a structure found earlier in it).
    void Truncate(int64_t length);
    // The structures still being written, outermost first.
    const std::deque<BlobAllocation>& OpenStructures() const { return m_Stack; }
    bool Swaps() const { return m_Swap; }

    bool Uses64BitOffsets() const { return m_Use64BitOffsets; }
    bool NextStructureIsNew() const { return m_NewStructure; }
    const BlobAllocation& Current() const { return m_Stack.back(); }
    size_t GetDepth() const { return m_Stack.size(); }

private:
    uint32_t m_Options = 0;
    dynamic_array<uint8_t>* m_Output = nullptr;
    int32_t m_TargetPlatform = kRunningPlatform;
    bool m_NewStructure = true;
    bool m_Use64BitOffsets = true;
    bool m_Swap = false;
    std::deque<BlobAllocation> m_Stack;
};
