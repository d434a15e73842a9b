#pragma once
// Makes the cells of a keyed cell pool: one game-object factory per cell kind, made
// the first time the kind is asked for and kept for the pool's life. Each cell is a
// copy of its kind's prefab (named "<prefab path>-<n>" by that factory) whose cell
// component is given its kind; inactive until shown. Recycling hands a cell back to
// its kind's factory, which puts it at rest under the parent.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/CoreServices/GameObjectFactory.h"
#include "Game/CoreServices/KeyedGameObjectFactories.h"
#include "Game/Generic/KeyedObjectPool.h"
#include "ScriptApi/Object.h"

namespace Game
{
// TCell has get_Kind and set_Kind.
template <class TCell>
class ItemCellFactory final : public IKeyedObjectFactory<OrvanEngine::Ref<TCell>, int32_t>
{
public:
    using Cell = OrvanEngine::Ref<TCell>;
    // The prefab path of a cell kind.
    using PathOf = std::function<std::string(int32_t kind)>;

    // A negative layer leaves the prefab's.
    ItemCellFactory(OrvanEngine::Ref<OrvanEngine::Transform> parent, PathOf pathOf, int32_t layer = -1)
        : m_Parent(std::move(parent)), m_PathOf(std::move(pathOf)), m_Layer(layer < 0 ? -1 : layer)
    {
    }

    // The object a kind's cells copy, in place of its resource (a test's own).
    void SetPrefab(int32_t kind, const OrvanEngine::Ref<OrvanEngine::GameObject>& prefab) { FactoryFor(kind).Prefab = prefab; }

    // A prefab that does not load, or one without the cell on its root, is an error naming its path.
    Cell Create(const int32_t& kind) override
    {
        Core::GameObjectFactory& f = FactoryFor(kind);
        Cell cell = Core::CreateWith<TCell>(f, "The cell prefab " + f.Path + " (kind " + std::to_string(kind) + ")", "cell");
        cell->set_Kind(kind);
        cell->get_gameObject()->SetActive(false);
        return cell;
    }
    void ReleaseResources() override { m_Factories.ReleaseResources(); }
    // A cell of a kind no factory here made is the argument error.
    void Recycle(const Cell& cell) override { FactoryOf(Deref(cell)).Recycle(cell->get_gameObject()); }
    void Destroy(const Cell& cell) override { FactoryOf(Deref(cell)).Destroy(cell->get_gameObject()); }

    // The game-object factory of a kind; none before its first creation.
    const Core::GameObjectFactory* FactoryOf(int32_t kind) const { return m_Factories.Find(kind); }
    size_t get_FactoryCount() const { return m_Factories.size(); }

private:
    Core::GameObjectFactory& FactoryFor(int32_t kind)
    {
        return m_Factories.For(kind, [&] { return std::make_unique<Core::GameObjectFactory>(m_PathOf ? m_PathOf(kind) : std::string(), m_Parent, m_Layer); });
    }
    Core::GameObjectFactory& FactoryOf(const TCell& cell)
    {
        return m_Factories.Of(cell.get_Kind(), [&] { return "A cell of kind " + std::to_string(cell.get_Kind()); });
    }

    OrvanEngine::Ref<OrvanEngine::Transform> m_Parent;
    PathOf m_PathOf;
    int32_t m_Layer;
    Core::KeyedGameObjectFactories<int32_t> m_Factories;
};
} // namespace Game
