#pragma once
// The dispatcher every UI event goes through: the handlers of an object, in component
// order, or the first object up the hierarchy that has any.
#include <vector>

#include "ScriptApi/Component.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/EventSystem/EventInterfaces.h"

namespace OrvanEngine::UI
{
class ExecuteEvents
{
public:
    template <class T>
    using EventFunction = void (*)(T* handler, const Ref<BaseEventData>& eventData);

    // The payload as P: the runtime's null-reference error for null, an argument error
    // naming both types for another payload.
    template <class P>
    static Ref<P> ValidateEventData(const Ref<BaseEventData>& data);

    static EventFunction<IPointerEnterHandler> pointerEnterHandler();
    static EventFunction<IPointerExitHandler> pointerExitHandler();
    static EventFunction<IPointerDownHandler> pointerDownHandler();
    static EventFunction<IPointerUpHandler> pointerUpHandler();
    static EventFunction<IPointerClickHandler> pointerClickHandler();
    static EventFunction<IInitializePotentialDragHandler> initializePotentialDrag();
    static EventFunction<IBeginDragHandler> beginDragHandler();
    static EventFunction<IDragHandler> dragHandler();
    static EventFunction<IEndDragHandler> endDragHandler();
    static EventFunction<IDropHandler> dropHandler();
    static EventFunction<IScrollHandler> scrollHandler();
    static EventFunction<IUpdateSelectedHandler> updateSelectedHandler();
    static EventFunction<ISelectHandler> selectHandler();
    static EventFunction<IDeselectHandler> deselectHandler();
    static EventFunction<IMoveHandler> moveHandler();
    static EventFunction<ISubmitHandler> submitHandler();
    static EventFunction<ICancelHandler> cancelHandler();

    // True when the target had a handler of T (also when every one of them raised).
    template <class T>
    static bool Execute(const Ref<GameObject>& target, const Ref<BaseEventData>& eventData, EventFunction<T> functor);
    // The object that handled the event, walking up from root; null when none did.
    template <class T>
    static Ref<GameObject> ExecuteHierarchy(const Ref<GameObject>& root, const Ref<BaseEventData>& eventData, EventFunction<T> functor);
    template <class T>
    static Ref<GameObject> GetEventHandler(const Ref<GameObject>& root);
    template <class T>
    static bool CanHandleEvent(const Ref<GameObject>& go);
    template <class T>
    static bool ShouldSendToComponent(const Ref<Component>& component);
    // Appends the object's components that should get T, in component order.
    template <class T>
    static void GetEventList(const Ref<GameObject>& go, std::vector<Ref<Component>>* results);
    // The root's transform and every parent to the top.
    static void GetEventChain(const Ref<GameObject>& root, std::vector<Ref<Transform>>& eventChain);

private:
    // Lists reused across dispatches; nested dispatches each take their own.
    static std::vector<Ref<Component>>* TakeHandlerList();
    static void ReleaseHandlerList(std::vector<Ref<Component>>* list);
    static Ref<List<Ref<Component>>> TakeComponentList();
    static void ReleaseComponentList(const Ref<List<Ref<Component>>>& list);
    static void LogHandlerError(const std::exception& error, const Ref<Component>& handler);
    [[noreturn]] static void RaiseWrongPayload(const ScriptObject* received, const char* expected);
    static std::vector<Ref<Transform>>* TakeChainList();
    static void ReleaseChainList(std::vector<Ref<Transform>>* list);
    static bool IsActiveBehaviour(const Ref<Component>& component, bool* isBehaviour);
};

template <class P>
Ref<P> ExecuteEvents::ValidateEventData(const Ref<BaseEventData>& data)
{
    if (ReferenceEquals(data, nullptr))
        RaiseNullException("%s", "");
    if (P* p = dynamic_cast<P*>(data.Get()))
        return RefTo(p);
    RaiseWrongPayload(data.Get(), P::kTypeName);
}

template <class T>
bool ExecuteEvents::ShouldSendToComponent(const Ref<Component>& component)
{
    if (!dynamic_cast<T*>(component.Get()))
        return false;
    bool isBehaviour = false;
    const bool active = IsActiveBehaviour(component, &isBehaviour);
    return isBehaviour ? active : true;
}

template <class T>
void ExecuteEvents::GetEventList(const Ref<GameObject>& go, std::vector<Ref<Component>>* results)
{
    if (!results)
        RaiseArgumentNullException("results");
    if (go == nullptr || !go->get_activeInHierarchy())
        return;
    Ref<List<Ref<Component>>> components = TakeComponentList();
    go->GetComponents<Component>(components);
    for (int32_t i = 0; i < components->Count(); ++i)
    {
        const Ref<Component>& c = (*components)[i];
        if (ShouldSendToComponent<T>(c))
            results->push_back(c);
    }
    ReleaseComponentList(components);
}

template <class T>
bool ExecuteEvents::Execute(const Ref<GameObject>& target, const Ref<BaseEventData>& eventData, EventFunction<T> functor)
{
    std::vector<Ref<Component>>* handlers = TakeHandlerList();
    GetEventList<T>(target, handlers);
    const size_t count = handlers->size();
    for (size_t i = 0; i < count; ++i)
    {
        const Ref<Component> handler = (*handlers)[i];
        // An earlier handler may have destroyed this one.
        if (handler == nullptr)
            continue;
        T* typed = dynamic_cast<T*>(handler.Get());
        try
        {
            functor(typed, eventData);
        }
        catch (const std::exception& error)
        {
            LogHandlerError(error, handler);
        }
    }
    ReleaseHandlerList(handlers);
    return count > 0;
}

template <class T>
Ref<GameObject> ExecuteEvents::ExecuteHierarchy(const Ref<GameObject>& root, const Ref<BaseEventData>& eventData, EventFunction<T> functor)
{
    // A chain of its own per call (from a pool): a handler may start another
    // hierarchy dispatch, and the walk in progress keeps its chain.
    std::vector<Ref<Transform>>* chain = TakeChainList();
    GetEventChain(root, *chain);
    Ref<GameObject> handled;
    for (const Ref<Transform>& t : *chain)
    {
        if (t == nullptr)
            continue;
        Ref<GameObject> go = t->get_gameObject();
        if (Execute<T>(go, eventData, functor))
        {
            handled = go;
            break;
        }
    }
    ReleaseChainList(chain);
    return handled;
}

template <class T>
bool ExecuteEvents::CanHandleEvent(const Ref<GameObject>& go)
{
    std::vector<Ref<Component>>* handlers = TakeHandlerList();
    GetEventList<T>(go, handlers);
    const bool any = !handlers->empty();
    ReleaseHandlerList(handlers);
    return any;
}

template <class T>
Ref<GameObject> ExecuteEvents::GetEventHandler(const Ref<GameObject>& root)
{
    if (root == nullptr)
        return nullptr;
    for (Ref<Transform> t = root->get_transform(); t != nullptr; t = t->get_parent())
    {
        Ref<GameObject> go = t->get_gameObject();
        if (CanHandleEvent<T>(go))
            return go;
    }
    return nullptr;
}
} // namespace OrvanEngine::UI
