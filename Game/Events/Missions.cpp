/*
 * Sets the plain back pointers through which goals reach their list, holder and mission table,
 * skipping null missions and goals.
 */
#include "Game/Events/Missions.h"

namespace Game
{
void MissionTable::Link(Player* holder)
{
    m_Holder = holder;
    for (const auto& [key, mission] : ByKey)
    {
        if (!mission)
            continue;
        mission->set_Owner(this);
        mission->Goals.set_Holder(holder);
        for (const std::shared_ptr<Goal>& goal : mission->Goals.Goals)
            if (goal)
                goal->set_Owner(&mission->Goals);
    }
}
} // namespace Game
