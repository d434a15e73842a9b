/*
 * Stores an animator's parameters and pose values in records with one array for each value kind,
 * and blends such records. A constant lists which values exist and their kinds, and the value,
 * mask and weight records are sized from it, so one place means the same value in all three. A
 * clip blend starts from a cleared mask, gathers contributions with ValueArrayWeightedAdd and is
 * closed once by ValueArrayFinishWeighted; ValueArrayBlendLayer then stacks such results as
 * layers. The subtract and add-difference functions turn poses into deltas and apply them. Most
 * loops run to the smallest of the counts they check, so records of different sizes meet only on
 * their common front part.
 */
#include "Runtime/Animation/Rozezaz/ValueArray.h"

#include <cstring>
#include <xmmintrin.h>

namespace rozezaz
{
namespace animation
{
namespace
{
using math::float4;

// How many values of each kind a constant lists; the lengths of a record's arrays.
struct Counts
{
    uint32_t b = 0, i = 0, f = 0, p = 0, q = 0, s = 0;
};

// Counts entries by type alone and does not look at m_Index. An entry of a type outside the switch
// gets no place in a record.
Counts CountKinds(const ValueArrayConstant& c)
{
    Counts n;
    for (uint32_t k = 0; k < c.m_Count; ++k)
        switch (c.m_ValueArray[k].m_Type)
        {
            // Triggers share the bool array: two bools and one trigger give b = 3.
            case kBoolType:
            case kTriggerType:
                ++n.b;
                break;
            case kInt32Type:
                ++n.i;
                break;
            case kFloatType:
                ++n.f;
                break;
            case kPositionType:
                ++n.p;
                break;
            case kQuaternionType:
                ++n.q;
                break;
            case kScaleType:
                ++n.s;
                break;
            default:
                break;
        }
    return n;
}

// Makes one array of a record with each item set to `value`. With n = 0 or a failed allocation the
// result is an empty array, count 0 and null data, so loops bounded by the count skip that kind
// instead of following a null pointer.
template <class T>
void MakeArray(uint32_t& count, OffsetPtr<T>& data, uint32_t n, const T& value, memory::Allocator& a)
{
    count = 0;
    data = nullptr;
    if (n == 0)
        return;
    // 16-byte items get 16-byte alignment even when their type asks for less, because Load and
    // Store use the aligned SSE instructions, which fault on other addresses.
    T* items = static_cast<T*>(a.Allocate(sizeof(T) * n, alignof(T) < 16 && sizeof(T) == 16 ? 16 : alignof(T)));
    if (!items)
        return;
    for (uint32_t k = 0; k < n; ++k)
        new (items + k) T(value);
    // The count is set only once the items exist and are initialised, so a non-zero count vouches
    // for the data.
    data = items;
    count = n;
}

// Works for value, mask and weight records alike, as they share their member names. Null is
// accepted and does nothing.
template <class R>
void DestroyRecord(R* r, memory::Allocator& a)
{
    if (!r)
        return;
    a.Destroy(r->m_BoolValues.Get());
    a.Destroy(r->m_IntValues.Get());
    a.Destroy(r->m_FloatValues.Get());
    a.Destroy(r->m_PositionValues.Get());
    a.Destroy(r->m_QuaternionValues.Get());
    a.Destroy(r->m_ScaleValues.Get());
    // The record goes last, since the array pointers are read from it.
    a.Destroy(r);
}

// Builds a record of any of the three kinds. Null means the record itself could not be allocated;
// if just one array fails, the record is still returned with that kind empty. The position,
// quaternion and scale arguments are the starting items of their arrays, while bools, ints and
// floats start as false or zero.
template <class R, class B, class V>
R* MakeRecord(const ValueArrayConstant& c, memory::Allocator& a, bool withBools, const B& value, const V& position, const V& quaternion, const V& scale)
{
    R* r = a.Construct<R>(8);
    if (!r)
        return nullptr;
    const Counts n = CountKinds(c);
    // Without bools the count is 0, which is why masked copies and the blends leave parameters of
    // bool and trigger type alone for masks made here.
    MakeArray(r->m_BoolCount, r->m_BoolValues, withBools ? n.b : 0, {}, a);
    MakeArray(r->m_IntCount, r->m_IntValues, n.i, {}, a);
    MakeArray(r->m_FloatCount, r->m_FloatValues, n.f, {}, a);
    MakeArray(r->m_PositionCount, r->m_PositionValues, n.p, position, a);
    MakeArray(r->m_QuaternionCount, r->m_QuaternionValues, n.q, quaternion, a);
    MakeArray(r->m_ScaleCount, r->m_ScaleValues, n.s, scale, a);
    (void)value;
    return r;
}

// The address must be 16-byte aligned, which MakeArray ensures for the arrays.
inline __m128 Load(const float4& v) { return _mm_load_ps(&v.x); }
inline void Store(float4& v, __m128 x) { _mm_store_ps(&v.x, x); }
// Leaves the four-component dot product in every lane. Products (1, 2, 3, 4) become (3, 3, 7, 7)
// after the first add and (10, 10, 10, 10) after the second, so the result can be used as a mask
// or factor for a whole vector.
inline __m128 Dot4(__m128 a, __m128 b)
{
    __m128 m = _mm_mul_ps(a, b);
    __m128 s = _mm_add_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_add_ps(s, _mm_shuffle_ps(s, s, _MM_SHUFFLE(1, 0, 3, 2)));
}
// A negative dot product flips the quaternion; a zero one (an empty accumulator,
// even as -0) does not.
inline __m128 SignMaskOfDot(__m128 a, __m128 b)
{
    // The mask holds just the sign bit, in all lanes or in none, so an xor with it negates the
    // whole quaternion or leaves it unchanged.
    return _mm_and_ps(_mm_cmplt_ps(Dot4(a, b), _mm_setzero_ps()), _mm_set1_ps(-0.0f));
}

// Reciprocal square root in each lane: the coarse hardware estimate e, sharpened by two
// Newton-Raphson steps of y = 0.5 * e * (3 - x * e * e). For x = 4 an exact 0.5 stays put: 0.25 *
// (3 - 1) = 0.5.
inline __m128 RsqrtRefined(__m128 x)
{
    const __m128 e = _mm_rsqrt_ps(x);
    const __m128 half = _mm_set1_ps(0.5f), three = _mm_set1_ps(3.0f);
    __m128 y = _mm_mul_ps(_mm_mul_ps(half, e), _mm_sub_ps(three, _mm_mul_ps(_mm_mul_ps(x, e), e)));
    y = _mm_mul_ps(_mm_mul_ps(half, y), _mm_sub_ps(three, _mm_mul_ps(_mm_mul_ps(x, y), y)));
    // A zero length keeps the raw estimate.
    const __m128 zero = _mm_cmpeq_ps(x, _mm_setzero_ps());
    // For x = 0 the estimate is infinite and the steps above would multiply it by 0, giving NaN;
    // the mask picks e in those lanes and y in the others.
    return _mm_or_ps(_mm_and_ps(zero, e), _mm_andnot_ps(zero, y));
}

inline __m128 Normalize4(__m128 q) { return _mm_mul_ps(q, RsqrtRefined(Dot4(q, q))); }

inline float4 QuatMul(const float4& a, const float4& b) { return math::quatMul(a, b); }
inline float4 Normalized(const float4& q)
{
    float4 r;
    Store(r, Normalize4(Load(q)));
    return r;
}
} // namespace

// Goes through the vector code, so a scalar caller gets the same rounding as the quaternion
// normalisation here.
float ReciprocalSqrtRefined(float x)
{
    return _mm_cvtss_f32(RsqrtRefined(_mm_set1_ps(x)));
}

// Makes a constant whose entries are all of one type and sit at places 0 to count - 1 of that
// kind's array. Null means the constant itself failed; a count of 0 or failed items give a valid
// constant with no entries.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* c = allocator.Construct<ValueArrayConstant>(8);
    if (!c || count == 0)
        return c;
    if (ValueConstant* items = allocator.ConstructArray<ValueConstant>(count, 4))
    {
        for (uint32_t k = 0; k < count; ++k)
        {
            items[k].m_Type = type;
            items[k].m_Index = k;
        }
        c->m_ValueArray = items;
        c->m_Count = count;
    }
    return c;
}

// Copies the first `count` entries, clamped to what the source has. Entries keep their m_Index, so
// they still name places in arrays laid out for the source; a smaller record made from the copy
// holds them only where those indices are below its own counts.
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count, memory::Allocator& allocator)
{
    if (count > source.m_Count)
        count = source.m_Count;
    ValueArrayConstant* c = allocator.Construct<ValueArrayConstant>(8);
    if (!c || count == 0)
        return c;
    if (ValueConstant* items = allocator.ConstructArray<ValueConstant>(count, 4))
    {
        std::memcpy(items, source.m_ValueArray.Get(), sizeof(ValueConstant) * count);
        c->m_ValueArray = items;
        c->m_Count = count;
    }
    return c;
}

