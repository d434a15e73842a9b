#pragma once
// The menu side's pools of prefab instances handed out as one of their components. A factory makes
// its objects under the persistent root, from resources or through the asset loader, and hands out
// the component with its object inactive; the integer setting is the objects' layer.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/GameObjectFactory.h"
#include "Game/Generic/ObjectPool.h"
#include "Game/Screens/TutorialTargetMarker.h"

namespace Game::Ui
{
template <class TComponent, bool ViaAssetLoader>
class MenuPoolFactory final : public IPoolFactory<OrvanEngine::Ref<TComponent>>
{
public:
    // Through the asset loader the loader must be registered (else the null-reference error).
    MenuPoolFactory(const std::string& prefabPath, int32_t setting) : Factory(MakeObjects(prefabPath, setting)) {}

    std::shared_ptr<Core::GameObjectFactory> Factory;

    // A prefab without the component is the null-reference error; the object made for it goes again.
    OrvanEngine::Ref<TComponent> Create() override
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> go = Deref(Factory.get()).Create();
        OrvanEngine::Ref<TComponent> component = Deref(go.Get()).template GetComponent<TComponent>();
        if (!component)
        {
            Factory->Destroy(go);
            ThrowNullReference("The pooled prefab " + Factory->Path + " has no " + TypeNameOf<TComponent>() + ".");
        }
        go->SetActive(false);
        return component;
    }
    void ReleaseResources() override { Deref(Factory.get()).ReleasePrefab(); }
    void Recycle(const OrvanEngine::Ref<TComponent>& item) override { Deref(Factory.get()).Recycle(Deref(item.Get()).get_gameObject()); }
    void Destroy(const OrvanEngine::Ref<TComponent>& item) override { Deref(Factory.get()).Destroy(Deref(item.Get()).get_gameObject()); }

private:
    static std::shared_ptr<Core::GameObjectFactory> MakeObjects(const std::string& path, int32_t setting)
    {
        const OrvanEngine::Ref<OrvanEngine::Transform> root = Core::ServiceRegistry::get_PersistentRoot();
        if constexpr (ViaAssetLoader)
            return std::make_shared<Core::AssetPrefabFactory>(path, root, setting);
        else
            return std::make_shared<Core::GameObjectFactory>(path, root, setting);
    }
};

// Pool 1 (set-up step 5): the markers put on characters, from resources.
using MarkerPoolFactory = MenuPoolFactory<TutorialTargetMarker, false>;
using MarkerPool = ObjectPool<OrvanEngine::Ref<TutorialTargetMarker>>;
inline constexpr const char* kMarkerPrefabPath = "Prefabs/TutorialMarker";
} // namespace Game::Ui
