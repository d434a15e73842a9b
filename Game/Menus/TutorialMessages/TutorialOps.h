#pragma once
// The player record's side of the tutorial: the completed-routine list, and the tutorial-wait flag
// (set while a step waits for the floor's boss to be placed; it belongs to the running game and is
// never saved, so it is kept here rather than in the record).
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
    // The record is compared, never read: a wait's end clears the flag whichever record it was for.
    static void SetTutorialWait(const Player& player, bool value);
    static bool GetTutorialWait(const Player& player);
};
} // namespace Game
