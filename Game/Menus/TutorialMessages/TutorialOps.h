#pragma once
// The player record's side of the tutorial: the completed-routine list.
#include <string>

namespace Game
{
class Player;

struct TutorialOps
{
    // A name not yet in the list is added and event 66 raised with it; a known one changes nothing.
    static void MarkRoutineCompleted(Player& player, const std::string& name);
    // Takes the name out of the list again (a routine prepared to be played once more).
    static void ForgetRoutine(Player& player, const std::string& name);
};
} // namespace Game
