#pragma once
// Memory labels: 0..125 named, 126..637 custom. The label selects the allocator.
#include <cstdint>

enum MemoryLabel : int32_t
{
#define ORVAN_MEM_LABEL(name) kMem##name,
#include "Runtime/Core/Memory/MemoryLabelList.inc"
#undef ORVAN_MEM_LABEL
    kMemLabelCount,
    kMemFirstCustomLabel = kMemLabelCount,
    kMemCustomLabelCount = 512,
};
static_assert(kMemLabelCount == 126);

// Name printed in reports; "Custom" for custom labels.
const char* GetMemoryLabelName(MemoryLabel label);
