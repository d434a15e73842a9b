#pragma once
// The process-wide map from instance identifier to live object: a dense hash
// map with open addressing, quadratic probing, the empty key -1 and the erased
// key -2 (never identifiers), growth beyond half full and shrinking below a
// fifth. Include it only where the table itself is needed: it pulls in sparsehash.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "Runtime/Objects/LabelledAllocator.h"

class Object;

// The published six-step 32-bit integer hash, wrapping unsigned arithmetic.
struct InstanceIDHash
{
    size_t operator()(int32_t key) const
    {
        uint32_t h = static_cast<uint32_t>(key);
        h = (h + 0x7ed55d16u) + (h << 12);
        h = (h ^ 0xc761c23cu) ^ (h >> 19);
        h = (h + 0x165667b1u) + (h << 5);
        h = (h + 0xd3a2646cu) ^ (h << 9);
        h = (h + 0xfd7046c5u) + (h << 3);
        h = (h ^ 0xb55a4f09u) ^ (h >> 16);
        return h;
    }
};

class InstanceIDToObjectMap
    : public google::dense_hash_map<int32_t, Object*, InstanceIDHash, std::equal_to<int32_t>,
                                    LabelledAllocator<std::pair<const int32_t, Object*>, kMemSTL>>
{
public:
    enum : int32_t { kEmptyKey = -1, kDeletedKey = -2 };
    // The engine's table starts with 131,072 buckets.
    enum : size_t { kDefaultExpectedSize = 65535 };

    static bool IsReservedKey(int32_t key) { return key == kEmptyKey || key == kDeletedKey; }

    explicit InstanceIDToObjectMap(size_t expectedSize = kDefaultExpectedSize)
        : dense_hash_map(expectedSize)
    {
        set_empty_key(kEmptyKey);
        set_deleted_key(kDeletedKey);
    }
};
