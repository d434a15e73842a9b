/*
 * Reads live particles back through the script interface and logs them, in three independent
 * components that share no state. Two of them act once from Update when a set frame is reached,
 * while the third works in the engine's trigger callback and logs once. All of them follow the
 * same pattern: allocate an array for the system's maximum, let the system fill it, and use the
 * returned count as the limit, since entries past it hold no current particle.
 */
#include "Game/Samples/ParticlesSample.h"

#include <cstdio>
#include <vector>

#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/ParticleSystem.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game
{
void ParticlesSample::Update()
{
    // Testing for at least kLogFrame, not for equality, means an object that first updates after
    // frame 60 still logs once.
    if (m_Logged || OrvanEngine::Time::get_frameCount() < kLogFrame)
        return;
    // Set before the system is looked up, so an object without one gives up after a single try.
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

// The name is joined on outside the fixed buffer, so its length cannot cut off the numbers. Floats
// are widened to double because that is what a variadic call passes for %f.
std::string ParticlesSample::ParticleText(const std::string& name, int32_t index, const float position[3], float remaining, float start)
{
    char text[200];
    std::snprintf(text, sizeof(text), " particle %d at (%.6f, %.6f, %.6f) life %.6f of %.6f", static_cast<int>(index), static_cast<double>(position[0]),
                  static_cast<double>(position[1]), static_cast<double>(position[2]), static_cast<double>(remaining), static_cast<double>(start));
    return "ParticlesSample: " + name + text;
}
// Visits this object first and then its direct children; deeper descendants are not visited.
// `after` names the step just taken and goes into each line. Objects without a particle system are
// skipped.
void ParticleWalkSample::LogStates(const char* after)
{
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> objects{get_gameObject()};
    const OrvanEngine::Ref<OrvanEngine::Transform> t = get_transform();
    for (int32_t i = 0; i < t->get_childCount(); ++i)
        objects.push_back(t->GetChild(i)->get_gameObject());
    for (const OrvanEngine::Ref<OrvanEngine::GameObject>& go : objects)
    {
        const OrvanEngine::Ref<OrvanEngine::ParticleSystem> system = go->GetComponent<OrvanEngine::ParticleSystem>();
        if (!system)
            continue;
        const OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::ParticleSystem::Particle>> records =
            OrvanEngine::New<OrvanEngine::Array<OrvanEngine::ParticleSystem::Particle>>(system->get_maxParticles());
        // IsAlive(false) asks about this system alone. Each child gets its own line, so counting
        // children in would blur which system is still alive.
        OrvanEngine::Debug::Log(std::string("ParticleWalkSample: after ") + after + ", " + go->get_name()->ToUTF8() + " alive " +
                                (system->IsAlive(false) ? "yes" : "no") + ", playing " + (system->get_isPlaying() ? "yes" : "no") + ", " +
                                std::to_string(system->GetParticles(records)) + " particles");
    }
}

void ParticleWalkSample::Update()
{
    if (m_Walked || OrvanEngine::Time::get_frameCount() < kWalkFrame)
        return;
    m_Walked = true;
    const OrvanEngine::Ref<OrvanEngine::ParticleSystem> system = get_gameObject()->GetComponent<OrvanEngine::ParticleSystem>();
    if (!system)
        return;
    // Each LogStates call reads the state left by the calls just before it, all within one Update,
    // so reordering these steps changes what each line reports. Stop and Clear are logged as one
    // step; the state between them is not shown.
    system->Simulate(1.0f, true, true);
    LogStates("Simulate");
    system->Play();
    LogStates("Play");
    system->Stop();
    system->Clear();
    LogStates("Stop and Clear");
}

// Fetches the particles inside, recolours them in the script's array and hands them back. This
// happens on each callback, while the logging below happens once.
void ParticleTriggerSample::OnParticleTrigger()
{
    using OrvanEngine::ParticleSystem;
    const OrvanEngine::Ref<ParticleSystem> system = get_gameObject()->GetComponent<ParticleSystem>();
    if (!system)
        return;
    // One array for the system's whole capacity, made once: the callback runs every frame.
    if (!m_Inside)
        m_Inside = OrvanEngine::New<OrvanEngine::Array<ParticleSystem::Particle>>(system->get_maxParticles());
    // The array is reused, so entries from `count` on may be left over from an earlier callback.
    // The loops below stop at `count` for that reason.
    const int32_t count = system->GetTriggerParticles(OrvanEngine::ParticleSystemTriggerEventType::Inside, m_Inside);
    for (int32_t i = 0; i < count; ++i)
        (*m_Inside)[i].m_StartColor = OrvanEngine::Color32(255, 0, 255, 255);
    // The new colours exist only in m_Inside until this call passes the first `count` entries back
    // to the system.
    system->SetTriggerParticles(OrvanEngine::ParticleSystemTriggerEventType::Inside, m_Inside, 0, count);
    // Placed after the recolouring, so the early return skips only the log.
    if (m_Logged || OrvanEngine::Time::get_frameCount() < kLogFrame)
        return;
    m_Logged = true;
    // The inside list and, at the same moment, every particle of the system.
    const std::string name = get_gameObject()->get_name()->ToUTF8();
    OrvanEngine::Debug::Log("ParticleTriggerSample: " + name + " recoloured " + std::to_string(count) + " particles inside at frame " +
                            std::to_string(OrvanEngine::Time::get_frameCount()));
    // One buffer serves both loops. The name is formatted into it here, so snprintf cuts a line at
    // 159 characters if the name is very long.
    char text[160];
    for (int32_t i = 0; i < count; ++i)
    {
        const ParticleSystem::Particle& p = (*m_Inside)[i];
        std::snprintf(text, sizeof(text), "ParticleTriggerSample: %s inside %d at (%.6f, %.6f, %.6f)", name.c_str(), static_cast<int>(i),
                      static_cast<double>(p.m_Position.x), static_cast<double>(p.m_Position.y), static_cast<double>(p.m_Position.z));
        OrvanEngine::Debug::Log(text);
    }
    // A second array keeps m_Inside untouched. Particles inside the trigger also belong to the
    // full list, so they can appear in both sets of lines.
    const OrvanEngine::Ref<OrvanEngine::Array<ParticleSystem::Particle>> all =
        OrvanEngine::New<OrvanEngine::Array<ParticleSystem::Particle>>(system->get_maxParticles());
    const int32_t live = system->GetParticles(all);
    for (int32_t i = 0; i < live; ++i)
    {
        const ParticleSystem::Particle& p = (*all)[i];
        std::snprintf(text, sizeof(text), "ParticleTriggerSample: %s particle %d at (%.6f, %.6f, %.6f) life %.6f of %.6f", name.c_str(), static_cast<int>(i),
                      static_cast<double>(p.m_Position.x), static_cast<double>(p.m_Position.y), static_cast<double>(p.m_Position.z),
                      static_cast<double>(p.m_Lifetime), static_cast<double>(p.m_StartLifetime));
        OrvanEngine::Debug::Log(text);
    }
}
} // namespace Game
