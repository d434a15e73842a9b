#pragma once
// The scene views' authored values as they enter the bundle: a glow's tint and intensity and a
// glow's or a decoration's size wobble, which the game would otherwise turn into a colour or a scale that
// is no number, or a size at or below 0.
#include <string>

#include <rapidjson/document.h>

// False for a component of one of those scripts whose values the game cannot use, with the
// field below the component and what is wrong with it.
bool CheckSceneViewValues(const std::string& script, const rapidjson::Value& component, std::string& field, std::string& problem);
