/*
 * Maps the handler interfaces of the event system onto one list of configurable entries. The
 * dispatcher finds the component through an interface and calls its override, which adds the
 * matching EventTriggerType and passes the payload to Execute; that invokes the callback of each
 * entry with the same type. The list in m_Delegates is the only state, shared by the accessors,
 * Execute and the serialized data.
 */
#pragma once
// Receives every UI event and forwards each to the script events configured for its
// kind, so scene data can wire any event of an object to listeners without code.
#include "ScriptApi/Events/ScriptEvent.h"
#include "UILibrary/EventSystem/EventInterfaces.h"

namespace OrvanEngine::UI
{
// The stored values: one per event kind, fixed because scene data keeps them.
enum class EventTriggerType : int32_t
{
    // Entries are matched by comparing these numbers, so one stored as 5 fires for Drag; giving 5
    // to another kind would redirect it. A new kind needs an unused number, from 17 on.
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
};

// While active, this component counts as a handler for every kind it implements, even with no
// entry for it. ExecuteEvents::Execute therefore returns true for its object and ExecuteHierarchy
// stops there: a scroll over a child with an empty EventTrigger does not reach a scrolling parent.
class EventTrigger : public MonoBehaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler
{
public:
    class TriggerEvent : public ScriptEvent<Ref<BaseEventData>>
    {
    };
    class Entry : public ScriptObject
    {
    public:
        // A new entry listens for clicks until its eventID is set. Its callback exists from the
        // start, so listeners can be added at once; Execute skips an entry whose callback was set
        // to null.
        EventTriggerType eventID = EventTriggerType::PointerClick;
        Ref<TriggerEvent> callback = New<TriggerEvent>();
    };

    // Made on first read.
    const Ref<List<Ref<Entry>>>& get_triggers();
    // Keeps the caller's list itself. After null, the next get_triggers call makes an empty list,
    // so Execute still has one to walk.
    void set_triggers(const Ref<List<Ref<Entry>>>& value) { m_Delegates = value; }

    // Entries run in list order, and several with the same id all run, each with the same
    // eventData object.
    void Execute(EventTriggerType id, const Ref<BaseEventData>& eventData);

    void OnPointerEnter(const Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::PointerEnter, eventData); }
    void OnPointerExit(const Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::PointerExit, eventData); }
    void OnPointerDown(const Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::PointerDown, eventData); }
    void OnPointerUp(const Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::PointerUp, eventData); }
    void OnPointerClick(const Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::PointerClick, eventData); }
    void OnInitializePotentialDrag(const Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::InitializePotentialDrag, eventData); }
    void OnBeginDrag(const Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::BeginDrag, eventData); }
    void OnDrag(const Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::Drag, eventData); }
    void OnEndDrag(const Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::EndDrag, eventData); }
    void OnDrop(const Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::Drop, eventData); }
    void OnScroll(const Ref<PointerEventData>& eventData) override { Execute(EventTriggerType::Scroll, eventData); }
    void OnUpdateSelected(const Ref<BaseEventData>& eventData) override { Execute(EventTriggerType::UpdateSelected, eventData); }
    void OnSelect(const Ref<BaseEventData>& eventData) override { Execute(EventTriggerType::Select, eventData); }
    void OnDeselect(const Ref<BaseEventData>& eventData) override { Execute(EventTriggerType::Deselect, eventData); }
    // The axis payload is passed on as BaseEventData, so a listener that wants the move direction
    // has to cast it back.
    void OnMove(const Ref<AxisEventData>& eventData) override { Execute(EventTriggerType::Move, eventData); }
    void OnSubmit(const Ref<BaseEventData>& eventData) override { Execute(EventTriggerType::Submit, eventData); }
    void OnCancel(const Ref<BaseEventData>& eventData) override { Execute(EventTriggerType::Cancel, eventData); }

    // Serialized (former name "delegates").
    Ref<List<Ref<Entry>>> m_Delegates;
};
} // namespace OrvanEngine::UI
