/*
 * Serialises a clip's curve data and muscle settings through one templated Transfer per struct,
 * which serves reading, writing and type-tree building alike. Control enters at
 * TransferMuscleClip, which points the transfer at the clip's allocator, makes sure a
 * ClipMuscleConstant exists and then transfers it; that one reaches Clip through m_Clip, and Clip
 * reaches its three curve parts and the binding. The order of the calls and the name strings
 * define the stored layout, so members cannot be reordered or renamed there without changing the
 * data format.
 */
#pragma once
// The prebuilt muscle clip of a clip: its sampled curve data (streamed, dense
// and constant parts with their value binding), the humanoid pose difference
// between start and stop, start transforms, timing, loop and root-motion
// settings and the per-channel index table. Lives in the clip's chained allocator.
#include <cstdint>

#include "Runtime/Animation/Rozezaz/HumanPose.h"
#include "Runtime/Animation/Rozezaz/ValueArray.h"
#include "Runtime/Animation/Rozezaz/ValueNames.h"

namespace rozezaz
{
namespace animation
{
// The count travels together with its array in one TransferBlobArray call, so it has no entry of
// its own in the layout. The stored names here are "data" and "curveCount", without the prefix
// used by the neighbouring structs.
struct StreamedClip
{
    uint32_t m_DataCount = 0;
    OffsetPtr<uint32_t> data;
    uint32_t curveCount = 0;

    static const char* GetTypeString() { return "StreamedClip"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_DataCount, data, "data");
        transfer.Transfer(curveCount, "curveCount");
    }
};

struct DenseClip
{
    // Signed, unlike the other counts in this struct; the type is part of the stored layout and
    // has to stay.
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0;
    float m_BeginTime = 0;
    uint32_t m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;

    static const char* GetTypeString() { return "DenseClip"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FrameCount, "m_FrameCount");
        transfer.Transfer(m_CurveCount, "m_CurveCount");
        transfer.Transfer(m_SampleRate, "m_SampleRate");
        transfer.Transfer(m_BeginTime, "m_BeginTime");
        TransferBlobArray(transfer, m_SampleArraySize, m_SampleArray, "m_SampleArray");
    }
};

// Holds plain floats with no timing or curve count beside them, so m_DataCount is the only size a
// reader has.
struct ConstantClip
{
    uint32_t m_DataCount = 0;
    OffsetPtr<float> data;

    static const char* GetTypeString() { return "ConstantClip"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_DataCount, data, "data");
    }
};

// The three parts are embedded by value and go out in declaration order, while the binding sits
// behind an OffsetPtr and is transferred last.
struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;

    static const char* GetTypeString() { return "Clip"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StreamedClip, "m_StreamedClip");
        transfer.Transfer(m_DenseClip, "m_DenseClip");
        transfer.Transfer(m_ConstantClip, "m_ConstantClip");
        transfer.Transfer(m_Binding, "m_Binding");
    }
};

struct ValueDelta
{
    float m_Start = 0;
    float m_Stop = 0;

    static const char* GetTypeString() { return "ValueDelta"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Stop, "m_Stop");
    }
};

