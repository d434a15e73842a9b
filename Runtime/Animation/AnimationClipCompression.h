#pragma once
// The compressed form of a clip's rotation curves: key times in hundredths of a
// second as packed differences, each quaternion in 32 bits (the largest component
// dropped and rebuilt), slopes quantised to 6 bits over their range.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Strings/String.h"

struct ClipPackedBits
{
    uint32_t m_NumItems = 0;
    float m_Range = 0;
    float m_Start = 0;
    std::vector<uint8_t> m_Data;
    uint8_t m_BitSize = 0;
};

// Each form stores its own subset of the fields.
struct ClipPackedTimes : ClipPackedBits
{
    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
struct ClipPackedQuats : ClipPackedBits
{
    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
struct ClipPackedFloats : ClipPackedBits
{
    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct CompressedAnimationCurve
{
    core::string m_Path;
    ClipPackedTimes m_Times;
    ClipPackedQuats m_Values;
    ClipPackedFloats m_Slopes;
    int32_t m_PreInfinity = 2;
    int32_t m_PostInfinity = 2;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

template <class TransferFunction>
inline void ClipPackedTimes::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

template <class TransferFunction>
inline void ClipPackedQuats::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Align();
}

template <class TransferFunction>
inline void ClipPackedFloats::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

template <class TransferFunction>
inline void CompressedAnimationCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Path, "m_Path");
    transfer.Transfer(m_Times, "m_Times");
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Slopes, "m_Slopes");
    transfer.Transfer(m_PreInfinity, "m_PreInfinity");
    transfer.Transfer(m_PostInfinity, "m_PostInfinity");
}

// Packs one rotation curve. Times below 0 are shifted so the earliest reads 0.
void CompressRotationCurve(const core::string& path, const AnimationCurveQuat& curve, CompressedAnimationCurve& out);
// Unpacks one; null on success, else why the stored parts do not agree (counts, bit
// sizes, data lengths, non-finite ranges), and `curve` is then left empty.
const char* DecompressRotationCurve(const CompressedAnimationCurve& in, core::string& path, AnimationCurveQuat& curve);

// The 32-bit form of one unit quaternion, and back.
uint32_t PackClipQuaternion(const Quaternionf& q);
Quaternionf UnpackClipQuaternion(uint32_t word);
