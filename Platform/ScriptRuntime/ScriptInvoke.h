#pragma once
// The one path from native code into script methods, and the script call stack.
//
// InvokeScriptMethod holds its target and its object arguments for the whole
// call (so a method that destroys its own object, or drops the last reference to
// an argument, keeps running on live memory), pushes a frame on the calling
// thread's script stack, and catches every exception: a script exception is
// stored in the slot as it is, any other C++ exception is wrapped as a
// System.Exception. Nothing unwinds past it.
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace OrvanEngine
{
struct ScriptMethod;
class ExceptionObject;

// Calls the method. Raw form (convert false): a scalar or struct argument is the
// address of its value, an object the object itself. Converting form: every
// argument is a script object; boxed values are unboxed for value parameters.
// On an exception the result is null and *exception holds it (when given).
Ref<ScriptObject> InvokeScriptMethod(const ScriptMethod* method, ScriptObject* target, void** args, Ref<ExceptionObject>* exception, bool convert = false);

// One frame for a run of per-frame callbacks made one after another (the update
// lists): each Call takes the frame over with its method and target, exactly as
// InvokeScriptMethod's own frame would be, without pushing and popping a frame a
// call. Only methods with a voidMember; nothing but the calls may run inside the
// run (close it before logging or calling anything else).
class ScriptCallbackRun
{
public:
    ScriptCallbackRun();
    ~ScriptCallbackRun();
    ScriptCallbackRun(const ScriptCallbackRun&) = delete;
    ScriptCallbackRun& operator=(const ScriptCallbackRun&) = delete;
    // False when the call raised; *exception then holds what it raised.
    bool Call(const ScriptMethod* method, ScriptObject* target, Ref<ExceptionObject>* exception);

private:
    int m_Depth;
};

// The calling thread's script frames: a fixed block per thread (no allocation
// on the call path), deeper frames spill into a vector. A frame pins its target
// and its object arguments: an object whose last reference goes while a frame
// of its own thread pins it is freed when the last such frame ends.
namespace scriptframes
{
constexpr int kInlineFrames = 256;
struct Frame
{
    const ScriptMethod* method;
    ScriptObject* target;
    void** args;
    bool convert;
};
struct FrameStack
{
    Frame frames[kInlineFrames];
    int depth;
    int pending; // objects waiting for their pinning frames to end
};
extern __thread FrameStack t_Stack;
void PushSpilled(const Frame& f);
void Pop();
} // namespace scriptframes

// One frame of a method, innermost last, for code that runs script code itself
// (a coroutine's step): pushed and popped inline.
class ScriptFrameScope
{
public:
    explicit ScriptFrameScope(const ScriptMethod* method)
    {
        scriptframes::FrameStack& s = scriptframes::t_Stack;
        if (s.depth < scriptframes::kInlineFrames) [[likely]]
            s.frames[s.depth++] = scriptframes::Frame{method, nullptr, nullptr, false};
        else
            scriptframes::PushSpilled(scriptframes::Frame{method, nullptr, nullptr, false});
    }
    ~ScriptFrameScope()
    {
        scriptframes::FrameStack& s = scriptframes::t_Stack;
        if (s.pending == 0 && s.depth <= scriptframes::kInlineFrames) [[likely]]
            --s.depth;
        else
            scriptframes::Pop();
    }
    ScriptFrameScope(const ScriptFrameScope&) = delete;
    ScriptFrameScope& operator=(const ScriptFrameScope&) = delete;
};
// "Ns.Class:Method (System.Int32,System.String)" for one frame.
std::string FormatScriptFrame(const ScriptMethod* method);
// The current stack as text: one frame a line, innermost first, each ending in "\n".
std::string CurrentScriptStackTrace();
std::vector<std::string> CaptureScriptFrames();
// The current stack's methods, innermost first (frames pushed without one are left out).
std::vector<const ScriptMethod*> CaptureScriptFrameMethods();
int32_t CurrentScriptFrameDepth();

// Threads attached to the runtime (the main thread, the loading thread).
void AttachCurrentThreadToScriptRuntime();
void DetachCurrentThreadFromScriptRuntime();
bool IsCurrentThreadAttachedToScriptRuntime();
} // namespace OrvanEngine
