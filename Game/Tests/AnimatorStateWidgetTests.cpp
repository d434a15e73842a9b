// The state behaviours an owner initialises: the layer swap of its model's
// renderers and the model root's move along a curve.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Game/Screens/Widgets/AnimatorStateWidgets.h"
#include "Game/Tests/CoreServicesTestDevice.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/LayerMask.h"
#include "ScriptApi/System.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

// An owner whose model is its child "Model"; its body is its own transform.
class TestStateOwner : public OrvanEngine::MonoBehaviour, public IStateOwner
{
public:
    // The component whose object is searched for a provider; as it is the owner's own transform,
    // the provider belongs on the owner itself.
    Ref<OrvanEngine::Component> get_Body() override { return get_transform(); }
    // Found by name on each call, so the child has to be called exactly "Model".
    Ref<OrvanEngine::Transform> get_ModelRoot() override { return get_transform()->Find("Model"); }
};

// A state's info with just the time filled in. 1 is the end of the first pass; a looping state
// goes on above it, so 1.5 is the middle of the second.
OrvanEngine::AnimatorStateInfo At(float normalizedTime)
{
    OrvanEngine::AnimatorStateInfo info;
    info.m_NormalizedTime = normalizedTime;
    return info;
}

// Builds an owner with a child "Model" that holds two renderers, A on layer 3 and B on layer 5.
// The layers differ so that a swap which gave both the same layer back would be noticed.
struct StateWidgets : GameWorld
{
    Ref<OrvanEngine::GameObject> owner;
    Ref<TestStateOwner> self;
    Ref<OrvanEngine::GameObject> a, b;
    void SetUp() override
    {
        GameWorld::SetUp();
        // The device's layer names ("Ignore Raycast" is 2).
        CoreTestDevice::Reset();
        static bool registered = false;
        // The class is registered once for the whole run, not once per test, and before the first
        // component of it is added below.
        if (!registered)
        {
            registered = true;
            OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("AnimatorStateWidgetTests.dll");
            img.Class<TestStateOwner>("Test", "TestStateOwner").Base<OrvanEngine::MonoBehaviour>();
        }
        owner = OrvanEngine::New<OrvanEngine::GameObject>("Owner");
        self = owner->AddComponent<TestStateOwner>();
        Ref<OrvanEngine::GameObject> model = OrvanEngine::New<OrvanEngine::GameObject>("Model");
        model->get_transform()->SetParent(owner->get_transform());
        a = OrvanEngine::New<OrvanEngine::GameObject>("A");
        a->get_transform()->SetParent(model->get_transform());
        b = OrvanEngine::New<OrvanEngine::GameObject>("B");
        b->get_transform()->SetParent(model->get_transform());
        a->AddComponent<OrvanEngine::MeshRenderer>();
        b->AddComponent<OrvanEngine::MeshRenderer>();
        a->set_layer(3);
        b->set_layer(5);
    }
    void TearDown() override
    {
        // The owner goes while the world still stands; the base fixture takes that down
        // afterwards.
        OrvanEngine::Object::DestroyImmediate(owner);
        GameWorld::TearDown();
    }
};

TEST_F(StateWidgets, TheSwapMovesEachRendererOntoTheLayerAndBackToItsOwnOnlyWhenItSwapped)
{
    const int32_t layer = 2;
    struct Case
    {
        const char* what;
        bool disabled;
        float enterAt;
        bool swaps;
        const char* layerName = "Ignore Raycast";
    };
    // An entry swaps up to and including time 1; at 1.5, in a later pass of a loop, it does not. A
    // name that no layer has and an empty name leave the layers alone as well.
    const Case cases[] = {
        {"entered at its start", false, 0.0f, true},
        {"entered at its end", false, 1.0f, true},
        {"a looping state entered late", false, 1.5f, false},
        {"disabled", true, 0.0f, false},
        {"a name no layer has", false, 0.0f, false, "Nope"},
        {"no name", false, 0.0f, false, ""},
    };
    for (const Case& c : cases)
    {
        // A fresh swap per case, so that no stored layer or flag comes over from the case before.
        Ref<StateLayerSwap> swap = OrvanEngine::ScriptableObject::CreateInstance<StateLayerSwap>();
        swap->LayerName = OrvanEngine::String::New(c.layerName);
        // An entry before Initialise must neither fail nor change a layer, since no renderers have
        // been gathered yet.
        swap->OnStateEnter(nullptr, At(0.0f), 0);
        EXPECT_EQ(a->get_layer(), 3) << c.what << ": not initialised, inert";
        swap->Initialise(self, c.disabled);
        // The renderers are gathered even when the swap is disabled or its layer name is unknown;
        // those cases are held back at the entry.
        EXPECT_EQ(swap->get_TargetCount(), 2u) << c.what;
        swap->OnStateEnter(nullptr, At(c.enterAt), 0);
        EXPECT_EQ(a->get_layer(), c.swaps ? layer : 3) << c.what;
        EXPECT_EQ(b->get_layer(), c.swaps ? layer : 5) << c.what;
        EXPECT_EQ(swap->get_Swapped(), c.swaps) << c.what;
        // A layer set meanwhile by someone else is not what the exit restores when nothing swapped.
        if (!c.swaps)
            a->set_layer(7);
        // After a swap, A goes from 2 back to 3 and B from 2 back to 5. Without one the exit
        // writes nothing, so the 7 set above stays.
        swap->OnStateExit(nullptr, At(1.0f), 0);
        EXPECT_EQ(a->get_layer(), c.swaps ? 3 : 7) << c.what << ": each back to its own";
        EXPECT_EQ(b->get_layer(), 5) << c.what;
        EXPECT_FALSE(swap->get_Swapped()) << c.what;
        // Cases without a swap leave A on 7, and the next case expects it on 3.
        a->set_layer(3);
        OrvanEngine::Object::DestroyImmediate(swap);
    }
}

