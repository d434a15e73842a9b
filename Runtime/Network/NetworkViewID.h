#pragma once
// The identity of a network view: a scene ID (type 1, with its level prefix) or
// an ID allocated at run time (any other type), and its compact encoding in the
// networking kit's bit stream (16 or 32 bits; an ID without an encoding writes nothing).
#include <cstdint>
#include <string>

namespace netkit
{
class BitStream;
}

struct NetworkViewID
{
    uint32_t levelPrefix = 0;
    uint32_t id = 0;
    uint32_t type = 0;   // 1: a scene ID

    static NetworkViewID Unassigned() { return NetworkViewID(); }
    static NetworkViewID Scene(uint32_t number, uint32_t levelPrefix = 0) { return NetworkViewID{levelPrefix, number, 1}; }
    static NetworkViewID Allocated(uint32_t number) { return NetworkViewID{0, number, 0}; }

    bool IsSceneID() const { return type == 1; }
    // "SceneID: 17 Level Prefix: 2" or "AllocatedID: 5".
    std::string ToString() const;

    // Appends the compact encoding; nothing for an ID that has none.
    void Write(netkit::BitStream& stream) const;
    // Unassigned first; false (and unassigned) when the stream is short.
    bool Read(netkit::BitStream& stream);

    friend bool operator==(const NetworkViewID& a, const NetworkViewID& b)
    {
        return a.levelPrefix == b.levelPrefix && a.id == b.id && a.type == b.type;
    }
    friend bool operator!=(const NetworkViewID& a, const NetworkViewID& b) { return !(a == b); }
};
