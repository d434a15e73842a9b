#include "Game/CoreServices/GameObjectFactory.h"

#include "Game/Base/Errors.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/CoreRecords.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/TypedLookups.h"

namespace Game::Core
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;

// Back under the parent at the origin, shaped like its prefab (none: unit scale,
// identity), the default tag, inactive.
void ResetToRest(const Ref<GameObject>& object, const Ref<OrvanEngine::Transform>& parent, const Ref<GameObject>& prefab, RestCache& cache)
{
    Ref<OrvanEngine::Transform> t = Deref(object).get_transform();
    t->SetParent(parent);
    t->set_localPosition(OrvanEngine::Vector3::get_zero());
    if (prefab)
    {
        // The prefab's transform is looked up again only for another (or a remade) prefab;
        // its scale and rotation are read at every recycle.
        if (cache.shapeOf != prefab || !cache.shape)
        {
            cache.shapeOf = prefab;
            cache.shape = prefab->get_transform();
        }
        t->set_localScale(cache.shape->get_localScale());
        t->set_localRotation(cache.shape->get_localRotation());
    }
    else
    {
        t->set_localScale(OrvanEngine::Vector3::get_one());
        t->set_localRotation(OrvanEngine::Quaternion::get_identity());
    }
    // The tag's text is made once per factory, not once per recycle.
    if (!cache.tag)
        cache.tag = OrvanEngine::String::New(GameTags::Default);
    object->set_tag(cache.tag);
    object->SetActive(false);
}

Ref<GameObject> CloneOrEmpty(const Ref<GameObject>& prefab)
{
    if (!prefab)
        return OrvanEngine::New<GameObject>();
    return OrvanEngine::Object::Instantiate<GameObject>(prefab);
}
} // namespace

Ref<GameObject> GameObjectFactory::Create()
{
    if (!Prefab && !Path.empty())
        Prefab = OrvanEngine::Resources::Load<GameObject>(Path);
    Ref<GameObject> result = CloneOrEmpty(Prefab);
    result->get_transform()->SetParent(Parent);
    if (Layer != -1)
        result->set_layer(Layer);
    result->set_name(ObjectName(Path.empty() ? result->get_name()->ToUTF8() : Path, Counter));
    ++Counter;
    return result;
}

void GameObjectFactory::Recycle(const Ref<GameObject>& object) { ResetToRest(object, Parent, Prefab, m_Rest); }

void GameObjectFactory::Destroy(const Ref<GameObject>& object) { OrvanEngine::Object::Destroy(object); }

AssetPrefabFactory::AssetPrefabFactory(const std::string& path, Ref<OrvanEngine::Transform> parent, int32_t layer)
{
    Path = path;
    Layer = layer;
    Prefab = Deref(ServiceRegistry::get_AssetLoader()).GetPrefab(path);
    Parent = std::move(parent);
}

Ref<GameObject> RotatingPrefabFactory::Create()
{
    if (!Prefabs && !Path.empty())
        Prefabs = ResourceUtil::LoadAll<GameObject>(Path);
    Ref<GameObject> result;
    if (!Prefabs || Prefabs->empty())
        result = OrvanEngine::New<GameObject>();
    else
    {
        // The counter only grows; taken as unsigned so the index never goes negative.
        const Ref<GameObject>& prefab = (*Prefabs)[static_cast<uint32_t>(Counter) % Prefabs->size()];
        result = OrvanEngine::Object::Instantiate<GameObject>(prefab);
        Sources[result->GetInstanceID()] = prefab;
    }
    result->get_transform()->SetParent(Parent);
    if (Layer != -1)
        result->set_layer(Layer);
    result->set_name(Path + "_" + std::to_string(Counter));
    ++Counter;
    return result;
}

void RotatingPrefabFactory::ReleaseResources()
{
    Sources.clear();
    Prefabs.reset();
    m_Rest.shapeOf = nullptr;
    m_Rest.shape = nullptr;
}

void RotatingPrefabFactory::Recycle(const Ref<GameObject>& object)
{
    const auto found = Sources.find(Deref(object).GetInstanceID());
    ResetToRest(object, Parent, found == Sources.end() ? nullptr : found->second, m_Rest);
}

void RotatingPrefabFactory::Destroy(const Ref<GameObject>& object)
{
    // A destroyed wrapper still has its identifier.
    if (!object.IsNullReference())
        Sources.erase(object->GetInstanceID());
    OrvanEngine::Object::Destroy(object);
}
} // namespace Game::Core
