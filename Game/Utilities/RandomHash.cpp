#include "Game/Utilities/RandomHash.h"


namespace Game
{
namespace
{
constexpr float kTwoToMinus32 = 2.3283064365386963e-10f; // 2^-32, exact

// Through double, then to the nearest float (ties to even): 0xFFFFFF80 and up
// become 2^32.
float HashAsFloat(uint32_t hash) { return static_cast<float>(static_cast<double>(hash)); }

constexpr uint32_t kPrime1 = 2654435761u;
constexpr uint32_t kPrime2 = 2246822519u;
constexpr uint32_t kPrime3 = 3266489917u;
constexpr uint32_t kPrime4 = 668265263u;
constexpr uint32_t kPrime5 = 374761393u;

constexpr uint32_t Rotl(uint32_t v, int r) { return (v << r) | (v >> (32 - r)); }
uint32_t ReadLe32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint32_t Round(uint32_t acc, uint32_t lane) { return Rotl(acc + lane * kPrime2, 13) * kPrime1; }
} // namespace

float RandomHash::ToUnit(uint32_t hash) { return HashAsFloat(hash) * kTwoToMinus32; }

int32_t RandomHash::ToRange(uint32_t hash, int32_t minimum, int32_t maximum)
{
    const int64_t span = static_cast<int64_t>(maximum) - static_cast<int64_t>(minimum);
    if (span == 0)
        return minimum;
    // The remainder of the non-negative 64-bit hash keeps the sign of the span.
    const int64_t r = static_cast<int64_t>(hash) % span;
    return static_cast<int32_t>(static_cast<int64_t>(minimum) + r);
}

float RandomHash::ToRange(uint32_t hash, float minimum, float maximum)
{
    return (maximum - minimum) * HashAsFloat(hash) * kTwoToMinus32 + minimum;
}

uint32_t XxHash32::Hash(const void* data, size_t length, uint32_t seed)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    const uint8_t* end = p + length;
    uint32_t h;
    if (length >= 16)
    {
        uint32_t v1 = seed + kPrime1 + kPrime2, v2 = seed + kPrime2, v3 = seed, v4 = seed - kPrime1;
        for (; end - p >= 16; p += 16)
        {
            v1 = Round(v1, ReadLe32(p));
            v2 = Round(v2, ReadLe32(p + 4));
            v3 = Round(v3, ReadLe32(p + 8));
            v4 = Round(v4, ReadLe32(p + 12));
        }
        h = Rotl(v1, 1) + Rotl(v2, 7) + Rotl(v3, 12) + Rotl(v4, 18);
    }
    else
        h = seed + kPrime5;
    h += static_cast<uint32_t>(length);
    for (; end - p >= 4; p += 4)
        h = Rotl(h + ReadLe32(p) * kPrime3, 17) * kPrime4;
    for (; p < end; ++p)
        h = Rotl(h + *p * kPrime5, 11) * kPrime1;
    h ^= h >> 15;
    h *= kPrime2;
    h ^= h >> 13;
    h *= kPrime3;
    h ^= h >> 16;
    return h;
}

uint32_t XxHash32::GetHash(const std::vector<int32_t>& values) const
{
    std::vector<uint8_t> bytes(values.size() * 4);
    for (size_t i = 0; i < values.size(); ++i)
    {
        const uint32_t v = static_cast<uint32_t>(values[i]);
        bytes[i * 4] = uint8_t(v);
        bytes[i * 4 + 1] = uint8_t(v >> 8);
        bytes[i * 4 + 2] = uint8_t(v >> 16);
        bytes[i * 4 + 3] = uint8_t(v >> 24);
    }
    return Hash(bytes.data(), bytes.size(), seed);
}

uint32_t XxHash32::GetHash(int32_t x) const
{
    // The four little-endian bytes, unrolled: no array is made.
    uint32_t h = seed + kPrime5 + 4u + static_cast<uint32_t>(x) * kPrime3;
    h = Rotl(h, 17) * kPrime4;
    h ^= h >> 15;
    h *= kPrime2;
    h ^= h >> 13;
    h *= kPrime3;
    h ^= h >> 16;
    return h;
}
} // namespace Game
