/*
 * Finds components by script type and returns their wrappers. RunComponentQuery resolves the type
 * to a class, turns it into a Matcher, and lets Walk choose the game objects: the start alone, its
 * descendants or its ancestors. A visitor collects the wrappers of matching components and ends
 * the walk by returning false once a single match is enough. The matches then leave as one
 * wrapper, a new array or the contents of the caller's list. All state is local to one query.
 */
#include "Runtime/Scripting/Bindings/ComponentQuery.h"

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"

using namespace OrvanEngine;

namespace
{
// What a component must be to match: a native class (and every class below
// it), or, for script types, a script instance of the class.
struct Matcher
{
    // The class asked for; used by the script tests, while a native match needs only the ID.
    const ScriptClass* klass = nullptr;
    // -1 means that no native class was set, and the native test then matches nothing.
    int32_t nativeClassID = -1;
    bool scriptClass = false;
    bool isInterface = false;

    bool Matches(Orvan::Component& c) const
    {
        // One ID comparison over the native hierarchy is enough here, and no script instance is
        // touched.
        if (!scriptClass)
            return nativeClassID >= 0 && c.IsDerivedFrom(nativeClassID);
        if (!c.IsDerivedFrom(ClassID(MonoBehaviour)))
            // An engine component matches an interface its script class implements.
            return isInterface && ScriptClassIsSubclassOf(ScriptingClassForClassID(c.GetClassID()), klass);
        // The native class is the same for all script components, so the instance's class decides.
        // A component without an instance matches no script type.
        const ScriptObject* instance = static_cast<const ScriptObject*>(c.GetCachedScriptingObject());
        return instance && ScriptClassIsSubclassOf(instance->GetScriptClass(), klass);
    }
};

Matcher MakeMatcher(const ScriptClass* klass)
{
    Matcher m;
    m.klass = klass;
    m.isInterface = klass && klass->Is(kScriptClassInterface);
    // Three cases follow. MonoBehaviour itself keeps its native ID and matches every script
    // component; a script class that maps to the same ID is matched by instance; a class with no
    // native ID, such as a script interface, gives a negative number and is also matched by
    // instance.
    const int32_t id = ScriptingClassToClassID(klass);
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    // MonoBehaviour itself stands for every script component; classes below it
    // (and interfaces) are matched by the script instance's class.
    if (id == ClassID(MonoBehaviour) && klass != core.monoBehaviour)
        m.scriptClass = true;
    else if (id < 0)
        m.scriptClass = true;
    else
        m.nativeClassID = id;
    return m;
}

// Raises before anything is walked, so the matcher is not built from a null class in a query.
const ScriptClass* RequireClass(const ScriptObject* type)
{
    const ScriptClass* klass = ClassFromTypeObject(type);
    if (!klass)
        RaiseArgumentException("Type cannot be null.");
    return klass;
}

// The result says whether to go on, not whether something was found. A skipped inactive game
// object returns true, so the walk continues past it; false comes only from the visitor.
template <class Visit>
bool VisitGameObject(GameObject& go, bool includeInactive, Visit& visit)
{
    if (!includeInactive && !go.IsActiveInHierarchy())
        return true;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (!visit(go.GetComponentAtIndex(i)))
            return false;
    return true;
}

// Depth first, the game object before its children, with a stack of our own.
template <class Visit>
void VisitDescendants(GameObject& root, bool includeInactive, Visit& visit)
{
    // An explicit stack keeps deep hierarchies from using up the call stack.
    dynamic_array<GameObject*> pending(kMemTempAlloc);
    pending.push_back(&root);
    while (!pending.empty())
    {
        GameObject& go = *pending.back();
        pending.pop_back();
        // The start object is always searched; a child (and its subtree) only when its
        // own active flag is set, so an inactive start still reaches its active children.
        if (!VisitGameObject(go, true, visit))
            return;
        // Children are pushed last to first so that they are popped in order: A, B, C go in as C,
        // B, A, and A with its whole subtree is visited before B. The i-- > 0 form also handles
        // zero children with an unsigned index.
        if (::Transform* t = go.GetTransform())
            for (size_t i = t->GetChildCount(); i-- > 0;)
                if (GameObject* child = t->GetChild(int(i))->GetGameObjectPtr())
                    if (includeInactive || child->IsSelfActive())
                        pending.push_back(child);
    }
}

template <class Visit>
void Walk(const ComponentQuery& q, Visit& visit)
{
    if (!q.recursive)
    {
        // The game object alone: inactive ones included.
        VisitGameObject(*q.gameObject, true, visit);
        // recursive is tested first, so reverse has no effect without it.
        return;
    }
    if (!q.reverse)
    {
        VisitDescendants(*q.gameObject, q.includeInactive, visit);
        return;
    }
    // The start's own transform comes first, then each parent up to the root. Inactivity is judged
    // here by the whole hierarchy, and an inactive game object is skipped without ending the
    // climb.
    for (Transform* t = q.gameObject->GetTransform(); t; t = t->GetParent())
        if (GameObject* g = t->GetGameObjectPtr())
            if (!VisitGameObject(*g, q.includeInactive, visit))
                return;
}

void FillList(ListBase& list, const dynamic_array<Ref<ScriptObject>>& found, const ScriptClass* fallbackElement)
{
    const int32_t count = static_cast<int32_t>(found.size());
    // The list's array is reused when it is large enough. Otherwise a new one of exactly the
    // needed length replaces it.
    if (list._items.IsNullReference() || list._items->Length() < count)
    {
        // The element class comes from the list's generic argument, then from the old array, and
        // only then from the fallback, so that the new array fits the list's declared type.
        const ScriptClass* element = nullptr;
        if (const ScriptClass* k = list.GetScriptClass(); k && k->genericArgument)
            element = k->genericArgument->GetClass();
        if (!element && !list._items.IsNullReference())
            element = list._items->ElementClass();
        list._items = NewArray(element ? element : fallbackElement, count);
    }
    ArrayBase& items = *list._items;
    // Runs over the whole capacity, not just the matches. With 8 slots and 3 matches, slots 0 to 2
    // are set and 3 to 7 cleared, so old entries are not kept alive beyond the size.
    for (int32_t i = 0; i < items.Length(); ++i)
        items.SetObject(i, i < count ? found[size_t(i)].Get() : nullptr);
    list._size = count;
    // A raised version lets a running enumerator of the list notice that its contents changed.
    ++list._version;
}
} // namespace

