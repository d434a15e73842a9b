#include "Runtime/Core/Math/CollisionPlaneCache.h"

#include <sparsehash/dense_hash_map>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/Hash.h"

namespace
{
const uint64_t kCellSeed = 0xDEADBEEF186726FEULL;

struct Entry
{
    Vector4f plane;
    int32_t value1;
    int32_t value2;
};

struct UpperWordHash
{
    size_t operator()(uint64_t key) const { return static_cast<size_t>(key >> 32); }
};

// Map allocations carry the "STL" label.
template <class T>
struct STLLabelAllocator
{
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    template <class U>
    struct rebind
    {
        typedef STLLabelAllocator<U> other;
    };

    STLLabelAllocator() = default;
    template <class U>
    STLLabelAllocator(const STLLabelAllocator<U>&) {}

    T* allocate(size_t n, const void* = nullptr)
    {
        return static_cast<T*>(AllocateMemory(n * sizeof(T), alignof(T) > 16 ? alignof(T) : 16, kMemSTL, 0, "", __LINE__));
    }
    void deallocate(T* p, size_t) { FreeMemory(p, kMemSTL); }
    size_type max_size() const { return static_cast<size_type>(-1) / sizeof(T); }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) { ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...); }
    template <class U>
    void destroy(U* p) { p->~U(); }
    pointer address(reference x) const { return &x; }
    const_pointer address(const_reference x) const { return &x; }
    bool operator==(const STLLabelAllocator&) const { return true; }
    bool operator!=(const STLLabelAllocator&) const { return false; }
};

// floor(v) as int32, saturating; NaN gives 0 (the device's conversion rule).
int32_t FloorToInt32(float v)
{
    if (std::isnan(v))
        return 0;
    const float f = std::floor(v);
    if (f >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (f < -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
}
}

struct CollisionPlaneCache::Map
{
    typedef google::dense_hash_map<uint64_t, Entry, UpperWordHash, std::equal_to<uint64_t>,
                                   STLLabelAllocator<std::pair<const uint64_t, Entry>>>
        Table;
    Table table;
    uint64_t emptyKey;
    uint64_t deletedKey;

    Map() : table()  // 32 buckets to start
    {
        emptyKey = CellKey(2147483647, 2147483647, 2147483647, 0);
        deletedKey = CellKey(0, 0, 0, 0);
        table.set_empty_key(emptyKey);
        table.set_deleted_key(deletedKey);
    }
    bool IsReserved(uint64_t key) const { return key == emptyKey || key == deletedKey; }
};

CollisionPlaneCache::CollisionPlaneCache() : m_Map(new Map) {}

CollisionPlaneCache::~CollisionPlaneCache() = default;

uint32_t CollisionPlaneCache::DirectionCode(const Vector3f& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    // Ties go to x before y and y before z; a NaN component never wins a comparison.
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0u : 1u;
    if (ay >= az)
        return d.y > 0.0f ? 2u : 3u;
    return d.z > 0.0f ? 4u : 5u;
}

uint64_t CollisionPlaneCache::CellKey(int32_t x, int32_t y, int32_t z, uint32_t directionCode)
{
    unsigned char bytes[12];
    const int32_t cell[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
    {
        const uint32_t u = static_cast<uint32_t>(cell[i]);
        bytes[i * 4 + 0] = static_cast<unsigned char>(u);
        bytes[i * 4 + 1] = static_cast<unsigned char>(u >> 8);
        bytes[i * 4 + 2] = static_cast<unsigned char>(u >> 16);
        bytes[i * 4 + 3] = static_cast<unsigned char>(u >> 24);
    }
    return MurmurHash64A(bytes, 12, kCellSeed) ^ directionCode;
}

uint64_t CollisionPlaneCache::ComputeKey(const Vector3f& p, const Vector3f& direction, float cellSize)
{
    // Cells are four times as tall as they are wide.
    return CellKey(FloorToInt32(p.x / cellSize), FloorToInt32(p.y / (4.0f * cellSize)), FloorToInt32(p.z / cellSize),
                   DirectionCode(direction));
}

bool CollisionPlaneCache::Store(const Vector3f& position, const Vector3f& direction, const Vector4f& plane, int32_t value1,
                                int32_t value2, float cellSize)
{
    const uint64_t key = ComputeKey(position, direction, cellSize);
    // The two reserved keys cannot be stored in the map; such a cell is never cached.
    if (m_Map->IsReserved(key))
        return true;
    Entry& entry = m_Map->table[key];
    entry.plane = plane;
    entry.value1 = value1;
    entry.value2 = value2;
    return true;
}

bool CollisionPlaneCache::Find(const Vector3f& position, const Vector3f& direction, Vector4f& outPlane, int32_t& outValue1,
                               int32_t& outValue2, float cellSize) const
{
    const uint64_t key = ComputeKey(position, direction, cellSize);
    if (m_Map->IsReserved(key))
        return false;
    const auto it = m_Map->table.find(key);
    if (it == m_Map->table.end())
        return false;
    outPlane = it->second.plane;
    outValue1 = it->second.value1;
    outValue2 = it->second.value2;
    return true;
}

size_t CollisionPlaneCache::GetEntryCount() const
{
    return m_Map->table.size();
}

size_t CollisionPlaneCache::GetBucketCount() const
{
    return m_Map->table.bucket_count();
}
