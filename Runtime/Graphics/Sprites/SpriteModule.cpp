/*
 * Publishes one sprite module pointer, null until set, through a release store and acquire load.
 */
#include "Runtime/Graphics/Sprites/SpriteModule.h"

#include <atomic>

namespace
{
std::atomic<ISpriteModule*> s_SpriteModule{nullptr};
}

void SetSpriteModule(ISpriteModule* module) { s_SpriteModule.store(module, std::memory_order_release); }
ISpriteModule* GetSpriteModule() { return s_SpriteModule.load(std::memory_order_acquire); }
