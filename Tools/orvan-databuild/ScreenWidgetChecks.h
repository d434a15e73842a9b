#pragma once
// The small screen pieces of prefabs as they enter the bundle: a weighted picker's
// entries (each an item and a finite weight of 0 or more, not all 0), a scroll view's
// content and the settings list's shade curve.
#include <string>

// True for a prefab without such pieces.
bool CheckPrefabScreenWidgets(const std::string& bytes, std::string& reason);
