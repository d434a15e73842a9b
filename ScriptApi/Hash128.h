#pragma once
// A 128-bit hash as four 32-bit words; in memory its 16 bytes, u0's lowest byte first.
#include <cstddef>
#include <cstdint>
#include <string>

namespace OrvanEngine
{
struct Hash128
{
    uint32_t m_u32_0, m_u32_1, m_u32_2, m_u32_3;

    Hash128() = default;
    constexpr Hash128(uint32_t u0, uint32_t u1, uint32_t u2, uint32_t u3) : m_u32_0(u0), m_u32_1(u1), m_u32_2(u2), m_u32_3(u3) {}

    // 32 lower-case hex digits, the bytes in memory order (engine side).
    std::string ToString() const { return Internal_Hash128ToString(m_u32_0, m_u32_1, m_u32_2, m_u32_3); }
    static std::string Internal_Hash128ToString(uint32_t u0, uint32_t u1, uint32_t u2, uint32_t u3);

    static constexpr bool IsEqual(const Hash128& a, const Hash128& b)
    {
        return a.m_u32_0 == b.m_u32_0 && a.m_u32_1 == b.m_u32_1 && a.m_u32_2 == b.m_u32_2 && a.m_u32_3 == b.m_u32_3;
    }
    constexpr bool Equals(const Hash128& o) const { return IsEqual(*this, o); }
    constexpr int32_t GetHashCode() const { return static_cast<int32_t>(m_u32_0 ^ m_u32_1 ^ m_u32_2 ^ m_u32_3); }
};
constexpr bool operator==(const Hash128& a, const Hash128& b) { return Hash128::IsEqual(a, b); }
constexpr bool operator!=(const Hash128& a, const Hash128& b) { return !Hash128::IsEqual(a, b); }
static_assert(sizeof(Hash128) == 16 && offsetof(Hash128, m_u32_3) == 12);
}
