// Payloads and dispatch: the defaults handlers rely on, handlers in component order,
// disabled and inactive targets, a failing handler, and the walk up the hierarchy.
#include <gtest/gtest.h>

#include "ScriptApi/Behaviour.h"
#include "UILibrary/EventSystem/EventTrigger.h"
#include "UILibrary/EventSystem/ExecuteEvents.h"
#include "UILibrary/Tests/UITestWorld.h"

namespace OrvanEngine::UI::test
{
namespace
{
using Log = std::vector<std::string>;

// The payloads carry a null event system, so what these tests observe comes from the payload, the
// handlers and ExecuteEvents alone, without any selection or input module.
struct Dispatch : UIWorld
{
    Ref<PointerEventData> Pointer() { return New<PointerEventData>(Ref<EventSystem>()); }
};

TEST_F(Dispatch, PayloadsStartAsHandlersExpect)
{
    Ref<PointerEventData> p = Pointer();
    EXPECT_EQ(p->pointerId, -1);
    EXPECT_EQ(p->button, PointerEventData::InputButton::Left);
    EXPECT_TRUE(p->useDragThreshold);
    EXPECT_FALSE(p->dragging);
    EXPECT_EQ(p->hovered->Count(), 0);
    EXPECT_FALSE(p->IsPointerMoving());
    // Squared, 1e-20 becomes about 1e-40, which a float can still hold as a subnormal above zero.
    // A check for movement with a tolerance would call this delta standing still.
    p->delta = Vector2(0.0f, 1e-20f);
    EXPECT_TRUE(p->IsPointerMoving()) << "any movement, however small";

    Ref<GameObject> a = New<GameObject>("A");
    // Setting a press shifts the previous one into lastPress. The first call shifts null and the
    // repeat must be ignored, or lastPress would already be A here. Setting null then shifts A.
    p->set_pointerPress(a);
    p->set_pointerPress(a);
    EXPECT_TRUE(p->lastPress == nullptr) << "the same object twice moves nothing";
    p->set_pointerPress(nullptr);
    EXPECT_TRUE(p->lastPress == a);

    RaycastResult r;
    // A fresh result and a cleared one differ: the normal starts as zero, while Clear leaves it
    // pointing up. Code that compares a result with a default one cannot rely on Clear.
    EXPECT_EQ(r.worldNormal, Vector3(0.0f, 0.0f, 0.0f));
    r.Clear();
    EXPECT_EQ(r.worldNormal, Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(r.get_isValid());
    EXPECT_EQ(r.ToString(), "");
    Object::Destroy(a);
}

TEST_F(Dispatch, HandlersRunInComponentOrderAndDisabledOnesAreSkipped)
{
    Ref<GameObject> go = Element("Go", nullptr, 0, 0, 10, 10);
    go->AddComponent<Recorder>();
    Ref<Recorder> second = go->AddComponent<Recorder>();
    // Execute reports whether the object had a handler to run. The log holds one entry per
    // recorder, so two equal entries mean both components were called.
    EXPECT_TRUE(ExecuteEvents::Execute(go, Pointer(), ExecuteEvents::pointerDownHandler()));
    EXPECT_EQ(EventLog(), (Log{"Go.Down", "Go.Down"}));

    EventLog().clear();
    second->set_enabled(false);
    EXPECT_TRUE(ExecuteEvents::Execute(go, Pointer(), ExecuteEvents::pointerDownHandler()));
    EXPECT_EQ(EventLog(), (Log{"Go.Down"}));

    EventLog().clear();
    go->SetActive(false);
    EXPECT_FALSE(ExecuteEvents::Execute(go, Pointer(), ExecuteEvents::pointerDownHandler())) << "an inactive object receives nothing";
    EXPECT_TRUE(EventLog().empty());
    EXPECT_FALSE(ExecuteEvents::Execute(Ref<GameObject>(), Pointer(), ExecuteEvents::pointerDownHandler()));
}

TEST_F(Dispatch, AFailingHandlerIsLoggedAndTheNextStillRuns)
{
    ScriptLogCapture log;
    Ref<GameObject> go = Element("Go", nullptr, 0, 0, 10, 10);
    // The failing recorder comes first, so the second entry in the log can exist only if the loop
    // went on after the failure. The failing one writes its entry before it raises, and the result
    // is still true.
    go->AddComponent<Recorder>()->raise = true;
    go->AddComponent<Recorder>();
    EXPECT_TRUE(ExecuteEvents::Execute(go, Pointer(), ExecuteEvents::pointerUpHandler()));
    EXPECT_EQ(EventLog(), (Log{"Go.Up", "Go.Up"}));
    EXPECT_TRUE(Logged(log, "handler failed on purpose"));

    // A payload of the wrong kind fails inside the event function, logged the same way.
    EventLog().clear();
    // Both recorders count as move handlers, so the result is true. The mismatch is found before
    // either of them is called, which is why the event log stays empty.
    EXPECT_TRUE(ExecuteEvents::Execute(go, New<BaseEventData>(Ref<EventSystem>()), ExecuteEvents::moveHandler()));
    EXPECT_TRUE(EventLog().empty());
    EXPECT_TRUE(Logged(log, "AxisEventData"));
}

TEST_F(Dispatch, HierarchyDispatchStopsAtTheFirstHandlingParent)
{
    Ref<GameObject> grand = Element("Grand", nullptr, 0, 0, 10, 10);
    Ref<GameObject> parent = Element("Parent", grand, 0, 0, 10, 10);
    Ref<GameObject> child = Element("Child", parent, 0, 0, 10, 10);
    grand->AddComponent<Recorder>();
    parent->AddComponent<Recorder>();
    // Child has no handler, so the walk moves up to Parent and returns it. Grand could handle the
    // click too but is not asked. The digit in the log entry is the payload's click count, 0 in a
    // fresh one.
    EXPECT_TRUE(ExecuteEvents::ExecuteHierarchy(child, Pointer(), ExecuteEvents::pointerClickHandler()) == parent);
    EXPECT_EQ(EventLog(), (Log{"Parent.Click0"}));
    EXPECT_TRUE(ExecuteEvents::GetEventHandler<IPointerClickHandler>(parent) == parent) << "the root itself when it handles";
    // A Recorder does not handle drags, so the search passes Child, Parent and Grand and ends in
    // null.
    EXPECT_TRUE(ExecuteEvents::GetEventHandler<IDragHandler>(child) == nullptr);
    EXPECT_TRUE(ExecuteEvents::ExecuteHierarchy(Ref<GameObject>(), Pointer(), ExecuteEvents::pointerClickHandler()) == nullptr);
}
} // namespace
} // namespace OrvanEngine::UI::test

namespace OrvanEngine::UI::test
{
namespace
{
TEST_F(Dispatch, AnEventTriggerInvokesEveryEntryOfTheKindInListOrder)
{
    Ref<GameObject> go = Element("Go", nullptr, 0, 0, 10, 10);
    Ref<EventTrigger> trigger = go->AddComponent<EventTrigger>();
    // The field is read directly because get_triggers would create the list and hide the state
    // being checked.
    EXPECT_TRUE(ReferenceEquals(trigger->m_Delegates, nullptr)) << "no list until first read";
    EXPECT_TRUE(ExecuteEvents::Execute(go, Pointer(), ExecuteEvents::pointerClickHandler()));
    EXPECT_EQ(trigger->get_triggers()->Count(), 0) << "dispatch made an empty list and invoked nothing";

    Log heard;
    // The entries keep the default kind, PointerClick. Each listener copies the name, since the
    // loop variable is gone by the time of the dispatch, and holds the list of heard names by
    // reference because it outlives the call.
    for (const char* name : {"first", "second"})
    {
        Ref<EventTrigger::Entry> entry = New<EventTrigger::Entry>();
        EXPECT_EQ(entry->eventID, EventTriggerType::PointerClick);
        entry->callback->AddListener(ScriptAction<Ref<BaseEventData>>([&heard, name](Ref<BaseEventData>) { heard.push_back(name); }));
        trigger->get_triggers()->Add(entry);
    }
    // This entry sits in the same list with a working listener, so "drop" missing from the result
    // shows that entries are picked by kind.
    Ref<EventTrigger::Entry> other = New<EventTrigger::Entry>();
    other->eventID = EventTriggerType::Drop;
    other->callback->AddListener(ScriptAction<Ref<BaseEventData>>([&heard](Ref<BaseEventData>) { heard.push_back("drop"); }));
    trigger->get_triggers()->Add(other);
    Ref<PointerEventData> p = Pointer();
    ExecuteEvents::Execute(go, p, ExecuteEvents::pointerClickHandler());
    EXPECT_EQ(heard, (Log{"first", "second"}));
    EXPECT_FALSE(p->get_used()) << "the trigger never uses the payload";
}
} // namespace
} // namespace OrvanEngine::UI::test
