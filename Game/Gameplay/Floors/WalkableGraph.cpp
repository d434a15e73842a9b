/*
 * Sets up grid pathfinding for a loaded floor from the settings component found in its level.
 * Prepare stores the system in the battlefield, and Scan later picks it up from there, so Prepare
 * has to come first. A floor without a level root or settings ends up with no system, and Scan
 * then does nothing.
 */
#include "Game/Gameplay/Floors/WalkableGraph.h"

#include "Game/Base/Errors.h"
#include "Game/CoreServices/Layers.h"
#include "Game/Gameplay/Characters/PhysicsQueries.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Pathfinding.h"
#include "ScriptApi/System.h"

namespace Game
{
void WalkableGraph::Prepare(Battlefield& field)
{
    // Cleared before the early returns, so a level without settings cannot leave an earlier system
    // in place for Scan.
    field.pathfinding = nullptr;
    if (!field.levelRoot)
        return;
    OrvanEngine::Ref<WalkableGraph> found;
    for (const OrvanEngine::Ref<WalkableGraph>& g : field.levelRoot->GetComponentsInChildren<WalkableGraph>(false))
        if (!found)
            found = g;
    if (!found)
        return;
    const WalkableGraph& settings = *found;
    OrvanEngine::Ref<OrvanEngine::GameObject> host = settings.get_gameObject();
    OrvanEngine::Ref<Pathfinding::PathfindingSystem> system = host->GetComponent<Pathfinding::PathfindingSystem>();
    if (!system)
        system = host->AddComponent<Pathfinding::PathfindingSystem>();
    // A system that already has graphs keeps them unchanged; the size and place from the settings
    // apply to a newly added grid alone.
    if (system->get_graphs().empty())
    {
        OrvanEngine::Ref<Pathfinding::GridGraph> grid = system->AddGridGraph();
        grid->width = settings.width;
        grid->depth = settings.depth;
        grid->nodeSize = settings.nodeSize;
        grid->center = settings.center;
        grid->collision.mask = Core::Layers::Mask8;
        grid->collision.heightMask = PhysicsQueries::GroundMask();
    }
    field.pathfinding = OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(system.Get());
}

void WalkableGraph::Scan(Battlefield& field)
{
    // The battlefield holds the system as a plain MonoBehaviour, hence the cast; a null reference
    // fails it and skips the scan.
    if (auto* system = dynamic_cast<Pathfinding::PathfindingSystem*>(field.pathfinding.Get()))
        system->Scan();
}

void RegisterWalkableGraphClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<WalkableGraph>("Game", "WalkableGraph")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("width", &WalkableGraph::width)
        .Field("depth", &WalkableGraph::depth)
        .Field("nodeSize", &WalkableGraph::nodeSize)
        .Field("center", &WalkableGraph::center);
}
} // namespace Game
