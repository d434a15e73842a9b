#pragma once
// The handler interfaces, one per event kind. A component handles an event by
// deriving from its interface as a further C++ base; the dispatcher finds it among the
// components of the target object.
#include "UILibrary/EventSystem/EventData.h"

namespace OrvanEngine::UI
{
class IEventSystemHandler
{
public:
    virtual ~IEventSystemHandler() = default;
};

#define ORVAN_UI_HANDLER(Interface, Method, Payload)             \
    class Interface : public IEventSystemHandler                 \
    {                                                            \
    public:                                                      \
        virtual void Method(const Ref<Payload>& eventData) = 0;  \
    };

ORVAN_UI_HANDLER(IPointerEnterHandler, OnPointerEnter, PointerEventData)
ORVAN_UI_HANDLER(IPointerExitHandler, OnPointerExit, PointerEventData)
ORVAN_UI_HANDLER(IPointerDownHandler, OnPointerDown, PointerEventData)
ORVAN_UI_HANDLER(IPointerUpHandler, OnPointerUp, PointerEventData)
ORVAN_UI_HANDLER(IPointerClickHandler, OnPointerClick, PointerEventData)
ORVAN_UI_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
ORVAN_UI_HANDLER(IBeginDragHandler, OnBeginDrag, PointerEventData)
ORVAN_UI_HANDLER(IDragHandler, OnDrag, PointerEventData)
ORVAN_UI_HANDLER(IEndDragHandler, OnEndDrag, PointerEventData)
ORVAN_UI_HANDLER(IDropHandler, OnDrop, PointerEventData)
ORVAN_UI_HANDLER(IScrollHandler, OnScroll, PointerEventData)
ORVAN_UI_HANDLER(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
ORVAN_UI_HANDLER(ISelectHandler, OnSelect, BaseEventData)
ORVAN_UI_HANDLER(IDeselectHandler, OnDeselect, BaseEventData)
ORVAN_UI_HANDLER(IMoveHandler, OnMove, AxisEventData)
ORVAN_UI_HANDLER(ISubmitHandler, OnSubmit, BaseEventData)
ORVAN_UI_HANDLER(ICancelHandler, OnCancel, BaseEventData)

#undef ORVAN_UI_HANDLER
} // namespace OrvanEngine::UI
