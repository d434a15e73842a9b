#pragma once
// Generic animation values (positions, rotations, scales, floats, ints, bools)
// as they travel through evaluation: the value array, its constant, the mask of
// what was written and the weights accumulated, and the blending kernels.
#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/Animation/Rozezaz/Blob.h"
#include "Runtime/Animation/Rozezaz/Math.h"

namespace rozezaz
{
namespace animation
{
enum ValueType : uint32_t
{
    kFloatType = 1,
    kInt32Type = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9
};

struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = 0;
    uint32_t m_Index = 0;

    static const char* GetTypeString() { return "ValueConstant"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_TypeID, "m_TypeID");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Index, "m_Index");
    }
};

// A value constant made by a read starts as {0, 0, 10, 0} before its stored words
// (found by argument lookup wherever a blob array of them is read).
inline void InitializeBlobElements(ValueConstant* items, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        new (items + i) ValueConstant();
        items[i].m_Type = 10;
    }
}

struct ValueArrayConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_Count, m_ValueArray, "m_ValueArray");
    }
};

// Six kinds, each a count and its elements: the value array, its mask (a flag a
// value; no bools) and its weights (a float a value; no bools) share the shape.
template <class B, class I, class F, class V>
struct ValueArrayOf
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<B> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<I> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<F> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<V> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<V> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<V> m_ScaleValues;
};

// Its stored form belongs to the controller constants that hold one.
struct ValueArray : ValueArrayOf<bool, int32_t, float, math::float4>
{
    static const char* GetTypeString() { return "ValueArray"; }
    static constexpr bool kMightContainPPtr = false;
    // Positions and scales are four-lane vectors in memory, three floats stored.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (requires { TransferFunction::kIsBlobImage; })
        {
            // A memory image keeps all four lanes, as the memory holds them.
            TransferBlobArray(transfer, m_BoolCount, m_BoolValues, "m_BoolValues");
            TransferBlobArray(transfer, m_IntCount, m_IntValues, "m_IntValues");
            TransferBlobArray(transfer, m_FloatCount, m_FloatValues, "m_FloatValues");
            TransferBlobArray(transfer, m_PositionCount, m_PositionValues, "m_PositionValues");
            TransferBlobArray(transfer, m_QuaternionCount, m_QuaternionValues, "m_QuaternionValues");
            TransferBlobArray(transfer, m_ScaleCount, m_ScaleValues, "m_ScaleValues");
        }
        else
        {
            TransferBlobArray(transfer, m_BoolCount, m_BoolValues, "m_BoolValues");
            transfer.Align();
            TransferBlobArray(transfer, m_IntCount, m_IntValues, "m_IntValues");
            TransferBlobArray(transfer, m_FloatCount, m_FloatValues, "m_FloatValues");
            TransferBlobArray(transfer, m_PositionCount, AsThreeLanes(m_PositionValues), "m_PositionValues");
            TransferBlobArray(transfer, m_QuaternionCount, m_QuaternionValues, "m_QuaternionValues");
            TransferBlobArray(transfer, m_ScaleCount, AsThreeLanes(m_ScaleValues), "m_ScaleValues");
        }
    }

private:
    static_assert(sizeof(math::float3) == sizeof(math::float4) && alignof(math::float3) == alignof(math::float4));
    static OffsetPtr<math::float3>& AsThreeLanes(OffsetPtr<math::float4>& p) { return reinterpret_cast<OffsetPtr<math::float3>&>(p); }
};
static_assert(sizeof(ValueArray) == 96);

struct ValueArrayMask : ValueArrayOf<bool, bool, bool, bool>
{
};
struct ValueArrayWeights : ValueArrayOf<float, float, float, float>
{
};

ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator);
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count, memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);

ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);
ValueArrayWeights* CreateValueArrayWeights(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayWeights(ValueArrayWeights* weights, memory::Allocator& allocator);

void FillValueArrayMask(ValueArrayMask& mask, bool flag);
void ClearValueArrayMask(ValueArrayMask& mask);
void FillValueArrayWeights(ValueArrayWeights& weights, float value);
void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& other);
void InvertValueArrayMask(ValueArrayMask& mask);
void CopyValueArray(const ValueArray& source, ValueArray& destination);
void CopyValueArrayMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
void GatherValues(const ValueArrayConstant& sourceConstant, const ValueArray& source, const ValueArrayConstant& destinationConstant,
                  ValueArray& destination, const int32_t* map);
void ScatterValues(const ValueArrayConstant& sourceConstant, const ValueArray& source, const ValueArrayConstant& destinationConstant,
                   ValueArray& destination, const int32_t* map);

// A mixer: one call a weighted input, then the finish (defaults may be null).
void ValueArrayWeightedAdd(ValueArray& accumulator, ValueArrayWeights& weights, ValueArrayMask& accumulatorMask, const ValueArray& input,
                           const ValueArrayMask& inputMask, float weight);
void ValueArrayFinishWeighted(ValueArray& accumulator, const ValueArrayMask& mask, const ValueArrayWeights& weights, const ValueArray* defaults);
// A layer over the output; pending marks values no lower layer wrote (they blend against the defaults).
void ValueArrayBlendLayer(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive, ValueArray& output,
                          ValueArrayMask& pending, float weight);
void ValueArraySubtractReference(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask);
void ValueArrayAddDifference(const ValueArray& end, const ValueArray& start, ValueArray& output, const ValueArrayMask& mask, float k);

// The reciprocal square root of the kernels: the processor's estimate and two Newton steps.
float ReciprocalSqrtRefined(float x);
} // namespace animation
} // namespace rozezaz