// Frees the entries before the constant that points to them; null does nothing.
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (!constant)
        return;
    allocator.Destroy(constant->m_ValueArray.Get());
    allocator.Destroy(constant);
}

// The starting values are a neutral pose: position 0, the identity rotation (0, 0, 0, 1) and scale
// 1. Parameters start at false or 0, and the caller has to write any other default.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    return MakeRecord<ValueArray>(constant, allocator, true, false, float4(0, 0, 0, 0), float4(0, 0, 0, 1), float4(1, 1, 1, 1));
}
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator) { DestroyRecord(values, allocator); }

// One flag for each value, all starting false, with no flags for bools.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    return MakeRecord<ValueArrayMask>(constant, allocator, false, false, false, false, false);
}
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator) { DestroyRecord(mask, allocator); }

// One float for each value whatever its kind, so a vector has a single weight and an int's weight
// is a float too. All start at 0.
ValueArrayWeights* CreateValueArrayWeights(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    return MakeRecord<ValueArrayWeights>(constant, allocator, false, 0.0f, 0.0f, 0.0f, 0.0f);
}
void DestroyValueArrayWeights(ValueArrayWeights* weights, memory::Allocator& allocator) { DestroyRecord(weights, allocator); }

namespace
{
// Visits the five kinds that masks and weights carry, bools left out. Each array goes to the same
// callable, which suits records whose arrays share one element type.
template <class R, class F>
void ForEachKind(R& r, F&& f)
{
    f(r.m_IntCount, r.m_IntValues.Get());
    f(r.m_FloatCount, r.m_FloatValues.Get());
    f(r.m_PositionCount, r.m_PositionValues.Get());
    f(r.m_QuaternionCount, r.m_QuaternionValues.Get());
    f(r.m_ScaleCount, r.m_ScaleValues.Get());
}

inline uint32_t Min(uint32_t a, uint32_t b) { return a < b ? a : b; }
} // namespace

