#pragma once
// Small classes and helpers the serialization tests share.
#include <cstdint>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/Tests/FewestBytesWritten.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"

// A reference type named like the game object class, without needing one.
struct GameObjectRef
{
    static constexpr int32_t kClassID = 1;
    static const char* GetClassStringStatic() { return "GameObject"; }
};

// The layout of a behaviour: the owner reference and the enabled byte.
class TestBehaviour : public EditorExtension
{
    ORVAN_DECLARE_OBJECT_AS(TestBehaviour, EditorExtension, Behaviour)
    ORVAN_DECLARE_SERIALIZE(TestBehaviour)
public:
    PPtr<GameObjectRef> m_GameObject;
    uint8_t m_Enabled = 1;
    static TestBehaviour* Create();

protected:
    TestBehaviour(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};

struct Vec3
{
    float x = 0, y = 0, z = 0;
    static const char* GetTypeString() { return "Vector3f"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(x, "x");
        t.Transfer(y, "y");
        t.Transfer(z, "z");
    }
};

// A few fields of every kind, registered as "TextAsset".
class TestRecord : public EditorExtension
{
    ORVAN_DECLARE_OBJECT_AS(TestRecord, EditorExtension, TextAsset)
    ORVAN_DECLARE_SERIALIZE(TestRecord)
public:
    int32_t m_Count = 0;
    float m_Weight = 0;
    uint8_t m_Flag = 0;
    core::string m_Label;
    std::vector<int32_t> m_Values;
    dynamic_array<uint8_t> m_Bytes = dynamic_array<uint8_t>(kMemFont);
    std::vector<core::string> m_Names;
    std::map<core::string, int32_t> m_Table;
    std::vector<Vec3> m_Points;
    PPtr<Object> m_Strong;
    PPtr<Object> m_Weak;
    static TestRecord* Create();

protected:
    TestRecord(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};

// A named object that can be produced, registered as "Material".
class TestNamed : public NamedObject
{
    ORVAN_DECLARE_OBJECT_AS(TestNamed, NamedObject, Material)
public:
    static TestNamed* Create(MemoryLabel label = kMemBaseObject);

protected:
    TestNamed(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

void EnsureSerializeTestClasses();

// Helpers over any walkable value (an object's walk or a structure's).
template <class T>
dynamic_array<uint8_t> WriteBytes(T& value, uint32_t flags = 0)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    MemoryCacheWriter sink(data);
    BinaryWriteTransfer transfer(flags);
    transfer.GetCachedWriter().InitWrite(sink);
    value.Transfer(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return data;
}

template <class T>
void BuildTree(T& value, const char* typeName, TypeTree& tree, uint32_t flags = 0)
{
    tree.Clear();
    TypeTreeBuildTransfer transfer(tree, flags, &value, sizeof(T));
    transfer.TransferRoot(value, typeName);
}

// Reads by stored tree; answers whether the reader stayed healthy.
template <class T>
bool ReadByTree(T& value, const char* typeName, const dynamic_array<uint8_t>& data, const TypeTree& stored, uint32_t flags = 0)
{
    MemoryCacheReader source(data);
    TypeTreeReadTransfer transfer;
    CachedReader& reader = transfer.SetupReadTypeTree(stored.Root(), 0, static_cast<uint32_t>(data.size()), flags, kMemTempAlloc);
    reader.InitRead(source, 0, static_cast<int64_t>(data.size()));
    transfer.TransferRoot(value, typeName);
    const bool ok = !reader.HasError();
    reader.End();
    return ok;
}

inline dynamic_array<uint8_t> Bytes(std::initializer_list<uint8_t> bytes)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.assign(bytes.begin(), bytes.end());
    return data;
}
