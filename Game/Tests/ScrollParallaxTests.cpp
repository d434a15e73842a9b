// Parallax layers of a scrolling screen: each direct child layer moves by its
// factor times the scroll step, vertically only; grandchildren and a parallax
// without a scroll source stay put.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Screens/ScrollParallax.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Controls/ScrollRect.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game
{
namespace
{
using Game::test::GameWorld;

struct ParallaxWorld : GameWorld
{
    OrvanEngine::Ref<OrvanEngine::GameObject> root;

    OrvanEngine::Ref<ParallaxLayer> Layer(const OrvanEngine::Ref<OrvanEngine::Transform>& parent, const char* name, float factor,
                                          OrvanEngine::Vector2 at)
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        OrvanEngine::Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
        rect->SetParent(parent, false);
        rect->set_anchoredPosition(at);
        go->SetActive(false);
        OrvanEngine::Ref<ParallaxLayer> layer = go->AddComponent<ParallaxLayer>();
        layer->factor = factor;
        go->SetActive(true);
        return layer;
    }
    static OrvanEngine::Vector2 At(const OrvanEngine::Ref<ParallaxLayer>& layer)
    {
        return layer->GetComponent<OrvanEngine::RectTransform>()->get_anchoredPosition();
    }
};

TEST_F(ParallaxWorld, DirectChildLayersMoveByTheirFactorAndGrandchildrenStay)
{
    root = OrvanEngine::New<OrvanEngine::GameObject>("List");
    root->AddComponent<OrvanEngine::RectTransform>();
    OrvanEngine::Ref<ScrollEventSource> source = root->AddComponent<ScrollEventSource>();
    OrvanEngine::Ref<ScrollParallax> parallax = root->AddComponent<ScrollParallax>();
    const OrvanEngine::Ref<OrvanEngine::Transform> top = root->get_transform();
    OrvanEngine::Ref<ParallaxLayer> half = Layer(top, "Half", 0.5f, OrvanEngine::Vector2(7, 20));
    OrvanEngine::Ref<ParallaxLayer> whole = Layer(top, "Whole", 1.0f, OrvanEngine::Vector2(0, 0));
    OrvanEngine::Ref<ParallaxLayer> deep = Layer(whole->get_transform(), "Deep", 2.0f, OrvanEngine::Vector2(1, 1));
    GameWorld::Frame();   // start: subscribed, layers collected
    ASSERT_EQ(parallax->get_Layers().size(), 2u);
    source->RaiseScrolled(10.0f);
    EXPECT_EQ(At(half), OrvanEngine::Vector2(7, 25));
    EXPECT_EQ(At(whole), OrvanEngine::Vector2(0, 10));
    EXPECT_EQ(At(deep), OrvanEngine::Vector2(1, 1));
    source->RaiseScrolled(-10.0f);
    source->RaiseScrolled(-10.0f);
    EXPECT_EQ(At(half), OrvanEngine::Vector2(7, 15));
    parallax->ResetLayers();
    EXPECT_EQ(At(half), OrvanEngine::Vector2(7, 20));
    EXPECT_EQ(At(whole), OrvanEngine::Vector2(0, 0));
    // Gone: the source no longer reaches it.
    OrvanEngine::Object::DestroyImmediate(parallax);
    source->RaiseScrolled(10.0f);
    EXPECT_EQ(At(half), OrvanEngine::Vector2(7, 20));
}

TEST_F(ParallaxWorld, WithoutAScrollSourceTheLayersAreCollectedButNeverMove)
{
    root = OrvanEngine::New<OrvanEngine::GameObject>("Still");
    root->AddComponent<OrvanEngine::RectTransform>();
    OrvanEngine::Ref<ScrollParallax> parallax = root->AddComponent<ScrollParallax>();
    OrvanEngine::Ref<ParallaxLayer> layer = Layer(root->get_transform(), "Layer", 0.5f, OrvanEngine::Vector2(3, 4));
    // A source elsewhere is not this parallax's.
    OrvanEngine::Ref<ScrollEventSource> other = OrvanEngine::New<OrvanEngine::GameObject>("Other")->AddComponent<ScrollEventSource>();
    for (int i = 0; i < 3; ++i)
        GameWorld::Frame();
    ASSERT_EQ(parallax->get_Layers().size(), 1u);
    other->RaiseScrolled(10.0f);
    EXPECT_EQ(At(layer), OrvanEngine::Vector2(3, 4));
}
TEST_F(ParallaxWorld, BesideAScrollRectTheSourceReportsItsContentsVerticalMoveEachFrame)
{
    OrvanEngine::scripttest::EnsureUIFacingBindings();
    OrvanEngine::UI::RegisterUIScriptClasses();
    root = OrvanEngine::New<OrvanEngine::GameObject>("List");
    root->AddComponent<OrvanEngine::RectTransform>();
    OrvanEngine::Ref<OrvanEngine::UI::ScrollRect> scroll = root->AddComponent<OrvanEngine::UI::ScrollRect>();
    OrvanEngine::Ref<OrvanEngine::RectTransform> rows = OrvanEngine::New<OrvanEngine::GameObject>("Rows")->AddComponent<OrvanEngine::RectTransform>();
    rows->SetParent(root->get_transform(), false);
    scroll->set_content(rows);
    OrvanEngine::Ref<ScrollEventSource> source = root->AddComponent<ScrollEventSource>();
    OrvanEngine::Ref<ScrollParallax> parallax = root->AddComponent<ScrollParallax>();
    OrvanEngine::Ref<ParallaxLayer> layer = Layer(root->get_transform(), "Layer", 0.5f, OrvanEngine::Vector2(3, 10));
    parallax->Initialize();
    std::vector<float> steps;
    source->add_Scrolled(ScrollEventSource::ScrollHandler::Lambda([&](float step) { steps.push_back(step); }));
    source->LateUpdate();   // the first frame only notes where the rows are
    rows->set_anchoredPosition(OrvanEngine::Vector2(0, 40));
    source->LateUpdate();
    source->LateUpdate();   // no move, no step
    rows->set_anchoredPosition(OrvanEngine::Vector2(25, 15));
    source->LateUpdate();   // a sideways move is not a step
    EXPECT_EQ(steps, (std::vector<float>{40.0f, -25.0f}));
    EXPECT_EQ(At(layer), OrvanEngine::Vector2(3, 17.5f));
    // A source without its scroll rect's content reports nothing.
    scroll->set_content(nullptr);
    source->LateUpdate();
    EXPECT_EQ(steps.size(), 2u);
}
} // namespace
} // namespace Game
