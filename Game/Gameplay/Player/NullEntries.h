#pragma once
// The repair of a loaded record's lists: the JSON reader turns a `null` element
// into an empty pointer, and a save that holds one must still start the game.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/GameLog.h"

namespace Game
{
struct NullEntries
{
    static constexpr const char* kDroppedWarning = "Player save: an empty entry is dropped from ";
};

// Removes every empty pointer of the list, one warning naming the list for each.
template <class T>
void DropNullEntries(std::vector<std::shared_ptr<T>>& list, std::string_view listName)
{
    for (size_t i = list.size(); i-- > 0;)
        if (!list[i])
        {
            LogWarning(std::string(NullEntries::kDroppedWarning) + std::string(listName));
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
}
} // namespace Game
