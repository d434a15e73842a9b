// The 2D physics module in the player: its classes, the manager published as
// GetIPhysics2D(), and the loop's 2D simulation (slot 15, each fixed step after
// the 3D one) and interpolation (slot 18, after the fixed steps) hooks.
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Physics2D/Physics2DClasses.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoopHooks.h"

namespace
{
constexpr int kPlayerLoopPhysics2DSimulation = 15;
constexpr int kPlayerLoopPhysics2DInterpolation = 18;

void Physics2DSimulationHook()
{
    if (IPhysics2D* p = GetIPhysics2D())
        p->Simulate();
}
void Physics2DInterpolationHook()
{
    if (IPhysics2D* p = GetIPhysics2D())
        p->Interpolate();
}

void InitializePhysics2DModule()
{
    if (GetIPhysics2D())
        return;
    // The settings class makes the world when it initialises; a process whose
    // classes were set up before the module was installed gets it here.
    Physics2DWorld::Create();
    SetIPhysics2D(StartPhysics2DModule());
    GetPlayerLoopHooks().Set(kPlayerLoopPhysics2DSimulation, &Physics2DSimulationHook);
    GetPlayerLoopHooks().Set(kPlayerLoopPhysics2DInterpolation, &Physics2DInterpolationHook);
}

void CleanupPhysics2DModule()
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (!manager)
        return;
    // The run's proof that the loop stepped the 2D world.
    LogString(FormatString("Physics2D: stepped %llu times", static_cast<unsigned long long>(manager->GetStepCount())).c_str());
    GetPlayerLoopHooks().Set(kPlayerLoopPhysics2DSimulation, nullptr);
    GetPlayerLoopHooks().Set(kPlayerLoopPhysics2DInterpolation, nullptr);
    SetIPhysics2D(nullptr);
    StopPhysics2DModule();
}
} // namespace

void InstallPhysics2DEngineServices()
{
    AddPhysics2DModuleClasses();
    EngineCallbacks& callbacks = GetEngineCallbacks();
    RegisterOnce(callbacks.initializeModules, &InitializePhysics2DModule);
    RegisterOnce(callbacks.cleanupModules, &CleanupPhysics2DModule);
}
