#pragma once
// Callables of the script API: ScriptAction<A...> calls a method on a target, a
// free function or any C++ callable with the arguments A..., and combines with
// others into a chain (earlier members first). A chain is an immutable value:
// combining and removing make a new one, so a copy taken for a call stays what
// it was while the original changes.
//
//   ScriptAction<int32_t> onHit(RefTo(this), &Enemy::OnHit);   // method on its object
//   ScriptAction<> tick(&Clock::Tick);                         // free or static function
//   ScriptAction<> once([] { ... });                           // a lambda: its own identity
//
// Equality (and so removal) compares each member's target by identity and its
// method; two lambdas are equal only when one is a copy of the other.
//
// Targets: a plain script object is held strongly; an engine-object wrapper is
// held weakly (its native object holds the wrapper while it lives, so a wrapper
// that has gone was dead anyway) and is held strongly for the length of a call.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ScriptTypes.h"

namespace OrvanEngine
{
// The identity of a callable's method: a tag saying what the bytes hold, and the bytes.
struct ActionMethodKey
{
    const void* kind = nullptr;
    alignas(8) unsigned char bytes[16] = {};

    friend bool operator==(const ActionMethodKey& a, const ActionMethodKey& b) noexcept
    {
        return a.kind == b.kind && std::memcmp(a.bytes, b.bytes, sizeof(a.bytes)) == 0;
    }
    // The key of a method found by name (persistent listeners).
    static ActionMethodKey ForScriptMethod(const ScriptMethod* method) noexcept;
    // A fresh key nothing else has (callables without a method of their own).
    static ActionMethodKey Unique() noexcept;
};

namespace action_detail
{
template <class T>
inline constexpr char kMemberKind = 0;
template <class T>
ActionMethodKey KeyOf(const T& pointer) noexcept
{
    static_assert(sizeof(T) <= 16);
    ActionMethodKey key;
    key.kind = &kMemberKind<T>;
    std::memcpy(key.bytes, &pointer, sizeof(T));
    return key;
}

// Types that cross into script code (registered or built-in); others still work in
// C++ callables but cannot bind methods found by name.
template <class T>
concept ScriptMappable = requires { detail::TypeTraits<std::remove_cvref_t<T>>::Make(); };

// The raw invoke form of one argument: an object is itself, anything else its address.
template <class T>
void* RawArgument(T& value) noexcept
{
    if constexpr (IsRef<std::remove_cv_t<T>>::value)
        return static_cast<ScriptObject*>(value.Get());
    else
        return const_cast<void*>(static_cast<const void*>(&value));
}

// Whether a method parameter of type param takes an argument declared as given
// (or, when argumentClass is set, of that class): the same type, or a reference
// type the argument's class derives from (System.Object takes every reference).
bool ParameterTakes(ScriptType param, ScriptType given, const ScriptClass* argumentClass);
[[noreturn]] void RaiseSignatureMismatch(const ScriptMethod* method);
[[noreturn]] void RaiseEmptyCallable();

// A free function whose parameters are A... taken by (const) reference: the same
// function identity as one taking them by value, so removing it finds it.
template <class... A>
struct ArgList
{
};
template <class F, class Args>
struct IsFunctionOverArgs : std::false_type
{
};
template <class... P, class... A>
struct IsFunctionOverArgs<void (*)(P...), ArgList<A...>>
{
    static constexpr bool value = [] {
        if constexpr (sizeof...(P) == sizeof...(A))
            return (std::is_same_v<std::remove_cvref_t<P>, A> && ...) && !std::is_same_v<void (*)(P...), void (*)(A...)>;
        else
            return false;
    }();
};
} // namespace action_detail

// Who a callable calls: nothing (static or free), a plain object (strong) or an
// engine-object wrapper (weak).
class ActionTarget
{
public:
    ActionTarget() noexcept = default;
    explicit ActionTarget(ScriptObject* target);

    ScriptObject* Raw() const noexcept { return m_Raw; }
    bool IsWeak() const noexcept { return m_IsWeak; }
    // The target as the given object (identity): never true for a target that has gone.
    bool Is(const ScriptObject* other) const noexcept;
    // No target, a plain object, or a wrapper whose native object still lives.
    bool Alive() const noexcept;
    // A strong reference for the length of a call (null once a weak target has gone).
    Ref<ScriptObject> Lock() const noexcept;

private:
    ScriptObject* m_Raw = nullptr;
    Ref<ScriptObject> m_Strong;
    WeakRef<ScriptObject> m_Weak;
    bool m_IsWeak = false;
};

template <class... A>
class ScriptAction
{
public:
    using Body = std::function<void(ScriptObject* self, A... args)>;
    struct Member
    {
        ActionTarget target;
        ActionMethodKey method;
        const ScriptMethod* scriptMethod = nullptr;   // set when bound by name
        Body body;

