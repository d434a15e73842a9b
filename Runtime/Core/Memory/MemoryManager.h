#pragma once
// The process-wide memory manager. Threads give themselves a temporary
// stack allocator at start and release it at exit.
#include <cstddef>

class MemoryManager
{
public:
    void ThreadInitialize(size_t tempAllocatorSize);
    void ThreadCleanup();
    void FrameMaintenance(bool final);
    void ThreadFrameMaintenance();
};

MemoryManager& GetMemoryManager();
