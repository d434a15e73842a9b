#pragma once
// The combat views' data as it enters the bundle: a scene's shader globals whose range makes
// a fade, and a legacy combat view whose clip kinds, clip names, speeds and pushes the model
// can play.
#include <string>

// True for a prefab without these components.
bool CheckPrefabCombatViews(const std::string& bytes, std::string& reason);