        bool SameAs(const Member& o) const noexcept { return target.Raw() == o.target.Raw() && method == o.method; }
    };

    ScriptAction() noexcept = default;
    ScriptAction(std::nullptr_t) noexcept {}

    // A member function on its object.
    template <class T, class C>
        requires std::is_base_of_v<C, T>
    ScriptAction(const Ref<T>& target, void (C::*method)(A...))
    {
        if (target.IsNullReference())
            RaiseArgumentNullException("target");
        Member m{ActionTarget(static_cast<ScriptObject*>(target.Get())), action_detail::KeyOf(method), nullptr,
                 [method](ScriptObject* self, A... args) { (static_cast<T*>(self)->*method)(std::forward<A>(args)...); }};
        Assign(std::move(m));
    }
    template <class T, class C>
        requires std::is_base_of_v<C, T>
    ScriptAction(const Ref<T>& target, void (C::*method)(A...) const)
    {
        if (target.IsNullReference())
            RaiseArgumentNullException("target");
        Member m{ActionTarget(static_cast<ScriptObject*>(target.Get())), action_detail::KeyOf(method), nullptr,
                 [method](ScriptObject* self, A... args) { (static_cast<const T*>(self)->*method)(std::forward<A>(args)...); }};
        Assign(std::move(m));
    }
    // A free function or a static method.
    ScriptAction(void (*function)(A...))
    {
        if (!function)
            return;
        Assign(Member{ActionTarget(), action_detail::KeyOf(function), nullptr,
                      [function](ScriptObject*, A... args) { function(std::forward<A>(args)...); }});
    }
    // A free function taking the arguments by reference: keyed by the function, as above.
    template <class F>
        requires action_detail::IsFunctionOverArgs<std::decay_t<F>, action_detail::ArgList<A...>>::value
    ScriptAction(F function)
    {
        if (!function)
            return;
        Assign(Member{ActionTarget(), action_detail::KeyOf(function), nullptr,
                      [function](ScriptObject*, A... args) { function(args...); }});
    }
    // Any other callable (a lambda): an identity of its own, shared by copies of this action.
    template <class F>
        requires(!std::is_convertible_v<F, void (*)(A...)> && !std::is_same_v<std::remove_cvref_t<F>, ScriptAction> &&
                 !action_detail::IsFunctionOverArgs<std::decay_t<F>, action_detail::ArgList<A...>>::value &&
                 !std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t> && std::is_invocable_v<F&, A...>)
    ScriptAction(F&& callable)
    {
        Assign(Member{ActionTarget(), ActionMethodKey::Unique(), nullptr,
                      [f = std::forward<F>(callable)](ScriptObject*, A... args) mutable { f(std::forward<A>(args)...); }});
    }

    // A method found by name, on its target (null for a static method). The method's
    // parameters must take A... (a reference parameter may name a base class); with
    // argumentClasses, position i is of that class instead (a class known only at run time).
    static ScriptAction Bind(const Ref<ScriptObject>& target, const ScriptMethod* method, const ScriptClass* const* argumentClasses = nullptr)
    {
        if constexpr ((action_detail::ScriptMappable<A> && ...))
        {
            if (!method)
                RaiseArgumentNullException("method");
            if (method->params.size() != sizeof...(A))
                action_detail::RaiseSignatureMismatch(method);
            const ScriptType given[] = {ScriptTypeOf<A>()..., nullptr};
            for (size_t i = 0; i < sizeof...(A); ++i)
                if (!action_detail::ParameterTakes(method->params[i], given[i], argumentClasses ? argumentClasses[i] : nullptr))
                    action_detail::RaiseSignatureMismatch(method);
            if (!method->isStatic && target.IsNullReference())
                RaiseArgumentNullException("target");
            ScriptAction action;
            action.Assign(Member{ActionTarget(method->isStatic ? nullptr : target.Get()), ActionMethodKey::ForScriptMethod(method), method,
                                 [method](ScriptObject* self, A... args) {
                                     void* raw[sizeof...(A) + 1] = {action_detail::RawArgument(args)..., nullptr};
                                     ScriptFrameScope frame(method);
                                     method->thunk(*method, self, raw);
                                 }});
            return action;
        }
        else
        {
            (void)target;
            (void)argumentClasses;
            action_detail::RaiseSignatureMismatch(method);
        }
    }

