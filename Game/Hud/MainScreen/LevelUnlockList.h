#pragma once
// What reaching a level opens: the unlockables the unlockable table gives that
// level. The list is rebuilt only when another level is asked about, since the
// main screen asks on every floor it prepares, or after Invalidate (another
// configuration was made current, and with it perhaps another table).
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Game
{
class Player;

class LevelUnlockList
{
public:
    // True when the level opens at least one unlockable.
    bool BringsUnlock(const Player& player, int32_t level);
    // The names the last level asked about opens, in table order.
    const std::vector<std::string>& get_Names() const { return m_Names; }
    int32_t get_CachedLevel() const { return m_Level; }
    // The next ask rebuilds, whatever level it names.
    void Invalidate()
    {
        m_Level = std::numeric_limits<int32_t>::min();
        m_Names.clear();
    }

private:
    int32_t m_Level = std::numeric_limits<int32_t>::min();
    std::vector<std::string> m_Names;
};
} // namespace Game
