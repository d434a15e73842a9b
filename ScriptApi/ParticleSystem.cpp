/*
 * Forwards particle system calls from script to the engine through internal calls bound by
 * signature text, and walks the transform tree when a call covers children. Property accessors and
 * the particle array transfers each bind one engine function and pass this object to it. Play,
 * Stop, Clear, IsAlive and Simulate instead hand a per-system call to IterateParticleSystems,
 * which runs it on this system first and then on the systems below. The answer of that call steers
 * the descent, where true ends it. Delegates without arguments are kept in file-wide slots, while
 * Simulate builds one per call because it carries parameters.
 */
#include "ScriptApi/ParticleSystem.h"

#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypedLookups.h"

namespace OrvanEngine
{
// The engine reads this struct through its address in set_rate, so the layout has to match: 4 + 4
// bytes for mode and multiplier, 8 + 8 for the curve references, 4 + 4 for the constants, 32 in
// all. Swapping two fields of equal size would still pass this check.
static_assert(sizeof(ParticleSystem::MinMaxCurve) == 32, "mode, multiplier, two curves, two constants");

namespace
{
// Made once, on first use, and kept for the run.
ParticleSystem::IteratorDelegate s_PlayCallback;
ParticleSystem::IteratorDelegate s_StopCallback;
ParticleSystem::IteratorDelegate s_ClearCallback;
ParticleSystem::IteratorDelegate s_AliveCallback;

// The InternalCall is a function-local static, so it is built on the first call and reused
// afterwards. The C++ signature and the signature text describe the same parameters and have to be
// changed together.
bool Internal_Play(const Ref<ParticleSystem>& system)
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.ParticleSystem::Internal_Play(OrvanEngine.ParticleSystem)"};
    return ic(system.Get());
}
bool Internal_Stop(const Ref<ParticleSystem>& system)
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.ParticleSystem::Internal_Stop(OrvanEngine.ParticleSystem)"};
    return ic(system.Get());
}
bool Internal_Clear(const Ref<ParticleSystem>& system)
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.ParticleSystem::Internal_Clear(OrvanEngine.ParticleSystem)"};
    return ic(system.Get());
}
bool Internal_IsAlive(const Ref<ParticleSystem>& system)
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.ParticleSystem::Internal_IsAlive(OrvanEngine.ParticleSystem)"};
    return ic(system.Get());
}
// The engine function answers nothing, so a constant false is returned to fit IteratorDelegate.
// False also keeps the walk going, so that each reachable child is simulated too.
bool Internal_Simulate(const Ref<ParticleSystem>& system, float t, bool restart, bool fixedTimeStep)
{
    static InternalCall<void(const ScriptObject*, float, bool, bool)> ic{
        "OrvanEngine.ParticleSystem::Internal_Simulate(OrvanEngine.ParticleSystem,System.Single,System.Boolean,System.Boolean)"};
    ic(system.Get(), t, restart, fixedTimeStep);
    return false;
}

// Fills the slot on first use and returns a reference to it, so repeated calls do not build a new
// std::function. The slots are plain globals without a lock, so calls must not race on the first
// fill.
const ParticleSystem::IteratorDelegate& Cached(ParticleSystem::IteratorDelegate& slot, bool (*call)(const Ref<ParticleSystem>&))
{
    if (!slot)
        slot = call;
    return slot;
}
} // namespace

void ParticleSystem::set_startDelay(float value)
{
    static InternalCall<void(const ScriptObject*, float)> ic{"OrvanEngine.ParticleSystem::set_startDelay(System.Single)"};
    ic(this, value);
}

bool ParticleSystem::get_isPlaying() const
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.ParticleSystem::get_isPlaying()"};
    return ic(this);
}

bool ParticleSystem::get_loop() const
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.ParticleSystem::get_loop()"};
    return ic(this);
}

void ParticleSystem::set_loop(bool value)
{
    static InternalCall<void(const ScriptObject*, bool)> ic{"OrvanEngine.ParticleSystem::set_loop(System.Boolean)"};
    ic(this, value);
}

void ParticleSystem::set_playOnAwake(bool value)
{
    static InternalCall<void(const ScriptObject*, bool)> ic{"OrvanEngine.ParticleSystem::set_playOnAwake(System.Boolean)"};
    ic(this, value);
}

float ParticleSystem::get_time() const
{
    static InternalCall<float(const ScriptObject*)> ic{"OrvanEngine.ParticleSystem::get_time()"};
    return ic(this);
}

float ParticleSystem::get_duration() const
{
    static InternalCall<float(const ScriptObject*)> ic{"OrvanEngine.ParticleSystem::get_duration()"};
    return ic(this);
}

float ParticleSystem::get_startSize() const
{
    static InternalCall<float(const ScriptObject*)> ic{"OrvanEngine.ParticleSystem::get_startSize()"};
    return ic(this);
}

