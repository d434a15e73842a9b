#pragma once
// The skin script code gets when it sets none: the standard styles of the skin's
// text description (Assets/GUI/GameSkin.guiskin.json) over its faces' images, both
// kept in the built-in resources by the data builder; made on first use and kept
// for the process. Null, with the error logged, while the description cannot be
// had or is refused.
#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptObject.h"

struct GUISkinFaceDescription;

OrvanEngine::Ref<OrvanEngine::ScriptObject> GetDefaultGUISkin();

// Where the description's text and its faces' textures come from: the player reads
// the built-in resources. A face whose texture is not there (0) draws no background.
using GUISkinSource = bool (*)(std::string& text);
using GUISkinImageSource = int32_t (*)(const GUISkinFaceDescription& face);   // an instance ID
void SetDefaultGUISkinSource(GUISkinSource source, GUISkinImageSource images);
