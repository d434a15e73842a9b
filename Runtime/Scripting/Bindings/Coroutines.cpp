// Coroutines: one native record per running script enumerator, listed on its
// behaviour, continued through the delayed-call manager, another coroutine or an
// asynchronous operation. Every party that will later resume or release a record
// holds one count on it.
#include <cstring>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Network/WWW.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/WWW.h"

using namespace OrvanEngine;

#define ORVAN_LOG_MODE_PLAIN(msg, id) ORVAN_LOG_MODE(msg, kLogModeLog, id)

// A step reads the first cache line only (the list links, then the fields below
// up to continuesNextFrame); the rest serves waits, stops and errors.
struct alignas(64) CoroutineRecord : MonoBehaviour::CoroutineLink
{
    MonoBehaviour* behaviour = nullptr;
    CoroutineEnumerator::Handle body; // a coroutine method's body: stepped without a virtual call
    IEnumerator* steps = nullptr;
    int32_t refCount = 1;
    bool referencedByScript = false;
    bool done = false;
    // Its pending continuation is a plain next-frame one: the list may carry it
    // on as it is. One resumed in another pass must be queued anew for the next frame.
    bool continuesNextFrame = false;
    Ref<ScriptObject> enumerator;
    const ScriptMethod* method = nullptr;
    CoroutineRecord* continueWhenFinished = nullptr;
    CoroutineRecord* waitingFor = nullptr;
    CoroutineWaitableOperation* operation = nullptr;
    ::WWW* download = nullptr;   // the download it waits for (one reference)
    InstanceID ownerID = 0;      // the behaviour's, read without touching it
    // The behaviour's script object, held as long as the coroutine is: a member
    // coroutine's body runs on it, and a step may destroy the behaviour (its
    // native object then lets go of it) and still read its fields.
    Ref<ScriptObject> instance;
    // The object the body runs on when it is another's member coroutine
    // (StartCoroutine(other.Routine())), held for the same reason.
    Ref<ScriptObject> bodyOwner;
};
namespace
{
inline void Release(CoroutineRecord* r);
bool Step(CoroutineRecord* r, bool* nextFrame = nullptr);

InstanceID OwnerID(const CoroutineRecord* r)
{
    return r->behaviour ? r->ownerID : 0;
}

// A step touches the body's frame (or else the enumerator): the pass fetches it a few calls ahead.
void WarmUpStep(void* userData)
{
    const CoroutineRecord* r = static_cast<const CoroutineRecord*>(userData);
    if (r->body)
        __builtin_prefetch(r->body.address());
    else if (const char* steps = reinterpret_cast<const char*>(r->steps))
    {
        __builtin_prefetch(steps);
        __builtin_prefetch(steps + 48);
    }
}

// Resumes a coroutine from an operation or another coroutine.
int ContinueNow(::Object* o, void* userData)
{
    CoroutineRecord* r = static_cast<CoroutineRecord*>(userData);
    if (o && o == r->behaviour)
        return Step(r) ? kDelayedCallRunCleanup : kDelayedCallKeepUserData;
    ErrorString("Coroutine continue failure");
    return kDelayedCallRunCleanup;
}

// Resumes a coroutine from the delayed-call list. A step that waits one more
// frame leaves it to the list to carry its entry on (and the record's count with it).
int ContinueCallback(::Object* o, void* userData)
{
    CoroutineRecord* r = static_cast<CoroutineRecord*>(userData);
    if (!o || o != r->behaviour)
        return ContinueNow(o, userData);
    bool nextFrame = false;
    if (!Step(r, r->continuesNextFrame ? &nextFrame : nullptr))
        return kDelayedCallKeepUserData;
    return nextFrame ? kDelayedCallAgain : kDelayedCallRunCleanup;
}

void ReleaseCallback(void* userData)
{
    Release(static_cast<CoroutineRecord*>(userData));
}

void DropDownload(CoroutineRecord* r)
{
    if (::WWW* d = r->download)
    {
        r->download = nullptr;
        d->Release();
    }
}

// Polled once a frame while the download runs; each pending poll holds one count.
int DownloadWaitCallback(::Object* o, void* userData)
{
    CoroutineRecord* r = static_cast<CoroutineRecord*>(userData);
    if (!o || o != r->behaviour)
        return 1;
    if (r->download && !r->download->IsDone())
    {
        ++r->refCount;
        CallDelayed(&DownloadWaitCallback, OwnerID(r), r, &ReleaseCallback, kRunCoroutine, 0.0f, 0.0f);
        return 1;
    }
    DropDownload(r);
    return Step(r) ? 1 : 0;
}

// Queues the record's next step; the caller added the count the call holds.
void QueueContinue(CoroutineRecord* r, int32_t modes, float time)
{
    r->continuesNextFrame = modes == kRunCoroutine;
    CallDelayed(&ContinueCallback, OwnerID(r), r, &ReleaseCallback, modes, time, 0.0f);
}

void Schedule(CoroutineRecord* r, int32_t modes, float time)
{
    ++r->refCount;
    QueueContinue(r, modes, time);
}

// The next frame's step: left to the delayed-call list when it runs this step.
void ScheduleNextFrame(CoroutineRecord* r, bool* nextFrame)
{
    if (nextFrame)
        *nextFrame = true;
    else
        Schedule(r, kRunCoroutine, 0.0f);
}

// The enumerator's next step inside the invocation's frame and catch boundary.
struct MoveNextFrame
{
    static const ScriptMethod* Method()
    {
        static const ScriptMethod* m = [] {
            const ScriptClass* e = FindClassInImage(&GetCoreLibraryImage(), "System.Collections", "IEnumerator");
            return e ? FindScriptMethod(e, "MoveNext", 0, 0).method : nullptr;
        }();
        return m;
    }
};

const ScriptClass* EnumeratorInterface()
{
    static const ScriptClass* e = FindClassInImage(&GetCoreLibraryImage(), "System.Collections", "IEnumerator");
    return e;
}

bool MoveNext(CoroutineRecord* r, bool* raised)
{
    const ScriptMethod* method = MoveNextFrame::Method();
    Ref<ExceptionObject> exception;
    bool result = false;
    {
        ScriptFrameScope frame(method);
        try
        {
            result = r->body ? CoroutineEnumerator::Step(r->body) : r->steps->MoveNext();
        }
        catch (...)
        {
            exception = WrapNativeException(std::current_exception());
        }
    }
    if (!exception.IsNullReference())
    {
        LogScriptException(exception.Get(), OwnerID(r));
        *raised = true;
        return false;
    }
    return result;
}

bool Is(const ScriptClass* k, const ScriptClass* t)
{
    return t && ScriptClassIsSubclassOf(k, t);
}

void Yield(CoroutineRecord* r, bool* nextFrame)
{
    if (r->body && r->body.promise().current.IsNullReference())
    {
        ScheduleNextFrame(r, nextFrame);
        return;
    }
    Ref<ScriptObject> current;
    try
    {
        current = r->steps->get_Current();
    }
    catch (...)
    {
        LogScriptException(WrapNativeException(std::current_exception()).Get(), OwnerID(r));
        return;
    }
    // Script code in Current may have stopped the coroutine: nothing resumes it then.
    if (!r->behaviour)
        return;
    if (current.IsNullReference())
    {
        ScheduleNextFrame(r, nextFrame);
        return;
    }
    const ScriptClass* k = current->GetScriptClass();
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (Is(k, core.waitForSeconds))
        Schedule(r, kRunCoroutine, static_cast<WaitForSeconds*>(current.Get())->m_Seconds);
    else if (Is(k, core.waitForFixedUpdate))
        Schedule(r, kRunFixedFrameRate, 0.0f);
    else if (Is(k, core.waitForEndOfFrame))
        Schedule(r, kEndOfFrame, -1.0f);
    else if (Is(k, core.www))
    {
        // A disposed download has nothing to wait for: the coroutine is not resumed.
        ::WWW* d = reinterpret_cast<::WWW*>(static_cast<OrvanEngine::WWW*>(current.Get())->m_Ptr);
        if (!d)
            return;
        d->Retain();
        DropDownload(r);
        r->download = d;
        ++r->refCount;
        CallDelayed(&DownloadWaitCallback, OwnerID(r), r, &ReleaseCallback, kRunCoroutine, 0.0f, 0.0f);
    }
    else if (ScriptClassIsSubclassOf(k, EnumeratorInterface()))
    {
        ++r->refCount;
        if (CoroutineRecord* n = CreateCoroutine(*r->behaviour, current.Get(), nullptr))
        {
            n->continueWhenFinished = r;
            r->waitingFor = n;
        }
        else
            QueueContinue(r, kRunCoroutine, 0.0f);
    }
    else if (Is(k, core.coroutine))
    {
        CoroutineRecord* n = reinterpret_cast<CoroutineRecord*>(static_cast<Coroutine*>(current.Get())->m_Ptr);
        if (!n || n->done)
            ContinueNow(r->behaviour, r);
        else if (n->continueWhenFinished)
            ORVAN_LOG_MODE_PLAIN("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!", OwnerID(r));
        else
        {
            ++r->refCount;
            n->continueWhenFinished = r;
            r->waitingFor = n;
        }
    }
    else if (Is(k, core.asyncOperation))
    {
        ++r->refCount;
        CoroutineWaitableOperation* op = reinterpret_cast<CoroutineWaitableOperation*>(static_cast<AsyncOperation*>(current.Get())->m_Ptr);
        if (op && !op->IsDone())
        {
            if (op->HasCoroutineCallback())
            {
                ErrorString("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be yielded once.");
                QueueContinue(r, kRunCoroutine, 0.0f);
            }
            else
            {
                op->SetCoroutineCallback(&ContinueNow, OwnerID(r), r, &ReleaseCallback);
                if (r->operation)
                    r->operation->Release();
                r->operation = op;
                op->Retain();
            }
        }
        else
            QueueContinue(r, kRunCoroutine, 0.0f);
    }
    else
        ScheduleNextFrame(r, nextFrame);
}

// One step; false when the record went in it (the caller must not release it).
// With nextFrame, a wait of one frame is reported there instead of scheduled.
bool Step(CoroutineRecord* r, bool* nextFrame)
{
    ++r->refCount;
    bool raised = false;
    const bool more = MoveNext(r, &raised);
    const int32_t c = r->refCount;
    Release(r);
    if (c == 1)
        return false;
    if (raised)
        return true;
    if (!more)
    {
        if (CoroutineRecord* w = r->continueWhenFinished)
        {
            w->waitingFor = nullptr;
            r->continueWhenFinished = nullptr;
            bool mayRelease = true;
            if (w->behaviour)
            {
                r->done = true;
                mayRelease = Step(w);
            }
            if (mayRelease)
                Release(w);
        }
    }
    else if (r->behaviour)
        Yield(r, nextFrame);
    return true;
}

void ReleaseLast(CoroutineRecord* r);
inline void Release(CoroutineRecord* r)
{
    if (--r->refCount > 0)
        return;
    ReleaseLast(r);
}

void ReleaseLast(CoroutineRecord* r)
{
    r->done = true;
    // The waiter is released last: its release may end its frame, which can drop
    // the last script handle of this record and so delete it.
    CoroutineRecord* const waiter = r->continueWhenFinished;
    if (waiter)
    {
        r->continueWhenFinished = nullptr;
        waiter->waitingFor = nullptr;
    }
    if (CoroutineRecord* n = r->waitingFor)
    {
        n->continueWhenFinished = nullptr;
        r->waitingFor = nullptr;
    }
    r->Unlink();
    if (CoroutineWaitableOperation* op = r->operation)
    {
        r->operation = nullptr;
        op->ClearCoroutineCallback();
        op->Release();
    }
    DropDownload(r);
    {
        // Dropping the enumerator may end a coroutine frame whose locals run code
        // (on the behaviour's object too): the object goes after it.
        Ref<ScriptObject> bodyOwner = std::move(r->bodyOwner);
        Ref<ScriptObject> instance = std::move(r->instance);
        Ref<ScriptObject> enumerator = std::move(r->enumerator);
        r->steps = nullptr;
        r->body = nullptr;
        if (!r->referencedByScript)
            delete r;
    }
    // r may be gone from here on.
    if (waiter)
        Release(waiter);
}

void Stop(CoroutineRecord* r)
{
    r->Unlink();
    r->behaviour = nullptr;
    if (CoroutineRecord* n = r->waitingFor)
    {
        n->continueWhenFinished = nullptr;
        r->waitingFor = nullptr;
        Release(r);
    }
    else if (CoroutineWaitableOperation* op = r->operation)
    {
        // The operation's call-back holds the count: it must not run any more.
        r->operation = nullptr;
        op->ClearCoroutineCallback();
        op->Release();
        Release(r);
    }
}

CoroutineRecord* First(MonoBehaviour& b)
{
    MonoBehaviour::CoroutineLink& head = b.GetCoroutineList();
    return head.next && head.next != &head ? static_cast<CoroutineRecord*>(head.next) : nullptr;
}

template <class F>
CoroutineRecord* FindInList(MonoBehaviour& b, F&& match)
{
    MonoBehaviour::CoroutineLink& head = b.GetCoroutineList();
    if (!head.next)
        return nullptr;
    for (MonoBehaviour::CoroutineLink* l = head.next; l != &head; l = l->next)
        if (match(static_cast<CoroutineRecord*>(l)))
            return static_cast<CoroutineRecord*>(l);
    return nullptr;
}

bool MatchesName(void* callUserData, void* name)
{
    const CoroutineRecord* r = static_cast<const CoroutineRecord*>(callUserData);
    return r->method && r->method->name == *static_cast<const std::string_view*>(name);
}
bool MatchesEnumerator(void* callUserData, void* enumerator)
{
    return static_cast<const CoroutineRecord*>(callUserData)->enumerator.Get() == enumerator;
}
bool MatchesRecord(void* callUserData, void* record)
{
    return callUserData == record;
}
} // namespace

