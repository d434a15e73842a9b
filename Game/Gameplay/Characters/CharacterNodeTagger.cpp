/*
 * Keeps path-graph nodes marked by who stands on them. FixedUpdate decides when a round is due and
 * whether the floor is in play; Refresh then undoes the marks of the last round and sets new ones
 * from the battlefield's characters. The tagged list links the two halves: it is what ClearTags
 * works from, so a tag set without being recorded there would not be taken back.
 */
#include "Game/Gameplay/Characters/CharacterNodeTagger.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "ScriptApi/Time.h"

namespace Game
{
// The 64 is starting capacity, not a limit; the list grows when more nodes are tagged.
CharacterNodeTagger::CharacterNodeTagger() : constraint(OrvanEngine::New<Pathfinding::NNConstraint>()) { tagged.reserve(64); }

void CharacterNodeTagger::ClearTags()
{
    for (const OrvanEngine::Ref<Pathfinding::GraphNode>& node : tagged)
        node->set_tag(0);
    tagged.clear();
}

bool CharacterNodeTagger::IsTagged(const OrvanEngine::Ref<Pathfinding::GraphNode>& node) const
{
    return std::find_if(tagged.begin(), tagged.end(), [&](const auto& n) { return n.Get() == node.Get(); }) != tagged.end();
}

void CharacterNodeTagger::TagNode(const OrvanEngine::Ref<Pathfinding::GraphNode>& node, int32_t tag)
{
    // A node already in the list is skipped even if its tag reads 0 again, so the list holds no
    // node twice.
    if (Deref(node).get_tag() != 0 || IsTagged(node))
        return;
    node->set_tag(tag);
    tagged.push_back(node);
}

const std::vector<OrvanEngine::Ref<Pathfinding::GraphNode>>& CharacterNodeTagger::CollectNeighbours(const OrvanEngine::Ref<Pathfinding::GraphNode>& node)
{
    neighbours.clear();
    Deref(node).GetConnections(OrvanEngine::ScriptAction<OrvanEngine::Ref<Pathfinding::GraphNode>>(
        [this](OrvanEngine::Ref<Pathfinding::GraphNode> n) { AddNeighbour(std::move(n)); }));
    return neighbours;
}

void CharacterNodeTagger::Refresh()
{
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    if (!floor || !floor->battlefield)
        return;
    // Clearing has to come before tagging: TagNode passes over a node whose tag is not 0, so a
    // node still at 29 from the last round could not become 30 when a hero steps onto it.
    ClearTags();
    Pathfinding::PathfindingSystem& graph = Deref(Pathfinding::PathfindingSystem::get_active().Get());
    // A copy of the list: tagging calls into the kit only, but the list is the battlefield's.
    const std::vector<CharacterRef> characters = floor->battlefield->characters;
    for (const CharacterRef& ref : characters)
    {
        Character& c = Deref(ref.get());
        if (c.IsDead)
            continue;
        // The companion flag is tested first, so a character with both flags gets 31, not 30.
        const int32_t tag = c.IsCompanion ? kCompanionTag : c.IsHero ? kPlayerSideTag : kOtherTag;
        const Pathfinding::NNInfo nearest = graph.GetNearest(Deref(Deref(c.Mover).get_Transform()).get_position(), constraint.Get());
        if (!nearest.node)
            continue;
        TagNode(nearest.node, tag);
        // List order decides contested ground: if an enemy comes earlier and a hero stands on a
        // node connected to the enemy's, that node is already 29 and the hero's 30 is not set.
        if (!c.IsHero)
        {
            // TagNode may refill nothing here, but CollectNeighbours reuses its buffer: walk a copy.
            const std::vector<OrvanEngine::Ref<Pathfinding::GraphNode>> around = CollectNeighbours(nearest.node);
            for (const auto& n : around)
                TagNode(n, tag);
        }
    }
}

void CharacterNodeTagger::FixedUpdate()
{
    if (OrvanEngine::Time::get_fixedTime() < m_NextRefresh)
        return;
    // Counted from the current step, so a late refresh is not made up for: with steps of 0.02 s, a
    // refresh at 1.00 is next due at 1.25 and runs at 1.26. The time moves on even when the floor
    // check below fails, so a floor that comes into play can wait up to one interval for its first
    // tags.
    m_NextRefresh = OrvanEngine::Time::get_fixedTime() + kRefreshInterval;
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    if (floor && floor->battlefield && floor->phase == 4 && Pathfinding::PathfindingSystem::get_active())
        Refresh();
}

void CharacterNodeTagger::OnDestroy()
{
    tagged.clear();
    neighbours.clear();
}
} // namespace Game
