// The engine side of OrvanEngine.TouchScreenKeyboard: a handle to the engine's
// keyboard object, which opens the shell's one keyboard. Without a native keyboard
// the calls answer empty and change nothing.
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Player/ScriptBindings/PlayerBindings.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Player/TouchScreenKeyboard.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "ScriptApi/GUIEvent.h"
#include "ScriptApi/TouchScreenKeyboard.h"

namespace
{
using OrvanEngine::Ref;
using OrvanEngine::String;
using ScriptKeyboard = OrvanEngine::TouchScreenKeyboard;

::TouchScreenKeyboard* NativeKeyboard(const ScriptKeyboard* self) { return self ? static_cast<::TouchScreenKeyboard*>(self->m_Ptr) : nullptr; }

void Keyboard_Construct(ScriptKeyboard* self, const ScriptKeyboard::InternalConstructorHelperArguments* args, const String* text,
                        const String* placeholder)
{
    // A null handle raises here, while the other calls treat it as a handle without a keyboard:
    // construction has to store its result in the handle.
    if (!self)
        OrvanEngine::RaiseNullException("GetRef");
    // A second construction of one handle replaces its keyboard object.
    delete NativeKeyboard(self);
    // The handle owns this object through m_Ptr until Keyboard_Destroy or another construction
    // deletes it. The options come as integers, any nonzero value meaning true, and both converted
    // texts live until the constructor returns.
    self->m_Ptr = new ::TouchScreenKeyboard(binding::UTF8(text).c_str(), static_cast<int>(args->keyboardType), args->autocorrection != 0,
                                           args->multiline != 0, args->secure != 0, args->alert != 0, binding::UTF8(placeholder).c_str());
}

void Keyboard_Destroy(ScriptKeyboard* self)
{
    // Destroying a null handle does nothing, and so does destroying one twice, since the first
    // call leaves a null pointer and deleting null has no effect.
    if (!self)
        return;
    ::TouchScreenKeyboard* keyboard = NativeKeyboard(self);
    // The handle is cleared before the delete, so code that looks at it while the destructor runs
    // finds no keyboard and not a half-destroyed one.
    self->m_Ptr = nullptr;
    delete keyboard;
}

Ref<String> Keyboard_GetText(const ScriptKeyboard* self)
{
    const ::TouchScreenKeyboard* k = NativeKeyboard(self);
    // A handle without a keyboard reads as empty text and never as null.
    return ScriptingStringNew(k ? k->GetText().c_str() : "");
}

void Keyboard_SetText(ScriptKeyboard* self, const String* text)
{
    if (::TouchScreenKeyboard* k = NativeKeyboard(self))
        k->SetText(binding::UTF8(text));
}

// This takes no handle because the setting belongs to the keyboard class as a whole, so it can be
// changed before any keyboard is constructed.
void Keyboard_SetHideInput(bool hidden) { ::TouchScreenKeyboard::SetInputHidden(hidden); }

bool Keyboard_GetActive(const ScriptKeyboard* self)
{
    const ::TouchScreenKeyboard* k = NativeKeyboard(self);
    // A handle without a keyboard answers false to active, done and canceled alike, so script code
    // cannot take "not active" to mean "done".
    return k && k->IsActive();
}

void Keyboard_SetActive(ScriptKeyboard* self, bool active)
{
    if (::TouchScreenKeyboard* k = NativeKeyboard(self))
        k->SetActive(active);
}

bool Keyboard_GetDone(const ScriptKeyboard* self)
{
    const ::TouchScreenKeyboard* k = NativeKeyboard(self);
    return k && k->IsDone();
}

bool Keyboard_GetWasCanceled(const ScriptKeyboard* self)
{
    const ::TouchScreenKeyboard* k = NativeKeyboard(self);
    return k && k->WasCanceled();
}
// Hardware keys reach script code through the GUI event queue, oldest first.
bool Event_PopEvent(OrvanEngine::Event* out)
{
    // The target is tested before the queue is touched, so a call without one does not use up an
    // event.
    if (!out)
        return false;
    InputEvent event;
    // False tells the script that the queue is empty, and its event object keeps its earlier
    // contents. Each call takes one event, so a script drains the queue by calling until it gets
    // false.
    if (!GetGUIEventManager().GetNextEvent(event))
        return false;
    out->Record() = event;
    return true;
}
} // namespace

void RegisterKeyboardBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper", &Keyboard_Construct);
    RegisterInternalCall("OrvanEngine.TouchScreenKeyboard::Destroy", &Keyboard_Destroy);
    RegisterInternalCall("OrvanEngine.TouchScreenKeyboard::get_text", &Keyboard_GetText);
    RegisterInternalCall("OrvanEngine.TouchScreenKeyboard::set_text", &Keyboard_SetText);
    RegisterInternalCall("OrvanEngine.TouchScreenKeyboard::set_hideInput", &Keyboard_SetHideInput);
    RegisterInternalCall("OrvanEngine.TouchScreenKeyboard::get_active", &Keyboard_GetActive);
    RegisterInternalCall("OrvanEngine.TouchScreenKeyboard::set_active", &Keyboard_SetActive);
    RegisterInternalCall("OrvanEngine.TouchScreenKeyboard::get_done", &Keyboard_GetDone);
    RegisterInternalCall("OrvanEngine.TouchScreenKeyboard::get_wasCanceled", &Keyboard_GetWasCanceled);
    // This call belongs to the script type Event and not to the keyboard, but it is registered
    // along with the keyboard calls.
    RegisterInternalCall("OrvanEngine.Event::PopEvent", &Event_PopEvent);
}
