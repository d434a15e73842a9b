// The placed trees' check on load: positions kept on the terrain, trees naming no prototype
// removed with one error per index.
#include <algorithm>
#include <cmath>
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
        // A NaN passes a clamp unchanged: it is put at 0, and a scale that is not finite hides the tree.
        for (float* c : {&tree.position.x, &tree.position.y, &tree.position.z})
            *c = std::isfinite(*c) ? std::clamp(*c, 0.0f, 1.0f) : 0.0f;
        for (float* c : {&tree.widthScale, &tree.heightScale, &tree.rotation})
            if (!std::isfinite(*c))
                *c = 0.0f;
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
