// The engine side of a screenshot asked for by script code: the request the
// frame's end captures (the present step asks for it every frame).
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Player/ScriptBindings/PlayerBindings.h"
#include "Runtime/Player/Screenshot.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"

namespace
{
using OrvanEngine::String;

// A later request before the frame's end replaces this one; an empty name asks for nothing.
void Application_CaptureScreenshot(const String* filename, int32_t superSize)
{
    Screenshot::RequestCapture(binding::UTF8(filename).c_str(), superSize);
}
} // namespace

void RegisterScreenshotBindings()
{
    OrvanEngine::RegisterInternalCall("OrvanEngine.Application::CaptureScreenshot", &Application_CaptureScreenshot);
}
