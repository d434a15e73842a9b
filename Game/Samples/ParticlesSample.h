#pragma once
// On each particle system of the particles sample: at frame 60 it logs the system's
// live particles as the script interface hands them out, one line each, so a run
// can be checked against the emission worked out independently.
#include <string>

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ParticleSystem.h"

namespace Game
{
class ParticlesSample : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kLogFrame = 60;
    void Update();

    // "ParticlesSample: <name> particle <i> at (<x>, <y>, <z>) life <remaining> of <start>", six decimals.
    static std::string ParticleText(const std::string& name, int32_t index, const float position[3], float remaining, float start);

private:
    bool m_Logged = false;
};

// On the walks' parent system: at frame 30 the script interface's calls with children are
// run on the real systems (Simulate, Play, Stop, Clear) and each system's state is logged.
class ParticleWalkSample : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kWalkFrame = 30;
    void Update();

private:
    void LogStates(const char* after);
    bool m_Walked = false;
};
// On a system whose trigger module calls back for particles inside: each callback
// recolours the particles inside (magenta) through the script's trigger lists, so the
// frame shows where the trigger box holds them; at frame 60 it logs the inside list and,
// taken at the same moment, every particle of the system.
class ParticleTriggerSample : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kLogFrame = 60;
    void OnParticleTrigger();

private:
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::ParticleSystem::Particle>> m_Inside;
    bool m_Logged = false;
};
} // namespace Game