// Sets all flags but those of bools. All true is the starting state for the `p` mask of
// ValueArrayBlendLayer.
void FillValueArrayMask(ValueArrayMask& mask, bool flag)
{
    ForEachKind(mask, [flag](uint32_t n, bool* p) {
        for (uint32_t k = 0; k < n; ++k)
            p[k] = flag;
    });
}

// Needed before a new weighted blend: ValueArrayWeightedAdd takes a set flag to mean that the
// accumulator already holds a sum.
void ClearValueArrayMask(ValueArrayMask& mask) { FillValueArrayMask(mask, false); }

void FillValueArrayWeights(ValueArrayWeights& weights, float value)
{
    ForEachKind(weights, [value](uint32_t n, float* p) {
        for (uint32_t k = 0; k < n; ++k)
            p[k] = value;
    });
}

// Flags of `d` past the shorter count keep their old value, and bool flags are not copied.
void CopyValueArrayMask(ValueArrayMask& d, const ValueArrayMask& s)
{
    for (uint32_t k = 0, n = Min(d.m_IntCount, s.m_IntCount); k < n; ++k)
        d.m_IntValues[k] = s.m_IntValues[k];
    for (uint32_t k = 0, n = Min(d.m_FloatCount, s.m_FloatCount); k < n; ++k)
        d.m_FloatValues[k] = s.m_FloatValues[k];
    for (uint32_t k = 0, n = Min(d.m_PositionCount, s.m_PositionCount); k < n; ++k)
        d.m_PositionValues[k] = s.m_PositionValues[k];
    for (uint32_t k = 0, n = Min(d.m_QuaternionCount, s.m_QuaternionCount); k < n; ++k)
        d.m_QuaternionValues[k] = s.m_QuaternionValues[k];
    for (uint32_t k = 0, n = Min(d.m_ScaleCount, s.m_ScaleCount); k < n; ++k)
        d.m_ScaleValues[k] = s.m_ScaleValues[k];
}

// A flag stays set only if both masks have it. Flags of `d` past the end of `o` are kept as they
// are, not cleared.
void AndValueArrayMask(ValueArrayMask& d, const ValueArrayMask& o)
{
    for (uint32_t k = 0, n = Min(d.m_IntCount, o.m_IntCount); k < n; ++k)
        d.m_IntValues[k] = d.m_IntValues[k] && o.m_IntValues[k];
    for (uint32_t k = 0, n = Min(d.m_FloatCount, o.m_FloatCount); k < n; ++k)
        d.m_FloatValues[k] = d.m_FloatValues[k] && o.m_FloatValues[k];
    for (uint32_t k = 0, n = Min(d.m_PositionCount, o.m_PositionCount); k < n; ++k)
        d.m_PositionValues[k] = d.m_PositionValues[k] && o.m_PositionValues[k];
    for (uint32_t k = 0, n = Min(d.m_QuaternionCount, o.m_QuaternionCount); k < n; ++k)
        d.m_QuaternionValues[k] = d.m_QuaternionValues[k] && o.m_QuaternionValues[k];
    for (uint32_t k = 0, n = Min(d.m_ScaleCount, o.m_ScaleCount); k < n; ++k)
        d.m_ScaleValues[k] = d.m_ScaleValues[k] && o.m_ScaleValues[k];
}

