#pragma once
// The skin script code gets when it sets none: the standard styles over flat
// textures of the engine's own making (docs/gui.md lists their colours), made
// on first use and kept for the process.
#include "Platform/ScriptRuntime/ScriptObject.h"

OrvanEngine::Ref<OrvanEngine::ScriptObject> GetDefaultGUISkin();
