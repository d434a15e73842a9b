#pragma once
// The character views' prefab data as it enters the bundle: a character material table whose
// entries name a material under one id each and whose slots name a material a renderer of the
// prefab has, and a view preset table beside a camera whose presets have a key once, a field of
// view a camera can take and a HUD rectangle on the screen.
#include <string>

// True for a prefab without these components. `relative` names the prefab under Resources/
// (its root's name when it has none); with `resourcesRoot`, materials must exist there.
bool CheckPrefabCharacterViews(const std::string& relative, const std::string& bytes, const std::string& resourcesRoot, std::string& reason);
