#pragma once
// Marks on the walkable graph the nodes where the fight's characters stand, so
// path searches can weigh occupied ground: each refresh clears the tags it set
// last time, then tags the node nearest to every character still on the field
// (31 companions, 30 the player's side, 29 others); characters that are not on
// the player's side also tag the nodes connected to theirs. A node keeps the
// first tag it gets, and nodes tagged by anything else are never touched.
#include <cstdint>
#include <vector>

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Pathfinding.h"

namespace Game
{
class CharacterNodeTagger : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kCompanionTag = 31, kPlayerSideTag = 30, kOtherTag = 29;
    static constexpr float kRefreshInterval = 0.25f;

    CharacterNodeTagger();

    void Refresh();
    void ClearTags();
    void TagNode(const OrvanEngine::Ref<Pathfinding::GraphNode>& node, int32_t tag);
    bool IsTagged(const OrvanEngine::Ref<Pathfinding::GraphNode>& node) const;
    const std::vector<OrvanEngine::Ref<Pathfinding::GraphNode>>& CollectNeighbours(const OrvanEngine::Ref<Pathfinding::GraphNode>& node);
    void AddNeighbour(OrvanEngine::Ref<Pathfinding::GraphNode> node) { neighbours.push_back(std::move(node)); }
    // Refreshes a few times a second while a floor is in play.
    void FixedUpdate();
    void OnDestroy();

    std::vector<OrvanEngine::Ref<Pathfinding::GraphNode>> neighbours;
    std::vector<OrvanEngine::Ref<Pathfinding::GraphNode>> tagged;
    OrvanEngine::Ref<Pathfinding::NNConstraint> constraint;

private:
    float m_NextRefresh = 0;
};
} // namespace Game
