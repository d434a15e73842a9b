// The event system: the order of hits, the selection and its events, which module
// runs and when, and which event system is the current one.
#include <gtest/gtest.h>

#include "ScriptApi/Camera.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "UILibrary/EventSystem/BaseInputModule.h"
#include "UILibrary/Tests/UITestWorld.h"

namespace OrvanEngine::UI::test
{
namespace
{
using Log = std::vector<std::string>;

// A raycaster that reports a sort priority (cameras none).
class PriorityRaycaster : public TestRaycaster
{
public:
    // Raycasters without an override of the event camera are ranked by this value when their hits
    // are compared. It must be set before the comparison, as the getter reads it afresh.
    int32_t sortPriority = 0;
    int32_t get_sortOrderPriority() const override { return sortPriority; }
};

// A raycaster whose hits belong to a camera's screen.
class CameraRaycaster : public PriorityRaycaster
{
public:
    // Null until a test assigns it.
    Ref<Camera> camera;
    Ref<Camera> get_eventCamera() const override { return camera; }
};

// Sorting layers whose order differs from their ids: id 7 is drawn below id 3.
int32_t ReorderedLayerValue(int32_t id) { return id == 7 ? 1 : (id == 3 ? 2 : id); }
// Put back at the end of the sorting test, so that whatever runs afterwards sees layer values
// equal to their ids again.
int32_t LayerValueIsTheId(int32_t id) { return id; }

// A module that records what the event system asks of it.
class ProbeModule : public BaseInputModule
{
public:
    // Clearing this makes the module decline to run while it stays enabled. The base class is
    // asked first, so a module it refuses stays refused whatever this says.
    bool wants = true;
    void Process() override { Note("Process"); }
    bool ShouldActivateModule() override { return BaseInputModule::ShouldActivateModule() && wants; }
    void ActivateModule() override { Note("Activate"); }
    void DeactivateModule() override { Note("Deactivate"); }

private:
    // Two modules can sit on one object, so the name alone would not tell them apart. With index 1
    // on "Sys" an entry reads "Sys:1.Activate".
    void Note(const char* what) { EventLog().push_back(ToUTF8(get_gameObject()->get_name()) + ":" + std::to_string(index) + "." + what); }

public:
    int32_t index = 0;
};

// Adds the raycasters and the module of this file to the script image on top of the base world.
// Each class is registered with its direct base, so CameraRaycaster follows PriorityRaycaster,
// which it names.
struct Events : UIWorld
{
    void SetUp() override
    {
        UIWorld::SetUp();
        ScriptImageBuilder img = RegisterScriptImage("OrvanUITests.dll");
        img.Class<PriorityRaycaster>("UITest", "PriorityRaycaster").Base<TestRaycaster>();
        img.Class<CameraRaycaster>("UITest", "CameraRaycaster").Base<PriorityRaycaster>();
        img.Class<ProbeModule>("UITest", "ProbeModule").Base<BaseInputModule>();
    }
};

// The parameters stand in the order in which the comparer weighs the keys, after the raycaster
// itself. Fields not listed here keep their defaults.
RaycastResult Hit(const Ref<BaseRaycaster>& module, int32_t layer, int32_t order, int32_t depth, float distance, float index)
{
    RaycastResult r;
    r.module = module;
    r.sortingLayer = layer;
    r.sortingOrder = order;
    r.depth = depth;
    r.distance = distance;
    r.index = index;
    return r;
}

// In each case the first hit wins on the key under test and, where later keys exist, mostly loses
// on them. A comparer that looked at the keys in another order would therefore turn the result
// round.
TEST_F(Events, HitsSortByCameraPriorityLayerOrderDepthDistanceThenIndex)
{
    Ref<GameObject> go = New<GameObject>("Raycasters");
    Ref<PriorityRaycaster> low = go->AddComponent<PriorityRaycaster>();
    Ref<PriorityRaycaster> high = go->AddComponent<PriorityRaycaster>();
    high->sortPriority = 5;
    // Cameras of depth 0 and 1; the shallow one's raycaster reports the higher priority.
    auto cameraOf = [](const char* name, float depth) {
        Ref<Camera> camera = New<GameObject>(name)->AddComponent<Camera>();
        camera->set_depth(depth);
        return camera;
    };
    // Front and Level share camera depth 1 but have priorities 0 and 9, so the priority decides
    // between them. Back has depth 0 and priority 9: against Front its camera loses before the
    // priority is looked at, and against High, which has no camera, its 9 beats 5.
    Ref<CameraRaycaster> front = go->AddComponent<CameraRaycaster>();
    front->camera = cameraOf("Front camera", 1.0f);
    Ref<CameraRaycaster> back = go->AddComponent<CameraRaycaster>();
    back->camera = cameraOf("Back camera", 0.0f);
    back->sortPriority = 9;
    Ref<CameraRaycaster> level = go->AddComponent<CameraRaycaster>();
    level->camera = cameraOf("Level camera", 1.0f);
    level->sortPriority = 9;
    ASSERT_TRUE(front->camera && back->camera && level->camera);
    // The replacement affects every later layer lookup, so it is undone at the end. The checks in
    // between do not leave the function when they fail, and the fatal one above runs before it.
    // With it, id 3 has value 2 and id 7 has value 1, so layer 3 sorts before layer 7.
    scripttest::StandInForInternalCall("OrvanEngine.SortingLayer::GetLayerValueFromID", &ReorderedLayerValue);
    struct Case
    {
        const char* what;
        RaycastResult first;
        RaycastResult second;
    } cases[] = {
        {"the deeper camera before the priority and every later key", Hit(front, 0, 0, 0, 9, 1), Hit(back, 2, 9, 9, 0, 0)},
        {"equal camera depths: the priority", Hit(level, 0, 0, 0, 9, 1), Hit(front, 2, 9, 9, 0, 0)},
        {"one raycaster without a camera: the priority", Hit(back, 0, 0, 0, 9, 1), Hit(high, 2, 9, 9, 0, 0)},
        {"the raycaster's priority before every later key", Hit(high, 0, 0, 0, 9, 1), Hit(low, 9, 9, 9, 0, 0)},
        {"the greater layer value", Hit(low, 2, 0, 0, 9, 1), Hit(low, 1, 5, 5, 0, 0)},
        {"the greater layer value although its id is smaller", Hit(low, 3, 0, 0, 9, 1), Hit(low, 7, 5, 5, 0, 0)},
        {"the greater sorting order", Hit(low, 0, 3, 0, 9, 1), Hit(low, 0, 2, 5, 0, 0)},
        {"the greater depth", Hit(low, 0, 0, 7, 9, 1), Hit(low, 0, 0, 5, 0, 0)},
        {"the nearer", Hit(low, 0, 0, 0, 1, 1), Hit(low, 0, 0, 0, 2, 0)},
        {"NaN distance before any number", Hit(low, 0, 0, 0, std::nanf(""), 1), Hit(low, 0, 0, 0, -5, 0)},
        {"equal distances: the smaller index", Hit(low, 0, 0, 0, 1, 0), Hit(low, 0, 0, 0, 1, 1)},
    };
    for (const Case& c : cases)
    {
        EXPECT_LT(EventSystem::RaycastComparer(c.first, c.second), 0) << c.what;
        // The reverse comparison must have the opposite sign, or a sort could give any order. NaN
        // is the hard case: a plain less-than is false both ways and would make the hits look
        // equal.
        EXPECT_GT(EventSystem::RaycastComparer(c.second, c.first), 0) << c.what;
    }
    scripttest::StandInForInternalCall("OrvanEngine.SortingLayer::GetLayerValueFromID", &LayerValueIsTheId);
}

TEST_F(Events, RaycastAllAsksEveryActiveRaycasterAndSortsTheirHits)
{
    MakeEventSystem();
    Ref<GameObject> root = MakeCanvas();
    // The point (60, 60) lies in all four rectangles. Hidden is left out because of its depth of
    // -1, Front with depth 2 precedes Back with 1, and Beside, found by the second raycaster,
    // comes last with 0.
    Target("Back", root, 0, 0, 100, 100, 1);
    Target("Front", root, 50, 50, 100, 100, 2);
    Target("Hidden", root, 0, 0, 100, 100, -1);
    Ref<GameObject> other = Element("Other", nullptr, 0, 0, 100, 100);
    other->AddComponent<TestRaycaster>();
    Target("Beside", other, 0, 0, 100, 100, 0);
    Ref<PointerEventData> p = New<PointerEventData>(eventSystem);
    p->position = Vector2(60, 60);
    std::vector<RaycastResult> hits;
    eventSystem->RaycastAll(p, hits);
    std::vector<std::string> names;
    for (const RaycastResult& r : hits)
        names.push_back(ToUTF8(r.m_GameObject->get_name()));
    EXPECT_EQ(names, (Log{"Front", "Back", "Beside"}));
    other->GetComponent<TestRaycaster>()->set_enabled(false);
    // The list still holds three hits from the first call. A count of two shows that the call
    // replaces the content; appending would give five.
    eventSystem->RaycastAll(p, hits);
    EXPECT_EQ(hits.size(), 2u);
}

TEST_F(Events, SelectingTheSelectedObjectSendsNothingAndNullDeselects)
{
    MakeEventSystem();
    Ref<GameObject> a = Target("A", nullptr, 0, 0, 10, 10, 0);
    Ref<GameObject> b = Target("B", nullptr, 0, 0, 10, 10, 0);
    eventSystem->SetSelectedGameObject(a);
    // Repeated on purpose: a second "A.Select" or an "A.Deselect" right after the first would show
    // up in the log. On a real change the old object hears of it before the new one.
    eventSystem->SetSelectedGameObject(a);
    eventSystem->SetSelectedGameObject(b);
    eventSystem->SetSelectedGameObject(nullptr);
    EXPECT_EQ(EventLog(), (Log{"A.Select", "A.Deselect", "B.Select", "B.Deselect"}));
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == nullptr);
}

// Selects another object from inside its select handler.
class GreedySelector : public MonoBehaviour, public ISelectHandler
{
public:
    Ref<GameObject> other;
    // Runs while SetSelectedGameObject is still busy with this object, so the call made here is
    // nested in the outer one.
    void OnSelect(const Ref<BaseEventData>& e) override { e->get_eventSystem()->SetSelectedGameObject(other); }
};

TEST_F(Events, ASelectionInsideASelectionIsRefusedWithAnError)
{
    RegisterScriptImage("OrvanUITests.dll").Class<GreedySelector>("UITest", "GreedySelector").Base<MonoBehaviour>();
    MakeEventSystem();
    Ref<GameObject> a = Element("A", nullptr, 0, 0, 10, 10);
    Ref<GameObject> b = Target("B", nullptr, 0, 0, 10, 10, 0);
    a->AddComponent<GreedySelector>()->other = b;
    ScriptLogCapture log;
    eventSystem->SetSelectedGameObject(a);
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == a);
    EXPECT_TRUE(EventLog().empty()) << "B was never selected";
    EXPECT_TRUE(Logged(log, "while already selecting"));
    // A guard left set by the refused call would block this selection as well. The log has no
    // entry for A because its component handles the select event alone.
    eventSystem->SetSelectedGameObject(b);
    EXPECT_EQ(EventLog(), (Log{"B.Select"})) << "the guard came off";
}

