// The game-code guide's example of a game object and a pool (docs/game-code.md,
// "A game object and a pool"), compiled and run as the guide shows it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/Generic/ComponentPoolFactory.h"
#include "Game/Generic/ObjectPool.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/TestTypes.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
namespace guide
{
// ---- as in the guide ----------------------------------------------------------
// Makes each pooled game object in code: a named object with the component T.
template <class T>
class FreshObjects final : public IGameObjectFactory
{
public:
    explicit FreshObjects(std::string name) : m_Name(std::move(name)) {}
    OrvanEngine::Ref<OrvanEngine::GameObject> Create() override
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(m_Name);
        go->AddComponent<T>();
        return go;
    }
    void Recycle(const OrvanEngine::Ref<OrvanEngine::GameObject>& go) override { go->SetActive(false); }
    void Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& go) override { OrvanEngine::Object::DestroyImmediate(go); }
    void ReleasePrefab() override {}

private:
    std::string m_Name;
};

// A pool of T components: 8 made at once (inactive), one more whenever it runs dry.
template <class T>
ObjectPool<OrvanEngine::Ref<T>> MakeComponentPool(std::string name)
{
    auto objects = std::make_shared<FreshObjects<T>>(std::move(name));
    return ObjectPool<OrvanEngine::Ref<T>>(std::make_shared<ComponentPoolFactory<T>>(objects), 8, PoolGrowth::AddOne, true);
}
// ---- end of the guide's code --------------------------------------------------
} // namespace guide

namespace test
{
namespace
{
class GameCodeGuide : public GameWorld
{
};

TEST_F(GameCodeGuide, AGameObjectAndAPoolAsTheGuideMakesThem)
{
    // A single game object: made, given a component, found by name, destroyed.
    OrvanEngine::Ref<OrvanEngine::GameObject> hero = OrvanEngine::New<OrvanEngine::GameObject>("Hero");
    OrvanEngine::Ref<Listener> listener = hero->AddComponent<Listener>();
    ASSERT_TRUE(listener);
    EXPECT_EQ(hero->GetComponent<Listener>(), listener);
    EXPECT_EQ(OrvanEngine::GameObject::Find("Hero"), hero);
    OrvanEngine::Object::DestroyImmediate(hero);
    EXPECT_FALSE(hero);

    ObjectPool<OrvanEngine::Ref<Listener>> pool = guide::MakeComponentPool<Listener>("Pooled listener");
    EXPECT_EQ(pool.CountAll(), 8) << "made at once";
    OrvanEngine::Ref<Listener> a = pool.Get();
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->get_gameObject()->get_activeSelf()) << "handed out at rest";
    EXPECT_EQ(ToUTF8(a->get_gameObject()->get_name()), "Pooled listener");
    a->get_gameObject()->SetActive(true);
    pool.Release(a);
    EXPECT_FALSE(a->get_gameObject()->get_activeSelf()) << "released back to rest";
    EXPECT_EQ(pool.Get(), a) << "the last released comes back first";
    pool.Clear();
    EXPECT_FALSE(a) << "destroyed with the pool";
}
} // namespace
} // namespace test
} // namespace Game
