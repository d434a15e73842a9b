/*
 * Forwards input queries to the engine through InternalCall objects bound by full signature
 * strings, turning enums into int32_t and names into script strings on the way. Each binding is a
 * function-local static, built on the first call that reaches it and reused afterwards. Vectors
 * and touches come back through a pointer to a local, and get_touches assembles its array from
 * get_touchCount and GetTouch.
 */
#include "ScriptApi/Input.h"

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine
{
bool Input::GetKey(KeyCode key)
{
    // The template's C++ signature has to agree with the parameter types in the text: the engine
    // entry takes System.Int32, so the enum is cast, and KeyCode::Space travels as 32.
    static InternalCall<bool(int32_t)> ic{"OrvanEngine.Input::GetKeyInt(System.Int32)"};
    return ic(static_cast<int32_t>(key));
}

bool Input::GetKeyDown(KeyCode key)
{
    static InternalCall<bool(int32_t)> ic{"OrvanEngine.Input::GetKeyDownInt(System.Int32)"};
    return ic(static_cast<int32_t>(key));
}

bool Input::GetKeyUp(KeyCode key)
{
    static InternalCall<bool(int32_t)> ic{"OrvanEngine.Input::GetKeyUpInt(System.Int32)"};
    return ic(static_cast<int32_t>(key));
}

bool Input::GetKeyDown(std::string_view name)
{
    static InternalCall<bool(const String*)> ic{"OrvanEngine.Input::GetKeyDownString(System.String)"};
    // The temporary Ref lives until the end of the full expression, so the raw pointer is good for
    // the whole call. Each call makes a new script string.
    return ic(String::New(name).Get());
}

float Input::GetAxis(std::string_view axisName)
{
    static InternalCall<float(const String*)> ic{"OrvanEngine.Input::GetAxis(System.String)"};
    return ic(String::New(axisName).Get());
}

// Makes the script string and hands it to the Ref overload, so both overloads share one binding.
float Input::GetAxisRaw(std::string_view axisName) { return GetAxisRaw(String::New(axisName)); }

float Input::GetAxisRaw(const Ref<String>& axisName)
{
    static InternalCall<float(const String*)> ic{"OrvanEngine.Input::GetAxisRaw(System.String)"};
    return ic(axisName.Get());
}

bool Input::GetButtonDown(std::string_view buttonName) { return GetButtonDown(String::New(buttonName)); }

bool Input::GetButtonDown(const Ref<String>& buttonName)
{
    static InternalCall<bool(const String*)> ic{"OrvanEngine.Input::GetButtonDown(System.String)"};
    return ic(buttonName.Get());
}

bool Input::GetMouseButton(int32_t button)
{
    static InternalCall<bool(int32_t)> ic{"OrvanEngine.Input::GetMouseButton(System.Int32)"};
    return ic(button);
}

bool Input::GetMouseButtonDown(int32_t button)
{
    static InternalCall<bool(int32_t)> ic{"OrvanEngine.Input::GetMouseButtonDown(System.Int32)"};
    return ic(button);
}

bool Input::GetMouseButtonUp(int32_t button)
{
    static InternalCall<bool(int32_t)> ic{"OrvanEngine.Input::GetMouseButtonUp(System.Int32)"};
    return ic(button);
}

Vector3 Input::get_mousePosition()
{
    static InternalCall<void(Vector3*)> ic{"OrvanEngine.Input::INTERNAL_get_mousePosition(OrvanEngine.Vector3&)"};
    Vector3 v{};
    // The engine call returns void; the position arrives through the pointer into v.
    ic(&v);
    return v;
}

Vector2 Input::get_mouseScrollDelta()
{
    static InternalCall<void(Vector2*)> ic{"OrvanEngine.Input::INTERNAL_get_mouseScrollDelta(OrvanEngine.Vector2&)"};
    Vector2 v{};
    ic(&v);
    return v;
}

bool Input::get_mousePresent()
{
    static InternalCall<bool()> ic{"OrvanEngine.Input::get_mousePresent()"};
    return ic();
}

bool Input::get_touchSupported()
{
    static InternalCall<bool()> ic{"OrvanEngine.Input::get_touchSupported()"};
    return ic();
}

int32_t Input::get_touchCount()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.Input::get_touchCount()"};
    return ic();
}

Touch Input::GetTouch(int32_t index)
{
    static InternalCall<void(int32_t, Touch*)> ic{"OrvanEngine.Input::INTERNAL_CALL_GetTouch(System.Int32,OrvanEngine.Touch&)"};
    Touch t{};
    // The index goes to the engine as given; no range is checked on this side.
    ic(index, &t);
    return t;
}

Ref<Array<Touch>> Input::get_touches()
{
    // Read once, so the array length and the loop bound agree even if a later query would answer
    // differently. With a count of 0 the loop does not run and the array has length 0.
    const int32_t n = get_touchCount();
    Ref<Array<Touch>> touches = New<Array<Touch>>(n);
    for (int32_t i = 0; i < n; ++i)
        (*touches)[i] = GetTouch(i);
    return touches;
}

void Input::set_imeCompositionMode(IMECompositionMode mode)
{
    static InternalCall<void(int32_t)> ic{"OrvanEngine.Input::set_imeCompositionMode(OrvanEngine.IMECompositionMode)"};
    ic(static_cast<int32_t>(mode));
}

Ref<String> Input::get_compositionString()
{
    static InternalCall<Ref<String>()> ic{"OrvanEngine.Input::get_compositionString()"};
    return ic();
}

void Input::set_compositionCursorPos(Vector2 position)
{
    static InternalCall<void(const Vector2*)> ic{"OrvanEngine.Input::INTERNAL_set_compositionCursorPos(OrvanEngine.Vector2&)"};
    // Points at this function's own by-value copy, which is gone once the setter returns.
    ic(&position);
}
} // namespace OrvanEngine
