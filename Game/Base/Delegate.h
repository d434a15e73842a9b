#pragma once
// Delegates and events with the managed runtime's rules.
//
// A Delegate is one (target, method) pair; two are equal when they name the
// same method on the same target (copies of one lambda delegate are equal, two
// lambda delegates never are). A script-object target is held weakly: once it
// is freed, or it is an engine wrapper whose engine object was destroyed, the
// delegate is dead and a raise skips it with a logged warning instead of calling
// into a gone object.
//
// A MulticastDelegate is an immutable, ordered list of delegates: Combine
// appends, Remove takes out the last contiguous run equal to the removed list,
// and Invoke walks the list it had when it started (handlers may add or remove
// handlers, themselves included, during a raise). Handlers run oldest first;
// an error a handler raises ends the raise and reaches the raiser.
//
//     Game::Event<int32_t> Damaged;
//     auto h = Game::Delegate<void(int32_t)>::Bind<&HealthBar::OnDamaged>(bar);
//     Damaged += h;  Damaged.Raise(12);  Damaged -= h;
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Game/Base/GameLog.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace delegate_detail
{
template <auto M>
struct Tag
{
    static constexpr char id = 0;
};
// "Class::Method" of a member pointer or function, from the compiler's name of it.
std::string NameFromSignature(std::string_view prettyFunction);
template <auto M>
const std::string& NameOf()
{
    static const std::string name = NameFromSignature(__PRETTY_FUNCTION__);
    return name;
}
void ReportDeadTarget(const std::string& name);
} // namespace delegate_detail

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)>
{
public:
    Delegate() = default;

    // A method of a script object, the target held weakly.
    template <auto Method, class T>
    static Delegate Bind(const OrvanEngine::Ref<T>& target)
    {
        Delegate d;
        d.m_Method = &delegate_detail::Tag<Method>::id;
        d.m_Name = &delegate_detail::NameOf<Method>();
        d.m_Target = static_cast<const OrvanEngine::ScriptObject*>(target.Get());
        d.m_Weak = OrvanEngine::WeakRef<OrvanEngine::ScriptObject>(OrvanEngine::Ref<OrvanEngine::ScriptObject>(target.Get()));
        d.m_ScriptTarget = true;
        d.m_Call = [](const void* t, const Fn*, A... a) -> R {
            return (const_cast<T*>(static_cast<const T*>(static_cast<const OrvanEngine::ScriptObject*>(t)))->*Method)(std::forward<A>(a)...);
        };
        return d;
    }
    // A method of a plain C++ object whose owner unsubscribes it before it goes.
    template <auto Method, class T>
    static Delegate BindRaw(T* target)
    {
        Delegate d;
        d.m_Method = &delegate_detail::Tag<Method>::id;
        d.m_Name = &delegate_detail::NameOf<Method>();
        d.m_Target = target;
        d.m_Call = [](const void* t, const Fn*, A... a) -> R { return (const_cast<T*>(static_cast<const T*>(t))->*Method)(std::forward<A>(a)...); };
        return d;
    }
    // A free or static function.
    template <auto Function>
    static Delegate From()
    {
        Delegate d;
        d.m_Method = &delegate_detail::Tag<Function>::id;
        d.m_Name = &delegate_detail::NameOf<Function>();
        d.m_Call = [](const void*, const Fn*, A... a) -> R { return Function(std::forward<A>(a)...); };
        return d;
    }
    // Any callable; equal only to its own copies.
    template <class F>
    static Delegate Lambda(F&& f)
    {
        Delegate d;
        d.m_Fn = std::make_shared<Fn>(std::forward<F>(f));
        d.m_Method = d.m_Fn.get();
        d.m_Call = [](const void*, const Fn* fn, A... a) -> R { return (*fn)(std::forward<A>(a)...); };
        return d;
    }

    explicit operator bool() const noexcept { return m_Call != nullptr; }
    bool operator==(const Delegate& o) const noexcept { return m_Method == o.m_Method && m_Target == o.m_Target; }
    bool operator!=(const Delegate& o) const noexcept { return !(*this == o); }

    // False once a script-object target is freed or its engine object destroyed.
    bool IsTargetAlive() const
    {
        if (!m_ScriptTarget)
            return true;
        OrvanEngine::Ref<OrvanEngine::ScriptObject> t = m_Weak.Lock();
        return static_cast<bool>(t);
    }
    const std::string& MethodName() const
    {
        static const std::string lambda = "(lambda)";
        return m_Name ? *m_Name : lambda;
    }

    // Calls the method; a dead target is skipped with a warning (R's default back).
    R Invoke(A... a) const
    {
        if (m_ScriptTarget)
        {
            OrvanEngine::Ref<OrvanEngine::ScriptObject> keep = m_Weak.Lock();
            if (!keep)
            {
                delegate_detail::ReportDeadTarget(MethodName());
                if constexpr (!std::is_void_v<R>)
                    return R();
                else
                    return;
            }
            return m_Call(keep.Get(), m_Fn.get(), std::forward<A>(a)...);
        }
        return m_Call(m_Target, m_Fn.get(), std::forward<A>(a)...);
    }
    R operator()(A... a) const { return Invoke(std::forward<A>(a)...); }

private:
    using Fn = std::function<R(A...)>;
    R (*m_Call)(const void*, const Fn*, A...) = nullptr;
    const void* m_Method = nullptr;
    const void* m_Target = nullptr;
    const std::string* m_Name = nullptr;
    OrvanEngine::WeakRef<OrvanEngine::ScriptObject> m_Weak;
    std::shared_ptr<Fn> m_Fn;
    bool m_ScriptTarget = false;
};

