#pragma once
// Typed values into and out of a networking-kit bit stream, in both directions
// with the same calls. Given the state of the previous pass it delta-compresses:
// an unchanged value costs one bit, and the values seen are appended to a flat
// byte copy (native byte order, call order, no padding) the next pass compares with.
// Reads never throw: a short stream clears ok, a short old state reads as zeros.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"

namespace netkit
{
class BitStream;
}

// Grows without zero-filling: the packer writes every byte it keeps, and a pass
// over many views would otherwise clear its whole state before filling it.
template <class T>
struct StateBytesAllocator : std::allocator<T>
{
    using std::allocator<T>::allocator;
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using StateBytes = std::vector<uint8_t, StateBytesAllocator<uint8_t>>;

class StatePacker
{
public:
    static constexpr size_t kMaxStringLength = 4096;

    // Delta when newState is given (oldState may be empty).
    StatePacker(netkit::BitStream& stream, StateBytes* newState, const uint8_t* oldState, size_t oldSize, bool reading);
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
    // A transform's position, rotation and scale: the same bits as the three calls
    // above, in one step (an observed transform's whole state).
    void SerializeTransformState(Vector3f& position, Quaternionf& rotation, Vector3f& scale, float maxMove, float maxTurn);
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
    // A fixed run of floats under delta (a vector, a quaternion): the old values
    // in one copy, the stream bits gathered into one word where they fit.
    template <size_t count>
    void SerializeDeltaFloats(float* const* values, const float* maxDeltas);
    uint8_t* StoreSpace(size_t bytes);
    std::string ReadOldString();
    void StoreString(const std::string& value);

    netkit::BitStream& m_Stream;
    size_t m_ReadPos = 0;
    const uint8_t* m_OldState = nullptr;
    size_t m_OldSize = 0;
    StateBytes* m_NewState = nullptr;
    size_t m_WritePos = 0;
    bool m_Changed = false;
    bool m_Reading;
    bool m_OK = true;
};
