/*
 * Sets up rendering bindings first, then particle classes, the particles module and the script
 * bindings on top; a static flag turns every later call into a no-op.
 */
#include "ScriptApi/Tests/ParticleFacingBindings.h"

#include "Runtime/Graphics/Particles/ParticlesModule.h"
#include "Runtime/Scripting/Bindings/ParticleSystemBindings.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"

namespace OrvanEngine::scripttest
{
void EnsureParticleFacingBindings()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    EnsureRenderingFacingBindings();
    AddParticleModuleClasses();
    InstallParticlesModule();
    RegisterParticleSystemBindings();
}
} // namespace OrvanEngine::scripttest
