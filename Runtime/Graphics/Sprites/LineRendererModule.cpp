/*
 * Holds the installed line module in one atomic pointer, null at first; the setter's release pairs
 * with the getter's acquire.
 */
#include "Runtime/Graphics/Sprites/LineRendererModule.h"

#include <atomic>

namespace
{
std::atomic<ILineRendererModule*> s_LineRendererModule{nullptr};
}

void SetLineRendererModule(ILineRendererModule* module) { s_LineRendererModule.store(module, std::memory_order_release); }
ILineRendererModule* GetLineRendererModule() { return s_LineRendererModule.load(std::memory_order_acquire); }
