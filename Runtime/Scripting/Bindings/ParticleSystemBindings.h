#pragma once
// The engine side of OrvanEngine.ParticleSystem and its emission module, over the
// interface the particle module installs (Runtime/Graphics/Particles/ParticleSystemModule.h).
void RegisterParticleSystemBindings();
