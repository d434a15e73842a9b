/*
 * Carries the enabled state, delayed calls and coroutines of script components over to the engine.
 * Each method keeps one static InternalCall, built on its first run from a signature string, and
 * calls it with this object as first argument. No component state is held here, so what a getter
 * returns is the engine's answer at that moment. Method names arrive as string views and pass
 * through one helper that makes script strings of them.
 */
#include "ScriptApi/MonoBehaviour.h"

#include <string>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine
{
namespace
{
// Makes a new script string on each call, since the engine signatures take System.String and not a
// character view.
Ref<String> Text(std::string_view s)
{
    return String::New(std::string(s));
}
} // namespace

bool Behaviour::get_enabled() const
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.Behaviour::get_enabled()"};
    return ic(this);
}

void Behaviour::set_enabled(bool value)
{
    // The template type and the text describe one signature twice: System.Boolean is the bool, and
    // the object is only in the type. The compiler can't compare them, so change both together.
    static InternalCall<void(ScriptObject*, bool)> ic{"OrvanEngine.Behaviour::set_enabled(System.Boolean)"};
    ic(this, value);
}

bool Behaviour::get_isActiveAndEnabled() const
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.Behaviour::get_isActiveAndEnabled()"};
    return ic(this);
}

void MonoBehaviour::Invoke(std::string_view methodName, float time)
{
    static InternalCall<void(ScriptObject*, const String*, float)> ic{"OrvanEngine.MonoBehaviour::Invoke(System.String,System.Single)"};
    // The temporary Ref from Text lives until the end of this full expression, so the raw pointer
    // from Get holds for the whole call. Don't split it into a stored pointer.
    ic(this, Text(methodName).Get(), time);
}

void MonoBehaviour::InvokeRepeating(std::string_view methodName, float time, float repeatRate)
{
    static InternalCall<void(ScriptObject*, const String*, float, float)> ic{"OrvanEngine.MonoBehaviour::InvokeRepeating(System.String,System.Single,System.Single)"};
    ic(this, Text(methodName).Get(), time, repeatRate);
}

void MonoBehaviour::CancelInvoke()
{
    // The overload without a name binds to a separate engine entry, Internal_CancelInvokeAll, not
    // to CancelInvoke with an empty name.
    static InternalCall<void(ScriptObject*)> ic{"OrvanEngine.MonoBehaviour::Internal_CancelInvokeAll()"};
    ic(this);
}

void MonoBehaviour::CancelInvoke(std::string_view methodName)
{
    static InternalCall<void(ScriptObject*, const String*)> ic{"OrvanEngine.MonoBehaviour::CancelInvoke(System.String)"};
    ic(this, Text(methodName).Get());
}

bool MonoBehaviour::IsInvoking()
{
    static InternalCall<bool(ScriptObject*)> ic{"OrvanEngine.MonoBehaviour::Internal_IsInvokingAll()"};
    return ic(this);
}

bool MonoBehaviour::IsInvoking(std::string_view methodName)
{
    static InternalCall<bool(ScriptObject*, const String*)> ic{"OrvanEngine.MonoBehaviour::IsInvoking(System.String)"};
    return ic(this, Text(methodName).Get());
}

Ref<Coroutine> MonoBehaviour::StartCoroutine(const Ref<ScriptObject>& routine)
{
    static InternalCall<Ref<ScriptObject>(ScriptObject*, ScriptObject*)> ic{"OrvanEngine.MonoBehaviour::StartCoroutine_Auto(System.Collections.IEnumerator)"};
    // The call is typed to return a plain ScriptObject reference; As gives it the Coroutine type
    // callers need for StopCoroutine.
    return ic(this, routine.Get()).As<Coroutine>();
}

Ref<Coroutine> MonoBehaviour::StartCoroutine(std::string_view methodName, const Ref<ScriptObject>& value)
{
    static InternalCall<Ref<ScriptObject>(ScriptObject*, const String*, ScriptObject*)> ic{"OrvanEngine.MonoBehaviour::StartCoroutine(System.String,System.Object)"};
    return ic(this, Text(methodName).Get(), value.Get()).As<Coroutine>();
}

void MonoBehaviour::StopCoroutine(const Ref<Coroutine>& routine)
{
    static InternalCall<void(ScriptObject*, ScriptObject*)> ic{"OrvanEngine.MonoBehaviour::StopCoroutine_Auto(OrvanEngine.Coroutine)"};
    ic(this, routine.Get());
}

// The static type of the argument picks the overload: a Coroutine held as Ref<ScriptObject> lands
// here and is passed as an enumerator, not as a coroutine handle.
void MonoBehaviour::StopCoroutine(const Ref<ScriptObject>& routine)
{
    static InternalCall<void(ScriptObject*, ScriptObject*)> ic{"OrvanEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)"};
    ic(this, routine.Get());
}

void MonoBehaviour::StopCoroutine(std::string_view methodName)
{
    static InternalCall<void(ScriptObject*, const String*)> ic{"OrvanEngine.MonoBehaviour::StopCoroutine(System.String)"};
    ic(this, Text(methodName).Get());
}

void MonoBehaviour::StopAllCoroutines()
{
    static InternalCall<void(ScriptObject*)> ic{"OrvanEngine.MonoBehaviour::StopAllCoroutines()"};
    ic(this);
}

bool MonoBehaviour::get_useGUILayout() const
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.MonoBehaviour::get_useGUILayout()"};
    return ic(this);
}

void MonoBehaviour::set_useGUILayout(bool value)
{
    static InternalCall<void(ScriptObject*, bool)> ic{"OrvanEngine.MonoBehaviour::set_useGUILayout(System.Boolean)"};
    ic(this, value);
}
} // namespace OrvanEngine
