/*
 * Builds, pools and hands out reward tiles by cell kind. The factory turns a kind into a prefab
 * path and leaves the building to an inner cell factory, made on first use and shared by the three
 * kinds. Screens go through Take and Give, which look up the registered pool on each call, so both
 * also work when no pool is registered.
 */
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
    // Checked before the inner factory is made, so a bad kind throws without leaving anything
    // behind. Kind 3, for example, has an empty path and is reported as outside 0 to 2.
    if (PrefabPath(kind).empty())
        ThrowArgument("No reward cell of kind " + std::to_string(kind) + " (kinds 0 to " + std::to_string(kKindCount - 1) + ").");
    // Under the persistent root, so a closed screen's hierarchy does not take a cell with it;
    // the root is the one there when the first cell is made.
    if (!m_Cells)
        m_Cells = std::make_unique<ItemCellFactory<RewardCell>>(Core::ServiceRegistry::get_PersistentRoot(), &PrefabPath, m_Layer);
    return m_Cells->Create(kind);
}

void RewardCellFactory::ReleaseResources()
{
    if (m_Cells)
        m_Cells->ReleaseResources();
}

void RewardCellFactory::Recycle(const OrvanEngine::Ref<RewardCell>& cell)
{
    if (!cell)
        return;
    cell->ResetForReuse();
    if (m_Cells)
        m_Cells->Recycle(cell);
}

void RewardCellFactory::Destroy(const OrvanEngine::Ref<RewardCell>& cell)
{
    if (cell && m_Cells)
        m_Cells->Destroy(cell);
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
    // Recycle resets cells too, but a freshly made cell has not been through it.
    if (cell)
        cell->ResetForReuse();
    return cell;
}

void Give(const OrvanEngine::Ref<RewardCell>& cell)
{
    if (!cell)
        return;
    // The kind is the pool key, so it must still be the one passed to Take.
    if (const std::shared_ptr<RewardCellPool> pool = Pool())
        pool->Release(cell, cell->get_Kind());
    else if (cell->get_gameObject())
        cell->get_gameObject()->SetActive(false);
}
} // namespace RewardCells
} // namespace Game