TEST_F(StateWidgets, TheMoveStandsAtTheStartPlusTheOffsetTimesTheCurveEveryUpdateAndNeedsAProvider)
{
    Ref<StateMoveAlongCurve> move = OrvanEngine::ScriptableObject::CreateInstance<StateMoveAlongCurve>();
    try
    {
        // The owner has no provider yet, so this has to throw; coming past the call is the
        // failure. The message must name the owner, so that the faulty object can be found.
        move->Initialise(self, false);
        ADD_FAILURE() << "no provider on the body";
    }
    catch (const std::exception& e)
    {
        EXPECT_NE(std::string(e.what()).find("Owner"), std::string::npos) << e.what();
    }
    const Ref<MoveTargetProvider> provider = owner->AddComponent<MoveTargetProvider>();
    provider->Offset = Vector3(4, 0, -2);
    // The curve is k = 2t - 0.5 (below 0 early, above 1 late).
    move->Curve = OrvanEngine::New<OrvanEngine::AnimationCurve>();
    // Both tangents are 2, the slope between the keys, (1.5 + 0.5) / 1, which makes the curve a
    // straight line that the test can work out for itself.
    move->Curve->AddKey(OrvanEngine::Keyframe(0.0f, -0.5f, 2.0f, 2.0f));
    move->Curve->AddKey(OrvanEngine::Keyframe(1.0f, 1.5f, 2.0f, 2.0f));
    // The same object is initialised again after its failed try, which must not have left it
    // unusable.
    move->Initialise(self, false);
    const Ref<OrvanEngine::Transform> model = owner->get_transform()->Find("Model");
    // Placed after Initialise and before the entry: the start is the model's position when the
    // state is entered, not when the owner was set up.
    model->set_position(Vector3(1, 2, 3));
    move->OnStateEnter(nullptr, At(0.0f), 0);
    // With the start (1, 2, 3), t = 0 gives k = -0.5 and the point (-1, 2, 4), t = 1 gives k = 1.5
    // and (7, 2, 0). The last step goes back to 0.5, where a move that added up its updates would
    // miss the point.
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 0.5f})
    {
        move->OnStateUpdate(nullptr, At(t), 0);
        const float k = 2.0f * t - 0.5f;
        const Vector3 p = model->get_position();
        EXPECT_NEAR(p.x, 1 + 4 * k, 1e-4f) << "t " << t;
        EXPECT_NEAR(p.y, 2, 1e-4f) << "t " << t;
        EXPECT_NEAR(p.z, 3 - 2 * k, 1e-4f) << "t " << t;
    }
    // Disabled: neither the entry nor the updates move it.
    Ref<StateMoveAlongCurve> off = OrvanEngine::ScriptableObject::CreateInstance<StateMoveAlongCurve>();
    off->Curve = move->Curve;
    off->Initialise(self, true);
    // The model was left at t = 0.5, so x is 3; an enabled move would shift it with the update at
    // 1, where k is 1.5.
    const Vector3 before = model->get_position();
    off->OnStateEnter(nullptr, At(0.0f), 0);
    off->OnStateUpdate(nullptr, At(1.0f), 0);
    EXPECT_NEAR(model->get_position().x, before.x, 1e-6f);
    OrvanEngine::Object::DestroyImmediate(off);
    OrvanEngine::Object::DestroyImmediate(move);
}
} // namespace
} // namespace Game::test
