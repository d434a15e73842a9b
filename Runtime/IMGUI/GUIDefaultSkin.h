#pragma once
// The skin script code gets when it sets none: the standard styles of the skin's
// text description (Assets/GUI/GameSkin.guiskin.json, kept in the built-in
// resources by the data builder) over flat textures made from its colours, made
// on first use and kept for the process. Null, with the error logged, while the
// description cannot be had or is refused.
#include <string>

#include "Platform/ScriptRuntime/ScriptObject.h"

OrvanEngine::Ref<OrvanEngine::ScriptObject> GetDefaultGUISkin();

// Where the description's text comes from: the player reads the built-in resource.
using GUISkinSource = bool (*)(std::string& text);
void SetDefaultGUISkinSource(GUISkinSource source);
