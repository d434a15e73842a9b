#pragma once
// The keys of a hardware keyboard attached to the device, by the engine's key
// codes: a scenario presses and releases them, and the app's input poll hands
// each change on to the player's key state in the order it came.
#include <utility>
#include <vector>

namespace pal
{
    namespace HardwareKeys
    {
        void Set(int keyCode, bool pressed);
        // The changes since the last take, oldest first.
        std::vector<std::pair<int, bool>> TakeChanges();
        void Reset();
    }
}
