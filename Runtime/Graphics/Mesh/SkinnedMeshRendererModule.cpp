/*
 * Holds the installed module in one atomic pointer; the release store and acquire load let readers
 * see what was written before installation.
 */
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererModule.h"

#include <atomic>

namespace
{
std::atomic<ISkinnedMeshRendererModule*> s_SkinnedMeshRendererModule{nullptr};
}

void SetSkinnedMeshRendererModule(ISkinnedMeshRendererModule* module) { s_SkinnedMeshRendererModule.store(module, std::memory_order_release); }
ISkinnedMeshRendererModule* GetSkinnedMeshRendererModule() { return s_SkinnedMeshRendererModule.load(std::memory_order_acquire); }