template <class Sig>
class MulticastDelegate;

template <class R, class... A>
class MulticastDelegate<R(A...)>
{
public:
    using Single = Delegate<R(A...)>;
    using List = std::vector<Single>;

    MulticastDelegate() = default;
    MulticastDelegate(const Single& d)
    {
        if (d)
            m_List = std::make_shared<const List>(List{d});
    }

    static MulticastDelegate Combine(const MulticastDelegate& a, const MulticastDelegate& b)
    {
        if (a.empty())
            return b;
        if (b.empty())
            return a;
        List l(*a.m_List);
        l.insert(l.end(), b.m_List->begin(), b.m_List->end());
        return MulticastDelegate(std::make_shared<const List>(std::move(l)));
    }
    // The source without the last contiguous run equal to value's list; the
    // source itself when there is none.
    static MulticastDelegate Remove(const MulticastDelegate& source, const MulticastDelegate& value)
    {
        if (source.empty() || value.empty())
            return source;
        const List& s = *source.m_List;
        const List& v = *value.m_List;
        if (v.size() > s.size())
            return source;
        for (size_t start = s.size() - v.size() + 1; start-- > 0;)
        {
            bool match = true;
            for (size_t k = 0; k < v.size() && match; ++k)
                match = s[start + k] == v[k];
            if (!match)
                continue;
            List l;
            l.reserve(s.size() - v.size());
            l.insert(l.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(start));
            l.insert(l.end(), s.begin() + static_cast<std::ptrdiff_t>(start + v.size()), s.end());
            if (l.empty())
                return MulticastDelegate();
            return MulticastDelegate(std::make_shared<const List>(std::move(l)));
        }
        return source;
    }

    bool empty() const noexcept { return !m_List; }
    explicit operator bool() const noexcept { return !empty(); }
    int32_t Count() const noexcept { return m_List ? static_cast<int32_t>(m_List->size()) : 0; }
    // The invocation list (a snapshot).
    std::shared_ptr<const List> GetInvocationList() const { return m_List; }
    // The list without sharing it: valid while this chain (or a copy) holds it.
    const List* PeekList() const noexcept { return m_List.get(); }
    bool operator==(const MulticastDelegate& o) const
    {
        if (Count() != o.Count())
            return false;
        return empty() || *m_List == *o.m_List;
    }

    // Every delegate in order on the list as it is now; the last one's result.
    R Invoke(A... a) const
    {
        // Most chains are empty most of the time: then a raise costs a test, inline.
        if (!m_List)
            return R();
        return InvokeAll(a...);
    }
    R operator()(A... a) const { return Invoke(a...); }

    MulticastDelegate& operator+=(const MulticastDelegate& d) { return *this = Combine(*this, d); }
    MulticastDelegate& operator-=(const MulticastDelegate& d) { return *this = Remove(*this, d); }

private:
    explicit MulticastDelegate(std::shared_ptr<const List> l) : m_List(std::move(l)) {}
    [[gnu::noinline]] R InvokeAll(A... a) const
    {
        const std::shared_ptr<const List> snapshot = m_List;
        if constexpr (std::is_void_v<R>)
        {
            if (!snapshot)
                return;
            for (const Single& d : *snapshot)
                d.Invoke(a...);
        }
        else
        {
            R result{};
            if (snapshot)
                for (const Single& d : *snapshot)
                    result = d.Invoke(a...);
            return result;
        }
    }
    std::shared_ptr<const List> m_List;
};

// An event: its owner raises it, anyone adds and removes handlers.
template <class... A>
class Event
{
public:
    using Handler = Delegate<void(A...)>;
    using Chain = MulticastDelegate<void(A...)>;

    void Add(const Chain& h) { m_Chain += h; }
    void Remove(const Chain& h) { m_Chain -= h; }
    Event& operator+=(const Chain& h)
    {
        Add(h);
        return *this;
    }
    Event& operator-=(const Chain& h)
    {
        Remove(h);
        return *this;
    }
    // Nothing to do when no handler is added.
    void Raise(A... a) const { m_Chain.Invoke(a...); }
    int32_t Count() const noexcept { return m_Chain.Count(); }
    void Clear() { m_Chain = Chain(); }
    const Chain& Handlers() const noexcept { return m_Chain; }

private:
    Chain m_Chain;
};
} // namespace Game