void InvertValueArrayMask(ValueArrayMask& mask)
{
    ForEachKind(mask, [](uint32_t n, bool* p) {
        for (uint32_t k = 0; k < n; ++k)
            p[k] = !p[k];
    });
}

// Copies all kinds, bools and triggers included; values of `d` past the shorter count are left
// alone.
void CopyValueArray(const ValueArray& s, ValueArray& d)
{
    for (uint32_t k = 0, n = Min(d.m_BoolCount, s.m_BoolCount); k < n; ++k)
        d.m_BoolValues[k] = s.m_BoolValues[k];
    for (uint32_t k = 0, n = Min(d.m_IntCount, s.m_IntCount); k < n; ++k)
        d.m_IntValues[k] = s.m_IntValues[k];
    for (uint32_t k = 0, n = Min(d.m_FloatCount, s.m_FloatCount); k < n; ++k)
        d.m_FloatValues[k] = s.m_FloatValues[k];
    for (uint32_t k = 0, n = Min(d.m_PositionCount, s.m_PositionCount); k < n; ++k)
        d.m_PositionValues[k] = s.m_PositionValues[k];
    for (uint32_t k = 0, n = Min(d.m_QuaternionCount, s.m_QuaternionCount); k < n; ++k)
        d.m_QuaternionValues[k] = s.m_QuaternionValues[k];
    for (uint32_t k = 0, n = Min(d.m_ScaleCount, s.m_ScaleCount); k < n; ++k)
        d.m_ScaleValues[k] = s.m_ScaleValues[k];
}

void CopyValueArrayMasked(const ValueArray& s, ValueArray& d, const ValueArrayMask& m)
{
    // Bools only where the mask has flags for them (masks made here have none).
    for (uint32_t k = 0, n = Min(Min(d.m_BoolCount, s.m_BoolCount), m.m_BoolCount); k < n; ++k)
        if (m.m_BoolValues[k])
            d.m_BoolValues[k] = s.m_BoolValues[k];
    for (uint32_t k = 0, n = Min(Min(d.m_IntCount, s.m_IntCount), m.m_IntCount); k < n; ++k)
        if (m.m_IntValues[k])
            d.m_IntValues[k] = s.m_IntValues[k];
    for (uint32_t k = 0, n = Min(Min(d.m_FloatCount, s.m_FloatCount), m.m_FloatCount); k < n; ++k)
        if (m.m_FloatValues[k])
            d.m_FloatValues[k] = s.m_FloatValues[k];
    for (uint32_t k = 0, n = Min(Min(d.m_PositionCount, s.m_PositionCount), m.m_PositionCount); k < n; ++k)
        if (m.m_PositionValues[k])
            d.m_PositionValues[k] = s.m_PositionValues[k];
    for (uint32_t k = 0, n = Min(Min(d.m_QuaternionCount, s.m_QuaternionCount), m.m_QuaternionCount); k < n; ++k)
        if (m.m_QuaternionValues[k])
            d.m_QuaternionValues[k] = s.m_QuaternionValues[k];
    for (uint32_t k = 0, n = Min(Min(d.m_ScaleCount, s.m_ScaleCount), m.m_ScaleCount); k < n; ++k)
        if (m.m_ScaleValues[k])
            d.m_ScaleValues[k] = s.m_ScaleValues[k];
}

namespace
{
// Copies one value between places of the same kind; false when either place is outside its array.
bool CopyOne(const ValueConstant& from, const ValueArray& s, const ValueConstant& to, ValueArray& d)
{
    // The kinds have to match, except that a bool and a trigger may stand for each other because
    // both live in the bool array.
    if (from.m_Type != to.m_Type && !((from.m_Type == kBoolType || from.m_Type == kTriggerType) && (to.m_Type == kBoolType || to.m_Type == kTriggerType)))
        return false;
    const uint32_t a = from.m_Index, b = to.m_Index;
    switch (to.m_Type)
    {
        case kBoolType:
        case kTriggerType:
            if (a < s.m_BoolCount && b < d.m_BoolCount)
                d.m_BoolValues[b] = s.m_BoolValues[a];
            break;
        case kInt32Type:
            if (a < s.m_IntCount && b < d.m_IntCount)
                d.m_IntValues[b] = s.m_IntValues[a];
            break;
        case kFloatType:
            if (a < s.m_FloatCount && b < d.m_FloatCount)
                d.m_FloatValues[b] = s.m_FloatValues[a];
            break;
        case kPositionType:
            if (a < s.m_PositionCount && b < d.m_PositionCount)
                d.m_PositionValues[b] = s.m_PositionValues[a];
            break;
        case kQuaternionType:
            if (a < s.m_QuaternionCount && b < d.m_QuaternionCount)
                d.m_QuaternionValues[b] = s.m_QuaternionValues[a];
            break;
        case kScaleType:
            if (a < s.m_ScaleCount && b < d.m_ScaleCount)
                d.m_ScaleValues[b] = s.m_ScaleValues[a];
            break;
        default:
            break;
    }
    // Also reached when a place was past its array and nothing was copied; false comes only from
    // the kind test above.
    return true;
}
} // namespace

