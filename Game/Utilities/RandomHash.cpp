#include "Game/Utilities/RandomHash.h"

#include "ScriptApi/XxHash32.h"


namespace Game
{
namespace
{
constexpr float kTwoToMinus32 = 2.3283064365386963e-10f; // 2^-32, exact

// Through double, then to the nearest float (ties to even): 0xFFFFFF80 and up
// become 2^32.
float HashAsFloat(uint32_t hash) { return static_cast<float>(static_cast<double>(hash)); }

constexpr uint32_t kPrime2 = 2246822519u;
constexpr uint32_t kPrime3 = 3266489917u;
constexpr uint32_t kPrime4 = 668265263u;
constexpr uint32_t kPrime5 = 374761393u;

constexpr uint32_t Rotl(uint32_t v, int r) { return (v << r) | (v >> (32 - r)); }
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
    // The library's hash; only the single-integer form below is written out, to skip the array.
    return OrvanEngine::XxHash32(data, length, seed);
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