void ParticleSystem::set_startSize(float value)
{
    static InternalCall<void(const ScriptObject*, float)> ic{"OrvanEngine.ParticleSystem::set_startSize(System.Single)"};
    ic(this, value);
}

Color ParticleSystem::get_startColor() const
{
    static InternalCall<void(const ScriptObject*, Color*)> ic{"OrvanEngine.ParticleSystem::INTERNAL_get_startColor(OrvanEngine.Color&)"};
    // The colour comes back through a pointer instead of as a return value, so a zeroed local
    // receives it.
    Color out{};
    ic(this, &out);
    return out;
}

void ParticleSystem::set_startColor(const Color& value)
{
    static InternalCall<void(const ScriptObject*, const Color*)> ic{"OrvanEngine.ParticleSystem::INTERNAL_set_startColor(OrvanEngine.Color&)"};
    Color copy = value;
    ic(this, &copy);
}

float ParticleSystem::get_startRotation() const
{
    static InternalCall<float(const ScriptObject*)> ic{"OrvanEngine.ParticleSystem::get_startRotation()"};
    return ic(this);
}

void ParticleSystem::set_startRotation(float value)
{
    static InternalCall<void(const ScriptObject*, float)> ic{"OrvanEngine.ParticleSystem::set_startRotation(System.Single)"};
    ic(this, value);
}

void ParticleSystem::set_gravityModifier(float value)
{
    static InternalCall<void(const ScriptObject*, float)> ic{"OrvanEngine.ParticleSystem::set_gravityModifier(System.Single)"};
    ic(this, value);
}

float ParticleSystem::get_playbackSpeed() const
{
    static InternalCall<float(const ScriptObject*)> ic{"OrvanEngine.ParticleSystem::get_playbackSpeed()"};
    return ic(this);
}

void ParticleSystem::set_playbackSpeed(float value)
{
    static InternalCall<void(const ScriptObject*, float)> ic{"OrvanEngine.ParticleSystem::set_playbackSpeed(System.Single)"};
    ic(this, value);
}

int32_t ParticleSystem::get_maxParticles() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.ParticleSystem::get_maxParticles()"};
    return ic(this);
}

ParticleSystem::EmissionModule ParticleSystem::get_emission() const
{
    EmissionModule module;
    // The module holds a counted reference to this very system, so setting a value on the returned
    // module changes the system at once and nothing has to be assigned back. RefTo takes a
    // non-const pointer, hence the cast in a const getter.
    module.m_ParticleSystem = RefTo(const_cast<ParticleSystem*>(this));
    return module;
}

void ParticleSystem::SetParticles(const Ref<Array<Particle>>& particles, int32_t size)
{
    static InternalCall<void(const ScriptObject*, const Array<Particle>*, int32_t)> ic{
        "OrvanEngine.ParticleSystem::SetParticles(OrvanEngine.ParticleSystem/Particle[],System.Int32)"};
    ic(this, particles.Get(), size);
}

int32_t ParticleSystem::GetParticles(const Ref<Array<Particle>>& particles) const
{
    // The engine writes into the caller's array in place. The caller allocates it and can reuse it
    // from frame to frame; only the number of entries returned is meaningful afterwards.
    static InternalCall<int32_t(const ScriptObject*, Array<Particle>*)> ic{"OrvanEngine.ParticleSystem::GetParticles(OrvanEngine.ParticleSystem/Particle[])"};
    return ic(this, particles.Get());
}

int32_t ParticleSystem::GetTriggerParticles(ParticleSystemTriggerEventType type, const Ref<Array<Particle>>& particles) const
{
    // The enum crosses as its int32_t value, so the enumerator numbers themselves are part of the
    // contract with the engine.
    static InternalCall<int32_t(const ScriptObject*, int32_t, Array<Particle>*)> ic{
        "OrvanEngine.ParticleSystem::GetTriggerParticles(OrvanEngine.ParticleSystemTriggerEventType,OrvanEngine.ParticleSystem/Particle[])"};
    return ic(this, static_cast<int32_t>(type), particles.Get());
}

void ParticleSystem::SetTriggerParticles(ParticleSystemTriggerEventType type, const Ref<Array<Particle>>& particles, int32_t offset, int32_t count)
{
    static InternalCall<void(const ScriptObject*, int32_t, const Array<Particle>*, int32_t, int32_t)> ic{
        "OrvanEngine.ParticleSystem::SetTriggerParticles(OrvanEngine.ParticleSystemTriggerEventType,OrvanEngine.ParticleSystem/Particle[],System.Int32,System.Int32)"};
    ic(this, static_cast<int32_t>(type), particles.Get(), offset, count);
}

