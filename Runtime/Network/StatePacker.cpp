/*
 * Runs typed values through calls that write or read the stream, as fixed at construction. With a
 * new state buffer, a value is compared with the copy at its place in the old state, and the
 * outcome is appended to the new state, the basis for a later pass. Offsets follow only from the
 * sequence of calls, so sender and receiver must make the same calls in the same order and start
 * from equal old states. Without that buffer values go out in full and no state is kept.
 */
#include "Runtime/Network/StatePacker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/NetKit/BitStream.h"

namespace
{
// The stored form of a view ID: level prefix, ID, type.
struct StoredViewID
{
    // Three words without padding, copied as they are into the state: 12 bytes per view ID.
    uint32_t v[3];
};
} // namespace

// A null old state counts as empty, so a first pass compares with zeros and an int of 0 costs one
// bit. The old bytes are borrowed for the whole pass and cannot live in newState, whose buffer may
// move when it grows.
StatePacker::StatePacker(netkit::BitStream& stream, StateBytes* newState, const uint8_t* oldState, size_t oldSize, bool reading)
    : m_Stream(stream), m_OldState(oldState), m_OldSize(oldState ? oldSize : 0), m_NewState(newState), m_Reading(reading)
{}

StatePacker::StatePacker(netkit::BitStream& stream, bool reading) : m_Stream(stream), m_Reading(reading) {}

StatePacker::~StatePacker()
{
    // Growth by doubling, or a reused buffer, can leave bytes behind the last stored value. A
    // later pass that makes more calls would take them for old values.
    if (m_NewState && m_NewState->size() > m_WritePos)
        m_NewState->resize(m_WritePos);
}

template <class T>
inline __attribute__((always_inline)) T StatePacker::ReadOld()
{
    T v;
    std::memset(&v, 0, sizeof v);
    // A value that lies only partly inside the old state reads as zero: with 6 bytes stored, an
    // int at offset 4 gives 0. The copy goes bytewise because offsets need not be aligned, as for
    // an int after a char.
    if (m_ReadPos + sizeof(T) <= m_OldSize)
        std::memcpy(&v, m_OldState + m_ReadPos, sizeof(T));
    // Moves on even past the end; otherwise a smaller value that follows would pick up the
    // leftover bytes.
    m_ReadPos += sizeof(T);
    return v;
}

template <class T>
inline __attribute__((always_inline)) void StatePacker::Store(const T& value)
{
    // Grown in steps; the destructor cuts it to what was stored.
    if (m_NewState->size() < m_WritePos + sizeof(T)) [[unlikely]]
        m_NewState->resize(std::max(m_WritePos + sizeof(T), m_NewState->size() * 2));
    std::memcpy(m_NewState->data() + m_WritePos, &value, sizeof(T));
    m_WritePos += sizeof(T);
}

// The space may be uninitialised, so the caller has to fill all of it, and before the next store,
// which may move the buffer.
inline __attribute__((always_inline)) uint8_t* StatePacker::StoreSpace(size_t bytes)
{
    if (m_NewState->size() < m_WritePos + bytes) [[unlikely]]
        m_NewState->resize(std::max(m_WritePos + bytes, m_NewState->size() * 2));
    uint8_t* at = m_NewState->data() + m_WritePos;
    m_WritePos += bytes;
    return at;
}

