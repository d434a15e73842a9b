/*
 * Stores the terrain module pointer atomically, null until set; release and acquire order its
 * setup before use.
 */
#include "Runtime/Graphics/Terrain/TerrainModule.h"

#include <atomic>

namespace
{
std::atomic<ITerrainModule*> s_TerrainModule{nullptr};
}

void SetTerrainModule(ITerrainModule* module) { s_TerrainModule.store(module, std::memory_order_release); }
ITerrainModule* GetTerrainModule() { return s_TerrainModule.load(std::memory_order_acquire); }
