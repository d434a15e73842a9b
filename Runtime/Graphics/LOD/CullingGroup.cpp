#include "Runtime/Graphics/LOD/CullingGroup.h"

#include <algorithm>
#include <vector>

class CullingGroup
{
};

namespace
{
std::vector<CullingGroup*>& SceneCullingGroups()
{
    static std::vector<CullingGroup*> groups;
    return groups;
}
} // namespace

CullingGroup* CreateCullingGroup()
{
    CullingGroup* group = new CullingGroup();
    SceneCullingGroups().push_back(group);
    return group;
}

void DestroyCullingGroup(CullingGroup* group)
{
    if (!group)
        return;
    std::vector<CullingGroup*>& groups = SceneCullingGroups();
    groups.erase(std::remove(groups.begin(), groups.end(), group), groups.end());
    delete group;
}

size_t GetSceneCullingGroupCount()
{
    return SceneCullingGroups().size();
}
