#pragma once
// Small value structures the settings managers store, with their stored walks.
#include <cstdint>

#include "Runtime/Core/Utilities/Hash128.h"

// A reference target named only by class: what a texture reference points at
// before the texture classes exist in this program.
struct Texture2DReferenceTarget
{
    static constexpr int32_t kClassID = 28;
    static const char* GetClassStringStatic() { return "Texture2D"; }
};

struct SettingsGUID
{
    uint32_t data[4] = {0, 0, 0, 0};
    static const char* GetTypeString() { return "GUID"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }
    // Word by word as unsigned numbers, the first word first.
    friend bool operator<(const SettingsGUID& a, const SettingsGUID& b)
    {
        for (int i = 0; i < 4; ++i)
            if (a.data[i] != b.data[i])
                return a.data[i] < b.data[i];
        return false;
    }
    friend bool operator==(const SettingsGUID& a, const SettingsGUID& b)
    {
        return a.data[0] == b.data[0] && a.data[1] == b.data[1] && a.data[2] == b.data[2] && a.data[3] == b.data[3];
    }
};

struct SettingsVector2
{
    float x = 0.0f;
    float y = 0.0f;
    static const char* GetTypeString() { return "Vector2f"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

// 16 bytes, stored as 16 "UInt8" fields; ordered by the first 64-bit word, then the second.
struct SettingsHash128
{
    Hash128 value;
    static const char* GetTypeString() { return "Hash128"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                               "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(value.hashData.bytes[i], kNames[i]);
    }
    friend bool operator<(const SettingsHash128& a, const SettingsHash128& b) { return a.value < b.value; }
    friend bool operator==(const SettingsHash128& a, const SettingsHash128& b) { return a.value == b.value; }
};

struct SettingsVector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    static const char* GetTypeString() { return "Vector3f"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};
