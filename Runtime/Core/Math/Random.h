#pragma once
// The xorshift generator with 128 bits of state (Marsaglia's xor128), its seeding by the
// 1812433253 multiplier and the draws built on it: unit floats in [0, 1], ranges, points in
// and on the unit sphere and in the unit circle.
#include <bit>
#include <cmath>
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

struct RandState
{
    uint32_t x, y, z, w;
};

class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }
    explicit Rand(const RandState& state) : m_State(state) {}

    void SetSeed(uint32_t seed)
    {
        m_State.x = seed;
        m_State.y = m_State.x * 1812433253u + 1u;
        m_State.z = m_State.y * 1812433253u + 1u;
        m_State.w = m_State.z * 1812433253u + 1u;
    }
    const RandState& GetState() const { return m_State; }
    void SetState(const RandState& s) { m_State = s; }

    // One step; the draw is the new w.
    uint32_t Get()
    {
        const uint32_t t = m_State.x ^ (m_State.x << 11);
        m_State.x = m_State.y;
        m_State.y = m_State.z;
        m_State.z = m_State.w;
        m_State.w = m_State.w ^ (m_State.w >> 19) ^ t ^ (t >> 8);
        return m_State.w;
    }

    // The low 23 bits times 1/8388607 (bits 0x34000001): both ends included.
    static float ToUnitFloat(uint32_t v) { return static_cast<float>(v & 0x007FFFFFu) * std::bit_cast<float>(0x34000001u); }
    float GetFloat() { return ToUnitFloat(Get()); }

    // u·min + (1 − u)·max.
    float Range(float min, float max)
    {
        const float u = GetFloat();
        return u * min + (1.0f - u) * max;
    }
    // [min, max) for min < max, (max, min] for max < min, min (without a draw) when equal.
    int32_t RangeInt(int32_t min, int32_t max)
    {
        if (min < max)
        {
            const uint32_t d = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
            return static_cast<int32_t>(static_cast<uint32_t>(min) + Get() % d);
        }
        if (max < min)
        {
            const uint32_t d = static_cast<uint32_t>(min) - static_cast<uint32_t>(max);
            return static_cast<int32_t>(static_cast<uint32_t>(min) - Get() % d);
        }
        return min;
    }

    Vector3f InsideUnitSphere()
    {
        const float c = 1.0f - 2.0f * GetFloat();
        const float angle = (1.0f - GetFloat()) * kTwoPi;
        const float s = std::sqrt(1.0f - c * c);
        const float radius = std::pow(GetFloat(), 0.33333334f);
        return Vector3f(radius * s * std::cos(angle), radius * s * std::sin(angle), radius * c);
    }
    Vector3f OnUnitSphere()
    {
        const float c = 1.0f - 2.0f * GetFloat();
        const float angle = (1.0f - GetFloat()) * kTwoPi;
        const float s = std::sqrt(1.0f - c * c);
        return Vector3f(s * std::cos(angle), s * std::sin(angle), c);
    }
    Vector2f InsideUnitCircle()
    {
        const float angle = (1.0f - GetFloat()) * kTwoPi;
        const float radius = std::sqrt(1.0f - GetFloat());
        return Vector2f(radius * std::cos(angle), radius * std::sin(angle));
    }

    static constexpr float kTwoPi = 6.2831855f;

private:
    RandState m_State;
};

