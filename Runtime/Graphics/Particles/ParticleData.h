#pragma once
// The live particles of one system as a structure of arrays, one array per
// attribute, all indexed by particle index. Optional groups exist only once a
// module needs them. The arrays are shared with the frame's geometry job by an
// atomic reference count: the last holder destroys them.
#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Graphics/Particles/ParticleSystemModule.h"

struct ParticleArrays
{
    std::vector<float> position[3];
    std::vector<float> velocity[3];
    std::vector<float> animatedVelocity[3];
    std::vector<float> birthEmitterVelocity[3];
    std::vector<float> rotationAxis[3];
    std::vector<float> rotation[3];
    std::vector<float> angularVelocity[3];
    std::vector<float> size[3];
    std::vector<ColorRGBA32> color;
    std::vector<uint32_t> randomSeed;
    std::vector<float> agePercent;
    std::vector<float> invStartLifetime;
    std::vector<float> subEmitterCarry[2];
    // One per particle while a trigger module tracks enter and exit: inside at the last test.
    std::vector<uint8_t> insideTrigger;

    bool hasRotationAxis = false;
    bool hasAngularVelocity = false;
    bool has3DRotation = false;
    bool has3DSize = false;
    bool hasBirthEmitterVelocity = false;
    bool tracksTriggerState = false;
    int32_t subEmitterCarryCount = 0;

    size_t Count() const { return position[0].size(); }
    size_t Capacity() const { return position[0].capacity(); }

    void Reserve(size_t n);
    void Resize(size_t n);
    void MoveParticle(size_t dst, size_t src);
    // The last particle into slot i, one fewer particle.
    void KillParticle(size_t i)
    {
        const size_t last = Count() - 1;
        if (i != last)
            MoveParticle(i, last);
        Resize(last);
    }
    void AddRotationAxis();
    void AddAngularVelocity();
    void Add3DRotation();
    void Add3DSize();
    void AddBirthEmitterVelocity();
    void SetSubEmitterCarryCount(int32_t n);

    void CopyFromScript(const ParticleRecord* records, size_t count, size_t first);
    void CopyToScript(ParticleRecord* records, size_t count, size_t first) const;

    Vector3f Position(size_t i) const { return Vector3f(position[0][i], position[1][i], position[2][i]); }
    Vector3f Velocity(size_t i) const
    {
        return Vector3f(velocity[0][i] + animatedVelocity[0][i], velocity[1][i] + animatedVelocity[1][i], velocity[2][i] + animatedVelocity[2][i]);
    }

    template <class F>
    void ForEachArray(F&& f);
};

template <class F>
void ParticleArrays::ForEachArray(F&& f)
{
    for (int k = 0; k < 3; ++k)
    {
        f(position[k]);
        f(velocity[k]);
        f(animatedVelocity[k]);
        f(size[k]);
        f(rotation[k]);
    }
    if (hasBirthEmitterVelocity)
        for (auto& a : birthEmitterVelocity)
            f(a);
    if (hasRotationAxis)
        for (auto& a : rotationAxis)
            f(a);
    if (hasAngularVelocity)
        for (auto& a : angularVelocity)
            f(a);
    f(color);
    f(randomSeed);
    f(agePercent);
    f(invStartLifetime);
    for (int k = 0; k < subEmitterCarryCount; ++k)
        f(subEmitterCarry[k]);
    if (tracksTriggerState)
        f(insideTrigger);
}

// The per-particle loops of the update: GCC does not vectorize at -O1, and at -O2 only under its cheapest cost
// model, which leaves these scalar; clang vectorizes them as written. Element-wise, so the
// results are the same bits either way.
#if defined(__GNUC__) && !defined(__clang__)
#define ORVAN_PARTICLE_LOOPS __attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic")))
#else
#define ORVAN_PARTICLE_LOOPS
#endif

inline size_t RoundUpParticles(size_t n, size_t multiple) { return (n + multiple - 1) / multiple * multiple; }
