/*
 * Supplies the non-template half of the event dispatcher: pools of scratch lists, payload errors,
 * the active check, the parent walk and the function for each event kind. A template in the header
 * takes a list, fills it with the matching components, calls the function on each and gives the
 * list back. The pools are the shared state, and a list that is taken has to be released by the
 * same dispatch. They are reached without a lock, so dispatches belong on one thread.
 */
#include "UILibrary/EventSystem/ExecuteEvents.h"

#include <memory>
#include <string>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/TypeOf.h"

namespace OrvanEngine::UI
{
namespace
{
template <class L>
struct ReusedLists
{
    // Holds only idle lists; one that is taken belongs to the caller until Release. A dispatch
    // started inside a handler finds the outer list gone from here and gets another, so the pool
    // grows with the nesting: two nested dispatches leave two lists.
    std::vector<std::unique_ptr<L>> free;

    L* Take()
    {
        if (free.empty())
            return new L();
        // release() empties the unique_ptr first, so pop_back destroys an empty holder and not the
        // list.
        L* list = free.back().release();
        free.pop_back();
        return list;
    }
    void Release(L* list)
    {
        // Clearing drops the references, so an idle list refers to no component or transform,
        // while the vector keeps its capacity for the next use.
        list->clear();
        free.emplace_back(list);
    }
};

ReusedLists<std::vector<Ref<Component>>>& HandlerLists()
{
    static ReusedLists<std::vector<Ref<Component>>> pool;
    return pool;
}

ReusedLists<std::vector<Ref<Transform>>>& ChainLists()
{
    static ReusedLists<std::vector<Ref<Transform>>> pool;
    return pool;
}

std::vector<Ref<List<Ref<Component>>>>& ComponentLists()
{
    static std::vector<Ref<List<Ref<Component>>>> pool;
    return pool;
}

std::string PayloadClassName(const ScriptObject* o)
{
    if (!o)
        return "null";
    if (const ScriptClass* k = o->GetScriptClass())
        return ScriptClassFullName(k);
    return "an unregistered class";
}

// The method is a template argument, so each pointer interface gets a plain function that fits
// EventFunction with no stored state. The payload is checked on each call, before the handler sees
// it.
template <class T, void (T::*Method)(const Ref<PointerEventData>&)>
void PointerCall(T* handler, const Ref<BaseEventData>& data)
{
    (handler->*Method)(ExecuteEvents::ValidateEventData<PointerEventData>(data));
}
} // namespace

std::vector<Ref<Component>>* ExecuteEvents::TakeHandlerList() { return HandlerLists().Take(); }
void ExecuteEvents::ReleaseHandlerList(std::vector<Ref<Component>>* list) { HandlerLists().Release(list); }
std::vector<Ref<Transform>>* ExecuteEvents::TakeChainList() { return ChainLists().Take(); }
void ExecuteEvents::ReleaseChainList(std::vector<Ref<Transform>>* list) { ChainLists().Release(list); }

Ref<List<Ref<Component>>> ExecuteEvents::TakeComponentList()
{
    auto& pool = ComponentLists();
    if (pool.empty())
        return New<List<Ref<Component>>>();
    // Copied out before pop_back destroys the pool's own reference.
    Ref<List<Ref<Component>>> list = pool.back();
    pool.pop_back();
    return list;
}

void ExecuteEvents::ReleaseComponentList(const Ref<List<Ref<Component>>>& list)
{
    list->Clear();
    ComponentLists().push_back(list);
}

void ExecuteEvents::LogHandlerError(const std::exception& error, const Ref<Component>& handler)
{
    Debug::LogException(error, handler.As<Object>());
}

void ExecuteEvents::RaiseWrongPayload(const ScriptObject* received, const char* expected)
{
    const std::string got = PayloadClassName(received);
    RaiseArgumentException("Invalid type: %s passed to event expecting %s", got.c_str(), expected);
}

// isBehaviour is reported apart from the result because false has two meanings for
// ShouldSendToComponent: a Behaviour that is off gets no event, while a component that is no
// Behaviour has no enabled state to ask for and is accepted.
bool ExecuteEvents::IsActiveBehaviour(const Ref<Component>& component, bool* isBehaviour)
{
    Behaviour* b = dynamic_cast<Behaviour*>(component.Get());
    *isBehaviour = b != nullptr && component != nullptr;
    return *isBehaviour && b->get_isActiveAndEnabled();
}

void ExecuteEvents::GetEventChain(const Ref<GameObject>& root, std::vector<Ref<Transform>>& eventChain)
{
    eventChain.clear();
    if (root == nullptr)
        return;
    // Stored from the root upward, so the nearest object with a handler wins. The whole chain is
    // read before a handler runs, so one that changes a parent does not alter the walk in
    // progress.
    for (Ref<Transform> t = root->get_transform(); t != nullptr; t = t->get_parent())
        eventChain.push_back(t);
}

// The interface in the return type lets Execute deduce T, and with it which components get the
// event.
ExecuteEvents::EventFunction<IPointerEnterHandler> ExecuteEvents::pointerEnterHandler() { return &PointerCall<IPointerEnterHandler, &IPointerEnterHandler::OnPointerEnter>; }
ExecuteEvents::EventFunction<IPointerExitHandler> ExecuteEvents::pointerExitHandler() { return &PointerCall<IPointerExitHandler, &IPointerExitHandler::OnPointerExit>; }
ExecuteEvents::EventFunction<IPointerDownHandler> ExecuteEvents::pointerDownHandler() { return &PointerCall<IPointerDownHandler, &IPointerDownHandler::OnPointerDown>; }
ExecuteEvents::EventFunction<IPointerUpHandler> ExecuteEvents::pointerUpHandler() { return &PointerCall<IPointerUpHandler, &IPointerUpHandler::OnPointerUp>; }
ExecuteEvents::EventFunction<IPointerClickHandler> ExecuteEvents::pointerClickHandler() { return &PointerCall<IPointerClickHandler, &IPointerClickHandler::OnPointerClick>; }
ExecuteEvents::EventFunction<IInitializePotentialDragHandler> ExecuteEvents::initializePotentialDrag()
{
    return &PointerCall<IInitializePotentialDragHandler, &IInitializePotentialDragHandler::OnInitializePotentialDrag>;
}
ExecuteEvents::EventFunction<IBeginDragHandler> ExecuteEvents::beginDragHandler() { return &PointerCall<IBeginDragHandler, &IBeginDragHandler::OnBeginDrag>; }
ExecuteEvents::EventFunction<IDragHandler> ExecuteEvents::dragHandler() { return &PointerCall<IDragHandler, &IDragHandler::OnDrag>; }
ExecuteEvents::EventFunction<IEndDragHandler> ExecuteEvents::endDragHandler() { return &PointerCall<IEndDragHandler, &IEndDragHandler::OnEndDrag>; }
ExecuteEvents::EventFunction<IDropHandler> ExecuteEvents::dropHandler() { return &PointerCall<IDropHandler, &IDropHandler::OnDrop>; }
ExecuteEvents::EventFunction<IScrollHandler> ExecuteEvents::scrollHandler() { return &PointerCall<IScrollHandler, &IScrollHandler::OnScroll>; }

ExecuteEvents::EventFunction<IUpdateSelectedHandler> ExecuteEvents::updateSelectedHandler()
{
    // OnUpdateSelected takes the base payload, so the captureless lambda passes the data on as it
    // is, without a type or null check.
    return [](IUpdateSelectedHandler* h, const Ref<BaseEventData>& d) { h->OnUpdateSelected(d); };
}
ExecuteEvents::EventFunction<ISelectHandler> ExecuteEvents::selectHandler()
{
    return [](ISelectHandler* h, const Ref<BaseEventData>& d) { h->OnSelect(d); };
}
ExecuteEvents::EventFunction<IDeselectHandler> ExecuteEvents::deselectHandler()
{
    return [](IDeselectHandler* h, const Ref<BaseEventData>& d) { h->OnDeselect(d); };
}
ExecuteEvents::EventFunction<IMoveHandler> ExecuteEvents::moveHandler()
{
    // OnMove needs an AxisEventData, so this lambda checks the payload as the pointer events do.
    return [](IMoveHandler* h, const Ref<BaseEventData>& d) { h->OnMove(ValidateEventData<AxisEventData>(d)); };
}
ExecuteEvents::EventFunction<ISubmitHandler> ExecuteEvents::submitHandler()
{
    return [](ISubmitHandler* h, const Ref<BaseEventData>& d) { h->OnSubmit(d); };
}
ExecuteEvents::EventFunction<ICancelHandler> ExecuteEvents::cancelHandler()
{
    return [](ICancelHandler* h, const Ref<BaseEventData>& d) { h->OnCancel(d); };
}
} // namespace OrvanEngine::UI
