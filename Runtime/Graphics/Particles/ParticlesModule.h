#pragma once
// The particle module: the list of systems that need updating, their update once
// per frame as jobs (systems with collision or trigger modules finished inside the
// hook, the others synchronised before anything reads particles), the retirement
// of finished systems, the class registration, and the engine's IParticleSystem.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Graphics/Particles/IParticleSystem.h"

class ParticleSystem;

class ParticleSystemList
{
public:
    std::vector<ParticleSystem*> systems;
    JobFence collisionJobsFence;
    JobFence otherJobsFence;
    bool jobsInFlight = false;
    float frameDeltaTime = 0.0f;
};

ParticleSystemList& GetParticleSystemList();

void AddToActiveList(ParticleSystem& system);
void RemoveFromActiveList(ParticleSystem& system);
// Finishes the frame's jobs; every reader of particles calls it first.
void SyncParticleJobs();
// The update hook: prepares every listed system and schedules one job per system.
void UpdateAllParticleSystems();
// Shares a frame's world-collision queries: a high-quality system asks about every particle,
// medium and low ones share budget (low ones every fifth frame).
void DistributeParticleCollisionBudget(ParticleSystem* const* systems, size_t count, int32_t budget);
// The late hook: synchronises, then drops systems that stopped and have no particles.
void RetireFinishedSystems();
// Frame delta time source (the time manager in the player).
using ParticleDeltaTimeSource = float (*)();
void SetParticleDeltaTimeSource(ParticleDeltaTimeSource source);
using ParticleGameTimeSource = double (*)();
void SetParticleGameTimeSource(ParticleGameTimeSource source);
double ParticleGameTime();
float ParticleFixedDeltaTime();
using ParticleFixedDeltaTimeSource = float (*)();
void SetParticleFixedDeltaTimeSource(ParticleFixedDeltaTimeSource source);

// The physics world's segment queries for world collisions (none: nothing collides with it).
class IRaycast;
using ParticleRaycastSource = IRaycast* (*)();
void SetParticleRaycastSource(ParticleRaycastSource source);
IRaycast* ParticleRaycast();
// The 2D physics world's circle casts for world collisions in 2D mode (none: nothing collides).
class IPhysics2D;
using ParticlePhysics2DSource = IPhysics2D* (*)();
void SetParticlePhysics2DSource(ParticlePhysics2DSource source);
IPhysics2D* ParticlePhysics2D();

// Class registration of ParticleSystem (198) and ParticleSystemRenderer (199).
void AddParticleModuleClasses();
// The module's IParticleSystem and the script bindings' module, installed and removed.
void InstallParticlesModule();
void UninstallParticlesModule();
IParticleSystem* GetParticlesModule();