    bool IsEmpty() const noexcept { return !m_Members; }
    explicit operator bool() const noexcept { return m_Members != nullptr; }
    int32_t GetInvocationCount() const noexcept { return m_Members ? static_cast<int32_t>(m_Members->size()) : 0; }
    const std::vector<Member>* GetInvocationList() const noexcept { return m_Members.get(); }

    // Calls every member in order with the same arguments; an empty action raises the
    // null-reference error. A member whose weak target has gone is passed over.
    void Invoke(A... args) const
    {
        if (!m_Members) [[unlikely]]
            action_detail::RaiseEmptyCallable();
        // A member may assign to this very action: the chain it runs stays alive.
        const std::shared_ptr<const std::vector<Member>> members = m_Members;
        for (const Member& m : *members)
        {
            if (m.target.IsWeak()) [[unlikely]]
            {
                Ref<ScriptObject> keep = m.target.Lock();
                if (!keep)
                    continue;
                m.body(keep.Get(), args...);
            }
            else
                m.body(m.target.Raw(), args...);
        }
    }
    void operator()(A... args) const { Invoke(std::forward<A>(args)...); }

    // The last member's target and method (the empty action raises the null-reference error).
    ScriptObject* GetTarget() const { return Last().target.Raw(); }
    const ActionMethodKey& GetMethod() const { return Last().method; }
    // No target, a plain object, or an engine object whose native object lives.
    bool TargetAlive() const { return Last().target.Alive(); }
    // The last member's target is that very object and its method that method.
    bool Matches(const ScriptObject* target, const ActionMethodKey& method) const
    {
        const Member& m = Last();
        return m.method == method && m.target.Is(target);
    }

    // a's members, then b's.
    static ScriptAction Combine(const ScriptAction& a, const ScriptAction& b)
    {
        if (!a.m_Members)
            return b;
        if (!b.m_Members)
            return a;
        auto members = std::make_shared<std::vector<Member>>(*a.m_Members);
        members->insert(members->end(), b.m_Members->begin(), b.m_Members->end());
        return ScriptAction(std::move(members));
    }
    // source without the last run of members equal to value's (unchanged when none is).
    static ScriptAction Remove(const ScriptAction& source, const ScriptAction& value)
    {
        if (!source.m_Members || !value.m_Members)
            return source;
        const std::vector<Member>& s = *source.m_Members;
        const std::vector<Member>& v = *value.m_Members;
        if (v.size() > s.size())
            return source;
        for (size_t start = s.size() - v.size() + 1; start-- > 0;)
        {
            bool equal = true;
            for (size_t k = 0; k < v.size() && equal; ++k)
                equal = s[start + k].SameAs(v[k]);
            if (!equal)
                continue;
            if (s.size() == v.size())
                return ScriptAction();
            auto members = std::make_shared<std::vector<Member>>();
            members->reserve(s.size() - v.size());
            members->insert(members->end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(start));
            members->insert(members->end(), s.begin() + static_cast<std::ptrdiff_t>(start + v.size()), s.end());
            return ScriptAction(std::move(members));
        }
        return source;
    }
    ScriptAction& operator+=(const ScriptAction& other) { return *this = Combine(*this, other); }
    ScriptAction& operator-=(const ScriptAction& other) { return *this = Remove(*this, other); }

    // Same members in the same order (targets by identity).
    friend bool operator==(const ScriptAction& a, const ScriptAction& b) noexcept
    {
        if (a.m_Members == b.m_Members)
            return true;
        if (!a.m_Members || !b.m_Members || a.m_Members->size() != b.m_Members->size())
            return false;
        for (size_t i = 0; i < a.m_Members->size(); ++i)
            if (!(*a.m_Members)[i].SameAs((*b.m_Members)[i]))
                return false;
        return true;
    }
    friend bool operator==(const ScriptAction& a, std::nullptr_t) noexcept { return !a.m_Members; }

private:
    explicit ScriptAction(std::shared_ptr<const std::vector<Member>> members) noexcept : m_Members(std::move(members)) {}
    void Assign(Member&& m)
    {
        auto members = std::make_shared<std::vector<Member>>();
        members->push_back(std::move(m));
        m_Members = std::move(members);
    }
    const Member& Last() const
    {
        if (!m_Members) [[unlikely]]
            action_detail::RaiseEmptyCallable();
        return m_Members->back();
    }

    std::shared_ptr<const std::vector<Member>> m_Members;
};
} // namespace OrvanEngine
