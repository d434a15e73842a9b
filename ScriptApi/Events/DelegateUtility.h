#pragma once
// OrvanEngine.DelegateUtility: the two steps of the event system that deal with a
// callable as a value, making one from a method found by name (rebuilding
// persistent listeners) and reading back which method one calls (comparing them).
#include "ScriptApi/Events/ScriptAction.h"

namespace OrvanEngine
{
class DelegateUtility
{
public:
    // The callable of type Delegate (a ScriptAction<A...>) binding method to target,
    // null for a static method. A method whose parameters do not take the callable's
    // arguments raises the argument error; argumentClasses as for ScriptAction::Bind.
    template <class Delegate>
    static Delegate CreateDelegate(const ScriptMethod* method, const Ref<ScriptObject>& target, const ScriptClass* const* argumentClasses = nullptr)
    {
        return Delegate::Bind(target, method, argumentClasses);
    }

    // The method the callable calls (its last member's); the empty callable, the
    // null delegate of script code, raises the null-reference error.
    template <class... A>
    static const ActionMethodKey& GetMethodInfo(const ScriptAction<A...>& callable)
    {
        return callable.GetMethod();
    }
};
} // namespace OrvanEngine
