#pragma once
// For game tests that play particle effects: the engine's particle module installed on
// top of the rendering-facing bindings, once. Nothing advances the systems but
// ParticleSystem::Simulate; the module's clock stands still.

namespace OrvanEngine::scripttest
{
void EnsureParticleFacingBindings();
} // namespace OrvanEngine::scripttest