// `map` has one entry for each destination value, holding the index of its source entry. With map
// {2, -1}, destination 0 takes source 2 and destination 1 keeps its value, as it does for an index
// past the source. Several destinations may read one source.
void GatherValues(const ValueArrayConstant& sc, const ValueArray& s, const ValueArrayConstant& dc, ValueArray& d, const int32_t* map)
{
    for (uint32_t i = 0; i < dc.m_Count; ++i)
        if (map[i] >= 0 && static_cast<uint32_t>(map[i]) < sc.m_Count)
            CopyOne(sc.m_ValueArray[map[i]], s, dc.m_ValueArray[i], d);
}

// The reverse direction: `map` has one entry for each source value, holding its destination index,
// negative for none. If two sources name one destination, the later source wins.
void ScatterValues(const ValueArrayConstant& sc, const ValueArray& s, const ValueArrayConstant& dc, ValueArray& d, const int32_t* map)
{
    for (uint32_t i = 0; i < sc.m_Count; ++i)
        if (map[i] >= 0 && static_cast<uint32_t>(map[i]) < dc.m_Count)
            CopyOne(sc.m_ValueArray[i], s, dc.m_ValueArray[map[i]], d);
}

namespace
{
// Adds x times the flagged vectors of `v` to the accumulators. `m` records which accumulators have
// begun and `w` the weight gathered so far. The caller's count does not cover `w` and `m`, so they
// must be at least as long as `count`.
template <bool kQuaternion>
void WeightedAddVectors(float4* a, float* w, bool* m, const float4* v, const bool* n, uint32_t count, float x)
{
    const __m128 xs = _mm_set1_ps(x);
    for (uint32_t k = 0; k < count; ++k)
    {
        if (!n[k])
            continue;
        // The first contribution resets its accumulator, so stale values in `a` and `w` do no harm
        // as long as the mask was cleared.
        if (!m[k])
        {
            m[k] = true;
            w[k] = 0;
            Store(a[k], _mm_setzero_ps());
        }
        const __m128 acc = Load(a[k]);
        __m128 in = Load(v[k]);
        // q and -q are the same rotation but cancel in a sum: half of each would add up to zero.
        // Turning the input to the accumulator's side keeps the sum meaningful, and makes the
        // result depend on the order of contributions.
        if constexpr (kQuaternion)
            in = _mm_xor_ps(in, SignMaskOfDot(acc, in));
        Store(a[k], _mm_add_ps(acc, _mm_mul_ps(xs, in)));
        w[k] += x;
    }
}
} // namespace

