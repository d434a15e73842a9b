#pragma once
// The engine side of JsonUtility: a script object's serialized fields as JSON
// text, and new script objects filled from such text.
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Core/Strings/String.h"

namespace OrvanEngine
{
struct ScriptClass;
}

// Writes the object's serialized fields (four-space indent when pretty).
void SerializeObjectToJson(OrvanEngine::ScriptObject* object, core::string& output, bool pretty);
// A new instance of klass read from text, or null with error set to the reason.
OrvanEngine::Ref<OrvanEngine::ScriptObject> DeserializeJsonToNewObject(const core::string& text, const OrvanEngine::ScriptClass* klass, core::string& error);
