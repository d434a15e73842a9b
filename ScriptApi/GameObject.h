#pragma once
// OrvanEngine.GameObject: a scene object. It creates game objects, adds and finds
// their components, reads and sets layer, tag and activity, and sends messages
// to the script components on it.
#include <initializer_list>
#include <string_view>

#include "ScriptApi/Component.h"

namespace OrvanEngine
{
class GameObject : public Object
{
public:
    // The script constructors create the native game object ("New Game Object"
    // without a name), then add the given components in order.
    GameObject();
    explicit GameObject(const Ref<String>& name);
    explicit GameObject(std::string_view name);
    GameObject(const Ref<String>& name, const Ref<Array<Ref<Type>>>& components);
    GameObject(std::string_view name, std::initializer_list<Ref<Type>> components);
    // The wrapper the engine makes for a game object it already has.
    struct ForNative
    {
    };
    explicit GameObject(ForNative) noexcept {}

    Ref<Component> AddComponent(const Ref<Type>& componentType);
    Ref<Component> GetComponent(const Ref<Type>& type) const;
    Ref<Component> GetComponent(const Ref<String>& type) const;
    Ref<Component> GetComponent(std::string_view type) const;
    Ref<Component> GetComponentInChildren(const Ref<Type>& type, bool includeInactive = false) const;
    Ref<Component> GetComponentInParent(const Ref<Type>& type) const;
    ObjectArray<Component> GetComponents(const Ref<Type>& type) const;
    ObjectArray<Component> GetComponentsInChildren(const Ref<Type>& type, bool includeInactive = false) const;
    ObjectArray<Component> GetComponentsInParent(const Ref<Type>& type, bool includeInactive = false) const;

    // Typed forms: T's type goes to the untyped look-up; results are strict casts to T
    // (null stays null, any other class raises InvalidCastException naming both types).
    template <class T> Ref<T> GetComponent() const;
    template <class T> Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    template <class T> Ref<T> GetComponentInParent() const;
    template <class T> ObjectArray<T> GetComponents() const;
    template <class T> ObjectArray<T> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> ObjectArray<T> GetComponentsInParent(bool includeInactive = false) const;
    template <class T> Ref<T> AddComponent();
    // The list forms: the list is filled (reused when large enough).
    template <class T> void GetComponents(const Ref<List<Ref<T>>>& results) const;
    template <class T> void GetComponentsInChildren(bool includeInactive, const Ref<List<Ref<T>>>& results) const;
    template <class T> void GetComponentsInParent(bool includeInactive, const Ref<List<Ref<T>>>& results) const;
    // The typed look-up (see Component::GetComponentFastPath).
    void GetComponentFastPath(const Ref<Type>& type, Ref<Component>* result) const;
    // All matches with the given options: an array (of the type's class when
    // useSearchTypeAsArrayReturnType, else of Component), or, given a result
    // list, the list filled and null returned.
    Ref<ArrayBase> GetComponentsInternal(const Ref<Type>& type, bool useSearchTypeAsArrayReturnType, bool recursive, bool includeInactive, bool reverse, const Ref<ScriptObject>& resultList) const;

    Ref<Transform> get_transform() const;
    Ref<GameObject> get_gameObject() const { return RefTo(const_cast<GameObject*>(this)); }
    int32_t get_layer() const;
    void set_layer(int32_t value);
    void SetActive(bool value);
    bool get_activeSelf() const;
    bool get_activeInHierarchy() const;
    void set_isStatic(bool value);
    bool get_isStaticBatchable() const;
    Ref<String> get_tag() const;
    void set_tag(const Ref<String>& value);
    void set_tag(std::string_view value);
    bool CompareTag(const Ref<String>& tag) const;
    bool CompareTag(std::string_view tag) const;

    static ObjectArray<GameObject> FindGameObjectsWithTag(const Ref<String>& tag);
    static ObjectArray<GameObject> FindGameObjectsWithTag(std::string_view tag);
    static Ref<GameObject> Find(const Ref<String>& name);
    static Ref<GameObject> Find(std::string_view name);

    void SendMessage(const Ref<String>& methodName, const Ref<ScriptObject>& value, SendMessageOptions options) const;
    void SendMessage(std::string_view methodName, const Ref<ScriptObject>& value = nullptr, SendMessageOptions options = SendMessageOptions::RequireReceiver) const;
    void BroadcastMessage(const Ref<String>& methodName, const Ref<ScriptObject>& value, SendMessageOptions options) const;
    void BroadcastMessage(std::string_view methodName, const Ref<ScriptObject>& value = nullptr, SendMessageOptions options = SendMessageOptions::RequireReceiver) const;

private:
    static void Internal_CreateGameObject(GameObject* mono, const Ref<String>& name);
    Ref<Component> Internal_AddComponentWithType(const Ref<Type>& componentType);
    Ref<Component> GetComponentByName(const Ref<String>& type) const;
};

// The array the engine answered, as components; null stays null, an array of
// anything else raises InvalidCastException.
ObjectArray<Component> CastToComponentArray(const Ref<ArrayBase>& array);
} // namespace OrvanEngine

#include "ScriptApi/TypedLookups.h"
