#pragma once
// Script objects: reference-counted C++ objects with a script class.
//
// Every script-visible object derives (single, non-virtual inheritance) from
// ScriptObject. It is created with New<T>(...) (or by the runtime from its class)
// and held through Ref<T>; the last Ref frees it. WeakRef<T> observes without
// keeping it alive (back-pointers). Counts are atomic: any thread may hold refs.
//
// Engine-object wrappers (OrvanEngine::Object and its subclasses) also carry the
// cached native pointer; once the native object is destroyed the pointer is
// cleared, and a Ref to the wrapper then compares equal to null and tests false,
// while the wrapper itself lives on as long as something refers to it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

class Object; // the engine's native object

namespace OrvanEngine
{
struct ScriptClass;
class ScriptObject;
struct WeakControl;

// Raises System.NullReferenceException with an empty message (a null Ref used).
[[noreturn]] void ThrowNullReferenceForRef();

class ScriptObject
{
public:
    ScriptObject() noexcept = default;
    // A copy is a new object: it has its own count and no native object.
    ScriptObject(const ScriptObject& o) noexcept : m_Class(o.m_Class), m_Flags(o.m_Flags & kFlagEngineWrapper) {}
    ScriptObject& operator=(const ScriptObject&) noexcept { return *this; }
    virtual ~ScriptObject();

    const ScriptClass* GetScriptClass() const noexcept { return m_Class; }

    void Retain() const noexcept { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() const noexcept
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            DestroyUnreferenced();
    }
    int32_t GetRefCount() const noexcept { return m_RefCount.load(std::memory_order_relaxed); }

    // Engine wrappers: the native object, null once it is gone.
    bool IsEngineWrapper() const noexcept { return (m_Flags & kFlagEngineWrapper) != 0; }
    ::Object* GetCachedNative() const noexcept { return m_CachedNative.load(std::memory_order_acquire); }
    // What a script null test sees: false for a wrapper whose native object is gone.
    bool IsAliveForScript() const noexcept { return !IsEngineWrapper() || GetCachedNative() != nullptr; }

    // Runtime use: the class is set once when the object is made.
    void SetScriptClassInternal(const ScriptClass* klass) noexcept { m_Class = klass; }
    void SetCachedNativeInternal(::Object* native) noexcept
    {
        m_CachedNative.store(native, std::memory_order_release);
        if (native)
            NotifyNativeConnected();
    }
    WeakControl* GetOrCreateWeakControl() const;

    // Runtime use: an object whose last reference went while a script call of
    // its thread pins it (as target or argument) waits for that call to end.
    bool IsPendingDestroy() const noexcept { return m_PendingDestroy != 0; }
    void ClearPendingDestroy() const noexcept { m_PendingDestroy = 0; }
    void FreeUnreferenced() const noexcept;

    // Liveness marks of the unused-asset walk.
    uint32_t GetMarks() const noexcept { return m_Marks.load(std::memory_order_relaxed); }
    void SetMarks(uint32_t m) const noexcept { m_Marks.store(m, std::memory_order_relaxed); }

protected:
    // OrvanEngine::Object's constructor marks the object as an engine wrapper.
    void MarkAsEngineWrapper() noexcept { m_Flags |= kFlagEngineWrapper; }

private:
    static constexpr uint32_t kFlagEngineWrapper = 1;
    void DestroyUnreferenced() const noexcept;
    bool TryRetainFromWeak() const noexcept;
    void NotifyNativeConnected() noexcept;
    friend class WeakRefBase;

    const ScriptClass* m_Class = nullptr;
    mutable std::atomic<int32_t> m_RefCount{0};
    uint32_t m_Flags = 0;
    mutable uint8_t m_PendingDestroy = 0;
    mutable std::atomic<uint32_t> m_Marks{0};
    std::atomic<::Object*> m_CachedNative{nullptr};
    mutable std::atomic<WeakControl*> m_Weak{nullptr};
};

// Who hears of every wrapper connected to a native object, whichever code
// connects it (the engine's unused-asset walk keeps a list of them).
using NativeConnectObserver = void (*)(ScriptObject* wrapper);
void SetNativeConnectObserver(NativeConnectObserver observer);

// Intrusive strong reference; one machine word, so it can sit in array memory.
template <class T>
class Ref
{
public:
    using element_type = T;

    constexpr Ref() noexcept = default;
    constexpr Ref(std::nullptr_t) noexcept {}
    // The count is the base's: called through it, so a class's own Retain or Release
    // (a pool's, a buffer's) is never taken for it.
    Ref(T* p) noexcept : m_Ptr(p)
    {
        if (m_Ptr)
            static_cast<const ScriptObject*>(m_Ptr)->Retain();
    }
    Ref(const Ref& o) noexcept : Ref(o.m_Ptr) {}
    Ref(Ref&& o) noexcept : m_Ptr(std::exchange(o.m_Ptr, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) noexcept : Ref(static_cast<T*>(o.Get())) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& o) noexcept : m_Ptr(static_cast<T*>(o.Detach())) {}
    ~Ref()
    {
        if (m_Ptr)
            static_cast<const ScriptObject*>(m_Ptr)->Release();
    }

