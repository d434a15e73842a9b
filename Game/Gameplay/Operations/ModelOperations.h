#pragma once
// The operations on the player record and its characters as the rest of the
// game reaches them: the record's reward grant, the level-up after experience
// changes, and their debug-console words. Published once per gameplay set-up.
#include <cstdint>

namespace Game
{
struct ModelOperations
{
    // Fills only the places nothing else has taken; the words once a process.
    static void Publish();
    static void RegisterConsoleWords();
};
} // namespace Game
