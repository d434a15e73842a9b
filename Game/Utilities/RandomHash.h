#pragma once
// Deterministic random values from their inputs alone: a concrete hash of an
// integer array, and helpers that turn the hash into a float in [0, 1] or a
// value in a range. The same inputs always give the same outputs.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Game
{
class RandomHash
{
public:
    virtual ~RandomHash() = default;

    virtual uint32_t GetHash(const std::vector<int32_t>& values) const = 0;
    // Overrides must give what the array form gives.
    virtual uint32_t GetHash(int32_t x) const { return GetHash(std::vector<int32_t>{x}); }
    virtual uint32_t GetHash(int32_t x, int32_t y) const { return GetHash(std::vector<int32_t>{x, y}); }
    virtual uint32_t GetHash(int32_t x, int32_t y, int32_t z) const { return GetHash(std::vector<int32_t>{x, y, z}); }

    // In [0, 1]: the top band of hashes (0xFFFFFF80 and up) rounds to exactly 1.
    float Value(const std::vector<int32_t>& values) const { return ToUnit(GetHash(values)); }
    float Value(int32_t x) const { return ToUnit(GetHash(x)); }
    float Value(int32_t x, int32_t y) const { return ToUnit(GetHash(x, y)); }
    float Value(int32_t x, int32_t y, int32_t z) const { return ToUnit(GetHash(x, y, z)); }

    // minimum + hash mod (maximum - minimum); an empty range (maximum equal to
    // minimum) gives the minimum rather than a division by zero, and a reversed
    // one takes the remainder by the distance, below the minimum.
    int32_t Range(const std::vector<int32_t>& values, int32_t minimum, int32_t maximum) const { return ToRange(GetHash(values), minimum, maximum); }
    int32_t Range(int32_t x, int32_t minimum, int32_t maximum) const { return ToRange(GetHash(x), minimum, maximum); }
    int32_t Range(int32_t x, int32_t y, int32_t minimum, int32_t maximum) const { return ToRange(GetHash(x, y), minimum, maximum); }
    int32_t Range(int32_t x, int32_t y, int32_t z, int32_t minimum, int32_t maximum) const { return ToRange(GetHash(x, y, z), minimum, maximum); }

    float Range(const std::vector<int32_t>& values, float minimum, float maximum) const { return ToRange(GetHash(values), minimum, maximum); }
    float Range(int32_t x, float minimum, float maximum) const { return ToRange(GetHash(x), minimum, maximum); }
    float Range(int32_t x, int32_t y, float minimum, float maximum) const { return ToRange(GetHash(x, y), minimum, maximum); }
    float Range(int32_t x, int32_t y, int32_t z, float minimum, float maximum) const { return ToRange(GetHash(x, y, z), minimum, maximum); }

    static float ToUnit(uint32_t hash);
    static int32_t ToRange(uint32_t hash, int32_t minimum, int32_t maximum);
    static float ToRange(uint32_t hash, float minimum, float maximum);
};

// The seeded 32-bit xxHash of the values' little-endian bytes.
class XxHash32 final : public RandomHash
{
public:
    explicit XxHash32(uint32_t inSeed = 0) : seed(inSeed) {}
    using RandomHash::GetHash;
    uint32_t GetHash(const std::vector<int32_t>& values) const override;
    uint32_t GetHash(int32_t x) const override;
    // The bytes themselves under this hash's seed.
    uint32_t Hash(std::string_view bytes) const { return Hash(bytes.data(), bytes.size(), seed); }
    static uint32_t Hash(const void* data, size_t length, uint32_t seed);

    // Its owner writes it directly (the player record re-seeds its hash from the stored seed).
    uint32_t seed;
};
} // namespace Game
