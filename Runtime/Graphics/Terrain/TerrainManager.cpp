/*
 * Shares one terrain manager pointer, null until set; a thread that reads it sees prior writes.
 */
#include "Runtime/Graphics/Terrain/TerrainManager.h"

#include <atomic>

namespace
{
std::atomic<ITerrainManager*> s_TerrainManager{nullptr};
}

ITerrainManager* GetITerrainManager() { return s_TerrainManager.load(std::memory_order_acquire); }
void SetITerrainManager(ITerrainManager* p) { s_TerrainManager.store(p, std::memory_order_release); }
