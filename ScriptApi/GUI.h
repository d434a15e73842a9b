#pragma once
// The GUI pass as script code sees it: the entry points the engine calls around
// every OnGUI (GUIUtility::BeginGUI, EndGUI, EndGUIFromException), the GUI depth
// that orders components, and the exception that ends a pass quietly.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace OrvanEngine
{
// Raised inside GUI code to leave the rest of the pass without an error report.
class GUIExitException : public ExceptionObject
{
};

class GUI final : public ScriptObject
{
public:
    // The running component's ordering depth: lower depths are in front and get
    // input events first.
    static int32_t get_depth();
    static void set_depth(int32_t value);
    // Ends the running pass (raises GUIExitException).
    [[noreturn]] static void ExitGUI();
};

class GUIPass final
{
public:
    // What the last BeginGUI was given.
    static int32_t SkinMode();
    static int32_t OriginalInstanceID();
    // Between the engine's BeginGUI and its EndGUI (or EndGUIFromException).
    static bool IsRunning();
};

void RegisterGUIClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
