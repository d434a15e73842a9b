/*
 * Opens the on-screen keyboard and passes its state between scripts and the engine. Open creates
 * the object through New, whose constructor hands the settings to the engine's helper; after that
 * the instance methods pass this, so the engine can find the keyboard behind it. The destructor
 * asks the engine to release it. No text or status is cached here, so each getter asks the engine
 * again.
 */
#include "ScriptApi/TouchScreenKeyboard.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Debug.h"

namespace OrvanEngine
{
TouchScreenKeyboard::TouchScreenKeyboard(std::string_view text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                                         bool secure, bool alert, std::string_view textPlaceholder)
{
    // Static, so the call object is built once and shared by all later constructions.
    static InternalCall<void(TouchScreenKeyboard*, const InternalConstructorHelperArguments*, const String*, const String*)> ic{
        "OrvanEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(OrvanEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)"};
    // The values follow the field order of the structure, and each bool becomes a full 32-bit 0 or
    // 1. A NumberPad keyboard with only secure set gives 4, 0, 0, 1, 0.
    const InternalConstructorHelperArguments arguments{static_cast<uint32_t>(keyboardType), autocorrection ? 1u : 0u, multiline ? 1u : 0u,
                                                       secure ? 1u : 0u, alert ? 1u : 0u};
    // Both temporary strings live until the end of this statement, so their raw pointers hold for
    // the whole call. Keeping only the pointers in locals beforehand would leave them without an
    // owner.
    ic(this, &arguments, String::New(text).Get(), String::New(textPlaceholder).Get());
}

// The finaliser: a destructor cannot raise, so a failed release is logged and dropped.
TouchScreenKeyboard::~TouchScreenKeyboard()
{
    static InternalCall<void(TouchScreenKeyboard*)> ic{"OrvanEngine.TouchScreenKeyboard::Destroy()"};
    // A ScriptException leaving a destructor would end the program, so the try block has to
    // enclose the engine call.
    try
    {
        ic(this);
    }
    catch (const ScriptException& e)
    {
        Debug::LogException(e);
    }
}

Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(std::string_view text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                                   bool multiline, bool secure, bool alert, std::string_view textPlaceholder)
{
    return New<TouchScreenKeyboard>(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
}

// The short form, and the one with default arguments: Open(text) alone gives the Default type with
// autocorrection on, one line and not secure. It always passes alert as false.
Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(std::string_view text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                                   bool multiline, bool secure)
{
    return Open(text, keyboardType, autocorrection, multiline, secure, false, "");
}

bool TouchScreenKeyboard::get_isSupported()
{
    // The answer comes from the platform number alone; the keyboard itself is not asked. A
    // platform that is not in the list, including one added later, counts as unsupported until its
    // number is put here.
    switch (static_cast<int32_t>(Application::get_platform()))
    {
        case 8: case 11: case 21: case 23: case 26: case 30: case 31:
            return true;
        default:
            return false;
    }
}

// Static and called without an object, so the setting does not belong to one keyboard instance.
void TouchScreenKeyboard::set_hideInput(bool hidden)
{
    static InternalCall<void(bool)> ic{"OrvanEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)"};
    ic(hidden);
}

Ref<String> TouchScreenKeyboard::get_text() const
{
    static InternalCall<Ref<String>(const TouchScreenKeyboard*)> ic{"OrvanEngine.TouchScreenKeyboard::get_text()"};
    return ic(this);
}

// The text is turned into a script string that lives just long enough for the call.
void TouchScreenKeyboard::set_text(std::string_view text)
{
    static InternalCall<void(TouchScreenKeyboard*, const String*)> ic{"OrvanEngine.TouchScreenKeyboard::set_text(System.String)"};
    ic(this, String::New(text).Get());
}

bool TouchScreenKeyboard::get_active() const
{
    static InternalCall<bool(const TouchScreenKeyboard*)> ic{"OrvanEngine.TouchScreenKeyboard::get_active()"};
    return ic(this);
}

void TouchScreenKeyboard::set_active(bool active)
{
    static InternalCall<void(TouchScreenKeyboard*, bool)> ic{"OrvanEngine.TouchScreenKeyboard::set_active(System.Boolean)"};
    ic(this, active);
}

bool TouchScreenKeyboard::get_done() const
{
    static InternalCall<bool(const TouchScreenKeyboard*)> ic{"OrvanEngine.TouchScreenKeyboard::get_done()"};
    return ic(this);
}

bool TouchScreenKeyboard::get_wasCanceled() const
{
    static InternalCall<bool(const TouchScreenKeyboard*)> ic{"OrvanEngine.TouchScreenKeyboard::get_wasCanceled()"};
    return ic(this);
}

void RegisterTouchScreenKeyboardClasses(ScriptImageBuilder& img)
{
    // The argument structure is registered under the flattened name that the constructor helper's
    // signature uses, with an underscore between outer and inner name.
    img.ValueType<TouchScreenKeyboardType>("OrvanEngine", "TouchScreenKeyboardType");
    img.ValueType<TouchScreenKeyboard::InternalConstructorHelperArguments>("OrvanEngine", "TouchScreenKeyboard_InternalConstructorHelperArguments");
    img.Class<TouchScreenKeyboard>("OrvanEngine", "TouchScreenKeyboard").Field("m_Ptr", &TouchScreenKeyboard::m_Ptr, kScriptFieldPrivate);
}
} // namespace OrvanEngine
