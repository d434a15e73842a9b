// The engine side of OrvanEngine.Input: keys, buttons, axes and the mouse from the
// input manager, touches from the frame's touch table, the composition state.
#include <cstring>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Loading/Settings/InputManager.h"
#include "Runtime/Player/ScriptBindings/PlayerBindings.h"
#include "Runtime/Player/TouchInput.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "ScriptApi/Touch.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace
{
using OrvanEngine::Ref;
using OrvanEngine::String;

// Codes 1..569 are keys; 0 is none (false, no error).
bool CheckKeyCode(int32_t code)
{
    // Zero has to be tested by itself, because it would pass the range check below and then be
    // looked up as a key.
    if (code == 0)
        return false;
    // The count is the first code out of range: 569 passes, while 570 and -1 raise. The code
    // relies on the raise leaving the function, since the next statement reports the code as
    // valid.
    if (code < 0 || code >= kKeyCodeCount)
        OrvanEngine::RaiseArgumentException("Invalid KeyCode enum.");
    return true;
}

// Valid buttons run from 0 to one below the count. There is no value for "none" as with key codes,
// so the check has nothing to return.
void CheckMouseButton(int32_t button)
{
    if (button < 0 || button >= kMouseButtonCount)
        OrvanEngine::RaiseArgumentException("Invalid mouse button index.");
}

bool Input_GetKey(int32_t code)
{
    const InputManager* input = GetInputManagerPtr();
    // The code is checked first, so a bad one raises even without an input manager, and 0 gives
    // false before the manager is asked. The down and up variants below keep this order.
    return CheckKeyCode(code) && input && input->GetKey(code);
}

bool Input_GetKeyDown(int32_t code)
{
    const InputManager* input = GetInputManagerPtr();
    return CheckKeyCode(code) && input && input->GetKeyDown(code);
}

bool Input_GetKeyUp(int32_t code)
{
    const InputManager* input = GetInputManagerPtr();
    return CheckKeyCode(code) && input && input->GetKeyUp(code);
}

// Axis and button names are read every frame: a short one is converted on the stack.
class InputNameUTF8
{
public:
    // Callers build this as a temporary inside the call that needs the name, so the text lives
    // until that call returns. A null name becomes an empty text.
    explicit InputNameUTF8(const String* name)
    {
        const std::u16string_view units = name ? std::u16string_view(name->Units()) : std::u16string_view();
        // WriteUTF8 returns the number of bytes written, which is the index for the closing zero:
        // "Fire1" fills bytes 0 to 4 and the zero goes to 5. A name of 64 units still takes this
        // branch; one of 65 goes to the string.
        if (units.size() <= kShortUnits)
            m_Short[OrvanEngine::WriteUTF8(units, m_Short)] = '\0';
        else
            m_Long = OrvanEngine::UTF16ToUTF8(units);
        // The pointer is taken only after the long string has its final value, because assigning
        // to the string could move its text.
        m_Text = units.size() <= kShortUnits ? m_Short : m_Long.c_str();
    }
    // A copy's m_Text would still point into the source's buffer, so copying is ruled out.
    InputNameUTF8(const InputNameUTF8&) = delete;
    InputNameUTF8& operator=(const InputNameUTF8&) = delete;
    const char* c_str() const { return m_Text; }

private:
    static constexpr size_t kShortUnits = 64;
    // Room for 64 units at the largest UTF-8 size each, plus the closing zero, so the short path
    // needs no length check while writing.
    char m_Short[kShortUnits * OrvanEngine::kMaxUTF8BytesPerUnit + 1];
    std::string m_Long;
    const char* m_Text = m_Short;
};

bool Input_GetKeyDownString(const String* name)
{
    // The converted name is kept in a variable because both the lookup and the error message use
    // it.
    const std::string key = binding::UTF8(name);
    const int code = KeyNameToCode(key.c_str());
    // The lookup's 0 means an unknown name and raises here, whereas a script that passes the code
    // 0 to Input_GetKeyDown just gets false.
    if (code == 0)
        OrvanEngine::RaiseArgumentException("Input Key named: %s is unknown", key.c_str());
    const InputManager* input = GetInputManagerPtr();
    return input && input->GetKeyDown(code);
}

float Input_GetAxis(const String* name)
{
    const InputManager* input = GetInputManagerPtr();
    // Without an input manager the name is not even converted and the axis reads as 0, its rest
    // value.
    return input ? input->GetAxis(InputNameUTF8(name).c_str()) : 0.0f;
}

float Input_GetAxisRaw(const String* name)
{
    const InputManager* input = GetInputManagerPtr();
    return input ? input->GetAxisRaw(InputNameUTF8(name).c_str()) : 0.0f;
}

bool Input_GetButtonDown(const String* name)
{
    const InputManager* input = GetInputManagerPtr();
    return input && input->GetButtonDown(InputNameUTF8(name).c_str());
}

bool Input_GetMouseButton(int32_t button)
{
    // The check stands before the manager lookup, so a wrong index raises whether or not there is
    // a manager.
    CheckMouseButton(button);
    const InputManager* input = GetInputManagerPtr();
    return input && input->GetMouseButton(button);
}

bool Input_GetMouseButtonDown(int32_t button)
{
    CheckMouseButton(button);
    const InputManager* input = GetInputManagerPtr();
    return input && input->GetMouseButtonDown(button);
}

bool Input_GetMouseButtonUp(int32_t button)
{
    CheckMouseButton(button);
    const InputManager* input = GetInputManagerPtr();
    return input && input->GetMouseButtonUp(button);
}

// The vector is returned through a pointer to the script's storage. The mouse has no depth, so z
// is 0, and without an input manager the whole vector is zero.
void Input_MousePosition(OrvanEngine::Vector3* out)
{
    const InputManager* input = GetInputManagerPtr();
    const Vector2f p = input ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
    *out = OrvanEngine::Vector3(p.x, p.y, 0.0f);
}

void Input_MouseScrollDelta(OrvanEngine::Vector2* out)
{
    const InputManager* input = GetInputManagerPtr();
    const Vector2f d = input ? input->GetMouseScrollDelta() : Vector2f(0.0f, 0.0f);
    *out = OrvanEngine::Vector2(d.x, d.y);
}

// This fixed answer does not switch off the mouse calls above, which still read the input manager.
bool Input_MousePresent() { return false; }
bool Input_TouchSupported() { return true; }
int32_t Input_TouchCount() { return static_cast<int32_t>(GetTouchCount()); }

void Input_GetTouch(int32_t index, OrvanEngine::Touch* out)
{
    // The sign is tested before the cast, so the unsigned comparison only sees values the cast
    // leaves unchanged. With two touches, 0 and 1 pass and 2 raises.
    if (index < 0 || static_cast<unsigned>(index) >= GetTouchCount())
        OrvanEngine::RaiseArgumentException("Index out of bounds.");
    ::Touch touch;
    // An index in range can still be refused by the touch table, which is reported as an internal
    // error and not as a wrong argument.
    if (!GetTouch(static_cast<unsigned>(index), touch))
        OrvanEngine::RaiseOrvanException("Internal error.");
    // The bytes are copied as a block, so both structs need the same layout. This compares only
    // their sizes: a reordering of fields would pass, so change the two together.
    static_assert(sizeof(::Touch) == sizeof(OrvanEngine::Touch));
    std::memcpy(out, &touch, sizeof(touch));
}

void Input_SetIMECompositionMode(int32_t mode)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetIMECompositionMode(mode);
}

