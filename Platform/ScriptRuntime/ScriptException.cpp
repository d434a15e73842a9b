/*
 * Builds script exception objects and throws them inside matching C++ exceptions, and turns
 * escaping C++ exceptions back into script objects. The Raise functions format a message, look up
 * a class, and pass through NewExceptionObject to ThrowScriptException, which picks the C++ type
 * by walking the script class's parents. At the top of a thread, RunScriptThreadEntry catches what
 * is left, wraps it and hands it to the subscribed handlers. The handler list and the name of the
 * image holding OrvanException are shared between threads, each under its own mutex.
 */
#include "Platform/ScriptRuntime/ScriptException.h"

#include <cstdio>
#include <mutex>
#include <typeinfo>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine
{
namespace
{
std::mutex s_ImageNameLock;
std::string s_OrvanExceptionImage = kEngineImageName;

std::string OrvanExceptionImageName()
{
    // Returns a copy, so the lock is released before the caller formats or throws anything.
    std::lock_guard<std::mutex> guard(s_ImageNameLock);
    return s_OrvanExceptionImage;
}

// Cuts before an incomplete UTF-8 sequence at the end of the kept text.
size_t CompleteUTF8Prefix(const char* text, size_t length)
{
    // Steps back over at most three continuation bytes to reach the lead byte, since a UTF-8
    // sequence has no more than three after its lead.
    size_t start = length;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80 && length - start < 3)
        --start;
    if (start == 0)
        return length;
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    size_t need = 1;
    if (lead >= 0xF0)
        need = 4;
    else if (lead >= 0xE0)
        need = 3;
    else if (lead >= 0xC0)
        need = 2;
    else
        return length; // ASCII or a stray continuation byte: nothing to cut
    // Counts the bytes present from the lead on. If 10 bytes end in E2 82, start stops at 9, the
    // lead E2 at index 8 needs 3 bytes and only 2 are there, so 8 is returned and both are cut.
    const size_t have = length - (start - 1);
    return have < need ? start - 1 : length;
}

} // namespace

std::string ExceptionObject::GetMessage() const
{
    return ToUTF8(_message);
}

std::string ExceptionObject::GetParamName() const
{
    return ToUTF8(_paramName);
}

std::string ExceptionObject::GetStackTrace() const
{
    std::string text;
    // Each frame is followed by a newline, the last one too. No captured frames gives an empty
    // string.
    for (const std::string& frame : capturedFrames)
    {
        text += frame;
        text += '\n';
    }
    return text;
}

ScriptException::ScriptException(Ref<ExceptionObject> object) : m_Object(std::move(object))
{
    // The text is converted once and kept, because what() returns a pointer that must stay valid
    // as long as the exception does. A later change to _message does not show in what(). A null
    // object leaves the text empty.
    if (m_Object.Get())
        m_What = m_Object.Get()->GetMessage();
}

const ScriptClass* ScriptException::GetScriptClass() const noexcept
{
    return m_Object.Get() ? m_Object.Get()->GetScriptClass() : nullptr;
}

// The result is not null, whatever the class: callers such as RaiseScriptException write to it
// without checking.
Ref<ExceptionObject> NewExceptionObject(const ScriptClass* klass, std::string_view message)
{
    const ScriptClass* exception = GetCoreScriptClass(kCoreException);
    // A failed class lookup ends up here as null, so the raise still goes ahead, as
    // System.Exception with the intended message.
    if (!klass || !ScriptClassHasParent(klass, exception))
        klass = exception;
    ScriptObject* raw = klass->create ? klass->create() : nullptr;
    Ref<ExceptionObject> e(dynamic_cast<ExceptionObject*>(raw));
    // Reached when the class has no create function or creates something other than an
    // ExceptionObject. The Ref is empty then and does not own raw, so raw is deleted here. The
    // plain object that replaces it still gets the requested script class below.
    if (!e.Get())
    {
        delete raw;
        e = Ref<ExceptionObject>(new ExceptionObject());
    }
    e.Get()->SetScriptClassInternal(klass);
    e.Get()->_message = String::New(message);
    // Frames are taken when the object is made, not when it is thrown, so throwing the same object
    // again keeps its first trace.
    e.Get()->capturedFrames = CaptureScriptFrames();
    return e;
}