TEST_F(Events, TheFirstOfTwoModulesActivatesAndProcessesFromTheNextFrame)
{
    Ref<GameObject> go = New<GameObject>("Sys");
    go->AddComponent<EventSystem>();
    go->AddComponent<ProbeModule>()->index = 1;
    Ref<ProbeModule> second = go->AddComponent<ProbeModule>();
    second->index = 2;
    // A frame that changes the module does nothing else with it: the first frame activates module
    // 1, and the second one processes it.
    Frame();
    EXPECT_EQ(EventLog(), (Log{"Sys:1.Activate"}));
    Frame();
    EXPECT_EQ(EventLog(), (Log{"Sys:1.Activate", "Sys:1.Process"}));
    EventLog().clear();
    // GetComponent returns the first of the two, the one with index 1. The next frame deactivates
    // it and activates module 2, and the frame after that processes module 2, hence the two
    // frames.
    go->GetComponent<ProbeModule>()->wants = false;
    Frame();
    Frame();
    EXPECT_EQ(EventLog(), (Log{"Sys:1.Deactivate", "Sys:2.Activate", "Sys:2.Process"}));
}

TEST_F(Events, ASecondEventSystemDoesNotBecomeCurrent)
{
    Ref<EventSystem> first = New<GameObject>("First")->AddComponent<EventSystem>();
    Ref<EventSystem> second = New<GameObject>("Second")->AddComponent<EventSystem>();
    EXPECT_TRUE(EventSystem::get_current() == first);
    // Disabling the current system empties the place without handing it to Second, which was
    // enabled while the place was taken.
    first->set_enabled(false);
    EXPECT_TRUE(EventSystem::get_current() == nullptr) << "the other one waits until it is enabled again";
    // Enabling is the moment at which a system claims the empty place, so Second has to go off and
    // on again.
    second->set_enabled(false);
    second->set_enabled(true);
    EXPECT_TRUE(EventSystem::get_current() == second);
}
} // namespace
} // namespace OrvanEngine::UI::test