// Adds one input at weight x; call it once for each input, between clearing `m` and
// ValueArrayFinishWeighted. Adding the floats 10 at 0.25 and 20 at 0.5 leaves a = 12.5 and w =
// 0.75. The sums are not divided by the weight here.
void ValueArrayWeightedAdd(ValueArray& a, ValueArrayWeights& w, ValueArrayMask& m, const ValueArray& v, const ValueArrayMask& n, float x)
{
    WeightedAddVectors<false>(a.m_PositionValues.Get(), w.m_PositionValues.Get(), m.m_PositionValues.Get(), v.m_PositionValues.Get(),
                              n.m_PositionValues.Get(), Min(a.m_PositionCount, Min(v.m_PositionCount, n.m_PositionCount)), x);
    WeightedAddVectors<true>(a.m_QuaternionValues.Get(), w.m_QuaternionValues.Get(), m.m_QuaternionValues.Get(), v.m_QuaternionValues.Get(),
                             n.m_QuaternionValues.Get(), Min(a.m_QuaternionCount, Min(v.m_QuaternionCount, n.m_QuaternionCount)), x);
    WeightedAddVectors<false>(a.m_ScaleValues.Get(), w.m_ScaleValues.Get(), m.m_ScaleValues.Get(), v.m_ScaleValues.Get(), n.m_ScaleValues.Get(),
                              Min(a.m_ScaleCount, Min(v.m_ScaleCount, n.m_ScaleCount)), x);
    {
        float* af = a.m_FloatValues.Get();
        float* wf = w.m_FloatValues.Get();
        bool* mf = m.m_FloatValues.Get();
        const float* vf = v.m_FloatValues.Get();
        const bool* nf = n.m_FloatValues.Get();
        for (uint32_t k = 0, c = Min(a.m_FloatCount, Min(v.m_FloatCount, n.m_FloatCount)); k < c; ++k)
        {
            if (!nf[k])
                continue;
            if (!mf[k])
            {
                mf[k] = true;
                wf[k] = 0;
                af[k] = 0;
            }
            wf[k] += x;
            af[k] += x * vf[k];
        }
    }
    // Ints cannot be mixed, so the input of the largest weight supplies the value, and w holds
    // that weight rather than a sum.
    for (uint32_t k = 0, c = Min(a.m_IntCount, Min(v.m_IntCount, n.m_IntCount)); k < c; ++k)
    {
        if (!n.m_IntValues[k])
            continue;
        if (!m.m_IntValues[k])
        {
            m.m_IntValues[k] = true;
            // Starting below zero lets even an input of weight 0 supply the value. The strict
            // comparison below keeps the earlier of two equal weights.
            w.m_IntValues[k] = -1;
            a.m_IntValues[k] = 0;
        }
        if (x > w.m_IntValues[k])
        {
            w.m_IntValues[k] = x;
            a.m_IntValues[k] = v.m_IntValues[k];
        }
    }
}

namespace
{
// Completes accumulators that received something; others are skipped and keep what they held. `d`
// may be null, and then no default is mixed in.
template <bool kQuaternion>
void FinishVectors(float4* a, const bool* m, const float* w, const float4* d, uint32_t count)
{
    const __m128 one = _mm_set1_ps(1.0f);
    for (uint32_t k = 0; k < count; ++k)
    {
        if (!m[k])
            continue;
        __m128 acc = Load(a[k]);
        // The default takes the missing share, 1 - w. A total of 1 or more takes none, and a
        // vector's sum is not scaled down.
        if (d && w[k] < 1.0f)
        {
            __m128 def = Load(d[k]);
            // The default is turned to the accumulator's side for the same reason as the inputs
            // were.
            if constexpr (kQuaternion)
                def = _mm_xor_ps(def, SignMaskOfDot(acc, def));
            acc = _mm_add_ps(acc, _mm_mul_ps(_mm_sub_ps(one, _mm_set1_ps(w[k])), def));
        }
        // A weighted sum of unit quaternions is generally not of unit length. This also removes
        // the effect of a total weight other than 1.
        if constexpr (kQuaternion)
            acc = Normalize4(acc);
        Store(a[k], acc);
    }
}
} // namespace

// Call once after the last ValueArrayWeightedAdd: the weights are not updated, so a second call
// would add the default share again. Ints need no step here, as they already hold the winning
// value.
void ValueArrayFinishWeighted(ValueArray& a, const ValueArrayMask& m, const ValueArrayWeights& w, const ValueArray* d)
{
    FinishVectors<false>(a.m_PositionValues.Get(), m.m_PositionValues.Get(), w.m_PositionValues.Get(), d ? d->m_PositionValues.Get() : nullptr,
                         Min(a.m_PositionCount, d ? Min(m.m_PositionCount, d->m_PositionCount) : m.m_PositionCount));
    FinishVectors<true>(a.m_QuaternionValues.Get(), m.m_QuaternionValues.Get(), w.m_QuaternionValues.Get(), d ? d->m_QuaternionValues.Get() : nullptr,
                        Min(a.m_QuaternionCount, d ? Min(m.m_QuaternionCount, d->m_QuaternionCount) : m.m_QuaternionCount));
    FinishVectors<false>(a.m_ScaleValues.Get(), m.m_ScaleValues.Get(), w.m_ScaleValues.Get(), d ? d->m_ScaleValues.Get() : nullptr,
                         Min(a.m_ScaleCount, d ? Min(m.m_ScaleCount, d->m_ScaleCount) : m.m_ScaleCount));
    // With a = 12.5, w = 0.75 and a default of 4, the result is 12.5 + 0.25 * 4 = 13.5. Without
    // defaults the float sums are already final.
    if (d)
        for (uint32_t k = 0, c = Min(a.m_FloatCount, Min(m.m_FloatCount, d->m_FloatCount)); k < c; ++k)
            if (m.m_FloatValues[k] && w.m_FloatValues[k] < 1.0f)
                a.m_FloatValues[k] += (1.0f - w.m_FloatValues[k]) * d->m_FloatValues[k];
}

