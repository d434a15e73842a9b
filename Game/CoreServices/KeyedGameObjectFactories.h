#pragma once
// What the pools' prefab factories share. CreateWith makes an object that must carry a
// component on its root, and does not leave the object behind when it has none.
// KeyedGameObjectFactories keeps one game-object factory per key (a cell kind, a prefab's
// id), made the first time the key is asked for and kept for the owner's life, so that an
// object goes back to the factory that made it.
#include <memory>
#include <string>
#include <unordered_map>

#include "Game/Base/Errors.h"
#include "Game/CoreServices/GameObjectFactory.h"
#include "ScriptApi/Object.h"

namespace Game::Core
{
// An object of the factory with T on its root. Without T, or without a prefab to copy, the
// object is destroyed and the null-reference error names what (and the missing part).
template <class T>
OrvanEngine::Ref<T> CreateWith(GameObjectFactory& factory, const std::string& what, const char* part)
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = factory.Create();
    OrvanEngine::Ref<T> component = factory.Prefab ? go->template GetComponent<T>() : OrvanEngine::Ref<T>();
    if (!component)
    {
        OrvanEngine::Object::DestroyImmediate(go);
        ThrowNullReference(what + (factory.Prefab ? " has no " + std::string(part) + " on its root." : " did not load."));
    }
    return component;
}

template <class Key>
class KeyedGameObjectFactories
{
public:
    // The key's factory; make() builds it the first time.
    template <class Make>
    GameObjectFactory& For(const Key& key, Make&& make)
    {
        std::unique_ptr<GameObjectFactory>& f = m_Factories[key];
        if (!f)
            f = make();
        return *f;
    }
    // The key's factory; none before its first creation.
    const GameObjectFactory* Find(const Key& key) const
    {
        const auto it = m_Factories.find(key);
        return it == m_Factories.end() ? nullptr : it->second.get();
    }
    // The key's factory; for a key never made, the argument error naming describe() (made only then).
    template <class Describe>
    GameObjectFactory& Of(const Key& key, Describe&& describe)
    {
        const auto it = m_Factories.find(key);
        if (it == m_Factories.end())
            ThrowArgument(describe() + " was not made by this factory.");
        return *it->second;
    }
    // Every factory drops its prefab; the next creation takes it again.
    void ReleaseResources()
    {
        for (auto& [key, f] : m_Factories)
            f->ReleaseResources();
    }
    size_t size() const { return m_Factories.size(); }

private:
    std::unordered_map<Key, std::unique_ptr<GameObjectFactory>> m_Factories;
};
} // namespace Game::Core