template <size_t count>
inline __attribute__((always_inline)) void StatePacker::SerializeDeltaFloats(float* const* values, const float* maxDeltas)
{
    // Same bits and stored bytes as one SerializeFloat per value.
    float old[count] = {};
    const size_t bytes = count * sizeof(float);
    // If the old state ends inside the run, the floats that fit are taken and the rest stay 0:
    // with 8 bytes left, a vector gets its old x and y, and z compares with 0.
    if (m_ReadPos + bytes <= m_OldSize) [[likely]]
        std::memcpy(old, m_OldState + m_ReadPos, bytes);
    else
        #pragma GCC unroll 16
        for (size_t i = 0; i < count; ++i)
            if (m_ReadPos + (i + 1) * sizeof(float) <= m_OldSize)
                std::memcpy(&old[i], m_OldState + m_ReadPos + i * sizeof(float), sizeof(float));
    m_ReadPos += bytes;
    uint8_t* const store = StoreSpace(bytes);
    if (!m_Reading)
    {
        // Flags and changed values gathered most significant first, at most 57 bits a write.
        uint64_t bits = 0;
        size_t used = 0;
        #pragma GCC unroll 16
        for (size_t i = 0; i < count; ++i)
        {
            // Within the limit the old value is kept as the basis, not the current one. With a
            // limit of 0.1 and an old 1.0, 1.06 is not sent, but a later 1.12 is, being measured
            // from 1.0 still. A NaN fails the comparison and is therefore sent.
            if (std::fabs(*values[i] - old[i]) <= maxDeltas[i])
            {
                bits <<= 1;
                ++used;
                continue;
            }
            // A changed value needs 33 bits, so it joins the gathered bits only while these number
            // 24 or fewer. Two changed floats never share a write, as 66 bits exceed the limit.
            if (used + 33 > 57)
            {
                m_Stream.WriteBitsMSB(bits, used);
                bits = 0;
                used = 0;
            }
            uint32_t word;
            std::memcpy(&word, values[i], sizeof word);
            // The flag sits in bit 32, just above the value, and so comes before it in the stream.
            bits = (bits << 33) | (uint64_t(1) << 32) | word;
            used += 33;
            // From here on old holds what goes into the new state: sent values replaced, the
            // others as the receiver already has them.
            old[i] = *values[i];
            m_Changed = true;
        }
        m_Stream.WriteBitsMSB(bits, used);
        // One float at a time: a wide copy of the floats just written stalls on store forwarding.
        #pragma GCC unroll 16
        for (size_t i = 0; i < count; ++i)
            std::memcpy(store + i * sizeof(float), &old[i], sizeof(float));
        return;
    }
    uint32_t words[count];
    // One bit per value marks those that arrived, so a run cannot exceed 32 values. When the fast
    // read fails, the loop further down starts again at the first flag and relies on the stream
    // not having moved.
    unsigned mask = 0;
    if (m_Stream.ReadFlaggedWords(words, mask, count)) [[likely]]
    {
        #pragma GCC unroll 16
        for (size_t i = 0; i < count; ++i)
        {
            float received;
            std::memcpy(&received, &words[i], sizeof received);
            // The word of a value without its flag is ignored.
            old[i] = (mask & (1u << i)) ? received : old[i];
            *values[i] = old[i];
            std::memcpy(store + i * sizeof(float), &old[i], sizeof(float));
        }
        return;
    }
    // Near the end of the stream: value by value, a short one keeps its old value.
    for (size_t i = 0; i < count; ++i)
    {
        // A missing flag or value clears ok, yet the loop runs on, so each output is set and the
        // reserved space is filled.
        bool bit = false;
        if (!m_Stream.ReadBit(bit))
            m_OK = false;
        else if (bit)
        {
            uint64_t word = 0;
            if (m_Stream.ReadBitsMSB(word, 32))
            {
                const uint32_t w = uint32_t(word);
                std::memcpy(&old[i], &w, sizeof w);
            }
            else
                m_OK = false;
        }
        *values[i] = old[i];
        std::memcpy(store + i * sizeof(float), &old[i], sizeof(float));
    }
}

// The callbacks supply only what depends on the type: write and read move the bare value, while
// the change bit and both states are handled here.
template <class T, class Write, class Read, class Equal>
void StatePacker::SerializeValue(T& value, Write write, Read read, Equal equal)
{
    if (!m_NewState)
    {
        if (!m_Reading)
        {
            write(value);
            m_Changed = true;
        }
        else
        {
            // Read into a copy, so that a failed read leaves the caller's value alone.
            T v = value;
            if (read(v))
                value = v;
            else
                m_OK = false;
        }
        return;
    }
    const T old = ReadOld<T>();
    if (!m_Reading)
    {
        if (equal(value, old))
        {
            m_Stream.WriteBit(false);
            // The receiver stores its old value on a clear bit too, which keeps both states equal.
            Store(old);
        }
        else
        {
            m_Stream.WriteBit(true);
            write(value);
            Store(value);
            m_Changed = true;
        }
        return;
    }
    // A clear bit, a missing bit and a failed read all end with the old value; the last two also
    // clear ok.
    T result = old;
    bool bit = false;
    if (!m_Stream.ReadBit(bit))
        m_OK = false;
    else if (bit)
    {
        T v = old;
        if (read(v))
            result = v;
        else
            m_OK = false;
    }
    // Stored even after a failure, so that the values behind it keep their offsets.
    Store(result);
    value = result;
}

