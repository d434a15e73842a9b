/*
 * Scans the unlockable table for one level and answers repeated questions about that level from
 * the kept names, an empty result included.
 */
#include "Game/Hud/MainScreen/LevelUnlockList.h"

#include "Game/Gameplay/Operations/UnlockableOps.h"

namespace Game
{
bool LevelUnlockList::BringsUnlock(const Player&, int32_t level)
{
    if (level != m_Level)
    {
        m_Level = level;
        m_Names.clear();
        for (const UnlockableDefinition& d : UnlockableDefinitions::All())
            if (d.Level == level)
                m_Names.push_back(d.Name);
    }
    return !m_Names.empty();
}
} // namespace Game
