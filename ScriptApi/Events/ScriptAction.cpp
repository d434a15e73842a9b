/*
 * Supplies the untemplated half of ScriptAction: keys that give a method its identity, targets
 * held strongly or weakly, and the type check Bind runs on each parameter. A target decides once,
 * at construction, how it holds its object, and the other target methods follow that choice.
 */
#include "ScriptApi/Events/ScriptAction.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine
{
namespace
{
// Only the addresses of these two tags matter, as ActionMethodKey::kind; their equal values play
// no part in a comparison.
constexpr char kScriptMethodKind = 0;
constexpr char kUniqueKind = 0;
std::atomic<uint64_t> s_NextUniqueKey{1};
} // namespace

ActionMethodKey ActionMethodKey::ForScriptMethod(const ScriptMethod* method) noexcept
{
    ActionMethodKey key;
    key.kind = &kScriptMethodKind;
    std::memcpy(key.bytes, &method, sizeof(method));
    return key;
}

ActionMethodKey ActionMethodKey::Unique() noexcept
{
    ActionMethodKey key;
    key.kind = &kUniqueKind;
    // Relaxed order is enough, since only the number has to differ and no other data is published
    // with it.
    const uint64_t n = s_NextUniqueKey.fetch_add(1, std::memory_order_relaxed);
    std::memcpy(key.bytes, &n, sizeof(n));
    return key;
}

ActionTarget::ActionTarget(ScriptObject* target) : m_Raw(target)
{
    if (!target)
        return;
    if (target->IsEngineWrapper())
    {
        m_Weak = WeakRef<ScriptObject>(target);
        m_IsWeak = true;
    }
    else
        m_Strong = Ref<ScriptObject>(target);
}

bool ActionTarget::Is(const ScriptObject* other) const noexcept
{
    if (m_Raw != other)
        return false;
    // An equal address is not enough for a weak target: once the wrapper has gone, another object
    // may sit at the same address.
    return !m_IsWeak || !m_Weak.Expired();
}

bool ActionTarget::Alive() const noexcept
{
    if (!m_IsWeak)
        return true;
    return !m_Weak.Expired() && m_Raw->IsAliveForScript();
}

Ref<ScriptObject> ActionTarget::Lock() const noexcept
{
    return m_IsWeak ? m_Weak.Lock() : m_Strong;
}

namespace action_detail
{
namespace
{
bool IsReferenceType(ScriptType t)
{
    return t && !t->byRef && !t->IsValueType() && t->code != kScriptTypeVoid;
}
} // namespace

bool ParameterTakes(ScriptType param, ScriptType given, const ScriptClass* argumentClass)
{
    if (!param || !given)
        return false;
    // With an argumentClass, equal declared types prove nothing yet, so the class itself is
    // compared further down.
    if (param == given && !argumentClass)
        return true;
    if (param->byRef != given->byRef)
        return false;
    if (!IsReferenceType(param) || !IsReferenceType(given))
        return param->code == given->code && param->GetClass() == given->GetClass();
    if (param->code == kScriptTypeObject)
        return true;
    const ScriptClass* from = argumentClass ? argumentClass : given->GetClass();
    const ScriptClass* to = param->GetClass();
    return from && to && (from == to || ScriptClassIsSubclassOf(from, to));
}

void RaiseSignatureMismatch(const ScriptMethod* method)
{
    const std::string name = method ? ScriptClassFullName(method->klass) + "." + method->name : std::string("(null)");
    RaiseArgumentException("method arguments are incompatible: %s", name.c_str());
}

void RaiseEmptyCallable()
{
    RaiseNullException("%s", "");
}
} // namespace action_detail
} // namespace OrvanEngine
