/*
 * Registers the UI event classes with a ScriptImageBuilder, so the script runtime knows them by
 * name, base class, serialized fields and callable methods. The calls run in an order where each
 * base class registered here comes before the classes derived from it: behaviours and event data
 * first, then the event system, raycasters and input modules, and last the trigger types. The
 * strings are the script-side names and the member pointers tie them to the C++ classes, so the
 * two have to be changed together.
 */
#include "ScriptApi/AttributeHelperEngine.h"
#include "ScriptApi/System.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/EventSystem/BaseRaycaster.h"
#include "UILibrary/EventSystem/EventSystem.h"
#include "UILibrary/EventSystem/EventTrigger.h"
#include "UILibrary/EventSystem/StandaloneInputModule.h"

namespace OrvanEngine::UI
{
void RegisterEventSystemScriptClasses(ScriptImageBuilder& img)
{
    constexpr const char* ns = "OrvanEngine.EventSystems";
    // The lifecycle and change callbacks are registered once on this base; the classes below that
    // derive from it list only what they add, as EventSystem does with Update.
    img.Class<UIBehaviour>(ns, "UIBehaviour", kScriptClassAbstract)
        .Base<MonoBehaviour>()
        .Method("Awake", &UIBehaviour::Awake)
        .Method("OnEnable", &UIBehaviour::OnEnable)
        .Method("Start", &UIBehaviour::Start)
        .Method("OnDisable", &UIBehaviour::OnDisable)
        .Method("OnDestroy", &UIBehaviour::OnDestroy)
        .Method("OnRectTransformDimensionsChange", &UIBehaviour::OnRectTransformDimensionsChange)
        .Method("OnBeforeTransformParentChanged", &UIBehaviour::OnBeforeTransformParentChanged)
        .Method("OnTransformParentChanged", &UIBehaviour::OnTransformParentChanged)
        .Method("OnDidApplyAnimationProperties", &UIBehaviour::OnDidApplyAnimationProperties)
        .Method("OnCanvasGroupChanged", &UIBehaviour::OnCanvasGroupChanged)
        .Method("OnCanvasHierarchyChanged", &UIBehaviour::OnCanvasHierarchyChanged);
    img.Class<AbstractEventData>(ns, "AbstractEventData", kScriptClassAbstract);
    img.Class<BaseEventData>(ns, "BaseEventData").Base<AbstractEventData>();
    img.Class<AxisEventData>(ns, "AxisEventData").Base<BaseEventData>();
    img.Class<PointerEventData>(ns, "PointerEventData").Base<BaseEventData>();

    // m_FirstSelected carries m_Selected as a former name. The second field is registered as
    // m_sendNavigationEvents although the C++ member is m_SendNavigationEvents; the string is the
    // registered name.
    img.Class<EventSystem>(ns, "EventSystem")
        .Base<UIBehaviour>()
        .Field("m_FirstSelected", &EventSystem::m_FirstSelected, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("m_Selected")})
        .Field("m_sendNavigationEvents", &EventSystem::m_SendNavigationEvents, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_DragThreshold", &EventSystem::m_DragThreshold, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Method("Update", &EventSystem::Update);

    img.Class<BaseRaycaster>(ns, "BaseRaycaster", kScriptClassAbstract).Base<UIBehaviour>();
    // m_EventMask has family access, unlike the private fields of the other classes, and the
    // derived Physics2DRaycaster registers no mask of its own.
    img.Class<PhysicsRaycaster>(ns, "PhysicsRaycaster")
        .Base<BaseRaycaster>()
        .Field("m_EventMask", &PhysicsRaycaster::m_EventMask, kScriptFieldFamily, {Attr<SerializeField>()});
    img.Class<Physics2DRaycaster>(ns, "Physics2DRaycaster").Base<PhysicsRaycaster>();

    // StandaloneInputModule calls through get_eventSystem() without a null check, so the common
    // base declares EventSystem as a required component.
    img.Class<BaseInputModule>(ns, "BaseInputModule", kScriptClassAbstract)
        .Base<UIBehaviour>()
        .Attribute(RequireComponents<EventSystem>());
    img.Class<PointerInputModule>(ns, "PointerInputModule", kScriptClassAbstract).Base<BaseInputModule>();
    img.Class<StandaloneInputModule>(ns, "StandaloneInputModule")
        .Base<PointerInputModule>()
        .Field("m_HorizontalAxis", &StandaloneInputModule::m_HorizontalAxis, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_VerticalAxis", &StandaloneInputModule::m_VerticalAxis, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_SubmitButton", &StandaloneInputModule::m_SubmitButton, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_CancelButton", &StandaloneInputModule::m_CancelButton, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_InputActionsPerSecond", &StandaloneInputModule::m_InputActionsPerSecond, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_RepeatDelay", &StandaloneInputModule::m_RepeatDelay, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_ForceModuleActive", &StandaloneInputModule::m_ForceModuleActive, kScriptFieldPrivate,
               {Attr<SerializeField>(), FormerName("m_AllowActivationOnMobileDevice")});
    // The two modules give m_ForceModuleActive different former names,
    // m_AllowActivationOnMobileDevice above and m_AllowActivationOnStandalone here, so the
    // attributes must not be swapped or merged.
    img.Class<TouchInputModule>(ns, "TouchInputModule")
        .Base<PointerInputModule>()
        .Field("m_ForceModuleActive", &TouchInputModule::m_ForceModuleActive, kScriptFieldPrivate,
               {Attr<SerializeField>(), FormerName("m_AllowActivationOnStandalone")});

    img.ValueType<EventTriggerType>(ns, "EventTriggerType");
    img.Class<EventTrigger>(ns, "EventTrigger")
        .Base<MonoBehaviour>()
        .Field("m_Delegates", &EventTrigger::m_Delegates, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("delegates")});
    // The script base is ScriptEventBase, while in C++ the class derives from the ScriptEvent
    // template. Both nested types are marked serializable because the serialized m_Delegates holds
    // entries, and each entry holds a TriggerEvent.
    img.NestedClass<EventTrigger::TriggerEvent, EventTrigger>("TriggerEvent", kScriptClassSerializable).Base<ScriptEventBase>();
    img.NestedClass<EventTrigger::Entry, EventTrigger>("Entry", kScriptClassSerializable)
        .Field("eventID", &EventTrigger::Entry::eventID)
        .Field("callback", &EventTrigger::Entry::callback);
}
} // namespace OrvanEngine::UI
