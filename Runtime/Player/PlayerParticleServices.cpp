// Particle systems in the player: the module installs itself as IParticleSystem and
// as the script bindings' module, updates every listed system from the loop's hook
// after the animation update (jobs, finished before anything reads particles), retires
// finished systems in the late hook before rendering, and synchronises at the loop's
// pre-render point and after scene loads.
#include <cstdlib>
#include <ctime>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Graphics/Particles/ParticleSystem.h"
#include "Runtime/Graphics/Particles/ParticlesModule.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Physics/IPhysics.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopHooks.h"

namespace
{
constexpr int kPlayerLoopParticleUpdate = 26;
constexpr int kPlayerLoopParticleLate = 35;

void (*s_PreviousPreRender)() = nullptr;

void ParticlePreRender()
{
    if (IParticleSystem* particles = GetIParticleSystem())
        particles->SyncParticleJobs();
    if (s_PreviousPreRender)
        s_PreviousPreRender();
}

float ParticleDeltaTime()
{
    TimeManager* t = GetTimeManagerIfExists();
    return t ? t->GetDeltaTime() : 0.0f;
}
float ParticleFixedStep()
{
    TimeManager* t = GetTimeManagerIfExists();
    return t ? t->GetFixedDeltaTime() : 0.02f;
}
double ParticleTime()
{
    TimeManager* t = GetTimeManagerIfExists();
    return t ? t->GetCurTime() : 0.0;
}
Vector3f ParticleGravity()
{
    IPhysics* physics = GetIPhysics();
    return physics ? physics->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
}

void ParticlesAfterSceneLoad(int, int)
{
    UpdateAllParticleSystems();
    RetireFinishedSystems();
}

void InitializeParticles()
{
    // Automatic seeds come from the particle module's own generator: a fixed start-up seed
    // replays them, and the game's random draws are untouched.
    SeedParticleSystemGenerator(StartupRandomSeed(std::getenv("ORVAN_RANDOM_SEED"), std::time(nullptr)));
    SetParticleDeltaTimeSource(&ParticleDeltaTime);
    SetParticleFixedDeltaTimeSource(&ParticleFixedStep);
    SetParticleGameTimeSource(&ParticleTime);
    SetParticleGravitySource(&ParticleGravity);
    SetParticleRaycastSource(&GetIRaycast);
    SetParticlePhysics2DSource(&GetIPhysics2D);
    InstallParticlesModule();
    SetIParticleSystem(GetParticlesModule());
    GetPlayerLoopHooks().Set(kPlayerLoopParticleUpdate, &UpdateAllParticleSystems);
    GetPlayerLoopHooks().Set(kPlayerLoopParticleLate, &RetireFinishedSystems);
    PlayerLoopServices& loop = GetPlayerLoopServices();
    if (loop.preparePreRender != &ParticlePreRender)
    {
        s_PreviousPreRender = loop.preparePreRender;
        loop.preparePreRender = &ParticlePreRender;
    }
    RegisterOnce(GetEngineCallbacks().sceneLoaded, &ParticlesAfterSceneLoad);
}

void CleanupParticles()
{
    SyncParticleJobs();
    GetEngineCallbacks().sceneLoaded.Unregister(&ParticlesAfterSceneLoad);
    PlayerLoopServices& loop = GetPlayerLoopServices();
    if (loop.preparePreRender == &ParticlePreRender)
        loop.preparePreRender = s_PreviousPreRender;
    s_PreviousPreRender = nullptr;
    GetPlayerLoopHooks().Set(kPlayerLoopParticleUpdate, nullptr);
    GetPlayerLoopHooks().Set(kPlayerLoopParticleLate, nullptr);
    SetIParticleSystem(nullptr);
    UninstallParticlesModule();
    SetParticleGravitySource(nullptr);
    SetParticleRaycastSource(nullptr);
    SetParticlePhysics2DSource(nullptr);
}
} // namespace

void InstallParticleEngineServices()
{
    AddParticleModuleClasses();
    EngineCallbacks& callbacks = GetEngineCallbacks();
    RegisterOnce(callbacks.initializeModules, &InitializeParticles);
    RegisterOnce(callbacks.cleanupModules, &CleanupParticles);
}
