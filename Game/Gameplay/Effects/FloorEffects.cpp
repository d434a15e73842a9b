/*
 * Plays short particle bursts at hits and deaths out of two pools that are filled once and then
 * reused. OnEnable fills the pools and subscribes to the two game events; OnHit and OnDied then
 * only work out a place and pass it to Play, which picks a slot and clears its reported mark.
 * LateUpdate watches that mark and logs the slot's particle count as soon as particles exist. The
 * console command has no reference of its own to the floor, so it reaches the enabled instance
 * through a file-wide pointer that OnEnable sets and OnDisable clears.
 */
#include "Game/Gameplay/Effects/FloorEffects.h"

#include <cstdio>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace
{
// Does not own the object; it is null while no FloorEffects is enabled, so readers must test it.
FloorEffects* s_CurrentEffects = nullptr;

std::string EffectVector(const OrvanEngine::Vector3& v)
{
    // snprintf cuts a longer text at 95 characters instead of writing past the buffer.
    char text[96];
    std::snprintf(text, sizeof(text), "(%.4f, %.4f, %.4f)", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
    return text;
}

// Copies the system's living particles into a new array with room for its maximum and returns how
// many were written. Only the first count entries of *out hold particles, so callers must loop to
// the returned count and not to the array's length. A null out asks for the count alone.
int32_t EffectParticles(const OrvanEngine::Ref<OrvanEngine::ParticleSystem>& system, OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::ParticleSystem::Particle>>* out)
{
    const int32_t capacity = system->get_maxParticles();
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::ParticleSystem::Particle>> records =
        OrvanEngine::New<OrvanEngine::Array<OrvanEngine::ParticleSystem::Particle>>(capacity > 0 ? capacity : 0);
    const int32_t count = system->GetParticles(records);
    if (out)
        *out = records;
    return count;
}

class LogParticlesCommand final : public IGameOperation
{
public:
    // The console hands over the typed words; this command takes no arguments and drops them.
    explicit LogParticlesCommand(const std::vector<std::string>&) {}
    OrvanEngine::Enumerator Run() override
    {
        // The lambda captures nothing, which matters because it is a coroutine: its closure is
        // gone once Run returns, and a capture would then be read through a dead object. Current()
        // is asked when the body runs, so the command reports on the floor in play at that moment.
        return []() -> OrvanEngine::Enumerator {
            if (FloorEffects* effects = FloorEffects::Current())
                effects->LogLiveEffects();
            else
                Log(std::string(FloorEffects::kLogPrefix) + "no floor in play");
            co_return;
        }();
    }
};
} // namespace

FloorEffects* FloorEffects::Current() { return s_CurrentEffects; }

void FloorEffects::RegisterConsoleWord()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("particles"), "LogParticlesCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<LogParticlesCommand>(words); });
}

void FloorEffects::OnEnable()
{
    // Made before the fight: nothing loads while it runs.
    FillPool(m_Hits, kHitPrefab, "HitSparks", kHitPool);
    FillPool(m_Deaths, kDeathPrefab, "DeathPuff", kDeathPool);
    // One of each plays once while the floor is set up: its first draw (the shader's program,
    // the buffers of its vertex layout) is made then, not at the first hit of the fight.
    for (std::vector<Slot>* pool : {&m_Hits, &m_Deaths})
        if (!pool->empty() && pool->front().system && !pool->front().system->IsAlive())
        {
            // This calls the system's own Play, not the pool's, so the slot's reported mark stays
            // true in a fresh pool and LateUpdate does not log the warm-up burst. The cursor does
            // not move either; a hit that comes while this burst lives simply takes the next idle
            // slot.
            pool->front().system->get_transform()->set_position(get_transform()->get_position());
            pool->front().system->Play();
        }
    s_CurrentEffects = this;
    IGameEvents* events = ServiceRegistry::get_Events();
    // Without an event service the pools are still ready and the console command still works, but
    // no hit or death triggers a burst.
    if (!events)
        return;
    const OrvanEngine::Ref<FloorEffects> self(this);
    // OnDisable must bind the same methods to the same object, since that pair is what identifies
    // the handler to remove.
    events->add_DamageDealt(GameEvent016Handler::Bind<&FloorEffects::OnHit>(self));
    events->add_CharacterDied(GameEvent013Handler::Bind<&FloorEffects::OnDied>(self));
}

void FloorEffects::OnDisable()
{
    // Another instance may have been enabled since and become the current one; its pointer must
    // survive this one's disabling.
    if (s_CurrentEffects == this)
        s_CurrentEffects = nullptr;
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    const OrvanEngine::Ref<FloorEffects> self(this);
    events->remove_DamageDealt(GameEvent016Handler::Bind<&FloorEffects::OnHit>(self));
    events->remove_CharacterDied(GameEvent013Handler::Bind<&FloorEffects::OnDied>(self));
}

void FloorEffects::FillPool(std::vector<Slot>& pool, const char* prefab, const char* name, int count)
{
    // The pool outlives a disable, so enabling again reuses it instead of loading a second set.
    if (!pool.empty())
        return;
    for (int i = 0; i < count; ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> go = CastTo<OrvanEngine::GameObject>(ResourceUtil::LoadInstance(prefab), "GameObject");
        // A prefab that does not load ends the filling; the pool is then shorter than count or
        // empty, and Play copes with both.
        if (!go)
            break;
        go->set_name(name);
        // With false the instance keeps its local placement under the new parent rather than its
        // world placement.
        go->get_transform()->SetParent(get_transform(), false);
        if (OrvanEngine::Ref<OrvanEngine::ParticleSystem> system = go->GetComponent<OrvanEngine::ParticleSystem>())
            pool.push_back(Slot{system, name, true});

    }
}

