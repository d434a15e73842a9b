#pragma once
// An object that holds one reference and nothing else, so a reference can sit
// where the pools and lists want an object of their own; its factory makes one
// around the record it was given, for every creation.
#include <memory>

#include "Game/Generic/ObjectPool.h"
#include "ScriptApi/Object.h"

namespace Game
{
class ReferenceWrapper
{
public:
    explicit ReferenceWrapper(OrvanEngine::Ref<OrvanEngine::Object> value) : m_Value(std::move(value)) {}
    const OrvanEngine::Ref<OrvanEngine::Object>& get_Value() const { return m_Value; }
    void set_Value(OrvanEngine::Ref<OrvanEngine::Object> value) { m_Value = std::move(value); }

private:
    OrvanEngine::Ref<OrvanEngine::Object> m_Value;
};

class ReferenceWrapperFactory final : public IPoolFactory<std::shared_ptr<ReferenceWrapper>>
{
public:
    explicit ReferenceWrapperFactory(OrvanEngine::Ref<OrvanEngine::Object> record) : m_Record(std::move(record)) {}
    const OrvanEngine::Ref<OrvanEngine::Object>& get_Record() const { return m_Record; }
    // A new wrapper around the record; after ReleaseResources, around none.
    std::shared_ptr<ReferenceWrapper> Create() override { return std::make_shared<ReferenceWrapper>(m_Record); }
    // The factory lets go of its record; wrappers made before keep theirs.
    void ReleaseResources() override { m_Record = nullptr; }
    // A wrapper given back points at the record again, whatever it was set to meanwhile.
    void Recycle(const std::shared_ptr<ReferenceWrapper>& item) override
    {
        if (item)
            item->set_Value(m_Record);
    }
    void Destroy(const std::shared_ptr<ReferenceWrapper>& item) override
    {
        if (item)
            item->set_Value(nullptr);
    }

private:
    OrvanEngine::Ref<OrvanEngine::Object> m_Record;
};
} // namespace Game
