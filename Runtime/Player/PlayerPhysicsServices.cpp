// The 3D physics module in the player: its classes, the module published as
// GetIPhysics(), and the loop's pose restore (slot 10, a frame's first fixed
// step), simulation (slot 14, every fixed step) and interpolation (slot 17,
// after the fixed steps) hooks, and the ray test rendering
// asks (lens-flare occlusion) answered by the physics queries; the raycast
// interface (GetIRaycast) for segment and ray questions of other modules.
#include "Runtime/Camera/PhysicsRaycast.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Physics/IPhysics.h"
#include "Runtime/Physics/IRaycast.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoopHooks.h"

namespace
{
constexpr int kPlayerLoopPhysicsPoseRestore = 10;
constexpr int kPlayerLoopPhysicsSimulation = 14;
constexpr int kPlayerLoopPhysicsInterpolation = 17;

void PhysicsSimulationHook()
{
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    TimeManager* time = GetTimeManagerIfExists();
    if (manager && time)
        manager->Simulate(time->GetFixedDeltaTime());
}

void PhysicsInterpolationHook()
{
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    TimeManager* time = GetTimeManagerIfExists();
    if (!manager || !time || !(time->GetFixedDeltaTime() > 0))
        return;
    // 0 shows the pose before the last step, 1 the pose after it; extrapolation
    // runs ahead by the time since that step.
    const float elapsed = float(time->GetCurTime()) - float(time->GetFixedTime());
    manager->Interpolate(elapsed / float(time->GetFixedDeltaTime()), elapsed);
}

// In a frame's first fixed step: the shown poses give way to the simulated ones.
void PhysicsPoseRestoreHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->RestoreBodyPoses();
}

// Rendering's question through the scene queries: anything on the layers within
// the distance, triggers as the physics settings say.
class PhysicsRaycastForRendering final : public RaycastInterface
{
public:
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t layerMask) override
    {
        PhysicsManager* manager = GetPhysicsManagerIfExists();
        return manager && manager->RaycastTest(origin, direction, distance, layerMask, kQueryTriggerUseGlobal);
    }
};
PhysicsRaycastForRendering s_PhysicsRaycastForRendering;
RaycastInterface* s_RaycastBeforePhysics = nullptr;

void InitializePhysicsModule()
{
    if (GetIPhysics())
        return;
    // The raycast interface comes first, before anything of the kit.
    SetIRaycast(CreateRaycastInterface());
    SetIPhysics(StartPhysicsModule());
    s_RaycastBeforePhysics = SetRaycastInterface(&s_PhysicsRaycastForRendering);
    GetPlayerLoopHooks().Set(kPlayerLoopPhysicsPoseRestore, &PhysicsPoseRestoreHook);
    GetPlayerLoopHooks().Set(kPlayerLoopPhysicsSimulation, &PhysicsSimulationHook);
    GetPlayerLoopHooks().Set(kPlayerLoopPhysicsInterpolation, &PhysicsInterpolationHook);
    InstallClothRendererHooks();
}

void CleanupPhysicsModule()
{
    if (!GetIPhysics())
        return;
    // The run's proof that the loop stepped the bodies.
    LogString(FormatString("Physics: stepped %llu times", static_cast<unsigned long long>(GetPhysicsStepsRun())).c_str());
    UninstallClothRendererHooks();
    DestroyRaycastInterface(GetIRaycast());
    SetIRaycast(nullptr);
    GetPlayerLoopHooks().Set(kPlayerLoopPhysicsPoseRestore, nullptr);
    GetPlayerLoopHooks().Set(kPlayerLoopPhysicsSimulation, nullptr);
    GetPlayerLoopHooks().Set(kPlayerLoopPhysicsInterpolation, nullptr);
    if (GetRaycastInterface() == &s_PhysicsRaycastForRendering)
        SetRaycastInterface(s_RaycastBeforePhysics);
    SetIPhysics(nullptr);
    StopPhysicsModule();
}
} // namespace

void InstallPhysicsEngineServices()
{
    AddPhysicsModuleClasses();
    EngineCallbacks& callbacks = GetEngineCallbacks();
    RegisterOnce(callbacks.initializeModules, &InitializePhysicsModule);
    RegisterOnce(callbacks.cleanupModules, &CleanupPhysicsModule);
}
