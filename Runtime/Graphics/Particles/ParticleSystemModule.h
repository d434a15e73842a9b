#pragma once
// What the particle system bindings ask of the particle module, for one particle
// system component (class ParticleSystem). The bindings find the component, check
// their arguments, wait for the particle jobs through SyncJobs and convert script
// values; the module keeps and simulates the systems. Until a module installs
// itself no particle system exists and the bindings answer zero values.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Objects/BaseObject.h"

// One live particle as script code reads and writes it (30 four-byte fields).
struct ParticleRecord
{
    float position[3];
    float velocity[3];
    float animatedVelocity[3];
    float initialVelocity[3];
    float axisOfRotation[3];
    float rotation[3];
    float angularVelocity[3];
    float startSize[3];
    ColorRGBA32 startColor;
    uint32_t randomSeed;
    float lifetime;        // remaining
    float startLifetime;
    float emitAccumulator[2];
};
static_assert(sizeof(ParticleRecord) == 120, "the script side's particle record");

// An emission rate ready for the module: the curve state (0 constant, 1 curve,
// 2 two curves, 3 two constants, or another value treated like 3), the scalar
// and the two curves scaled by it.
struct ParticleRateCurve
{
    int32_t state = 0;
    float scalar = 0.0f;
    AnimationCurve minCurve;
    AnimationCurve maxCurve;
};

class IParticleSystemModule
{
public:
    virtual ~IParticleSystemModule() = default;
    // Finishes the frame's particle jobs before any value is read or changed.
    virtual void SyncJobs() = 0;

    virtual void SetStartDelay(Object& system, float value) = 0;
    virtual bool IsPlaying(Object& system) = 0;
    virtual bool GetLoop(Object& system) = 0;
    virtual void SetLoop(Object& system, bool value) = 0;
    // The topmost system of the hierarchy and every system below it.
    virtual void SetPlayOnAwake(Object& system, bool value) = 0;
    virtual float GetTime(Object& system) = 0;
    virtual float GetDuration(Object& system) = 0;
    virtual float GetStartSize(Object& system) = 0;
    virtual void SetStartSize(Object& system, float value) = 0;
    virtual ColorRGBA32 GetStartColor(Object& system) = 0;
    virtual void SetStartColor(Object& system, ColorRGBA32 value) = 0;
    virtual float GetStartRotation(Object& system) = 0;
    virtual void SetStartRotation(Object& system, float radians) = 0;
    virtual void SetGravityModifier(Object& system, float value) = 0;
    virtual int32_t GetMaxParticles(Object& system) = 0;
    // How fast the system's own time runs (1 its authored pace).
    virtual float GetPlaybackSpeed(Object& /*system*/) { return 1.0f; }
    virtual void SetPlaybackSpeed(Object& /*system*/, float /*value*/) {}

    virtual int32_t GetParticleCount(Object& system) = 0;
    // count records, each remaining lifetime already no larger than its start lifetime.
    virtual void SetParticles(Object& system, const ParticleRecord* records, int32_t count) = 0;
    // Fills count records, count no larger than the particle count.
    virtual void GetParticles(Object& system, ParticleRecord* records, int32_t count) = 0;
    // Trigger list type (0 inside, 1 outside, 2 entered, 3 left; checked by the bindings):
    // fills up to count records of its particles in list order and answers how many.
    virtual int32_t GetTriggerParticles(Object& /*system*/, int32_t /*type*/, ParticleRecord* /*records*/, int32_t /*count*/) { return 0; }
    // Writes count records onto the list's particles from entry offset on (entries past the list are ignored).
    virtual void SetTriggerParticles(Object& /*system*/, int32_t /*type*/, const ParticleRecord* /*records*/, int32_t /*count*/, int32_t /*offset*/) {}

    virtual void Simulate(Object& system, float t, bool restart, bool fixedTimeStep) = 0;
    // Starts the system unless its game object is inactive or it already plays (prewarming allowed).
    virtual void Play(Object& system) = 0;
    virtual void Stop(Object& system) = 0;
    virtual void Clear(Object& system) = 0;
    virtual bool IsAlive(Object& system) = 0;

    virtual bool GetEmissionEnabled(Object& system) = 0;
    virtual void SetEmissionEnabled(Object& system, bool value) = 0;
    virtual void SetEmissionRate(Object& system, const ParticleRateCurve& rate) = 0;
};

// One process-wide pointer, inline so the bindings reach it without linking the module.
inline std::atomic<IParticleSystemModule*> g_ParticleSystemModule{nullptr};
inline void SetParticleSystemModule(IParticleSystemModule* module) { g_ParticleSystemModule.store(module, std::memory_order_release); }
inline IParticleSystemModule* GetParticleSystemModule() { return g_ParticleSystemModule.load(std::memory_order_acquire); }
