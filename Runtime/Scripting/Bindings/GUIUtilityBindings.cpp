// The engine side of OrvanEngine.GUIUtility's copy buffer: the process-wide text
// that text fields copy to and paste from.
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Core/Utilities/SystemCopyBuffer.h"
#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace
{
using OrvanEngine::Ref;
using OrvanEngine::String;

Ref<String> GUIUtility_GetSystemCopyBuffer()
{
    // Held in a local so that the pointer and length passed below belong to the same text. The
    // explicit length avoids a search for a terminator.
    const core::string text = GetSystemCopyBuffer();
    return ScriptingStringNewLength(text.c_str(), text.size());
}

// A null string is passed on as a null pointer, distinct from an empty text. The converted UTF-8
// is a temporary, so its pointer is valid only until the call returns.
void GUIUtility_SetSystemCopyBuffer(const String* value) { SetSystemCopyBuffer(value ? binding::UTF8(value).c_str() : nullptr); }
} // namespace

void RegisterGUIUtilityBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.GUIUtility::get_systemCopyBuffer", &GUIUtility_GetSystemCopyBuffer);
    RegisterInternalCall("OrvanEngine.GUIUtility::set_systemCopyBuffer", &GUIUtility_SetSystemCopyBuffer);
}
