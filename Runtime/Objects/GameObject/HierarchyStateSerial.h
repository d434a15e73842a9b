#pragma once
// Moves on whenever a behaviour starts or stops being active and enabled, a game object's
// activation may change, a transform's list of children or a game object's list of
// components changes, or an object gains or loses its script object: a caller that keeps
// those facts of many objects asks this once instead of asking every object again.
#include <atomic>
#include <cstdint>

extern std::atomic<uint64_t> gHierarchyStateSerial;
inline uint64_t GetHierarchyStateSerial() { return gHierarchyStateSerial.load(std::memory_order_relaxed); }
inline void AdvanceHierarchyStateSerial() { gHierarchyStateSerial.fetch_add(1, std::memory_order_relaxed); }