bool ParticleSystem::EmissionModule::get_enabled() const
{
    // The module is a struct without an engine object of its own, so the system it was taken from
    // is passed as the first argument.
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.ParticleSystem/EmissionModule::GetEnabled(OrvanEngine.ParticleSystem)"};
    return ic(m_ParticleSystem.Get());
}

void ParticleSystem::EmissionModule::set_enabled(bool value)
{
    static InternalCall<void(const ScriptObject*, bool)> ic{"OrvanEngine.ParticleSystem/EmissionModule::SetEnabled(OrvanEngine.ParticleSystem,System.Boolean)"};
    ic(m_ParticleSystem.Get(), value);
}

void ParticleSystem::EmissionModule::set_rate(const MinMaxCurve& rate)
{
    static InternalCall<void(const ScriptObject*, const MinMaxCurve*)> ic{
        "OrvanEngine.ParticleSystem/EmissionModule::SetRate(OrvanEngine.ParticleSystem,OrvanEngine.ParticleSystem/MinMaxCurve&)"};
    // The copy holds its own references to both curves, which keeps them alive until the engine
    // call has returned.
    MinMaxCurve copy = rate;
    ic(m_ParticleSystem.Get(), &copy);
}

// The walk's result is dropped here, but the per-system answers still count inside it: a true from
// a child ends the descent before its later siblings are reached.
void ParticleSystem::Play(bool withChildren) { IterateParticleSystems(withChildren, Cached(s_PlayCallback, &Internal_Play)); }
void ParticleSystem::Stop(bool withChildren) { IterateParticleSystems(withChildren, Cached(s_StopCallback, &Internal_Stop)); }
void ParticleSystem::Clear(bool withChildren) { IterateParticleSystems(withChildren, Cached(s_ClearCallback, &Internal_Clear)); }
// One living system is enough for the answer, so the early end on true saves visiting the rest.
bool ParticleSystem::IsAlive(bool withChildren) const { return IterateParticleSystems(withChildren, Cached(s_AliveCallback, &Internal_IsAlive)); }

void ParticleSystem::Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep)
{
    // The arguments are captured by value and converted to an IteratorDelegate once; the walk then
    // passes that one object by reference to all levels.
    const IteratorDelegate capture = [t, restart, fixedTimeStep](const Ref<ParticleSystem>& system) {
        return Internal_Simulate(system, t, restart, fixedTimeStep);
    };
    IterateParticleSystems(withChildren, capture);
}

bool ParticleSystem::IterateParticleSystems(bool withChildren, const IteratorDelegate& callback) const
{
    bool result = callback(RefTo(const_cast<ParticleSystem*>(this)));
    // This system's own answer does not stop the descent: children are visited even after a true,
    // because |= evaluates its right side regardless.
    if (withChildren)
        result |= IterateParticleSystemsRecursive(get_transform(), callback);
    return result;
}

// Depth first, children in order, each reached only through a child that has a system
// of its own; a true answer from any depth ends the walk. An explicit stack keeps a deep
// hierarchy off the call stack.
bool ParticleSystem::IterateParticleSystemsRecursive(const Ref<Transform>& transform, const IteratorDelegate& callback)
{
    // One entry per depth of the walk: the transform whose children are being visited, their
    // number as read on entry, and the index of the next one. Since the number is read once,
    // callbacks must not remove children during the walk.
    struct Level
    {
        Ref<Transform> transform;
        int32_t childCount;
        int32_t next;
    };
    std::vector<Level> levels;
    // The starting transform is not passed to the callback here, because IterateParticleSystems
    // has already called it for that system.
    levels.push_back(Level{transform, transform->get_childCount(), 0});
    while (!levels.empty())
    {
        Level& level = levels.back();
        if (level.next >= level.childCount)
        {
            levels.pop_back();
            continue;
        }
        // The index advances before anything is pushed, because a push may reallocate the vector
        // and leave the level reference dangling. With children A (holding A1), B and C, where B
        // has no system, the callback order is A, A1, C.
        const Ref<Transform> child = level.transform->GetChild(level.next++);
        const Ref<ParticleSystem> system = child->get_gameObject()->GetComponent<ParticleSystem>();
        // Skipping the child here also skips its whole subtree, since only a pushed level is ever
        // descended into.
        if (!system)
            continue;
        if (callback(system))
            return true;
        levels.push_back(Level{child, child->get_childCount(), 0});
    }
    return false;
}

void RegisterParticleSystemClasses(ScriptImageBuilder& img)
{
    // The registered names must agree with the signature texts above, where the particle record
    // appears as OrvanEngine.ParticleSystem/Particle.
    img.Class<ParticleSystem>("OrvanEngine", "ParticleSystem").Base<Component>();
    img.NestedValueType<ParticleSystem::Particle, ParticleSystem>("Particle");
    // The emission module and the curve hold references, so neither is plain data the
    // engine could take by copy; it reads them through their address only.
}
} // namespace OrvanEngine
