// The renderer helpers: the sorting setter's own renderer and active children, put back
// when moved; the particle tint's colour to every system, a handed-in colour that leaves
// the stored one alone, and anything but a boxed colour refused; the back-closed overlay's
// label and back handler, which a gone overlay takes off the stack.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Presentation/Animation/AnimatorStateStep.h"
#include "Game/Presentation/Animation/BackDismissedOverlay.h"
#include "Game/Presentation/Effects/RendererHelpers.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/ParticleSystem.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Tests/ParticleFacingBindings.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Vector3.h"
#include "UILibrary/EventSystem/EventSystem.h"
#include "UILibrary/Graphics/Text.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Color;
using OrvanEngine::GameObject;
using OrvanEngine::Ref;

struct RendererHelperWorld : GameWorld
{
    std::vector<Ref<GameObject>> made;
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
        OrvanEngine::scripttest::EnsureParticleFacingBindings();
    }
    void TearDown() override
    {
        for (const Ref<GameObject>& go : made)
            if (go)
                OrvanEngine::Object::DestroyImmediate(go);
        made.clear();
        GameWorld::TearDown();
    }
    Ref<GameObject> Make(const char* name, const Ref<GameObject>& parent = nullptr)
    {
        Ref<GameObject> go = OrvanEngine::New<GameObject>(name);
        if (parent)
            go->get_transform()->SetParent(parent->get_transform(), false);
        else
            made.push_back(go);
        return go;
    }
};

