#include "Platform/ScriptRuntime/ScriptObject.h"

#include <mutex>

#include "Platform/ScriptRuntime/ScriptException.h"

namespace OrvanEngine
{
// Shared by the object and its weak references. The object clears `target`
// under the lock before it is freed; Lock() takes a count only from a live
// (non-zero) count under the same lock, so it never touches freed memory.
struct WeakControl
{
    std::mutex lock;
    std::atomic<int32_t> refs{1}; // the object's own reference to its control
    ScriptObject* target = nullptr;
};

namespace
{
void ReleaseControl(WeakControl* c) noexcept
{
    if (c && c->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete c;
}

std::atomic<NativeConnectObserver> s_ConnectObserver{nullptr};
} // namespace

void SetNativeConnectObserver(NativeConnectObserver observer)
{
    s_ConnectObserver.store(observer, std::memory_order_release);
}

void ScriptObject::NotifyNativeConnected() noexcept
{
    if (NativeConnectObserver observer = s_ConnectObserver.load(std::memory_order_acquire))
        observer(this);
}

ScriptObject::~ScriptObject() = default;

// ScriptInvoke.cpp: true when a call on this thread pins the object (it is then
// freed when that call ends).
bool DeferDestroyWhilePinned(const ScriptObject* object);

void ScriptObject::DestroyUnreferenced() const noexcept
{
    if (m_PendingDestroy) [[unlikely]]
        return; // resurrected and released again while still pinned
    if (DeferDestroyWhilePinned(this)) [[unlikely]]
    {
        m_PendingDestroy = 1;
        return;
    }
    FreeUnreferenced();
}

void ScriptObject::FreeUnreferenced() const noexcept
{
    if (WeakControl* c = m_Weak.load(std::memory_order_acquire))
    {
        {
            std::lock_guard<std::mutex> guard(c->lock);
            c->target = nullptr;
        }
        ReleaseControl(c);
    }
    delete this;
}

bool ScriptObject::TryRetainFromWeak() const noexcept
{
    int32_t n = m_RefCount.load(std::memory_order_relaxed);
    while (n > 0)
        if (m_RefCount.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel, std::memory_order_relaxed))
            return true;
    return false;
}

WeakControl* ScriptObject::GetOrCreateWeakControl() const
{
    WeakControl* c = m_Weak.load(std::memory_order_acquire);
    if (c)
        return c;
    WeakControl* fresh = new WeakControl();
    fresh->target = const_cast<ScriptObject*>(this);
    if (m_Weak.compare_exchange_strong(c, fresh, std::memory_order_acq_rel))
        return fresh;
    delete fresh;
    return c;
}

void ThrowNullReferenceForRef()
{
    RaiseNullException("%s", "");
}

WeakRefBase::WeakRefBase(const ScriptObject* o)
{
    if (o)
    {
        m_Control = o->GetOrCreateWeakControl();
        m_Control->refs.fetch_add(1, std::memory_order_relaxed);
    }
}

WeakRefBase::WeakRefBase(const WeakRefBase& o) noexcept : m_Control(o.m_Control)
{
    if (m_Control)
        m_Control->refs.fetch_add(1, std::memory_order_relaxed);
}

WeakRefBase& WeakRefBase::operator=(const WeakRefBase& o) noexcept
{
    if (this != &o)
    {
        if (o.m_Control)
            o.m_Control->refs.fetch_add(1, std::memory_order_relaxed);
        ReleaseControl(m_Control);
        m_Control = o.m_Control;
    }
    return *this;
}

WeakRefBase& WeakRefBase::operator=(WeakRefBase&& o) noexcept
{
    if (this != &o)
    {
        ReleaseControl(m_Control);
        m_Control = std::exchange(o.m_Control, nullptr);
    }
    return *this;
}

WeakRefBase::~WeakRefBase()
{
    ReleaseControl(m_Control);
}

bool WeakRefBase::Expired() const noexcept
{
    if (!m_Control)
        return true;
    std::lock_guard<std::mutex> guard(m_Control->lock);
    return m_Control->target == nullptr || m_Control->target->GetRefCount() == 0;
}

ScriptObject* WeakRefBase::LockRaw() const noexcept
{
    if (!m_Control)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_Control->lock);
    ScriptObject* o = m_Control->target;
    if (!o)
        return nullptr;
    // Only from a live count: a count that reached zero is being destroyed.
    return o->TryRetainFromWeak() ? o : nullptr;
}
} // namespace OrvanEngine
