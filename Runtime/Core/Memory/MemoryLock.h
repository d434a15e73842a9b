#pragma once
// The allocators' own locks. They sit below the engine's Mutex (which itself
// allocates through this layer), so they use the standard library directly.
#include <mutex>

typedef std::mutex MemoryMutex;
typedef std::recursive_mutex MemoryRecursiveMutex;
typedef std::lock_guard<std::mutex> MemoryMutexLock;
typedef std::lock_guard<std::recursive_mutex> MemoryRecursiveMutexLock;
