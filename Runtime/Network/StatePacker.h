#pragma once
// Typed values into and out of a networking-kit bit stream, in both directions
// with the same calls. Given the state of the previous pass it delta-compresses:
// an unchanged value costs one bit, and the values seen are appended to a flat
// byte copy (native byte order, call order, no padding) the next pass compares with.
// Reads never throw: a short stream clears ok, a short old state reads as zeros.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"

namespace netkit
{
class BitStream;
}

class StatePacker
{
public:
    static constexpr size_t kMaxStringLength = 4096;

    // Delta when newState is given (oldState may be empty).
    StatePacker(netkit::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* oldState, size_t oldSize, bool reading);
    StatePacker(netkit::BitStream& stream, bool reading);
    // The new state ends at what this pass stored.
    ~StatePacker();
    StatePacker(const StatePacker&) = delete;
    StatePacker& operator=(const StatePacker&) = delete;

    void SerializeInt(int32_t& value);
    void SerializeShort(int16_t& value);
    void SerializeChar(char& value);
    void SerializeBool(bool& value);
    void SerializeFloat(float& value, float maxDelta = 0.0f);
    void SerializeVector3(Vector3f& value, float maxDelta = 0.0f);
    void SerializeQuaternion(Quaternionf& value, float maxDelta = 0.0f);
    void SerializeViewID(NetworkViewID& value);
    void SerializeString(std::string& value);
    // Raw bytes of a length both sides know; never delta-compressed.
    void SerializeData(void* data, size_t length);

    bool IsReading() const { return m_Reading; }
    bool IsWriting() const { return !m_Reading; }
    bool HasChanged() const { return m_Changed; }
    bool IsOK() const { return m_OK; }
    bool IsDelta() const { return m_NewState != nullptr; }

private:
    template <class T, class Write, class Read, class Equal>
    void SerializeValue(T& value, Write write, Read read, Equal equal);
    template <class T>
    T ReadOld();
    template <class T>
    void Store(const T& value);
    std::string ReadOldString();
    void StoreString(const std::string& value);

    netkit::BitStream& m_Stream;
    size_t m_ReadPos = 0;
    const uint8_t* m_OldState = nullptr;
    size_t m_OldSize = 0;
    std::vector<uint8_t>* m_NewState = nullptr;
    size_t m_WritePos = 0;
    bool m_Changed = false;
    bool m_Reading;
    bool m_OK = true;
};
