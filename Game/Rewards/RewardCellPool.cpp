#include "Game/Rewards/RewardCellPool.h"

#include "Game/Base/Errors.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Transform.h"

namespace Game
{
std::string RewardCellFactory::PrefabPath(int32_t kind)
{
    switch (kind)
    {
    case 0: return "Ui/Rewards/RewardCell";
    case 1: return "Ui/Rewards/RewardCardCell";
    case 2: return "Ui/Rewards/RewardLargeCell";
    default: return std::string();
    }
}

OrvanEngine::Ref<RewardCell> RewardCellFactory::Create(const int32_t& kind)
{
    const std::string path = PrefabPath(kind);
    if (path.empty())
        ThrowArgument("No reward cell of kind " + std::to_string(kind) + " (kinds 0 to " + std::to_string(kKindCount - 1) + ").");
    OrvanEngine::Ref<OrvanEngine::GameObject>& prefab = m_Prefabs[kind];
    if (!prefab)
        prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(path);
    if (!prefab)
        ThrowNullReference("The reward cell prefab " + path + " (kind " + std::to_string(kind) + ") did not load.");
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::Object::Instantiate(prefab).As<OrvanEngine::GameObject>();
    OrvanEngine::Ref<RewardCell> cell = go ? go->GetComponent<RewardCell>() : nullptr;
    if (!cell)
    {
        if (go)
            OrvanEngine::Object::Destroy(go);
        ThrowNullReference("The reward cell prefab " + path + " has no RewardCell on its root.");
    }
    go->set_name(path + "-" + std::to_string(++m_Made));
    if (m_Layer >= 0)
        go->set_layer(m_Layer);
    if (const OrvanEngine::Ref<OrvanEngine::Transform> root = Core::ServiceRegistry::get_PersistentRoot())
        go->get_transform()->SetParent(root, false);
    cell->set_Kind(kind);
    go->SetActive(false);
    return cell;
}

void RewardCellFactory::ReleaseResources()
{
    for (OrvanEngine::Ref<OrvanEngine::GameObject>& prefab : m_Prefabs)
        prefab = nullptr;
}

void RewardCellFactory::Recycle(const OrvanEngine::Ref<RewardCell>& cell)
{
    if (!cell)
        return;
    cell->ResetForReuse();
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = cell->get_gameObject();
    if (!go)
        return;
    go->SetActive(false);
    // Back under the persistent root, so a closed screen's hierarchy does not take the cell with it.
    if (const OrvanEngine::Ref<OrvanEngine::Transform> root = Core::ServiceRegistry::get_PersistentRoot())
        go->get_transform()->SetParent(root, false);
}

void RewardCellFactory::Destroy(const OrvanEngine::Ref<RewardCell>& cell)
{
    if (cell && cell->get_gameObject())
        OrvanEngine::Object::Destroy(cell->get_gameObject());
}

namespace RewardCells
{
std::shared_ptr<RewardCellPool> MakePool(int32_t layer)
{
    return std::make_shared<KeyedObjectPool<OrvanEngine::Ref<RewardCell>, int32_t>>(std::make_shared<RewardCellFactory>(layer), 1, nullptr, PoolGrowth::AddOne, false);
}

std::shared_ptr<RewardCellPool> Pool() { return Ui::ServiceRegistry::Get<RewardCellPool>(Ui::UiService::RewardCellPool); }

OrvanEngine::Ref<RewardCell> Take(int32_t kind)
{
    const std::shared_ptr<RewardCellPool> pool = Pool();
    if (!pool)
        return nullptr;
    OrvanEngine::Ref<RewardCell> cell = pool->Get(kind);
    if (cell)
        cell->ResetForReuse();
    return cell;
}

void Give(const OrvanEngine::Ref<RewardCell>& cell)
{
    if (!cell)
        return;
    if (const std::shared_ptr<RewardCellPool> pool = Pool())
        pool->Release(cell, cell->get_Kind());
    else if (cell->get_gameObject())
        cell->get_gameObject()->SetActive(false);
}
} // namespace RewardCells
} // namespace Game
