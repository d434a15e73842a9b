// Procedural materials in the player: the module's classes, and the generation
// service's update from the loop's rendering preparation. No start-up step makes
// the service, so procedural textures show their baked pixels or the placeholder.
// The end-to-end run of the generated textures sets ORVAN_TEST_SUBSTANCE_SYSTEM=1,
// which makes one for the run; it processes each handed-over request at once, so a
// generated image reaches its texture in the third frame after the scene loads.
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Procedural/ProceduralClasses.h"
#include "Runtime/Procedural/SubstanceSystem.h"

namespace
{
SubstanceSystem* s_TestSubstanceSystem = nullptr;

void UpdateProceduralMaterials()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->Update(0);
}

void InitializeProceduralModule()
{
    const char* hook = std::getenv("ORVAN_TEST_SUBSTANCE_SYSTEM");
    if (!hook || std::strcmp(hook, "1") != 0 || GetSubstanceSystem())
        return;
    s_TestSubstanceSystem = new SubstanceSystem(false);
    SetSubstanceSystem(s_TestSubstanceSystem);
}

void CleanupProceduralModule()
{
    if (!s_TestSubstanceSystem)
        return;
    s_TestSubstanceSystem->WaitForProcessing();
    SetSubstanceSystem(nullptr);
    delete s_TestSubstanceSystem;
    s_TestSubstanceSystem = nullptr;
}
} // namespace

void InstallProceduralEngineServices()
{
    AddProceduralModuleClasses();
    GetPlayerLoopServices().updateProceduralMaterials = &UpdateProceduralMaterials;
    EngineCallbacks& callbacks = GetEngineCallbacks();
    RegisterOnce(callbacks.initializeModules, &InitializeProceduralModule);
    RegisterOnce(callbacks.cleanupModules, &CleanupProceduralModule);
}
