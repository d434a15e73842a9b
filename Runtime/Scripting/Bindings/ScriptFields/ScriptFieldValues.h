/*
 * Describes engine values as plain structs whose templated Transfer visits the members one by one,
 * so one body can write, read, build a type tree or handle JSON. The order of the calls, the
 * member names and the type string make up the stored form, so changing any of them changes the
 * data. Where back ends need different forms, compile-time flags such as T::kIsJson and
 * T::kIsReading pick the branch. Larger values reuse smaller ones: BoundsV holds two Vector3V,
 * CurveV an array of KeyframeV, GradientV eight Color32V.
 */
#pragma once
// Serialized forms of the engine value types that script fields hold: the same
// bytes as the script structs, with the engine's type names and field names.
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"

namespace scriptfields
{
constexpr uint32_t kVectorMetaFlag = 0x200000;

// Size is the least number of bytes the binary form takes, not sizeof. CurveV gives 16: three
// 4-byte integers and 4 bytes for an array without keys. GradientV gives 66, before its padding.
#define ORVAN_SCRIPT_VALUE_TRAITS(Name, Size) \
    static const char* GetTypeString() { return Name; } \
    static constexpr bool kMightContainPPtr = false; \
    static constexpr size_t kMinBinarySize = Size;

struct Vector2V
{
    float x, y;
    ORVAN_SCRIPT_VALUE_TRAITS("Vector2f", 8)
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(x, "x");
        t.Transfer(y, "y");
    }
};
struct Vector3V
{
    float x, y, z;
    ORVAN_SCRIPT_VALUE_TRAITS("Vector3f", 12)
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(x, "x");
        t.Transfer(y, "y");
        t.Transfer(z, "z");
    }
};
struct Vector4V
{
    float x, y, z, w;
    ORVAN_SCRIPT_VALUE_TRAITS("Vector4f", 16)
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(x, "x");
        t.Transfer(y, "y");
        t.Transfer(z, "z");
        t.Transfer(w, "w");
    }
};
// The same four floats as Vector4V, but a type of its own because the type string is part of the
// serialized form.
struct QuaternionV
{
    float x, y, z, w;
    ORVAN_SCRIPT_VALUE_TRAITS("Quaternionf", 16)
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(x, "x");
        t.Transfer(y, "y");
        t.Transfer(z, "z");
        t.Transfer(w, "w");
    }
};
struct RectV
{
    float x, y, width, height;
    ORVAN_SCRIPT_VALUE_TRAITS("Rectf", 16)
    template <class T>
    void Transfer(T& t)
    {
        t.SetVersion(2);
        t.Transfer(x, "x");
        t.Transfer(y, "y");
        t.Transfer(width, "width");
        t.Transfer(height, "height");
    }
};
// Column-major storage; the names run row by row (eRC is element C * 4 + R).
struct MatrixV
{
    float m[16];
    ORVAN_SCRIPT_VALUE_TRAITS("Matrix4x4f", 64)
    template <class T>
    void Transfer(T& t)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        // Members go out in name order, not memory order: row 0, column 1 takes kNames[1], "e01",
        // from m[4]. The stored sequence therefore starts m[0], m[4], m[8], m[12], m[1], and
        // copying m as one block would store the transpose.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                t.Transfer(m[column * 4 + row], kNames[row * 4 + column]);
    }
};
struct BoundsV
{
    Vector3V center, extent;
    ORVAN_SCRIPT_VALUE_TRAITS("AABB", 24)
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(center, "m_Center", kVectorMetaFlag);
        t.Transfer(extent, "m_Extent", kVectorMetaFlag);
    }
};
struct ColorV
{
    float r, g, b, a;
    ORVAN_SCRIPT_VALUE_TRAITS("ColorRGBA", 16)
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(r, "r", 1);
        t.Transfer(g, "g", 1);
        t.Transfer(b, "b", 1);
        t.Transfer(a, "a", 1);
    }
};
// Four bytes in stored order, moved as one 32-bit value (red lowest); JSON names the channels.
struct Color32V
{
    uint8_t r, g, b, a;
    ORVAN_SCRIPT_VALUE_TRAITS("ColorRGBA", 4)
    template <class T>
    void Transfer(T& t)
    {
        if constexpr (T::kIsJson)
        {
            t.Transfer(r, "r");
            t.Transfer(g, "g");
            t.Transfer(b, "b");
            t.Transfer(a, "a");
        }
        else
        {
            // ColorV has the same type string but four floats and no version call; version 2 and
            // the single rgba member tell this packed form apart.
            t.SetVersion(2);
            // Red 0x11, green 0x22, blue 0x33 and alpha 0x44 pack to 0x44332211. The value is
            // built in a local, so writing leaves the channels untouched.
            uint32_t rgba = static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16) | (static_cast<uint32_t>(a) << 24);
            t.Transfer(rgba, "rgba", 1);
            // If the bytes 11 22 33 44 arrive as 0x11223344 after a swapping read, swapping again
            // gives 0x44332211 and red is 0x11 as stored. The type tree reader knows only at run
            // time whether it converts, hence the extra call beside the compile-time flag.
            if constexpr (T::kIsReading)
            {
                // The other byte order swapped the value: swap it back to the stored bytes.
                if (T::kIsSwapping || (T::kIsReadingByTypeTree && t.ConvertsEndianess()))
                    rgba = SwapBytes(rgba);
                r = static_cast<uint8_t>(rgba);
                g = static_cast<uint8_t>(rgba >> 8);
                b = static_cast<uint8_t>(rgba >> 16);
                a = static_cast<uint8_t>(rgba >> 24);
            }
        }
    }
};
struct LayerMaskV
{
    uint32_t bits;
    ORVAN_SCRIPT_VALUE_TRAITS("BitField", 4)
    template <class T>
    void Transfer(T& t)
    {
        t.SetVersion(2);
        t.Transfer(bits, "m_Bits", 0x400001);
        // Stored bits 0x21 of version 1 have bit 5 set and become 0xFFFF0021; 0x01 stays as it is.
        // Testing the flags at compile time means that only a JSON reader needs StoredVersion.
        if constexpr (T::kIsJson && T::kIsReading)
        {
            // Masks of the first version kept the upper layers in bit 5.
            if (t.StoredVersion() == 1 && (bits & 0x20))
                bits |= 0xFFFF0000u;
        }
    }
};
struct KeyframeV
{
    float time, value, inSlope, outSlope;
    ORVAN_SCRIPT_VALUE_TRAITS("Keyframe", 16)
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(time, "time");
        t.Transfer(value, "value");
        t.Transfer(inSlope, "inSlope");
        t.Transfer(outSlope, "outSlope");
    }
};
struct CurveV
{
    // The one member in these types that owns separate memory. The other values are plain data,
    // but a CurveV must not be filled or copied as raw bytes.
    dynamic_array<KeyframeV> keys{kMemTempAlloc};
    int32_t preInfinity = 2;
    int32_t postInfinity = 2;
    int32_t rotationOrder = 4;
    ORVAN_SCRIPT_VALUE_TRAITS("AnimationCurve", 16)
    template <class T>
    void Transfer(T& t)
    {
        t.SetVersion(2);
        t.Transfer(keys, "m_Curve", 1);
        t.Transfer(preInfinity, "m_PreInfinity", 1);
        t.Transfer(postInfinity, "m_PostInfinity", 1);
        t.Transfer(rotationOrder, "m_RotationOrder", 1);
    }
};
struct RectOffsetV
{
    int32_t left, right, top, bottom;
    ORVAN_SCRIPT_VALUE_TRAITS("RectOffset", 16)
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(left, "m_Left");
        t.Transfer(right, "m_Right");
        t.Transfer(top, "m_Top");
        t.Transfer(bottom, "m_Bottom");
    }
};
// The native gradient's layout as plain data: eight packed keys (stored byte order
// kept in either byte order), eight colour and eight alpha times, the two counts
// (66 bytes, then the padding to 4).
struct GradientV
{
    Color32V keys[8];
    uint16_t colorTimes[8];
    uint16_t alphaTimes[8];
    uint8_t numColorKeys;
    uint8_t numAlphaKeys;
    ORVAN_SCRIPT_VALUE_TRAITS("GradientNEW", 66)
    template <class T>
    void Transfer(T& t)
    {
        static const char* const kKeyNames[] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[] = {"ctime0", "ctime1", "ctime2", "ctime3", "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[] = {"atime0", "atime1", "atime2", "atime3", "atime4", "atime5", "atime6", "atime7"};
        // Each array element is a named member of its own, with no array count in the data. The
        // keys go through Color32V, which undoes a byte swap, while the 16-bit times keep the back
        // end's swap because they are true numbers.
        for (int i = 0; i < 8; ++i)
            t.Transfer(keys[i], kKeyNames[i], 1);
        for (int i = 0; i < 8; ++i)
            t.Transfer(colorTimes[i], kColorTimeNames[i], 1);
        for (int i = 0; i < 8; ++i)
            t.Transfer(alphaTimes[i], kAlphaTimeNames[i], 1);
        t.Transfer(numColorKeys, "m_NumColorKeys", 1);
        t.Transfer(numAlphaKeys, "m_NumAlphaKeys", 1);
        // The keys take 32 bytes, the two sets of times 16 each and the counts 2, which makes 66;
        // aligning to 4 brings the end to 68, where the next field starts.
        t.Align();
        // Runs last, since it needs the keys, times and counts all loaded. Writing skips it and
        // stores the value as it stands.
        if constexpr (T::kIsReading)
            Repair();
    }
    // Fewer than two colour (or alpha) keys become two, the second a copy of the first.
    void Repair();
};
// A reference element: the engine object's instance ID, as {m_FileID, m_PathID}.
struct ReferenceV
{
    int32_t id;
    ORVAN_SCRIPT_VALUE_TRAITS("PPtr<$>", 12)
    template <class T>
    void Transfer(T& t)
    {
        // These back ends see the reference as two named members, 4 + 8 = 12 bytes; the remaining
        // readers and writers hand the whole reference to TransferInstanceID in one call.
        if constexpr (T::kIsTypeTreeBuilding || T::kIsReadingByTypeTree || T::kIsJson)
        {
            // The instance ID travels in the file ID slot with a path ID of 0, so id 1234 shows as
            // {1234, 0}. A reader that does no remapping takes the ID back from that slot and
            // ignores the path ID.
            int32_t fileID = id;
            int64_t pathID = 0;
            t.Transfer(fileID, "m_FileID", 1);
            t.Transfer(pathID, "m_PathID", 1);
            if constexpr (T::kIsReading)
            {
                id = fileID;
                // When the reader asks for remapping, the pair is a file index and an identifier
                // within that file, not an instance ID. Both parts are needed to find the object,
                // so the plain assignment above is replaced.
                if constexpr (T::kIsReadingByTypeTree)
                    if (t.NeedsInstanceIDRemapping())
                    {
                        LocalSerializedObjectIdentifier local;
                        local.localSerializedFileIndex = fileID;
                        local.localIdentifierInFile = pathID;
                        id = FileAndLocalIDToInstanceID(local);
                    }
            }
        }
        else if constexpr (T::kIsReading)
        {
            InstanceID read = 0;
            t.TransferInstanceID(read);
            id = read;
        }
        else if constexpr (T::kIsWriting)
            t.TransferInstanceID(id);
    }
};
#undef ORVAN_SCRIPT_VALUE_TRAITS
} // namespace scriptfields
