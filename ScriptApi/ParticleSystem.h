#pragma once
// OrvanEngine.ParticleSystem: starting, stopping, clearing and fast-forwarding an
// effect and the particle systems below it, its start values and emission, and
// the live particles themselves. The walk over children is done here; everything
// else is an internal call of the particle module.
#include <cstdint>
#include <functional>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class Transform;

enum class ParticleSystemCurveMode : int32_t { Constant = 0, Curve = 1, TwoCurves = 2, TwoConstants = 3 };
// The trigger module's lists, in its order.
enum class ParticleSystemTriggerEventType : int32_t { Inside = 0, Outside = 1, Enter = 2, Exit = 3 };

class ParticleSystem : public Component
{
public:
    // Called per system of a walk; true stops the walk.
    using IteratorDelegate = std::function<bool(const Ref<ParticleSystem>&)>;

    struct MinMaxCurve
    {
        MinMaxCurve() = default;
        // A constant rate: mode Constant, the constant as maximum.
        MinMaxCurve(float constant) : m_ConstantMax(constant) {}

        ParticleSystemCurveMode m_Mode = ParticleSystemCurveMode::Constant;
        float m_CurveMultiplier = 0.0f;
        Ref<AnimationCurve> m_CurveMin;
        Ref<AnimationCurve> m_CurveMax;
        float m_ConstantMin = 0.0f;
        float m_ConstantMax = 0.0f;
    };

    // The record the engine reads and writes field by field.
    struct Particle
    {
        Vector3 m_Position;
        Vector3 m_Velocity;
        Vector3 m_AnimatedVelocity;
        Vector3 m_InitialVelocity;
        Vector3 m_AxisOfRotation;
        Vector3 m_Rotation;
        Vector3 m_AngularVelocity;
        Vector3 m_StartSize;
        Color32 m_StartColor;
        uint32_t m_RandomSeed;
        float m_Lifetime;        // remaining
        float m_StartLifetime;
        float m_EmitAccumulator0;
        float m_EmitAccumulator1;

        float get_startSize() const { return m_StartSize.x; }
        void set_startSize(float value) { m_StartSize = Vector3(value, value, value); }
        Color32 get_startColor() const { return m_StartColor; }
        void set_startColor(Color32 value) { m_StartColor = value; }
    };

    // Forwards to the system it was taken from.
    struct EmissionModule
    {
        bool get_enabled() const;
        // Both raise NullReferenceException when the system is null or destroyed.
        void set_enabled(bool value);
        void set_rate(const MinMaxCurve& rate);

        Ref<ParticleSystem> m_ParticleSystem;
    };

    void set_startDelay(float value);
    bool get_isPlaying() const;
    bool get_loop() const;
    void set_loop(bool value);
    void set_playOnAwake(bool value);
    float get_time() const;
    float get_duration() const;
    float get_startSize() const;
    void set_startSize(float value);
    Color get_startColor() const;
    void set_startColor(const Color& value);
    float get_startRotation() const;
    void set_startRotation(float value);
    void set_gravityModifier(float value);
    int32_t get_maxParticles() const;
    // How fast the system's time runs against the game's (1 as authored); a speed below 0 or no number is refused.
    float get_playbackSpeed() const;
    void set_playbackSpeed(float value);
    EmissionModule get_emission() const;

    // The first size records become the live particles; a size below 0 or past the
    // array means the whole array.
    void SetParticles(const Ref<Array<Particle>>& particles, int32_t size);
    // Fills as many records as fit and answers how many.
    int32_t GetParticles(const Ref<Array<Particle>>& particles) const;
    // In an "OnParticleTrigger" handler: the particles found in one trigger state this
    // update, as many as fit (answers how many); the set writes records back onto the same
    // particles, array entry i onto the list's particle i (a count below 0: to the array's
    // end). A particle given no life left dies after the handler.
    int32_t GetTriggerParticles(ParticleSystemTriggerEventType type, const Ref<Array<Particle>>& particles) const;
    void SetTriggerParticles(ParticleSystemTriggerEventType type, const Ref<Array<Particle>>& particles) { SetTriggerParticles(type, particles, 0, -1); }
    void SetTriggerParticles(ParticleSystemTriggerEventType type, const Ref<Array<Particle>>& particles, int32_t offset, int32_t count);

    // Without an argument each acts on the children too. Children are reached only
    // through children that have a particle system themselves.
    void Play() { Play(true); }
    void Play(bool withChildren);
    void Stop() { Stop(true); }
    void Stop(bool withChildren);
    void Clear() { Clear(true); }
    void Clear(bool withChildren);
    // This system's answer, or (with children) that of any system the walk reaches below it.
    bool IsAlive() const { return IsAlive(true); }
    bool IsAlive(bool withChildren) const;
    void Simulate(float t, bool withChildren, bool restart) { Simulate(t, withChildren, restart, true); }
    void Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep);

private:
    bool IterateParticleSystems(bool withChildren, const IteratorDelegate& callback) const;
    static bool IterateParticleSystemsRecursive(const Ref<Transform>& transform, const IteratorDelegate& callback);
};

static_assert(sizeof(ParticleSystem::Particle) == 120, "the engine exchanges 120-byte particle records");

void RegisterParticleSystemClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