void StatePacker::SerializeInt(int32_t& value)
{
    SerializeValue(
        value, [&](int32_t v) { m_Stream.WriteInt32(v); }, [&](int32_t& v) { return m_Stream.ReadInt32(v); },
        [](int32_t a, int32_t b) { return a == b; });
}

// Travels as unsigned with the same bit pattern: -1 goes out as 65535 and comes back as -1.
void StatePacker::SerializeShort(int16_t& value)
{
    SerializeValue(
        value, [&](int16_t v) { m_Stream.WriteUInt16(uint16_t(v)); },
        [&](int16_t& v) {
            uint16_t u = 0;
            if (!m_Stream.ReadUInt16(u))
                return false;
            v = int16_t(u);
            return true;
        },
        [](int16_t a, int16_t b) { return a == b; });
}

void StatePacker::SerializeChar(char& value)
{
    SerializeValue(
        value, [&](char v) { m_Stream.WriteUInt8(uint8_t(v)); },
        [&](char& v) {
            uint8_t u = 0;
            if (!m_Stream.ReadUInt8(u))
                return false;
            v = char(u);
            return true;
        },
        [](char a, char b) { return a == b; });
}

// Without delta the float is sent whole, and maxDelta has no effect.
void StatePacker::SerializeFloat(float& value, float maxDelta)
{
    if (m_NewState)
    {
        float* const v[1] = {&value};
        SerializeDeltaFloats<1>(v, &maxDelta);
        return;
    }
    SerializeValue(
        value, [&](float v) { m_Stream.WriteFloat(v); }, [&](float& v) { return m_Stream.ReadFloat(v); },
        // Within maxDelta the old value stays, so small drifts never add up.
        [maxDelta](float a, float b) { return std::fabs(a - b) <= maxDelta; });
}

void StatePacker::SerializeVector3(Vector3f& value, float maxDelta)
{
    if (m_NewState)
    {
        // Each float in place: a copy through a local array stalls on store forwarding.
        float* const v[3] = {&value.x, &value.y, &value.z};
        const float d[3] = {maxDelta, maxDelta, maxDelta};
        SerializeDeltaFloats<3>(v, d);
        return;
    }
    SerializeFloat(value.x, maxDelta);
    SerializeFloat(value.y, maxDelta);
    SerializeFloat(value.z, maxDelta);
}

// The limit applies to each component by itself; it is not an angle.
void StatePacker::SerializeQuaternion(Quaternionf& value, float maxDelta)
{
    if (m_NewState)
    {
        float* const v[4] = {&value.x, &value.y, &value.z, &value.w};
        const float d[4] = {maxDelta, maxDelta, maxDelta, maxDelta};
        SerializeDeltaFloats<4>(v, d);
        return;
    }
    SerializeFloat(value.x, maxDelta);
    SerializeFloat(value.y, maxDelta);
    SerializeFloat(value.z, maxDelta);
    SerializeFloat(value.w, maxDelta);
}

// Keeps the order of the three separate calls, so one side may use them and the other this. An
// unchanged transform costs 10 bits; if only position.y changed, it is 1 + 33 + 8 = 42 bits in a
// single write.
void StatePacker::SerializeTransformState(Vector3f& position, Quaternionf& rotation, Vector3f& scale, float maxMove, float maxTurn)
{
    if (!m_NewState)
    {
        SerializeVector3(position, maxMove);
        SerializeQuaternion(rotation, maxTurn);
        SerializeVector3(scale, maxMove);
        return;
    }
    float* const v[10] = {&position.x, &position.y, &position.z, &rotation.x, &rotation.y, &rotation.z, &rotation.w, &scale.x, &scale.y, &scale.z};
    const float d[10] = {maxMove, maxMove, maxMove, maxTurn, maxTurn, maxTurn, maxTurn, maxMove, maxMove, maxMove};
    SerializeDeltaFloats<10>(v, d);
}

