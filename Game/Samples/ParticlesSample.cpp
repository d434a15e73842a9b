#include "Game/Samples/ParticlesSample.h"

#include <cstdio>

#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/ParticleSystem.h"
#include "ScriptApi/Time.h"

namespace Game
{
void ParticlesSample::Update()
{
    if (m_Logged || OrvanEngine::Time::get_frameCount() < kLogFrame)
        return;
    m_Logged = true;
    const OrvanEngine::Ref<OrvanEngine::ParticleSystem> system = get_gameObject()->GetComponent<OrvanEngine::ParticleSystem>();
    if (!system)
        return;
    const std::string name = get_gameObject()->get_name()->ToUTF8();
    const OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::ParticleSystem::Particle>> particles =
        OrvanEngine::New<OrvanEngine::Array<OrvanEngine::ParticleSystem::Particle>>(system->get_maxParticles());
    const int32_t count = system->GetParticles(particles);
    OrvanEngine::Debug::Log("ParticlesSample: " + name + " has " + std::to_string(count) + " particles at frame " +
                            std::to_string(OrvanEngine::Time::get_frameCount()));
    for (int32_t i = 0; i < count; ++i)
    {
        const OrvanEngine::ParticleSystem::Particle& p = (*particles)[i];
        const float position[3] = {p.m_Position.x, p.m_Position.y, p.m_Position.z};
        OrvanEngine::Debug::Log(ParticleText(name, i, position, p.m_Lifetime, p.m_StartLifetime));
    }
}

std::string ParticlesSample::ParticleText(const std::string& name, int32_t index, const float position[3], float remaining, float start)
{
    char text[200];
    std::snprintf(text, sizeof(text), " particle %d at (%.6f, %.6f, %.6f) life %.6f of %.6f", static_cast<int>(index), static_cast<double>(position[0]),
                  static_cast<double>(position[1]), static_cast<double>(position[2]), static_cast<double>(remaining), static_cast<double>(start));
    return "ParticlesSample: " + name + text;
}
} // namespace Game
