/*
 * Keeps one process-wide module pointer in an atomic; the release store pairs with the acquire
 * load, null until set.
 */
#include "Runtime/Graphics/Particles/ParticleSystemModule.h"

#include <atomic>

namespace
{
std::atomic<IParticleSystemModule*> s_ParticleSystemModule{nullptr};
}

void SetParticleSystemModule(IParticleSystemModule* module) { s_ParticleSystemModule.store(module, std::memory_order_release); }
IParticleSystemModule* GetParticleSystemModule() { return s_ParticleSystemModule.load(std::memory_order_acquire); }
