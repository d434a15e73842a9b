#pragma once
// The combat views' data as it enters the bundle: a scene's shader globals whose range makes
// a fade, and a legacy combat view whose clip kinds, clip names, speeds and pushes the model
// can play.
#include <string>

// True for a prefab without these components.
bool CheckPrefabCombatViews(const std::string& bytes, std::string& reason);

// Every curve of the clips a prefab's legacy Animation components hold drives a transform of
// the model as built (templates resolved, an animator's skeleton flattened), and none a
// transform the model's animator poses itself each frame (a direct child named after a node of
// its avatar's skeleton), which would undo the clip. `resourcesRoot` is Assets/Resources.
bool CheckPrefabLegacyClipPaths(const std::string& relative, const std::string& bytes, const std::string& resourcesRoot, std::string& reason);