    Ref& operator=(const Ref& o) noexcept
    {
        Ref(o).Swap(*this);
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept
    {
        Ref(std::move(o)).Swap(*this);
        return *this;
    }
    Ref& operator=(std::nullptr_t) noexcept
    {
        Ref().Swap(*this);
        return *this;
    }

    // The object, or null. Never throws; dead wrappers are returned as they are.
    T* Get() const noexcept { return m_Ptr; }
    // Member access on a null reference raises NullReferenceException. A dead
    // wrapper is still reachable: its internal calls raise instead.
    T* operator->() const
    {
        if (!m_Ptr) [[unlikely]]
            ThrowNullReferenceForRef();
        return m_Ptr;
    }
    T& operator*() const { return *operator->(); }

    // The script truth value: null, or a wrapper whose native object is gone, is false.
    explicit operator bool() const noexcept { return m_Ptr && m_Ptr->IsAliveForScript(); }
    // Plain reference test, without the wrapper rule.
    bool IsNullReference() const noexcept { return m_Ptr == nullptr; }

    T* Detach() noexcept { return std::exchange(m_Ptr, nullptr); }
    void Swap(Ref& o) noexcept { std::swap(m_Ptr, o.m_Ptr); }

    // Soft cast: null when the object is not a U.
    template <class U>
    Ref<U> As() const noexcept { return Ref<U>(dynamic_cast<U*>(m_Ptr)); }

private:
    T* m_Ptr = nullptr;
};

// Comparison with null follows the wrapper rule: dead wrappers equal null.
template <class T>
bool operator==(const Ref<T>& a, std::nullptr_t) noexcept { return !a; }
template <class T>
bool operator!=(const Ref<T>& a, std::nullptr_t) noexcept { return static_cast<bool>(a); }
// Two references: identity only (two distinct dead wrappers are unequal).
template <class T, class U>
bool operator==(const Ref<T>& a, const Ref<U>& b) noexcept
{
    return static_cast<const ScriptObject*>(a.Get()) == static_cast<const ScriptObject*>(b.Get());
}
template <class T, class U>
bool operator!=(const Ref<T>& a, const Ref<U>& b) noexcept { return !(a == b); }

// The plain reference test: true only for a reference that holds nothing.
template <class T>
bool ReferenceEquals(const Ref<T>& a, std::nullptr_t) noexcept { return a.IsNullReference(); }

// Weak reference: does not keep the object alive; Lock() gives a strong one or null.
class WeakRefBase
{
public:
    WeakRefBase() noexcept = default;
    explicit WeakRefBase(const ScriptObject* o);
    WeakRefBase(const WeakRefBase& o) noexcept;
    WeakRefBase(WeakRefBase&& o) noexcept : m_Control(std::exchange(o.m_Control, nullptr)) {}
    WeakRefBase& operator=(const WeakRefBase& o) noexcept;
    WeakRefBase& operator=(WeakRefBase&& o) noexcept;
    ~WeakRefBase();
    bool Expired() const noexcept;

protected:
    // The object with one count taken for the caller, or null.
    ScriptObject* LockRaw() const noexcept;

private:
    WeakControl* m_Control = nullptr;
};

template <class T>
class WeakRef : public WeakRefBase
{
public:
    WeakRef() noexcept = default;
    WeakRef(std::nullptr_t) noexcept {}
    WeakRef(const Ref<T>& r) : WeakRefBase(r.Get()) {}
    WeakRef(T* p) : WeakRefBase(p) {}
    Ref<T> Lock() const noexcept
    {
        Ref<T> r;
        if (ScriptObject* o = LockRaw())
        {
            r = Ref<T>(static_cast<T*>(o));
            o->Release(); // the Ref holds its own count now
        }
        return r;
    }
};

template <class T>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type {};

// The script class registered for a C++ type (null until it is registered).
template <class T>
struct ScriptClassSlot
{
    static inline const ScriptClass* value = nullptr;
};
template <class T>
const ScriptClass* ScriptClassOf() noexcept { return ScriptClassSlot<std::remove_cv_t<T>>::value; }

// Makes a script object of T, stamped with T's registered script class.
template <class T, class... Args>
Ref<T> New(Args&&... args)
{
    static_assert(std::is_base_of_v<ScriptObject, T>, "script objects derive from ScriptObject");
    T* p = new T(std::forward<Args>(args)...);
    // Arrays, lists and strings stamp their own class.
    if (const ScriptClass* klass = ScriptClassOf<T>())
        p->SetScriptClassInternal(klass);
    Ref<T> made(p);
    // A class that finishes its construction once its class is known.
    if constexpr (requires(T& t) { t.OnScriptConstructed(); })
        made->OnScriptConstructed();
    return made;
}

// A Ref to an object the caller already holds (for example `this` in a method).
template <class T>
Ref<T> RefTo(T* p) noexcept { return Ref<T>(p); }

} // namespace OrvanEngine
