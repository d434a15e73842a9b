#include "Platform/ScriptRuntime/ScriptInvoke.h"

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace OrvanEngine
{
namespace
{
constexpr int kMaxInvokeArguments = 16;
thread_local std::vector<const ScriptMethod*> t_Frames;
thread_local bool t_Attached = false;

bool IsReferenceParameter(ScriptType t)
{
    return t && !t->byRef && !t->IsValueType();
}
} // namespace

ScriptFrameScope::ScriptFrameScope(const ScriptMethod* method)
{
    t_Frames.push_back(method);
}

ScriptFrameScope::~ScriptFrameScope()
{
    t_Frames.pop_back();
}

std::string FormatScriptFrame(const ScriptMethod* method)
{
    if (!method)
        return std::string();
    std::string text = ScriptClassFullName(method->klass);
    text += ':';
    text += method->name;
    text += " (";
    for (size_t i = 0; i < method->params.size(); ++i)
    {
        if (i)
            text += ',';
        text += ScriptTypeName(method->params[i]);
    }
    text += ')';
    return text;
}

std::vector<std::string> CaptureScriptFrames()
{
    std::vector<std::string> frames;
    frames.reserve(t_Frames.size());
    for (auto it = t_Frames.rbegin(); it != t_Frames.rend(); ++it)
        frames.push_back(FormatScriptFrame(*it));
    return frames;
}

std::string CurrentScriptStackTrace()
{
    std::string text;
    for (const std::string& frame : CaptureScriptFrames())
    {
        text += frame;
        text += '\n';
    }
    return text;
}

int32_t CurrentScriptFrameDepth()
{
    return static_cast<int32_t>(t_Frames.size());
}

void AttachCurrentThreadToScriptRuntime()
{
    t_Attached = true;
}

void DetachCurrentThreadFromScriptRuntime()
{
    t_Attached = false;
}

bool IsCurrentThreadAttachedToScriptRuntime()
{
    return t_Attached;
}

Ref<ScriptObject> InvokeScriptMethod(const ScriptMethod* method, ScriptObject* target, void** args, Ref<ExceptionObject>* exception, bool convert)
{
    if (exception)
        *exception = nullptr;
    if (!method || !method->thunk)
        return nullptr;
    const size_t count = method->params.size();
    // Keep the target and the object arguments alive for the whole call: the
    // method may destroy its own object or drop the last reference to one.
    Ref<ScriptObject> keepTarget(target);
    Ref<ScriptObject> keepArgs[kMaxInvokeArguments];
    void* converted[kMaxInvokeArguments];
    try
    {
        if (count > kMaxInvokeArguments)
            RaiseArgumentException("Too many arguments (%d) for %s", static_cast<int>(count), method->name.c_str());
        for (size_t i = 0; i < count; ++i)
        {
            ScriptType t = method->params[i];
            void* a = args ? args[i] : nullptr;
            if (convert && t && (t->IsValueType() || t->byRef))
            {
                // A boxed argument: its value's address.
                keepArgs[i] = Ref<ScriptObject>(static_cast<ScriptObject*>(a));
                a = a ? Unbox(static_cast<ScriptObject*>(a)) : nullptr;
                if (!a)
                    RaiseArgumentException("Object of type 'null' cannot be converted to type '%s'.", ScriptTypeName(t).c_str());
            }
            else if (IsReferenceParameter(t))
                keepArgs[i] = Ref<ScriptObject>(static_cast<ScriptObject*>(a));
            converted[i] = a;
        }
        ScriptFrameScope frame(method);
        return method->thunk(*method, target, converted);
    }
    catch (...)
    {
        Ref<ExceptionObject> e = WrapNativeException(std::current_exception());
        if (exception)
            *exception = std::move(e);
        return nullptr;
    }
}
} // namespace OrvanEngine