TEST_F(RendererHelperWorld, TheSortingSetterSetsItsRendererAndActiveChildrenAndPutsAMovedOrderBack)
{
    struct Case
    {
        const char* name;
        bool ownRenderer;
        bool includeChildren;
        int32_t ownOrder, activeChildOrder, inactiveChildOrder;
    };
    // Without a renderer of its own the setter touches nothing, children included.
    const Case cases[] = {
        {"own only", true, false, 5, 0, 0},
        {"with children", true, true, 5, 5, 0},
        {"no own renderer", false, true, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<GameObject> root = Make("Sorted");
        Ref<GameObject> child = Make("Child", root), hidden = Make("Hidden", root);
        Ref<OrvanEngine::Renderer> own;
        if (c.ownRenderer)
            own = root->AddComponent<OrvanEngine::MeshRenderer>();
        const Ref<OrvanEngine::Renderer> childRenderer = child->AddComponent<OrvanEngine::MeshRenderer>();
        const Ref<OrvanEngine::Renderer> hiddenRenderer = hidden->AddComponent<OrvanEngine::MeshRenderer>();
        hidden->SetActive(false);
        Ref<SortingOrderSetter> setter = root->AddComponent<SortingOrderSetter>();
        ASSERT_NE(setter, nullptr);
        setter->layerName = OrvanEngine::String::New("Default");
        setter->order = 5;
        setter->includeChildren = c.includeChildren;
        setter->Init();
        EXPECT_EQ(setter->get_Renderer(), own);
        if (own)
        {
            EXPECT_EQ(own->get_sortingOrder(), c.ownOrder);
        }
        EXPECT_EQ(childRenderer->get_sortingOrder(), c.activeChildOrder);
        EXPECT_EQ(hiddenRenderer->get_sortingOrder(), c.inactiveChildOrder);
        if (!own)
            continue;
        EXPECT_EQ(own->get_sortingLayerName()->ToUTF8(), "Default");
        // Moved by someone else: the next refresh applies the setter's values again, children too.
        own->set_sortingOrder(-7);
        childRenderer->set_sortingOrder(-7);
        setter->Refresh();
        EXPECT_EQ(own->get_sortingOrder(), 5);
        EXPECT_EQ(childRenderer->get_sortingOrder(), c.includeChildren ? 5 : -7);
        // A child moved alone is not watched: only the own renderer's values start a refresh.
        childRenderer->set_sortingOrder(2);
        setter->Refresh();
        EXPECT_EQ(childRenderer->get_sortingOrder(), 2);
    }
}

TEST_F(RendererHelperWorld, TheParticleTintColoursEverySystemAndAHandedInColourLeavesItsOwn)
{
    Ref<GameObject> go = Make("Stream");
    Ref<GameObject> second = Make("Sparks", go);
    const Ref<OrvanEngine::ParticleSystem> a = go->AddComponent<OrvanEngine::ParticleSystem>();
    const Ref<OrvanEngine::ParticleSystem> b = second->AddComponent<OrvanEngine::ParticleSystem>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->set_startColor(Color(1, 0, 0, 1));
    b->set_startColor(Color(1, 1, 1, 1));
    Ref<ParticleColorTint> tint = go->AddComponent<ParticleColorTint>();
    // No systems: nothing to colour or read; the stored colour is what it reads.
    tint->color = Color(0.5f, 0.5f, 0.5f, 1);
    tint->ApplyColor();
    EXPECT_EQ(tint->ReadColor(), Color(0.5f, 0.5f, 0.5f, 1));

    tint->systems = OrvanEngine::New<OrvanEngine::Array<Ref<OrvanEngine::ParticleSystem>>>(2);
    (*tint->systems)[0] = a;
    (*tint->systems)[1] = b;
    EXPECT_EQ(tint->ReadColor(), Color(1, 0, 0, 1)) << "the first system's start colour";
    EXPECT_EQ(tint->color, Color(1, 0, 0, 1));
    tint->color = Color(0, 1, 0, 1);
    tint->ApplyColor();
    EXPECT_EQ(a->get_startColor(), Color(0, 1, 0, 1));
    EXPECT_EQ(b->get_startColor(), Color(0, 1, 0, 1));

    tint->ApplyColorValue(OrvanEngine::BoxValue(Color(0, 0, 1, 1)));
    EXPECT_EQ(a->get_startColor(), Color(0, 0, 1, 1));
    EXPECT_EQ(b->get_startColor(), Color(0, 0, 1, 1));
    EXPECT_EQ(tint->color, Color(0, 1, 0, 1)) << "a handed-in colour is not stored";

    // Anything else is the invalid cast, and the systems keep their colour.
    const Ref<OrvanEngine::ScriptObject> others[] = {OrvanEngine::BoxValue(OrvanEngine::Vector3(1, 1, 1)), OrvanEngine::BoxValue(1.0f),
                                                     OrvanEngine::String::New("red"), nullptr};
    for (const Ref<OrvanEngine::ScriptObject>& other : others)
    {
        EXPECT_THROW(tint->ApplyColorValue(other), OrvanEngine::InvalidCastException);
        EXPECT_EQ(a->get_startColor(), Color(0, 0, 1, 1));
    }
}

struct OverlayWorld : RendererHelperWorld
{
    Ref<Ui::InputController> input;
    AnimatorStateStep::Hasher saved;
    void SetUp() override
    {
        RendererHelperWorld::SetUp();
        // The game's worlds have no engine hash: names hash by the standard library's.
        saved = AnimatorStateStep::StateHasher();
        AnimatorStateStep::StateHasher() = [](const std::string& name) { return static_cast<int32_t>(std::hash<std::string>()(name)); };
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        Ref<GameObject> inputObject = Make("MenuInput");
        inputObject->AddComponent<OrvanEngine::UI::EventSystem>();
        input = inputObject->AddComponent<Ui::InputController>();
        Ui::ServiceRegistry::set_Input(input);
    }
    void TearDown() override
    {
        Ui::ServiceRegistry::set_Input(nullptr);
        AnimatorStateStep::StateHasher() = saved;
        input = nullptr;
        RendererHelperWorld::TearDown();
    }
};

TEST_F(OverlayWorld, TheOverlayLabelsItselfPushesItsBackHandlerAndOnceGoneItsHandlerTakesItselfOff)
{
    Ref<GameObject> overlay = OrvanEngine::New<GameObject>("Overlay");
    Ref<GameObject> labelObject = Make("Label");
    Ref<OrvanEngine::UI::Text> label = labelObject->AddComponent<OrvanEngine::UI::Text>();
    Ref<BackDismissedOverlay> component = overlay->AddComponent<BackDismissedOverlay>();
    component->exitStateName = OrvanEngine::String::New("Exit");
    component->label = label;
    component->Start();
    const std::string expected = TextUtils::ToUpper(LocalizedText::Get(BackDismissedOverlay::kLabelKey));
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(label->get_text()->ToUTF8(), expected);
    EXPECT_EQ(input->get_BackHandlerCount(), 1u);
    EXPECT_EQ(component->exitHash, static_cast<int32_t>(std::hash<std::string>()("Exit")));

    // No animator to send to the exit state: a back changes nothing.
    input->OnBackKeyReleased();
    EXPECT_EQ(input->get_BackHandlerCount(), 1u);
    EXPECT_TRUE(overlay != nullptr);

    // Destroyed some other way, the overlay's handler pops itself on the next back.
    OrvanEngine::Object::DestroyImmediate(overlay);
    input->OnBackKeyReleased();
    EXPECT_EQ(input->get_BackHandlerCount(), 0u);
}
} // namespace
} // namespace Game::test
