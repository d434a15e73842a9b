#pragma once
// Small generic helpers: the JSON array wrapper, a walker over nested
// iterators, the single-instance behaviour base, a typed menu prefab reference
// and lists of clones of a template object.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/Json.h"
#include "Game/Base/TypeName.h"
#include "Game/Generic/MenuSeams.h"
#include "ScriptApi/System.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/ObjectArray.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypeOf.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
// An array carried as the single member of a JSON object.
template <class T>
struct ArrayWrapper
{
    std::vector<T> items;
    static void Describe(JsonFields<ArrayWrapper>& f) { f("items", &ArrayWrapper::items); }
};

// The array of a JSON array text ("[]" gives an empty one).
template <class T>
std::vector<T> FromJsonArray(std::string_view arrayText)
{
    std::string wrapped = "{\"items\":";
    wrapped.append(arrayText);
    wrapped += "}";
    return JsonRead<ArrayWrapper<T>>(wrapped).items;
}

// Walks an iterator whose elements may themselves be iterators, depth first.
// A null element ends the iterator that yielded it; an iterator that runs out
// ends the whole walk (Done), and Next then gives that iterator's current
// element (null unless it is a U).
template <class U>
class NestedIteratorWalker
{
public:
    explicit NestedIteratorWalker(OrvanEngine::Ref<OrvanEngine::ScriptObject> iterator) { m_Stack.push_back(std::move(iterator)); }
    bool get_Done() const { return m_Done; }
    void set_Done(bool v) { m_Done = v; }

    OrvanEngine::Ref<U> Next()
    {
        if (m_Stack.empty())
            ThrowInvalidOperation("Stack empty.");
        if (!Top()->MoveNext())
            return Finish();
        for (;;)
        {
            OrvanEngine::Ref<OrvanEngine::ScriptObject> c = Top()->get_Current();
            if (AsIterator(c))
            {
                m_Stack.push_back(c);
                if (!Top()->MoveNext())
                    return Finish();
                continue;
            }
            if (!c.IsNullReference())
                return CastTo<U>(c, TypeNameOf<U>());
            m_Stack.pop_back();
            if (m_Stack.empty())
            {
                m_Done = true;
                return nullptr;
            }
            if (!Top()->MoveNext())
                return Finish();
        }
    }

private:
    static OrvanEngine::IEnumerator* AsIterator(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& o)
    {
        return dynamic_cast<OrvanEngine::IEnumerator*>(o.Get());
    }
    OrvanEngine::IEnumerator* Top() const { return AsIterator(m_Stack.back()); }
    OrvanEngine::Ref<U> Finish()
    {
        m_Done = true;
        return SoftCast<U>(Top()->get_Current());
    }
    std::vector<OrvanEngine::Ref<OrvanEngine::ScriptObject>> m_Stack;
    bool m_Done = false;
};

// A behaviour with one instance per T: the first loaded T, found again once the
// cached one is destroyed (null while none is loaded).
template <class T>
class SingletonBehaviour : public OrvanEngine::MonoBehaviour
{
public:
    static OrvanEngine::Ref<T> Instance()
    {
        OrvanEngine::Ref<T> cached = s_Instance.Lock();
        if (!cached)
        {
            cached = CastTo<T>(OrvanEngine::Object::FindObjectOfType(OrvanEngine::TypeOf<T>()), TypeNameOf<T>());
            s_Instance = OrvanEngine::WeakRef<T>(cached);
        }
        return cached;
    }

private:
    // Weak: the instance lives as long as its engine object, not as this cache.
    static inline OrvanEngine::WeakRef<T> s_Instance;
};

// A menu prefab by its id in the menu directory. TMenu is the menu component
// type the framework looks up on prefabs; Get gives it when it is a T.
template <class T, class TMenu>
class MenuPrefabRef
{
public:
    MenuPrefabRef(int32_t menuId, std::shared_ptr<IMenuDirectory> directory) : m_MenuId(menuId)
    {
        if (!directory || !directory->IsAlive())
            directory = MenuServices::Directory();
        m_Directory = std::move(directory);
    }
    OrvanEngine::Ref<T> Get() const
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> prefab = Deref(m_Directory).GetPrefab(m_MenuId);
        OrvanEngine::Ref<OrvanEngine::Component> menu = Deref(prefab).GetComponent(OrvanEngine::TypeOf<TMenu>());
        return SoftCast<T>(menu);
    }
    int32_t MenuId() const { return m_MenuId; }

private:
    int32_t m_MenuId;
    std::shared_ptr<IMenuDirectory> m_Directory;
};

// Clones of a template game object, each made into an item.
template <class T>
class TemplateCloneList
{
public:
    virtual ~TemplateCloneList() = default;
    OrvanEngine::Ref<OrvanEngine::GameObject> Template;

    const T& GetAt(int32_t position) const { return At(const_cast<std::vector<T>&>(m_Items), position); }
    const T& operator[](int32_t position) const { return GetAt(position); }
    const std::vector<T>& Items() const { return m_Items; }
    int32_t Count() const { return static_cast<int32_t>(m_Items.size()); }
    void HideTemplate() { Deref(Template).SetActive(false); }
    void Show(int32_t count, bool active)
    {
        HideTemplate();
        SetCount(count, active);
    }
    // Grows by clones under the template's parent; shrinks by destroying the
    // last items' objects, last first. Kept items are left as they are.
    void SetCount(int32_t count, bool active)
    {
        while (Count() < count)
        {
            OrvanEngine::Ref<OrvanEngine::GameObject> clone =
                CastTo<OrvanEngine::GameObject>(OrvanEngine::Object::Instantiate(Deref(Template).get_gameObject()), "OrvanEngine.GameObject");
            Deref(clone).get_transform()->SetParent(Template->get_transform()->get_parent(), false);
            clone->SetActive(active);
            m_Items.push_back(CreateItem(clone));
        }
        while (Count() > std::max(count, 0))
        {
            T item = m_Items.back();
            m_Items.pop_back();
            OrvanEngine::Object::Destroy(GetItemObject(item));
        }
    }

protected:
    virtual T CreateItem(const OrvanEngine::Ref<OrvanEngine::GameObject>& clone) = 0;
    virtual OrvanEngine::Ref<OrvanEngine::Object> GetItemObject(const T& item) = 0;

private:
    std::vector<T> m_Items;
};

template <class T>
class ComponentCloneList : public TemplateCloneList<OrvanEngine::Ref<T>>
{
protected:
    OrvanEngine::Ref<T> CreateItem(const OrvanEngine::Ref<OrvanEngine::GameObject>& clone) override { return clone->template GetComponent<T>(); }
    OrvanEngine::Ref<OrvanEngine::Object> GetItemObject(const OrvanEngine::Ref<T>& item) override { return Deref(item).get_gameObject(); }
};

class GameObjectCloneList : public TemplateCloneList<OrvanEngine::Ref<OrvanEngine::GameObject>>
{
protected:
    OrvanEngine::Ref<OrvanEngine::GameObject> CreateItem(const OrvanEngine::Ref<OrvanEngine::GameObject>& clone) override { return clone; }
    OrvanEngine::Ref<OrvanEngine::Object> GetItemObject(const OrvanEngine::Ref<OrvanEngine::GameObject>& item) override { return item; }
};

// Plain callables of two parameters and of one parameter.
template <class T>
using PairCallback = std::function<void(T, T)>;
template <class TIn, class TOut>
using ValueSelector = std::function<TOut(TIn)>;
} // namespace Game
