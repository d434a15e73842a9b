// The placed trees' check on load: positions kept on the terrain, trees naming no prototype
// removed with one error per index.
#include <algorithm>
#include <cstdio>
#include <set>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Terrain/TerrainData.h"

void TreeDatabase::ValidateTrees()
{
    std::set<int32_t> invalid;
    const int32_t prototypes = static_cast<int32_t>(m_Prototypes.size());
    std::vector<TreeInstance> kept;
    kept.reserve(m_Instances.size());
    for (TreeInstance& tree : m_Instances)
    {
        tree.position.x = std::clamp(tree.position.x, 0.0f, 1.0f);
        tree.position.y = std::clamp(tree.position.y, 0.0f, 1.0f);
        tree.position.z = std::clamp(tree.position.z, 0.0f, 1.0f);
        if (tree.index < 0 || tree.index >= prototypes)
            invalid.insert(tree.index);
        else
            kept.push_back(tree);
    }
    m_Instances.swap(kept);
    for (int32_t index : invalid)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "Tree removed: invalid prototype %d", index);
        ErrorStringObject(text, m_Owner ? m_Owner->GetInstanceID() : 0);
    }
}
