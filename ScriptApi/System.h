#pragma once
// The script runtime's own types as script code sees them: objects and their
// classes, strings, arrays, exceptions, the core library's collections and the
// registration of script classes. Game code takes them from here, never from the
// runtime's headers.
#include "Platform/ScriptRuntime/EngineObject.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/ScriptTypes.h"
