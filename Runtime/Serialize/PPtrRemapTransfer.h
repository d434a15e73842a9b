#pragma once
// Visits every persistent reference of a walk and hands it to a functor that
// collects or replaces instance IDs. Everything that cannot hold a reference is
// skipped at compile time.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"

class GenerateIDFunctor
{
public:
    // Answers the instance ID to store for the reference.
    virtual InstanceID GenerateInstanceID(InstanceID oldID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() {}
};

class PPtrRemapTransfer : public TransferBase
{
public:
    static constexpr bool kIsRemapping = true;

    PPtrRemapTransfer(uint32_t flags, bool writeBack);

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }
    bool WritesBack() const { return m_WriteBack; }
    // A walk that only lets go of references (an object being destroyed) runs no
    // script callbacks.
    void SetSkipsCallbacks(bool skip) { m_SkipsCallbacks = skip; }
    bool SkipsCallbacks() const { return m_SkipsCallbacks; }

    void PushMetaFlags(uint32_t flags)
    {
        m_MetaFlagStack.push_back(flags | m_CurrentMetaFlags);
        m_CurrentMetaFlags = m_MetaFlagStack.back();
    }
    void PopMetaFlags()
    {
        m_MetaFlagStack.pop_back();
        m_CurrentMetaFlags = m_MetaFlagStack.back();
    }
    uint32_t GetMetaFlags() const { return m_CurrentMetaFlags; }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0);

    // A reference held as an instance ID.
    void RemapInstanceID(InstanceID& id)
    {
        const InstanceID result = m_Functor ? m_Functor->GenerateInstanceID(id, m_CurrentMetaFlags) : id;
        if (m_WriteBack)
            id = result;
    }
    // A reference held as a direct object pointer (a component's owner).
    void RemapObjectPointer(Object*& object, uint32_t metaFlags);

    void Align() {}
    void TransferTypelessDataHeader(int32_t&, const char*, uint32_t = 0) {}
    void TransferTypelessData(int32_t, void*) {}

private:
    GenerateIDFunctor* m_Functor = nullptr;
    dynamic_array<uint32_t> m_MetaFlagStack;
    uint32_t m_CurrentMetaFlags = 0;
    bool m_WriteBack;
    bool m_SkipsCallbacks = false;
};

template <class T>
void PPtrRemapTransfer::Transfer(T& data, const char*, uint32_t metaFlags)
{
    typedef SerializeTraits<T> Traits;
    if constexpr (!Traits::kMightContainPPtr)
        return;
    else
    {
        if (metaFlags)
            PushMetaFlags(metaFlags);
        if constexpr (Traits::kKind == SerializeKind::PPtr)
        {
            InstanceID id = data.GetInstanceID();
            RemapInstanceID(id);
            data.SetInstanceID(id);
        }
        else if constexpr (Traits::kKind == SerializeKind::Array)
        {
            for (auto& e : data)
                Transfer(e, "data");
        }
        else if constexpr (Traits::kKind == SerializeKind::Map)
        {
            // Keys cannot change in place: they are visited, values remapped.
            for (auto& entry : data)
            {
                auto key = entry.first;
                Transfer(key, "first");
                Transfer(entry.second, "second");
            }
        }
        else if constexpr (Traits::kKind == SerializeKind::Pair)
        {
            Transfer(data.first, "first");
            Transfer(data.second, "second");
        }
        else if constexpr (Traits::kKind == SerializeKind::Struct)
            data.Transfer(*this);
        if (metaFlags)
            PopMetaFlags();
    }
}