CoroutineRecord* CreateCoroutine(MonoBehaviour& b, ScriptObject* enumerator, const ScriptMethod* method)
{
    IEnumerator* steps = enumerator && ScriptClassIsSubclassOf(enumerator->GetScriptClass(), EnumeratorInterface()) ? dynamic_cast<IEnumerator*>(enumerator) : nullptr;
    if (!steps)
    {
        if (method)
            ORVAN_LOG_MODE_PLAIN(FormatString("Coroutine '%s' couldn't be started!", method->name.c_str()).c_str(), b.GetInstanceID());
        else
            ORVAN_LOG_MODE_PLAIN("Coroutine couldn't be started!", b.GetInstanceID());
        return nullptr;
    }
    CoroutineRecord* r = new CoroutineRecord();
    r->enumerator = Ref<ScriptObject>(enumerator);
    r->steps = steps;
    r->method = method;
    r->behaviour = &b;
    r->ownerID = b.GetInstanceID();
    r->instance = Ref<ScriptObject>(GetBehaviourInstance(b));
    if (const CoroutineEnumerator* body = dynamic_cast<const CoroutineEnumerator*>(enumerator))
    {
        r->body = body->GetHandle();
        if (ScriptObject* self = body->GetSelf(); self && self != r->instance.Get())
            r->bodyOwner = Ref<ScriptObject>(self);
    }
    static const bool warmUpSet = (SetDelayedCallWarmUp(&ContinueCallback, &WarmUpStep), true);
    (void)warmUpSet;
    MonoBehaviour::CoroutineLink& head = b.GetCoroutineList();
    r->prev = head.prev;
    r->next = &head;
    head.prev->next = r;
    head.prev = r;
    Step(r);
    const int32_t c = r->refCount;
    Release(r);
    return c < 2 ? nullptr : r;
}

