// The inspector attributes as plain holders and as made again from their fields' registrations;
// the slider base under both slider components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Generic/InspectorAttributes.h"
#include "Game/Generic/SliderBase.h"
#include "Game/Hud/Hud/PanelSlider.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/RawImage.h"
#include "UILibrary/Graphics/Text.h"

namespace Game::test
{
namespace
{
namespace E = OrvanEngine;

// Finds a registered field by name. An unknown name is reported as a test failure and gives an
// empty field, so the caller's own checks still run. A null class gives the empty field without a
// report.
const E::ScriptField& FieldOf(const E::ScriptClass* klass, const std::string& name)
{
    // Static because the function returns a reference, which must stay valid after the call.
    static const E::ScriptField none;
    if (!klass)
        return none;
    for (const E::ScriptField& f : klass->fields)
        if (f.name == name)
            return f;
    // Records the failure without leaving the function, so the return below is still reached.
    ADD_FAILURE() << "no field " << name;
    return none;
}

struct InspectorAttributes : GameWorld
{
};

TEST_F(InspectorAttributes, TheListComesFromItsArrayAndEachFieldsRecordMakesItsOwnAttributeAgain)
{
    // Three slots of which only the first and last are filled. The middle one stays null on
    // purpose.
    E::Ref<E::Array<E::Ref<E::String>>> items = E::New<E::Array<E::Ref<E::String>>>(3);
    (*items)[0] = E::String::New("Left");
    (*items)[2] = E::String::New("Up");
    const E::Ref<ListInspectorAttribute> made = E::New<ListInspectorAttribute>(items);
    EXPECT_EQ(made->get_List(), (std::vector<std::string>{"Left", "", "Up"})) << "a null entry is an empty text";
    // Replaces the whole list, so the earlier three entries no longer count in the refusals below.
    made->set_List({"A"});
    EXPECT_EQ(made->get_List(), std::vector<std::string>{"A"});
    // An empty text means the value is accepted; otherwise the text says what was wrong and lists
    // the choices.
    EXPECT_EQ(made->Refusal(std::string("A")), "");
    EXPECT_EQ(made->Refusal(std::string("B")), "'B' is none of A");

    // Built from the field's registration alone, with no AnimatedCounter object made.
    const E::Ref<ListInspectorAttribute> easing = ListInspectorAttribute::Of(FieldOf(E::ScriptClassOf<AnimatedCounter>(), "easing"));
    ASSERT_TRUE(easing);
    // Asserted, because the next line reads entry 14 without a bounds check.
    ASSERT_EQ(easing->get_List().size(), 21u);
    EXPECT_EQ(easing->get_List()[14], "BackOut");
    // A list field may also hold a number. Here 14 is within the 21 entries, at the place of
    // BackOut.
    EXPECT_EQ(easing->Refusal(int64_t{14}), "");
    EXPECT_FALSE(ListInspectorAttribute::Of(FieldOf(E::ScriptClassOf<AnimatedCounter>(), "duration"))) << "a field without one";
    // The field has an attribute, but of the list kind. Asking for another kind gives null, not a
    // conversion.
    EXPECT_FALSE(TripleInspectorAttribute::Of(FieldOf(E::ScriptClassOf<AnimatedCounter>(), "easing")));

    const E::Ref<TripleInspectorAttribute> graphic = TripleInspectorAttribute::Of(FieldOf(E::ScriptClassOf<MenuImageFader>(), "Graphic"));
    ASSERT_TRUE(graphic);
    // The three types are compared in the order of their registration, which is also the order in
    // which a refusal names them.
    EXPECT_EQ(graphic->get_First().Get(), E::TypeOf<E::UI::Image>().Get());
    EXPECT_EQ(graphic->get_Second().Get(), E::TypeOf<E::UI::RawImage>().Get());
    EXPECT_EQ(graphic->get_Third().Get(), E::TypeOf<E::UI::Text>().Get());
    EXPECT_EQ(graphic->Refusal(E::ScriptClassOf<E::UI::Text>()), "");
    // With the third type gone, Text is no longer accepted. The message then names just the two
    // types that are left, with no gap for the null.
    graphic->set_Third(nullptr);
    EXPECT_EQ(graphic->Refusal(E::ScriptClassOf<E::UI::Text>()),
              "an object of OrvanEngine.UI.Text is none of OrvanEngine.UI.Image, OrvanEngine.UI.RawImage");
}

TEST_F(InspectorAttributes, AQueryForTheSliderBaseFindsEitherSliderComponent)
{
    // Runs once per slider component, with false for AnimatedSlider and true for PanelSlider.
    for (const bool panel : {false, true})
    {
        // A new object per round, so the query cannot find the component of the round before.
        const E::Ref<E::GameObject> go = E::New<E::GameObject>("Slides");
        // Both branches are converted to a Component reference, since the two slider types differ
        // and a conditional needs one common type.
        const E::Ref<E::Component> added =
            panel ? E::Ref<E::Component>(go->AddComponent<PanelSlider>()) : E::Ref<E::Component>(go->AddComponent<AnimatedSlider>());
        ASSERT_TRUE(added);
        // Neither component is registered under the base's own type, so finding it depends on the
        // query following the class parents.
        EXPECT_EQ(go->GetComponent(E::TypeOf<SliderBase>()).Get(), added.Get()) << panel;
        // Checks the parent link by itself, which tells a broken registration apart from a broken
        // query.
        EXPECT_TRUE(E::ScriptClassHasParent(panel ? E::ScriptClassOf<PanelSlider>() : E::ScriptClassOf<AnimatedSlider>(), E::ScriptClassOf<SliderBase>()));
        E::Object::DestroyImmediate(go);
    }
}
} // namespace
} // namespace Game::test
