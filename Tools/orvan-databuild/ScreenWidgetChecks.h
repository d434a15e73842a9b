#pragma once
// The small screen pieces of prefabs as they enter the bundle: a weighted picker's
// entries (each an item and a finite weight of 0 or more, not all 0), a scroll view's
// content, the settings list's shade curve, and an animator state's speed fitter.
#include <string>

// True for a prefab without such pieces.
bool CheckPrefabScreenWidgets(const std::string& bytes, std::string& reason);
// A controller's state behaviour of the screen pieces (its class and its fields' JSON): a speed
// fitter's timing kind must be one the game has, its multiplier a finite number above 0.
bool CheckScreenStateBehaviour(const std::string& className, const std::string& fields, std::string& reason);
