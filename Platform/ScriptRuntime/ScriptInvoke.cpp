/*
 * Calls script methods for native code and keeps the calling thread's stack of frames, which also
 * serves stack traces. A call pushes a frame, runs the method through its member pointer or thunk,
 * and pops the frame on both the normal and the exception path. An object whose count reaches zero
 * while a frame refers to it is marked pending instead of freed, and popping frames looks for such
 * objects again. All this state is per thread, so pushes and pops must balance on one thread.
 */
#include "Platform/ScriptRuntime/ScriptInvoke.h"

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace OrvanEngine
{
namespace
{
constexpr int kMaxInvokeArguments = 16;
using scriptframes::Frame;
using scriptframes::FrameStack;
using scriptframes::kInlineFrames;
using scriptframes::t_Stack;
// Frames from index 256 up; null until this thread first goes that deep.
thread_local std::vector<Frame>* t_Spill;
thread_local bool t_Attached = false;

[[gnu::noinline]] void SpillFrame(const Frame& f)
{
    if (!t_Spill)
        t_Spill = new std::vector<Frame>();
    t_Spill->push_back(f);
}

// Depth 255 fills the last inline frame and depth 256 becomes spill entry 0. The depth rises only
// once the frame is stored, so a failed spill allocation leaves it unchanged.
inline void PushFrame(const ScriptMethod* m, ScriptObject* target = nullptr, void** args = nullptr, bool convert = false)
{
    FrameStack& s = t_Stack;
    if (s.depth < kInlineFrames) [[likely]]
        s.frames[s.depth] = Frame{m, target, args, convert};
    else
        SpillFrame(Frame{m, target, args, convert});
    ++s.depth;
}

const Frame& FrameAt(int i)
{
    return i < kInlineFrames ? t_Stack.frames[i] : (*t_Spill)[static_cast<size_t>(i - kInlineFrames)];
}

// Tells whether a raw argument slot holds an object. Value and by-reference parameters pass an
// address, which must not be read as a ScriptObject.
bool IsReferenceParameterType(ScriptType t)
{
    return t && !t->byRef && !t->IsValueType();
}

bool FramePins(const Frame& f, const ScriptObject* o)
{
    if (f.target == o)
        return true;
    if (!f.args || !f.method)
        return false;
    const size_t n = f.method->params.size();
    for (size_t k = 0; k < n; ++k)
        if ((f.convert || IsReferenceParameterType(f.method->params[k])) && f.args[k] == o)
            return true;
    return false;
}

bool PinnedByFrames(const ScriptObject* o, int depth)
{
    for (int i = 0; i < depth; ++i)
        if (FramePins(FrameAt(i), o))
            return true;
    return false;
}

// Something may have retained the object while it was pending, so it is freed only if its count is
// still zero. Otherwise clearing the mark lets its next last release take the usual path.
void ReleaseIfUnpinned(ScriptObject* o, int depth)
{
    if (!o || !o->IsPendingDestroy() || PinnedByFrames(o, depth))
        return;
    --t_Stack.pending;
    o->ClearPendingDestroy();
    if (o->GetRefCount() == 0)
        o->FreeUnreferenced();
}

[[gnu::noinline]] void ReleasePendingOf(const Frame& f, int depth)
{
    ReleaseIfUnpinned(f.target, depth);
    if (!f.args || !f.method)
        return;
    const size_t n = f.method->params.size();
    for (size_t k = 0; k < n; ++k)
        if (f.convert || IsReferenceParameterType(f.method->params[k]))
            ReleaseIfUnpinned(static_cast<ScriptObject*>(f.args[k]), depth);
}

inline void PopFrame()
{
    FrameStack& s = t_Stack;
    // Lowered first, so the search for other pins leaves out the ending frame. With two nested
    // calls on one object, the inner pop still finds frame 0 and keeps the object pending; the
    // outer pop searches no frames and frees it.
    const int depth = --s.depth;
    if (s.pending) [[unlikely]]
        ReleasePendingOf(FrameAt(depth), depth);
    if (depth >= kInlineFrames) [[unlikely]]
        t_Spill->pop_back();
}
} // namespace

// Asked by DestroyUnreferenced when a count reaches zero. On true the caller marks the object, and
// that mark keeps a second drop to zero from being counted again; ReleaseIfUnpinned takes the
// count back.
bool DeferDestroyWhilePinned(const ScriptObject* object)
{
    if (!PinnedByFrames(object, t_Stack.depth))
        return false;
    ++t_Stack.pending;
    return true;
}

// Zero-initialised for each thread, so depth and pending start at 0 without any set-up call.
__thread scriptframes::FrameStack scriptframes::t_Stack;

void scriptframes::PushSpilled(const Frame& f)
{
    PushFrame(f.method, f.target, f.args, f.convert);
}

// The slow end of a ScriptFrameScope, for when objects are pending or the frame lies in the spill
// vector.
void scriptframes::Pop()
{
    PopFrame();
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

// Keeps one entry per frame: a frame without a method gives an empty string, and so a blank line
// in the trace.
std::vector<std::string> CaptureScriptFrames()
{
    std::vector<std::string> frames;
    frames.reserve(static_cast<size_t>(t_Stack.depth));
    for (int i = t_Stack.depth - 1; i >= 0; --i)
        frames.push_back(FormatScriptFrame(FrameAt(i).method));
    return frames;
}

std::vector<const ScriptMethod*> CaptureScriptFrameMethods()
{
    std::vector<const ScriptMethod*> methods;
    methods.reserve(static_cast<size_t>(t_Stack.depth));
    for (int i = t_Stack.depth - 1; i >= 0; --i)
        if (const ScriptMethod* m = FrameAt(i).method)
            methods.push_back(m);
    return methods;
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

// Counts frames without a method too, so it can exceed the size of CaptureScriptFrameMethods.
int32_t CurrentScriptFrameDepth()
{
    return t_Stack.depth;
}

// Sets a plain flag, not a count: one detach undoes several attaches. Invoking a method does not
// consult it.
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

namespace
{
// Must run inside a catch block, where std::current_exception has something to return. The null
// result lets a handler return this call directly.
[[gnu::noinline]] Ref<ScriptObject> Caught(Ref<ExceptionObject>* exception)
{
    Ref<ExceptionObject> e = WrapNativeException(std::current_exception());
    if (exception)
        *exception = std::move(e);
    return nullptr;
}
} // namespace

namespace
{
[[gnu::noinline]] Ref<ScriptObject> InvokeWithArguments(const ScriptMethod* method, ScriptObject* target, void** args, Ref<ExceptionObject>* exception, bool convert)
{
    const size_t count = method->params.size();
    void* converted[kMaxInvokeArguments];
    // Argument errors are raised inside the try before any frame exists; the handler must then not
    // pop a caller's frame.
    bool pushed = false;
    try
    {
        // Checked before the loop to keep writes inside converted: 16 arguments fit, 17 raise.
        if (count > kMaxInvokeArguments)
            RaiseArgumentException("Too many arguments (%d) for %s", static_cast<int>(count), method->name.c_str());
        for (size_t i = 0; i < count; ++i)
        {
            ScriptType t = method->params[i];
            void* a = args ? args[i] : nullptr;
            if (convert && t && (t->IsValueType() || t->byRef))
            {
                // A boxed argument: its value's address.
                a = a ? Unbox(static_cast<ScriptObject*>(a)) : nullptr;
                if (!a)
                    RaiseArgumentException("Object of type 'null' cannot be converted to type '%s'.", ScriptTypeName(t).c_str());
            }
            converted[i] = a;
        }
        // The frame gets the original args, not converted: after unboxing, converted holds
        // addresses inside the boxes, which would never match the objects to pin.
        PushFrame(method, target, args, convert);
        pushed = true;
        // Held in a Ref before the pop. If the method returns its own target after the last other
        // reference went, this count makes the pop clear the pending mark without freeing it.
        Ref<ScriptObject> result = method->thunk(*method, target, converted);
        PopFrame();
        return result;
    }
    catch (...)
    {
        if (pushed)
            PopFrame();
        return Caught(exception);
    }
}
} // namespace

// Remembers the index of its frame before pushing it; Call rewrites the frame at that index.
ScriptCallbackRun::ScriptCallbackRun() : m_Depth(t_Stack.depth)
{
    PushFrame(nullptr);
}

ScriptCallbackRun::~ScriptCallbackRun()
{
    PopFrame();
}

// The method must have a voidMember and the target must not be null, as neither is checked here.
// Unlike InvokeScriptMethod, a successful call leaves *exception as it was.
bool ScriptCallbackRun::Call(const ScriptMethod* method, ScriptObject* target, Ref<ExceptionObject>* exception)
{
    if (m_Depth < kInlineFrames) [[likely]]
    {
        // The args and convert members keep the null and false from the constructor's push, so
        // only the target is pinned.
        Frame& frame = t_Stack.frames[m_Depth];
        frame.method = method;
        frame.target = target;
    }
    else
        (*t_Spill)[static_cast<size_t>(m_Depth - kInlineFrames)] = Frame{method, target, nullptr, false};
    try
    {
        (target->*method->voidMember)();
    }
    catch (...)
    {
        // As InvokeScriptMethod: the call's frame ends before the exception is wrapped.
        PopFrame();
        Caught(exception);
        // Puts an empty frame back at the same index, for the next Call to fill or the destructor
        // to pop.
        PushFrame(nullptr);
        return false;
    }
    // What popping this call's own frame would release.
    if (t_Stack.pending) [[unlikely]]
    {
        Frame& frame = m_Depth < kInlineFrames ? t_Stack.frames[m_Depth] : (*t_Spill)[static_cast<size_t>(m_Depth - kInlineFrames)];
        // Copied because the target is cleared in the stack before the release, so that this frame
        // no longer pins it while destructors run.
        const Frame done = frame;
        frame.target = nullptr;
        ReleasePendingOf(done, m_Depth);
    }
    return true;
}

// Picks one of three routes: the direct member call, the thunk with arguments, or the thunk
// without. Null is also the result of a void method, a null method or a missing thunk, so failure
// shows only in *exception.
Ref<ScriptObject> InvokeScriptMethod(const ScriptMethod* method, ScriptObject* target, void** args, Ref<ExceptionObject>* exception, bool convert)
{
    if (exception && !exception->IsNullReference())
        *exception = nullptr;
    if (!method) [[unlikely]]
        return nullptr;
    // With a null target the call goes on to the thunk, where CallMember tests for it.
    if (method->voidMember && target) [[likely]]
    {
        // The per-frame callbacks: a member without parameters or result, called
        // straight (the thunk would only add a second indirect call). The frame
        // pins the target for the whole call (the method may destroy its object).
        PushFrame(method, target);
        try
        {
            (target->*method->voidMember)();
        }
        catch (...)
        {
            PopFrame();
            return Caught(exception);
        }
        PopFrame();
        return nullptr;
    }
    if (!method->thunk) [[unlikely]]
        return nullptr;
    if (!method->params.empty())
        return InvokeWithArguments(method, target, args, exception, convert);
    // The common callback: no arguments. The frame pins the target for the whole
    // call (the method may destroy its own object).
    PushFrame(method, target);
    try
    {
        Ref<ScriptObject> result = method->thunk(*method, target, nullptr);
        PopFrame();
        return result;
    }
    catch (...)
    {
        PopFrame();
        return Caught(exception);
    }
}
} // namespace OrvanEngine
