#pragma once
// Objects through plain byte arrays: writing, reading, copying between objects
// of one class, the type tree of an object, and the collection of everything an
// object strongly references.
#include <cstdint>
#include <set>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"

class TypeTree;

// Replaces the array's content with the object's binary form.
void WriteObjectToVector(Object& object, dynamic_array<uint8_t>& data, uint32_t flags = 0);
// Reads the object's fields from the array; false (and logged) when the stream was damaged.
bool ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& data, uint32_t flags = 0);
// Reads an object from bytes written on a machine of the other byte order.
bool ReadObjectFromVectorSwapped(Object& object, const dynamic_array<uint8_t>& data, uint32_t flags = 0);
// Reads the object's fields from bytes written with the stored tree's layout.
bool ReadObjectFromVectorByTypeTree(Object& object, const dynamic_array<uint8_t>& data, const TypeTree& storedTree, uint32_t flags = 0);
// Copies every serialized field of the source into the destination of the same class.
void CopySerialized(Object& source, Object& destination);
// The type tree of the object's walk (the tree is emptied first).
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags = 0);

// Collects the objects strongly referenced (meta flag 0x40) from a start object.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<InstanceID>& output) : m_Output(output) {}
    InstanceID GenerateInstanceID(InstanceID id, uint32_t metaFlags) override;
    // Visits every object found, each once; a work list, so long chains cannot exhaust the stack.
    void Run();

private:
    std::set<InstanceID>& m_Output;
    dynamic_array<Object*> m_Pending = dynamic_array<Object*>(kMemTempAlloc);
};

// Adds the object's own ID and those of everything reachable through strong references.
void CollectStronglyReferencedObjects(Object& object, std::set<InstanceID>& result);
