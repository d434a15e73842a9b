#pragma once
// Which script class of "OrvanEngine.dll" wraps each native class, and script
// classes by name.
#include <cstdint>
#include <string_view>

namespace OrvanEngine
{
struct ScriptClass;
}

// The script class that wraps native objects of exactly that class ID, or null.
const OrvanEngine::ScriptClass* GetScriptClassForExactClassID(int32_t classID);
// Drops the table; the next query builds it from the registered classes.
void RebuildScriptClassIDTable();
// A class of an image by namespace and name; "Outer/Inner" names a nested class,
// searched level by level.
const OrvanEngine::ScriptClass* FindEngineScriptClass(std::string_view image, std::string_view nameSpace, std::string_view name);
// The script (component or data-asset) class of that name or full name, in any image.
const OrvanEngine::ScriptClass* FindScriptClassByScriptName(std::string_view name);
