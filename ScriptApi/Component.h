#pragma once
// OrvanEngine.Component: what every component reaches: its game object, its
// transform, the components beside it, tags and messages. OrvanEngine.Behaviour
// and OrvanEngine.MonoBehaviour derive from it.
#include <string_view>

#include "ScriptApi/Object.h"

namespace OrvanEngine
{
class GameObject;
class Transform;
template <class T>
class List;

// Passed to the engine unchanged.
enum class SendMessageOptions : int32_t
{
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};

class Component : public Object
{
public:
    Ref<Transform> get_transform() const;
    Ref<GameObject> get_gameObject() const;

    Ref<Component> GetComponent(const Ref<Type>& type) const;
    Ref<Component> GetComponent(const Ref<String>& type) const;
    Ref<Component> GetComponent(std::string_view type) const;
    Ref<Component> GetComponentInChildren(const Ref<Type>& type, bool includeInactive = false) const;
    ObjectArray<Component> GetComponentsInChildren(const Ref<Type>& type, bool includeInactive = false) const;
    Ref<Component> GetComponentInParent(const Ref<Type>& type) const;
    ObjectArray<Component> GetComponentsInParent(const Ref<Type>& type, bool includeInactive = false) const;
    ObjectArray<Component> GetComponents(const Ref<Type>& type) const;

    // Typed forms: T's type goes to the untyped look-up; results are strict casts to T
    // (null stays null, any other class raises InvalidCastException naming both types).
    template <class T> Ref<T> GetComponent() const;
    template <class T> Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    template <class T> Ref<T> GetComponentInParent() const;
    template <class T> ObjectArray<T> GetComponents() const;
    template <class T> ObjectArray<T> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> ObjectArray<T> GetComponentsInParent(bool includeInactive = false) const;
    // Fills the list (reused when large enough) with the matches on this game object.
    void GetComponents(const Ref<Type>& type, const Ref<List<Ref<Component>>>& results) const;
    // The list forms by type argument.
    template <class T> void GetComponents(const Ref<List<Ref<T>>>& results) const;
    template <class T> void GetComponentsInChildren(const Ref<List<Ref<T>>>& results) const;
    template <class T> void GetComponentsInChildren(bool includeInactive, const Ref<List<Ref<T>>>& results) const;
    template <class T> void GetComponentsInParent(bool includeInactive, const Ref<List<Ref<T>>>& results) const;
    // The typed look-up: the first component of the type on the game object, or
    // null, stored through the result slot.
    void GetComponentFastPath(const Ref<Type>& type, Ref<Component>* result) const;

    Ref<String> get_tag() const;
    void set_tag(const Ref<String>& value);
    void set_tag(std::string_view value);
    bool CompareTag(const Ref<String>& tag) const;
    bool CompareTag(std::string_view tag) const;

    void SendMessageUpwards(const Ref<String>& methodName, const Ref<ScriptObject>& value, SendMessageOptions options) const;
    void SendMessageUpwards(std::string_view methodName, const Ref<ScriptObject>& value = nullptr, SendMessageOptions options = SendMessageOptions::RequireReceiver) const;
    void SendMessageUpwards(std::string_view methodName, SendMessageOptions options) const;
    void SendMessage(const Ref<String>& methodName, const Ref<ScriptObject>& value, SendMessageOptions options) const;
    void SendMessage(std::string_view methodName, const Ref<ScriptObject>& value = nullptr, SendMessageOptions options = SendMessageOptions::RequireReceiver) const;
    void SendMessage(std::string_view methodName, SendMessageOptions options) const;
    void BroadcastMessage(const Ref<String>& methodName, const Ref<ScriptObject>& value, SendMessageOptions options) const;
    void BroadcastMessage(std::string_view methodName, const Ref<ScriptObject>& value = nullptr, SendMessageOptions options = SendMessageOptions::RequireReceiver) const;
    void BroadcastMessage(std::string_view methodName, SendMessageOptions options) const;

    // A value that changes whenever the object's component list does (a component added,
    // removed or moved): what was learnt of the list stays true while it is the same.
    int64_t GetComponentListSignature() const;

private:
    void GetComponentsForListInternal(const Ref<Type>& searchType, const Ref<ScriptObject>& resultList) const;
};

// Its game object, or NullReferenceException when it has none.
Ref<GameObject> RequireGameObject(const Component& component);
} // namespace OrvanEngine