// Aligned to 16 bytes, and TransferMuscleClip passes the same 16 when it constructs one in the
// allocator; the two must stay in agreement. A default instance is a complete value, because it is
// what a clip without a constant ends up with.
struct alignas(16) ClipMuscleConstant
{
    human::HumanPose m_DeltaPose;
    math::xform m_StartX;
    math::xform m_LeftFootStartX;
    math::xform m_RightFootStartX;
    math::float3 m_AverageSpeed = math::float3(0, 0, 0);
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0;
    // With m_StartTime at 0, a default constant spans 0 to 1 and not an empty range.
    float m_StopTime = 1;
    float m_OrientationOffsetY = 0;
    float m_Level = 0;
    float m_CycleOffset = 0;
    float m_AverageAngularSpeed = 0;
    // Has no initialiser here, so the constructor fills it.
    int32_t m_IndexArray[kMuscleClipChannelCount];
    uint32_t m_ValueArrayDeltaCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    uint32_t m_ValueArrayReferencePoseCount = 0;
    OffsetPtr<float> m_ValueArrayReferencePose;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    // The one flag that starts out true.
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    ClipMuscleConstant()
    {
        // Every channel starts at -1, so a default constant never holds indeterminate indices and
        // no channel looks as if it pointed at entry 0.
        for (int32_t& i : m_IndexArray)
            i = -1;
    }

    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Version 2 marks data that carries m_LoopTime separately; the fallback after m_LoopBlend
        // depends on this number, so a further layout change needs a higher one.
        transfer.SetVersion(2);
        transfer.Transfer(m_DeltaPose, "m_DeltaPose");
        transfer.Transfer(m_StartX, "m_StartX");
        transfer.Transfer(m_LeftFootStartX, "m_LeftFootStartX");
        transfer.Transfer(m_RightFootStartX, "m_RightFootStartX");
        transfer.Transfer(m_AverageSpeed, "m_AverageSpeed");
        transfer.Transfer(m_Clip, "m_Clip");
        transfer.Transfer(m_StartTime, "m_StartTime");
        transfer.Transfer(m_StopTime, "m_StopTime");
        transfer.Transfer(m_OrientationOffsetY, "m_OrientationOffsetY");
        transfer.Transfer(m_Level, "m_Level");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_AverageAngularSpeed, "m_AverageAngularSpeed");
        TransferStaticVector(transfer, m_IndexArray, "m_IndexArray");
        TransferBlobArray(transfer, m_ValueArrayDeltaCount, m_ValueArrayDelta, "m_ValueArrayDelta");
        TransferBlobArray(transfer, m_ValueArrayReferencePoseCount, m_ValueArrayReferencePose, "m_ValueArrayReferencePose");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Transfer(m_LoopTime, "m_LoopTime");
        // Has to be transferred before the fallback below, which copies this value into
        // m_LoopTime.
        transfer.Transfer(m_LoopBlend, "m_LoopBlend");
        // Older data had no loop flag of its own: the loop blend said it.
        if constexpr (TransferFunction::kIsReadingByTypeTree)
            if (transfer.StoredVersionAtMost(1))
                m_LoopTime = m_LoopBlend;
        transfer.Transfer(m_LoopBlendOrientation, "m_LoopBlendOrientation");
        transfer.Transfer(m_LoopBlendPositionY, "m_LoopBlendPositionY");
        transfer.Transfer(m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
        transfer.Transfer(m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
        transfer.Transfer(m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
        transfer.Transfer(m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
        transfer.Transfer(m_HeightFromFeet, "m_HeightFromFeet");
        // The flags take one byte apiece, ten in a row, so the position is padded before whatever
        // follows the struct.
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
        {
            // A count without an array would send a loop over it through a null pointer, so after
            // a read the count drops to 0 whenever its array is null. The reference pose gets the
            // same treatment.
            if (m_ValueArrayDelta.IsNull())
                m_ValueArrayDeltaCount = 0;
            if (m_ValueArrayReferencePose.IsNull())
                m_ValueArrayReferencePoseCount = 0;
        }
    }
};

// "m_MuscleClipSize" and "m_MuscleClip" of a clip, in the clip's allocator. A clip
// without a constant gets a default one (a read first reserves one block of the
// stored size, never more than twice the bytes the data still holds).
template <class TransferFunction>
void TransferMuscleClip(TransferFunction& transfer, uint32_t& size, ClipMuscleConstant*& constant, memory::ChainedAllocator& allocator)
{
    // Arrays read inside the constant come from the transfer's blob allocator, so it is switched
    // to the clip's own for the duration and put back at the end. An early return added in between
    // would leave the wrong allocator set.
    memory::Allocator* previous = transfer.GetBlobAllocator();
    transfer.SetBlobAllocator(&allocator);
    transfer.Transfer(size, "m_MuscleClipSize");
    if constexpr (TransferFunction::kIsTypeTreeBuilding)
    {
        // Building a type tree needs only the shape of the data, so a local instance is enough and
        // neither the allocator nor the caller's pointer is touched.
        ClipMuscleConstant instance;
        transfer.Transfer(instance, "m_MuscleClip");
    }
    else
    {
        if (!constant)
        {
            if constexpr (TransferFunction::kIsReading)
            {
                // The stored size comes from the data and is not taken at face value. With 300
                // bytes left and a size of 1000, the cap is 600 and 600 is reserved; with nothing
                // left the cap is 0.
                const int64_t left = transfer.GetCachedReader().GetBytesLeftInWindow();
                const uint64_t cap = left > 0 ? static_cast<uint64_t>(left) * 2 : 0;
                allocator.Reserve(static_cast<size_t>(size < cap ? size : cap));
            }
            constant = allocator.Construct<ClipMuscleConstant>(16);
        }
        if (constant)
            transfer.Transfer(*constant, "m_MuscleClip");
        else
        {
            // When the allocation yields null, the fields still pass through a temporary, so the
            // stream position stays in step for whatever comes after the constant. The values are
            // dropped and the caller's pointer remains null.
            ClipMuscleConstant scratch;
            transfer.Transfer(scratch, "m_MuscleClip");
        }
    }
    transfer.SetBlobAllocator(previous);
}
} // namespace animation
} // namespace rozezaz
