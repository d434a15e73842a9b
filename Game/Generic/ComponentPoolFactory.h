#pragma once
// The pool factory for a component type T: items are the T on copies of one
// prefab, made by a game-object factory and kept inactive while free.
#include <memory>

#include "Game/Base/Errors.h"
#include "Game/Generic/GameObjectFactorySeam.h"
#include "Game/Generic/ObjectPool.h"

namespace Game
{
template <class T>
class ComponentPoolFactory final : public IPoolFactory<OrvanEngine::Ref<T>>
{
public:
    explicit ComponentPoolFactory(std::shared_ptr<IGameObjectFactory> objects) : m_Objects(std::move(objects)) {}

    OrvanEngine::Ref<T> Create() override
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = m_Objects->Create();
        OrvanEngine::Ref<T> component = Deref(go).template GetComponent<T>();
        go->SetActive(false);
        return component;
    }
    void ReleaseResources() override { m_Objects->ReleasePrefab(); }
    void Recycle(const OrvanEngine::Ref<T>& item) override { m_Objects->Recycle(Deref(item).get_gameObject()); }
    void Destroy(const OrvanEngine::Ref<T>& item) override { m_Objects->Destroy(Deref(item).get_gameObject()); }
    std::string ToString() const { return TypeNameOf<ComponentPoolFactory>(); }

private:
    std::shared_ptr<IGameObjectFactory> m_Objects;
};
} // namespace Game