void ThrowScriptException(Ref<ExceptionObject> object)
{
    // Starts at the object's own class and stops at the first thrower found. A class without one
    // that derives from System.ArgumentException is thus thrown as the C++ ArgumentException and
    // keeps its own script class in the object.
    for (const ScriptClass* k = object.Get() ? object.Get()->GetScriptClass() : nullptr; k; k = k->parent)
        if (k->throwNative)
            k->throwNative(object); // does not return
    // Reached for a null object or when no class in the chain has a thrower. The object is moved
    // only here, since the loop above still needs it.
    throw ScriptException(std::move(object));
}

Ref<ExceptionObject> WrapNativeException(const std::exception_ptr& e)
{
    try
    {
        // Rethrowing is the way to get at the type behind an exception_ptr. The pointer must not
        // be null.
        std::rethrow_exception(e);
    }
    catch (const ScriptException& s)
    {
        // A script exception gives back its own object, with its class, message and frames intact.
        // This clause has to come before std::exception, which is a base of ScriptException and
        // would match first.
        return s.Object();
    }
    catch (const std::exception& s)
    {
        return NewExceptionObject(GetCoreScriptClass(kCoreException), s.what());
    }
    catch (...)
    {
        return NewExceptionObject(GetCoreScriptClass(kCoreException), "unknown native exception");
    }
}

std::string FormatRaiseMessage(const char* format, va_list args)
{
    char buffer[kRaiseMessageBufferSize];
    va_list copy;
    // Formatting consumes a va_list, so it works on a copy and the caller's list is left for the
    // caller to end.
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    // vsnprintf returns the length the whole text would have had, not what it wrote. For a text of
    // 6,000 bytes n is 6000, and the length is brought back to the 5,119 bytes in the buffer, less
    // any cut sequence. A negative n is a formatting error and gives an empty message.
    size_t length = static_cast<size_t>(n);
    if (length >= sizeof(buffer))
        length = CompleteUTF8Prefix(buffer, sizeof(buffer) - 1);
    return std::string(buffer, length);
}

void RaiseScriptException(const char* imageName, const char* nameSpace, const char* name, std::string_view message)
{
    const ScriptImage* image = imageName ? FindScriptImage(imageName) : &GetCoreLibraryImage();
    const ScriptClass* klass = FindClassInImage(image, nameSpace, name);
    Ref<ExceptionObject> e = NewExceptionObject(klass, message);
    // The test is on the name alone, whatever the image or namespace. If the class was not found,
    // the object is a System.Exception and keeps the default hresult.
    if (klass && std::string_view(name) == "OrvanException")
        e.Get()->hresult = -2147467261;
    ThrowScriptException(std::move(e));
}

void RaiseOrvanException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string image = OrvanExceptionImageName();
    const std::string message = FormatRaiseMessage(format, args);
    // The list is ended before the raise, because control does not come back from it.
    va_end(args);
    RaiseScriptException(image.c_str(), "OrvanEngine", "OrvanException", message);
}

// Stamps out the raisers that differ only in class. The null image name selects the core library.
#define ORVAN_DEFINE_RAISE(Function, Namespace, Name)                  \
    void Function(const char* format, ...)                              \
    {                                                                   \
        va_list args;                                                   \
        va_start(args, format);                                         \
        const std::string message = FormatRaiseMessage(format, args);   \
        va_end(args);                                                   \
        RaiseScriptException(nullptr, Namespace, Name, message);        \
    }
