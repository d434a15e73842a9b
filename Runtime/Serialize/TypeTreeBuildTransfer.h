#pragma once
// Builds the type tree of a walk: one node per field with its name, type name,
// byte size, version, meta flags and, for fields inside the object, its offset.
#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"

class TypeTreeBuildTransfer : public TransferBase
{
public:
    static constexpr bool kIsTypeTreeBuilding = true;

    // The object range is the object's address and its class's size.
    TypeTreeBuildTransfer(TypeTree& tree, uint32_t flags, const void* objectBase = nullptr, size_t objectSize = 0);
    // The memory of a script instance: offsets there get the top bit.
    void SetSecondRange(const void* base, size_t size)
    {
        m_SecondBase = static_cast<const char*>(base);
        m_SecondSize = size;
    }

    void BeginField(const char* name, const char* typeName, const void* address, uint32_t metaFlags);
    void EndField();
    void BeginArrayField(const char* name, const char* typeName, const void* countAddress, uint32_t metaFlags);
    void EndArrayField();
    void SetVersion(int version);
    void Align();
    void SetByteSize(int32_t size);

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0);
    template <class T>
    void TransferRoot(T& object, const char* typeName)
    {
        BeginField("Base", typeName, &object, 0);
        object.Transfer(*this);
        EndField();
    }

    void TransferTypelessDataHeader(int32_t& count, const char* name, uint32_t metaFlags = 0);
    void TransferTypelessData(int32_t, const void*) {}

    TypeTree& GetTypeTree() { return m_Tree; }
    // Whether a field is open (the root has not been closed).
    bool HasOpenField() const { return m_Cursor >= 0; }

private:
    template <class Element>
    void TransferContainerElement(const char* name, const char* typeName, const void* address, uint32_t metaFlags)
    {
        BeginField(name, typeName, address, metaFlags);
        BeginArrayField("Array", "Array", nullptr, 0);
        Element element{};
        Transfer(element, "data");
        EndArrayField();
        EndField();
    }

    TypeTree& m_Tree;
    ptrdiff_t m_Cursor = -1;   // node being filled, -1 before the root and after it closed
    // The open nodes from the root down (the cursor last), so closing a field finds its father
    // without a walk back over its elder siblings' subtrees; past kOpenKept levels the walk serves.
    static constexpr size_t kOpenKept = 64;
    uint32_t m_Open[kOpenKept];
    size_t m_OpenCount = 0;
    const char* m_ObjectBase;
    size_t m_ObjectSize;
    const char* m_SecondBase = nullptr;
    size_t m_SecondSize = 0;
    int32_t m_Index = 0;
};

template <class T>
void TypeTreeBuildTransfer::Transfer(T& data, const char* name, uint32_t metaFlags)
{
    typedef SerializeTraits<T> Traits;
    if constexpr (Traits::kKind == SerializeKind::Basic)
    {
        BeginField(name, Traits::GetTypeString(), &data, metaFlags);
        SetByteSize(static_cast<int32_t>(sizeof(T)));
        EndField();
    }
    else if constexpr (Traits::kKind == SerializeKind::String)
    {
        BeginField(name, "string", &data, metaFlags);
        BeginArrayField("Array", "Array", nullptr, 1);
        char c = 0;
        Transfer(c, "data");
        EndArrayField();
        Align();
        EndField();
    }
    else if constexpr (Traits::kKind == SerializeKind::Array || Traits::kKind == SerializeKind::Map)
        TransferContainerElement<typename Traits::value_type>(name, Traits::GetTypeString(), &data, metaFlags);
    else if constexpr (Traits::kKind == SerializeKind::PPtr)
    {
        BeginField(name, Traits::GetTypeString(), &data, metaFlags);
        InstanceID fileID = 0;
        int64_t pathID = 0;
        BeginField("m_FileID", "int", &data, 1);
        SetByteSize(4);
        EndField();
        (void)fileID;
        BeginField("m_PathID", "SInt64", &pathID, 1);
        SetByteSize(8);
        EndField();
        EndField();
    }
    else if constexpr (Traits::kKind == SerializeKind::Pair)
    {
        BeginField(name, "pair", &data, metaFlags);
        Transfer(data.first, "first");
        Transfer(data.second, "second");
        EndField();
    }
    else
    {
        BeginField(name, Traits::GetTypeString(), &data, metaFlags);
        data.Transfer(*this);
        EndField();
    }
}
