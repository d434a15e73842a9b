#pragma once
// OrvanEngine.MonoBehaviour: the base of every script component of the game.
// The C++ object of a game class deriving from it is the script instance of its
// native script component.
#include <string_view>

#include "ScriptApi/Behaviour.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "ScriptApi/Coroutine.h"

namespace OrvanEngine
{
class MonoBehaviour : public Behaviour
{
public:
    // Calls the parameterless method of that name after the delay, or every
    // repeatRate seconds after it (repeatRate above 0.00001, or 0 for once).
    void Invoke(std::string_view methodName, float time);
    void InvokeRepeating(std::string_view methodName, float time, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(std::string_view methodName);
    bool IsInvoking();
    bool IsInvoking(std::string_view methodName);

    // Starts the coroutine (its first step runs now); null when it ended in that
    // step or the game object is inactive.
    Ref<Coroutine> StartCoroutine(const Ref<ScriptObject>& routine);
    Ref<Coroutine> StartCoroutine(std::string_view methodName, const Ref<ScriptObject>& value = nullptr);
    Ref<Coroutine> StartCoroutine_Auto(const Ref<ScriptObject>& routine) { return StartCoroutine(routine); }
    void StopCoroutine(const Ref<Coroutine>& routine);
    void StopCoroutine(const Ref<ScriptObject>& routine);
    void StopCoroutine(std::string_view methodName);
    void StopAllCoroutines();

    bool get_useGUILayout() const;
    void set_useGUILayout(bool value);

};

// OrvanEngine.ScriptableObject: a script data object without a game object. Its
// native object is a script component without one; CreateInstance makes both.
class ScriptableObject : public Object
{
public:
    static Ref<ScriptableObject> CreateInstance(std::string_view className);
    static Ref<ScriptableObject> CreateInstance(const Ref<TypeObject>& type);
    // Null (without an error) for a type with no script class.
    template <class T>
    static Ref<T> CreateInstance();

    // Run by New<T> once the class is stamped: an object that script code made
    // with New rather than CreateInstance still gets its native object.
    void OnScriptConstructed();

private:
    static void Internal_CreateScriptableObject(ScriptableObject* self);
    static Ref<ScriptableObject> CreateInstanceFromType(const Ref<TypeObject>& type);
};
} // namespace OrvanEngine