// Despite the function's name, the class raised is IndexOutOfRangeException, not
// ArgumentOutOfRangeException.
ORVAN_DEFINE_RAISE(RaiseOutOfRangeException, "System", "IndexOutOfRangeException")
ORVAN_DEFINE_RAISE(RaiseNullException, "System", "NullReferenceException")
ORVAN_DEFINE_RAISE(RaiseArgumentException, "System", "ArgumentException")
ORVAN_DEFINE_RAISE(RaiseInvalidOperationException, "System", "InvalidOperationException")
ORVAN_DEFINE_RAISE(RaiseInvalidCastException, "System", "InvalidCastException")
ORVAN_DEFINE_RAISE(RaiseSecurityException, "System.Security", "SecurityException")
#undef ORVAN_DEFINE_RAISE

void RaiseArgumentNullException(const char* paramName)
{
    // Does the steps of RaiseScriptException itself, since _paramName must be set between making
    // the object and throwing it. The parameter name is kept apart from the message.
    const ScriptClass* klass = FindClassInImage(&GetCoreLibraryImage(), "System", "ArgumentNullException");
    Ref<ExceptionObject> e = NewExceptionObject(klass, "Value cannot be null.");
    e.Get()->_paramName = String::New(paramName ? paramName : "");
    ThrowScriptException(std::move(e));
}

void RaiseObjectDisposedException(const char* objectName)
{
    std::string message = "Cannot access a disposed object.\nObject name: '";
    message += objectName ? objectName : "";
    message += "'.";
    RaiseScriptException(nullptr, "System", "ObjectDisposedException", message);
}

void RaiseNullExceptionForDeadObject(const ScriptObject*)
{
    RaiseScriptException(nullptr, "System", "NullReferenceException", "");
}

void RaiseRequireNonNull()
{
    RaiseScriptException(nullptr, "System", "NullReferenceException", "(null)");
}

void RaiseMissingMethodException(std::string_view signature)
{
    RaiseScriptException(nullptr, "System", "MissingMethodException", signature);
}

namespace
{
std::mutex s_UnhandledLock;
std::vector<UnhandledExceptionHandlerFunction>& UnhandledHandlers()
{
    // The vector is allocated once and not freed, so it is not destroyed at exit while late code
    // may still reach it.
    static std::vector<UnhandledExceptionHandlerFunction>* h = new std::vector<UnhandledExceptionHandlerFunction>();
    return *h;
}
} // namespace

void SubscribeUnhandledException(UnhandledExceptionHandlerFunction handler)
{
    std::lock_guard<std::mutex> guard(s_UnhandledLock);
    // Duplicates are not filtered: a handler subscribed twice runs twice per event.
    UnhandledHandlers().push_back(handler);
}

void UnsubscribeAllUnhandledException()
{
    std::lock_guard<std::mutex> guard(s_UnhandledLock);
    // An event already under way works on its own copy of the list, so a handler can still be
    // called after this returns.
    UnhandledHandlers().clear();
}

void RaiseUnhandledExceptionEvent(const Ref<ExceptionObject>& exception)
{
    std::vector<UnhandledExceptionHandlerFunction> handlers;
    {
        std::lock_guard<std::mutex> guard(s_UnhandledLock);
        // The handlers run on a copy with the lock released. One that subscribes or unsubscribes
        // from inside its call would otherwise lock the same non-recursive mutex again on the same
        // thread.
        handlers = UnhandledHandlers();
    }
    for (UnhandledExceptionHandlerFunction h : handlers)
    {
        try
        {
            h(exception);
        }
        catch (...)
        {
        }
    }
}

void RunScriptThreadEntry(void (*body)(void*), void* user)
{
    try
    {
        body(user);
    }
    catch (...)
    {
        // Native exceptions are reported too, after being wrapped as System.Exception. The
        // function then returns normally, so the exception does not leave the thread's entry,
        // which would end the program through std::terminate.
        RaiseUnhandledExceptionEvent(WrapNativeException(std::current_exception()));
    }
}

void SetOrvanExceptionImageName(std::string_view imageName)
{
    std::lock_guard<std::mutex> guard(s_ImageNameLock);
    // An empty name restores the default image. Only raises that read the name after this see the
    // change.
    s_OrvanExceptionImage = imageName.empty() ? std::string(kEngineImageName) : std::string(imageName);
}
} // namespace OrvanEngine