namespace
{
inline float4 Lerp(const float4& base, const float4& l, float w)
{
    return float4(base.x + w * (l.x - base.x), base.y + w * (l.y - base.y), base.z + w * (l.z - base.z), base.w + w * (l.w - base.w));
}
} // namespace

// Puts layer `l` over the result in `o` at weight w, where the layer's mask `k` is set. A flag in
// `p` means that `o` holds no value there yet, so the default from `d` is the base; writing clears
// the flag. Set the flags before the first layer and apply the layers from bottom to top. Flags
// still set at the end mark values that no layer wrote.
void ValueArrayBlendLayer(const ValueArray& d, const ValueArray& l, const ValueArrayMask& k, bool additive, ValueArray& o, ValueArrayMask& p, float w)
{
    auto vectors = [&](uint32_t n, const float4* dv, const float4* lv, const bool* kv, float4* ov, bool* pv, bool quaternion) {
        for (uint32_t i = 0; i < n; ++i)
        {
            if (!kv[i])
                continue;
            const float4 base = pv[i] ? dv[i] : ov[i];
            const float4 layer = lv[i];
            if (quaternion)
            {
                // Scales the delta's vector part, renormalises it and applies it on the right of
                // the base. The angle is not strictly proportional to w: a 90 degree delta
                // (0.7071, 0, 0, 0.7071) at 0.5 becomes (0.4472, 0, 0, 0.8944), about 53 degrees.
                if (additive)
                    ov[i] = QuatMul(base, Normalized(float4(w * layer.x, w * layer.y, w * layer.z, layer.w)));
                else if (w < 1.0f)
                {
                    // Moves the layer to the base's side, so that the blend takes the shorter way
                    // round.
                    const float4 near = math::quatDot(layer, base) < 0 ? float4(-layer.x, -layer.y, -layer.z, -layer.w) : layer;
                    ov[i] = Normalized(Lerp(base, near, w));
                }
                else
                    ov[i] = layer;
            }
            else if (additive)
                ov[i] = float4(base.x + w * layer.x, base.y + w * layer.y, base.z + w * layer.z, base.w + w * layer.w);
            else
                ov[i] = w < 1.0f ? Lerp(base, layer, w) : layer;
            // Cleared so that the next layer builds on this result and not on the default.
            pv[i] = false;
        }
    };
    vectors(Min(Min(o.m_PositionCount, l.m_PositionCount), Min(Min(k.m_PositionCount, p.m_PositionCount), d.m_PositionCount)), d.m_PositionValues.Get(),
            l.m_PositionValues.Get(), k.m_PositionValues.Get(), o.m_PositionValues.Get(), p.m_PositionValues.Get(), false);
    vectors(Min(Min(o.m_QuaternionCount, l.m_QuaternionCount), Min(Min(k.m_QuaternionCount, p.m_QuaternionCount), d.m_QuaternionCount)),
            d.m_QuaternionValues.Get(), l.m_QuaternionValues.Get(), k.m_QuaternionValues.Get(), o.m_QuaternionValues.Get(), p.m_QuaternionValues.Get(), true);
    vectors(Min(Min(o.m_ScaleCount, l.m_ScaleCount), Min(Min(k.m_ScaleCount, p.m_ScaleCount), d.m_ScaleCount)), d.m_ScaleValues.Get(),
            l.m_ScaleValues.Get(), k.m_ScaleValues.Get(), o.m_ScaleValues.Get(), p.m_ScaleValues.Get(), false);
    for (uint32_t i = 0, n = Min(Min(o.m_FloatCount, l.m_FloatCount), Min(Min(k.m_FloatCount, p.m_FloatCount), d.m_FloatCount)); i < n; ++i)
    {
        if (!k.m_FloatValues[i])
            continue;
        const float base = p.m_FloatValues[i] ? d.m_FloatValues[i] : o.m_FloatValues[i];
        const float layer = l.m_FloatValues[i];
        // Full weight copies the layer outright, so the base does not enter the result at all.
        o.m_FloatValues[i] = additive ? w * layer + base : w < 1.0f ? w * layer + (1.0f - w) * base : layer;
        p.m_FloatValues[i] = false;
    }
    for (uint32_t i = 0, n = Min(Min(o.m_IntCount, l.m_IntCount), Min(Min(k.m_IntCount, p.m_IntCount), d.m_IntCount)); i < n; ++i)
    {
        if (!k.m_IntValues[i])
            continue;
        const int32_t base = p.m_IntValues[i] ? d.m_IntValues[i] : o.m_IntValues[i];
        // Ints switch over instead of mixing, additive or not; at exactly 0.5 the base stays. The
        // base is written even then, so a default reaches `o` before the flag is cleared.
        o.m_IntValues[i] = w > 0.5f ? l.m_IntValues[i] : base;
        p.m_IntValues[i] = false;
    }
}

