#pragma once
// The reward cells of every screen, pooled by cell kind (0 standard, 1 card,
// 2 large), each kind from its own prefab. A cell is taken by its kind and given
// back with the kind it was taken as, so a kind's cells never mix with another's.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Generic/KeyedObjectPool.h"
#include "Game/Rewards/RewardCell.h"
#include "Game/Screens/Widgets/ItemCellFactory.h"

namespace Game
{
using RewardCellPool = IKeyedObjectPool<OrvanEngine::Ref<RewardCell>, int32_t>;

class RewardCellFactory final : public IKeyedObjectFactory<OrvanEngine::Ref<RewardCell>, int32_t>
{
public:
    static constexpr int32_t kKindCount = 3;
    // The prefab of a cell kind; empty for a kind that has none.
    static std::string PrefabPath(int32_t kind);

    explicit RewardCellFactory(int32_t layer) : m_Layer(layer) {}
    // Each kind's cells come from its own game-object factory. An unknown kind, a missing
    // prefab or one without a RewardCell is an error naming them.
    OrvanEngine::Ref<RewardCell> Create(const int32_t& kind) override;
    void ReleaseResources() override;
    void Recycle(const OrvanEngine::Ref<RewardCell>& cell) override;
    void Destroy(const OrvanEngine::Ref<RewardCell>& cell) override;
    std::string ToString() const { return "RewardCellFactory"; }

private:
    int32_t m_Layer;
    std::unique_ptr<ItemCellFactory<RewardCell>> m_Cells;
};

namespace RewardCells
{
// The bootstrap's pool: keyed by kind, no key list, one cell a batch.
std::shared_ptr<RewardCellPool> MakePool(int32_t layer);
// The registered pool, or none before the set-up.
std::shared_ptr<RewardCellPool> Pool();
// A cell of the kind from the registered pool, reset for its new data; none without a pool.
OrvanEngine::Ref<RewardCell> Take(int32_t kind);
// Back to the registered pool under the kind it was taken as (or hidden without a pool).
void Give(const OrvanEngine::Ref<RewardCell>& cell);
} // namespace RewardCells
} // namespace Game
