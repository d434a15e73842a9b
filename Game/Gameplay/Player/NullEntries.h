#pragma once
// The repair of a loaded record's lists: the JSON reader turns a `null` element
// into an empty pointer, and a save that holds one must still start the game.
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

// Removes every empty pointer of the list, one warning naming the list for each, in
// one pass: a save holding many nulls does not shift the list once per null.
template <class T>
void DropNullEntries(std::vector<std::shared_ptr<T>>& list, std::string_view listName)
{
    std::erase_if(list, [&](const std::shared_ptr<T>& entry) {
        if (entry)
            return false;
        LogWarning(std::string(NullEntries::kDroppedWarning) + std::string(listName));
        return true;
    });
}
} // namespace Game