void StatePacker::SerializeViewID(NetworkViewID& value)
{
    StoredViewID stored{{value.levelPrefix, value.id, value.type}};
    SerializeValue(
        stored,
        [&](const StoredViewID& v) { NetworkViewID{v.v[0], v.v[1], v.v[2]}.Write(m_Stream); },
        [&](StoredViewID& v) {
            NetworkViewID id;
            if (!id.Read(m_Stream))
                return false;
            v = StoredViewID{{id.levelPrefix, id.id, id.type}};
            return true;
        },
        [](const StoredViewID& a, const StoredViewID& b) { return a.v[0] == b.v[0] && a.v[1] == b.v[1] && a.v[2] == b.v[2]; });
    // On writing this puts back the same ID; on reading it takes over the received or kept one.
    value = NetworkViewID{stored.v[0], stored.v[1], stored.v[2]};
}

void StatePacker::SerializeBool(bool& value)
{
    // The stream carries the value bit itself, never a change bit.
    if (!m_Reading)
    {
        if (m_NewState)
        {
            const uint8_t old = ReadOld<uint8_t>() != 0 ? 1 : 0;
            if (old == (value ? 1 : 0))
                Store(old);
            else
            {
                Store(uint8_t(value ? 1 : 0));
                m_Changed = true;
            }
        }
        else
            m_Changed = true;
        // Sent whether changed or not, since a change bit would cost as much as the value.
        m_Stream.WriteBit(value);
        return;
    }
    // The old byte is not needed, but the position must pass it, or the next value would be read
    // one byte early.
    if (m_NewState)
        m_ReadPos += 1;
    bool bit = value;
    if (!m_Stream.ReadBit(bit))
        m_OK = false;
    else
        value = bit;
    if (m_NewState)
        Store(uint8_t(value ? 1 : 0));
}

std::string StatePacker::ReadOldString()
{
    if (m_ReadPos + 4 > m_OldSize)
        return std::string();   // the position stays
    int32_t length = 0;
    std::memcpy(&length, m_OldState + m_ReadPos, 4);
    // A negative length counts as 0. The position then moves behind the announced text even if the
    // old state ends before it.
    const uint64_t n = length < 0 ? 0 : uint64_t(length);
    const size_t at = m_ReadPos + 4;
    m_ReadPos = at + size_t(n);
    if (at + n > m_OldSize)
        return std::string();
    return std::string(reinterpret_cast<const char*>(m_OldState + at), size_t(n));
}

// Four bytes of length, then the text without a terminator: "abc" takes 7 bytes, an empty string
// 4.
void StatePacker::StoreString(const std::string& value)
{
    const int32_t length = int32_t(value.size());
    if (m_NewState->size() < m_WritePos + 4 + value.size())
        m_NewState->resize(std::max(m_WritePos + 4 + value.size(), m_NewState->size() * 2));
    std::memcpy(m_NewState->data() + m_WritePos, &length, 4);
    if (!value.empty())
        std::memcpy(m_NewState->data() + m_WritePos + 4, value.data(), value.size());
    m_WritePos += 4 + value.size();
}

void StatePacker::SerializeString(std::string& value)
{
    if (!m_NewState)
    {
        if (!m_Reading)
        {
            netkit::StringCompressor::EncodeString(value, kMaxStringLength, m_Stream);
            m_Changed = true;
        }
        else
        {
            std::string text;
            if (netkit::StringCompressor::DecodeString(text, kMaxStringLength, m_Stream))
                value = text;
            else
            {
                value.clear();
                m_OK = false;
            }
        }
        return;
    }
    const std::string old = ReadOldString();
    if (!m_Reading)
    {
        if (value == old)
        {
            m_Stream.WriteBit(false);
            StoreString(old);
        }
        else
        {
            m_Stream.WriteBit(true);
            netkit::StringCompressor::EncodeString(value, kMaxStringLength, m_Stream);
            StoreString(value);
            m_Changed = true;
        }
        return;
    }
    std::string result = old;
    bool bit = false;
    // A missing change bit keeps the old text without clearing ok.
    if (m_Stream.ReadBit(bit) && bit)
    {
        std::string text;
        if (netkit::StringCompressor::DecodeString(text, kMaxStringLength, m_Stream))
            result = text;
    }
    StoreString(result);
    value = result;
}

// Touches neither state nor their positions, so the bytes go out in full on each pass and writing
// them always counts as a change.
void StatePacker::SerializeData(void* data, size_t length)
{
    if (!m_Reading)
    {
        m_Stream.WriteBytes(data, length);
        m_Changed = true;
    }
    else if (!m_Stream.ReadBytes(data, length))
        m_OK = false;
}
