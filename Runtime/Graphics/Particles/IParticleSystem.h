#pragma once
// What core code asks of the particle module: finish the particle jobs before a
// camera renders or a scene load is integrated.
class IParticleSystem
{
public:
    virtual ~IParticleSystem() = default;
    virtual void SyncParticleJobs() = 0;
};