Ref<ScriptObject> WrapCoroutineInHandle(CoroutineRecord* r)
{
    if (!r)
        return nullptr;
    const ScriptClass* klass = GetCoreScriptingClasses().coroutine;
    if (!klass || !klass->create)
        return nullptr;
    r->referencedByScript = true;
    Ref<ScriptObject> handle(klass->create());
    static_cast<Coroutine*>(handle.Get())->m_Ptr = reinterpret_cast<intptr_t>(r);
    return handle;
}

void ReleaseCoroutineFromScript(CoroutineRecord* r)
{
    if (!r || !r->referencedByScript)
        return;
    if (r->refCount <= 0)
    {
        if (r->IsInList())
            ErrorString("coroutine->IsInList()");
        delete r;
    }
    else
        r->referencedByScript = false;
}

void StopCoroutineByName(MonoBehaviour& b, std::string_view name)
{
    CancelCallDelayed(b.GetInstanceID(), &ContinueCallback, &MatchesName, &name);
    CancelCallDelayed(b.GetInstanceID(), &DownloadWaitCallback, &MatchesName, &name);
    if (CoroutineRecord* r = FindInList(b, [&](CoroutineRecord* c) { return c->method && c->method->name == name; }))
        Stop(r);
}

void StopCoroutineByEnumerator(MonoBehaviour& b, ScriptObject* enumerator)
{
    CancelCallDelayed(b.GetInstanceID(), &ContinueCallback, &MatchesEnumerator, enumerator);
    CancelCallDelayed(b.GetInstanceID(), &DownloadWaitCallback, &MatchesEnumerator, enumerator);
    if (CoroutineRecord* r = FindInList(b, [&](CoroutineRecord* c) { return c->enumerator.Get() == enumerator; }))
        Stop(r);
}

void StopCoroutineRecord(MonoBehaviour& b, CoroutineRecord* record)
{
    if (!record)
        return;
    CancelCallDelayed(b.GetInstanceID(), &ContinueCallback, &MatchesRecord, record);
    CancelCallDelayed(b.GetInstanceID(), &DownloadWaitCallback, &MatchesRecord, record);
    if (record->behaviour == &b)
        Stop(record);
}

void StopAllCoroutines(MonoBehaviour& b)
{
    if (!First(b))
        return;
    CancelCallDelayed2(b.GetInstanceID(), &ContinueCallback, &DownloadWaitCallback);
    while (CoroutineRecord* r = First(b))
        Stop(r);
}

size_t CountCoroutines(MonoBehaviour& b)
{
    size_t n = 0;
    FindInList(b, [&](CoroutineRecord*) { ++n; return false; });
    return n;
}
