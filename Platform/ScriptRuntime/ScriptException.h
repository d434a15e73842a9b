#pragma once
// Script exceptions.
//
// A script exception is a script object (ExceptionObject, class System.Exception
// or a subclass) thrown inside a C++ exception (ScriptException or one of the
// C++ classes below, picked by the script class) so that game code can catch it
// by type. The one invocation path catches everything at the boundary; engine
// code between a raise and the script caller unwinds through RAII.
#include <cstdarg>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ScriptRuntime/ScriptObject.h"

#if defined(__GNUC__)
#define ORVAN_SCRIPT_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define ORVAN_SCRIPT_PRINTF(f, a)
#endif

namespace OrvanEngine
{
class String;
struct ScriptMethod;

// System.Exception's fields.
class ExceptionObject : public ScriptObject
{
public:
    Ref<String> _message;
    Ref<String> _paramName;
    Ref<ExceptionObject> _innerException;
    // The script frames at the raise, innermost first ("Ns.Class:Method ()").
    std::vector<std::string> capturedFrames;
    int32_t hresult = -2146233088;

    std::string GetMessage() const;
    std::string GetParamName() const;
    // The stack-trace text: one frame a line, innermost first.
    std::string GetStackTrace() const;
};

class ScriptException : public std::exception
{
public:
    explicit ScriptException(Ref<ExceptionObject> object);
    const char* what() const noexcept override { return m_What.c_str(); }
    const Ref<ExceptionObject>& Object() const noexcept { return m_Object; }
    const ScriptClass* GetScriptClass() const noexcept;

private:
    Ref<ExceptionObject> m_Object;
    std::string m_What;
};

// The C++ types of the standard classes; catching one of them catches that
// script class and its subclasses.
#define ORVAN_SCRIPT_EXCEPTION_TYPE(Name, Base) \
    class Name : public Base                    \
    {                                           \
    public:                                     \
        using Base::Base;                       \
    };
ORVAN_SCRIPT_EXCEPTION_TYPE(SystemException, ScriptException)
ORVAN_SCRIPT_EXCEPTION_TYPE(NullReferenceException, SystemException)
ORVAN_SCRIPT_EXCEPTION_TYPE(ArgumentException, SystemException)
ORVAN_SCRIPT_EXCEPTION_TYPE(ArgumentNullException, ArgumentException)
ORVAN_SCRIPT_EXCEPTION_TYPE(ArgumentOutOfRangeException, ArgumentException)
ORVAN_SCRIPT_EXCEPTION_TYPE(InvalidCastException, SystemException)
ORVAN_SCRIPT_EXCEPTION_TYPE(IndexOutOfRangeException, SystemException)
ORVAN_SCRIPT_EXCEPTION_TYPE(KeyNotFoundException, SystemException)
ORVAN_SCRIPT_EXCEPTION_TYPE(InvalidOperationException, SystemException)
ORVAN_SCRIPT_EXCEPTION_TYPE(ObjectDisposedException, InvalidOperationException)
ORVAN_SCRIPT_EXCEPTION_TYPE(SecurityException, SystemException)
ORVAN_SCRIPT_EXCEPTION_TYPE(MissingMethodException, SystemException)
ORVAN_SCRIPT_EXCEPTION_TYPE(FormatException, SystemException)
ORVAN_SCRIPT_EXCEPTION_TYPE(NotSupportedException, SystemException)
ORVAN_SCRIPT_EXCEPTION_TYPE(OverflowException, SystemException)
ORVAN_SCRIPT_EXCEPTION_TYPE(OrvanException, SystemException)
#undef ORVAN_SCRIPT_EXCEPTION_TYPE

// A new exception object of the class, message set, the current script frames
// captured. A class that is not an exception class gives System.Exception.
Ref<ExceptionObject> NewExceptionObject(const ScriptClass* klass, std::string_view message);
// Throws the object inside the C++ type of its nearest standard class.
[[noreturn]] void ThrowScriptException(Ref<ExceptionObject> object);
// Wraps a C++ exception that is not a script exception (what() as message).
Ref<ExceptionObject> WrapNativeException(const std::exception_ptr& e);

// The runtime's unhandled-exception event: handlers run in subscription order
// when a script exception reaches the top of a thread (RunScriptThreadEntry) or
// of the program. A handler's own exception is dropped.
using UnhandledExceptionHandlerFunction = void (*)(const Ref<ExceptionObject>& exception);
void SubscribeUnhandledException(UnhandledExceptionHandlerFunction handler);
void UnsubscribeAllUnhandledException();
void RaiseUnhandledExceptionEvent(const Ref<ExceptionObject>& exception);
// Runs a thread's body; a script exception that escapes it raises the event.
void RunScriptThreadEntry(void (*body)(void*), void* user);

// ---- Raising from native code ------------------------------------------------
// The message is laid out printf-style into 5,120 bytes (at most 5,119 kept, cut
// before an incomplete UTF-8 sequence); script text goes in as a value, never as
// the format.
constexpr size_t kRaiseMessageBufferSize = 5120;
std::string FormatRaiseMessage(const char* format, va_list args);

[[noreturn]] void RaiseOrvanException(const char* format, ...) ORVAN_SCRIPT_PRINTF(1, 2);
[[noreturn]] void RaiseOutOfRangeException(const char* format, ...) ORVAN_SCRIPT_PRINTF(1, 2);
[[noreturn]] void RaiseNullException(const char* format, ...) ORVAN_SCRIPT_PRINTF(1, 2);
[[noreturn]] void RaiseArgumentException(const char* format, ...) ORVAN_SCRIPT_PRINTF(1, 2);
[[noreturn]] void RaiseInvalidOperationException(const char* format, ...) ORVAN_SCRIPT_PRINTF(1, 2);
[[noreturn]] void RaiseInvalidCastException(const char* format, ...) ORVAN_SCRIPT_PRINTF(1, 2);
[[noreturn]] void RaiseSecurityException(const char* format, ...) ORVAN_SCRIPT_PRINTF(1, 2);
[[noreturn]] void RaiseArgumentNullException(const char* paramName);
// "Cannot access a disposed object." naming the object.
[[noreturn]] void RaiseObjectDisposedException(const char* objectName);
// The native object behind a script object is gone: NullReferenceException, empty text.
[[noreturn]] void RaiseNullExceptionForDeadObject(const ScriptObject* object);
// Raises the class of that namespace and name from the image (core library
// when the image name is null), with a preformatted message.
[[noreturn]] void RaiseScriptException(const char* imageName, const char* nameSpace, const char* name, std::string_view message);
[[noreturn]] void RaiseMissingMethodException(std::string_view signature);

[[noreturn]] void RaiseRequireNonNull();
// The value unchanged, or NullReferenceException("(null)") when it is null.
template <class T>
T* ScriptingRequireNonNull(T* value)
{
    if (!value)
        RaiseRequireNonNull();
    return value;
}
inline uintptr_t ScriptingRequireNonNullWord(uintptr_t value)
{
    if (!value)
        RaiseRequireNonNull();
    return value;
}

// The image that holds OrvanException: the engine's script API assembly, the
// first assembly the scripting manager names. Defaults to "OrvanEngine.dll".
void SetOrvanExceptionImageName(std::string_view imageName);
} // namespace OrvanEngine