// Turns the flagged values of `v` into deltas from `r`, in the form that an additive
// ValueArrayBlendLayer expects. Scales are differences, not ratios: 3 against a reference of 2
// gives 1, and adding that at 0.5 to a base of 4 gives 4.5. Ints stay as they are.
void ValueArraySubtractReference(const ValueArray& r, ValueArray& v, const ValueArrayMask& m)
{
    for (uint32_t i = 0, n = Min(Min(v.m_PositionCount, r.m_PositionCount), m.m_PositionCount); i < n; ++i)
        if (m.m_PositionValues[i])
            Store(v.m_PositionValues[i], _mm_sub_ps(Load(v.m_PositionValues[i]), Load(r.m_PositionValues[i])));
    for (uint32_t i = 0, n = Min(Min(v.m_ScaleCount, r.m_ScaleCount), m.m_ScaleCount); i < n; ++i)
        if (m.m_ScaleValues[i])
            Store(v.m_ScaleValues[i], _mm_sub_ps(Load(v.m_ScaleValues[i]), Load(r.m_ScaleValues[i])));
    // The conjugate inverts a unit quaternion, so this is the rotation which, applied on the right
    // of the reference, gives the value back.
    for (uint32_t i = 0, n = Min(Min(v.m_QuaternionCount, r.m_QuaternionCount), m.m_QuaternionCount); i < n; ++i)
        if (m.m_QuaternionValues[i])
            v.m_QuaternionValues[i] = Normalized(QuatMul(math::quatConj(r.m_QuaternionValues[i]), v.m_QuaternionValues[i]));
    for (uint32_t i = 0, n = Min(Min(v.m_FloatCount, r.m_FloatCount), m.m_FloatCount); i < n; ++i)
        if (m.m_FloatValues[i])
            v.m_FloatValues[i] -= r.m_FloatValues[i];
}

// Adds k times the change from `s` to `e` to the flagged values of `o`; ints are left alone. With
// s = 1, e = 3 and k = 2, a float in `o` grows by 4.
void ValueArrayAddDifference(const ValueArray& e, const ValueArray& s, ValueArray& o, const ValueArrayMask& m, float k)
{
    const __m128 ks = _mm_set1_ps(k);
    for (uint32_t i = 0, n = Min(Min(o.m_PositionCount, Min(e.m_PositionCount, s.m_PositionCount)), m.m_PositionCount); i < n; ++i)
        if (m.m_PositionValues[i])
            Store(o.m_PositionValues[i],
                  _mm_add_ps(Load(o.m_PositionValues[i]), _mm_mul_ps(ks, _mm_sub_ps(Load(e.m_PositionValues[i]), Load(s.m_PositionValues[i])))));
    for (uint32_t i = 0, n = Min(Min(o.m_ScaleCount, Min(e.m_ScaleCount, s.m_ScaleCount)), m.m_ScaleCount); i < n; ++i)
        if (m.m_ScaleValues[i])
            Store(o.m_ScaleValues[i], _mm_add_ps(Load(o.m_ScaleValues[i]), _mm_mul_ps(ks, _mm_sub_ps(Load(e.m_ScaleValues[i]), Load(s.m_ScaleValues[i])))));
    for (uint32_t i = 0, n = Min(Min(o.m_QuaternionCount, Min(e.m_QuaternionCount, s.m_QuaternionCount)), m.m_QuaternionCount); i < n; ++i)
        if (m.m_QuaternionValues[i])
        {
            // The step is relative to `s` and goes on the right of the output, the same order as
            // in ValueArraySubtractReference. For unit quaternions k = 1 applies the whole step
            // and k = -1 its inverse; other factors scale the vector part, so the angle is only
            // roughly k times as large.
            const float4 d = QuatMul(math::quatConj(s.m_QuaternionValues[i]), e.m_QuaternionValues[i]);
            o.m_QuaternionValues[i] = Normalized(QuatMul(o.m_QuaternionValues[i], Normalized(float4(k * d.x, k * d.y, k * d.z, d.w))));
        }
    for (uint32_t i = 0, n = Min(Min(o.m_FloatCount, Min(e.m_FloatCount, s.m_FloatCount)), m.m_FloatCount); i < n; ++i)
        if (m.m_FloatValues[i])
            o.m_FloatValues[i] += k * (e.m_FloatValues[i] - s.m_FloatValues[i]);
}
} // namespace animation
} // namespace rozezaz
