// Toggles alone and in groups: event order, switching off, the unregistered error,
// the effect on the graphic, clicks and submits.
#include <gtest/gtest.h>

#include "UILibrary/Controls/Toggle.h"
#include "UILibrary/EventSystem/ExecuteEvents.h"
#include "UILibrary/Tests/UITestWorld.h"

namespace OrvanEngine::UI::test
{
namespace
{
using Log = std::vector<std::string>;

// Keeps one group for the tests that need it and one log with entries such as "A=on", so the order
// of events between several toggles can be compared directly.
struct Toggles : UIWorld
{
    void SetUp() override
    {
        UIWorld::SetUp();
        MakeEventSystem();
        MakeCanvas();
        Frame();
        group = Element("Group", canvas, 0, 0, 10, 10)->AddComponent<ToggleGroup>();
    }
    Ref<Toggle> Make(const char* name, bool on, const Ref<ToggleGroup>& inGroup)
    {
        Ref<GameObject> go = Element(name, canvas, 0, 0, 40, 40);
        // The state and the group are written straight to the fields while the toggle is inactive,
        // so no event fires. Activation then registers it with the group.
        go->SetActive(false);
        Ref<Toggle> t = go->AddComponent<Toggle>();
        Ref<GameObject> check = Element("Check", go, 0, 0, 40, 40);
        t->graphic = check->AddComponent<TestGraphic>();
        t->m_IsOn = on;
        t->m_Group = inGroup;
        t->onValueChanged->AddListener(ScriptAction<bool>([this, n = std::string(name)](bool v) { heard.push_back(n + (v ? "=on" : "=off")); }));
        go->SetActive(true);
        return t;
    }
    // The graphic must be a TestGraphic, as Make sets it, since the cast is dereferenced
    // unchecked.
    static TestGraphic& Check(const Ref<Toggle>& t) { return *t->graphic.As<TestGraphic>(); }
    Ref<ToggleGroup> group;
    Log heard;
};

TEST_F(Toggles, InAGroupTheOthersHearOffBeforeTheNewOneHearsOn)
{
    Ref<Toggle> a = Make("A", true, group);
    Ref<Toggle> b = Make("B", false, group);
    Ref<Toggle> c = Make("C", false, group);
    b->set_isOn(true);
    // B tells the group before raising its own event, and the group switches A off on the way, so
    // A is heard first. C was off already and says nothing.
    EXPECT_EQ(heard, (Log{"A=off", "B=on"}));
    EXPECT_EQ(group->ActiveToggles().size(), 1u);
    heard.clear();
    b->set_isOn(true);
    EXPECT_TRUE(heard.empty()) << "the same value fires nothing";
}

TEST_F(Toggles, SwitchingTheLastOneOffNeedsAllowSwitchOff)
{
    Ref<Toggle> a = Make("A", true, group);
    const size_t fades = Check(a).alphaFades.size();
    // By the time the group is asked, A already counts as off and no other toggle is on, so Set
    // puts it back on. It still runs on to the effect and the event, which is why "A=on" is heard.
    a->set_isOn(false);
    EXPECT_TRUE(a->get_isOn());
    EXPECT_EQ(heard, (Log{"A=on"})) << "forced back on, and says so";
    EXPECT_GT(Check(a).alphaFades.size(), fades);
    heard.clear();
    group->set_allowSwitchOff(true);
    a->set_isOn(false);
    EXPECT_FALSE(a->get_isOn());
    EXPECT_EQ(heard, (Log{"A=off"}));

    a->set_isOn(true);
    group->set_allowSwitchOff(false);
    // The group allows switching off for the length of this call only, as the last check of the
    // setting shows.
    group->SetAllTogglesOff();
    EXPECT_FALSE(a->get_isOn()) << "all off even where switching off is not allowed";
    EXPECT_FALSE(group->get_allowSwitchOff());
}

TEST_F(Toggles, NotifyingAnUnregisteredToggleRaisesNamingBoth)
{
    Ref<Toggle> a = Make("A", false, nullptr);
    // A has no group, so the group's list does not hold it. The message reads "Toggle A is not
    // part of ToggleGroup Group".
    const std::string message = scripttest::RaisedMessage<ArgumentException>([&] { group->NotifyToggleOn(a); });
    EXPECT_NE(message.find("A"), std::string::npos) << message;
    EXPECT_NE(message.find("Group"), std::string::npos) << message;
}

TEST_F(Toggles, TheEffectFadesTheGraphicOrJumpsWithoutTransition)
{
    Ref<Toggle> a = Make("A", false, nullptr);
    ASSERT_FALSE(Check(a).alphaFades.empty());
    EXPECT_EQ(Check(a).alphaFades.back().duration, 0.0f) << "enabling shows the state at once";
    a->set_isOn(true);
    EXPECT_EQ(Check(a).alphaFades.back().color.a, 1.0f);
    EXPECT_FLOAT_EQ(Check(a).alphaFades.back().duration, 0.1f);
    // The fade runs on unscaled time, so a check mark still changes while the game is paused.
    EXPECT_TRUE(Check(a).alphaFades.back().ignoreTimeScale);
    // Without a transition the alpha goes to its target with duration 0, where the fade above took
    // 0.1 s.
    a->toggleTransition = Toggle::ToggleTransition::None;
    a->set_isOn(false);
    EXPECT_EQ(Check(a).alphaFades.back().color.a, 0.0f);
    EXPECT_EQ(Check(a).alphaFades.back().duration, 0.0f);
}

TEST_F(Toggles, ALeftClickOrASubmitFlipsItOtherButtonsDoNot)
{
    Ref<Toggle> a = Make("A", false, nullptr);
    Ref<PointerEventData> p = New<PointerEventData>(eventSystem);
    p->button = PointerEventData::InputButton::Right;
    ExecuteEvents::Execute(a->get_gameObject(), p, ExecuteEvents::pointerClickHandler());
    EXPECT_FALSE(a->get_isOn());
    Tap(Vector2(20, 20));
    EXPECT_TRUE(a->get_isOn());
    // The submit is sent directly to the toggle and needs no selection. It takes the same path as
    // a click and flips it back off.
    ExecuteEvents::Execute(a->get_gameObject(), eventSystem->get_baseEventDataCache(), ExecuteEvents::submitHandler());
    EXPECT_FALSE(a->get_isOn());
    a->set_interactable(false);
    Tap(Vector2(20, 20));
    EXPECT_FALSE(a->get_isOn()) << "not interactable: clicks do nothing";
    // Being interactable is checked for clicks and submits only, not in the setter.
    a->set_isOn(true);
    EXPECT_TRUE(a->get_isOn()) << "code still sets it";
}
} // namespace
} // namespace OrvanEngine::UI::test
