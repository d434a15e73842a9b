#pragma once
// The factories the game's object pools build on. A game-object factory loads
// its prefab lazily by resource path (or is given one), names each object after
// the path and a running number, and on recycling puts an object back under its
// parent with the prefab's scale and rotation, the default tag and inactive.
// The asset prefab factory takes its prefab from the asset loader; the rotating
// factory hands out every prefab of a resource folder in turn.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Generic/GameObjectFactorySeam.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"

namespace Game::Core
{
// What a factory keeps between recycles: the default tag's text and the last
// prefab's transform.
struct RestCache
{
    OrvanEngine::Ref<OrvanEngine::String> tag;
    OrvanEngine::Ref<OrvanEngine::GameObject> shapeOf;
    OrvanEngine::Ref<OrvanEngine::Transform> shape;
};

class GameObjectFactory : public IGameObjectFactory
{
public:
    // The name of the n-th object: "<path or the object's own name>-<n>".
    static std::string ObjectName(const std::string& base, int32_t number) { return base + "-" + std::to_string(number); }

    GameObjectFactory() = default;
    GameObjectFactory(OrvanEngine::Ref<OrvanEngine::GameObject> prefab, OrvanEngine::Ref<OrvanEngine::Transform> parent, int32_t layer)
        : Prefab(std::move(prefab)), Layer(layer), Parent(std::move(parent))
    {
    }
    GameObjectFactory(std::string path, OrvanEngine::Ref<OrvanEngine::Transform> parent, int32_t layer)
        : Path(std::move(path)), Layer(layer), Parent(std::move(parent))
    {
    }

    // A clone of the prefab (loaded first when there is none and a path is
    // given), or an empty object without one; under the parent, world position
    // kept; its layer set unless the layer is -1; named and counted. Its active
    // state is the prefab's.
    OrvanEngine::Ref<OrvanEngine::GameObject> Create() override;
    // Drops the prefab: the next creation loads it again.
    void ReleaseResources()
    {
        Prefab = nullptr;
        m_Rest.shapeOf = nullptr;
        m_Rest.shape = nullptr;
    }
    void ReleasePrefab() override { ReleaseResources(); }
    // A null object is the null-reference error.
    void Recycle(const OrvanEngine::Ref<OrvanEngine::GameObject>& object) override;
    void Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& object) override;

    OrvanEngine::Ref<OrvanEngine::GameObject> Prefab;
    std::string Path;
    int32_t Layer = 0;
    int32_t Counter = 0;
    OrvanEngine::Ref<OrvanEngine::Transform> Parent;

private:
    RestCache m_Rest;
};

// Its prefab comes from the asset loader, so pooled objects follow the bundles in use.
class AssetPrefabFactory : public GameObjectFactory
{
public:
    // The asset loader must be registered (else the null-reference error).
    AssetPrefabFactory(const std::string& path, OrvanEngine::Ref<OrvanEngine::Transform> parent, int32_t layer);
};

class RotatingPrefabFactory : public IGameObjectFactory
{
public:
    RotatingPrefabFactory() = default;
    RotatingPrefabFactory(std::string path, OrvanEngine::Ref<OrvanEngine::Transform> parent, int32_t layer)
        : Path(std::move(path)), Layer(layer), Parent(std::move(parent))
    {
    }

    // The prefab at the counter (modulo their number) of every game object under
    // the folder, or an empty object when there are none; named "<path>_<n>".
    OrvanEngine::Ref<OrvanEngine::GameObject> Create() override;
    void ReleaseResources();
    void ReleasePrefab() override { ReleaseResources(); }
    // The prefab it came from gives scale and rotation (none, or destroyed: unit scale, identity).
    void Recycle(const OrvanEngine::Ref<OrvanEngine::GameObject>& object) override;
    void Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& object) override;

    std::optional<std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>>> Prefabs;
    std::string Path;
    int32_t Layer = 0;
    int32_t Counter = 0;
    OrvanEngine::Ref<OrvanEngine::Transform> Parent;
    // The prefab of each instance made here, by the instance's identifier.
    std::unordered_map<int32_t, OrvanEngine::Ref<OrvanEngine::GameObject>> Sources;

private:
    RestCache m_Rest;
};
} // namespace Game::Core