Ref<String> Input_CompositionString()
{
    const InputManager* input = GetInputManagerPtr();
    // Without an input manager the script reads an empty composition, the same as when nothing is
    // being composed.
    return ScriptingStringNew(input ? input->GetCompositionString().c_str() : "");
}

void Input_SetCompositionCursorPos(const OrvanEngine::Vector2* position)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetCompositionCursorPos(Vector2f(position->x, position->y));
}
} // namespace

void RegisterInputBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.Input::GetKeyInt", &Input_GetKey);
    RegisterInternalCall("OrvanEngine.Input::GetKeyDownInt", &Input_GetKeyDown);
    RegisterInternalCall("OrvanEngine.Input::GetKeyUpInt", &Input_GetKeyUp);
    RegisterInternalCall("OrvanEngine.Input::GetKeyDownString", &Input_GetKeyDownString);
    RegisterInternalCall("OrvanEngine.Input::GetAxis", &Input_GetAxis);
    RegisterInternalCall("OrvanEngine.Input::GetAxisRaw", &Input_GetAxisRaw);
    RegisterInternalCall("OrvanEngine.Input::GetButtonDown", &Input_GetButtonDown);
    RegisterInternalCall("OrvanEngine.Input::GetMouseButton", &Input_GetMouseButton);
    RegisterInternalCall("OrvanEngine.Input::GetMouseButtonDown", &Input_GetMouseButtonDown);
    RegisterInternalCall("OrvanEngine.Input::GetMouseButtonUp", &Input_GetMouseButtonUp);
    // The names that start with INTERNAL_ are the calls that pass a struct by pointer: the two
    // mouse vectors, the touch and the cursor position.
    RegisterInternalCall("OrvanEngine.Input::INTERNAL_get_mousePosition", &Input_MousePosition);
    RegisterInternalCall("OrvanEngine.Input::INTERNAL_get_mouseScrollDelta", &Input_MouseScrollDelta);
    RegisterInternalCall("OrvanEngine.Input::get_mousePresent", &Input_MousePresent);
    RegisterInternalCall("OrvanEngine.Input::get_touchCount", &Input_TouchCount);
    RegisterInternalCall("OrvanEngine.Input::INTERNAL_CALL_GetTouch", &Input_GetTouch);
    RegisterInternalCall("OrvanEngine.Input::get_touchSupported", &Input_TouchSupported);
    RegisterInternalCall("OrvanEngine.Input::set_imeCompositionMode", &Input_SetIMECompositionMode);
    RegisterInternalCall("OrvanEngine.Input::get_compositionString", &Input_CompositionString);
    RegisterInternalCall("OrvanEngine.Input::INTERNAL_set_compositionCursorPos", &Input_SetCompositionCursorPos);
}