Ref<ScriptObject> RunComponentQuery(const ComponentQuery& q)
{
    const ScriptClass* klass = RequireClass(q.type);
    const Matcher matcher = MakeMatcher(klass);
    dynamic_array<Ref<ScriptObject>> found(kMemTempAlloc);
    auto visit = [&](Orvan::Component& c) {
        if (!matcher.Matches(c))
            return true;
        // A matching component without a wrapper is passed over and does not count as the first
        // match, so a firstOnly walk goes on to the next one.
        Ref<ScriptObject> w = GetScriptingObjectFor(&c);
        if (w.IsNullReference())
            return true;
        found.push_back(std::move(w));
        return !q.firstOnly;
    };
    Walk(q, visit);
    // The single result is returned before resultList is considered, so with both set the list
    // stays untouched.
    if (q.firstOnly)
        return found.empty() ? nullptr : found[0];
    // Arrays are typed as Component unless the query asks for the searched class. If the Component
    // class is not available, the searched class is used instead.
    const ScriptClass* element = q.useSearchTypeAsArrayType ? klass : GetCoreScriptingClasses().component;
    if (q.resultList)
    {
        if (ListBase* list = dynamic_cast<ListBase*>(q.resultList))
            FillList(*list, found, element ? element : klass);
        return nullptr;
    }
    Ref<ArrayBase> array = NewArray(element ? element : klass, static_cast<int32_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        array->SetObject(static_cast<int32_t>(i), found[i].Get());
    return Ref<ScriptObject>(array.Get());
}

// Leaves recursive off, so the search stays on this game object and finds components even when it
// is inactive.
Ref<ScriptObject> GetComponentFastPath(GameObject& go, const ScriptObject* type)
{
    ComponentQuery q;
    q.gameObject = &go;
    q.type = type;
    q.firstOnly = true;
    return RunComponentQuery(q);
}
