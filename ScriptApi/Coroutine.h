#pragma once
// Coroutines and what they yield.
//
// A coroutine method returns `Enumerator` and is a C++20 coroutine:
//
//     Enumerator FadeOut()
//     {
//         for (int i = 0; i < 10; ++i)
//             co_yield nullptr;                           // next frame
//         co_yield New<WaitForSeconds>(0.5f);             // half a second later
//         co_yield Blink();                               // another coroutine, to its end
//     }
//
// The returned object is a script enumerator (System.Collections.IEnumerator):
// the engine steps it with MoveNext, and its Current tells the engine when to
// take the next step. The first MoveNext runs the body to its first co_yield.
// Locals of a coroutine hold Refs, never raw pointers to script or engine
// objects: the frame outlives the step that made it.
#include <coroutine>
#include <cstdint>
#include <cstddef>
#include <exception>
#include <new>

#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine
{
// OrvanEngine.YieldInstruction and the instructions the engine schedules itself.
class YieldInstruction : public ScriptObject
{
};
class WaitForSeconds final : public YieldInstruction
{
public:
    WaitForSeconds() = default;
    explicit WaitForSeconds(float seconds) : m_Seconds(seconds) {}
    float m_Seconds = 0.0f; // the engine reads this first field
};
class WaitForFixedUpdate final : public YieldInstruction
{
};
class WaitForEndOfFrame final : public YieldInstruction
{
};

// OrvanEngine.Coroutine: the handle StartCoroutine returns; yielding it waits
// for that coroutine to end.
class Coroutine final : public YieldInstruction
{
public:
    Coroutine() = default;
    ~Coroutine() override;
    intptr_t m_Ptr = 0; // the engine's record
};

// OrvanEngine.AsyncOperation: yielding it waits until the operation is done.
class AsyncOperation : public YieldInstruction
{
public:
    ~AsyncOperation() override;
    bool get_isDone() const;
    float get_progress() const;
    int32_t get_priority() const;
    void set_priority(int32_t priority);
    bool get_allowSceneActivation() const;
    void set_allowSceneActivation(bool allow);
    intptr_t m_Ptr = 0; // the engine's operation (counted)
};

// The enumerator of a coroutine method. What a step reads and writes (the
// yielded value, an escaped exception) lives in the frame, beside the resume
// point: stepping a coroutine touches its frame and nothing else of it.
class CoroutineEnumerator final : public ScriptObject, public IEnumerator
{
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type
    {
        Ref<ScriptObject> current;
        std::exception_ptr error;
        // The script object a member coroutine runs on (not held: the engine
        // holds it while the coroutine runs, and a frame stored in its own
        // object's field would otherwise keep both forever).
        const ScriptObject* self = nullptr;

        promise_type() noexcept = default;
        // Made from the coroutine's arguments, *this first for a member. The pick
        // is an overload, not a constraint or a trait: gcc 12 decides those while
        // the member's class is still incomplete and takes the default.
        template <class First, class... Rest>
        explicit promise_type(First& first, Rest&...) noexcept : self(SelfOf(&first))
        {
        }
        static const ScriptObject* SelfOf(const ScriptObject* object) noexcept { return object; }
        static const ScriptObject* SelfOf(const void*) noexcept { return nullptr; }

        // Frames start on a cache line of their own.
        static void* operator new(std::size_t size) { return ::operator new(size, std::align_val_t(64)); }
        static void operator delete(void* frame, std::size_t) noexcept { ::operator delete(frame, std::align_val_t(64)); }

        Ref<CoroutineEnumerator> get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(std::nullptr_t) noexcept
        {
            current = nullptr;
            return {};
        }
        template <class T>
        std::suspend_always yield_value(Ref<T> element) noexcept
        {
            current = Ref<ScriptObject>(element.Get());
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    CoroutineEnumerator() = default;
    ~CoroutineEnumerator() override;
    CoroutineEnumerator(const CoroutineEnumerator&) = delete;
    CoroutineEnumerator& operator=(const CoroutineEnumerator&) = delete;

    // Runs the body to its next co_yield; false once it has ended. An exception
    // the body let out is raised here, and the coroutine is over.
    bool MoveNext() override { return Step(m_Handle); }
    Ref<ScriptObject> get_Current() override { return m_Handle ? m_Handle.promise().current : nullptr; }
    // The body itself, for the engine to step while it holds the enumerator.
    Handle GetHandle() const { return m_Handle; }
    // The object a member coroutine's body runs on; null for other coroutines.
    ScriptObject* GetSelf() const { return m_Handle ? const_cast<ScriptObject*>(m_Handle.promise().self) : nullptr; }
    static bool Step(Handle h)
    {
        if (!h || h.done())
            return false;
        // Asked from inside its own step (the body restarting itself): it is at no
        // yield to go on from, so it answers that it has ended.
        for (const Resuming* r = t_Resuming; r; r = r->outer)
            if (r->frame == h.address()) [[unlikely]]
                return false;
        const Resuming self{h.address(), t_Resuming};
        t_Resuming = &self;
        promise_type& p = h.promise();
        p.current = nullptr;
        h.resume();
        t_Resuming = self.outer;
        if (p.error) [[unlikely]]
            RaiseError(p);
        return !h.done();
    }

private:
    [[noreturn]] static void RaiseError(promise_type& p);
    // The bodies this thread is running, innermost first (kept on the stack of their steps).
    struct Resuming
    {
        const void* frame;
        const Resuming* outer;
    };
    static inline thread_local const Resuming* t_Resuming = nullptr;

    Handle m_Handle;
};
using Enumerator = Ref<CoroutineEnumerator>;
} // namespace OrvanEngine

// Functions returning Enumerator are coroutines of that promise.
template <class... Args>
struct std::coroutine_traits<OrvanEngine::Ref<OrvanEngine::CoroutineEnumerator>, Args...>
{
    using promise_type = OrvanEngine::CoroutineEnumerator::promise_type;
};

namespace OrvanEngine
{

// OrvanEngine.CustomYieldInstruction: waits while keepWaiting is true, checked
// once a frame.
class CustomYieldInstruction : public ScriptObject, public IEnumerator
{
public:
    virtual bool get_keepWaiting() = 0;
    bool MoveNext() override { return get_keepWaiting(); }
    Ref<ScriptObject> get_Current() override { return nullptr; }
};

// OrvanEngine.WaitForSecondsRealtime: waits in real time, whatever the time scale.
class WaitForSecondsRealtime final : public CustomYieldInstruction
{
public:
    WaitForSecondsRealtime() = default;
    explicit WaitForSecondsRealtime(float seconds);
    bool get_keepWaiting() override;

private:
    float m_WaitUntil = 0.0f;
};

// OrvanEngine.SetupCoroutine: the engine's entries for stepping enumerators and
// calling methods by name with converted arguments.
class SetupCoroutine final : public ScriptObject
{
public:
    static bool InvokeMoveNext(Ref<ScriptObject> enumerator);
    // Calls the instance method of that name on the behaviour's class (public or
    // not): without parameters when the argument is null, else with one taking
    // it. Returns what the method returns; its errors are passed on.
    static Ref<ScriptObject> InvokeMember(Ref<ScriptObject> behaviour, Ref<String> name, Ref<ScriptObject> argument);
};
} // namespace OrvanEngine
