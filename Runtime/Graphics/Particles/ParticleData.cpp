/*
 * Keeps the parallel particle arrays in step as particles and optional attribute groups come and
 * go, and converts between them and script records. Sizing, reserving and moving go through
 * ForEachArray, which passes over an optional group until its flag is set. The Add methods
 * therefore size a new group to the current count themselves, and from then on it follows the
 * others. Script records hold remaining and start lifetimes, while the arrays hold an age
 * percentage and an inverse lifetime, so both copy directions convert.
 */
#include "Runtime/Graphics/Particles/ParticleData.h"

#include <algorithm>

void ParticleArrays::Reserve(size_t n)
{
    // Capacity is read from position[0] alone, so the arrays of a group added later may hold less
    // than this reports.
    if (n <= Capacity())
        return;
    ForEachArray([n](auto& a) { a.reserve(n); });
}

void ParticleArrays::Resize(size_t n)
{
    if (n == Count())
        return;
    // Every group sized alike, including those kept but no longer maintained (3D size and
    // rotation after their modules went): the arrays never disagree on the count.
    ForEachArray([n](auto& a) { a.resize(n); });
}

void ParticleArrays::MoveParticle(size_t dst, size_t src)
{
    // Groups whose flag is off are not copied. KillParticle relies on this running before its
    // Resize, while the source is still there.
    ForEachArray([dst, src](auto& a) { a[dst] = a[src]; });
}

void ParticleArrays::AddRotationAxis()
{
    hasRotationAxis = true;
    const size_t n = Count(), cap = Capacity();
    for (int k = 0; k < 3; ++k)
    {
        rotationAxis[k].reserve(cap);
        // The default axis is +Y, the same one CopyToScript reports while the group is absent.
        rotationAxis[k].assign(n, k == 1 ? 1.0f : 0.0f);
    }
}

void ParticleArrays::AddAngularVelocity()
{
    hasAngularVelocity = true;
    for (auto& a : angularVelocity)
        a.assign(Count(), 0.0f);
}

void ParticleArrays::Add3DRotation()
{
    has3DRotation = true;
    rotation[0].assign(Count(), 0.0f);
    rotation[1].assign(Count(), 0.0f);
    // Zeroes the angular velocities again, z included: without 3D rotation CopyFromScript fills
    // only z.
    if (hasAngularVelocity)
        AddAngularVelocity();
}

void ParticleArrays::Add3DSize()
{
    has3DSize = true;
    // The y and z arrays already exist but were not kept up to date, so they start from the
    // uniform size.
    size[1] = size[0];
    size[2] = size[0];
}

void ParticleArrays::AddBirthEmitterVelocity()
{
    hasBirthEmitterVelocity = true;
    for (auto& a : birthEmitterVelocity)
        a.assign(Count(), 0.0f);
}

void ParticleArrays::SetSubEmitterCarryCount(int32_t n)
{
    n = std::clamp(n, 0, 2);
    // Only newly enabled slots are zeroed; going from 1 to 2 keeps slot 0. Lowering the count
    // leaves the old arrays behind, and raising it again resizes and clears them.
    for (int32_t k = subEmitterCarryCount; k < n; ++k)
        subEmitterCarry[k].assign(Count(), 0.0f);
    subEmitterCarryCount = n;
}

void ParticleArrays::CopyFromScript(const ParticleRecord* records, size_t count, size_t first)
{
    // The arrays must already hold first + count particles, as nothing here grows them.
    for (size_t i = 0; i < count; ++i)
    {
        const ParticleRecord& r = records[i];
        const size_t p = first + i;
        for (int k = 0; k < 3; ++k)
        {
            position[k][p] = r.position[k];
            velocity[k][p] = r.velocity[k];
            animatedVelocity[k][p] = r.animatedVelocity[k];
            if (hasRotationAxis)
                rotationAxis[k][p] = r.axisOfRotation[k];
            if (hasBirthEmitterVelocity)
                birthEmitterVelocity[k][p] = r.initialVelocity[k];
        }
        rotation[2][p] = r.rotation[2];
        if (has3DRotation)
        {
            rotation[0][p] = r.rotation[0];
            rotation[1][p] = r.rotation[1];
        }
        if (hasAngularVelocity)
        {
            angularVelocity[2][p] = r.angularVelocity[2];
            if (has3DRotation)
            {
                angularVelocity[0][p] = r.angularVelocity[0];
                angularVelocity[1][p] = r.angularVelocity[1];
            }
        }
        size[0][p] = r.startSize[0];
        if (has3DSize)
        {
            size[1][p] = r.startSize[1];
            size[2][p] = r.startSize[2];
        }
        color[p] = r.startColor;
        randomSeed[p] = r.randomSeed;
        const float start = r.startLifetime;
        // A start of 10 with 7.5 left gives an age of 25 percent and an inverse of 0.1.
        agePercent[p] = start != 0.0f ? (start - r.lifetime) / start * 100.0f : 0.0f;
        // A start lifetime of 0 would store an infinite inverse and then a NaN age; the
        // emission's own floor for short lives applies.
        invStartLifetime[p] = start > 1e-5f ? 1.0f / start : 100000.0f;
        for (int k = 0; k < subEmitterCarryCount; ++k)
            subEmitterCarry[k][p] = r.emitAccumulator[k];
    }
}

void ParticleArrays::CopyToScript(ParticleRecord* records, size_t count, size_t first) const
{
    for (size_t i = 0; i < count; ++i)
    {
        ParticleRecord& r = records[i];
        const size_t p = first + i;
        for (int k = 0; k < 3; ++k)
        {
            r.position[k] = position[k][p];
            r.velocity[k] = velocity[k][p];
            r.animatedVelocity[k] = animatedVelocity[k][p];
            r.axisOfRotation[k] = hasRotationAxis ? rotationAxis[k][p] : (k == 1 ? 1.0f : 0.0f);
            r.initialVelocity[k] = hasBirthEmitterVelocity ? birthEmitterVelocity[k][p] : 0.0f;
        }
        r.rotation[0] = has3DRotation ? rotation[0][p] : 0.0f;
        r.rotation[1] = has3DRotation ? rotation[1][p] : 0.0f;
        r.rotation[2] = rotation[2][p];
        if (hasAngularVelocity)
        {
            r.angularVelocity[0] = has3DRotation ? angularVelocity[0][p] : 0.0f;
            r.angularVelocity[1] = has3DRotation ? angularVelocity[1][p] : 0.0f;
            r.angularVelocity[2] = angularVelocity[2][p];
        }
        r.startSize[0] = size[0][p];
        r.startSize[1] = has3DSize ? size[1][p] : size[0][p];
        r.startSize[2] = has3DSize ? size[2][p] : size[0][p];
        r.startColor = color[p];
        r.randomSeed = randomSeed[p];
        // Undoes the conversion: age 25 and inverse 0.1 give (1 - 0.25) / 0.1 = 7.5. A start
        // lifetime stored as 0 comes back as 0.00001, because of the floor on the inverse.
        r.lifetime = (1.0f - agePercent[p] * 0.01f) / invStartLifetime[p];
        r.startLifetime = 1.0f / invStartLifetime[p];
        // Runs over both record slots, so a slot not in use reads as 0.
        for (int k = 0; k < 2; ++k)
            r.emitAccumulator[k] = k < subEmitterCarryCount ? subEmitterCarry[k][p] : 0.0f;
    }
}