// Example with 8 slots and next at 6, where 6 and 7 still play and 0 is idle: the tries look at 6,
// 7 and (6 + 2) % 8 = 0, slot 0 is chosen and next becomes 1. If all 8 were playing, slot 6 would
// be restarted and next would become 7.
void FloorEffects::Play(std::vector<Slot>& pool, const OrvanEngine::Vector3& at)
{
    // The first effect whose particles are gone, from where the last one was taken; when all
    // still play, the oldest taken is restarted.
    if (pool.empty())
        return;
    // The pool is recognised by its address, so each of the two pools keeps its own cursor; a
    // third pool would need a cursor of its own here.
    size_t& next = &pool == &m_Hits ? m_NextHit : m_NextDeath;
    // The cursor can equal the pool's size after the last slot was taken; the remainder brings it
    // back to 0.
    size_t chosen = next % pool.size();
    for (size_t tries = 0; tries < pool.size(); ++tries)
    {
        const size_t i = (next + tries) % pool.size();
        if (pool[i].system && !pool[i].system->IsAlive())
        {
            chosen = i;
            break;
        }
    }
    next = chosen + 1;
    Slot& slot = pool[chosen];
    if (!slot.system)
        return;
    // The system is moved before it plays so that the burst comes out at the new place.
    slot.system->get_transform()->set_position(at);
    slot.system->Play();
    // Arms LateUpdate to log this burst once.
    slot.reported = false;
}

void FloorEffects::OnHit(Character*, Character* target, OrvanEngine::Vector3 position, double, bool, bool, bool, HitKind, SkillKind, HitSource)
{
    // The hit's point is the struck character's feet, inside its model: the sparks fly from
    // the side of the model the camera sees.
    Play(m_Hits, SceneViewManager::VisibleHitPoint(target, position));
}

void FloorEffects::OnDied(Character* victim, Character*, bool, SkillKind)
{
    const OrvanEngine::Ref<OrvanEngine::Transform> own = get_transform();
    // Without a victim the puff appears at this object's own position, or at the origin if it has
    // no transform.
    Play(m_Deaths, victim ? victim->GetPosition() : (own ? own->get_position() : OrvanEngine::Vector3()));
}

void FloorEffects::LateUpdate()
{
    for (std::vector<Slot>* pool : {&m_Hits, &m_Deaths})
        for (Slot& slot : *pool)
        {
            if (slot.reported || !slot.system)
                continue;
            const int32_t count = EffectParticles(slot.system, nullptr);
            // A burst just started may have no particles yet; the mark stays false and the next
            // frame looks again.
            if (count == 0)
                continue;
            slot.reported = true;
            Log(std::string(kLogPrefix) + slot.name + " at " + EffectVector(slot.system->get_transform()->get_position()) + " has " +
                std::to_string(count) + " particles");
        }
}

int32_t FloorEffects::LiveEffects() const
{
    int32_t live = 0;
    for (const std::vector<Slot>* pool : {&m_Hits, &m_Deaths})
        for (const Slot& slot : *pool)
            if (slot.system && slot.system->IsAlive())
                ++live;
    return live;
}

void FloorEffects::LogLiveEffects()
{
    int live = 0;
    for (std::vector<Slot>* pool : {&m_Hits, &m_Deaths})
        for (Slot& slot : *pool)
        {
            if (!slot.system || !slot.system->IsAlive())
                continue;
            ++live;
            // The effect, then its sub-emitters below it (the sparks' puffs), each in its own space.
            const OrvanEngine::Ref<OrvanEngine::Transform> root = slot.system->get_transform();
            // Index -1 stands for the effect itself and 0 upwards for its direct children: with
            // two children c runs through -1, 0 and 1. Deeper descendants are not visited.
            for (int32_t c = -1; c < root->get_childCount(); ++c)
            {
                const OrvanEngine::Ref<OrvanEngine::Transform> t = c < 0 ? root : root->GetChild(c);
                const OrvanEngine::Ref<OrvanEngine::ParticleSystem> system = c < 0 ? slot.system : t->get_gameObject()->GetComponent<OrvanEngine::ParticleSystem>();
                if (!system)
                    continue;
                OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::ParticleSystem::Particle>> records;
                const int32_t count = EffectParticles(system, &records);
                // An idle child is left out, but the effect itself gets its line even with 0
                // particles.
                if (c >= 0 && count == 0)
                    continue;
                Log(std::string(kLogPrefix) + (c < 0 ? slot.name : t->get_gameObject()->get_name()->ToUTF8()) + " at " + EffectVector(t->get_position()) +
                    ", " + std::to_string(count) + " particles");
                for (int32_t i = 0; i < count; ++i)
                    Log(std::string(kLogPrefix) + "  particle " + std::to_string(i) + " " + EffectVector((*records)[i].m_Position));
            }
        }
    // Written even when the number is 0, so the command always gives an answer while a floor is in
    // play.
    Log(std::string(kLogPrefix) + std::to_string(live) + " live effects");
}

void RegisterFloorEffectsClasses(OrvanEngine::ScriptImageBuilder& img)
{
    // Only the methods the engine calls by name are registered; OnHit and OnDied are reached
    // through the event handlers bound in OnEnable.
    img.Class<FloorEffects>("Game", "FloorEffects")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("OnEnable", &FloorEffects::OnEnable)
        .Method("OnDisable", &FloorEffects::OnDisable)
        .Method("LateUpdate", &FloorEffects::LateUpdate);
}
} // namespace Game
